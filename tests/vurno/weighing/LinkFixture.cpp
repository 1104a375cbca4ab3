// The link tests' fixture.
#include "LinkFixture.h"

#include "platform/forms/FormTimer.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

namespace vurno::testing {

// Drives a link under test against a recording view and a settings file in the fixture's own
// folder, then compares what the view recorded with the two expected screens. A test writes its
// settings before openLink, because openLink runs SetComm at once. Both expect methods also look
// into the link itself, so they need openLink to have run.
void LinkFixture::SetUp()
{
    CoreFixture::SetUp();
    mdlGlbVar::IniFile = dir.filePath(QStringLiteral("Vurno.conf"));
}

void LinkFixture::TearDown()
{
    link.reset();
    CoreFixture::TearDown();
}

void LinkFixture::writeSettings(std::initializer_list<std::pair<QString, QString>> keys)
{
    for (const auto& [key, value] : keys) {
        // An empty value that is not null is still written, as a key without text.
        if (!value.isNull()) {
            ASSERT_TRUE(WriteINI(QStringLiteral("Vurno"), key, value, mdlGlbVar::IniFile)) << key.toStdString();
        }
    }
}

IndicatorLink& LinkFixture::openLink()
{
    // On a second call the new link is built before the assignment destroys the old one, so
    // references from earlier calls then dangle.
    link = std::make_unique<IndicatorLink>(view);
    link->SetComm();
    return *link;
}

void LinkFixture::expectConnectedScreen(const QString& weightText, bool stable)
{
    EXPECT_EQ(view.weightText, weightText);
    EXPECT_EQ(view.weightColour, stable ? QColor(0x00, 0xC0, 0x00) : QColor(0xFF, 0x00, 0x00));
    // Qt compares a null and an empty QString as equal, so either one passes for no mark.
    EXPECT_EQ(view.statusMark, stable ? QStringLiteral("O") : QString());
    EXPECT_EQ(view.linkStatus, QStringLiteral("Weighing Indicator Connected"));
    EXPECT_EQ(view.panelText, QStringLiteral("Komunikasi Normal"));
    EXPECT_FALSE(view.errorNotice);
    EXPECT_FALSE(link->tmrComError->enabled());
}

void LinkFixture::expectDisconnectedScreen()
{
    EXPECT_EQ(view.weightText, QStringLiteral("- - - - -"));
    EXPECT_EQ(view.statusMark, QString());
    EXPECT_EQ(view.linkStatus, QStringLiteral("Weighing Indicator Disconnected"));
    EXPECT_EQ(view.panelText, QStringLiteral("Komunikasi Error"));
    EXPECT_TRUE(view.errorNotice);
    EXPECT_TRUE(link->tmrComError->running());
    EXPECT_EQ(link->reading(), LiveReading{});
}

}  // namespace vurno::testing
