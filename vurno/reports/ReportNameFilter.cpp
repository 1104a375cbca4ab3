// The report screens' name lists.
#include "vurno/reports/ReportNameFilter.h"

#include "platform/forms/DataCombo.h"
#include "platform/vb/VbError.h"
#include "vurno/core/MasterDataMessages.h"

namespace vurno {

namespace {

// Fills a combo box from one of two fixed queries. Both return name, code and key in that order,
// so fillNameList can read either with the same loop; sorting by key as well keeps equal names in
// a steady order.
const QString kCompanyNames =
    QStringLiteral("SELECT NamaPeru, NoPeru, KodePeru FROM TblMst_Perusahaan ORDER BY NamaPeru, KodePeru");
const QString kMaterialNames =
    QStringLiteral("SELECT NamaBrg, NoBrg, KodeBrg FROM TblMst_Barang ORDER BY NamaBrg, KodeBrg");

const QString kFillTail = QStringLiteral(" Hubungi Divisi IT PT KORADUN ");

// "[ALL]" carries no master key; no master row has a negative one.
constexpr std::int64_t kNoKey = -1;

}  // namespace

void fillNameList(platform::forms::DataCombo& combo, platform::db::Connection* conn, NameList list)
{
    combo.clearRows();
    // Added before the database is touched, so the entry is there even when the query fails.
    combo.addRow(kAllNames, QString(), kNoKey);
    try {
        // Thrown inside the try so that it takes the same path to the message as a failed query.
        if (!conn)
            throw platform::VbError(platform::db::err::Failed, QStringLiteral("Tidak ada koneksi ke database."));
        platform::db::Cursor rows = conn->cursor(list == NameList::Companies ? kCompanyNames : kMaterialNames);
        while (rows.next())
            combo.addRow(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toInt());
    } catch (const platform::VbError& e) {
        showTrappedFailure(e, kFillTail);
    }
    combo.setCurrentIndex(0);
}

}  // namespace vurno
