// A small German resource module for tests: a few texts of the right version.
#include <iterator>

#include "tests/tolvark/resources/TestResModule.h"

namespace tolvark::resources::testing {
namespace {

constexpr ResString strings[] = {
    {4109, u"Summe von %1"},
    {4127, u"Wahr"},
    {4128, u"Falsch"},
    {16897, u"Der Remote-Agent ist nicht gesetzt"},
};

}  // namespace

const ResStringTable moduleTable{0x0407, static_cast<std::uint32_t>(std::size(strings)), strings};
const std::uint32_t moduleVersion = resModuleVersion;

}  // namespace tolvark::resources::testing
