// flock-based lock file; see RegistryLock.h for why it is never deleted.
#include "platform/com/RegistryLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace com::registry {

RegistryLock::RegistryLock(const std::filesystem::path& registryFile, std::chrono::milliseconds timeout)
{
    const std::string lockPath = registryFile.string() + ".lock";
    fd_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd_.valid()) {
        error_ = RegistryError::IoError;
        return;
    }
    // Non-blocking attempts with a short sleep keep the wait bounded; flock
    // itself has no timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::microseconds(50);
    while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            error_ = RegistryError::IoError;
            fd_.reset();
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = RegistryError::LockTimeout;
            fd_.reset();
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

RegistryLock::~RegistryLock()
{
    if (fd_.valid()) {
        ::flock(fd_.get(), LOCK_UN);  // closing would release it too; explicit for clarity
    }
}

}  // namespace com::registry
