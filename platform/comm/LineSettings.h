// The serial line as the settings string gives it: "9600,e,7,1" is 9600 baud, even parity,
// 7 data bits, 1 stop bit.
#pragma once

#include <QString>
#include <optional>

namespace platform::comm {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

struct LineSettings {
    int baudRate = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    bool operator==(const LineSettings&) const = default;
};

// Four fields separated by ",": a positive baud rate, the parity letter (n, e, o, m, s in any
// case), 5 to 8 data bits and 1, 1.5 or 2 stop bits. std::nullopt for anything else.
std::optional<LineSettings> parseLineSettings(const QString& text);

}  // namespace platform::comm
