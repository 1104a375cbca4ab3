// Screens whose windows are not in this version yet: asking for one opens a small window saying
// so, one instance per screen like every other window. The screen registry opens it for a screen
// nobody registered.
#pragma once

#include "platform/forms/Form.h"
#include "vurno/core/ScreenRegistry.h"

namespace vurno {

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

// Opens the stand-in of `screen`, for `caller` to wait on when there is one (see ScreenOpener).
void openPendingScreen(Screen screen, platform::forms::Form* caller);

}  // namespace vurno
