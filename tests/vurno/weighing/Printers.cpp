// Printing the compared values.
#include "Printers.h"

// Declared in the global namespace like QString itself, because GoogleTest finds PrintTo by
// argument-dependent lookup.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Control bytes come out as percent codes, for example 0x02 as %02, while the listed signs stay
// readable.
void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toPercentEncoding(" +-#@!?*~&=:;_,.").toStdString() << '"';
}

// name() would show an invalid colour as black.
void PrintTo(const QColor& colour, std::ostream* out)
{
    *out << (colour.isValid() ? colour.name().toStdString() : std::string("(no colour)"));
}

namespace vurno {

void PrintTo(const LiveReading& reading, std::ostream* out)
{
    *out << "{weight " << reading.weight << (reading.stable ? ", stable" : ", unstable")
         << (reading.connected ? ", connected}" : ", disconnected}");
}

void PrintTo(const IndicatorFrame& frame, std::ostream* out)
{
    *out << "{weight " << frame.weight << (frame.stable ? ", stable}" : ", unstable}");
}

}  // namespace vurno
