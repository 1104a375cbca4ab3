// What the entry and edit windows of companies and materials share: the key label, the
// "Simpan" and "Tutup" buttons, the required code and name, and the checked save. The kind's
// window (MasterDataCompanyEditor, MasterDataMaterialEditor) brings its own fields.
#pragma once

#include "platform/forms/Form.h"
#include "vurno/core/MasterDataQueries.h"
#include "vurno/core/MasterDataTexts.h"

#include <array>
#include <cstdint>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace platform {
class VbError;
}

namespace vurno {

enum class EditorMode {
    Entry,  // adds rows one after another, each under the next key
    Edit,   // changes the row the list picked
};

class MasterDataEditor : public platform::forms::Form {
    Q_OBJECT
public:
    QLabel* lblKode;                       // the key, shown only
    std::array<QPushButton*, 2> cmdEntry;  // 0 "Simpan", 1 "Tutup" (Esc)

    void cmdEntry_Click(int Index);
    void KosongTxt();    // empties every field
    void NoAkhir();      // entry: shows the next key
    void PanggilData();  // edit: loads the picked row; the window closes when it is gone
    void SimpanData();   // stores the fields

    EditorMode mode() const { return mode_; }
    // The key the window stores under: the one NoAkhir showed, or the edited row's, taken once
    // when the window loaded. 0 when there is none.
    std::int64_t key() const { return key_; }

protected:
    MasterDataEditor(EditorMode mode, const MasterTable& table, const MasterTexts& texts,
                     const std::int64_t& selectedKey, int iconNumber);

    // Called once by the kind's constructor: `fields` are its text boxes (QLineEdit or
    // QPlainTextEdit) in the table's textColumns order, `labelled` the grid that shows them, and
    // `enterOrder` where Enter moves the focus. Tab follows the fields, then the two buttons.
    void setFields(std::vector<QWidget*> fields, QGridLayout* labelled, const std::vector<QWidget*>& enterOrder);

    void Form_Load() override;

private:
    void save();
    QStringList fieldTexts() const;
    void reportFailure(const platform::VbError& error) const;

    EditorMode mode_;
    const MasterTable& table_;
    const MasterTexts& texts_;
    const std::int64_t& selectedKey_;
    int iconNumber_;
    std::vector<QWidget*> fields_;
    std::int64_t key_ = 0;
};

}  // namespace vurno
