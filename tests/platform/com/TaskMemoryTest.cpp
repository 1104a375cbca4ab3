// Tests of the task allocator: zero sizes, growth that keeps contents, and use from several threads.
#include "platform/com/TaskMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Zero bytes still yield a block that the caller owns and frees, which keeps null free to mean
// failure; freeing null does nothing.
TEST(TaskMemoryTest, ZeroSizeStillAllocates)
{
    void* p = CoTaskMemAlloc(0);
    EXPECT_NE(p, nullptr);
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
}

TEST(TaskMemoryTest, ReallocKeepsContentsAndZeroSizeFrees)
{
    auto* p = static_cast<char*>(CoTaskMemRealloc(nullptr, 4));
    ASSERT_NE(p, nullptr);
    // Four bytes take the three letters and the terminator, so the block can still be read as a
    // string after it grows.
    std::memcpy(p, "abc", 4);
    p = static_cast<char*>(CoTaskMemRealloc(p, 1 << 20));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    // Size zero frees the block and returns null, so p must not be freed again after this.
    EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);
}

TEST(TaskMemoryTest, BlocksAllocatedOnOneThreadFreeOnAnother)
{
    std::vector<void*> blocks(1000);
    std::thread producer([&] {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blocks[i] = CoTaskMemAlloc(i + 1);
            std::memset(blocks[i], 0x5A, i + 1);
        }
    });
    // The join orders the producer's writes before the consumer reads the pointers; the vector
    // itself has no lock.
    producer.join();
    std::thread consumer([&] {
        for (void* block : blocks) {
            CoTaskMemFree(block);
        }
    });
    consumer.join();
}

}  // namespace
