// Tests of the memory stream: reading and writing, seeking, sizing, Stat, clones that share the
// bytes, CopyTo (also into a clone and into a destination that fills up) and use from several threads.
#include "platform/com/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::createMemoryStream;
using platform::com::memoryStreamBytes;

// Takes ints so that the tests can list plain numbers; each is cut down to its low eight bits.
std::vector<std::byte> bytesOf(std::initializer_list<int> values)
{
    std::vector<std::byte> bytes;
    for (int value : values) {
        bytes.push_back(static_cast<std::byte>(value));
    }
    return bytes;
}

// 0, 1, 2, ... n-1 (mod 256), so any misplaced byte shows.
std::vector<std::byte> sequence(std::size_t n)
{
    std::vector<std::byte> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Byte i is (7 * i + 3) mod 256, so the run begins 3, 10, 17. As 7 is odd, no value comes
        // back within 256 bytes, and data shifted by less than that cannot compare equal.
        bytes[i] = static_cast<std::byte>(i * 7 + 3);
    }
    return bytes;
}

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value. If
// creation fails, the caller goes on with whatever pointer the call left.
ComPtr<IStream> makeStream(const std::vector<std::byte>& initial)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(createMemoryStream(initial, stream.put()), S_OK);
    return stream;
}

// Takes the whole content without going through Read, so it does not depend on the seek pointer
// and does not move it. Tests can check the bytes and then the position.
std::vector<std::byte> contents(IStream* stream)
{
    std::vector<std::byte> bytes;
    EXPECT_EQ(memoryStreamBytes(stream, &bytes), S_OK);
    return bytes;
}

// A move of zero from the current position changes nothing and reports where the pointer stands.
std::uint64_t positionOf(IStream* stream)
{
    // Starts with all bits set, so a Seek that reports nothing is not mistaken for one that
    // reports 0.
    ULARGE_INTEGER position{~std::uint64_t{0}};
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position), S_OK);
    return position.QuadPart;
}

// A failing ASSERT leaves only this helper; the calling test is marked as failed but runs on.
void seekTo(IStream* stream, std::int64_t position)
{
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{position}, STREAM_SEEK_SET, nullptr), S_OK);
}

