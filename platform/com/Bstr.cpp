// BSTR allocation on the task allocator, so a string allocated by one library can be freed by another.
#include "platform/com/Bstr.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/com/TaskMemory.h"

namespace {

constexpr std::size_t prefixSize = sizeof(std::uint32_t);
constexpr std::size_t terminatorSize = sizeof(OLECHAR);
// Keeps prefix + data + terminator within the 32-bit length and away from size overflow.
constexpr std::size_t maxByteLength = std::numeric_limits<std::uint32_t>::max() - prefixSize - terminatorSize;

// The little-endian prefix is written byte by byte so the layout does not depend on the host order.
void writePrefix(unsigned char* block, std::uint32_t byteLength)
{
    for (std::size_t i = 0; i < prefixSize; ++i) {
        block[i] = static_cast<unsigned char>(byteLength >> (8 * i));
    }
}

std::uint32_t readPrefix(const unsigned char* text)
{
    const unsigned char* block = text - prefixSize;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < prefixSize; ++i) {
        value |= static_cast<std::uint32_t>(block[i]) << (8 * i);
    }
    return value;
}

BSTR allocateBytes(const void* source, std::size_t byteLength)
{
    if (byteLength > maxByteLength) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(prefixSize + byteLength + terminatorSize));
    if (block == nullptr) {
        return nullptr;
    }
    writePrefix(block, static_cast<std::uint32_t>(byteLength));
    unsigned char* data = block + prefixSize;
    if (source != nullptr) {
        std::memcpy(data, source, byteLength);
    } else {
        std::memset(data, 0, byteLength);
    }
    std::memset(data + byteLength, 0, terminatorSize);
    // The block comes from malloc and the prefix is 4 bytes, so the text is suitably aligned for char16_t.
    return reinterpret_cast<BSTR>(data);
}

std::size_t textLength(const OLECHAR* text)
{
    std::size_t length = 0;
    while (text[length] != u'\0') {
        ++length;
    }
    return length;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    return allocateBytes(text, textLength(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    if (length > maxByteLength / sizeof(OLECHAR)) {
        return nullptr;
    }
    return allocateBytes(text, std::size_t{length} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength)
{
    return allocateBytes(bytes, byteLength);
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (target == nullptr) {
        return FALSE;
    }
    // Allocating before freeing lets text point into the old string.
    BSTR fresh = SysAllocStringLen(text, length);
    if (fresh == nullptr) {
        return FALSE;
    }
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (target == nullptr) {
        return FALSE;
    }
    if (text == nullptr) {
        SysFreeString(*target);
        *target = nullptr;
        return TRUE;
    }
    const std::size_t length = textLength(text);
    if (length > std::numeric_limits<UINT>::max()) {
        return FALSE;
    }
    return SysReAllocStringLen(target, text, static_cast<UINT>(length));
}

UINT SysStringByteLen(BSTR text)
{
    if (text == nullptr) {
        return 0;
    }
    return readPrefix(reinterpret_cast<const unsigned char*>(text));
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

void SysFreeString(BSTR text)
{
    if (text != nullptr) {
        CoTaskMemFree(reinterpret_cast<unsigned char*>(text) - prefixSize);
    }
}

namespace platform::com {

std::u16string_view bstrView(BSTR text)
{
    if (text == nullptr) {
        return {};
    }
    return std::u16string_view(text, SysStringLen(text));
}

bool bstrEqual(BSTR a, BSTR b)
{
    return bstrView(a) == bstrView(b);
}

}  // namespace platform::com
