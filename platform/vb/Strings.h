// The text functions of the old runtime the windows call: trimming (spaces only,
// tabs are kept), case, and 1-based slicing.
#pragma once

#include <QString>

namespace platform::vb {

QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

QString UCase(const QString& text);
QString LCase(const QString& text);

// A length past the end takes what there is; a negative length throws VbError(5).
QString Left(const QString& text, qsizetype length);
QString Right(const QString& text, qsizetype length);
// `start` is 1-based; a start past the end gives ""; a start below 1 or a negative length
// throws VbError(5). Without a length, the rest of the text.
QString Mid(const QString& text, qsizetype start);
QString Mid(const QString& text, qsizetype start, qsizetype length);

}  // namespace platform::vb
