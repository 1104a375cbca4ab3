// A resource module for tests built for an older Tolvark: right name and texts, wrong version.
#include "tolvark/resources/ResModuleExports.h"

namespace {

constexpr tolvark::resources::ResString strings[] = {
    {4127, u"Benar (lama)"},
    {4128, u"Salah (lama)"},
};
constexpr tolvark::resources::ResStringTable table{0x0421, 2, strings};

}  // namespace

std::uint32_t GetResDllVersion()
{
    return 0x08000000;
}

const tolvark::resources::ResStringTable* GetResStringTable()
{
    return &table;
}
