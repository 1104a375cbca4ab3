// The external display's port as the display step sees it: a serial control, one character
// at a time.
#pragma once

#include "vurno/weighing/ExternalDisplay.h"

#include <QPointer>

namespace platform::comm {
class SerialControl;
}

namespace vurno {

class SerialDisplayPort final : public DisplayPort {
public:
    explicit SerialDisplayPort(platform::comm::SerialControl& control);

    bool isOpen() const override;
    // A failed write closes nothing and is not retried: the next cycle sends the text again.
    void send(char c) override;

private:
    QPointer<platform::comm::SerialControl> control_;
};

}  // namespace vurno
