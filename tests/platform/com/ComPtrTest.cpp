// Tests of ComPtr's reference handling: exact AddRef and Release counts on a counting stand-in.
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/com/Unknown.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::ComPtr;

struct ITestOther : IUnknown {
    static constexpr IID iid = platform::com::guid("{6B1C1F0E-2D3A-4C5B-9E8F-0A1B2C3D4E5F}");
    virtual int value() = 0;

protected:
    ~ITestOther() = default;
};
constexpr IID IID_ITestOther = ITestOther::iid;

struct AnswersValue : ITestOther {
    int value() override { return 42; }
};
using Counted = testsupport::CountingStandIn<ITestOther, AnswersValue>;

class ComPtrLifetime : public ::testing::Test {
protected:
    void SetUp() override { Counted::resetCounters(); }
    static void expectCounts(int addRefs, int releases, int destroyed)
    {
        EXPECT_EQ(Counted::addRefs, addRefs);
        EXPECT_EQ(Counted::releases, releases);
        EXPECT_EQ(Counted::destroyed, destroyed);
    }
};

TEST_F(ComPtrLifetime, ConstructingAddRefsAndScopeEndReleases)
{
    Counted* object = Counted::Create();
    {
        // Building from a raw pointer takes a further reference and leaves the creator's alone,
        // which is why the test still has to release object itself.
        ComPtr<IUnknown> held(object);
        EXPECT_EQ(held.get(), object);
        EXPECT_EQ(object->count(), 2u);
    }
    expectCounts(1, 1, 0);
    object->Release();
    expectCounts(1, 2, 1);
}

TEST_F(ComPtrLifetime, AttachAdoptsAndDetachGivesAway)
{
    {
        ComPtr<ITestOther> held;
        held.attach(Counted::Create());
        expectCounts(0, 0, 0);
    }
    expectCounts(0, 1, 1);

    Counted::resetCounters();
    ITestOther* raw = nullptr;
    {
        ComPtr<ITestOther> held;
        held.attach(Counted::Create());
        // The reference now belongs to raw, so the scope end makes no call and the later Release
        // is the one that destroys.
        raw = held.detach();
        EXPECT_FALSE(held);
    }
    expectCounts(0, 0, 0);
    raw->Release();
    expectCounts(0, 1, 1);
}

TEST_F(ComPtrLifetime, AttachReleasesWhatWasHeld)
{
    ComPtr<ITestOther> held;
    held.attach(Counted::Create());
    held.attach(Counted::Create());
    expectCounts(0, 1, 1);
    held.reset();
    expectCounts(0, 2, 2);
    held.reset();
    expectCounts(0, 2, 2);
}

TEST_F(ComPtrLifetime, CopyAddsAReferenceAndMoveDoesNot)
{
    {
        ComPtr<ITestOther> first;
        first.attach(Counted::Create());
        ComPtr<ITestOther> copy(first);
        expectCounts(1, 0, 0);
        ComPtr<ITestOther> moved(std::move(first));
        expectCounts(1, 0, 0);
        EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
        EXPECT_EQ(moved, copy);
        ComPtr<ITestOther> assigned;
        assigned = copy;
        expectCounts(2, 0, 0);
        // Three pointers share the object before this line. assigned drops its own reference and
        // takes over moved's, leaving two; clearing copy leaves one, and the scope end drops the
        // last for totals of 2, 3 and 1.
        assigned = std::move(moved);
        expectCounts(2, 1, 0);  // assigned's own reference was dropped
        copy = nullptr;
        expectCounts(2, 2, 0);
    }
    expectCounts(2, 3, 1);
}

TEST_F(ComPtrLifetime, SelfAssignmentKeepsTheObject)
{
    ComPtr<ITestOther> held;
    held.attach(Counted::Create());
    // Makes both sides of the assignments below the same pointer. Releasing the old value before
    // securing the new one would destroy the object, as held has its only reference.
    auto& alias = held;
    held = alias;
    EXPECT_EQ(Counted::destroyed, 0);
    held = std::move(alias);
    EXPECT_EQ(Counted::destroyed, 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value(), 42);
    held.reset();
    EXPECT_EQ(Counted::destroyed, 1);
    // Leaves the number of calls open, since self-assignment may add and release in pairs, and
    // demands only that they balance.
    EXPECT_EQ(Counted::addRefs, Counted::releases - 1);
}

TEST_F(ComPtrLifetime, PutReleasesTheOldReferenceBeforeTheCallFillsIt)
{
    auto creator = [](ITestOther** out) {
        *out = Counted::Create();
        return S_OK;
    };
    ComPtr<ITestOther> held;
    ASSERT_EQ(creator(held.put()), S_OK);
    expectCounts(0, 0, 0);
    // The creator overwrites the slot without looking at it, so put has to release the first
    // object beforehand or it would leak.
    ASSERT_EQ(creator(held.put()), S_OK);
    expectCounts(0, 1, 1);
    held.reset();
    expectCounts(0, 2, 2);
}

TEST_F(ComPtrLifetime, AsQueriesAndHoldsTheResult)
{
    ComPtr<IUnknown> unknown;
    unknown.attach(static_cast<ITestOther*>(Counted::Create()));
    {
        auto other = unknown.as<ITestOther>(IID_ITestOther);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->value(), 42);
        expectCounts(1, 0, 0);
        auto missing = unknown.as<ITestOther>(IID_NULL);
        EXPECT_FALSE(missing);
        ComPtr<ITestOther> viaQuery;
        EXPECT_EQ(unknown.queryInterface(IID_NULL, viaQuery), E_NOINTERFACE);
        EXPECT_EQ(unknown.queryInterface(IID_ITestOther, viaQuery), S_OK);
        // Two queries succeeded and two failed, so a total of 2 shows that a failed one takes no
        // reference.
        expectCounts(2, 0, 0);
    }
    expectCounts(2, 2, 0);
    unknown.reset();
    expectCounts(2, 3, 1);

    ComPtr<IUnknown> empty;
    EXPECT_FALSE(empty.as<ITestOther>(IID_ITestOther));
    ComPtr<ITestOther> result;
    // An empty pointer has no object to ask, so the result is E_POINTER rather than E_NOINTERFACE.
    EXPECT_EQ(empty.queryInterface(IID_ITestOther, result), E_POINTER);
}

TEST_F(ComPtrLifetime, CopyToHandsOutANewReference)
{
    ComPtr<ITestOther> held;
    held.attach(Counted::Create());
    ITestOther* out = nullptr;
    EXPECT_EQ(held.copyTo(&out), S_OK);
    EXPECT_EQ(out, held.get());
    expectCounts(1, 0, 0);
    out->Release();
    EXPECT_EQ(held.copyTo(nullptr), E_POINTER);
    held.reset();
    // One release came from out and one from held; the refused copy to null added nothing.
    expectCounts(1, 2, 1);
}

}  // namespace
