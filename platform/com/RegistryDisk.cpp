// POSIX file operations behind the registry store; see RegistryDisk.h.
#include "platform/com/RegistryDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/com/RegistryFd.h"

namespace com::registry {

namespace {

// Turns a path into a change stamp, a whole-file read or an atomic replacement. Stats by name and
// stats of an open descriptor go through the same conversion, so an unchanged file gives equal
// stamps either way. Nothing is remembered between calls and nothing here locks: the caller keeps
// the stamp and keeps writers apart. When checking or reading, a missing file is Ok with exists =
// false, and other failures are IoError.
RegistryStamp stampOf(const struct stat& st)
{
    RegistryStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    // Seconds and nanoseconds become one count, so 5 s and 7 ns give 5000000007. The cast comes
    // first so the product is computed in 64 bits.
    stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take fewer bytes than offered: if 4 of 10 are accepted, the loop goes on with
        // the other 6.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

RegistryError statRegistryFile(const std::filesystem::path& path, RegistryStamp& stamp)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        stamp = RegistryStamp{};
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either.
        return errno == ENOENT || errno == ENOTDIR ? RegistryError::Ok : RegistryError::IoError;
    }
    stamp = stampOf(st);
    return RegistryError::Ok;
}

RegistryError readRegistryFile(const std::filesystem::path& path, std::string& text, RegistryStamp& stamp)
{
    text.clear();
    RegistryFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        stamp = RegistryStamp{};
        return errno == ENOENT || errno == ENOTDIR ? RegistryError::Ok : RegistryError::IoError;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return RegistryError::IoError;
    }
    // Taken from the open descriptor, so a rename during the read cannot mix versions: the
    // descriptor stays on the old inode.
    stamp = stampOf(st);
    // The size is only a hint for the allocation; the loop reads until read returns 0.
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // `text` may hold part of the file here and `stamp` is already set, so the result must
            // be checked before using either.
            return RegistryError::IoError;
        }
        if (n == 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return RegistryError::Ok;
}

RegistryError writeRegistryFileAtomically(const std::filesystem::path& path, std::string_view text,
                                          std::int64_t minMtimeNs)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return RegistryError::IoError;
    }
    // mkstemp gives a unique name in the same folder, so rename stays on one
    // file system and is atomic.
    std::string tempName = path.string() + ".tmp.XXXXXX";
    // mkostemp replaces the X characters in place, so from here on tempName is the real name that
    // discard and rename need.
    RegistryFd fd(::mkostemp(tempName.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return RegistryError::IoError;
    }
    auto discard = [&] {
        ::unlink(tempName.c_str());
        return RegistryError::IoError;
    };
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // If the clock reads 100 and the minimum is 101, the file gets 101.
    const std::int64_t mtimeNs = std::max(nowNs, minMtimeNs);
    const struct timespec times[2] = {
        {0, UTIME_OMIT}, {static_cast<time_t>(mtimeNs / 1000000000), static_cast<long>(mtimeNs % 1000000000)}};
    // The order matters: writing would update mtime again, so futimens follows writeAll, and fsync
    // comes last to cover both content and times before the rename. fchmod is needed because
    // mkostemp creates the file readable by its owner only.
    if (::fchmod(fd.get(), 0644) != 0 || !writeAll(fd.get(), text) || ::futimens(fd.get(), times) != 0 ||
        ::fsync(fd.get()) != 0) {
        return discard();
    }
    fd.reset();
    if (::rename(tempName.c_str(), path.c_str()) != 0) {
        return discard();
    }
    // Make the rename itself durable.
    RegistryFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
    return RegistryError::Ok;
}

}  // namespace com::registry
