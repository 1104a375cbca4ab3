// Printing a weighing's ticket from the database: the text ticket's exact bytes
// on the printer port (a file), the report path's report (selection formula and
// parameters by position) printed to a PDF printer, the setting that chooses
// between them, and every failure reported with nothing printed or changed.
#include "vurno/weighing/CetakTiket.h"

#include "CoreFixture.h"
#include "Printers.h"
#include "platform/db/Connection.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/Report.h"
#include "platform/vb/Clock.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace vurno {
namespace {

using platform::forms::vbCritical;
using platform::forms::vbInformation;
using platform::forms::vbOK;
using platform::forms::vbOKOnly;

// ESC/P: ESC "F" ESC SI, bold off and condensed on again.
#define PLAIN "\x1b\x46\x1b\x0f"

// The golden tickets of the weighings stored below (the same as the text
// ticket's own tests print), with no paper feed.
QByteArray golden(const char* name)
{
    // An assertion that returns can't stand in a function with a result, so a missing file is
    // noted and an empty text returned; the comparison with the ticket then fails too.
    QFile file(QStringLiteral(VURNO_TEST_SOURCE_DIR "/tests/vurno/weighing/golden/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

// The goldens were printed by version 1.2.3; this program prints its own.
QByteArray withProgramVersion(QByteArray ticket)
{
    // The parameter is a copy, so the replacement leaves the caller's bytes alone. For a program
    // of version 2.0.1 the text "Vurno ver.1.2.3 - " becomes "Vurno ver.2.0.1 - "; everything else
    // in the ticket stays byte for byte.
    const ProgramVersion v = programVersion();
    return ticket.replace("Vurno ver.1.2.3 - ",
                          QStringLiteral("Vurno ver.%1.%2.%3 - ").arg(v.major).arg(v.minor).arg(v.revision).toLatin1());
}

// The columns are named in full as table and field, because the selection formula refers to them
// that way. KodeTimb1 isn't printed but must be queried, or the selection would have nothing to
// compare. The title shows parameter 5 and then 1, so mixed-up positions would be seen on the
// page.
const QString kTicketReport1 =
    QStringLiteral(R"(# A ticket report for the tests: the open weighing's plate under its title.
[report]
parameters = 1-5
[query]
SELECT TblTrans_Penimbangan1.KodeTimb1 AS "TblTrans_Penimbangan1.KodeTimb1",
       TblTrans_Penimbangan1.NoPolisi AS "TblTrans_Penimbangan1.NoPolisi"
FROM TblTrans_Penimbangan1
[title]
text = {?5}
text = {?1}
[detail]
text = Plat {TblTrans_Penimbangan1.NoPolisi}
)");

// The same layout over the completed weighings, selected by NoRecord, which is text here and not a
// number.
const QString kTicketReport2 =
    QStringLiteral(R"(# A ticket report for the tests: the completed weighing's plate under its title.
[report]
parameters = 1-5
[query]
SELECT TblTrans_Penimbangan2.NoRecord AS "TblTrans_Penimbangan2.NoRecord",
       TblTrans_Penimbangan2.NoPolisi AS "TblTrans_Penimbangan2.NoPolisi"
FROM TblTrans_Penimbangan2
[title]
text = {?5}
text = {?1}
[detail]
text = Plat {TblTrans_Penimbangan2.NoPolisi}
)");

// All times of these tests lie on 15 March 2026, so a case gives just the time of day.
QDateTime at(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 3, 15), QTime(hour, minute, second));
}

// The fixture gives each test a fresh database with two weighings of each kind, a file as printer
// port, a folder with small ticket reports and a PDF printer. CetakTiket() finds all of these
// through the ScopedTicketOutput, so a test can look at both ways of printing by reading two
// files.
class CetakTiketTest : public testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        // The clock stands still at 10:30:00, after both weighing times, so a time that the ticket
        // takes from it is the same on every run.
        clock = std::make_unique<platform::vb::ScopedClock>(std::make_shared<platform::vb::FixedClock>(at(10, 30, 0)));

        // These globals are the company's lines on the ticket; in the report path they become
        // parameters 1 to 3.
        mdlGlbVar::CompanyName = QStringLiteral("PT Sarana Timbang");
        mdlGlbVar::CompanyAddress1 = QStringLiteral("Jl. Raya Industri 5");
        mdlGlbVar::CompanyAddress2 = QStringLiteral("Cikarang - Bekasi");
        // The keys 3 and 7 are written into the inserts of storeOpen() and storeCompleted(), so
        // these two rows must keep them.
        conn().exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (3, 'P3', ?)"),
                    {QStringLiteral("PT Maju Jaya")});
        conn().exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (7, 'B7', ?)"),
                    {QStringLiteral("Pasir Urug")});
        // Two open weighings and two completed ones are stored, so a selection that fails to
        // narrow gives two rows and is noticed.
        storeOpen(7, QStringLiteral("B-1234-XY"), QStringLiteral("SJ-001"), QStringLiteral("Budi Santoso"),
                  QStringLiteral("ADMIN"));
        storeOpen(8, QStringLiteral("D-55-ZZ"), QStringLiteral("SJ-002"), QStringLiteral("Asep"),
                  QStringLiteral("ADMIN"));
        storeCompleted(QStringLiteral("26000042"), QStringLiteral("B-1234-XY"), QStringLiteral("SJ-001"),
                       QStringLiteral("Budi Santoso"), QStringLiteral("OPERATOR2"));
        storeCompleted(QStringLiteral("26000043"), QStringLiteral("D-55-ZZ"), QStringLiteral("SJ-002"),
                       QStringLiteral("Asep"), QStringLiteral("OPERATOR2"));

        // A plain file stands in for the printer port. It has to exist beforehand, because a
        // missing device counts as an unreachable printer.
        port = dir.filePath(QStringLiteral("lp0"));
        QFile(port).open(QIODevice::WriteOnly);
        reports = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(reports);
        // The file names are those that openTicketReport() looks for in the folder, one for each
        // kind of ticket.
        writeFile(reports + QStringLiteral("/rpt_tiket1.rpt"), kTicketReport1.toUtf8());
        writeFile(reports + QStringLiteral("/rpt_tiket2.rpt"), kTicketReport2.toUtf8());

        pdf = dir.filePath(QStringLiteral("ticket.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // From here on tickets go to the port file, with a wait of at most half a second, or to
        // the PDF file, and never to a real printer.
        output = std::make_unique<ScopedTicketOutput>(
            TicketOutput{port, std::chrono::milliseconds(500), reports, platform::reportrt::PrintTarget::to(printer)});
    }

    void TearDown() override
    {
        // The output is released first and the clock next, the reverse of SetUp, while the base
        // fixture is still standing.
        output.reset();
        clock.reset();
        CoreFixture::TearDown();
    }

    // This is the program's own connection, so the tests see the data that CetakTiket() works on.
    // It must not be called once a test has reset the connection.
    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }

    // The company, the material and the weight of 12500 are the same for each open weighing; the
    // key, plate, note, driver and clerk tell them apart.
    void storeOpen(int kodeTimb1, const QString& plate, const QString& note, const QString& sopir, const QString& clerk)
    {
        conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, Tgl, NoPolisi, KodePeru, KodeBrg, "
                                   "Berat1, DeliveryNote, Sopir, Clerk1) VALUES (?, ?, ?, 3, 7, 12500, ?, ?, ?)"),
                    {kodeTimb1, at(8, 5, 9), plate, note, sopir, clerk});
    }
    void storeCompleted(const QString& noRecord, const QString& plate, const QString& note, const QString& sopir,
                        const QString& clerk2)
    {
        // The values are bound in the order of the columns, where Sopir comes before DeliveryNote,
        // unlike the parameters of this method. Swapping them would go unnoticed by the database,
        // as both are text. The weights are 12500 in and 4300 out, and the first clerk is ADMIN
        // throughout.
        conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, "
                                   "KodePeru, KodeBrg, DeliveryNote, Berat1, Berat2, Clerk1, Clerk2) "
                                   "VALUES (?, ?, ?, ?, ?, 3, 7, ?, 12500, 4300, 'ADMIN', ?)"),
                    {noRecord, at(8, 5, 9), at(10, 29, 45), plate, sopir, note, clerk2});
    }

    void setting(const QString& key, const QString& value)
    {
        // The setting goes into the ini file the program reads, so it must be written before
        // CetakTiket() is called. It replaces an earlier value of the same key and leaves other
        // keys alone.
        ASSERT_TRUE(WriteINI(kSettingsSection, key, value, mdlGlbVar::IniFile));
    }

    // The database is open already; the tests want the ticket keys absent.
    static void clearSettings() { writeFile(mdlGlbVar::IniFile, "[Vurno]\r\n"); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        // Opening for writing cuts an existing file to nothing, so writing no bytes to the port
        // empties it between two tickets.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        // A file that can't be opened gives "(missing)" and not an empty array, so a port that has
        // vanished isn't mistaken for one to which nothing was printed.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Every stored weighing, for checking that printing changed none.
    QStringList weighings()
    {
        // Each row becomes one string of its values joined by a bar, sorted by the first column,
        // so two calls give equal lists as long as no stored value has changed.
        QStringList rows;
        for (const char* table : {"TblTrans_Penimbangan1", "TblTrans_Penimbangan2"})
            for (const platform::db::Row& row :
                 conn().select(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)))) {
                QStringList values;
                // NULL is written as <null>, so a field changed from NULL to empty text, or back,
                // shows up as a difference.
                for (int i = 0; i < row.size(); ++i)
                    values << (row.at(i).isNull() ? QStringLiteral("<null>") : row.at(i).toString());
                rows << values.join(u'|');
            }
        return rows;
    }

    // The one box shown (answered with OK), checked to be a "Pesan" box with these words.
    void expectOneBox(const QString& words, int style)
    {
        expectBoxesSettled();  // a test may clear the boxes afterwards, forgetting an unplanned one
        // This must stop the helper when no box was shown, because the lines below read the last
        // one.
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, style);
        EXPECT_TRUE(boxes->last().prompt.contains(words)) << boxes->last().prompt.toStdString();
    }

    // A file that doesn't exist has size 0, so a missing PDF and an empty one both count as not
    // printed. The file information is built anew for each call and can't be out of date.
    bool printed() const { return QFileInfo(pdf).size() > 0; }

    std::unique_ptr<platform::vb::ScopedClock> clock;
    QString port;
    QString reports;
    QString pdf;
    // The printer is a member because the output set up in SetUp goes on using it for the whole
    // test.
    QPrinter printer{QPrinter::HighResolution};
    // Declared after the printer and so destroyed before it, should TearDown not have released it
    // already.
    std::unique_ptr<ScopedTicketOutput> output;
};

