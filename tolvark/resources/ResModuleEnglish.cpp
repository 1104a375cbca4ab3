// The English resource module (Tolvark_RES_ENU.so): the library's own table under the English
// LANGID, for users whose language is English.
#include "shared/res/EnglishStrings.h"
#include "tolvark/resources/ResModuleExports.h"

namespace {

const tolvark::resources::ResStringTable table{tolvark::resources::englishModuleLanguage,
                                               static_cast<std::uint32_t>(tolvark::resources::englishStrings().size()),
                                               tolvark::resources::englishStrings().data()};

}  // namespace

std::uint32_t GetResDllVersion()
{
    return tolvark::resources::resModuleVersion;
}

const tolvark::resources::ResStringTable* GetResStringTable()
{
    return &table;
}
