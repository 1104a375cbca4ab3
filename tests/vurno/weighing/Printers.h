// Test support: readable failure messages for the values these tests compare.
#pragma once

#include "vurno/weighing/IndicatorFrames.h"
#include "vurno/weighing/LiveReading.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <ostream>

void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
void PrintTo(const QColor& colour, std::ostream* out);

namespace vurno {
void PrintTo(const LiveReading& reading, std::ostream* out);
void PrintTo(const IndicatorFrame& frame, std::ostream* out);
}  // namespace vurno
