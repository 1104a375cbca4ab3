// The simulated indicator's sending.
#include "Indicator.h"

#include "Channels.h"
#include "WeightFrames.h"

namespace indicatorsim {
namespace {

// Frames waiting in pieces beyond this are dropped rather than queued without end when the
// interval is shorter than a split frame takes to go out.
constexpr std::size_t kMaxQueuedPieces = 32;

}  // namespace

Indicator::Indicator(const SimOptions& options, Channel& channel, QObject* parent)
    : QObject(parent),
      options_(options),
      channel_(channel),
      weight_(options.weight),
      stable_(options.stable),
      random_(QRandomGenerator::securelySeeded())
{
    everyInterval_.setInterval(options_.intervalMs);
    connect(&everyInterval_, &QTimer::timeout, this, &Indicator::sendFrame);
    nextPiece_.setSingleShot(true);
    connect(&nextPiece_, &QTimer::timeout, this, &Indicator::writeNextPiece);
    connect(&channel_, &Channel::readerJoined, this, [this] {
        if (options_.onChange)
            sendFrame();
    });
}

void Indicator::start()
{
    sendFrame();
    if (!options_.onChange)
        everyInterval_.start();
}

void Indicator::setWeight(std::int64_t weight)
{
    const bool changed = weight != weight_;
    weight_ = weight;
    if (changed && options_.onChange)
        sendFrame();
}

void Indicator::setStable(bool stable)
{
    const bool changed = stable != stable_;
    stable_ = stable;
    if (changed && options_.onChange)
        sendFrame();
}

void Indicator::sendFrame()
{
    const bool overTcp = options_.link == Link::Tcp;
    // Over TCP a line of noise; without line ends, noise between one frame and the next.
    if (options_.garbage && random_.bounded(2) == 0)
        queue(overTcp && options_.style.lineEnd ? noise(random_) + "\r\n" : noise(random_));
    queue(overTcp ? tcpFrame(weight_, stable_, options_.style) : serialFrame(weight_, stable_, options_.style));
}

void Indicator::queue(const QByteArray& bytes)
{
    if (pieces_.size() >= kMaxQueuedPieces)
        return;
    if (!options_.split || bytes.size() < 2) {
        pieces_.push_back(bytes);
    } else {
        // One or two cuts anywhere inside.
        qsizetype from = 0;
        const int cuts = random_.bounded(1, 3);
        for (int i = 0; i < cuts && from < bytes.size() - 1; ++i) {
            const qsizetype at = random_.bounded(static_cast<int>(from) + 1, static_cast<int>(bytes.size()));
            pieces_.push_back(bytes.mid(from, at - from));
            from = at;
        }
        pieces_.push_back(bytes.mid(from));
    }
    if (!nextPiece_.isActive())
        writeNextPiece();
}

void Indicator::writeNextPiece()
{
    if (pieces_.empty())
        return;
    channel_.write(pieces_.front());
    pieces_.pop_front();
    if (!pieces_.empty())
        // Apart in time, so the reader sees them in separate reads.
        nextPiece_.start(options_.split ? random_.bounded(5, 21) : 0);
}

}  // namespace indicatorsim
