// What the list windows say: the captions of the master lists' buttons, the box for a right the
// user lacks, and the boxes for a failure a list trapped (the browsers of weighings share them).
#pragma once

#include <QString>
#include <functional>
#include <map>

namespace platform {
class VbError;
}

namespace vurno {

// The captions of the master lists' buttons, by index (platform::forms::ListButton).
const std::map<int, QString>& masterListCaptions();

// "Anda tidak memiliki hak untuk" + ending, the box shown when the user lacks the right for a button.
inline const QString kRefusalProcessEnding = QStringLiteral(" proses ini ! Hubungi Administrator anda.");
inline const QString kRefusalTransactionEnding =
    QStringLiteral(" Melakukan input transaksi ! Hubungi Administrator anda.");
QString rightsRefusalText(const QString& ending = kRefusalProcessEnding);
// Shows it, titled "Pesan" with the critical icon.
void refuseRight(const QString& ending = kRefusalProcessEnding);

// How a list reports a failure it trapped.
enum class ListErrorStyle {
    // "Harap hubungi Divisi IT atau PT Koradun", a line break, the description, " Err number : " and
    // the number; critical icon, titled "Pesan Kesalahan no :" and the number.
    Support,
    // The description, " : " and the number; no icon, the program's title.
    Plain,
};
void showListError(const platform::VbError& error, ListErrorStyle style);

// The "Kesalahan" box of a failure a window trapped: the number, " : ", the description and the
// window's `tail` (where it happened, whom to call); information icon.
void showTrappedFailure(const platform::VbError& error, const QString& tail = QString());

// Runs a button's action: a failure ends the action, silently for an invalid grid row (error 381,
// such as a remembered row the refilled grid no longer has), otherwise with the Support box.
void trapListButton(const std::function<void()>& action);

}  // namespace vurno
