// ComBstr: owns one BSTR and frees it on scope exit, so no path leaks a string or frees it twice.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ComApi.h"

namespace platform::com {

class PLATFORM_COM_API ComBstr {
public:
    ComBstr() = default;
    // nullptr holds nothing; an empty view holds an allocated empty string (callers may tell them apart).
    explicit ComBstr(const OLECHAR* text);
    explicit ComBstr(std::u16string_view text);
    static ComBstr fromUtf8(std::string_view text);

    ComBstr(const ComBstr&) = delete;
    ComBstr& operator=(const ComBstr&) = delete;
    ComBstr(ComBstr&& other) noexcept;
    ComBstr& operator=(ComBstr&& other) noexcept;
    ~ComBstr();

    // Takes ownership of text, freeing what was held before.
    void attach(BSTR text);
    // Gives up ownership; the caller frees the result.
    [[nodiscard]] BSTR detach();
    // A new BSTR with the same characters, owned by the caller (nullptr when empty-by-null).
    [[nodiscard]] BSTR copy() const;
    // Frees what is held and returns the slot for an out-parameter, e.g. obj->get_Name(name.receive()).
    BSTR* receive();
    void reset();

    BSTR get() const { return text_; }
    bool isNull() const { return text_ == nullptr; }
    unsigned length() const { return SysStringLen(text_); }
    std::u16string_view view() const { return bstrView(text_); }
    std::u16string toU16String() const { return std::u16string(view()); }
    std::string toUtf8() const;

    // Null and empty compare equal.
    friend bool operator==(const ComBstr& a, const ComBstr& b) { return bstrEqual(a.text_, b.text_); }

private:
    BSTR text_ = nullptr;
};

}  // namespace platform::com
