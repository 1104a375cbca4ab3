// Test support for the weigh action driven through the weighing screen: the indicator simulator
// on a local TCP port, masters, a photo folder, the ticket printer port as a file, a clock the
// test moves, and a way to act while a given box is open.
#pragma once

#include "IndicatorSimulator.h"
#include "WeighingScreenFixture.h"
#include "platform/forms/MsgBox.h"
#include "vurno/weighing/CetakTiket.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vurno::testing {

// Passes every box on to the fixture's script, first running `before` for it: a test can change
// the world while a box is open, as an operator's pause or another station would.
class BoxesWithPause final : public platform::forms::Presenter {
public:
    BoxesWithPause(std::shared_ptr<platform::forms::Presenter> inner,
                   std::function<void(const platform::forms::Box&)> before);
    int message(const platform::forms::Box& box) override;
    std::optional<QString> input(const platform::forms::Box& box) override;

private:
    std::shared_ptr<platform::forms::Presenter> inner_;
    std::function<void(const platform::forms::Box&)> before_;
};

class WeighingRoadFixture : public WeighingScreenFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator with this reading and points the link at it.
    void startIndicator(std::int64_t weight, bool stable);
    // Opens the screen and waits until the link shows the simulator's reading.
    frmTraPenimbangan_Entry& openWithIndicator();
    // The simulator's reading, waited for on the screen's link.
    void setReading(std::int64_t weight, bool stable);

    // Types the segments into the plate boxes as an operator does (Space to the next segment)
    // and presses Enter.
    void typePlate(const QString& first, const QString& second, const QString& third);
    // Chooses company and material by key, types driver and note.
    void fillDetails(std::int64_t company, std::int64_t material, const QString& sopir, const QString& note);
    // Presses "Timbang" with the script `answers` for its boxes, running `during` at each box.
    void pressWeigh(std::initializer_list<int> answers,
                    const std::function<void(const platform::forms::Box&)>& during = {});
    // Runs `act` with `during` called at every box (the fixture's script still answers).
    void withPause(const std::function<void(const platform::forms::Box&)>& during, const std::function<void()>& act);

    // The prompts of the boxes shown since the last clear.
    QStringList prompts() const;
    QByteArray printed() const;
    QStringList logLines() const;
    QString fotoDir() const;

    std::shared_ptr<platform::vb::FixedClock> time;
    IndicatorSimulator simulator;
    QString printerPort;

private:
    std::unique_ptr<platform::vb::ScopedClock> timeScope_;
    std::unique_ptr<ScopedTicketOutput> tickets_;
};

// A row of a table as a map from column name to its text, for whole-row comparisons.
std::map<QString, QString> rowTexts(platform::db::Connection& conn, const QString& sql,
                                    std::initializer_list<platform::db::Value> params = {});

}  // namespace vurno::testing
