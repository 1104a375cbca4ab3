// The viewer's request builder: for every report name, the file, title, icon, selection formula
// and parameters made from the caller's pickers and combo boxes and the company identity.
#include "platform/reportrt/Formula.h"
#include "platform/vb/VbError.h"
#include "vurno/reports/ReportRequest.h"

#include <gtest/gtest.h>

#include <map>

namespace vurno {
namespace {

// Checks how a report name, two dates and two combo texts become a finished request for the
// viewer. The table test compares whole requests field by field, and the later tests each take one
// concern: the list of names, quoting judged by running the parsed formula, trimming, refusal, the
// period hand-over and the small text helpers. The constants here and march() belong together:
// kMarch and kMarchText spell out the dates march() passes, so a change to one needs the others
// changed too.
const CompanyIdentity kCompany{QStringLiteral("PT Timbang"), QStringLiteral("Jl. Satu"), QStringLiteral("Gresik")};
const QString kMarch = QStringLiteral("{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,5) to Date (2024,3,31)");
const QString kMarchText = QStringLiteral("Periode : 05 Maret 2024 Sampai Dengan 31 Maret 2024");

// "[ALL]" in a combo means no condition on that field, so a case names only the combo it varies.
// The 5th is a single-digit day on purpose: the formula writes it as 5, the period text as 05.
ReportRequestInput march(const QString& peru = QStringLiteral("[ALL]"), const QString& brg = QStringLiteral("[ALL]"))
{
    return {QDate(2024, 3, 5), QDate(2024, 3, 31), peru, brg};
}

struct Case {
    const char* what;
    QString name;
    ReportRequestInput input;
    QString file;
    QString title;
    int icon;
    // Unset means the request carries no formula at all, which differs from a formula with empty
    // text.
    std::optional<QString> formula;
    std::map<int, QString> extra;  // parameters beyond the company's 1 to 3
};

TEST(ReportRequestTest, EveryReportNameGivesItsFileTitleFormulaAndParameters)
{
    const QString harian = QStringLiteral("rpt_harian.rpt");
    // Formulas are compared as exact text, so the order of conditions counts: the per-company
    // report puts the company before the dates, the per-material report puts company and then
    // material after them. Quotes are doubled in the formula only, while parameter 5 keeps the
    // name as typed. Toko 'Maju' becomes 'Toko ''Maju''', its last three quotes being one doubled
    // quote and the closing one. Parameter 5 of the per-material report names the material, so it
    // stays [ALL] when just a company is chosen.
    const Case cases[] = {
        {"materials, whatever the dates",
         kLaporanBarang,
         {},
         "rpt_barang.rpt",
         "::  Laporan Data Material :: ",
         2,
         QStringLiteral("{TblMst_Barang.NamaBrg} Like ['**']"),
         {}},
        {"companies",
         kLaporanPerusahaan,
         march(),
         "rpt_perusahaan.rpt",
         "::  Laporan Data Perusahaan :: ",
         57,
         QStringLiteral("{TblMst_Perusahaan.NamaPeru} Like ['**']"),
         {}},
        {"daily",
         kLaporanHarian,
         march(),
         harian,
         "::  Laporan Transaksi Harian :: ",
         1,
         kMarch,
         {{4, kMarchText}, {5, "Laporan Harian"}, {6, ""}}},
        {"daily, one day",
         kLaporanHarian,
         {QDate(2024, 12, 1), QDate(2024, 12, 1)},
         harian,
         "::  Laporan Transaksi Harian :: ",
         1,
         QStringLiteral("{Tbltrans_penimbangan2.TglKeluar} in Date (2024,12,1) to Date (2024,12,1)"),
         {{4, "Periode : 01 Desember 2024 Sampai Dengan 01 Desember 2024"}, {5, "Laporan Harian"}, {6, ""}}},
        {"per company, all",
         kLaporanHarianPerusahaan,
         march(),
         harian,
         "::  Laporan Transaksi per Perusahaan :: ",
         14,
         kMarch,
         {{4, kMarchText}, {5, "Laporan Penimbangan Per Perusahaan : [ALL]"}, {6, ""}}},
        {"per company, one",
         kLaporanHarianPerusahaan,
         march("CV Tani Jaya"),
         harian,
         "::  Laporan Transaksi per Perusahaan :: ",
         14,
         QStringLiteral("{TblMst_Perusahaan.NamaPeru} = ['CV Tani Jaya'] and "
                        "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,5) to Date (2024,3,31)"),
         {{4, kMarchText}, {5, "Laporan Penimbangan Per Perusahaan : CV Tani Jaya"}, {6, ""}}},
        {"per company, a quote in the name",
         kLaporanHarianPerusahaan,
         march("O'Neil"),
         harian,
         "::  Laporan Transaksi per Perusahaan :: ",
         14,
         QStringLiteral("{TblMst_Perusahaan.NamaPeru} = ['O''Neil'] and "
                        "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,5) to Date (2024,3,31)"),
         {{4, kMarchText}, {5, "Laporan Penimbangan Per Perusahaan : O'Neil"}, {6, ""}}},
        {"per material, both all",
         kLaporanHarianMaterial,
         march(),
         harian,
         "::  Laporan Transaksi Per Material :: ",
         14,
         kMarch,
         {{4, kMarchText}, {5, "Laporan Penimbangan Material : [ALL]"}, {6, ""}}},
        {"per material, a material alone",
         kLaporanHarianMaterial,
         march("[ALL]", "Jagung"),
         harian,
         "::  Laporan Transaksi Per Material :: ",
         14,
         kMarch + " and {TblMst_Barang.NamaBrg} = ['Jagung']",
         {{4, kMarchText}, {5, "Laporan Penimbangan Material : Jagung"}, {6, ""}}},
        {"per material, a company alone",
         kLaporanHarianMaterial,
         march("CV Tani Jaya"),
         harian,
         "::  Laporan Transaksi Per Material :: ",
         14,
         kMarch + " and {TblMst_Perusahaan.NamaPeru} = ['CV Tani Jaya']",
         {{4, kMarchText}, {5, "Laporan Penimbangan Material : [ALL]"}, {6, ""}}},
        {"per material, both",
         kLaporanHarianMaterial,
         march("Toko 'Maju'", "Beras ''Super''"),
         harian,
         "::  Laporan Transaksi Per Material :: ",
         14,
         kMarch + " and {TblMst_Perusahaan.NamaPeru} = ['Toko ''Maju'''] and "
                  "{TblMst_Barang.NamaBrg} = ['Beras ''''Super''''']",
         {{4, kMarchText}, {5, "Laporan Penimbangan Material : Beras ''Super''"}, {6, ""}}},
        {"open weighings: the file's own selection",
         kLaporanBelumTimbang2,
         {},
         "rpt_belumtimbang2.rpt",
         "::  Laporan Truck Belum Melakukan Penimbangan Kedua :: ",
         58,
         std::nullopt,
         {}},
        {"corrections",
         kLaporanKoreksi,
         march("CV Tani Jaya", "Jagung"),
         "rpt_Koreksi.rpt",
         "::  Laporan Koreksi Transaksi :: ",
         56,
         QStringLiteral("{TblMisc_HIstory.Waktu} in Date (2024,3,5) to Date (2024,3,31)"),
         {{4, kMarchText}}},
    };
    for (const Case& c : cases) {
        // Adds the case's label to any failure below, since all cases share the same lines.
        SCOPED_TRACE(c.what);
        const ReportRequest r = buildReportRequest(c.name, c.input, kCompany);
        EXPECT_EQ(r.reportName, c.name);
        EXPECT_EQ(r.fileName, c.file);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.formula, c.formula);
        std::map<int, QString> parameters{{1, kCompany.name}, {2, kCompany.address1}, {3, kCompany.address2}};
        // insert() keeps a key that is already there, so an extra numbered 1 to 3 would be ignored
        // without notice. Extras have to start at 4.
        parameters.insert(c.extra.begin(), c.extra.end());
        // Comparing whole maps also catches a surplus parameter: the materials case fails if a
        // period text turns up under 4.
        EXPECT_EQ(r.parameters, parameters);
        // Whatever goes into a formula must read back as the same text.
        if (r.formula) {
            // Equal text alone doesn't show that the formula is well formed, so the runtime's own
            // parser has to accept it too.
            EXPECT_NO_THROW(platform::reportrt::Formula::parse(*r.formula)) << r.formula->toStdString();
        }
    }
}

TEST(ReportRequestTest, TheTableHoldsEveryNameOnce)
{
    // A non-const copy, because removeDuplicates() edits the list in place and returns how many
    // entries it took out; 0 means every name was unique.
    QStringList names = reportNames();
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(names.removeDuplicates(), 0);
    // Every listed name must be buildable. march() supplies a full period because some reports
    // refuse to be built without one.
    for (const QString& name : names)
        EXPECT_NO_THROW(buildReportRequest(name, march(), kCompany)) << name.toStdString();
}

// Runs the formula against made-up rows instead of comparing its text, which shows that the
// doubled quote is read back as a single one.
TEST(ReportRequestTest, AQuotedNameSelectsExactlyThatName)
{
    const auto formula = platform::reportrt::Formula::parse(
        *buildReportRequest(kLaporanHarianMaterial, march("O'Neil"), kCompany).formula);
    const auto selects = [&formula](const QString& name) {
        // This date lies inside 5 to 31 March, so the date condition holds for every call and the
        // result depends on the name alone.
        const platform::db::Value out(QStringLiteral("2024-03-10 12:00:00"));
        const platform::db::Value peru(name);
        const platform::db::Value none;
        // The formula asks for its fields by name through this callback. The pointers returned
        // refer to locals of the outer lambda, which outlive the matches() call.
        return formula.matches([&](const QString& field) -> const platform::db::Value* {
            if (field.compare(u"Tbltrans_penimbangan2.TglKeluar", Qt::CaseInsensitive) == 0)
                return &out;
            if (field.compare(u"TblMst_Perusahaan.NamaPeru", Qt::CaseInsensitive) == 0)
                return &peru;
            // The formula built here names just the two fields above; any other field would read
            // as a null value.
            return &none;
        });
    };
    EXPECT_TRUE(selects(QStringLiteral("O'Neil")));
    EXPECT_TRUE(selects(QStringLiteral("o'neil"))) << "names compare without case, as in the database";
    // If the doubling survived parsing, this name would match and the real one would not.
    EXPECT_FALSE(selects(QStringLiteral("O''Neil")));
    EXPECT_FALSE(selects(QStringLiteral("ONeil")));
}

TEST(ReportRequestTest, ComboTextsAreTakenTrimmed)
{
    // Untrimmed, the padded text would differ from "[ALL]" and be turned into a condition on a
    // company of that name.
    const ReportRequest r = buildReportRequest(kLaporanHarianPerusahaan, march("  [ALL] "), kCompany);
    EXPECT_EQ(r.formula, kMarch) << "a padded [ALL] is still every company";
    const ReportRequest one = buildReportRequest(kLaporanHarianPerusahaan, march(" CV Tani Jaya "), kCompany);
    // Checks just the start, where the name stands; the date part that follows is covered by the
    // table above.
    EXPECT_TRUE(one.formula->startsWith("{TblMst_Perusahaan.NamaPeru} = ['CV Tani Jaya'] and"));
    EXPECT_EQ(one.parameters.at(5), "Laporan Penimbangan Per Perusahaan : CV Tani Jaya");
}

TEST(ReportRequestTest, UnknownNamesAndMissingPeriodsAreRefused)
{
    // Two kinds of refusal: a name not in the table, including one that differs only in case, and
    // a period report lacking a date. The last case has a valid start and a null end, so one
    // missing date is enough.
    const struct {
        QString name;
        ReportRequestInput input;
    } cases[] = {
        {QStringLiteral("Laporan Bulanan"), march()},
        {QStringLiteral("laporan harian"), march()},  // names are exact
        {kLaporanHarian, {}},
        {kLaporanKoreksi, {QDate(2024, 3, 1), QDate()}},
    };
    for (const auto& c : cases) {
        // A plain try block rather than EXPECT_THROW, because the number and description of the
        // error are checked as well.
        try {
            buildReportRequest(c.name, c.input, kCompany);
            // Reached only when the builder did not throw.
            ADD_FAILURE() << "accepted: " << c.name.toStdString();
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.number(), 5);
            // The message has to carry the requested name, so that the refused report can be told
            // from the text.
            EXPECT_TRUE(e.description().contains(c.name)) << e.description().toStdString();
        }
    }
}