TEST(StreamTest, ReadsTheInitialBytesAndStopsShortAtTheEnd)
{
    const std::vector<std::byte> initial = sequence(10);
    ComPtr<IStream> stream = makeStream(initial);

    std::vector<std::byte> buffer(6);
    ULONG read = 99;
    ASSERT_EQ(stream->Read(buffer.data(), 6, &read), S_OK);
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(buffer, std::vector<std::byte>(initial.begin(), initial.begin() + 6));

    // Past the end: fewer bytes, still success.
    buffer.assign(6, std::byte{0xEE});
    // Six bytes are asked for and only 10 - 6 = 4 are left.
    ASSERT_EQ(stream->Read(buffer.data(), 6, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::vector<std::byte>(buffer.begin(), buffer.begin() + 4),
              std::vector<std::byte>(initial.begin() + 6, initial.end()));
    EXPECT_EQ(buffer[4], std::byte{0xEE}) << "nothing is written beyond the bytes read";

    // At the end a read still succeeds, with a count of 0. A reader has to recognise the end by
    // the count, not by the HRESULT.
    ASSERT_EQ(stream->Read(buffer.data(), 6, &read), S_OK);
    EXPECT_EQ(read, 0u);
    // The count pointer is optional.
    seekTo(stream.get(), 0);
    EXPECT_EQ(stream->Read(buffer.data(), 1, nullptr), S_OK);
    EXPECT_EQ(positionOf(stream.get()), 1u);
}

TEST(StreamTest, TheInitialBytesAreCopied)
{
    std::vector<std::byte> initial = bytesOf({1, 2, 3});
    ComPtr<IStream> stream = makeStream(initial);
    // Changed only after the stream was made: a stream that merely referred to the caller's vector
    // would now show 9.
    initial[0] = std::byte{9};
    EXPECT_EQ(contents(stream.get()), bytesOf({1, 2, 3}));
}

TEST(StreamTest, WritesOverwriteThenGrowAndZeroFillAGapLeftBySeekingPastTheEnd)
{
    ComPtr<IStream> stream = makeStream(bytesOf({1, 2, 3, 4}));
    // From offset 2 in four bytes, a write of three replaces bytes 2 and 3 and adds a fifth, which
    // leaves the pointer at 5.
    seekTo(stream.get(), 2);
    const std::vector<std::byte> data = bytesOf({7, 8, 9});
    ULONG written = 0;
    ASSERT_EQ(stream->Write(data.data(), 3, &written), S_OK);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(positionOf(stream.get()), 5u);
    EXPECT_EQ(contents(stream.get()), bytesOf({1, 2, 7, 8, 9}));

    // The size is 5, so the write at 8 has to fill bytes 5 to 7 with zeros before its own byte,
    // for a size of 9.
    seekTo(stream.get(), 8);
    ASSERT_EQ(stream->Write(data.data(), 1, nullptr), S_OK);
    EXPECT_EQ(contents(stream.get()), bytesOf({1, 2, 7, 8, 9, 0, 0, 0, 7}));

    // An empty write changes nothing, not even where the seek pointer lies past the end.
    seekTo(stream.get(), 20);
    // The pointer stands at 20 and the size is 9: filling the gap before looking at the length
    // would grow the stream to 20.
    ASSERT_EQ(stream->Write(data.data(), 0, &written), S_OK);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(contents(stream.get()).size(), 9u);
}

TEST(StreamTest, AnEmptyStreamGrowsFromNothing)
{
    ComPtr<IStream> stream = makeStream({});
    EXPECT_TRUE(contents(stream.get()).empty());
    const std::vector<std::byte> data = sequence(100);
    ASSERT_EQ(stream->Write(data.data(), 100, nullptr), S_OK);
    EXPECT_EQ(contents(stream.get()), data);
}

// One seek on a ten-byte stream whose pointer stands at 4.
struct SeekCase {
    const char* name;
    std::int64_t move;
    DWORD origin;
    HRESULT expected;
    std::uint64_t position;  // afterwards; the start (4) when the seek fails
};

TEST(StreamTest, SeekFromEachOrigin)
{
    // The limits probe the addition of move and base. From 4, a move of max - 4 lands exactly on
    // the largest signed offset and succeeds, while max - 3 goes one beyond it and must be refused
    // instead of wrapping round.
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const SeekCase cases[] = {
        {"set to the start", 0, STREAM_SEEK_SET, S_OK, 0},
        {"set inside", 7, STREAM_SEEK_SET, S_OK, 7},
        {"set past the end", 25, STREAM_SEEK_SET, S_OK, 25},
        {"set before the start", -1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 4},
        {"current forward", 3, STREAM_SEEK_CUR, S_OK, 7},
        {"current back to the start", -4, STREAM_SEEK_CUR, S_OK, 0},
        {"current before the start", -5, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 4},
        {"current by the most negative move", min, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 4},
        {"current beyond the largest offset", max - 3, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 4},
        {"current to the largest offset", max - 4, STREAM_SEEK_CUR, S_OK, static_cast<std::uint64_t>(max)},
        {"end", 0, STREAM_SEEK_END, S_OK, 10},
        {"end back to the start", -10, STREAM_SEEK_END, S_OK, 0},
        {"end before the start", -11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 4},
        {"end forward", 5, STREAM_SEEK_END, S_OK, 15},
        {"unknown origin", 0, 3, STG_E_INVALIDFUNCTION, 4},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stream for each case, so that no case starts where the one before it ended.
        ComPtr<IStream> stream = makeStream(sequence(10));
        seekTo(stream.get(), 4);
        ULARGE_INTEGER reported{12345};
        EXPECT_EQ(stream->Seek(LARGE_INTEGER{c.move}, c.origin, &reported), c.expected);
        // The reported position is checked only after a successful seek; what a failed one leaves
        // in it is not pinned down here.
        if (SUCCEEDED(c.expected)) {
            EXPECT_EQ(reported.QuadPart, c.position);
        }
        // Asked for separately, which shows that a failed seek left the pointer at 4 whatever it
        // reported.
        EXPECT_EQ(positionOf(stream.get()), c.position);
        EXPECT_EQ(contents(stream.get()).size(), 10u) << "seeking never changes the size";
    }
}

TEST(StreamTest, ReadingWithTheSeekPointerPastTheEndGivesNothing)
{
    ComPtr<IStream> stream = makeStream(sequence(4));
    // The pointer is five bytes past the end. Working out what is left as an unsigned 4 - 9 would
    // wrap to a huge count, so the end has to be compared first.
    seekTo(stream.get(), 9);
    std::byte buffer[4]{};
    ULONG read = 99;
    EXPECT_EQ(stream->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(positionOf(stream.get()), 9u);
}

TEST(StreamTest, SetSizeGrowsWithZerosAndShrinksWithoutMovingTheSeekPointer)
{
    ComPtr<IStream> stream = makeStream(bytesOf({1, 2, 3}));
    seekTo(stream.get(), 2);
    ASSERT_EQ(stream->SetSize(ULARGE_INTEGER{6}), S_OK);
    EXPECT_EQ(contents(stream.get()), bytesOf({1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(positionOf(stream.get()), 2u);

    // Shrinking to one byte leaves the pointer at 2, now past the end, which is a valid place for
    // it to be.
    ASSERT_EQ(stream->SetSize(ULARGE_INTEGER{1}), S_OK);
    EXPECT_EQ(contents(stream.get()), bytesOf({1}));
    EXPECT_EQ(positionOf(stream.get()), 2u);

    // No memory can hold the largest 64-bit size, so the request has to come back as an error
    // code.
    EXPECT_EQ(stream->SetSize(ULARGE_INTEGER{~std::uint64_t{0}}), STG_E_MEDIUMFULL);
    EXPECT_EQ(contents(stream.get()), bytesOf({1})) << "a failed SetSize keeps the bytes";
}

TEST(StreamTest, StatReportsTypeSizeAndNoName)
{
    ComPtr<IStream> stream = makeStream(sequence(37));
    // Both flags get the same answer, because a memory stream has no name to return or to leave
    // out.
    for (DWORD flag : {STATFLAG_DEFAULT, STATFLAG_NONAME}) {
        SCOPED_TRACE(flag);
        STATSTG stat;
        // Filled with a pattern first, so each field checked below holds its expected value only
        // if Stat wrote it.
        std::memset(&stat, 0xAB, sizeof stat);
        ASSERT_EQ(stream->Stat(&stat, flag), S_OK);
        EXPECT_EQ(stat.pwcsName, nullptr);
        EXPECT_EQ(stat.type, STGTY_STREAM);
        EXPECT_EQ(stat.cbSize.QuadPart, 37u);
        EXPECT_EQ(stat.grfMode, STGM_READWRITE);
        EXPECT_EQ(stat.grfLocksSupported, 0u);
        EXPECT_EQ(stat.clsid, CLSID_NULL);
        EXPECT_EQ(stat.mtime.dwLowDateTime, 0u);
    }
    STATSTG stat{};
    // A flag that COM defines is refused like the undefined one below it: only the two in the loop
    // above are accepted.
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NOOPEN), STG_E_INVALIDFLAG);
    EXPECT_EQ(stream->Stat(&stat, 0x10), STG_E_INVALIDFLAG);
}

TEST(StreamTest, NullBuffersAndOutParametersAreRefused)
{
    ComPtr<IStream> stream = makeStream(sequence(4));
    ULONG count = 99;
    // The count is preset to 99 to show that a refused call sets it to 0, so a caller that looks
    // only at the count does not believe bytes were moved.
    EXPECT_EQ(stream->Read(nullptr, 1, &count), STG_E_INVALIDPOINTER);
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_EQ(stream->Write(nullptr, 1, &count), STG_E_INVALIDPOINTER);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream->Stat(nullptr, STATFLAG_DEFAULT), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream->Clone(nullptr), STG_E_INVALIDPOINTER);
    ULARGE_INTEGER read{99};
    ULARGE_INTEGER written{99};
    EXPECT_EQ(stream->CopyTo(nullptr, ULARGE_INTEGER{4}, &read, &written), STG_E_INVALIDPOINTER);
    EXPECT_EQ(read.QuadPart, 0u);
    EXPECT_EQ(written.QuadPart, 0u);
    // None of the refused calls above moved the seek pointer.
    EXPECT_EQ(positionOf(stream.get()), 0u);

    // The two free functions answer a null pointer with the general E_POINTER, whereas the
    // stream's own methods use the storage code STG_E_INVALIDPOINTER.
    EXPECT_EQ(createMemoryStream({}, nullptr), E_POINTER);
    std::vector<std::byte> bytes;
    EXPECT_EQ(memoryStreamBytes(nullptr, &bytes), E_POINTER);
    EXPECT_EQ(memoryStreamBytes(stream.get(), nullptr), E_POINTER);
}

TEST(StreamTest, RegionLocksAreUnsupportedAndCommitAndRevertDoNothing)
{
    ComPtr<IStream> stream = makeStream(sequence(8));
    EXPECT_EQ(stream->LockRegion(ULARGE_INTEGER{0}, ULARGE_INTEGER{4}, LOCK_WRITE), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->UnlockRegion(ULARGE_INTEGER{0}, ULARGE_INTEGER{4}, LOCK_WRITE), STG_E_INVALIDFUNCTION);
    // Both calls succeed, so a client that commits or reverts as a matter of routine does not fail
    // on a memory stream.
    EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(stream->Revert(), S_OK);
    EXPECT_EQ(contents(stream.get()), sequence(8));
}

TEST(StreamTest, AnswersBothStreamInterfacesWithOneIdentityAndOneCount)
{
    IStream* raw = nullptr;
    ASSERT_EQ(createMemoryStream({}, &raw), S_OK);
    ComPtr<IStream> stream;
    // attach takes over the reference that creation returned, without adding one. The count is
    // therefore 1 here, and AddRef must answer 2.
    stream.attach(raw);
    EXPECT_EQ(raw->AddRef(), 2u);
    EXPECT_EQ(raw->Release(), 1u);

    ComPtr<ISequentialStream> sequential = stream.as<ISequentialStream>(IID_ISequentialStream);
    ASSERT_TRUE(sequential);
    // IStream derives from ISequentialStream, so one object can serve both interfaces at the same
    // address.
    EXPECT_EQ(static_cast<ISequentialStream*>(stream.get()), sequential.get());
    EXPECT_EQ(sequential.as<IStream>(IID_IStream).get(), stream.get());
    // COM compares objects by their IUnknown pointer, so the same one must come back whichever
    // interface is asked. The temporary references end with the statement and do not disturb the
    // count below.
    EXPECT_EQ(sequential.as<IUnknown>(IID_IUnknown).get(), stream.as<IUnknown>(IID_IUnknown).get());
    EXPECT_EQ(raw->AddRef(), 3u) << "the stream and the sequential-stream reference";
    EXPECT_EQ(raw->Release(), 2u);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(raw->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(StreamTest, ACloneSharesTheBytesButHasItsOwnSeekPointer)
{
    ComPtr<IStream> original = makeStream(sequence(10));
    seekTo(original.get(), 3);
    ComPtr<IStream> clone;
    ASSERT_EQ(original->Clone(clone.put()), S_OK);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), original.get());
    EXPECT_EQ(positionOf(clone.get()), 3u) << "a clone starts where the original stands";

    // Only the clone moves; the original must still stand at 3.
    seekTo(clone.get(), 8);
    EXPECT_EQ(positionOf(original.get()), 3u);

    const std::vector<std::byte> data = bytesOf({0xA0, 0xA1, 0xA2, 0xA3});
    // Four bytes at offset 8 of ten replace the last two and add two, so the shared size becomes
    // 12.
    ASSERT_EQ(clone->Write(data.data(), 4, nullptr), S_OK);
    std::vector<std::byte> expected = sequence(10);
    expected.resize(8);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(contents(original.get()), expected) << "the original sees the clone's write and growth";

    // The bytes outlive the stream that made them.
    original.reset();
    EXPECT_EQ(contents(clone.get()), expected);
}

TEST(StreamTest, CopyToCopiesFromTheSeekPointerUpToTheCountOrTheEnd)
{
    struct CopyCase {
        const char* name;
        std::uint64_t start;
        std::uint64_t count;
        // The smaller of `count` and what is left of the ten source bytes: 4 for a start at 6 with
        // a count of 100, and 0 for a start at 12.
        std::uint64_t copied;
    };
    const CopyCase cases[] = {
        {"part from the middle", 2, 5, 5},
        {"more than is left", 6, 100, 4},
        {"nothing asked", 3, 0, 0},
        {"from past the end", 12, 5, 0},
    };
    const std::vector<std::byte> source = sequence(10);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> from = makeStream(source);
        // The destination already holds one byte and is written at its end, so a copy that began
        // at offset 0 or replaced the content would lose the 0xFF.
        ComPtr<IStream> to = makeStream(bytesOf({0xFF}));
        seekTo(from.get(), static_cast<std::int64_t>(c.start));
        ASSERT_EQ(to->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, nullptr), S_OK);
        ULARGE_INTEGER read{99};
        ULARGE_INTEGER written{99};
        ASSERT_EQ(from->CopyTo(to.get(), ULARGE_INTEGER{c.count}, &read, &written), S_OK);
        EXPECT_EQ(read.QuadPart, c.copied);
        EXPECT_EQ(written.QuadPart, c.copied);
        EXPECT_EQ(positionOf(from.get()), c.start + c.copied);
        EXPECT_EQ(positionOf(to.get()), 1 + c.copied);
        std::vector<std::byte> expected = bytesOf({0xFF});
        // For the start at 12 no source iterator may be formed at all, since even an empty range
        // there would lie outside the ten bytes.
        if (c.copied > 0) {
            const auto first = source.begin() + static_cast<std::ptrdiff_t>(c.start);
            expected.insert(expected.end(), first, first + static_cast<std::ptrdiff_t>(c.copied));
        }
        EXPECT_EQ(contents(to.get()), expected);
    }
}

