// The SQL of the company and material master data: the name filter of the lists, the next key,
// the weighings that still refer to a row, and the checked writes of the entry, edit and delete.
// Every statement runs on mdlGlbVar::Conn with bound values.
#pragma once

#include "platform/db/Connection.h"
#include "vurno/core/NameChoice.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace vurno {

// A master table as the lists and editors see it: the internal key the program numbers, the
// unique code the user types, the name the lists filter and sort on, and the text columns an
// editor writes (the code first, the name second).
struct MasterTable {
    QString table;
    QString keyColumn;
    QString codeColumn;
    QString nameColumn;
    QStringList textColumns;
};

const MasterTable& companyTable();   // TblMst_Perusahaan
const MasterTable& materialTable();  // TblMst_Barang

// The filter a combo text stands for (chosenName): empty for "[ALL]".
QString filterFromComboText(const QString& comboText);

// A LIKE pattern matching names that contain `filter` as it stands: "%", "_" and the escape
// character "\" are escaped, for use with ESCAPE '\'.
QString containsPattern(const QString& filter);

// Every non-Null name, trimmed, in name order, duplicates included.
QStringList masterNames(const MasterTable& table);

// The rows whose name contains `filter` (every named row for an empty filter), and their
// number. Rows with a Null name never match. Ordered by name.
std::int64_t countMasterRows(const MasterTable& table, const QString& filter);
platform::db::Cursor openMasterRows(const MasterTable& table, const QString& filter);

// The highest key + 1, or 1 for an empty table; gaps are not reused.
std::int64_t nextMasterKey(const MasterTable& table);

// The row with this key, if there is one.
std::optional<platform::db::Row> loadMasterRow(const MasterTable& table, std::int64_t key);

// How many weighings (first and second weighings together) refer to the row with this key.
std::int64_t weighingsReferring(const MasterTable& table, std::int64_t key);

enum class DeleteOutcome {
    Deleted,
    Referenced,  // weighings still refer to it; nothing deleted
    Missing,     // no row had the key (another station deleted it)
};
struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::Missing;
    std::int64_t references = 0;  // with Referenced
};

// Deletes the row unless weighings refer to it, in one transaction with the count.
DeleteResult deleteMasterRow(const MasterTable& table, std::int64_t key);

enum class SaveOutcome {
    Saved,
    CodeTaken,  // another row has the code
    KeyTaken,   // entry: another row has the key (stored since it was shown)
    Missing,    // edit: no row has the key any more
};

// Entry: adds a row with `key` and the texts (trimmed, in textColumns order). The code and the
// key are checked and the row inserted in one transaction; the table's unique indexes stand
// behind the checks.
SaveOutcome insertMasterRow(const MasterTable& table, std::int64_t key, const QStringList& texts);

// Edit: writes the texts into the row with `key`, refusing a code that another row has.
SaveOutcome updateMasterRow(const MasterTable& table, std::int64_t key, const QStringList& texts);

}  // namespace vurno
