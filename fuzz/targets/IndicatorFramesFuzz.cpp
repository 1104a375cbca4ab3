// The indicator readers over any stream cut at any points: the first byte of the input
// says how many cut lengths follow, the cut lengths say where the stream is split, the rest
// is the stream. Whatever the cuts, the readers keep no more than they say and give the
// same newest frame as when the stream comes in one piece.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "vurno/weighing/IndicatorFrames.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vurno::fuzz {
namespace {

struct Split {
    std::vector<qsizetype> cuts;  // lengths of the pieces, cycled; 0 is an empty arrival
    QByteArrayView stream;
};

Split splitOf(const std::uint8_t* data, std::size_t size)
{
    Split s;
    const std::size_t count = size > 0 ? data[0] % 16 : 0;
    std::size_t at = size > 0 ? 1 : 0;
    for (std::size_t i = 0; i < count && at < size; ++i, ++at)
        s.cuts.push_back(data[at] % 24);
    if (std::all_of(s.cuts.begin(), s.cuts.end(), [](qsizetype c) { return c == 0; }))
        s.cuts.clear();  // only empty pieces would never end: the stream in one piece
    s.stream = QByteArrayView(reinterpret_cast<const char*>(data) + at, static_cast<qsizetype>(size - at));
    return s;
}

void checkFrame(const IndicatorFrame& f)
{
    fuzzCheck(!(f.stable && f.weight < 0), "a negative weight reads stable");
}

// Feeds the stream piece by piece; gives the newest frame any piece completed.
template <class Reader>
std::optional<IndicatorFrame> feed(Reader& reader, const Split& s, qsizetype maxPending)
{
    std::optional<IndicatorFrame> newest;
    qsizetype at = 0;
    for (std::size_t k = 0; at < s.stream.size(); ++k) {
        const qsizetype rest = s.stream.size() - at;
        const qsizetype length = s.cuts.empty() ? rest : std::min(s.cuts[k % s.cuts.size()], rest);
        if (const auto f = reader.take(s.stream.sliced(at, length))) {
            checkFrame(*f);
            newest = f;
        }
        fuzzCheck(reader.pending().size() <= maxPending, "the reader keeps more than it may");
        at += length;
    }
    return newest;
}

template <class Reader>
void checkReader(const Split& s, qsizetype maxPending)
{
    Reader pieces;
    const auto newest = feed(pieces, s, maxPending);
    Reader whole;
    const auto once = whole.take(s.stream);
    if (once)
        checkFrame(*once);
    fuzzCheck(whole.pending().size() <= maxPending, "the reader keeps more than it may");
    fuzzCheck(newest == once, "a split stream gives another newest frame than the whole stream");
}

}  // namespace

int fuzzIndicatorSerial(const std::uint8_t* data, std::size_t size)
{
    const Split s = splitOf(data, size);
    checkFrame(parseSerialFrame(s.stream));
    checkReader<SerialFrameReader>(s, kSerialFrameLength - 1);
    return 0;
}

int fuzzIndicatorTcp(const std::uint8_t* data, std::size_t size)
{
    const Split s = splitOf(data, size);
    checkFrame(parseTcpFrame(s.stream));
    checkReader<TcpFrameReader>(s, TcpFrameReader::kMaxPending);
    return 0;
}

}  // namespace vurno::fuzz