TEST(StreamTest, CopyToMovesALargeStreamWhole)
{
    // Larger than any single slice the copy might use internally.
    const std::vector<std::byte> source = sequence(300 * 1024 + 17);
    ComPtr<IStream> from = makeStream(source);
    ComPtr<IStream> to = makeStream({});
    ULARGE_INTEGER written{0};
    // The largest count stands for everything up to the end. The null pointer shows that the count
    // of bytes read is optional.
    ASSERT_EQ(from->CopyTo(to.get(), ULARGE_INTEGER{~std::uint64_t{0}}, nullptr, &written), S_OK);
    EXPECT_EQ(written.QuadPart, source.size());
    EXPECT_EQ(contents(to.get()), source);
}

TEST(StreamTest, CopyToACloneOfItselfAppendsWithoutDeadlock)
{
    // Source and destination share the same bytes, so a copy that kept them locked while it called
    // the destination's Write would wait for itself.
    ComPtr<IStream> stream = makeStream(sequence(200 * 1024));
    ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(clone.put()), S_OK);
    // The clone writes from offset 204800, right behind the source data, so nothing is overwritten
    // before it has been read.
    ASSERT_EQ(clone->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, nullptr), S_OK);
    ASSERT_EQ(stream->CopyTo(clone.get(), ULARGE_INTEGER{200 * 1024}, nullptr, nullptr), S_OK);
    std::vector<std::byte> expected = sequence(200 * 1024);
    // A separate copy, because a vector's insert must not be given iterators into the vector
    // itself.
    const std::vector<std::byte> once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(contents(stream.get()), expected);
}

