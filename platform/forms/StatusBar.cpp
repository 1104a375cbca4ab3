// Status bar panels as framed labels inside a QStatusBar, so the main window can take it as its own.
#include "platform/forms/StatusBar.h"

#include <QLabel>
#include <algorithm>
#include <utility>

#include "platform/forms/Twips.h"
#include "platform/vb/VbError.h"

namespace platform::forms {

namespace {

// The number the panels collection raised for a panel that does not exist.
constexpr int IndexOutOfBounds = 35600;

// Inset leaves the switch by break and shares the last return with any value outside the
// enumerators, so every path gives a style.
int frameStyle(Bevel bevel)
{
    switch (bevel) {
        case Bevel::None:
            return QFrame::NoFrame | QFrame::Plain;
        case Bevel::Raised:
            return QFrame::Panel | QFrame::Raised;
        case Bevel::Inset:
            break;
    }
    return QFrame::Panel | QFrame::Sunken;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {}

int StatusBar::addPanel(int widthTwips, const QString& text, Bevel bevel)
{
    auto* label = new QLabel(text, this);
    label->setFrameStyle(frameStyle(bevel));
    label->setTextFormat(Qt::PlainText);
    // The minimum starts at -1, which ties it to the panel's width until setMinWidthTwips is
    // called.
    panels_.push_back({label, widthTwips, -1, bevel, AutoSize::None});
    addWidget(label);
    layOut(panels_.back());
    // The count after the insertion is the new panel's number: the first panel gets 1.
    return count();
}

StatusBar::Panel& StatusBar::at(int index)
{
    // std::as_const selects the const overload; without it this function would call itself without
    // end. Casting const away is sound because this object is not const here.
    return const_cast<Panel&>(std::as_const(*this).at(index));
}

const StatusBar::Panel& StatusBar::at(int index) const
{
    if (index < 1 || index > count())
        throw VbError(IndexOutOfBounds, QStringLiteral("Index out of bounds"));
    // Panel 1 is element 0; the check above keeps index - 1 from going negative before the cast to
    // an unsigned type.
    return panels_[static_cast<std::size_t>(index - 1)];
}

QLabel* StatusBar::panel(int index) const
{
    return at(index).label;
}

QString StatusBar::text(int index) const
{
    return at(index).label->text();
}

void StatusBar::setText(int index, const QString& text)
{
    at(index).label->setText(text);
}

Bevel StatusBar::bevel(int index) const
{
    return at(index).bevel;
}

void StatusBar::setBevel(int index, Bevel bevel)
{
    Panel& panel = at(index);
    panel.bevel = bevel;
    panel.label->setFrameStyle(frameStyle(bevel));
}

int StatusBar::widthTwips(int index) const
{
    return at(index).widthTwips;
}

void StatusBar::setWidthTwips(int index, int widthTwips)
{
    Panel& panel = at(index);
    panel.widthTwips = widthTwips;
    // A Spring or Contents panel with a minimum of its own keeps its limits here; the new width
    // counts again once it returns to None.
    layOut(panel);
}

AutoSize StatusBar::autoSize(int index) const
{
    return at(index).autoSize;
}

void StatusBar::setAutoSize(int index, AutoSize autoSize)
{
    Panel& panel = at(index);
    if (panel.autoSize == autoSize)
        return;
    panel.autoSize = autoSize;
    // A panel's stretch is fixed when it is added, so it is put back in its place with the new one.
    const int position = index - 1;
    removeWidget(panel.label);
    insertWidget(position, panel.label, autoSize == AutoSize::Spring ? 1 : 0);
    // removeWidget hides the label without deleting it, so it must be shown again after it is
    // reinserted.
    panel.label->show();
    layOut(panel);
}

int StatusBar::minWidthTwips(int index) const
{
    const Panel& panel = at(index);
    return panel.minWidthTwips < 0 ? panel.widthTwips : panel.minWidthTwips;
}

void StatusBar::setMinWidthTwips(int index, int minWidthTwips)
{
    Panel& panel = at(index);
    // Negative input becomes 0 because a negative value stands for "not set": passing -1 gives a
    // minimum of 0, not the panel's width.
    panel.minWidthTwips = std::max(0, minWidthTwips);
    layOut(panel);
}

void StatusBar::layOut(const Panel& panel)
{
    const int width = twipsToPixels(panel.widthTwips);
    // With a width of 1500 twips, least is 100 pixels while no minimum is set, and 40 once the
    // minimum is 600.
    const int least = panel.minWidthTwips < 0 ? width : twipsToPixels(panel.minWidthTwips);
    constexpr int Unlimited = QWIDGETSIZE_MAX;
    switch (panel.autoSize) {
        case AutoSize::None:
            panel.label->setFixedWidth(width);
            break;
        case AutoSize::Spring:
        case AutoSize::Contents:
            panel.label->setMinimumWidth(least);
            // setFixedWidth also sets the maximum, so a panel that was None before would stay
            // capped at its old width if this were not lifted.
            panel.label->setMaximumWidth(Unlimited);
            break;
    }
}

}  // namespace platform::forms
