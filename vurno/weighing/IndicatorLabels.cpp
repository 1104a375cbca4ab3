// The indicator view on widgets.
#include "vurno/weighing/IndicatorLabels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace vurno {
namespace {

void setForeColour(QWidget* widget, const QColor& colour)
{
    // A QPointer turns null when its label is destroyed, so this also covers a label that is
    // already gone.
    if (!widget)
        return;
    QPalette palette = widget->palette();
    // WindowText is the role a QLabel draws its text with. Changing it in a copy of the widget's
    // own palette leaves the background and the other roles as they were.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

IndicatorLabels::IndicatorLabels(IndicatorWidgets widgets) : widgets_(std::move(widgets)) {}

void IndicatorLabels::showWeightText(const QString& text)
{
    if (widgets_.lblBeratTim)
        widgets_.lblBeratTim->setText(text);
}

void IndicatorLabels::showWeightColour(const QColor& colour)
{
    setForeColour(widgets_.lblBeratTim, colour);
    setForeColour(widgets_.Label17, colour);
}

void IndicatorLabels::showStatusMark(const QString& mark)
{
    if (widgets_.lblStatusTim)
        widgets_.lblStatusTim->setText(mark);
}

void IndicatorLabels::showLinkStatus(const QString& text)
{
    if (!widgets_.lblIndicatorStatus)
        return;
    widgets_.lblIndicatorStatus->setText(text);
    // Shown with each text, because the label may still be hidden when the first status arrives;
    // nothing in this class hides it again.
    widgets_.lblIndicatorStatus->setVisible(true);
}

void IndicatorLabels::showPanelText(const QString& text)
{
    // Calling an empty std::function throws std::bad_function_call. Unlike the QPointers it does
    // not turn empty when its window goes, so whatever it captures must stay valid while this view
    // is used.
    if (widgets_.panel1)
        widgets_.panel1(text);
}

void IndicatorLabels::showErrorNotice(bool visible)
{
    if (widgets_.fraComError)
        widgets_.fraComError->setVisible(visible);
}

void IndicatorLabels::showErrorLabel(bool visible)
{
    if (widgets_.lblComError)
        widgets_.lblComError->setVisible(visible);
}

void IndicatorLabels::showExternalText(const QString& text)
{
    if (widgets_.txtbalikangka)
        widgets_.txtbalikangka->setText(text);
}

}  // namespace vurno
