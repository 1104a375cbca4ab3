// The exports of a test resource module, over the table and version its own source defines.
#include "tests/tolvark/resources/TestResModule.h"
#include "tolvark/resources/ResModuleExports.h"

std::uint32_t GetResDllVersion()
{
    return tolvark::resources::testing::moduleVersion;
}

const tolvark::resources::ResStringTable* GetResStringTable()
{
    return &tolvark::resources::testing::moduleTable;
}
