// The text functions of the old runtime the windows call.
#include "platform/vb/Strings.h"

#include "platform/vb/VbError.h"

#include <algorithm>

namespace platform::vb {
namespace {

// Trims, changes case and slices text, each function returning a new string and keeping no state
// between calls. Trimming rests on two scans, one from each end, that stop at the first character
// other than a plain space. Slicing rejects bad arguments with an exception before it reads the
// text.
qsizetype firstNonSpace(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return i;
}

qsizetype endWithoutSpaces(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return end;
}

void requireNonNegative(qsizetype value, const char* function, const char* argument)
{
    if (value < 0)
        throw VbError(err::InvalidProcedureCall, QStringLiteral("%1: %2 may not be negative (%3)")
                                                     .arg(QLatin1String(function), QLatin1String(argument))
                                                     .arg(value));
}

}  // namespace

QString LTrim(const QString& text)
{
    return text.mid(firstNonSpace(text));
}

QString RTrim(const QString& text)
{
    return text.left(endWithoutSpaces(text));
}

QString Trim(const QString& text)
{
    const qsizetype begin = firstNonSpace(text);
    // For three spaces begin is 3 and the end is 0, so the difference of -3 is raised to 0 and the
    // result is empty.
    return text.mid(begin, std::max<qsizetype>(0, endWithoutSpaces(text) - begin));
}

QString UCase(const QString& text)
{
    return text.toUpper();
}

QString LCase(const QString& text)
{
    return text.toLower();
}

QString Left(const QString& text, qsizetype length)
{
    requireNonNegative(length, "Left", "length");
    return text.left(length);
}

QString Right(const QString& text, qsizetype length)
{
    requireNonNegative(length, "Right", "length");
    return text.right(length);
}

QString Mid(const QString& text, qsizetype start)
{
    if (start < 1)
        throw VbError(err::InvalidProcedureCall, QStringLiteral("Mid: start must be 1 or more (%1)").arg(start));
    // In "abc" a start of 3 gives "c" and 4 gives the empty string.
    return start > text.size() ? QString() : text.mid(start - 1);
}

QString Mid(const QString& text, qsizetype start, qsizetype length)
{
    // Checked before start, so a call with both wrong reports the length.
    requireNonNegative(length, "Mid", "length");
    // Mid("abcdef", 3, 2) takes "cdef", then "cd".
    return Mid(text, start).left(length);
}

}  // namespace platform::vb
