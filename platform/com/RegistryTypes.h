// Value types and error codes of the file-backed registry store. Kept free of
// the COM core types on purpose: the COM layer maps RegistryError to HRESULTs
// and converts the UTF-8 text to BSTRs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComApi.h"

namespace com::registry {

// Outcome of a registry operation. Ok is zero so callers can test it cheaply.
enum class RegistryError {
    Ok = 0,
    NotFound,         // key or value missing
    InvalidArgument,  // malformed path or name (empty component, unknown hive, "\" in a key name)
    CorruptFile,      // the backing file does not parse; it is left untouched
    IoError,          // reading, writing, renaming or locking failed
    LockTimeout,      // another process held the lock file too long
};

PLATFORM_COM_API const char* registryErrorName(RegistryError error);

// The value kinds the component libraries store. REG_EXPAND_SZ text is kept
// as written: expanding environment references is the reader's job.
enum class RegistryValueType {
    String,        // REG_SZ
    ExpandString,  // REG_EXPAND_SZ
    Dword,         // REG_DWORD
    Binary,        // REG_BINARY
};

// One typed value. Only the member that matches `type` is meaningful; the
// others stay empty so comparisons are exact.
struct RegistryValue {
    RegistryValueType type = RegistryValueType::String;
    std::string text;                  // String, ExpandString (UTF-8)
    std::uint32_t dword = 0;           // Dword
    std::vector<std::uint8_t> binary;  // Binary

    static RegistryValue string(std::string_view s) { return {RegistryValueType::String, std::string(s), 0, {}}; }
    static RegistryValue expandString(std::string_view s)
    {
        return {RegistryValueType::ExpandString, std::string(s), 0, {}};
    }
    static RegistryValue dwordValue(std::uint32_t v) { return {RegistryValueType::Dword, {}, v, {}}; }
    static RegistryValue binaryValue(std::vector<std::uint8_t> bytes)
    {
        return {RegistryValueType::Binary, {}, 0, std::move(bytes)};
    }

    bool operator==(const RegistryValue&) const = default;
};

// A value together with its name (empty name = the key's default value).
struct RegistryNamedValue {
    std::string name;
    RegistryValue value;
    bool operator==(const RegistryNamedValue&) const = default;
};

}  // namespace com::registry
