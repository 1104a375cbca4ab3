// GetIcon and the class's dispatch table.
#include "sarvennaicon/MorvathIcon.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/com/ErrorInfo.h"
#include "sarvennaicon/SarvennaIconModule.h"
#include "sarvennaicon/frmIcons.h"

namespace sarvennaicon {

namespace {

// The text of an out-of-range index, built in place: a method must not throw, and this error is
// as likely as any to be met when memory has run out.
class OutOfRangeText {
public:
    // Index 0 with 111 icons gives "Index 0 is out of range: the icons are numbered 1 to 111." The
    // fixed words take 53 characters and two ints at most 22, so the 80 in text_ are enough.
    OutOfRangeText(int index, int count) noexcept
    {
        append("Index ");
        appendNumber(index);
        append(" is out of range: the icons are numbered 1 to ");
        appendNumber(count);
        append(".");
    }
    // The view points into this object and must not outlive it.
    std::u16string_view view() const noexcept { return {text_.data(), length_}; }

private:
    void append(std::string_view ascii) noexcept
    {
        for (char c : ascii) {
            if (length_ < text_.size()) {
                // Widening char by char is right for ASCII only; text beyond the buffer is
                // dropped.
                text_[length_++] = static_cast<char16_t>(c);
            }
        }
    }
    void appendNumber(int value) noexcept
    {
        // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
        // It writes no terminator, hence the length taken from end.
        std::array<char, 12> digits{};
        const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    }

    std::array<char16_t, 80> text_{};
    std::size_t length_ = 0;
};

}  // namespace

MorvathIcon::MorvathIcon() : lock_(module()) {}

MorvathIcon::~MorvathIcon() = default;

const platform::com::DispatchTable<MorvathIcon>& MorvathIcon::dispatchTable()
{
    static const platform::com::DispatchTable<MorvathIcon> table{
        platform::com::method(u"GetIcon", DISPID_MorvathIcon_GetIcon, &MorvathIcon::GetIcon),
    };
    return table;
}

HRESULT MorvathIcon::GetIcon(short Index, IPictureDisp** result)
{
    if (result == nullptr) {
        return platform::com::reportError(E_POINTER, _MorvathIcon::iid, u"SarvennaIcon.MorvathIcon",
                                          u"GetIcon needs a place for the picture.");
    }
    *result = nullptr;
    const frmIcons* form = nullptr;
    if (HRESULT hr = frmIcons::instance(&form); FAILED(hr)) {
        return platform::com::reportError(hr, _MorvathIcon::iid, u"SarvennaIcon.MorvathIcon",
                                          u"The icon set could not be loaded.");
    }
    // Index widens from short to int with its sign, so a negative number fails the range check
    // instead of wrapping. Number 1 is the first picture; 0 and 112 are refused with
    // DISP_E_BADINDEX.
    if (HRESULT hr = form->imlDllIcon(Index, result); FAILED(hr)) {
        return platform::com::reportError(hr, _MorvathIcon::iid, u"SarvennaIcon.MorvathIcon",
                                          OutOfRangeText(Index, form->count()).view());
    }
    return S_OK;
}

}  // namespace sarvennaicon
