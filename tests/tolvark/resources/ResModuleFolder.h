// A scratch folder that stands for the folder of Tolvark's main module: tests put resource modules
// into it under the names Tolvark looks for, and get a main module that lives there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shared/lib/res_module.h"
#include "shared/res/EnglishStrings.h"

namespace tolvark::resources::testing {

// Paths of the test-only modules, given by the build.
inline constexpr const char* germanModule = TEST_RES_GERMAN;
inline constexpr const char* indonesianModule = TEST_RES_INDONESIAN;
inline constexpr const char* outdatedModule = TEST_RES_OUTDATED;
inline constexpr const char* unversionedModule = TEST_RES_UNVERSIONED;

class ResModuleFolder {
public:
    ResModuleFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvark-res-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a scratch folder";
        }
        path_ = pattern;
    }
    ~ResModuleFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ResModuleFolder(const ResModuleFolder&) = delete;
    ResModuleFolder& operator=(const ResModuleFolder&) = delete;

    // A copy of the library at `source`, named `name` ("Tolvark_RES_IND.so").
    void add(const std::string& name, const char* source) const
    {
        std::filesystem::copy_file(source, path_ / name, std::filesystem::copy_options::overwrite_existing);
    }
    // A file with the right name that is no library at all.
    void addGarbage(const std::string& name) const { std::ofstream(path_ / name) << "not a library"; }

    std::string pathOf(const std::string& name) const { return (path_ / name).string(); }

    // The library's own English table, as if the library were loaded from this folder.
    _res_util::ResourceModulePtr mainModule(const std::string& fileName = "libtolvark.so") const
    {
        return std::make_shared<const _res_util::ResourceModule>(mainStringTable(), pathOf(fileName));
    }

private:
    std::filesystem::path path_;
};

// Sets one environment variable for a test's lifetime and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

inline std::u16string textOf(const _res_util::ResourceModulePtr& module, UINT id)
{
    const auto text = module ? module->find(id) : std::nullopt;
    return text ? std::u16string(*text) : std::u16string(u"<none>");
}

}  // namespace tolvark::resources::testing
