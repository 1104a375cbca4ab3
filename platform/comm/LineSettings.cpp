// Reading the settings string.
#include "platform/comm/LineSettings.h"

#include <QStringList>

namespace platform::comm {
namespace {

// Far above any real line; keeps the value within what the serial driver can take.
constexpr int kHighestBaudRate = 4'000'000;

std::optional<Parity> parityOf(const QString& field)
{
    // The length is checked before field[0] is read, so an empty field is refused here, as is a
    // whole word such as "even".
    if (field.size() != 1)
        return std::nullopt;
    switch (field[0].toLower().unicode()) {
        case u'n':
            return Parity::None;
        case u'e':
            return Parity::Even;
        case u'o':
            return Parity::Odd;
        case u'm':
            return Parity::Mark;
        case u's':
            return Parity::Space;
        default:
            return std::nullopt;
    }
}

// The match is on the exact text, so "1.0" or "2.0" gives nullopt although its value would fit.
std::optional<StopBits> stopBitsOf(const QString& field)
{
    if (field == u"1")
        return StopBits::One;
    if (field == u"1.5")
        return StopBits::OneAndHalf;
    if (field == u"2")
        return StopBits::Two;
    return std::nullopt;
}

}  // namespace

std::optional<LineSettings> parseLineSettings(const QString& text)
{
    // split keeps empty parts: "9600,,8,1" still has four fields and fails at the parity, while a
    // trailing comma makes five and fails the count.
    const QStringList fields = text.split(u',');
    if (fields.size() != 4)
        return std::nullopt;

    bool ok = false;
    LineSettings line;
    line.baudRate = fields[0].trimmed().toInt(&ok);
    if (!ok || line.baudRate < 1 || line.baudRate > kHighestBaudRate)
        return std::nullopt;

    const auto parity = parityOf(fields[1].trimmed());
    if (!parity)
        return std::nullopt;
    line.parity = *parity;

    // SerialControl casts this number straight to QSerialPort::DataBits, so the 5 to 8 check below
    // must stay in step with that enum.
    line.dataBits = fields[2].trimmed().toInt(&ok);
    if (!ok || line.dataBits < 5 || line.dataBits > 8)
        return std::nullopt;

    const auto stopBits = stopBitsOf(fields[3].trimmed());
    if (!stopBits)
        return std::nullopt;
    line.stopBits = *stopBits;
    return line;
}

}  // namespace platform::comm
