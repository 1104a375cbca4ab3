// The event dispatch's last trap.
#include "vurno/core/StationApplication.h"

#include "platform/vb/VbError.h"
#include "vurno/core/MasterDataMessages.h"

#include <exception>

namespace vurno {

namespace {

// The old runtime's number for a failure of its own.
constexpr int kInternalError = 51;

}  // namespace

// VbError is caught first so that its own number reaches the box; anything else is shown under
// kInternalError. Nothing may pass this point, because Qt does not support exceptions thrown
// through its event loop.
bool deliverTrapped(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const platform::VbError& e) {
        showListError(e, ListErrorStyle::Support);
    } catch (const std::exception& e) {
        showListError(platform::VbError(kInternalError, QString::fromLocal8Bit(e.what())), ListErrorStyle::Support);
    } catch (...) {
        showListError(platform::VbError(kInternalError, QStringLiteral("Kesalahan yang tidak dikenal")),
                      ListErrorStyle::Support);
    }
    return false;
}

// Deliveries nest, for instance under a modal box, and the innermost one traps the failure,
// leaving the outer ones undisturbed.
bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverTrapped([&] { return QApplication::notify(receiver, event); });
}

}  // namespace vurno
