// Exclusive inter-process lock for read-modify-write of a registry file: an
// flock on "<path>.lock". The lock file is never deleted, because removing it
// while another process waits on it would let two writers in at once.
// Waiting is bounded so a hung process cannot block every writer forever.
#pragma once

#include <chrono>
#include <filesystem>

#include "platform/com/RegistryFd.h"
#include "platform/com/RegistryTypes.h"

namespace com::registry {

class RegistryLock {
public:
    // Takes the lock, waiting at most `timeout`. Check error() afterwards.
    RegistryLock(const std::filesystem::path& registryFile, std::chrono::milliseconds timeout);
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    RegistryError error() const { return error_; }

private:
    RegistryFd fd_;
    RegistryError error_ = RegistryError::Ok;
};

}  // namespace com::registry