// Asked for everything (the largest count) into a clone of itself, a copy takes what was there
// when it began: every slice it writes would otherwise leave more to copy, without end.
TEST(StreamTest, CopyToACloneOfItselfCopiesTheLengthThereWhenItBegan)
{
    for (const std::size_t size : {std::size_t{100}, std::size_t{200 * 1024}}) {
        SCOPED_TRACE(size);
        ComPtr<IStream> stream = makeStream(sequence(size));
        ComPtr<IStream> clone;
        ASSERT_EQ(stream->Clone(clone.put()), S_OK);
        ASSERT_EQ(clone->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, nullptr), S_OK);
        ULARGE_INTEGER read{};
        ULARGE_INTEGER written{};
        ASSERT_EQ(stream->CopyTo(clone.get(), ULARGE_INTEGER{~0ull}, &read, &written), S_OK);
        // Equal to the starting size even though the shared stream has doubled: the bytes just
        // appended are not read again.
        EXPECT_EQ(read.QuadPart, size);
        EXPECT_EQ(written.QuadPart, size);
        std::vector<std::byte> expected = sequence(size);
        const std::vector<std::byte> once = expected;
        expected.insert(expected.end(), once.begin(), once.end());
        EXPECT_EQ(contents(stream.get()), expected);
    }
}

