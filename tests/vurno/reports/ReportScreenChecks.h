// What the report screens' tests read back from a screen: the texts of a grid column, the
// keys an operator presses, and the texts of a PDF file the viewer wrote.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform::forms {
class FlexGrid;
}

namespace vurno::testing {

// The texts of one column's data rows, top to bottom.
QStringList gridColumn(const platform::forms::FlexGrid& grid, int col);
// Ctrl+P on the control that has the focus in the widget's window.
void pressCtrlP(QWidget* window);
// The text of a PDF file as poppler's pdftotext reads it; empty when it cannot.
QString pdfText(const QString& path);

}  // namespace vurno::testing
