// Shared helpers of the report run time's tests.
#include "ReportTestSupport.h"

#include "platform/reportrt/Application.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace platform::reportrt::test {

namespace {

// Gives the report tests their database, their report texts and their ways of reading results.
// SetUp creates a database file in the temporary folder from this schema and adds two companies
// and two materials; the add functions and openReport use that connection, so they work only after
// SetUp. openReport writes a text to a file, opens it and attaches the connection. The functions
// at the end search a PageModel in memory, or run command line tools on a written PDF and parse
// what they print.
const char* const kSchema = R"SQL(
CREATE TABLE TblMst_Perusahaan (
    KodePeru INTEGER NOT NULL PRIMARY KEY,
    NoPeru VARCHAR(20) COLLATE NOCASE NOT NULL UNIQUE,
    NamaPeru VARCHAR(100) COLLATE NOCASE
);
CREATE TABLE TblMst_Barang (
    KodeBrg INTEGER NOT NULL PRIMARY KEY,
    NoBrg VARCHAR(20) COLLATE NOCASE NOT NULL UNIQUE,
    NamaBrg VARCHAR(100) COLLATE NOCASE
);
CREATE TABLE TblTrans_Penimbangan2 (
    NoRecord VARCHAR(8) COLLATE NOCASE NOT NULL PRIMARY KEY,
    TglMasuk VARCHAR(19),
    TglKeluar VARCHAR(19),
    NoPolisi VARCHAR(20) COLLATE NOCASE,
    Sopir VARCHAR(50) COLLATE NOCASE,
    KodePeru INTEGER REFERENCES TblMst_Perusahaan (KodePeru),
    KodeBrg INTEGER REFERENCES TblMst_Barang (KodeBrg),
    Berat1 INTEGER,
    Berat2 INTEGER,
    Clerk1 VARCHAR(50) COLLATE NOCASE,
    Clerk2 VARCHAR(50) COLLATE NOCASE
);
CREATE TABLE TblMisc_Logo (Logo BLOB, LogoSize INTEGER);
)SQL";

// {SELECTION} and {EXTRA} are filled in by dailyReportText; the other braces belong to the report.
// Each query column is aliased as Table.Field, the name by which columns, computed fields and
// selection formulas refer to it. The inner joins drop a weighing whose company or material does
// not exist. The column widths add up to 277 mm, which is the 297 mm of A4 landscape less 10 mm on
// either side, so a wider column needs a narrower one elsewhere.
const char* const kDailyReport = R"RPT(# Completed weighings, newest first.
[report]
page = A4 landscape
font = 8
parameters = 1-6
{SELECTION}

[query]
SELECT TblTrans_Penimbangan2.NoRecord AS "TblTrans_Penimbangan2.NoRecord",
       TblTrans_Penimbangan2.TglMasuk AS "TblTrans_Penimbangan2.TglMasuk",
       TblTrans_Penimbangan2.TglKeluar AS "TblTrans_Penimbangan2.TglKeluar",
       TblTrans_Penimbangan2.NoPolisi AS "TblTrans_Penimbangan2.NoPolisi",
       TblMst_Perusahaan.NamaPeru AS "TblMst_Perusahaan.NamaPeru",
       TblMst_Barang.NamaBrg AS "TblMst_Barang.NamaBrg",
       TblTrans_Penimbangan2.Berat1 AS "TblTrans_Penimbangan2.Berat1",
       TblTrans_Penimbangan2.Berat2 AS "TblTrans_Penimbangan2.Berat2",
       TblTrans_Penimbangan2.Sopir AS "TblTrans_Penimbangan2.Sopir",
       TblTrans_Penimbangan2.Clerk1 AS "TblTrans_Penimbangan2.Clerk1",
       TblTrans_Penimbangan2.Clerk2 AS "TblTrans_Penimbangan2.Clerk2"
FROM (TblTrans_Penimbangan2
INNER JOIN TblMst_Barang ON TblTrans_Penimbangan2.KodeBrg = TblMst_Barang.KodeBrg)
INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan2.KodePeru = TblMst_Perusahaan.KodePeru
ORDER BY TblTrans_Penimbangan2.NoRecord DESC

[computed]
Netto = abs(TblTrans_Penimbangan2.Berat1 - TblTrans_Penimbangan2.Berat2)

[title]
text = {?1}; size=12; bold
text = {?2}
text = {?3}
space = 2
text = {?5}; size=14; bold; align=center
text = {?4}; align=center
text = {?6}

[columns]
column = TblTrans_Penimbangan2.NoRecord; heading=No. Record; width=18; align=center
column = TblTrans_Penimbangan2.TglMasuk; heading=Masuk; width=24; format=dd/mm/yy hh:mm
column = TblTrans_Penimbangan2.TglKeluar; heading=Keluar; width=24; format=dd/mm/yy hh:mm
column = TblTrans_Penimbangan2.NoPolisi; heading=No Polisi; width=20
column = TblMst_Perusahaan.NamaPeru; heading=Perusahaan; width=40
column = TblMst_Barang.NamaBrg; heading=Material; width=35
column = TblTrans_Penimbangan2.Berat1; heading=Berat1; width=17; format=#,##0; align=right
column = TblTrans_Penimbangan2.Berat2; heading=Berat 2; width=17; format=#,##0; align=right
column = Netto; heading=Netto; width=17; format=#,##0; align=right
column = TblTrans_Penimbangan2.Sopir; heading=Sopir; width=25
column = TblTrans_Penimbangan2.Clerk1; heading=Operator 1; width=20
column = TblTrans_Penimbangan2.Clerk2; heading=Operator 2; width=20

