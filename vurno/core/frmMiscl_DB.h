// The backup window: a dated, checked copy of the weighing database written
// into the backup folder, then the live file compacted in place. It also
// holds the replacement of the "DB_MAIL.mdb" file in the program folder by a
// file the user picks, which no control of the window runs.
#pragma once

#include "platform/forms/Form.h"

#include <QDate>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vurno {

// The backup copy of `day` in `folder`: "DBBak" + YYYYMMDD + ".Mdb".
QString backupFileName(const QString& folder, QDate day);

// Replaces "DB_MAIL.mdb" in `programFolder` by a copy of `source`, keeping
// the file it replaces as "BackupRestoreDB/DB_MAILRest.mdb" there. Each file
// is replaced only by a whole copy, so a failure leaves both as they were
// (or the restore point renewed and the file itself unchanged); a source
// that is the file itself is refused. Throws platform::VbError with an
// Indonesian description.
void restoreDatabaseFile(const QString& programFolder, const QString& source);

class frmMiscl_DB : public platform::forms::Form {
    Q_OBJECT

public:
    explicit frmMiscl_DB(QWidget* parent = nullptr);

    QLineEdit* txtCom = nullptr;  // the live database, shown
    QLineEdit* txtBAK = nullptr;  // the backup folder
    QLineEdit* TxtRes = nullptr;  // the file a restore takes
    // 0 backs up, 1 closes the window.
    std::array<QPushButton*, 2> cmdEntry{};

    void cmdEntry_Click(int Index);

    // Backs up and compacts, and says how it went in a message box. True
    // when the copy was written.
    bool BackupData();
    // Asks for a file and replaces the program folder's "DB_MAIL.mdb" by it.
    void PilihDatabase();
    // Replaces "DB_MAIL.mdb" in `programFolder` by the file in TxtRes; a
    // failure is shown with the program's title. True when it was replaced.
    bool RestoreData(const QString& programFolder);

protected:
    void Form_Load() override;
};

}  // namespace vurno
