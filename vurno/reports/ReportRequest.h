// What the report viewer needs to show one report: the file, the window title, the record
// selection and the parameter values, made from the report's name, the calling screen's pickers
// and combo boxes, and the company identity. Pure: no window, no file, no database.
#pragma once

#include "vurno/core/NameChoice.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportNames.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace vurno {

// Every name the viewer knows (ReportNames.h), in the order of its table.
const QStringList& reportNames();

// What the calling screen shows when it prints: its two date pickers and its combo boxes.
// A screen without a combo box leaves it at "[ALL]"; the master lists leave the dates unset.
struct ReportRequestInput {
    QDate dtPickerFrom;
    QDate dtPickerTo;
    QString cboPeru = kAllNames;
    QString cboBrg = kAllNames;
};

// The input a screen without pickers of its own stands for: the period in ReportPeriod.
ReportRequestInput reportInputFrom(const ReportPeriodState& period);

// The operating company, which heads every report (parameters 1 to 3).
struct CompanyIdentity {
    QString name;
    QString address1;
    QString address2;
};

// The identity loaded at login (CompanyName, CompanyAddress1, CompanyAddress2).
CompanyIdentity currentCompanyIdentity();

struct ReportRequest {
    QString reportName;
    QString fileName;  // in the report folder, e.g. "rpt_harian.rpt"
    QString title;     // the viewer's caption
    int icon = 0;      // for SetFormIcon
    // The record selection; none keeps the file's own.
    std::optional<QString> formula;
    // By position; exactly the positions the report file declares.
    std::map<int, QString> parameters;
};

// Throws platform::VbError (5) for a name that is no report, or for a date-ranged report
// whose period is not a pair of valid dates.
ReportRequest buildReportRequest(const QString& reportName, const ReportRequestInput& input,
                                 const CompanyIdentity& company);

// A text literal of the selection formula language: quoted, a quote inside doubled.
QString formulaText(const QString& text);
// "Date (2024,3,5)": no leading zeros.
QString formulaDate(QDate date);
// "Periode : 05 Maret 2024 Sampai Dengan 31 Maret 2024".
QString periodText(QDate from, QDate to);

}  // namespace vurno