TEST_F(CetakTiketTest, TextTicketsAreTheGoldenBytesWithTheirPaperFeed)
{
    // The expected count of blank lines follows from jaraktiket, with 10 when the key is absent.
    // The completed ticket feeds three lines fewer: 10 gives 7 and " 5 " gives 2, while 2 would
    // give minus one and so feeds none. The word "tidak" isn't a number and counts as 0.
    const struct {
        const char* key;
        int kind;
        const char* jaraktiket;  // nullptr: absent
        const char* golden;
        int blankLines;
    } cases[] = {
        {"7", kFirstWeighingTicket, nullptr, "tiket_timbang_pertama.txt", 10},
        {"7", kFirstWeighingTicket, "2", "tiket_timbang_pertama.txt", 2},
        {"26000042", kCompletedTicket, nullptr, "tiket_penimbangan.txt", 7},
        {"26000042", kCompletedTicket, "2", "tiket_penimbangan.txt", 0},
        {"26000042", kCompletedTicket, " 5 ", "tiket_penimbangan.txt", 2},
        {"7", kFirstWeighingTicket, "tidak", "tiket_timbang_pertama.txt", 0},
        // Too large to read: at most 1000 lines, never the program's end.
        {"7", kFirstWeighingTicket, "1e999", "tiket_timbang_pertama.txt", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.golden) + ", jaraktiket " + (c.jaraktiket ? c.jaraktiket : "absent"));
        // The settings start empty in each pass, or a jaraktiket from the case before would still
        // apply where the key should be absent.
        clearSettings();
        setting(QStringLiteral("cetakTiketDraft"), QStringLiteral("1"));
        if (c.jaraktiket)
            setting(QStringLiteral("jaraktiket"), QString::fromLatin1(c.jaraktiket));
        // The port file is emptied first, so the bytes read afterwards are this ticket's alone.
        writeFile(port, {});

        EXPECT_TRUE(CetakTiket(QString::fromLatin1(c.key), c.kind, nullptr, QString()));

        // The whole file is compared, not just parts of it, so a stray byte before, inside or
        // after the ticket fails, as does one blank line too many.
        EXPECT_EQ(readFile(port), withProgramVersion(golden(c.golden)) + QByteArray("\r\n").repeated(c.blankLines));
        EXPECT_TRUE(boxes->shown().empty());
        // The text path must not print the report as well.
        EXPECT_FALSE(printed());
    }
}

