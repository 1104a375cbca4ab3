// The program's application object: no failure in an event handler ends the
// program. A failure that no window trapped reaches the event dispatch, is
// shown in the support box, and the program runs on.
#pragma once

#include <QApplication>
#include <functional>

namespace vurno {

// Runs one event delivery; a failure that escapes it is shown in the box
// titled "Pesan Kesalahan no :" and the number, and the event counts as not
// handled (false).
bool deliverTrapped(const std::function<bool()>& deliver);

class StationApplication : public QApplication {
public:
    StationApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vurno
