// A resource module for tests built for an older Tolvark: right name and texts, wrong version.
#include <iterator>

#include "tests/tolvark/resources/TestResModule.h"

namespace tolvark::resources::testing {
namespace {

constexpr ResString strings[] = {
    {4127, u"Benar (lama)"},
    {4128, u"Salah (lama)"},
};

}  // namespace

const ResStringTable moduleTable{0x0421, static_cast<std::uint32_t>(std::size(strings)), strings};
const std::uint32_t moduleVersion = 0x08000000;

}  // namespace tolvark::resources::testing
