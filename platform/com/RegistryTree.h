// The in-memory tree of registry keys and values. Names are compared without
// case using ASCII folding only (registry names are ASCII in practice; other
// UTF-8 bytes compare exactly) and kept with the case they were first created
// with. Subkeys and values are enumerated sorted by their folded name, which
// makes the file and every enumeration deterministic.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/RegistryTypes.h"

namespace com::registry {

// How many keys deep below its hive a key may lie. Real keys lie a handful of levels deep (a
// class's server key lies three below HKEY_CLASSES_ROOT); the cap only keeps a damaged or hostile
// file from building a tree whose every walk is as deep as the file is long. A key path therefore has at most
// 1 + kRegistryMaxKeyDepth components, and the store neither reads nor creates a deeper key.
inline constexpr std::size_t kRegistryMaxKeyDepth = 512;

// ASCII lower-casing used as the comparison key for names.
PLATFORM_COM_API std::string foldRegistryName(std::string_view name);

struct PLATFORM_COM_API RegistryKeyNode {
    std::string name;  // as first created
    // Keyed by folded name; unique_ptr keeps nodes stable while the map grows.
    std::map<std::string, std::unique_ptr<RegistryKeyNode>> subkeys;
    std::map<std::string, RegistryNamedValue> values;

    // Frees the subtree level by level rather than by recursion, so no depth of nesting can
    // exhaust the stack.
    ~RegistryKeyNode();

    RegistryKeyNode* findSubkey(std::string_view subName);
    const RegistryKeyNode* findSubkey(std::string_view subName) const;
    RegistryKeyNode& ensureSubkey(std::string_view subName);
    bool eraseSubkey(std::string_view subName);
    RegistryNamedValue* findValue(std::string_view valueName);
    const RegistryNamedValue* findValue(std::string_view valueName) const;
    void setValue(std::string_view valueName, RegistryValue value);
    bool eraseValue(std::string_view valueName);
};

// The three root hives always exist, even in an empty store.
PLATFORM_COM_API extern const char* const kRegistryHives[3];

// A whole store: one node per hive.
class PLATFORM_COM_API RegistryTree {
public:
    RegistryTree();
    RegistryTree(RegistryTree&&) noexcept = default;
    RegistryTree& operator=(RegistryTree&&) noexcept = default;

    // Returns the hive node for a (case-insensitive) hive name, or nullptr.
    RegistryKeyNode* hive(std::string_view hiveName);
    const RegistryKeyNode* hive(std::string_view hiveName) const;
    // Hives in file order.
    const std::vector<std::unique_ptr<RegistryKeyNode>>& hives() const { return hives_; }

    bool operator==(const RegistryTree& other) const;

private:
    std::vector<std::unique_ptr<RegistryKeyNode>> hives_;
};

// Splits a "\"-separated path into components; no component may be empty.
// Returns false for malformed paths and for paths deeper than kRegistryMaxKeyDepth
// below the hive. Callers check the first component against the hives
// (RegistryTree::hive also accepts HKCR/HKLM/HKCU).
PLATFORM_COM_API bool splitRegistryPath(std::string_view path, std::vector<std::string>& components);

}  // namespace com::registry
