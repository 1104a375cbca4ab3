// Any bytes as a registry store's file: the reader refuses it as corrupt or builds a tree whose
// written text reads back as the same tree and is written again byte for byte the same. The
// bytes also pass through the name escaping and back unchanged.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/com/RegistryFile.h"

#include <string>
#include <string_view>

namespace vurno::fuzz {

int fuzzRegistryFile(const std::uint8_t* data, std::size_t size)
{
    namespace registry = com::registry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string raw;
    fuzzCheck(registry::unescapeRegistryText(registry::escapeRegistryText(text), raw) && raw == text,
              "escaped bytes do not read back");

    registry::RegistryTree tree;
    tree.hive("HKCU")->ensureSubkey("Before");
    std::string message;
    const registry::RegistryError error = registry::parseRegistry(text, tree, &message);
    if (error != registry::RegistryError::Ok) {
        fuzzCheck(error == registry::RegistryError::CorruptFile, "the reader gave an error other than corrupt");
        fuzzCheck(!message.empty(), "a corrupt file is refused without saying why");
        fuzzCheck(tree.hive("HKCU")->findSubkey("Before") != nullptr, "a refused file changed the tree");
        return 0;
    }
    const std::string written = registry::serializeRegistry(tree);
    registry::RegistryTree back;
    fuzzCheck(registry::parseRegistry(written, back, &message) == registry::RegistryError::Ok,
              "a written store does not read back");
    fuzzCheck(back == tree, "a written store reads back as another tree");
    fuzzCheck(registry::serializeRegistry(back) == written, "a store is not written the same way twice");
    return 0;
}

}  // namespace vurno::fuzz
