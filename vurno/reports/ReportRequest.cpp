// The report table and the building of a request from it.
#include "vurno/reports/ReportRequest.h"

#include "platform/vb/Format.h"
#include "platform/vb/VbError.h"

#include <array>

namespace vurno {

namespace {

// How a report selects its rows and which parameters beyond 1 to 3 it takes.
enum class Selection { AllMaterials, AllCompanies, Daily, DailyPerCompany, DailyPerMaterial, Corrections, FileOwn };

// The fixed facts of one report. The name is a pointer to the constant in ReportNames.h, which
// lives as long as the program. Several reports may share a file: the three daily ones all use
// rpt_harian.rpt and differ by title, selection and parameters.
struct ReportRow {
    const QString* name;
    int icon;
    const char* title;
    const char* file;
    Selection selection;
};

// Built on the first call and kept, so pointers to its rows stay valid. Its order is the order
// reportNames gives.
const std::array<ReportRow, 7>& reportTable()
{
    static const std::array<ReportRow, 7> table{{
        {&kLaporanBarang, 2, "::  Laporan Data Material :: ", "rpt_barang.rpt", Selection::AllMaterials},
        {&kLaporanPerusahaan, 57, "::  Laporan Data Perusahaan :: ", "rpt_perusahaan.rpt", Selection::AllCompanies},
        {&kLaporanHarian, 1, "::  Laporan Transaksi Harian :: ", "rpt_harian.rpt", Selection::Daily},
        {&kLaporanHarianPerusahaan, 14, "::  Laporan Transaksi per Perusahaan :: ", "rpt_harian.rpt",
         Selection::DailyPerCompany},
        {&kLaporanHarianMaterial, 14, "::  Laporan Transaksi Per Material :: ", "rpt_harian.rpt",
         Selection::DailyPerMaterial},
        {&kLaporanBelumTimbang2, 58, "::  Laporan Truck Belum Melakukan Penimbangan Kedua :: ", "rpt_belumtimbang2.rpt",
         Selection::FileOwn},
        {&kLaporanKoreksi, 56, "::  Laporan Koreksi Transaksi :: ", "rpt_Koreksi.rpt", Selection::Corrections},
    }};
    return table;
}

// "{field} in Date (from) to Date (to)": the whole of both days.
QString periodSelection(const QString& field, const ReportRequestInput& input)
{
    // For 5 to 31 March 2024 and the exit time this gives "{Tbltrans_penimbangan2.TglKeluar} in
    // Date (2024,3,5) to Date (2024,3,31)".
    return field + QStringLiteral(" in ") + formulaDate(input.dtPickerFrom) + QStringLiteral(" to ") +
           formulaDate(input.dtPickerTo);
}

QString nameIs(const QString& field, const QString& name)
{
    // The name goes through formulaText, so a quote in it cannot end the literal: Jum'at becomes =
    // ['Jum''at'].
    return field + QStringLiteral(" = [") + formulaText(name) + u']';
}

// The daily report's heading line; it reads as the report's name, but is the report's own text.
const QString kDailyHeading = QStringLiteral("Laporan Harian");
const QString kExitTime = QStringLiteral("{Tbltrans_penimbangan2.TglKeluar}");
const QString kCompanyName = QStringLiteral("{TblMst_Perusahaan.NamaPeru}");
const QString kMaterialName = QStringLiteral("{TblMst_Barang.NamaBrg}");

// buildReportRequest uses this both to demand valid dates and to add the period text as parameter
// 4. A new selection that uses the pickers must be listed here, or it gets neither.
bool isDateRanged(Selection s)
{
    return s == Selection::Daily || s == Selection::DailyPerCompany || s == Selection::DailyPerMaterial ||
           s == Selection::Corrections;
}

}  // namespace

const QStringList& reportNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const ReportRow& row : reportTable())
            list << *row.name;
        return list;
    }();
    return names;
}

// Parts left at 0 make an invalid QDate, which buildReportRequest refuses for a date-ranged report
// and ignores for the others. The combo texts keep their default, so no name narrows the report.
ReportRequestInput reportInputFrom(const ReportPeriodState& period)
{
    ReportRequestInput input;
    input.dtPickerFrom = QDate(period.fromYear, period.fromMonth, period.fromDay);
    input.dtPickerTo = QDate(period.toYear, period.toMonth, period.toDay);
    return input;
}

CompanyIdentity currentCompanyIdentity()
{
    return {mdlGlbVar::CompanyName, mdlGlbVar::CompanyAddress1, mdlGlbVar::CompanyAddress2};
}

