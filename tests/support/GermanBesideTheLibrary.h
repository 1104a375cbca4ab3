// A German resource module beside a scratch copy of Tolvark's main module, for the tests that read
// one message in another language: the resource manager is pointed at the scratch main module while
// the object lives and given back what it held before.
#pragma once

#include <filesystem>

#include "shared/lib/res_util.h"
#include "tests/platform/com/RegistryTestSupport.h"

namespace testsupport {

// The manager keeps what it found for German once asked, so a test program lets only one of its
// tests ask through this.
class GermanBesideTheLibrary {
public:
    // germanModule: the built resource module to copy in under the German module's file name.
    explicit GermanBesideTheLibrary(const std::filesystem::path& germanModule);
    ~GermanBesideTheLibrary();
    GermanBesideTheLibrary(const GermanBesideTheLibrary&) = delete;
    GermanBesideTheLibrary& operator=(const GermanBesideTheLibrary&) = delete;

private:
    com::registry::test::TempFolder temp_;
    _res_util::ResourceModulePtr previousMain_ = _res_util::ResourceDLLManager().mainModule();
    _res_util::ResourceModulePtr previousDefault_ =
        _res_util::ResourceDLLManager().GetResourceModule(_res_util::userDefaultLangId);
};

}  // namespace testsupport