[totals]
sums = Netto; label=Total Penimbangan : {count}; bold
{EXTRA}
)RPT";

}  // namespace

// Builds the daily report's text. An empty selection leaves a blank line in [report], and no
// selection line at all.
QString dailyReportText(const QString& selection, const QString& extra)
{
    QString text = QString::fromUtf8(kDailyReport);
    text.replace(QStringLiteral("{SELECTION}"),
                 selection.isEmpty() ? QString() : QStringLiteral("selection = ") + selection);
    // The extra text goes behind the [totals] lines, so it should begin with a section heading of
    // its own, as in "[group]\n...".
    text.replace(QStringLiteral("{EXTRA}"), extra);
    return text;
}

void ReportTest::SetUp()
{
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // database.
    ASSERT_TRUE(dir_.isValid());
    conn_.emplace(platform::db::Connection::create(dir_.filePath(QStringLiteral("dbVurno.mdb"))));
    conn_->execScript(QString::fromUtf8(kSchema));
    addCompany(1, QStringLiteral("PT Sumber Makmur"));
    addCompany(2, QStringLiteral("CV Tani Jaya"));
    addMaterial(1, QStringLiteral("Jagung"));
    addMaterial(2, QStringLiteral("Kedelai"));
}

// Writes the text as UTF-8 and returns the full path. The same name again overwrites the earlier
// file. The file is closed when f goes out of scope, so the caller can read it at once.
QString ReportTest::writeFile(const QString& name, const QString& text) const
{
    const QString path = dir_.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
    return path;
}

std::shared_ptr<Report> ReportTest::openReport(const QString& text, const QString& name)
{
    // The Application is a temporary and ends with this statement; the report lives on through its
    // shared_ptr.
    auto report = Application().OpenReport(writeFile(name, text));
    report->setDataSource(*conn_);
    return report;
}

void ReportTest::addCompany(int kodePeru, const QString& name)
{
    // NoPeru is NOT NULL and UNIQUE, so it is made from the key: 1 gives P1.
    conn_->exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (?, ?, ?)"),
                {kodePeru, QStringLiteral("P%1").arg(kodePeru), name});
}

void ReportTest::addMaterial(int kodeBrg, const QString& name)
{
    conn_->exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (?, ?, ?)"),
                {kodeBrg, QStringLiteral("M%1").arg(kodeBrg), name});
}

// Only the exit time is given; the entry time is set 3600 seconds earlier. Driver and both clerks
// are the same for every row. kodePeru and kodeBrg must be keys that exist, here 1 or 2, or the
// daily report's joins leave the row out.
void ReportTest::addWeighing(const QString& noRecord, const QDateTime& out, int berat1, int berat2, int kodePeru,
                             int kodeBrg, const QString& noPolisi)
{
    conn_->exec(
        QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, "
                       "KodePeru, KodeBrg, Berat1, Berat2, Clerk1, Clerk2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {noRecord, out.addSecs(-3600), out, noPolisi, QStringLiteral("Budi"), kodePeru, kodeBrg, berat1, berat2,
         QStringLiteral("ani"), QStringLiteral("ani")});
}

void ReportTest::addWeighings(int count)
{
    platform::db::Transaction tx(*conn_);
    const QDateTime day(QDate(2024, 3, 5), QTime(7, 0));
    // Each row differs in number, time and weight: i = 1 gives 00000001, 07:01, Berat1 10001 and
    // Netto 6001. Odd i take company and material 2, even i take 1.
    for (int i = 1; i <= count; ++i)
        addWeighing(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), day.addSecs(i * 60), 10000 + i, 4000,
                    1 + i % 2, 1 + i % 2);
    tx.commit();
}

QStringList allTexts(const PageModel& model)
{
    QStringList texts;
    for (const Page& p : model.pages)
        texts << p.textList();
    return texts;
}

// Returns the first text equal to the whole of the given one, or null. The pointer leads into
// page.texts, so it must not outlive the page or a change to its texts.
const TextItem* findText(const Page& page, const QString& text)
{
    for (const TextItem& t : page.texts)
        if (page.text(t) == text)
            return &t;
    return nullptr;
}

// Returns no pointer, so it can also be used on a page of a temporary model, as in
// run().pages.at(0).
bool pageShows(const Page& page, const QString& text)
{
    return findText(page, text) != nullptr;
}

// Asks the pdfinfo tool and returns -1 when it cannot be run, takes over 30 seconds, fails or
// prints no page count.
int pdfPageCount(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0)
        return -1;
    // MultilineOption lets ^ match at the start of any output line, not just the first; "Pages: 3"
    // gives 3.
    const auto m = QRegularExpression(QStringLiteral(R"(^Pages:\s+(\d+))"), QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace platform::reportrt::test

namespace platform::reportrt::test {

// Lists the first word of each line in the pdffonts table. A tool that fails and a PDF without
// fonts both give an empty list.
QStringList pdfFontNames(const QString& path)
{
    QProcess pdffonts;
    pdffonts.start(QStringLiteral("pdffonts"), {path});
    if (!pdffonts.waitForFinished(30000) || pdffonts.exitCode() != 0)
        return {};
    QStringList names;
    // Dropping empty parts keeps the final line break from adding an empty name.
    const QStringList lines = QString::fromUtf8(pdffonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i)  // after the heading and its underline
        names << lines[i].section(u' ', 0, 0);
    return names;
}

}  // namespace platform::reportrt::test
