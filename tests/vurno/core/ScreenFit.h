// Whether the program's windows fit a common office screen: the main window takes the room a
// maximised window gets there, and every control a user can see lies inside the visible area,
// none squeezed below the size its text needs. Shared by the core and the reporting tests.
#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

namespace vurno::testing {

struct ScreenSize {
    const char* name;
    QSize size;
};

// The smallest screens the stations have: a common laptop panel and a common office monitor.
inline constexpr ScreenSize kCommonScreens[] = {{"1280x800", QSize(1280, 800)}, {"1366x768", QSize(1366, 768)}};

// The client area of a maximised window on such a screen: a desktop panel and the title bar take
// 60 pixels of its height.
QSize maximisedClientArea(QSize screen);

// Gives the top-level window the size and lets its layouts settle. Returns false (with a failure
// reported) when the window cannot be made that small.
bool placeWindow(QWidget& window, QSize client);

// Every visible control inside `window` that lies outside it or outside a container that clips it
// (an MDI child beyond its area, a button beyond its frame), or that is narrower or lower than
// its text needs. Contents of scrolling views are skipped: scrolling reaches them. Empty: it fits.
QStringList controlsOutside(QWidget& window);

}  // namespace vurno::testing
