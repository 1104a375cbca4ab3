// Reads a message box's style word (button set, default button) and prepares its text.
#include "platform/forms/BoxStyle.h"

#include "platform/forms/IndonesianQtTexts.h"
#include "platform/forms/MsgBox.h"

namespace platform::forms {

namespace {
// The low four bits choose the button set and bits 8 and 9 the default button, so 0x104 means set
// 4 with the second button as default; other bits are ignored here.
constexpr int ButtonSetMask = 0x0F;
constexpr int DefaultButtonMask = 0x300;
}  // namespace

// Never returns an empty list, which lets the callers take the first code or fall back to index 0.
std::vector<int> buttonCodes(int style)
{
    switch (style & ButtonSetMask) {
        case vbOKCancel:
            return {vbOK, vbCancel};
        case vbAbortRetryIgnore:
            return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel:
            return {vbYes, vbNo, vbCancel};
        case vbYesNo:
            return {vbYes, vbNo};
        case vbRetryCancel:
            return {vbRetry, vbCancel};
        default:
            return {vbOK};
    }
}

int defaultButtonIndex(int style)
{
    // With two buttons, 0x200 asks for index 2, which is past the end, and gives 0.
    const int wanted = (style & DefaultButtonMask) >> 8;  // 0, 1 or 2; 3 is not a default button
    return wanted < static_cast<int>(buttonCodes(style).size()) ? wanted : 0;
}

std::optional<int> escapeAnswer(int style)
{
    const std::vector<int> codes = buttonCodes(style);
    // A lone button is also the answer to Esc; OK alone has no Cancel for the loop below to find.
    if (codes.size() == 1)
        return codes.front();
    for (int code : codes) {
        if (code == vbCancel)
            return vbCancel;
    }
    return std::nullopt;
}

int safeAnswer(int style)
{
    if (const std::optional<int> escape = escapeAnswer(style))
        return *escape;
    // Just two sets get this far, Yes/No and Abort/Retry/Ignore. A new set without Cancel would be
    // answered with Abort unless it gets its own case here.
    return (style & ButtonSetMask) == vbYesNo ? vbNo : vbAbort;
}

// The English words are lookup keys, not captions, so a changed letter or ampersand would miss the
// translation. OK and unknown codes share the default case.
QString buttonText(int code)
{
    // Qt's word for the button, then ours for Qt's.
    const char* qt = [code] {
        switch (code) {
            case vbYes:
                return "&Yes";
            case vbNo:
                return "&No";
            case vbCancel:
                return "Cancel";
            case vbAbort:
                return "Abort";
            case vbRetry:
                return "Retry";
            case vbIgnore:
                return "Ignore";
            default:
                return "OK";
        }
    }();
    return indonesianQtText("QPlatformTheme", qt);
}

QString displayText(const QString& prompt)
{
    QString text = prompt;
    // The pairs must go first: replacing lone CRs first would turn one CR LF into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace platform::forms
