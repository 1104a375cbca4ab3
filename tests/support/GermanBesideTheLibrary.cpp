// The scratch main module with its German resource module, set up and taken back.
#include "tests/support/GermanBesideTheLibrary.h"

#include <memory>

#include "shared/res/EnglishStrings.h"

namespace testsupport {

GermanBesideTheLibrary::GermanBesideTheLibrary(const std::filesystem::path& germanModule)
{
    // The manager looks for a language's module in the main module's folder.
    std::filesystem::copy_file(germanModule, temp_.path() / "Tolvark_RES_DE.so");
    const auto main = std::make_shared<const _res_util::ResourceModule>(tolvark::resources::mainStringTable(),
                                                                        (temp_.path() / "libtolvark.so").string());
    _res_util::SetResourceModules(main, main);
}

GermanBesideTheLibrary::~GermanBesideTheLibrary()
{
    _res_util::SetResourceModules(previousMain_, previousDefault_);
}

}  // namespace testsupport
