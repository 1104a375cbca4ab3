// Read-backs of the report screens' tests.
#include "ReportScreenChecks.h"

#include "platform/forms/FlexGrid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>

namespace vurno::testing {

// Reads plain texts back from a report grid or a written PDF and sends a window its print key. The
// helpers share no state. Row 0 of the grid holds the headings, so reading starts at row 1.
QStringList gridColumn(const platform::forms::FlexGrid& grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid.Rows(); ++row)
        texts << grid.TextMatrix(row, col);
    return texts;
}

void pressCtrlP(QWidget* window)
{
    // Without a focused control the window itself gets the keys.
    QWidget* focus = window->window()->focusWidget();
    QWidget* receiver = focus != nullptr ? focus : window->window();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::sendEvent(receiver, &press);
    QCoreApplication::sendEvent(receiver, &release);
}

QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A program that cannot start, runs over a minute or exits with an error all end here.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

}  // namespace vurno::testing
