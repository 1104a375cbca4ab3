// Tests of SafeArrayHolder: the array locked while its data is read, unlocked when the holder lets
// it go, destroyed with the holder, handed over by detach.
#include "shared/lib/safearrayholder.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// An unlocked vector of three 32-bit integers with lower bound 0. The caller owns it, and the
// tests pass it to a holder at once or through receive.
SAFEARRAY* newArray()
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
    EXPECT_NE(array, nullptr);
    return array;
}

TEST(SafeArrayHolderTest, DataStaysLockedUntilTheHolderLetsGo)
{
    SafeArrayHolder holder(newArray());
    void* data = nullptr;

    ASSERT_EQ(holder.accessData(&data), S_OK);
    EXPECT_EQ(data, holder.get()->pvData);
    EXPECT_EQ(holder.get()->cLocks, 1u);
    // A locked array refuses to be destroyed and stays intact, which shows that the lock is real.
    EXPECT_EQ(SafeArrayDestroy(holder.get()), DISP_E_ARRAYISLOCKED);

    void* again = nullptr;
    // A second access gives the same pointer without a second lock, so a single unlock is enough
    // when the holder lets go.
    ASSERT_EQ(holder.accessData(&again), S_OK);
    EXPECT_EQ(again, data);
    EXPECT_EQ(holder.get()->cLocks, 1u);

    // detach unlocks before it hands the array over. From here the test owns the array and must
    // destroy it.
    SAFEARRAY* array = holder.detach();
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(array->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayHolderTest, MovingPassesTheArrayAndItsLock)
{
    SafeArrayHolder first(newArray());
    void* data = nullptr;
    ASSERT_EQ(first.accessData(&data), S_OK);
    SAFEARRAY* array = first.get();

    SafeArrayHolder second(std::move(first));
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), array);
    // The lock moves along with the array; otherwise the new holder would not know that it has to
    // unlock.
    EXPECT_TRUE(second.locked());

    SafeArrayHolder third;
    third = std::move(second);
    EXPECT_EQ(third.get(), array);
    EXPECT_EQ(third.detach()->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayHolderTest, AnEmptyHolderHasNoData)
{
    SafeArrayHolder holder;
    // Starts as a non-null pointer, so the check below proves that a failed access resets it.
    void* data = &holder;

    EXPECT_EQ(holder.accessData(&data), E_POINTER);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(holder.accessData(nullptr), E_POINTER);
}

TEST(SafeArrayHolderTest, ReceiveFreesWhatWasHeldAndTakesTheNewArray)
{
    SafeArrayHolder holder(newArray());
    void* data = nullptr;
    ASSERT_EQ(holder.accessData(&data), S_OK);

    // The held array is still locked here, so receive has to unlock it before it can destroy it.
    // The new array comes in unlocked, and the holder must not count it as locked.
    SAFEARRAY* copy = newArray();
    *holder.receive() = copy;

    EXPECT_EQ(holder.get(), copy);
    EXPECT_FALSE(holder.locked());
}

}  // namespace
