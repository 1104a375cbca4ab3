// Readable names of registry error codes, for logs and test messages.
#include "platform/com/RegistryTypes.h"

namespace com::registry {

const char* registryErrorName(RegistryError error)
{
    switch (error) {
        case RegistryError::Ok:
            return "Ok";
        case RegistryError::NotFound:
            return "NotFound";
        case RegistryError::InvalidArgument:
            return "InvalidArgument";
        case RegistryError::CorruptFile:
            return "CorruptFile";
        case RegistryError::IoError:
            return "IoError";
        case RegistryError::LockTimeout:
            return "LockTimeout";
    }
    return "Unknown";
}

}  // namespace com::registry
