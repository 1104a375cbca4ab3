// What the fit tests of the menu-opened report screens share: a running program with the standard
// rows, one report screen registered as the program registers it and the administrator logged in;
// and the check that the report menu opens that screen and that on each common office screen every
// control lies inside the main window with room for its text.
#pragma once

#include "ProgramFixture.h"
#include "ReportsFixture.h"
#include "ScreenFit.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmUtama.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

namespace vurno::testing {

// Kind names the screen: its View class, its registry `screen` and its report-menu `menuItem`.
template <class Kind>
class ReportScreenFitFixture : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addStandardRows();
        registerScreen(Kind::screen, showScreen<typename Kind::View>);
        startProgram();
        ASSERT_TRUE(mainWindow());
        ASSERT_NO_FATAL_FAILURE(logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")));
        activate(mainWindow());
    }

    void TearDown() override
    {
        endProgram();
        registerScreen(Kind::screen, {});
        ReportsFixture::TearDown();
    }
};

// On each common screen: the report menu opens the real screen (not the placeholder), it shows a
// total of "0" for an empty last thirty days (`emptyWhy` says why), and no control lies outside.
template <class Kind>
void expectMenuOpensScreenThatFits(const char* emptyWhy)
{
    for (const ScreenSize& screen : kCommonScreens) {
        ASSERT_TRUE(placeWindow(*mainWindow(), maximisedClientArea(screen.size))) << screen.name;
        Kind::menuItem(*mainWindow())->trigger();
        QPointer<typename Kind::View> view = platform::forms::FormRegistry::instance<typename Kind::View>();
        ASSERT_TRUE(view && view->isLoaded()) << "the menu opened the screen, not the placeholder";
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->TxtTotaltimbang->text(), "0") << emptyWhy;
        QCoreApplication::processEvents();
        const QStringList outside = controlsOutside(*mainWindow());
        EXPECT_TRUE(outside.isEmpty()) << screen.name << ":\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
        view->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace vurno::testing