TEST_F(CetakTiketTest, NullFieldsAndAMissingCompanyPrintADashAndAnEmptyNoteNothing)
{
    setting(QStringLiteral("cetakTiketDraft"), QStringLiteral("1"));
    // Every optional field of the open weighing becomes NULL, and with KodePeru also the link to
    // the company. KodeBrg stays, so the material's name must still be found: a missing company
    // may not cost the whole row.
    conn().exec(
        QStringLiteral("UPDATE TblTrans_Penimbangan1 SET NoPolisi = NULL, DeliveryNote = NULL, Sopir = NULL, "
                       "Clerk1 = NULL, Tgl = NULL, KodePeru = NULL WHERE KodeTimb1 = 7"));
    // Here the note is empty text while the others are NULL, which separates the two cases: NULL
    // prints a dash, an empty note prints nothing after its colon.
    conn().exec(
        QStringLiteral("UPDATE TblTrans_Penimbangan2 SET DeliveryNote = '', Sopir = NULL, Clerk2 = NULL, "
                       "TglKeluar = NULL WHERE NoRecord = '26000042'"));

    ASSERT_TRUE(CetakTiket(QStringLiteral("7"), kFirstWeighingTicket, nullptr, QString()));
    const QByteArray first = readFile(port);
    // The line breaks around each text pin down the whole line, so a dash followed by something
    // else wouldn't pass. In the last line the dashes stand for driver and clerk.
    for (const char* line : {"\r\nNo Polisi : -" PLAIN "\r\n", "\r\nTgl/Jam Masuk  : -\r\n",
                             "\r\nPerusahaan     : -\r\n", "\r\nMaterial       : Pasir Urug\r\n",
                             "\r\nKeterangan     : -\r\n", "\r\n(-)                           (-)\r\n"})
        EXPECT_TRUE(first.contains(line)) << line;

    // The first ticket is cleared away, or its lines could satisfy the checks for the second.
    writeFile(port, {});
    ASSERT_TRUE(CetakTiket(QStringLiteral("26000042"), kCompletedTicket, nullptr, QString()));
    const QByteArray completed = readFile(port);
    for (const char* line : {"\r\nTgl/Jam Masuk  : 15/03/2026 08:05:09\r\n", "\r\nTgl/Jam Keluar : -\r\n",
                             "\r\nKeterangan     : \r\n", "\r\n(-)                           (-)\r\n"})
        EXPECT_TRUE(completed.contains(line)) << line;
}

