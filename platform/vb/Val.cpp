// Val: the number at the start of a text, read the way the old runtime did.
#include "platform/vb/Val.h"

#include "platform/vb/VbError.h"

#include <charconv>
#include <string>

namespace platform::vb {
namespace {

constexpr int kOverflow = 6;

[[noreturn]] void throwOverflow(const QString& text)
{
    throw VbError(kOverflow, QStringLiteral("Overflow: Val(\"%1\")").arg(text));
}

// Walks the text while skipping the blanks the old runtime ignored everywhere,
// so "1 2 3" reads as 123.
class Cursor {
public:
    explicit Cursor(const QString& text) : text_(text) {}

    QChar peek()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
        return pos_ < text_.size() ? text_[pos_] : QChar();
    }
    void take() { ++pos_; }

private:
    static bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

    const QString& text_;
    qsizetype pos_ = 0;
};

bool isDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitValue(QChar c, int radix)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v < radix ? v : -1;
}

// "&H1F", "&O17": the cursor stands just after '&'.
double readRadix(Cursor& in, const QString& text)
{
    const QChar tag = in.peek().toUpper();
    const int radix = tag == u'H' ? 16 : tag == u'O' ? 8 : 0;
    if (radix == 0)
        return 0;
    in.take();
    quint64 value = 0;
    for (int d; (d = digitValue(in.peek(), radix)) >= 0; in.take()) {
        if (value > (~quint64{0} - d) / radix)
            throwOverflow(text);
        value = value * radix + d;
    }
    return static_cast<double>(value);
}

// Appends the digits under the cursor; returns how many there were.
int readDigits(Cursor& in, std::string& out)
{
    int count = 0;
    for (; isDecimalDigit(in.peek()); in.take(), ++count)
        out += static_cast<char>(in.peek().unicode());
    return count;
}

// Rough decimal order of magnitude, only used to tell an overflow from an underflow.
long long magnitude(const std::string& intPart, const std::string& fracPart, long long exponent)
{
    const auto firstInt = intPart.find_first_not_of('0');
    if (firstInt != std::string::npos)
        return static_cast<long long>(intPart.size() - firstInt) + exponent;
    const auto firstFrac = fracPart.find_first_not_of('0');
    if (firstFrac == std::string::npos)
        return 0;
    return -static_cast<long long>(firstFrac) + exponent;
}

}  // namespace

double Val(const QString& text)
{
    Cursor in(text);
    if (in.peek() == u'&') {
        in.take();
        return readRadix(in, text);
    }

    bool negative = false;
    if (in.peek() == u'+' || in.peek() == u'-') {
        negative = in.peek() == u'-';
        in.take();
    }
    std::string intPart, fracPart, expPart;
    int digits = readDigits(in, intPart);
    if (in.peek() == u'.') {
        in.take();
        digits += readDigits(in, fracPart);
    }
    if (digits == 0)
        return 0;

    // An exponent counts only when digits follow its letter and optional sign; reading
    // stops here either way, so a letter without digits is simply left unread.
    const QChar e = in.peek().toUpper();
    if (e == u'E' || e == u'D') {
        in.take();
        std::string sign;
        if (in.peek() == u'+' || in.peek() == u'-') {
            if (in.peek() == u'-')
                sign = "-";
            in.take();
        }
        if (readDigits(in, expPart) > 0)
            expPart.insert(0, sign);
    }

    std::string number = (intPart.empty() ? "0" : intPart) + "." + fracPart;
    if (!expPart.empty())
        number += "e" + expPart;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // The exponent text may itself be huge; clamp it before estimating the magnitude.
        const long long exp = expPart.empty()       ? 0
                              : expPart.size() > 12 ? (expPart[0] == '-' ? -1'000'000'000'000LL : 1'000'000'000'000LL)
                                                    : std::stoll(expPart);
        if (magnitude(intPart, fracPart, exp) > 0)
            throwOverflow(text);
        return 0;  // too small for a double: it reads as zero
    }
    if (value == 0)
        return 0;  // never hand out -0
    return negative ? -value : value;
}

}  // namespace platform::vb
