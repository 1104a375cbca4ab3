// Lock keys: unknown where the system does not say, overridable for tests; the insert flag starts
// off and the Insert key toggles it.
#include <gtest/gtest.h>

#include "platform/forms/KeyboardState.h"

namespace platform::forms {
namespace {

class KeyboardStateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        KeyboardState::clearForTests();
        KeyboardState::setInsertMode(false);
    }
};

TEST_F(KeyboardStateTest, LockKeysAreUnknownOnTheOffscreenPlatform)
{
    EXPECT_EQ(KeyboardState::capsLock(), std::nullopt);
    EXPECT_EQ(KeyboardState::numLock(), std::nullopt);
}

TEST_F(KeyboardStateTest, TestsCanSetTheLockKeysAndClearThemAgain)
{
    KeyboardState::setForTests(true, false);
    EXPECT_EQ(KeyboardState::capsLock(), std::optional<bool>(true));
    EXPECT_EQ(KeyboardState::numLock(), std::optional<bool>(false));

    KeyboardState::setForTests(std::nullopt, true);
    EXPECT_EQ(KeyboardState::capsLock(), std::nullopt);
    EXPECT_EQ(KeyboardState::numLock(), std::optional<bool>(true));

    KeyboardState::clearForTests();
    EXPECT_EQ(KeyboardState::numLock(), std::nullopt);
}

TEST_F(KeyboardStateTest, InsertModeStartsOffAndToggles)
{
    EXPECT_FALSE(KeyboardState::insertMode());
    KeyboardState::toggleInsert();
    EXPECT_TRUE(KeyboardState::insertMode());
    KeyboardState::toggleInsert();
    EXPECT_FALSE(KeyboardState::insertMode());
}

}  // namespace
}  // namespace platform::forms
