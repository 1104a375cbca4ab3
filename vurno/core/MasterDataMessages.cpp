// The list windows' captions and boxes.
#include "vurno/core/MasterDataMessages.h"

#include "platform/forms/ListWindow.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"

namespace vurno {

using namespace platform::forms;

// Supplies the captions of the list buttons and shows the lists' message boxes. A button's action
// runs under trapListButton, which hands a caught VbError to showListError unless it is an invalid
// row. The caption map is built on the first call and shared by reference afterwards.
const std::map<int, QString>& masterListCaptions()
{
    static const std::map<int, QString> captions = {
        {ListNew, QStringLiteral("Baru [^B]")},          {ListSearch, QStringLiteral("Cari")},
        {ListEdit, QStringLiteral("View/Edit [Enter]")}, {ListDelete, QStringLiteral("Hapus [Del]")},
        {ListPrint, QStringLiteral("Cetak [^P]")},       {ListClose, QStringLiteral("Tutup [Esc]")},
    };
    return captions;
}

// The ending must begin with its own space, because the fixed part stops right after "untuk".
QString rightsRefusalText(const QString& ending)
{
    return QStringLiteral("Anda tidak memiliki hak untuk") + ending;
}

void refuseRight(const QString& ending)
{
    MsgBox(rightsRefusalText(ending), vbCritical, QStringLiteral("Pesan"));
}

void showListError(const platform::VbError& error, ListErrorStyle style)
{
    const QString number = QString::number(error.number());
    // Both styles show the description and the number; only Support adds whom to call and repeats
    // the number in the title.
    switch (style) {
        case ListErrorStyle::Support:
            MsgBox(QStringLiteral("Harap hubungi Divisi IT atau PT Koradun\r\n") + error.description() +
                       QStringLiteral(" Err number : ") + number,
                   vbCritical, QStringLiteral("Pesan Kesalahan no :") + number);
            break;
        case ListErrorStyle::Plain:
            MsgBox(error.description() + QStringLiteral(" : ") + number, vbOKOnly);
            break;
    }
}

void showTrappedFailure(const platform::VbError& error, const QString& tail)
{
    MsgBox(QString::number(error.number()) + QStringLiteral(" : ") + error.description() + tail, vbInformation,
           QStringLiteral("Kesalahan"));
}

// Only VbError is caught; an exception of another type passes through to the caller.
void trapListButton(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::VbError& error) {
        if (error.number() != platform::err::InvalidRow)
            showListError(error, ListErrorStyle::Support);
    }
}

}  // namespace vurno