// A destination that takes `room` bytes and then reports that it is full.
class FillingStream final : public ComObject<FillingStream, IStream> {
public:
    // Create passes its extra argument on to this constructor.
    explicit FillingStream(ULONG room) : room_(room) {}
    // Apart from Write, the stream methods answer E_NOTIMPL, so the copy under test must manage
    // with the destination's Write alone.
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Takes what fits and reports it even when it fails: with room for 6, a write of 10 takes 6,
    // leaves no room and answers STG_E_MEDIUMFULL with a count of 6. The count is stored
    // unconditionally, so a caller must pass a pointer for it.
    HRESULT Write(const void*, ULONG cb, ULONG* pcbWritten) override
    {
        const ULONG taken = cb < room_ ? cb : room_;
        room_ -= taken;
        taken_ += taken;
        *pcbWritten = taken;
        return taken < cb ? STG_E_MEDIUMFULL : S_OK;
    }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    // The destination's own tally, against which the count reported by CopyTo can be checked.
    ULONG taken() const { return taken_; }

private:
    ~FillingStream() override = default;
    ULONG room_;
    ULONG taken_ = 0;
};

TEST(StreamTest, CopyToReportsWhatReachedADestinationThatFillsUp)
{
    ComPtr<IStream> from = makeStream(sequence(10));
    ComPtr<IStream> to;
    ASSERT_EQ(FillingStream::Create(nullptr, IID_IStream, to.putVoid(), ULONG{6}), S_OK);
    ULARGE_INTEGER read{0};
    ULARGE_INTEGER written{0};
    EXPECT_EQ(from->CopyTo(to.get(), ULARGE_INTEGER{10}, &read, &written), STG_E_MEDIUMFULL);
    // All ten bytes had been read from the source before the write fell short, so the two counts
    // differ, and only `written` tells how much arrived.
    EXPECT_EQ(read.QuadPart, 10u);
    EXPECT_EQ(written.QuadPart, 6u);
    // The downcast is valid because Create above made exactly this class.
    EXPECT_EQ(static_cast<FillingStream*>(to.get())->taken(), 6u);
}

