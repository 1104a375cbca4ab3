// A small Indonesian resource module for tests: a few texts of the right version, listed out of id
// order as a module built elsewhere may list them.
#include <iterator>

#include "tests/tolvark/resources/TestResModule.h"

namespace tolvark::resources::testing {
namespace {

constexpr ResString strings[] = {
    {16897, u"Agen jarak jauh belum diatur"},
    {4127, u"Benar"},
    {4128, u"Salah"},
    {4109, u"Jumlah %1"},
};

}  // namespace

const ResStringTable moduleTable{0x0421, static_cast<std::uint32_t>(std::size(strings)), strings};
const std::uint32_t moduleVersion = resModuleVersion;

}  // namespace tolvark::resources::testing
