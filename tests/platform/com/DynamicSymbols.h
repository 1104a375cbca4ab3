// The symbols a shared library exports, read from its dynamic symbol table: what another library
// or program can bind to, whatever the source meant to export.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct DynamicSymbol {
    std::string name;       // as in the file (mangled)
    std::string demangled;  // the C++ name, or name when it is not a mangled one
};

// The defined global, weak and unique symbols of the 64-bit ELF file at path; empty (with a test
// failure) when the file cannot be read as one.
std::vector<DynamicSymbol> exportedSymbols(const std::filesystem::path& path);

}  // namespace testsupport