TEST(ReportRequestTest, ScreensWithoutPickersHandTheirPeriodThroughReportPeriod)
{
    ReportPeriodState period;
    // The period travels as separate year, month and day numbers. 29 February exists in 2024, and
    // the end falls in another month, so mixing up the two ends or their parts would show.
    period.fromYear = 2024, period.fromMonth = 2, period.fromDay = 29;
    period.toYear = 2024, period.toMonth = 3, period.toDay = 1;
    const ReportRequestInput input = reportInputFrom(period);
    EXPECT_EQ(input.dtPickerFrom, QDate(2024, 2, 29));
    EXPECT_EQ(input.dtPickerTo, QDate(2024, 3, 1));
    EXPECT_EQ(input.cboPeru, "[ALL]");
    EXPECT_EQ(input.cboBrg, "[ALL]");
    // A period nobody filled in becomes an invalid date, which the builder refuses for reports
    // that need a period.
    EXPECT_FALSE(reportInputFrom(ReportPeriodState{}).dtPickerFrom.isValid());
}

TEST(ReportRequestTest, FormulaPiecesHaveNoLeadingZerosAndDoubledQuotes)
{
    EXPECT_EQ(formulaDate(QDate(2024, 3, 5)), "Date (2024,3,5)");
    EXPECT_EQ(formulaDate(QDate(2025, 10, 31)), "Date (2025,10,31)");
    EXPECT_EQ(formulaText(QStringLiteral("O'Neil")), "'O''Neil'");
    // Even a null text gives a pair of quotes, so the formula still holds a string literal at that
    // place.
    EXPECT_EQ(formulaText(QString()), "''");
    // Unlike formulaDate, the period text pads the day to two digits and writes the month name in
    // Indonesian.
    EXPECT_EQ(periodText(QDate(2024, 1, 9), QDate(2024, 8, 17)),
              "Periode : 09 Januari 2024 Sampai Dengan 17 Agustus 2024");
}

}  // namespace
}  // namespace vurno
