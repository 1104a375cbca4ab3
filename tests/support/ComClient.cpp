// The client-side plumbing of the component library tests: temporary registry, loaded library,
// child programs.
#include "tests/support/ComClient.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

// Points COM_REGISTRY at a file for the length of a test, loads a component library to call its
// exports, and runs child programs to completion. TemporaryRegistry changes this process's own
// environment, so a program that runProgram starts meanwhile inherits the setting through environ,
// unless the caller passes its own entry. Failures are kept as state or returned as values: an
// empty path, a null handle with its error text, an HRESULT or -1.
extern char** environ;

namespace testsupport {

TemporaryFolder::TemporaryFolder(const std::string& prefix)
{
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        return;
    }
    // mkdtemp picks a name no other run (or test of this run) holds.
    std::string pattern = (temp / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards. On failure
    // path_ stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TemporaryFolder::~TemporaryFolder()
{
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

TemporaryRegistry::TemporaryRegistry(const std::string& prefix) : folder_(prefix)
{
    if (!folder_.isValid()) {
        return;
    }
    // The old value is saved before setenv replaces it. A variable that was set but empty is put
    // back as empty, while one that was unset is removed again.
    if (const char* current = std::getenv("COM_REGISTRY"); current != nullptr) {
        previous_ = current;
    }
    ::setenv("COM_REGISTRY", file().c_str(), 1);
}

TemporaryRegistry::~TemporaryRegistry()
{
    // Without a folder the constructor left the variable alone, so there is nothing to restore.
    if (!folder_.isValid()) {
        return;
    }
    if (previous_) {
        ::setenv("COM_REGISTRY", previous_->c_str(), 1);
    } else {
        ::unsetenv("COM_REGISTRY");
    }
}

LoadedLibrary::LoadedLibrary(const std::string& path)
    : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
{
    if (handle_ == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = ::dlerror();
        error_ = why != nullptr ? why : "the library did not load";
    }
}

LoadedLibrary::~LoadedLibrary()
{
    // RTLD_NODELETE keeps the code mapped: closing only drops this handle's reference.
    if (handle_ != nullptr) {
        ::dlclose(handle_);
    }
}

void* LoadedLibrary::symbol(const char* name) const
{
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

HRESULT callEntryPoint(const std::string& library, const char* name)
{
    const LoadedLibrary loaded(library);
    if (!loaded.isLoaded()) {
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    HRESULT (*entry)() = nullptr;
    if (!loaded.find(name, entry)) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    return entry();
}

namespace {

// The NAME of a "NAME=value" entry, with its '='.
std::string_view namePart(std::string_view entry)
{
    // Keeping the '=' makes "PATH=/bin" yield "PATH=", which a bare "PATH" entry does not match.
    const auto equals = entry.find('=');
    return equals == std::string_view::npos ? entry : entry.substr(0, equals + 1);
}

// RAII for the spawn's file actions, which own memory of their own.
class FileActions {
public:
    FileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

// Returns the child's exit code, or -1 if it could not be started or was ended by a signal. args
// is taken by value because argv needs writable strings.
int runProgram(std::vector<std::string> args, const std::vector<std::string>& environment,
               const std::filesystem::path& output)
{
    if (args.empty()) {
        return -1;
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> envText(environment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = namePart(*entry);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& override) { return namePart(override) == name; });
        if (!replaced) {
            envText.emplace_back(*entry);
        }
    }
    // Pointers are taken only once envText is complete, since a growing vector may move its
    // strings.
    std::vector<char*> envp;
    for (std::string& entry : envText) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    FileActions actions;
    // The child's standard output goes to the file, emptied first; with no output path it shares
    // this process's.
    if (!output.empty() && ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, output.c_str(),
                                                              O_WRONLY | O_CREAT | O_TRUNC, 0644) != 0) {
        return -1;
    }
    pid_t pid = 0;
    // argv[0] is used as a path, with no search through PATH.
    if (::posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace testsupport
