// Serialising and parsing the registry text format described in RegistryFile.h.
#include "platform/com/RegistryFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace com::registry {

namespace {

// Converts a RegistryTree to its text form and back. Writing walks each hive with an explicit list
// of levels and appends escaped K and V lines to one string. Parsing goes line by line and fills a
// fresh tree, where the latest K line decides which key receives the V lines after it. Separators
// are searched for in the escaped text and names are decoded only afterwards, so both directions
// depend on the same escaping rules. For non-empty text, the caller's tree is replaced only once
// the end line has been seen.
constexpr std::string_view kHeader = "vurno-com-registry 1";
constexpr std::string_view kEnd = "end";
// Lower case is for binary data, upper case for %HH escapes. Changing either changes the written
// bytes, although hexDigit reads both.
constexpr char kHex[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

// Gives -1 for a character that is not a hex digit; callers test both digits for that before
// combining them.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

const char* typeName(RegistryValueType type)
{
    switch (type) {
        case RegistryValueType::String:
            return "sz";
        case RegistryValueType::ExpandString:
            return "expand_sz";
        case RegistryValueType::Dword:
            return "dword";
        case RegistryValueType::Binary:
            return "binary";
    }
    return "sz";
}

// One K line and the key's V lines.
void writeKeyLines(const RegistryKeyNode& node, std::string_view path, std::string& out)
{
    out += "K ";
    out += path;
    out += '\n';
    // The folded map key is not written, only the stored spelling; parsing folds the name again in
    // setValue.
    for (const auto& [folded, named] : node.values) {
        out += "V ";
        out += escapeRegistryText(named.name);
        out += '=';
        out += typeName(named.value.type);
        out += ':';
        switch (named.value.type) {
            case RegistryValueType::String:
            case RegistryValueType::ExpandString:
                out += escapeRegistryText(named.value.text);
                break;
            case RegistryValueType::Dword: {
                // Eight digits and the terminating zero: 255 is written as 000000ff.
                char buf[9];
                std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(named.value.dword));
                out += buf;
                break;
            }
            case RegistryValueType::Binary:
                for (std::uint8_t b : named.value.binary) {
                    out += kHex[b >> 4];
                    out += kHex[b & 0xF];
                }
                break;
        }
        out += '\n';
    }
}

// A hive and everything below it, parents before children. One path buffer is cut back to the
// parent and extended by one name per key, so each key costs the length of its own line and the
// walk keeps its depth on the heap.
void writeHive(const RegistryKeyNode& hive, std::string& out)
{
    using Children = decltype(hive.subkeys);
    // One key on the way down: the key, its next child to write, and how much of the shared path
    // buffer belongs to the key itself.
    struct Level {
        const RegistryKeyNode* node;
        Children::const_iterator next;
        std::size_t pathLength;
    };
    // The hive name goes out unescaped, which works because the fixed hive names hold only letters
    // and underscores.
    std::string path = hive.name;
    writeKeyLines(hive, path, out);
    std::vector<Level> levels{{&hive, hive.subkeys.begin(), path.size()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.node->subkeys.end()) {
            levels.pop_back();
            continue;
        }
        // The iterator is advanced here, before push_back below, which may reallocate the vector
        // and leave `level` dangling.
        const RegistryKeyNode& child = *(level.next++)->second;
        // Drops what an earlier sibling's subtree left behind. With "H\a\b" in the buffer and H
        // (length 1) on top, this cuts back to "H", and child c then makes "H\c".
        path.resize(level.pathLength);
        path += '\\';
        path += escapeRegistryText(child.name);
        writeKeyLines(child, path, out);
        levels.push_back({&child, child.subkeys.begin(), path.size()});  // `level` is not used after this
    }
}

// Components below the hive: escaped names never hold a raw "\", so each one is a separator.
std::size_t keyDepth(std::string_view escapedPath)
{
    std::size_t depth = 0;
    for (char c : escapedPath) {
        // "H\a\b" gives 2, the number of levels below the hive.
        depth += c == '\\' ? 1 : 0;
    }
    return depth;
}

bool parseHexBytes(std::string_view data, std::vector<std::uint8_t>& bytes)
{
    // Half a byte is an error, while empty data passes and gives no bytes.
    if (data.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < data.size(); i += 2) {
        const int hi = hexDigit(data[i]);
        const int lo = hexDigit(data[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

bool parseValue(std::string_view typeText, std::string_view data, RegistryValue& value)
{
    if (typeText == "sz" || typeText == "expand_sz") {
        value.type = typeText == "sz" ? RegistryValueType::String : RegistryValueType::ExpandString;
        return unescapeRegistryText(data, value.text);
    }
    if (typeText == "dword") {
        std::vector<std::uint8_t> bytes;
        // The length check comes first because parseHexBytes takes any even length; exactly four
        // bytes may reach the loop below.
        if (data.size() != 8 || !parseHexBytes(data, bytes)) {
            return false;
        }
        value.type = RegistryValueType::Dword;
        value.dword = 0;
        for (std::uint8_t b : bytes) {
            // The most significant byte comes first: 00000102 becomes 1 * 256 + 2 = 258.
            value.dword = (value.dword << 8) | b;
        }
        return true;
    }
    if (typeText == "binary") {
        value.type = RegistryValueType::Binary;
        return parseHexBytes(data, value.binary);
    }
    return false;
}

// Parses one "K" path into the tree, creating missing parents.
RegistryKeyNode* parseKeyPath(std::string_view escapedPath, RegistryTree& tree)
{
    std::vector<std::string> parts;
    // Splitting comes before unescaping, so a %5C inside a name stays part of that name instead of
    // starting a new level.
    if (!splitRegistryPath(escapedPath, parts)) {
        return nullptr;
    }
    std::string name;
    if (!unescapeRegistryText(parts[0], name)) {
        return nullptr;
    }
    // This lookup ignores case and accepts aliases, so the exact comparison that follows also
    // rejects a long hive name in another case, such as "hkey_local_machine".
    RegistryKeyNode* node = tree.hive(name);
    // Only the long hive names are written; short aliases in a file mean it
    // was not written by us.
    if (node == nullptr || node->name != name) {
        return nullptr;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!unescapeRegistryText(parts[i], name)) {
            return nullptr;
        }
        // An existing key is reused, so a path that appears on two K lines leads to the same node
        // and keeps the values it already has.
        node = &node->ensureSubkey(name);
    }
    return node;
}

}  // namespace

std::string escapeRegistryText(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the < 0x20 test and be
        // escaped; unsigned keeps UTF-8 text as it is.
        const auto b = static_cast<unsigned char>(c);
        // "%" must be escaped itself (%25), or a raw text such as "%41" would come back as "A".
        if (b < 0x20 || b == 0x7F || c == '%' || c == '\\' || c == '=') {
            out += '%';
            out += kHexUpper[b >> 4];
            out += kHexUpper[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool unescapeRegistryText(std::string_view escaped, std::string& raw)
{
    raw.clear();
    raw.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '%') {
            raw += c;
            continue;
        }
        // Both digits must lie inside the text: for "%4", i + 2 is 2 and the size is 2, so it
        // fails. `raw` then holds only the part decoded so far.
        if (i + 2 >= escaped.size()) {
            return false;
        }
        const int hi = hexDigit(escaped[i + 1]);
        const int lo = hexDigit(escaped[i + 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        raw += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own ++i steps past the "%".
        i += 2;
    }
    return true;
}

std::string serializeRegistry(const RegistryTree& tree)
{
    std::string out;
    out += kHeader;
    out += '\n';
    for (const auto& hive : tree.hives()) {
        writeHive(*hive, out);
    }
    out += kEnd;
    out += '\n';
    return out;
}

RegistryError parseRegistry(std::string_view text, RegistryTree& tree, std::string* message)
{
    if (text.empty()) {
        tree = RegistryTree();
        return RegistryError::Ok;
    }
    auto fail = [&](std::size_t lineNo, const char* why) {
        if (message != nullptr) {
            *message = "line " + std::to_string(lineNo) + ": " + why;
        }
        return RegistryError::CorruptFile;
    };

    const std::string tooDeep = "key nested deeper than " + std::to_string(kRegistryMaxKeyDepth) + " levels";
    RegistryTree parsed;
    RegistryKeyNode* current = nullptr;
    bool sawEnd = false;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNo;
        const std::size_t eol = text.find('\n', pos);
        // Even a final "end" without its newline is refused, so a file cut off in its last byte is
        // noticed.
        if (eol == std::string_view::npos) {
            return fail(lineNo, "last line has no line end (truncated file)");
        }
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (sawEnd) {
            return fail(lineNo, "text after the end line");
        }
        if (lineNo == 1) {
            if (line != kHeader) {
                return fail(lineNo, "unknown header");
            }
            continue;
        }
        // The loop goes on after the end line so that anything behind it, even a blank line, is
        // reported as an error.
        if (line == kEnd) {
            sawEnd = true;
        } else if (line.starts_with("K ")) {
            // Checked before parseKeyPath, which also refuses such a path but would only yield the
            // general "bad key path" message.
            if (keyDepth(line.substr(2)) > kRegistryMaxKeyDepth) {
                return fail(lineNo, tooDeep.c_str());
            }
            current = parseKeyPath(line.substr(2), parsed);
            if (current == nullptr) {
                return fail(lineNo, "bad key path");
            }
        } else if (line.starts_with("V ")) {
            if (current == nullptr) {
                return fail(lineNo, "value before any key");
            }
            const std::string_view rest = line.substr(2);
            const std::size_t eq = rest.find('=');
            // Names may hold a raw ":", so the search starts at the "=". In "a:b=sz:x:y" eq is 3
            // and colon is 6, which gives type "sz" and data "x:y"; later colons belong to the
            // data.
            const std::size_t colon = eq == std::string_view::npos ? eq : rest.find(':', eq);
            std::string name;
            RegistryValue value;
            if (colon == std::string_view::npos || !unescapeRegistryText(rest.substr(0, eq), name) ||
                !parseValue(rest.substr(eq + 1, colon - eq - 1), rest.substr(colon + 1), value)) {
                return fail(lineNo, "bad value line");
            }
            // If a name occurs twice under one key, the last value wins and the first spelling
            // stays.
            current->setValue(name, std::move(value));
        } else {
            return fail(lineNo, "unknown record");
        }
    }
    if (!sawEnd) {
        return fail(lineNo, "missing end line (truncated file)");
    }
    tree = std::move(parsed);
    return RegistryError::Ok;
}

}  // namespace com::registry
