// The master lists' shared window.
#include "vurno/core/MasterDataList.h"

#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/ListFill.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Trim;

// Builds a master list window from its MasterListSetup and runs its filter, grid and buttons.
// Clicks, shortcut keys and a double click on the grid all end in cmdCust_Click, which first
// stores the current row's key, name and number and then starts the chosen action. Form_Load sets
// up the grid and the filter before the first fill. Adding, editing and deleting come back through
// refill, which reads the rows first and the names second. The picked key and row number live
// outside the window, where other windows can read or change them.
MasterDataList::MasterDataList(MasterListSetup setup)
    : Label4(new QLabel(setup.filterLabel, this)),
      cbocust(new QComboBox(this)),
      cmdCust(makeListButtons(this, masterListCaptions())),
      Flex(new FlexGrid(this)),
      pgbLoad(new QProgressBar(this)),
      SRow(new QLabel(this)),
      setup_(std::move(setup))
{
    // The parameter has been moved into setup_ by now, so the body reads setup_. Label4 could
    // still use the parameter because it is declared, and so initialised, before setup_.
    setCaption(setup_.caption);

    // Typed text is the filter as it stands: nothing completes it, and Enter (which opens the
    // edit window) never adds it to the list.
    cbocust->setEditable(true);
    cbocust->setInsertPolicy(QComboBox::NoInsert);
    cbocust->setCompleter(nullptr);
    pgbLoad->setTextVisible(false);
    pgbLoad->hide();
    SRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* Frame1 = new QGroupBox(this);
    auto* filter = new QHBoxLayout(Frame1);
    filter->addWidget(Label4);
    filter->addWidget(cbocust, 1);
    filter->addWidget(cmdCust.at(ListSearch));

    auto* Frame5 = new QGroupBox(this);
    auto* grid = new QVBoxLayout(Frame5);
    grid->addWidget(Flex, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(pgbLoad, 1);
    status->addWidget(SRow);
    grid->addLayout(status);

    auto* Frame2 = new QGroupBox(this);
    auto* buttons = new QHBoxLayout(Frame2);
    for (int index : {ListNew, ListEdit, ListDelete, ListPrint}) {
        buttons->addWidget(cmdCust.at(index));
    }
    buttons->addStretch();
    buttons->addWidget(cmdCust.at(ListClose));

    auto* page = new QVBoxLayout(this);
    page->addWidget(Frame1);
    page->addWidget(Frame5, 1);
    page->addWidget(Frame2);

    // The index is copied by an init capture, since C++17 does not let a lambda capture a
    // structured binding by name.
    for (const auto& [index, button] : cmdCust)
        connect(button, &QPushButton::clicked, this, [this, index = index] { cmdCust_Click(index); });
    connect(Flex, &FlexGrid::DblClick, this, &MasterDataList::Flex_DblClick);
    connect(Flex, &FlexGrid::RowColChange, this, &MasterDataList::Flex_RowColChange);

    // setTabOrder links two widgets at a time, so the chain is built in order, each call starting
    // where the previous one ended: filter, "Cari", grid, then the bottom buttons from left to
    // right.
    QWidget* previous = cbocust;
    for (QWidget* next : {static_cast<QWidget*>(cmdCust.at(ListSearch)), static_cast<QWidget*>(Flex),
                          static_cast<QWidget*>(cmdCust.at(ListNew)), static_cast<QWidget*>(cmdCust.at(ListEdit)),
                          static_cast<QWidget*>(cmdCust.at(ListDelete)), static_cast<QWidget*>(cmdCust.at(ListPrint)),
                          static_cast<QWidget*>(cmdCust.at(ListClose))}) {
        setTabOrder(previous, next);
        previous = next;
    }

    setKeyPreview(true);
    // "Tutup [Esc]" says Esc closes the list, as it does in every other window.
    bindEscapeToCaption(*this);
    applyFocusColours(this);
    setFixedClientSize(setup_.clientSize);
}

// IsiCbo comes before refresh_data because it leaves the combo on kAllNames, and the first fill
// takes its filter from that text.
void MasterDataList::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, setup_.iconNumber);
    initgrid();
    IsiCbo();
    refresh_data();
    // Row 0 is the heading, so two rows mean at least one record. The fill has left the last
    // record current; this moves to the first, for example from row 3 to row 1 in a list of three.
    if (Flex->Rows() >= 2) {
        Flex->setRow(1);
        Flex->setCol(0);
    }
    // Called directly so that SRow has a number even when the steps above moved nothing, as with
    // an empty list.
    Flex_RowColChange();
}

