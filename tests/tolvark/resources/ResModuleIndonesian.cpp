// A small Indonesian resource module for tests: a few texts of the right version, listed out of id
// order as a module built elsewhere may list them.
#include "tolvark/resources/ResModuleExports.h"

namespace {

constexpr tolvark::resources::ResString strings[] = {
    {16897, u"Agen jarak jauh belum diatur"},
    {4127, u"Benar"},
    {4128, u"Salah"},
    {4109, u"Jumlah %1"},
};
constexpr tolvark::resources::ResStringTable table{0x0421, 4, strings};

}  // namespace

std::uint32_t GetResDllVersion()
{
    return tolvark::resources::resModuleVersion;
}

const tolvark::resources::ResStringTable* GetResStringTable()
{
    return &table;
}