TEST(StreamTest, MemoryStreamBytesRefusesAForeignStream)
{
    ComPtr<IStream> foreign;
    ASSERT_EQ(FillingStream::Create(nullptr, IID_IStream, foreign.putVoid(), ULONG{0}), S_OK);
    std::vector<std::byte> bytes = bytesOf({1});
    // The foreign object is a proper IStream, so the function has to recognise its own streams
    // before it reaches for their bytes.
    EXPECT_EQ(memoryStreamBytes(foreign.get(), &bytes), E_INVALIDARG);
    // A refused call leaves the caller's vector as it was.
    EXPECT_EQ(bytes, bytesOf({1}));
}

TEST(StreamTest, ClonesWriteTheirOwnRegionsFromSeveralThreads)
{
    constexpr int threads = 4;
    constexpr int blocks = 200;
    constexpr int blockSize = 16;
    ComPtr<IStream> stream = makeStream({});
    // One clone for each thread, each with its own seek pointer. On a single shared stream another
    // thread's Seek could slip in between a Seek and its Write. They are made before any thread
    // starts, since a failing ASSERT returns at once and destroying a thread that is still
    // joinable ends the program.
    std::vector<ComPtr<IStream>> clones(threads);
    for (ComPtr<IStream>& clone : clones) {
        ASSERT_EQ(stream->Clone(clone.put()), S_OK);
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop goes on changing it; the rest can be held by
        // reference, as the workers are joined before it goes out of scope.
        workers.emplace_back([&, t] {
            // Thread t owns every block b with b % threads == t, and fills it with t + 1.
            const std::vector<std::byte> block(blockSize, static_cast<std::byte>(t + 1));
            // Thread 1 writes blocks 1, 5, 9 and so on, at byte offsets 16, 80, 144. Blocks are
            // written in no fixed order across threads, so a write may land past the end and
            // zero-fill blocks that others have yet to write. Zero is no thread's value, so a
            // block lost this way would show.
            for (int b = t; b < blocks; b += threads) {
                clones[t]->Seek(LARGE_INTEGER{std::int64_t{b} * blockSize}, STREAM_SEEK_SET, nullptr);
                clones[t]->Write(block.data(), blockSize, nullptr);
            }
        });
    }
    // All writers must have finished before the bytes are read.
    for (std::thread& worker : workers) {
        worker.join();
    }
    const std::vector<std::byte> bytes = contents(stream.get());
    // 200 blocks of 16 bytes make 3200, whichever thread wrote last.
    ASSERT_EQ(bytes.size(), std::size_t{blocks} * blockSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Byte 80 lies in block 80 / 16 = 5, which belongs to thread 5 % 4 = 1 and so must hold 2.
        ASSERT_EQ(bytes[i], static_cast<std::byte>((i / blockSize) % threads + 1)) << "at byte " << i;
    }
}

TEST(StreamTest, StorageCodesHaveTheirPublishedValuesAndTexts)
{
    // HRESULT is signed and failure codes are negative, so they are converted before being
    // compared with the unsigned literals.
    EXPECT_EQ(static_cast<std::uint32_t>(STG_E_INVALIDPOINTER), 0x80030009u);
    EXPECT_EQ(static_cast<std::uint32_t>(STG_E_INVALIDFLAG), 0x800300FFu);
    EXPECT_EQ(platform::com::hresultText(STG_E_INVALIDPOINTER), u"Invalid pointer error.");
    EXPECT_EQ(platform::com::hresultText(STG_E_INVALIDFLAG), u"Invalid flag error.");
}

}  // namespace
