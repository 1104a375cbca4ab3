// Small helpers of the fuzz targets: reading their bytes as text, and reporting an error a parser
// was not expected to raise (fuzzCheck, for a broken invariant, comes with them).
#pragma once

#include "fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vurno::fuzz {

// The bytes as a parser of text receives them (invalid UTF-8 becomes replacement characters).
inline QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Aborts for a VbError number the parser under test was not expected to raise.
void fuzzUnexpectedError(int number, const QString& description);

}  // namespace vurno::fuzz
