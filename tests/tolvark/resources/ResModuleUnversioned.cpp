// A library for tests that hands out strings but lacks the version export, so it is no resource
// module at all.
#include "shared/res/ResStringTable.h"

namespace {

constexpr tolvark::resources::ResString strings[] = {
    {4127, u"Benar (tanpa versi)"},
};
constexpr tolvark::resources::ResStringTable table{0x0421, 1, strings};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tolvark::resources::ResStringTable* GetResStringTable()
{
    return &table;
}
