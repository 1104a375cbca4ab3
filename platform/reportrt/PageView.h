// One page of a laid-out report on screen, at a zoom, on white paper.
#pragma once

#include <QWidget>

namespace platform::reportrt {

struct PageModel;

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // The model must outlive the view or be replaced first; nullptr shows nothing.
    void setPage(const PageModel* model, int index);
    void setScale(double percent);
    double scale() const { return percent_; }
    int pageIndex() const { return index_; }
    // The page's size on screen at 100 %, in pixels.
    QSizeF naturalSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSize();
    double dotsPerMm() const;

    const PageModel* model_ = nullptr;
    int index_ = 0;
    double percent_ = 100;
};

}  // namespace platform::reportrt
