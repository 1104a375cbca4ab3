// The owned file descriptor.
#include "platform/printing/FileDescriptor.h"

#include <unistd.h>
#include <cerrno>

namespace platform::printing {

int FileDescriptor::reset()
{
    if (fd_ < 0)
        return 0;
    // Linux frees the descriptor even when close fails (EINTR included), so it is
    // never closed twice: a retry could close a descriptor another thread just got.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
}

}  // namespace platform::printing
