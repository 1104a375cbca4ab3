// Rows for the weighing tests.
#include "WeighingRows.h"

namespace vurno::testing {

using platform::db::Value;

// Inserts fixture rows into the weighing tables through the given connection and counts a table's
// rows. Each store is one parameterised INSERT that opens no transaction of its own, so it joins
// whatever transaction the connection already has. The values must stay in the order of the column
// list, since binding is by position.
void storeCompany(platform::db::Connection& conn, std::int64_t key, const QString& code, const QString& name)
{
    conn.exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (?, ?, ?)"),
              {key, code, name});
}

void storeMaterial(platform::db::Connection& conn, std::int64_t key, const QString& code, const QString& name)
{
    conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (?, ?, ?)"),
              {key, code, name});
}

void storeOpen(platform::db::Connection& conn, const OpenRow& row)
{
    conn.exec(
        QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, Tgl, NoPolisi, KodePeru, KodeBrg, Berat1, "
                       "DeliveryNote, Sopir, Clerk1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {row.kodeTimb1, row.tgl, row.plate, row.company, row.material, row.berat1, row.note, row.sopir, row.clerk1});
}

// Sopir and Copy are not in the column list, so they take the table's defaults.
void storeCompleted(platform::db::Connection& conn, const CompletedRow& row)
{
    conn.exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, KodePeru, "
                             "KodeBrg, DeliveryNote, Berat1, Berat2, Clerk1, Clerk2) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {row.noRecord, row.masuk, row.keluar, row.plate, row.company, row.material, row.note, row.berat1,
               row.berat2, row.clerk1, row.clerk2});
}

// Enough to occupy a record number: plate, times and clerks stay unset, so a search by plate does
// not find this row.
void storeRecordNumber(platform::db::Connection& conn, const QString& noRecord)
{
    conn.exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, Berat1, Berat2) VALUES (?, 0, 0)"),
              {noRecord});
}

// The table name is spliced into the SQL because an identifier cannot be bound as a parameter, so
// pass fixed names only. An empty table gives 0.
std::int64_t countRows(platform::db::Connection& conn, const QString& table)
{
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

}  // namespace vurno::testing