TEST_F(CetakTiketTest, TheSettingChoosesTextOnlyForOne)
{
    // The setting is read as a number and compared with one, so " 1 " and "1.0" choose text as "1"
    // does. A 2, a word, an empty value, no value and a number too large to read all lead to the
    // report.
    const struct {
        const char* value;  // nullptr: absent
        bool text;
    } cases[] = {
        {nullptr, false}, {"0", false},  {"", false},   {"2", false},     {"tidak", false},
        {"1", true},      {" 1 ", true}, {"1.0", true}, {"1e999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        clearSettings();
        if (c.value)
            setting(QStringLiteral("cetakTiketDraft"), QString::fromLatin1(c.value));
        // Both outputs are cleared, because the checks below ask which of the two this pass has
        // filled.
        writeFile(port, {});
        QFile::remove(pdf);

        EXPECT_TRUE(CetakTiket(QStringLiteral("26000042"), kCompletedTicket, nullptr, QString()));

        // The two checks together say that exactly one way was taken: where the port has bytes
        // there is no PDF, and the other way round.
        EXPECT_EQ(!readFile(port).isEmpty(), c.text);
        EXPECT_EQ(printed(), !c.text);
        EXPECT_TRUE(boxes->shown().empty());
    }
}

TEST_F(CetakTiketTest, TheTicketReportGetsItsSelectionAndParametersByPosition)
{
    const ProgramVersion v = programVersion();
    // The report's version text is built differently from the text ticket's: "Vurno. Ver-" before
    // the numbers and nothing after them.
    const QString version = QStringLiteral("Vurno. Ver-%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
    // The titles with a suffix hold two blanks because the title itself ends in one and the suffix
    // begins with another. The key of an open weighing stands bare in the formula, that of a
    // completed one in quotes. The last case passes a plain 3 as its kind and still expects the
    // completed ticket. The formulas write kodeTimb1 and norecord where the test reports have
    // KodeTimb1 and NoRecord, so field names have to match without regard to case.
    const struct {
        const char* key;
        int kind;
        const char* suffix;
        const char* file;
        const char* formula;
        const char* title;
        const char* plate;
    } cases[] = {
        {"7", kFirstWeighingTicket, " (Cetak Ulang)", "rpt_tiket1.rpt", "{TblTrans_Penimbangan1.kodeTimb1} = 7",
         "Tiket Timbang Pertama  (Cetak Ulang)", "Plat B-1234-XY"},
        {"8", kFirstWeighingTicket, "", "rpt_tiket1.rpt", "{TblTrans_Penimbangan1.kodeTimb1} = 8",
         "Tiket Timbang Pertama ", "Plat D-55-ZZ"},
        {"26000043", kCompletedTicket, " (Cetak Ulang)", "rpt_tiket2.rpt",
         "{TblTrans_Penimbangan2.norecord} = '26000043'", "Tiket Penimbangan  (Cetak Ulang)", "Plat D-55-ZZ"},
        {"26000042", 3, "", "rpt_tiket2.rpt", "{TblTrans_Penimbangan2.norecord} = '26000042'", "Tiket Penimbangan ",
         "Plat B-1234-XY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // The report is opened but not printed, so its formula and parameters can be read
        // directly, independent of the settings and the printer.
        const auto ticket =
            openTicketReport(reports, QString::fromLatin1(c.key), c.kind, QString::fromLatin1(c.suffix), conn());
        EXPECT_EQ(ticket->path(), reports + u'/' + QLatin1String(c.file));
        EXPECT_EQ(ticket->recordSelectionFormula(), QString::fromLatin1(c.formula));
        // Parameters count from 1: the company's three lines, the version, and the title as the
        // fifth.
        EXPECT_EQ(ticket->parameter(5), QString::fromLatin1(c.title));
        EXPECT_EQ(ticket->parameter(1), QStringLiteral("PT Sarana Timbang"));
        EXPECT_EQ(ticket->parameter(2), QStringLiteral("Jl. Raya Industri 5"));
        EXPECT_EQ(ticket->parameter(3), QStringLiteral("Cikarang - Bekasi"));
        EXPECT_EQ(ticket->parameter(4), version);

        // The selection picks this weighing alone out of the two stored.
        const platform::reportrt::PageModel pages = ticket->run();
        // Of the two weighings stored in the table one must remain. The plate checked below shows
        // that it is the right one, as each plate differs from its neighbour's.
        EXPECT_EQ(pages.rowCount, 1);
        // This has to hold before the first page is read.
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_TRUE(pages.pages[0].textList().contains(QString::fromLatin1(c.plate)));
        EXPECT_TRUE(pages.pages[0].textList().contains(QStringLiteral("PT Sarana Timbang")));
    }
}

TEST_F(CetakTiketTest, KeysAreNeverPastedIntoTheFormulaAsCode)
{
    // An open weighing's key must be a number as a whole: " 7 " is trimmed to 7, while "7 or 1 =
    // 1" gives no formula at all. A completed weighing's key is text, so it is trimmed, put in
    // quotes and its own quotes are doubled: 26'0 becomes '26''0'.
    const struct {
        const char* key;
        int kind;
        const char* formula;  // nullptr: no formula (no such weighing)
    } cases[] = {
        {" 7 ", kFirstWeighingTicket, "{TblTrans_Penimbangan1.kodeTimb1} = 7"},
        {"7 or 1 = 1", kFirstWeighingTicket, nullptr},
        {"", kFirstWeighingTicket, nullptr},
        {"abc", kFirstWeighingTicket, nullptr},
        {"26'0 or '1' = '1", kCompletedTicket, "{TblTrans_Penimbangan2.norecord} = '26''0 or ''1'' = ''1'"},
        {" 26000042 ", kCompletedTicket, "{TblTrans_Penimbangan2.norecord} = '26000042'"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> formula = ticketSelectionFormula(QString::fromLatin1(c.key), c.kind);
        // This compares whether there is a formula with whether one is expected, and it stops the
        // test before an absent one could be read.
        ASSERT_EQ(formula.has_value(), c.formula != nullptr) << c.key;
        if (!formula)
            continue;
        EXPECT_EQ(*formula, QString::fromLatin1(c.formula));
        // One field and one value: the key stays a single value of the formula.
        EXPECT_EQ(platform::reportrt::Formula::parse(*formula).fields().size(), 1) << c.key;
    }
}

TEST_F(CetakTiketTest, TheReportPathPrintsWithoutAPromptAndLeavesTheProgramsReportAlone)
{
    // No cetakTiketDraft is set here, so the ticket takes the report path.
    EXPECT_TRUE(CetakTiket(QStringLiteral("7"), kFirstWeighingTicket, nullptr, QStringLiteral(" (Cetak Ulang)")));

    EXPECT_TRUE(printed());
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(readFile(port), QByteArray());
    // The ticket's report is an object of its own. These globals belong to the report viewer and
    // must not be touched by a ticket printed beside it.
    EXPECT_EQ(mdlGlbVar::ReportDoc, nullptr);
    EXPECT_EQ(mdlGlbVar::OrvexApp, nullptr);
}

TEST_F(CetakTiketTest, AKeyWithoutWeighingIsReportedAndNothingPrints)
{
    // The same kinds of bad key are tried on both paths, text ("1") and report ("0"), since each
    // looks up the weighing in its own way but has to give the same message.
    const struct {
        const char* draft;
        const char* key;
        int kind;
        const char* words;
    } cases[] = {
        {"1", "99", kFirstWeighingTicket, "Data timbang pertama dengan kode 99 tidak ditemukan"},
        {"1", "7 OR 1=1", kFirstWeighingTicket, "tidak ditemukan"},
        {"1", "26009999", kCompletedTicket, "Data penimbangan dengan No Record 26009999 tidak ditemukan"},
        {"1", "x' OR '1'='1", kCompletedTicket, "tidak ditemukan"},
        {"0", "99", kFirstWeighingTicket, "Data timbang pertama dengan kode 99 tidak ditemukan"},
        {"0", "7 OR 1=1", kFirstWeighingTicket, "tidak ditemukan"},
        {"0", "26009999", kCompletedTicket, "Data penimbangan dengan No Record 26009999 tidak ditemukan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ", cetakTiketDraft " + c.draft);
        // The key is written anew in each pass and replaces the value before it, so the settings
        // needn't be cleared here.
        setting(QStringLiteral("cetakTiketDraft"), QString::fromLatin1(c.draft));
        // Clearing the boxes lets the count in expectOneBox() start at zero, and the answer must
        // be ready before the call, because the box opens inside it.
        boxes->clear();
        boxes->answer(vbOK);

        EXPECT_FALSE(CetakTiket(QString::fromLatin1(c.key), c.kind, nullptr, QString()));

        // A weighing that can't be found is shown as information; the failures of printer, report
        // file and database below are critical.
        expectOneBox(QString::fromLatin1(c.words), vbOKOnly | vbInformation);
        EXPECT_EQ(readFile(port), QByteArray());
        EXPECT_FALSE(printed());
    }
}

TEST_F(CetakTiketTest, AnUnreachablePrinterIsReportedAndTheWeighingStaysAsStored)
{
    setting(QStringLiteral("cetakTiketDraft"), QStringLiteral("1"));
    // The stored rows are taken down before the first attempt and compared after each one, so a
    // change made on the failing path is noticed.
    const QStringList before = weighings();
    const QString fifo = dir.filePath(QStringLiteral("offline"));
    // Opening a FIFO for writing while nobody reads it either waits or fails, which is how a
    // printer that doesn't respond is imitated. The wait of 200 milliseconds given below bounds
    // the attempt.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A missing device, a missing folder, and a printer that is there but not
    // listening (a FIFO without reader).
    for (const QString& device : {dir.filePath(QStringLiteral("lp9")), dir.filePath(QStringLiteral("usb/lp0")), fifo}) {
        SCOPED_TRACE(device.toStdString());
        boxes->clear();
        boxes->answer(vbOK);
        // This output takes the place of the fixture's for one pass. It names no print target, as
        // the text path has no use for one.
        ScopedTicketOutput offline(TicketOutput{device, std::chrono::milliseconds(200), reports, {}});

        EXPECT_FALSE(CetakTiket(QStringLiteral("26000042"), kCompletedTicket, nullptr, QString()));

        expectOneBox(QStringLiteral("Printer tiket (Lpt1) tidak dapat dipakai. Tiket tidak dicetak."),
                     vbOKOnly | vbCritical);
        // The message also names the device, so the user can see which port was tried.
        EXPECT_TRUE(boxes->last().prompt.contains(device));
        EXPECT_EQ(weighings(), before);
    }
    // Opening a missing device for writing must not create it: a plain file of that name would
    // swallow the tickets from then on and look like a working printer.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("lp9"))));
}

TEST_F(CetakTiketTest, AMissingReportFileIsReported)
{
    // The other report file stays, so the failure concerns just the kind of ticket that is asked
    // for.
    QFile::remove(reports + QStringLiteral("/rpt_tiket2.rpt"));
    const QStringList before = weighings();
    boxes->answer(vbOK);

    EXPECT_FALSE(CetakTiket(QStringLiteral("26000042"), kCompletedTicket, nullptr, QString()));

    // The full path is in the message, which shows where the file was looked for.
    expectOneBox(QStringLiteral("File laporan tiket \"%1\" tidak ditemukan").arg(reports + "/rpt_tiket2.rpt"),
                 vbOKOnly | vbCritical);
    EXPECT_FALSE(printed());
    EXPECT_EQ(weighings(), before);
}

TEST_F(CetakTiketTest, AReportThatCannotPrintIsReported)
{
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);  // a PDF printer without a file cannot print
    // Port and report folder are good here, so the failure can come from the print target alone.
    // The report is found and filled before the printer turns out to be unusable.
    ScopedTicketOutput broken(
        TicketOutput{port, std::chrono::milliseconds(200), reports, platform::reportrt::PrintTarget::to(nowhere)});
    boxes->answer(vbOK);

    EXPECT_FALSE(CetakTiket(QStringLiteral("26000042"), kCompletedTicket, nullptr, QString()));

    expectOneBox(QStringLiteral("Printer tidak tersedia. Tiket tidak dicetak."), vbOKOnly | vbCritical);
}

TEST_F(CetakTiketTest, WithoutADatabaseNothingPrints)
{
    setting(QStringLiteral("cetakTiketDraft"), QStringLiteral("1"));
    // From here on conn() would follow a null pointer, so this test reads nothing from the
    // database after the call.
    mdlGlbVar::Conn.reset();
    boxes->answer(vbOK);

    EXPECT_FALSE(CetakTiket(QStringLiteral("7"), kFirstWeighingTicket, nullptr, QString()));

    // Just the closing sentence is checked, the one that tells the user the outcome.
    expectOneBox(QStringLiteral("Tiket tidak dicetak."), vbOKOnly | vbCritical);
    EXPECT_EQ(readFile(port), QByteArray());
}

// The ticket reports the program installs take this formula and these parameters.
TEST_F(CetakTiketTest, TheInstalledTicketReportsTakeTheSelectionAndParameters)
{
    // These are the report files in the source tree, not the small ones written by SetUp, so a
    // change to their query or parameters is tested against the same stored weighings.
    const QString installed = QStringLiteral(VURNO_TEST_SOURCE_DIR "/vurno/reports/rpt");
    for (int kind : {kFirstWeighingTicket, kCompletedTicket}) {
        // The skip leaves the whole test, so if either file is absent the test counts as skipped,
        // even when the other kind has already been checked.
        if (!QFileInfo::exists(QDir(installed).filePath(ticketReportFileName(kind))))
            GTEST_SKIP() << "the ticket report files are not in " << installed.toStdString() << " yet";
        // Each kind gets a key of its own table: a number for the open weighing, a record number
        // for the completed one.
        const QString key = kind == kFirstWeighingTicket ? QStringLiteral("7") : QStringLiteral("26000042");
        const auto ticket = openTicketReport(installed, key, kind, QString(), conn());
        const platform::reportrt::PageModel pages = ticket->run();
        // One row out of two stored shows that the installed report has the field the formula
        // names and that the selection is applied to it.
        EXPECT_EQ(pages.rowCount, 1) << kind;
        EXPECT_FALSE(pages.noRows) << kind;
    }
}

}  // namespace
}  // namespace vurno
