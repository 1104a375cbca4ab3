// Small helpers of the fuzz targets: reading their bytes as text and checking an invariant
// in a way both libFuzzer and the replay test see as a fault.
#pragma once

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

// Aborts with the broken invariant named: libFuzzer keeps the input, the replay test dies.
void fuzzCheck(bool holds, const char* what);

// Aborts for a VbError number the parser under test was not expected to raise.
void fuzzUnexpectedError(int number, const QString& description);

}  // namespace vurno::fuzz