void MasterDataList::initgrid()
{
    std::vector<ListColumn> columns;
    for (const MasterColumn& column : setup_.columns)
        columns.push_back(column.look);
    initListGrid(*Flex, columns);
}

void MasterDataList::IsiCbo()
{
    try {
        // The names are read before the combo is cleared, so a failed query leaves the old entries
        // in place.
        const QStringList names = masterNames(*setup_.table);
        cbocust->clear();
        cbocust->addItem(kAllNames);
        cbocust->addItems(names);
        cbocust->setCurrentIndex(0);
    } catch (const VbError& e) {
        showListError(e, setup_.fillErrors);
    }
}

// A failed fill is reported here and not passed on, so Form_Load and refill carry on with their
// next step.
void MasterDataList::refresh_data()
{
    try {
        const QString filter = filterFromComboText(cbocust->currentText());
        // Everything that can fail before a row arrives fails here, leaving the grid as it was.
        const std::int64_t expected = countMasterRows(*setup_.table, filter);
        platform::db::Cursor rows = openMasterRows(*setup_.table, filter);
        std::vector<int> fields;
        // Positions are looked up by name because SELECT * leaves the field order to the table. A
        // negative index means the field is absent, and it is refused before the grid is touched.
        for (const MasterColumn& column : setup_.columns) {
            fields.push_back(rows.columnIndex(column.field));
            if (fields.back() < 0)
                throw VbError(platform::db::err::ItemNotFound,
                              QStringLiteral("Item not found in this collection: %1").arg(column.field));
        }

        // The setup must give at least one column: back() on an empty vector is undefined.
        const int keyField = fields.back();
        const int filled = fillList(
            *Flex, *pgbLoad, expected, [&rows] { return rows.next(); },
            [&](int row) {
                for (int col = 0; col < static_cast<int>(fields.size()); ++col) {
                    // A null or blank value comes out empty and is not written to the cell.
                    const QString text = Trim(rows.value(fields[static_cast<std::size_t>(col)]).toString());
                    if (!text.isEmpty())
                        Flex->setTextMatrix(row, col, text);
                }
                // The key is kept as a 64-bit number beside the texts, and pickCurrentRow reads it
                // back from there.
                Flex->setRowData(row, QVariant::fromValue<qint64>(rows.value(keyField).toInt()));
            });
        // The fill leaves the key of the last row current, as a following edit button expects.
        if (filled > 0) {
            // With the heading at row 0, the number of rows filled is also the index of the last
            // one: five records end at row 5.
            Flex->setRow(filled);
            Flex->setCol(keyColumn());
        }
    } catch (const VbError& e) {
        showListError(e, setup_.fillErrors);
    }
}

// The pick and the action both run inside trapListButton, so a VbError from either ends the press
// there.
void MasterDataList::cmdCust_Click(int Index)
{
    trapListButton([this, Index] {
        pickCurrentRow();
        switch (Index) {
            case ListNew:
                addRow();
                break;
            // The pick came before this refill, so the stored key and name still belong to the row
            // that was current before the search.
            case ListSearch:
                refresh_data();
                break;
            case ListEdit:
                editRow();
                break;
            case ListDelete:
                deleteRow();
                break;
            case ListPrint:
                printList();
                break;
            case ListClose:
                unload();
                break;
            default:
                break;
        }
    });
}

void MasterDataList::Form_KeyDown(QKeyEvent* event)
{
    // A shortcut does not pass through the button, so the window's enabled state is tested here.
    if (!isEnabled())
        return;
    if (const std::optional<int> button = listButtonForKey(*event)) {
        event->accept();
        cmdCust_Click(*button);
    }
}

// Going through the edit button keeps its checks: a double click that leaves the heading row
// current gets the "nothing to edit" box.
void MasterDataList::Flex_DblClick()
{
    cmdCust_Click(ListEdit);
}

