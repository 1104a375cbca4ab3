// The heading row of a flex grid, with a height the window sets.
#include "platform/forms/FlexGridHeading.h"

namespace platform::forms {

FlexGridHeading::FlexGridHeading(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    // Narrow columns are as narrow as the window says, not the style's minimum.
    setMinimumSectionSize(1);
    // A click on a heading would select the whole column of a row-selecting grid.
    setSectionsClickable(false);
    setHighlightSections(false);
}

void FlexGridHeading::setHeadingHeight(int pixels)
{
    height_ = pixels;
    // The table view lays its viewport out from sizeHint(); tell it the hint changed.
    updateGeometry();
}

int FlexGridHeading::headingHeight() const
{
    return sizeHint().height();
}

QSize FlexGridHeading::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    if (height_ >= 0)
        hint.setHeight(height_);
    return hint;
}

}  // namespace platform::forms
