// The weighing screen's indicator link under a flood of TCP frames.
//
// A stand-in indicator (a QTcpServer on 127.0.0.1, in its own thread) sends 10,000 frames a
// second for 3 seconds in the simulator's TCP layout ("ST,GS,+ 100000042kg" CR LF), each frame
// with its own weight and status. Every millisecond it writes what is due in one to three
// writes cut at random points and keeps a random tail of up to two frames back for the next
// millisecond, so most reads of the link end inside a frame. The link, opened from the settings
// as the screen opens it, runs on the main thread's event loop and shows the weights through a
// view that notes every weight shown and when.
//
// It reports, per run:
//   frames_per_s     distinct frames shown per second (several frames arriving in one read are
//                    shown as the newest only, so this may be below the rate sent)
//   wrong_weights    weights shown that no frame carried, or with another frame's status: a
//                    frame lost to a split
//   worst_delay_ms   worst time from the write of a frame's last byte to the view showing it
//   worst_stale_ms   worst time from the write of any frame's last byte to the view showing it
//                    or a newer frame (covers the frames that were coalesced)
//   rss_start_MiB, rss_end_MiB   resident memory (VmRSS) before and after the flood
// three times: with a view that only records, with the screen's IndicatorLabels over real,
// visible widgets (offscreen), and with the recording view for an indicator that sends no line
// ends ("ST,GS,+ 100000042kgUS,GS,+ 100000043kg..."), where only the next frame's status token
// tells where a frame's unit ends. A table after the benchmarks sets the figures beside the
// goals: no wrong weight, worst delay under 50 ms, no growth of memory.
//
// Runs in about 10 seconds and stops by itself; loopback only.
#include "platform/comm/TcpClientControl.h"
#include "platform/forms/ScriptedBoxes.h"
#include "tools/indicator-sim/WeightFrames.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/IndicatorLabels.h"
#include "vurno/weighing/IndicatorLink.h"
#include "vurno/weighing/IndicatorView.h"

#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFramesPerSecond = 10'000;
constexpr int kFloodSeconds = 3;
constexpr int kFrames = kFramesPerSecond * kFloodSeconds;
constexpr int kTickMs = 1;
// Nine digits with a leading 1: a weight field cut short, or joined from two frames, reads as a
// number outside [kFirstWeight, kFirstWeight + kFrames), so it cannot pass for a real frame.
constexpr std::int64_t kFirstWeight = 100'000'000;
// At most this much of the due bytes is kept back for the next write: up to two frames.
constexpr int kMaxHeldFrames = 2;
// After the last write, how long the last frame may take to show before the run gives up on it.
constexpr int kLastFrameGraceMs = 1000;
// The whole run is stopped after this, whatever happens.
constexpr int kWatchdogMs = (kFloodSeconds + 4) * 1000;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kRssMidMs = 1000;
// A fixed seed: the cuts follow the same random sequence from run to run (where they land still
// depends on how many frames each tick finds due).
constexpr quint32 kCutSeed = 20'240'611;

constexpr double kGoalWorstDelayMs = 50.0;
// Resident memory moves by a few pages with the allocator's and Qt's buffers whatever the code
// does; a leak of even a few bytes a frame would exceed this over 30,000 frames.
constexpr double kGoalGrowthMiB = 0.25;

using Clock = std::chrono::steady_clock;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::int64_t weightOf(int frame)
{
    return kFirstWeight + frame;
}

// Alternating, so a status taken from the wrong frame shows.
bool stableOf(int frame)
{
    return frame % 2 == 0;
}

// ---- the indicator ----

// Lives in the server thread once started; every method but the constructor and results() runs
// there. The write times are read by the main thread only after the thread has ended.
class FloodServer : public QObject {
public:
    explicit FloodServer(const indicatorsim::FrameStyle& style)
        : style_(style), frameLength_(indicatorsim::tcpFrame(weightOf(0), true, style).size()), random_(kCutSeed)
    {
        // Filled up front so the bookkeeping does not grow the resident memory during the flood.
        lastByteNs_.assign(kFrames, 0);
    }

    qsizetype frameLength() const { return frameLength_; }
    bool accepted() const { return accepted_.load(); }

