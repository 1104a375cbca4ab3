// The list windows' shared pattern: grid layout, button array, keys and boxes.
#include "platform/forms/ListWindow.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/forms/FlexGrid.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"

namespace platform::forms {

const std::map<int, QString>& masterListCaptions()
{
    static const std::map<int, QString> captions = {
        {ListNew, QStringLiteral("Baru [^B]")},          {ListSearch, QStringLiteral("Cari")},
        {ListEdit, QStringLiteral("View/Edit [Enter]")}, {ListDelete, QStringLiteral("Hapus [Del]")},
        {ListPrint, QStringLiteral("Cetak [^P]")},       {ListClose, QStringLiteral("Tutup [Esc]")},
    };
    return captions;
}

ListButtons makeListButtons(QWidget* parent, const std::map<int, QString>& captions)
{
    ListButtons buttons;
    for (const auto& [index, caption] : captions) {
        auto* button = new QPushButton(caption, parent);
        // Enter on a focused button presses it, as the operators are used to.
        button->setAutoDefault(true);
        buttons[index] = button;
    }
    return buttons;
}

void initListGrid(FlexGrid& grid, const std::vector<ListColumn>& columns)
{
    grid.setRows(1);
    grid.setCols(static_cast<int>(columns.size()));
    for (int col = 0; col < static_cast<int>(columns.size()); ++col) {
        const ListColumn& column = columns[static_cast<std::size_t>(col)];
        grid.setColWidth(col, column.widthTwips);
        grid.setColAlignment(col, column.alignment);
        grid.setTextMatrix(0, col, column.heading);
        grid.setCellAlignment(0, col, flexAlignCenterCenter);
    }
    grid.setRowHeight(0, ListHeadingTwips);
}

std::optional<int> listButtonForKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
        case Qt::Key_B:
            return modifiers == Qt::ControlModifier ? std::optional<int>(ListNew) : std::nullopt;
        case Qt::Key_P:
            return modifiers == Qt::ControlModifier ? std::optional<int>(ListPrint) : std::nullopt;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ListEdit;
        case Qt::Key_Delete:
            return ListDelete;
        default:
            return std::nullopt;
    }
}

QString rightsRefusalText(const QString& ending)
{
    return QStringLiteral("Anda tidak memiliki hak untuk") + ending;
}

void refuseRight(const QString& ending)
{
    MsgBox(rightsRefusalText(ending), vbCritical, QStringLiteral("Pesan"));
}

void showListError(const VbError& error, ListErrorStyle style)
{
    const QString number = QString::number(error.number());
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

void trapListButton(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VbError& error) {
        if (error.number() != err::InvalidRow)
            showListError(error, ListErrorStyle::Support);
    }
}

}  // namespace platform::forms
