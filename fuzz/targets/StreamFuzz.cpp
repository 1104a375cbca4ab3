// Memory-stream operations driven by the input: writes, reads, seeks, sizes, clones and copies,
// a copy into a clone of its own source among them. A copy takes exactly what was left when it
// began, and the stream never grows past what the input asked for.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/ByteReader.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

#include <vector>

namespace vurno::fuzz {

namespace {

// The largest stream a run makes.
constexpr std::uint64_t largestStream = 1u << 20;

std::uint64_t sizeOf(IStream* stream)
{
    STATSTG stat{};
    fuzzCheck(stream->Stat(&stat, STATFLAG_NONAME) == S_OK, "a stream has no size");
    return stat.cbSize.QuadPart;
}

std::uint64_t positionOf(IStream* stream)
{
    ULARGE_INTEGER position{};
    fuzzCheck(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position) == S_OK, "a stream has no position");
    return position.QuadPart;
}

}  // namespace

int fuzzStream(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    std::vector<std::byte> initial(in.byte());
    platform::com::ComPtr<IStream> streams[2];
    if (platform::com::createMemoryStream(initial, streams[0].put()) != S_OK) {
        return 0;
    }
    fuzzCheck(streams[0]->Clone(streams[1].put()) == S_OK, "a stream cannot be cloned");
    while (!in.done()) {
        const std::uint8_t op = in.byte();
        IStream* stream = streams[op & 1].get();
        IStream* other = streams[(op >> 1) & 1].get();
        switch ((op >> 2) % 6) {
            case 0: {
                // One byte more than is written: a buffer is never null, even for a count of 0.
                const ULONG count = in.byte() * 64u;
                const std::vector<std::byte> bytes(count + 1u, std::byte{0x5A});
                if (positionOf(stream) + count <= largestStream) {
                    ULONG written = 0;
                    fuzzCheck(stream->Write(bytes.data(), count, &written) == S_OK && written == count,
                              "a write failed");
                }
                break;
            }
            case 1: {
                const ULONG count = in.byte() * 64u;
                std::vector<std::byte> bytes(count + 1u);
                ULONG read = 0;
                fuzzCheck(SUCCEEDED(stream->Read(bytes.data(), count, &read)) && read <= count, "a read failed");
                break;
            }
            case 2: {
                LARGE_INTEGER move{};
                move.QuadPart = static_cast<std::int32_t>(in.u32()) % static_cast<std::int64_t>(largestStream);
                stream->Seek(move, in.byte() % 3, nullptr);
                break;
            }
            case 3: {
                ULARGE_INTEGER newSize{};
                newSize.QuadPart = in.u32() % largestStream;
                stream->SetSize(newSize);
                break;
            }
            case 4: {
                // Everything that is left, or a count of it.
                const std::uint32_t count = in.u32();
                ULARGE_INTEGER wanted{};
                wanted.QuadPart = (count & 1) != 0 ? ~0ull : count;
                const std::uint64_t left = sizeOf(stream) - std::min(sizeOf(stream), positionOf(stream));
                const std::uint64_t expected = std::min<std::uint64_t>(wanted.QuadPart, left);
                if (positionOf(other) + expected > largestStream) {
                    break;
                }
                ULARGE_INTEGER read{};
                ULARGE_INTEGER written{};
                fuzzCheck(stream->CopyTo(other, wanted, &read, &written) == S_OK, "a copy failed");
                // Into a clone, exactly what was left when it began; into the very same stream each
                // slice lands where the next is read from, so it may take less, never more.
                if (stream != other) {
                    fuzzCheck(read.QuadPart == expected && written.QuadPart == expected,
                              "a copy did not take what was left when it began");
                } else {
                    fuzzCheck(read.QuadPart <= expected && written.QuadPart == read.QuadPart,
                              "a copy into itself took more than was left");
                }
                break;
            }
            default: {
                platform::com::ComPtr<IStream> clone;
                fuzzCheck(stream->Clone(clone.put()) == S_OK, "a stream cannot be cloned");
                streams[(op >> 1) & 1] = clone;
                break;
            }
        }
        fuzzCheck(sizeOf(streams[0].get()) <= 2 * largestStream, "a stream grew past what was asked");
    }
    return 0;
}

}  // namespace vurno::fuzz
