// Text form of the registry store. The file is UTF-8, one record per line:
//
//   vurno-com-registry 1          header: format name and version
//   K <path>                      a key; path = escaped names joined by "\",
//                                 starting with the hive name
//   V <name>=<type>:<data>        a value of the key on the closest K line
//                                 above; empty <name> = the default value
//   end                           last line; a file without it is corrupt
//
// <type> is sz, expand_sz, dword or binary. sz/expand_sz data is the escaped
// text; dword data is 8 lower-case hex digits; binary data is lower-case hex
// pairs (empty for no bytes).
//
// Escaping (names and text): the bytes "%", "\", "=", every byte below 0x20
// and 0x7F are written as %HH (upper-case hex); all other bytes, including
// non-ASCII UTF-8, are written as they are. So "\" and "=" never appear raw
// inside a name and split lines unambiguously, and a newline never breaks a
// record.
//
// Every key is written, parents before children, hives first (also when
// empty), subkeys and values sorted by folded name, so equal trees give equal
// files. An empty file reads as an empty store (an atomic writer never leaves
// one, but a user may create it).
//
// A key nested more than kRegistryMaxKeyDepth levels below its hive makes the
// file corrupt. That cap is what bounds the file a tree is written as: every
// key repeats its parents' path, so a K line holds at most 1 + 512 names, and
// a file that names one key 512 levels deep (one line) is written back as 513
// lines, up to about 256 times its size. The writer's time is linear in what
// it writes.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/RegistryTree.h"
#include "platform/com/RegistryTypes.h"

namespace com::registry {

PLATFORM_COM_API std::string escapeRegistryText(std::string_view raw);
// Returns false on a malformed escape (a "%" not followed by two hex digits).
PLATFORM_COM_API bool unescapeRegistryText(std::string_view escaped, std::string& raw);

PLATFORM_COM_API std::string serializeRegistry(const RegistryTree& tree);

// Replaces `tree` with the parsed content on success. On failure returns
// CorruptFile, leaves `tree` unchanged and describes the first bad line in
// `message` (when given).
PLATFORM_COM_API RegistryError parseRegistry(std::string_view text, RegistryTree& tree, std::string* message = nullptr);

}  // namespace com::registry
