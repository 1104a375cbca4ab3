// Painting a page on screen.
#include "platform/reportrt/PageView.h"

#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/PagePainter.h"
#include "platform/vb/VbError.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform::reportrt {

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageView::setPage(const PageModel* model, int index)
{
    model_ = model;
    index_ = index;
    updateSize();
    update();
}

void PageView::setScale(double percent)
{
    percent_ = percent;
    updateSize();
    update();
}

double PageView::dotsPerMm() const
{
    return logicalDpiX() / 25.4 * percent_ / 100.0;
}

QSizeF PageView::naturalSize() const
{
    if (!model_)
        return {};
    return model_->sizeMm * (logicalDpiX() / 25.4);
}

void PageView::updateSize()
{
    if (!model_) {
        setFixedSize(0, 0);
        return;
    }
    const QSizeF size = model_->sizeMm * dotsPerMm();
    setFixedSize(qRound(size.width()), qRound(size.height()));
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!model_ || index_ < 0 || index_ >= model_->pageCount())
        return;
    try {
        paintPage(painter, *model_, index_, dotsPerMm());
    } catch (const VbError&) {
        // The fonts were loaded when the report was laid out; a page shown
        // blank is all that is left to do inside a paint event.
    }
}

}  // namespace platform::reportrt
