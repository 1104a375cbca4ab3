// The start-up hook: the main window's load runs the registered work once, with the database
// connection already open, and runs nothing when none is registered.
#include "vurno/core/StartUpHooks.h"

#include "ProgramFixture.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlGlbVar.h"

namespace vurno {
namespace {

class StartUpHooksTest : public testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        runFirstStart(settingsFilePath(), defaultDatabasePath());
    }
    void TearDown() override
    {
        setStartUpHook({});
        testing::endProgram();
        CoreFixture::TearDown();
    }
};

TEST_F(StartUpHooksTest, TheMainWindowsLoadRunsTheWorkOnceWithTheConnectionOpen)
{
    int runs = 0;
    bool connected = false;
    setStartUpHook([&] {
        ++runs;
        connected = mdlGlbVar::Conn != nullptr;
    });
    startProgram();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(connected);

    // A logout loads a fresh main window: a start like any other.
    logout();
    EXPECT_EQ(runs, 2);
}

TEST_F(StartUpHooksTest, WithoutWorkTheStartIsUnchanged)
{
    runStartUpHook();  // nothing registered: nothing to run
    startProgram();
    EXPECT_TRUE(mainWindow());
    EXPECT_TRUE(mdlGlbVar::Conn != nullptr);
    EXPECT_TRUE(boxes->shown().empty());
}

}  // namespace
}  // namespace vurno
