// The external weight display: the text it shows (the weight's digits reversed, then "=") and
// the step that sends that text one character per tick of its timer.
#pragma once

#include <QString>

namespace vurno {

// The display text of `angka`: its characters from position n down to 1, where n is its length
// without surrounding blanks, followed by "=". Balikangka("0012340") == "0432100=".
QString Balikangka(const QString& angka);

// Where the step writes: the external display's port.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;
    virtual bool isOpen() const = 0;
    virtual void send(char c) = 0;
};

// One cycle takes L + 2 ticks for a text of length L: its L characters in order, then two quiet
// ticks; the next cycle takes the text as it is then.
class ExternalDisplay {
public:
    // Called every tick with the current text.
    void step(const QString& text, DisplayPort& port);
    // The position, counted from 1, of the next character to send (0 before the first tick).
    int ExtDisplayPos() const { return ExtDisplayPos_; }

private:
    int ExtDisplayPos_ = 0;
};

}  // namespace vurno
