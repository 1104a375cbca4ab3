// What the company and material lists share: the name filter, the grid filled behind its
// progress bar, the buttons and keys, and the entry, edit, delete and print actions. The two
// windows differ in their columns, texts, rights, the key variable they hand on, the way they
// report a failed fill, and the windows they open; each says so in a MasterListSetup.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/ListWindow.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/MasterDataQueries.h"
#include "vurno/core/MasterDataTexts.h"

#include <QSize>
#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;

namespace platform::forms {
class FlexGrid;
}

namespace vurno {

// A grid column and the table column it shows.
struct MasterColumn {
    QString field;
    platform::forms::ListColumn look;
};

struct MasterListSetup {
    QString caption;
    QString filterLabel;  // the caption of Label4
    int iconNumber = 0;
    const MasterTable* table = nullptr;
    const MasterTexts* texts = nullptr;
    // Column 1 holds the name, as the delete question shows it; the last column shows the key,
    // which the buttons take from the row's data, not from the text.
    std::vector<MasterColumn> columns;
    bool* canAdd = nullptr;  // the rights of buttons 0, 2 and 3, read at each press
    bool* canEdit = nullptr;
    bool* canDelete = nullptr;
    std::int64_t* selectedKey = nullptr;  // where the picked row's key goes for the edit window
    QString reportName;                   // ReportName for the print button (a constant of ReportNames.h)
    ListErrorStyle fillErrors = ListErrorStyle::Support;
    QSize clientSize;
};

class MasterDataList : public platform::forms::Form {
    Q_OBJECT
public:
    QLabel* Label4;
    QComboBox* cbocust;  // the name filter: "[ALL]" and every name; its text is the filter
    platform::forms::ListButtons cmdCust;
    platform::forms::FlexGrid* Flex;
    QProgressBar* pgbLoad;
    QLabel* SRow;  // the grid's current row

    void initgrid();
    void IsiCbo();
    void refresh_data();
    void cmdCust_Click(int Index);

    // The trimmed name of the row the last button press picked.
    const QString& pickedName() const { return pickedName_; }

protected:
    explicit MasterDataList(MasterListSetup setup);

    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event) override;

    // The kind's entry and edit windows, loaded (FormRegistry::load<T>()) for the list to wait on.
    virtual platform::forms::Form& loadEntry() = 0;
    virtual platform::forms::Form& loadEdit() = 0;

private:
    void Flex_DblClick();
    void Flex_RowColChange();

    void pickCurrentRow();
    void addRow();
    void editRow();
    void deleteRow();
    void printList();
    void refill();
    void backFromEdit(int row);

    int nameColumn() const { return 1; }
    int keyColumn() const { return static_cast<int>(setup_.columns.size()) - 1; }

    MasterListSetup setup_;
    QString pickedName_;
};

}  // namespace vurno
