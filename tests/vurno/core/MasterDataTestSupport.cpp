// Rows for the master data tests.
#include "MasterDataTestSupport.h"

#include "platform/forms/FlexGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vurno::testing {

// The extra text goes into text column 2, the first after code and name, so the table needs at
// least three text columns. A null name or extra is stored as NULL, an empty one as text.
void storeMaster(platform::db::Connection& conn, const MasterTable& table, std::int64_t key, const QString& code,
                 const QString& name, const QString& extra)
{
    conn.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                  .arg(table.table, table.keyColumn, table.codeColumn, table.nameColumn, table.textColumns.at(2)),
              {platform::db::Value(key), code, name.isNull() ? platform::db::Value() : platform::db::Value(name),
               extra.isNull() ? platform::db::Value() : platform::db::Value(extra)});
}

void storeWeighing(platform::db::Connection& conn, const MasterTable& table, std::int64_t key, bool second)
{
    // The counter is shared by both kinds and runs on across tests, so no record number repeats
    // within one run. If the third call is of the second kind, it stores T0000003.
    static int next = 0;
    ++next;
    if (second)
        conn.exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, %1, Berat1, Berat2) VALUES (?, ?, 0, 0)")
                      .arg(table.keyColumn),
                  {QStringLiteral("T%1").arg(next, 7, 10, QChar(u'0')), platform::db::Value(key)});
    else
        conn.exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, %1, Berat1) VALUES (?, ?, 0)")
                      .arg(table.keyColumn),
                  {next, platform::db::Value(key)});
}

std::int64_t countRows(platform::db::Connection& conn, const MasterTable& table)
{
    // Every row counts, including those without a name that the filtered count leaves out.
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.table)).toInt();
}

}  // namespace vurno::testing
