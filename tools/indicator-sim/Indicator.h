// The simulated indicator: its weight and stability, and the frames it sends on a timer or on
// each change, whole, split across writes or with noise between them.
#pragma once

#include "SimOptions.h"

#include <QByteArray>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <deque>

namespace indicatorsim {

class Channel;

class Indicator : public QObject {
    Q_OBJECT

public:
    Indicator(const SimOptions& options, Channel& channel, QObject* parent = nullptr);

    void start();
    void setWeight(std::int64_t weight);
    void setStable(bool stable);
    std::int64_t weight() const { return weight_; }
    bool stable() const { return stable_; }

private:
    void sendFrame();
    void queue(const QByteArray& bytes);
    void writeNextPiece();

    SimOptions options_;
    Channel& channel_;
    std::int64_t weight_;
    bool stable_;
    QTimer everyInterval_;
    QTimer nextPiece_;
    std::deque<QByteArray> pieces_;
    QRandomGenerator random_;
};

}  // namespace indicatorsim