void MasterDataList::Flex_RowColChange()
{
    SRow->setText(QString::number(Flex->Row()));
}

// Every button first picks the current row; the heading row gives key 0 and the heading's name.
void MasterDataList::pickCurrentRow()
{
    const int row = Flex->Row();
    *setup_.selectedKey = Flex->RowData(row).toLongLong();
    pickedName_ = Trim(Flex->TextMatrix(row, nameColumn()));
    mdlGlbVar::SelectedRow = row;
}

void MasterDataList::addRow()
{
    if (!*setup_.canAdd) {
        refuseRight();
        return;
    }
    // The filter is dropped so that the refill after the entry window shows the new rows even when
    // their names do not match what was typed.
    cbocust->setEditText(kAllNames);
    FormRegistry::openFrom(*this, loadEntry(), [this] { refill(); });
}

void MasterDataList::editRow()
{
    if (!*setup_.canEdit) {
        refuseRight();
        return;
    }
    // The right and the row are both checked before loadEdit, so a refused press loads no window.
    if (Flex->Row() == 0) {
        MsgBox(setup_.texts->nothingToEdit, vbInformation, kTitlePesan);
        return;
    }
    // The row to come back to is the one picked now, whatever another list picks meanwhile.
    const int row = mdlGlbVar::SelectedRow;
    FormRegistry::openFrom(*this, loadEdit(), [this, row] { backFromEdit(row); });
}

void MasterDataList::deleteRow()
{
    if (!*setup_.canDelete) {
        refuseRight();
        return;
    }
    if (Flex->Row() == 0) {
        MsgBox(kNothingToDelete, vbInformation, kTitlePesan);
        return;
    }
    // Copied once, so that the reference check and the delete work on the same key even if the
    // shared variable changes while a box is open.
    const std::int64_t key = *setup_.selectedKey;
    // Weighings are legal records: a row they refer to stays, and the operator is told why.
    if (const std::int64_t references = weighingsReferring(*setup_.table, key); references > 0) {
        MsgBox(inUseText(*setup_.texts, references), vbCritical, kTitlePesan);
        return;
    }
    if (MsgBox(deleteQuestion(*setup_.texts, pickedName_), vbYesNo | vbExclamation, kTitleKonfirmasi) == vbYes) {
        // The delete counts the references again in its own transaction, because a weighing may
        // have been stored while the question was open.
        const DeleteResult result = deleteMasterRow(*setup_.table, key);
        switch (result.outcome) {
            case DeleteOutcome::Deleted:
                MsgBox(kDeleted, vbInformation, kTitlePesan);
                refill();
                break;
            case DeleteOutcome::Referenced:
                MsgBox(inUseText(*setup_.texts, result.references), vbCritical, kTitlePesan);
                break;
            // The row went away after the grid was filled, so the refill takes it off the screen.
            case DeleteOutcome::Missing:
                MsgBox(kRowGone, vbExclamation, kTitlePesan);
                refill();
                break;
        }
    }
    // Also reached when the answer is no. The focus is set first because setRow can end the
    // action. The row number is restored, not the record: after row 3 of 5 is deleted, the former
    // row 4 is current.
    Flex->setFocus();
    Flex->setRow(mdlGlbVar::SelectedRow);  // a row the refill no longer has ends the press silently
}

void MasterDataList::printList()
{
    mdlGlbVar::ReportName = setup_.reportName;
    // The viewer gives the list back as it left it: no refill.
    openScreen(Screen::ReportViewer, this);
}

// The order matters: IsiCbo puts the combo back on kAllNames, so running it first would lose a
// typed filter before the rows are read.
void MasterDataList::refill()
{
    refresh_data();
    IsiCbo();
    Flex->setFocus();
}

void MasterDataList::backFromEdit(int row)
{
    refill();
    // This callback has no trapListButton of its own, so the row is tested first. If the grid has
    // shrunk, the last row stays current. Rows are sorted by name, so a renamed record may now be
    // on another row.
    if (row < Flex->Rows())
        Flex->setRow(row);
}

}  // namespace vurno