QString formulaText(const QString& text)
{
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added; the other way round the enclosing
    // quotes would be doubled too.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString formulaDate(QDate date)
{
    return QStringLiteral("Date (%1,%2,%3)").arg(date.year()).arg(date.month()).arg(date.day());
}

QString periodText(QDate from, QDate to)
{
    const QString pattern = QStringLiteral("DD MMMM YYYY");
    return QStringLiteral("Periode : ") + platform::vb::Format(from, pattern) + QStringLiteral(" Sampai Dengan ") +
           platform::vb::Format(to, pattern);
}

// Finds the table row, checks the period, copies the fixed fields, then sets the formula and the
// remaining parameters by selection. The daily kinds end up with parameters 1 to 6, corrections
// with 1 to 4, and the master lists and open weighings with 1 to 3.
ReportRequest buildReportRequest(const QString& reportName, const ReportRequestInput& input,
                                 const CompanyIdentity& company)
{
    const ReportRow* row = nullptr;
    // The names in the table differ, so at most one row matches; the pointer stays usable after
    // the loop because the table is static.
    for (const ReportRow& r : reportTable())
        if (*r.name == reportName)
            row = &r;
    if (!row)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Tidak ada laporan bernama \"%1\".").arg(reportName));
    // Checked before any formula is built, since an invalid QDate has year, month and day 0 and
    // would be written as "Date (0,0,0)".
    if (isDateRanged(row->selection) && (!input.dtPickerFrom.isValid() || !input.dtPickerTo.isValid()))
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Periode laporan \"%1\" belum diisi.").arg(reportName));

    ReportRequest request;
    request.reportName = reportName;
    request.fileName = QString::fromLatin1(row->file);
    request.title = QString::fromUtf8(row->title);
    request.icon = row->icon;
    request.parameters = {{1, company.name}, {2, company.address1}, {3, company.address2}};

    // An empty optional means no condition on that name. Both are worked out for every report, but
    // only the per-company and per-material selections use them.
    const std::optional<QString> chosenCompany = chosenName(input.cboPeru);
    const std::optional<QString> chosenMaterial = chosenName(input.cboBrg);
    switch (row->selection) {
        case Selection::AllMaterials:
            request.formula = kMaterialName + QStringLiteral(" Like ['**']");
            break;
        case Selection::AllCompanies:
            request.formula = kCompanyName + QStringLiteral(" Like ['**']");
            break;
        case Selection::Daily:
            request.formula = periodSelection(kExitTime, input);
            request.parameters[5] = kDailyHeading;
            break;
        case Selection::DailyPerCompany:
            // With no company chosen the period is the whole condition, so the weighings of every
            // company in it are selected.
            request.formula = chosenCompany ? nameIs(kCompanyName, *chosenCompany) + QStringLiteral(" and ") +
                                                  periodSelection(kExitTime, input)
                                            : periodSelection(kExitTime, input);
            // The heading takes the combo's own text, so without a choice it reads "Laporan
            // Penimbangan Per Perusahaan : [ALL]".
            request.parameters[5] = QStringLiteral("Laporan Penimbangan Per Perusahaan : ") + input.cboPeru.trimmed();
            break;
        case Selection::DailyPerMaterial: {
            // Starts with the period and adds each chosen name with "and", so the formula has one,
            // two or three conditions, and a row must meet them all.
            QString formula = periodSelection(kExitTime, input);
            if (chosenCompany)
                formula += QStringLiteral(" and ") + nameIs(kCompanyName, *chosenCompany);
            if (chosenMaterial)
                formula += QStringLiteral(" and ") + nameIs(kMaterialName, *chosenMaterial);
            request.formula = formula;
            request.parameters[5] = QStringLiteral("Laporan Penimbangan Material : ") + input.cboBrg.trimmed();
            break;
        }
        case Selection::Corrections:
            request.formula = periodSelection(QStringLiteral("{TblMisc_HIstory.Waktu}"), input);
            break;
        case Selection::FileOwn:
            // The formula stays without a value, which is different from an empty formula text.
            break;
    }
    // Set after the switch because corrections need the period text as well as the three daily
    // kinds.
    if (isDateRanged(row->selection))
        request.parameters[4] = periodText(input.dtPickerFrom, input.dtPickerTo);
    // Narrower than isDateRanged, as corrections take no parameter 6. The entry is added even
    // though its text is empty, so that the position is present in the map.
    if (row->selection == Selection::Daily || row->selection == Selection::DailyPerCompany ||
        row->selection == Selection::DailyPerMaterial)
        request.parameters[6] = QString();
    return request;
}

}  // namespace vurno
