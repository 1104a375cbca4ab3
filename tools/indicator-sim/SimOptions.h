// The simulator's command line.
#pragma once

#include "WeightFrames.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace indicatorsim {

enum class Link { Tcp, Pty };

struct SimOptions {
    Link link = Link::Tcp;
    quint16 tcpPort = 0;  // 0: the system picks one (printed on the first line)
    QString listenAddress = QStringLiteral("127.0.0.1");
    int intervalMs = 200;
    bool onChange = false;
    bool split = false;
    bool garbage = false;
    std::int64_t weight = 0;
    bool stable = true;
    FrameStyle style;
};

// std::nullopt with `error` set when the arguments cannot be used.
std::optional<SimOptions> parseOptions(const QStringList& arguments, QString& error);

QString usage();

}  // namespace indicatorsim
