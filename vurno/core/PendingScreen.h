// Screens whose windows are not in this version yet: the menu opens a small
// window saying so, one instance per screen like every other window.
#pragma once

#include "platform/forms/Form.h"

namespace vurno {

enum class Screen {
    WeighingEntry,
    OpenWeighings,
    CompletedWeighings,
    DailyReport,
    OpenWeighingsReport,
    CompanyReport,
    MaterialReport,
    CorrectionsReport,
    Settings,
};

class PendingScreenBase : public platform::forms::Form {
    Q_OBJECT
public:
    explicit PendingScreenBase(const QString& title);
};

QString pendingScreenTitle(Screen screen);

// One window type per screen, so that each has its own single instance.
template <Screen S>
class PendingScreen final : public PendingScreenBase {
public:
    PendingScreen() : PendingScreenBase(pendingScreenTitle(S)) {}
};

}  // namespace vurno
