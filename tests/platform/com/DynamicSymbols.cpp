// Reads the dynamic symbol table of an ELF file without any tool outside the test.
#include "tests/platform/com/DynamicSymbols.h"

#include <cxxabi.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace testsupport {

namespace {

// Reads the whole file into memory and follows its ELF64 offsets: the ELF header leads to the
// section headers, a dynamic symbol section leads through sh_link to its string table, and each
// kept symbol gives a raw and a demangled name. Every structure is copied out by a bounds-checked
// read, so a truncated file skips a section or ends a loop. A wrong header or a missing symbol
// table becomes a test failure, while a single entry whose name lies outside the file is dropped
// silently.
template <typename T>
bool readAt(const std::vector<char>& file, std::size_t offset, T& out)
{
    // Testing offset first keeps the unsigned subtraction from wrapping. For a 64-byte T in a
    // 100-byte file, offset 36 passes and 37 fails.
    if (offset > file.size() || file.size() - offset < sizeof(T)) {
        return false;
    }
    // Copying avoids a cast to T*, which would need the offset to be aligned for T.
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

std::string demangle(const std::string& name)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

}  // namespace

std::vector<DynamicSymbol> exportedSymbols(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Elf64_Ehdr header{};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is not a 64-bit ELF file";
        return {};
    }
    std::vector<DynamicSymbol> symbols;
    bool found = false;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!readAt(file, header.e_shoff + i * header.e_shentsize, section) || section.sh_type != SHT_DYNSYM) {
            continue;
        }
        Elf64_Shdr strings{};
        if (!readAt(file, header.e_shoff + section.sh_link * header.e_shentsize, strings)) {
            break;
        }
        found = true;
        for (std::size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol{};
            if (!readAt(file, section.sh_offset + offset, symbol)) {
                break;
            }
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined entries are imports, and local ones cannot be bound from outside, so
            // neither counts as an export.
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0 ||
                (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE)) {
                continue;
            }
            const std::size_t at = strings.sh_offset + symbol.st_name;
            if (at >= file.size()) {
                continue;
            }
            // The length is capped at the end of the file in case the terminating zero is missing.
            std::string name(file.data() + at, strnlen(file.data() + at, file.size() - at));
            symbols.push_back({name, demangle(name)});
        }
    }
    EXPECT_TRUE(found) << path << " has no dynamic symbol table";
    return symbols;
}

}  // namespace testsupport
