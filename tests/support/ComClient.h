// Test support: what a test needs to use a component library the way a client process does: a
// registry file of its own, the library's exported entry points, and other programs run with a
// changed environment.
#pragma once

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Hresult.h"

namespace testsupport {

// A fresh folder under the system's temporary folder ("<prefix>-XXXXXX"), removed with all it
// holds when the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // False where the folder could not be made; path() is empty then.
    bool isValid() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A registry file ("registry.txt") in a temporary folder, named in COM_REGISTRY while the object
// lives; the variable's earlier value comes back (or it is unset) when it goes.
//
// The process-wide registry store reads COM_REGISTRY once, when it is first used, and keeps that
// file for the rest of the process: make this object before anything opens the store, and keep it
// for as long as the store is used. Restoring the variable afterwards only changes what programs
// started later see.
class TemporaryRegistry {
public:
    explicit TemporaryRegistry(const std::string& prefix);
    ~TemporaryRegistry();
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    bool isValid() const { return folder_.isValid(); }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path file() const { return folder_.path() / "registry.txt"; }

private:
    TemporaryFolder folder_;
    std::optional<std::string> previous_;
};

// A shared library loaded as a client loads one. It is loaded not to be unloaded again, so that
// the entry points found in it stay callable after this object is gone.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // Why loading failed, from the dynamic loader.
    const std::string& error() const { return error_; }

    // Sets `function` to the exported entry point `name`; false, leaving it null, where there is
    // none.
    template <typename Function>
    bool find(const char* name, Function*& function) const
    {
        void* found = symbol(name);
        // An object pointer becomes a function pointer by its bytes: no cast between the two is
        // portable.
        static_assert(sizeof function == sizeof found);
        std::memcpy(&function, &found, sizeof found);
        return found != nullptr;
    }

private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
    std::string error_;
};

// Loads `library` and calls its entry point `name`, one that takes no arguments (DllRegisterServer,
// DllUnregisterServer, DllCanUnloadNow). A library that does not load, or lacks the entry point,
// answers as the system's loader would: ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND.
HRESULT callEntryPoint(const std::string& library, const char* name);

// Runs a program (args[0] is its path) with this process's environment, changed by `environment`:
// each "NAME=value" there replaces any NAME this process has. With an `output` path, the program's
// standard output is written to that file. Returns the program's exit code, or -1 where it could
// not be started or did not exit normally.
int runProgram(std::vector<std::string> args, const std::vector<std::string>& environment = {},
               const std::filesystem::path& output = {});

}  // namespace testsupport
