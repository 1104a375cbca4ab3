// A small German resource module for tests: a few texts of the right version.
#include "tolvark/resources/ResModuleExports.h"

namespace {

constexpr tolvark::resources::ResString strings[] = {
    {4109, u"Summe von %1"},
    {4127, u"Wahr"},
    {4128, u"Falsch"},
    {16897, u"Der Remote-Agent ist nicht gesetzt"},
};
constexpr tolvark::resources::ResStringTable table{0x0407, 4, strings};

}  // namespace

std::uint32_t GetResDllVersion()
{
    return tolvark::resources::resModuleVersion;
}

const tolvark::resources::ResStringTable* GetResStringTable()
{
    return &table;
}
