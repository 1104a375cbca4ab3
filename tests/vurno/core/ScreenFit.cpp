// The screen-fit check.
#include "ScreenFit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QRect>
#include <QWidget>

namespace vurno::testing {

namespace {

// Measures a laid-out window by walking its tree of widgets and collects one line of text for each
// control that is cut off or too small. placeWindow sets the size, then controlsOutside settles
// the layouts and starts visit with the whole window as the visible area. visit narrows that area
// at each level, so a control is judged against all its containers and not just its parent.
// describe and rectText turn a finding into text that a test can print.
QString describe(const QWidget& widget)
{
    QString text = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        text += u' ' + widget.objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text += QStringLiteral(" \"%1\"").arg(button->text());
    else if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    // The window the control belongs to, by its title: the MDI child or the main window.
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->windowTitle().isEmpty()) {
            text += QStringLiteral(" in [%1]").arg(up->windowTitle());
            break;
        }
    }
    return text;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A scrolling view's viewport: what lies in it is reached by scrolling. The MDI area is the
// exception: its windows must be inside it to be used at all.
bool scrollsItsContents(const QWidget& widget)
{
    // A viewport is recognised from its parent, as it is an ordinary widget itself. The test is on
    // the viewport alone, so the scroll bars and the frame of the view are still checked.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area != nullptr && area->viewport() == &widget && qobject_cast<const QMdiArea*>(area) == nullptr;
}

// Text that does not fit its control is cut: buttons and single-line labels need their hint.
bool squeezed(const QWidget& widget)
{
    const auto* label = qobject_cast<const QLabel*>(&widget);
    // A word-wrapped label is left out because it can break its text over more lines, so its hint
    // is no firm lower limit.
    const bool needsHint =
        qobject_cast<const QAbstractButton*>(&widget) != nullptr || (label != nullptr && !label->wordWrap());
    if (!needsHint)
        return false;
    const QSize need = widget.minimumSizeHint();
    return widget.width() < need.width() || widget.height() < need.height();
}

// `clip` is the part of `top` still visible inside `parent`, in the coordinates of `top`; findings
// are appended to `found`.
void visit(const QWidget& top, const QWidget& parent, const QRect& clip, QStringList& found)
{
    if (scrollsItsContents(parent))
        return;
    for (const QObject* object : parent.children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        // Separate windows have their own place on the screen, and hidden widgets, such as the
        // pages of tabs not in front, have no settled layout to judge.
        if (child == nullptr || child->isWindow() || !child->isVisible())
            continue;
        // Positions are relative to the parent, so they are mapped to `top` to be comparable with
        // `clip`.
        const QRect rect(child->mapTo(&top, QPoint(0, 0)), child->size());
        if (rect.isEmpty())
            continue;
        // The whole rectangle must lie inside. With a clip 100 wide from 0, a button at x 80 and
        // 40 wide ends at 119 and is reported. A control that is both outside and squeezed is
        // reported once, as outside.
        if (!clip.contains(rect))
            found << describe(*child) + QStringLiteral(" at ") + rectText(rect) + QStringLiteral(" outside ") +
                         rectText(clip);
        else if (squeezed(*child))
            found << describe(*child) + QStringLiteral(" squeezed to ") + rectText(rect) +
                         QStringLiteral(", needs %1x%2")
                             .arg(child->minimumSizeHint().width())
                             .arg(child->minimumSizeHint().height());
        // The children may use only what is visible of this control. When nothing is left, the
        // clip is empty and contains no rectangle, so they are reported too.
        visit(top, *child, clip.intersected(rect), found);
    }
}

void settle()
{
    // Laying out one widget can post a new layout request for its parent or children, so a single
    // pass may leave some undone.
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

}  // namespace

QSize maximisedClientArea(QSize screen)
{
    // The width stays: 1280x800 gives 1280x740, and 1366x768 gives 1366x708.
    return screen - QSize(0, 60);
}

bool placeWindow(QWidget& window, QSize client)
{
    // A maximised window would keep the size of the real screen, so that state is cleared before
    // the geometry is set.
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(QRect(QPoint(0, 0), client));
    settle();
    // Only for the message: the larger of the layout's minimum and the one set by hand, for width
    // and height separately.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    EXPECT_TRUE(window.size() == client) << "asked " << client.width() << "x" << client.height() << ", got "
                                         << window.width() << "x" << window.height() << "; its minimum is "
                                         << least.width() << "x" << least.height();
    // EXPECT does not stop the caller, so the result is also returned for it to assert on.
    return window.size() == client;
}

QStringList controlsOutside(QWidget& window)
{
    // A control measured before its layout has run would be reported with an old position.
    settle();
    QStringList found;
    visit(window, window, window.rect(), found);
    return found;
}

}  // namespace vurno::testing
