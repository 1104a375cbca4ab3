// RAII owner of a POSIX file descriptor, so every exit path of the registry's
// file code closes what it opened.
#pragma once

#include <unistd.h>

#include <utility>

namespace com::registry {

class RegistryFd {
public:
    RegistryFd() = default;
    explicit RegistryFd(int fd) : fd_(fd) {}
    RegistryFd(RegistryFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    RegistryFd& operator=(RegistryFd&& other) noexcept
    {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    RegistryFd(const RegistryFd&) = delete;
    RegistryFd& operator=(const RegistryFd&) = delete;
    ~RegistryFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace com::registry
