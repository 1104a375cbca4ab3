// A ticket printed from a window that waits for it.
#include "vurno/weighing/WindowTicketPrint.h"

#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"
#include "vurno/weighing/CetakTiket.h"

#include <QPointer>
#include <QWidget>

namespace vurno {

namespace {

// Takes the window's input away while it lives; gives it back however the scope ends.
class InputWithheld {
public:
    explicit InputWithheld(QWidget* window) : window_(window)
    {
        if (window_)
            window_->setEnabled(false);
    }
    ~InputWithheld()
    {
        if (window_)
            window_->setEnabled(true);
    }
    InputWithheld(const InputWithheld&) = delete;
    InputWithheld& operator=(const InputWithheld&) = delete;

private:
    QPointer<QWidget> window_;
};

}  // namespace

bool printTicketFrom(QWidget* window, const QString& key, int kind, const QString& suffix)
{
    const InputWithheld printing(window);
    try {
        return CetakTiket(key, kind, nullptr, suffix);
    } catch (const platform::VbError& e) {
        platform::forms::MsgBox(QStringLiteral("Tiket tidak dicetak. ") + e.description(), platform::forms::vbCritical,
                                QStringLiteral("Pesan"));
        return false;
    }
}

}  // namespace vurno