    quint16 listen()
    {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_->nextPendingConnection();
            if (socket == nullptr || socket_ != nullptr) {
                delete socket;  // only the link's connection is fed
                return;
            }
            socket_ = socket;
            // Without this, Nagle's algorithm would hold small writes for the peer's delayed
            // acknowledgement, and the delay measured would be the sender's, not the link's.
            socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            accepted_ = true;
        });
        return server_->serverPort();
    }

    // Starts the flood; `finished` runs in the server thread after the last write.
    void start(std::function<void()> finished)
    {
        finished_ = std::move(finished);
        startNs_ = nowNs();
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(kTickMs);
        connect(timer_, &QTimer::timeout, this, &FloodServer::tick);
        timer_->start();
        tick();
    }

    void stop()
    {
        delete timer_;
        timer_ = nullptr;
        delete socket_;
        socket_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    struct Results {
        const std::vector<std::int64_t>* lastByteNs;
        std::int64_t startNs, endNs;
        int splitFrames, writes, sizeMismatches;
        bool broken;
    };
    Results results() const
    {
        return {&lastByteNs_, startNs_, endNs_, splitFrames_, writes_, sizeMismatches_, broken_};
    }

private:
    void tick()
    {
        if (socket_ == nullptr || socket_->state() != QAbstractSocket::ConnectedState) {
            broken_ = true;
            finish();
            return;
        }
        // What is due follows the clock, not the number of ticks, so a late timer sends a burst
        // rather than lowering the rate.
        const std::int64_t elapsed = nowNs() - startNs_;
        const auto due =
            static_cast<int>(std::min<std::int64_t>(kFrames, 1 + elapsed * kFramesPerSecond / 1'000'000'000));
        for (; queued_ < due; ++queued_) {
            const QByteArray frame = indicatorsim::tcpFrame(weightOf(queued_), stableOf(queued_), style_);
            if (frame.size() != frameLength_)
                ++sizeMismatches_;
            pending_ += frame;
        }
        const bool last = queued_ == kFrames;
        const qsizetype held =
            last ? 0
                 : random_.bounded(
                       static_cast<int>(std::min<qsizetype>(pending_.size(), kMaxHeldFrames * frameLength_)) + 1);
        const qsizetype sendable = pending_.size() - held;
        const int writeCount = random_.bounded(1, 4);
        qsizetype from = 0;
        for (int nth = 1; nth <= writeCount && from < sendable; ++nth) {
            const qsizetype to =
                nth == writeCount ? sendable : from + random_.bounded(static_cast<int>(sendable - from) + 1);
            if (to > from)
                write(from, to);
            from = to;
        }
        pending_.remove(0, sendable);
        if (last && pending_.isEmpty())
            finish();
    }

    void write(qsizetype from, qsizetype to)
    {
        // Taken before the write: the frame cannot be read earlier, so no delay is understated.
        const std::int64_t stamp = nowNs();
        socket_->write(pending_.constData() + from, to - from);
        socket_->flush();
        ++writes_;
        sent_ += to - from;
        while (stamped_ < queued_ && (stamped_ + 1) * frameLength_ <= sent_)
            lastByteNs_[static_cast<std::size_t>(stamped_++)] = stamp;
        // The write ended inside a frame: that frame reaches the link in two parts at least.
        if (sent_ % frameLength_ != 0 && sent_ / frameLength_ != lastSplit_) {
            lastSplit_ = sent_ / frameLength_;
            ++splitFrames_;
        }
    }

    void finish()
    {
        if (timer_ != nullptr)
            timer_->stop();
        endNs_ = nowNs();
        if (finished_) {
            auto finished = std::move(finished_);
            finished_ = nullptr;
            finished();
        }
    }

    const indicatorsim::FrameStyle style_;
    const qsizetype frameLength_;
    QRandomGenerator random_;
    QTcpServer* server_ = nullptr;
    QTcpSocket* socket_ = nullptr;
    QTimer* timer_ = nullptr;
    std::atomic<bool> accepted_{false};
    std::function<void()> finished_;
    QByteArray pending_;
    std::vector<std::int64_t> lastByteNs_;
    std::int64_t startNs_ = 0, endNs_ = 0;
    int queued_ = 0, stamped_ = 0;
    qint64 sent_ = 0, lastSplit_ = -1;
    int splitFrames_ = 0, writes_ = 0, sizeMismatches_ = 0;
    bool broken_ = false;
};

// ---- the screen side ----

// Notes every weight shown with its time and status, and passes every call on to the screen's
// own view when there is one.
class FloodView final : public vurno::IndicatorView {
public:
    static constexpr std::int64_t kNotANumber = -1;
    static constexpr std::int64_t kNoWeight = -2;  // "- - - - -": the link reported itself down

    struct Shown {
        std::int64_t ns = 0;
        std::int64_t weight = 0;
        int mark = -1;  // 1 "O", 0 "", -1 none shown after the weight
    };

    FloodView(vurno::IndicatorView* screen, std::size_t capacity) : screen_(screen)
    {
        // Every slot written now, so the recording does not grow the resident memory later.
        shown_.assign(capacity, Shown{});
    }

    void setLastWeight(std::int64_t weight, std::function<void()> reached)
    {
        lastWeight_ = weight;
        lastReached_ = std::move(reached);
    }
    void freeze() { frozen_ = true; }
    std::size_t count() const { return count_; }
    const Shown& at(std::size_t i) const { return shown_[i]; }
    int overflow() const { return overflow_; }

    void showWeightText(const QString& text) override
    {
        const std::int64_t ns = nowNs();
        if (screen_ != nullptr)
            screen_->showWeightText(text);
        if (frozen_)
            return;
        std::int64_t weight = kNotANumber;
        if (text == QStringLiteral("- - - - -")) {
            weight = kNoWeight;
        } else {
            bool ok = false;
            QString digits = text;
            digits.remove(u',');
            const qlonglong value = digits.toLongLong(&ok);
            if (ok)
                weight = value;
        }
        if (count_ < shown_.size())
            shown_[count_++] = {ns, weight, -1};
        else
            ++overflow_;
        if (weight == lastWeight_ && lastReached_)
            lastReached_();
    }
    void showStatusMark(const QString& mark) override
    {
        if (screen_ != nullptr)
            screen_->showStatusMark(mark);
        if (!frozen_ && count_ > 0)
            shown_[count_ - 1].mark = mark == QStringLiteral("O") ? 1 : 0;
    }
    void showWeightColour(const QColor& colour) override
    {
        if (screen_ != nullptr)
            screen_->showWeightColour(colour);
    }
    void showLinkStatus(const QString& text) override
    {
        if (screen_ != nullptr)
            screen_->showLinkStatus(text);
    }
    void showPanelText(const QString& text) override
    {
        if (screen_ != nullptr)
            screen_->showPanelText(text);
    }
    void showErrorNotice(bool visible) override
    {
        if (screen_ != nullptr)
            screen_->showErrorNotice(visible);
    }
    void showErrorLabel(bool visible) override
    {
        if (screen_ != nullptr)
            screen_->showErrorLabel(visible);
    }
    void showExternalText(const QString& text) override
    {
        if (screen_ != nullptr)
            screen_->showExternalText(text);
    }

private:
    vurno::IndicatorView* screen_;
    std::vector<Shown> shown_;
    std::size_t count_ = 0;
    int overflow_ = 0;
    bool frozen_ = false;
    std::int64_t lastWeight_ = -3;
    std::function<void()> lastReached_;
};

// The weighing screen's indicator widgets, shown (offscreen), so every weight is also painted.
class IndicatorPanel {
public:
    IndicatorPanel()
    {
        auto* layout = new QVBoxLayout(&window_);
        auto* weightRow = new QHBoxLayout;
        weight_ = new QLabel(QStringLiteral("- - - - -"));
        QFont big = weight_->font();
        big.setPointSize(36);
        weight_->setFont(big);
        kg_ = new QLabel(QStringLiteral("kg"));
        mark_ = new QLabel(QStringLiteral("o"));
        weightRow->addWidget(weight_);
        weightRow->addWidget(kg_);
        weightRow->addWidget(mark_);
        layout->addLayout(weightRow);
        status_ = new QLabel(QStringLiteral("Weighing indicator Disconnected"));
        layout->addWidget(status_);
        error_ = new QFrame;
        auto* errorLayout = new QVBoxLayout(error_);
        errorText_ = new QLabel(QStringLiteral("Komunikasi Error"));
        errorLayout->addWidget(errorText_);
        layout->addWidget(error_);
        external_ = new QLineEdit(QStringLiteral("123"));
        layout->addWidget(external_);
        panel_ = new QLabel;
        layout->addWidget(panel_);
        window_.resize(480, 240);
        window_.show();
        labels_ = std::make_unique<vurno::IndicatorLabels>(
            vurno::IndicatorWidgets{weight_, kg_, mark_, status_, error_, errorText_, external_,
                                    [panel = panel_](const QString& text) { panel->setText(text); }});
    }

    vurno::IndicatorView& view() { return *labels_; }

private:
    QWidget window_;
    QLabel *weight_, *kg_, *mark_, *status_, *errorText_, *panel_;
    QFrame* error_;
    QLineEdit* external_;
    std::unique_ptr<vurno::IndicatorLabels> labels_;
};

// ---- one run ----

struct Outcome {
    std::string name;
    bool ran = false;
    std::string failure;
    double seconds = 0;
    int sent = 0, distinctShown = 0, shows = 0, splitFrames = 0, writes = 0;
    int wrongWeights = 0, wrongStatus = 0, outOfOrder = 0, downShows = 0, notReached = 0, shownEarly = 0;
    bool lastShown = false;
    double worstDelayMs = 0, meanDelayMs = 0, worstStaleMs = 0;
    double rssStartMiB = 0, rssMidMiB = 0, rssEndMiB = 0;
};

std::vector<Outcome> gOutcomes;

enum class ViewKind { Recording, Labels };

struct RunKind {
    ViewKind view;
    bool lineEnds;
};

// Runs the event loop until `done` or the time is up.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void analyse(const FloodView& view, const FloodServer::Results& server, Outcome& out)
{
    const auto& lastByteNs = *server.lastByteNs;
    out.sent = kFrames;
    out.splitFrames = server.splitFrames;
    out.writes = server.writes;
    out.shows = static_cast<int>(view.count());

    std::vector<bool> seen(kFrames, false);
    // The newest frame shown so far, after each show; -1 before the first.
    std::vector<int> newestSoFar(view.count(), -1);
    int newest = -1;
    std::int64_t worstDelay = 0, sumDelay = 0, lastShowNs = server.startNs;
    int delays = 0;
    for (std::size_t i = 0; i < view.count(); ++i) {
        const FloodView::Shown& s = view.at(i);
        if (s.weight == FloodView::kNoWeight) {
            ++out.downShows;
        } else if (s.weight < kFirstWeight || s.weight >= kFirstWeight + kFrames) {
            ++out.wrongWeights;
        } else {
            const int frame = static_cast<int>(s.weight - kFirstWeight);
            if (s.mark != (stableOf(frame) ? 1 : 0))
                ++out.wrongStatus;
            // The link shows the newest frame of each read: an older one, or one again, means
            // a frame was taken twice or out of its place in the stream.
            if (frame <= newest)
                ++out.outOfOrder;
            newest = std::max(newest, frame);
            if (!seen[static_cast<std::size_t>(frame)]) {
                seen[static_cast<std::size_t>(frame)] = true;
                ++out.distinctShown;
            }
            const std::int64_t written = lastByteNs[static_cast<std::size_t>(frame)];
            if (written == 0) {
                ++out.wrongWeights;  // the weight of a frame never sent
            } else {
                // The reader takes a frame once its weight field is complete, before "kg" and any
                // line end are written (without line ends it does not wait for the next frame's
                // start either): such a frame waited for nothing.
                if (s.ns < written)
                    ++out.shownEarly;
                const std::int64_t delay = std::max<std::int64_t>(0, s.ns - written);
                worstDelay = std::max(worstDelay, delay);
                sumDelay += delay;
                ++delays;
            }
            lastShowNs = std::max(lastShowNs, s.ns);
        }
        newestSoFar[i] = newest;
    }
    out.lastShown = newest == kFrames - 1;

    // For every frame sent, the first show of it or of a newer frame.
    std::int64_t worstStale = 0;
    std::size_t j = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        while (j < view.count() && newestSoFar[j] < frame)
            ++j;
        if (j == view.count()) {
            out.notReached = kFrames - frame;
            break;
        }
        worstStale = std::max(worstStale, view.at(j).ns - lastByteNs[static_cast<std::size_t>(frame)]);
    }

    out.seconds = static_cast<double>(std::max(server.endNs, lastShowNs) - server.startNs) / 1e9;
    out.worstDelayMs = static_cast<double>(worstDelay) / 1e6;
    out.meanDelayMs = delays > 0 ? static_cast<double>(sumDelay) / delays / 1e6 : 0;
    out.worstStaleMs = static_cast<double>(worstStale) / 1e6;
}

bool flood(RunKind kind, Outcome& out)
{
    auto boxes = platform::forms::ScriptedBoxes::install();  // a box would wait for a click forever
    QTemporaryDir dir;
    if (!dir.isValid()) {
        out.failure = "no temporary folder";
        return false;
    }

    QThread thread;
    thread.setObjectName(QStringLiteral("indicator"));
    auto server = std::make_unique<FloodServer>(indicatorsim::FrameStyle{std::nullopt, kind.lineEnds});
    server->moveToThread(&thread);
    thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server.get(), [&] { port = server->listen(); }, Qt::BlockingQueuedConnection);

    // The link opens from the settings file, as the screen's load opens it.
    const QString previousIni = vurno::mdlGlbVar::IniFile;
    vurno::mdlGlbVar::IniFile = dir.filePath(QStringLiteral("Vurno.conf"));
    const QString section = QStringLiteral("Vurno");
    vurno::WriteINI(section, QStringLiteral("Protokol"), QStringLiteral("IP"), vurno::mdlGlbVar::IniFile);
    vurno::WriteINI(section, QStringLiteral("IPAddress"), QStringLiteral("127.0.0.1"), vurno::mdlGlbVar::IniFile);
    vurno::WriteINI(section, QStringLiteral("IPPort"), QString::number(port), vurno::mdlGlbVar::IniFile);

    std::unique_ptr<IndicatorPanel> panel;
    if (kind.view == ViewKind::Labels)
        panel = std::make_unique<IndicatorPanel>();
    // One slot per frame at most is needed; the rest is room for reports of a failing link.
    FloodView view(panel ? &panel->view() : nullptr, kFrames + 1024);
    auto link = std::make_unique<vurno::IndicatorLink>(view);

    const auto teardown = [&] {
        view.freeze();
        link.reset();  // before the server goes, so the link sees no close
        QMetaObject::invokeMethod(
            server.get(), [&] { server->stop(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        vurno::mdlGlbVar::IniFile = previousIni;
    };

    if (port == 0) {
        out.failure = "the indicator could not listen";
        teardown();
        return false;
    }
    link->SetComm();
    const bool connected = runEventsUntil(
        [&] {
            return server->accepted() && link->tcpClient->state() == platform::comm::TcpClientControl::State::Connected;
        },
        kConnectTimeoutMs);
    if (!connected || link->mode() != vurno::IndicatorLink::Mode::Tcp || !boxes->shown().empty()) {
        out.failure =
            boxes->shown().empty() ? "the link did not connect" : "box: " + boxes->last().prompt.toStdString();
        teardown();
        return false;
    }
    // Let the screen settle (first paint, layout) before the memory is first taken.
    runEventsUntil([] { return false; }, 100);

    QEventLoop loop;
    QObject receiver;  // the main thread's end of the server's "finished"
    bool serverDone = false, lastSeen = false, timedOut = false;
    view.setLastWeight(weightOf(kFrames - 1), [&] {
        lastSeen = true;
        if (serverDone)
            loop.quit();
    });
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });

    out.rssStartMiB = bench::residentMiB();
    QMetaObject::invokeMethod(server.get(), [&] {
        server->start([&] {
            QMetaObject::invokeMethod(&receiver, [&] {
                serverDone = true;
                if (lastSeen)
                    loop.quit();
                else
                    grace.start(kLastFrameGraceMs);
            });
        });
    });
    watchdog.start(kWatchdogMs);
    // A second look part-way: growth after the first second, when every buffer has had its
    // largest read, would be a leak rather than a first allocation.
    QTimer::singleShot(kRssMidMs, &receiver, [&] { out.rssMidMiB = bench::residentMiB(); });
    loop.exec();
    out.rssEndMiB = bench::residentMiB();

    teardown();
    const FloodServer::Results results = server->results();
    if (timedOut) {
        out.failure = "the flood did not end in time";
        return false;
    }
    if (results.broken) {
        out.failure = "the connection broke during the flood";
        return false;
    }
    if (results.sizeMismatches != 0) {
        out.failure = "the frames were not all of one length";
        return false;
    }
    if (view.overflow() != 0) {
        out.failure = "more shows than room to note them";
        return false;
    }
    if (!boxes->shown().empty()) {
        out.failure = "box: " + boxes->last().prompt.toStdString();
        return false;
    }
    analyse(view, results, out);
    return true;
}

void BM_IndicatorFlood(benchmark::State& state, RunKind kind)
{
    Outcome out;
    out.name = kind.view == ViewKind::Recording ? "recording view" : "IndicatorLabels over visible widgets";
    if (!kind.lineEnds)
        out.name += ", frames with a unit and no line end";
    for (auto _ : state) {
        if (!flood(kind, out)) {
            state.SkipWithError(out.failure.c_str());
            gOutcomes.push_back(out);
            return;
        }
        state.SetIterationTime(out.seconds);
    }
    out.ran = true;
    state.counters["frames_sent"] = out.sent;
    state.counters["frames_shown"] = out.distinctShown;
    state.counters["frames_per_s"] = out.distinctShown / out.seconds;
    state.counters["split_frames"] = out.splitFrames;
    state.counters["wrong_weights"] = out.wrongWeights + out.wrongStatus;
    state.counters["worst_delay_ms"] = out.worstDelayMs;
    state.counters["worst_stale_ms"] = out.worstStaleMs;
    state.counters["rss_start_MiB"] = out.rssStartMiB;
    state.counters["rss_mid_MiB"] = out.rssMidMiB;
    state.counters["rss_end_MiB"] = out.rssEndMiB;
    gOutcomes.push_back(out);
}

BENCHMARK_CAPTURE(BM_IndicatorFlood, recording_view, RunKind{ViewKind::Recording, true})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndicatorFlood, indicator_labels, RunKind{ViewKind::Labels, true})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The frame's reading is taken when its weight field is complete: neither its unit nor the next
// frame's start is waited for, so the delay should match the run with line ends.
BENCHMARK_CAPTURE(BM_IndicatorFlood, no_line_end_unit, RunKind{ViewKind::Recording, false})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The figures beside the goals, one block per run.
void printGoals()
{
    for (const Outcome& o : gOutcomes) {
        std::printf("\n%s\n", o.name.c_str());
        if (!o.ran) {
            std::printf("  did not run: %s\n", o.failure.c_str());
            continue;
        }
        const int lost = o.wrongWeights + o.wrongStatus;
        const double growth = o.rssEndMiB - o.rssStartMiB;
        std::printf("  frames sent            %8d  in %.3f s, %d writes, %d frames cut by a write\n", o.sent, o.seconds,
                    o.writes, o.splitFrames);
        std::printf("  frames shown           %8d  distinct (%d shows); the rest coalesced into newer ones\n",
                    o.distinctShown, o.shows);
        std::printf("  frames parsed per s    %10.0f  distinct weights shown per second\n",
                    o.distinctShown / o.seconds);
        std::printf("  frames taken in per s  %10.0f  every frame sent, read and passed over or shown\n",
                    o.lastShown ? o.sent / o.seconds : 0.0);
        std::printf("  last frame shown       %8s\n", o.lastShown ? "yes" : "NO");
        std::printf("  %-22s %8d  goal 0 (wrong weight %d, wrong status %d)  %s\n", "frames lost to a split", lost,
                    o.wrongWeights, o.wrongStatus, verdict(lost == 0));
        std::printf("  %-22s %8d  (older or repeated frame shown)\n", "out of order", o.outOfOrder);
        std::printf("  %-22s %8d  (\"- - - - -\" during the flood)\n", "link down shows", o.downShows);
        std::printf(
            "  %-22s %8.3f  goal < %.0f ms  %s   (mean %.3f ms; %d shown on the weight field, before the "
            "unit was written)\n",
            "worst delay ms", o.worstDelayMs, kGoalWorstDelayMs, verdict(o.worstDelayMs < kGoalWorstDelayMs),
            o.meanDelayMs, o.shownEarly);
        std::printf("  %-22s %8.3f  (any frame until it or a newer one shows; %d never did)\n", "worst stale ms",
                    o.worstStaleMs, o.notReached);
        std::printf("  %-22s %8.2f -> %.2f MiB, growth %+.2f MiB  goal < %.2f MiB  %s   (%.2f MiB at %d ms)\n",
                    "resident memory", o.rssStartMiB, o.rssEndMiB, growth, kGoalGrowthMiB,
                    verdict(growth < kGoalGrowthMiB), o.rssMidMiB, kRssMidMs);
    }
}

// The offscreen platform says, for every resize of a visible label, that it cannot pass size hints
// on; thousands of those lines would bury the figures. Everything else is kept.
void quietOffscreenHints(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("does not support propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietOffscreenHints);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: the local time from the system's zone file, not a TZ guess.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printGoals();
    std::fflush(stdout);
    return 0;
}
