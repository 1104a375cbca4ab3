// Test support: a loopback address where a connection attempt hangs, as it does towards an
// indicator that is switched off or cut from the network. A listener whose queue is full makes
// the kernel drop further connection requests unanswered, so a connect waits until its caller
// gives up.
#pragma once

#include <QtGlobal>

namespace testsupport {

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // False when the listener could not be set up or its queue could not be filled.
    bool isValid() const { return valid_; }
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;  // the connection that fills the queue
    quint16 port_ = 0;
    bool valid_ = false;
};

}  // namespace testsupport
