// Case-insensitive key/value tree operations and path splitting.
#include "platform/com/RegistryTree.h"

#include <utility>

namespace com::registry {

// Keeps keys and values in maps under lower-cased names, beside the spelling they were created
// with. Lookups, inserts and erases fold the name first, so callers pass names in whatever case
// they have. A path is split into names, the first selects a hive and the rest are followed
// through subkeys. Destruction and comparison use work lists on the heap instead of recursion. The
// order of this array is also the order of the hives in a tree, and alias lookup relies on it.
const char* const kRegistryHives[3] = {"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

std::string foldRegistryName(std::string_view name)
{
    std::string folded(name);
    // Only A to Z change; bytes of non-ASCII UTF-8 stay as they are, so "É" and "é" remain
    // different names.
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

RegistryKeyNode::~RegistryKeyNode()
{
    // Each node taken off the list has had its children moved onto it first, so its own
    // destructor finds no subkeys and the work list, not the stack, holds the depth.
    std::vector<std::unique_ptr<RegistryKeyNode>> pending;
    auto detachChildren = [&pending](RegistryKeyNode& node) {
        for (auto& entry : node.subkeys) {
            pending.push_back(std::move(entry.second));
        }
        node.subkeys.clear();
    };
    detachChildren(*this);
    while (!pending.empty()) {
        // The node is moved out before detachChildren runs, since that call grows `pending` and
        // could invalidate a reference into it. It is destroyed at the end of each pass, by then
        // without children.
        std::unique_ptr<RegistryKeyNode> node = std::move(pending.back());
        pending.pop_back();
        detachChildren(*node);
    }
}

RegistryKeyNode* RegistryKeyNode::findSubkey(std::string_view subName)
{
    auto it = subkeys.find(foldRegistryName(subName));
    return it == subkeys.end() ? nullptr : it->second.get();
}

const RegistryKeyNode* RegistryKeyNode::findSubkey(std::string_view subName) const
{
    auto it = subkeys.find(foldRegistryName(subName));
    return it == subkeys.end() ? nullptr : it->second.get();
}

RegistryKeyNode& RegistryKeyNode::ensureSubkey(std::string_view subName)
{
    // operator[] adds a null slot for a new name, which the check below fills. For an existing
    // key, `subName` is ignored beyond the lookup, so "Foo" stays "Foo" when asked for as "FOO".
    auto& slot = subkeys[foldRegistryName(subName)];
    if (!slot) {
        slot = std::make_unique<RegistryKeyNode>();
        slot->name = std::string(subName);
    }
    return *slot;
}

bool RegistryKeyNode::eraseSubkey(std::string_view subName)
{
    // This frees the whole subtree, so pointers to the key or to anything below it become invalid.
    return subkeys.erase(foldRegistryName(subName)) > 0;
}

RegistryNamedValue* RegistryKeyNode::findValue(std::string_view valueName)
{
    auto it = values.find(foldRegistryName(valueName));
    return it == values.end() ? nullptr : &it->second;
}

const RegistryNamedValue* RegistryKeyNode::findValue(std::string_view valueName) const
{
    auto it = values.find(foldRegistryName(valueName));
    return it == values.end() ? nullptr : &it->second;
}

void RegistryKeyNode::setValue(std::string_view valueName, RegistryValue value)
{
    auto [it, inserted] = values.try_emplace(foldRegistryName(valueName));
    if (inserted) {
        it->second.name = std::string(valueName);  // keep the first spelling
    }
    // The whole value is replaced, type included, so a dword can become a string.
    it->second.value = std::move(value);
}

bool RegistryKeyNode::eraseValue(std::string_view valueName)
{
    return values.erase(foldRegistryName(valueName)) > 0;
}

RegistryTree::RegistryTree()
{
    for (const char* name : kRegistryHives) {
        auto node = std::make_unique<RegistryKeyNode>();
        node->name = name;
        hives_.push_back(std::move(node));
    }
}

RegistryKeyNode* RegistryTree::hive(std::string_view hiveName)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is allowed because this object is not const here.
    return const_cast<RegistryKeyNode*>(std::as_const(*this).hive(hiveName));
}

const RegistryKeyNode* RegistryTree::hive(std::string_view hiveName) const
{
    const std::string folded = foldRegistryName(hiveName);
    // The numbers are positions in kRegistryHives: "HKLM" folds to "hklm", gives 1 and so
    // HKEY_LOCAL_MACHINE. Reordering that array means changing these too.
    static const std::pair<const char*, int> kShortNames[] = {{"hkcr", 0}, {"hklm", 1}, {"hkcu", 2}};
    for (const auto& [shortName, index] : kShortNames) {
        if (folded == shortName) {
            return hives_[index].get();
        }
    }
    for (const auto& node : hives_) {
        if (foldRegistryName(node->name) == folded) {
            return node.get();
        }
    }
    // Unknown names give null; hives are not created on demand, unlike subkeys.
    return nullptr;
}

namespace {

// Walks both trees side by side with a work list, so a deep tree costs heap, not stack.
bool sameNode(const RegistryKeyNode& rootA, const RegistryKeyNode& rootB)
{
    std::vector<std::pair<const RegistryKeyNode*, const RegistryKeyNode*>> pending{{&rootA, &rootB}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // Names are compared with case, so trees that differ only in spelling are unequal. The
        // size check also keeps `ib` below from running past its end.
        if (a->name != b->name || a->values != b->values || a->subkeys.size() != b->subkeys.size()) {
            return false;
        }
        // Both maps are sorted by folded name, so equal sets of subkeys line up pair by pair and
        // one differing key settles it.
        for (auto ia = a->subkeys.begin(), ib = b->subkeys.begin(); ia != a->subkeys.end(); ++ia, ++ib) {
            if (ia->first != ib->first) {
                return false;
            }
            pending.emplace_back(ia->second.get(), ib->second.get());
        }
    }
    return true;
}

}  // namespace

bool RegistryTree::operator==(const RegistryTree& other) const
{
    for (std::size_t i = 0; i < hives_.size(); ++i) {
        if (!sameNode(*hives_[i], *other.hives_[i])) {
            return false;
        }
    }
    return true;
}

bool splitRegistryPath(std::string_view path, std::vector<std::string>& components)
{
    components.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t sep = path.find('\\', start);
        // For the last part, npos is passed on as the length, which takes the rest of the path.
        const std::string_view part = path.substr(start, sep == std::string_view::npos ? sep : sep - start);
        // Refuses an empty path and a leading, trailing or doubled "\". On failure `components`
        // keeps the parts found so far.
        if (part.empty()) {
            return false;
        }
        // Tested before adding, so the hive plus kRegistryMaxKeyDepth names still fit; with a
        // limit of 512 that is 513 components, and the next one fails.
        if (components.size() > kRegistryMaxKeyDepth) {
            return false;
        }
        components.emplace_back(part);
        if (sep == std::string_view::npos) {
            break;
        }
        start = sep + 1;
    }
    return true;
}

}  // namespace com::registry
