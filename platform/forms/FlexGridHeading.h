// The heading row of a flex grid, shown as the view's horizontal header: fixed column widths
// (the windows set them, the user does not drag them) and a height the window can set.
#pragma once

#include <QHeaderView>

namespace platform::forms {

class FlexGridHeading final : public QHeaderView {
public:
    explicit FlexGridHeading(QWidget* parent);

    // The height in pixels; -1 gives the style's height for the heading's font.
    void setHeadingHeight(int pixels);
    int headingHeight() const;

    QSize sizeHint() const override;

private:
    int height_ = -1;
};

}  // namespace platform::forms
