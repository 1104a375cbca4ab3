// The SQL of the weighing screen: the open and the completed weighings its grids show, the open
// weighing a plate or a key names, deleting an open weighing, and the masters of its list
// boxes. Every statement runs with bound values.
#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace vurno {

// The program's one connection (mdlGlbVar::Conn); a VbError when there is none.
platform::db::Connection& weighingConnection();

// Open first weighings with their company and material names, newest first. Columns:
// KodeTimb1, Tgl, NoPolisi, Berat1, KodePeru, KodeBrg, DeliveryNote, Sopir, Clerk1, NamaPeru,
// NamaBrg.
platform::db::Cursor openWeighingRows(platform::db::Connection& conn);

// Completed weighings whose TglKeluar lies on `day`, the highest record number first. Columns:
// NoRecord, TglMasuk, TglKeluar, NoPolisi, NamaPeru, NamaBrg, DeliveryNote, Berat1, Berat2,
// Clerk1, Clerk2, KodePeru, KodeBrg.
platform::db::Cursor completedWeighingRows(platform::db::Connection& conn, QDate day);

// The open first weighing of the plate (the oldest, should there be more), with the columns of
// openWeighingRows.
std::optional<platform::db::Row> openWeighingOfPlate(platform::db::Connection& conn, const QString& plate);

// The plate of the open weighing with this code; none when no open weighing has it.
std::optional<QString> plateOfOpenWeighing(platform::db::Connection& conn, std::int64_t kodeTimb1);

// Deletes the open weighing with this code; false when there was none (another station
// completed or deleted it).
bool deleteOpenWeighing(platform::db::Connection& conn, std::int64_t kodeTimb1);

// The masters for the list boxes, in name order. Columns: name, code, key (NamaPeru, NoPeru,
// KodePeru and NamaBrg, NoBrg, KodeBrg).
platform::db::Cursor companyChoices(platform::db::Connection& conn);
platform::db::Cursor materialChoices(platform::db::Connection& conn);

}  // namespace vurno
