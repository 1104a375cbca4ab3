// Reading report definition files: what a valid file gives, and every kind
// of fault refused at open with the file and the line named.
#include "ReportTestSupport.h"

#include "platform/reportrt/Application.h"
#include "platform/reportrt/DefinitionFile.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/ReportErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::reportrt::test {
namespace {

// Checks the reading of report definitions from both ends: valid texts are compared piece by piece
// with the Definition they give, and broken ones must raise a numbered error whose message names
// the file and, where one line is to blame, that line. Text goes to the parser directly through
// parseDefinition, or from disk through readDefinitionFile and Application().OpenReport. Many
// tests break or extend the same small report, kMaterials, so their expected line numbers depend
// on its nine lines. Tests that run a report add their weighings first, because an arithmetic
// overflow shows only during the run.
class DefinitionFileTest : public ReportTest {};

// The smallest valid report; the table below breaks it one way at a time.
const char* const kMaterials = R"RPT([report]
parameters = 1-3
[query]
SELECT TblMst_Barang.NoBrg AS "TblMst_Barang.NoBrg",
       TblMst_Barang.NamaBrg AS "TblMst_Barang.NamaBrg"
FROM TblMst_Barang ORDER BY TblMst_Barang.NamaBrg
[columns]
column = TblMst_Barang.NoBrg; heading=Kode; width=25
column = TblMst_Barang.NamaBrg; heading=Nama; width=60
)RPT";

TEST_F(DefinitionFileTest, ReadsEverySectionOfTheDailyReport)
{
    const Definition d = readDefinitionFile(writeFile(QStringLiteral("rpt_harian.rpt"), dailyReportText()));
    EXPECT_EQ(d.orientation, QPageLayout::Landscape);
    // In landscape the width is the long side of the sheet, 297 mm for A4. The tolerance allows
    // for a page size that is not held in exact millimetres.
    EXPECT_NEAR(d.pageSizeMm().width(), 297, 0.5);
    EXPECT_EQ(d.parameters, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d.queryFields.size(), 11);
    EXPECT_EQ(d.queryFields.first(), QStringLiteral("TblTrans_Penimbangan2.NoRecord"));
    ASSERT_EQ(d.computed.size(), 1u);
    EXPECT_EQ(d.slotOf(QStringLiteral("netto")), 11) << "computed fields follow the query's, found without case";
    EXPECT_EQ(d.slotOf(QStringLiteral("tbltrans_penimbangan2.berat1")), 6);
    // An unknown name gives -1 instead of an error, so a caller has to test the slot before using
    // it as an index.
    EXPECT_EQ(d.slotOf(QStringLiteral("TblTrans_Penimbangan2.Nope")), -1);
    ASSERT_EQ(d.columns.size(), 12u);
    // Column 8 shows the computed field. The eleven query fields hold slots 0 to 10, so the first
    // computed one gets 11; selecting another field in the daily report would shift this slot and
    // the counts above.
    EXPECT_EQ(d.columns[8].slot, 11);
    EXPECT_EQ(d.columns[8].format.kind(), ValueFormat::Kind::Number);
    EXPECT_EQ(d.columns[1].format.kind(), ValueFormat::Kind::Date);
    EXPECT_EQ(d.columns[0].align, Align::Center);
    EXPECT_EQ(d.title.size(), 7u);
    EXPECT_EQ(d.totals.size(), 1u);
    EXPECT_EQ(d.footer.size(), 1u) << "a file without [footer] gets the page numbers";
    EXPECT_TRUE(d.selection.isEmpty());
}

TEST_F(DefinitionFileTest, MissingFileOrFolderNamesThePath)
{
    const QString missing = pathOf(QStringLiteral("rpt_tidakada.rpt"));
    // expectVbError hands back the text of the error it caught, so a test can check first the
    // number and then the wording.
    const QString text = expectVbError(err::CannotOpenReport, [&] { Application().OpenReport(missing); });
    EXPECT_TRUE(text.contains(missing)) << text.toStdString();

    // A folder exists but cannot be read as a file; it must give the same error number as a
    // missing file.
    expectVbError(err::CannotOpenReport, [&] { Application().OpenReport(dir_.path()); });
}

TEST_F(DefinitionFileTest, UnreadableFileIsRefused)
{
    const QString locked = writeFile(QStringLiteral("locked.rpt"), QString::fromUtf8(kMaterials));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Clearing the permissions does not stop every account: an administrator may still read the
    // file. The trial open finds that out and skips the test, which would otherwise fail for a
    // reason that has nothing to do with the reader.
    if (QFile(locked).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    expectVbError(err::CannotOpenReport, [&] { Application().OpenReport(locked); });
}

TEST_F(DefinitionFileTest, FileThatIsNoDefinitionIsRefused)
{
    QFile f(pathOf(QStringLiteral("binary.rpt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is passed because the data ends in zero bytes; built from the bare literal, the
    // QByteArray would stop at the first of them.
    f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00\x00", 11));
    f.close();
    // The file opens without trouble, so the error is InvalidReport and not CannotOpenReport: the
    // first number is for content, the second for access.
    const QString text = expectVbError(err::InvalidReport, [&] { Application().OpenReport(f.fileName()); });
    EXPECT_TRUE(text.contains(f.fileName())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("line 1"))) << text.toStdString();

    // A file without any text can be opened too, and therefore counts as an invalid report, not as
    // one that cannot be opened.
    expectVbError(err::InvalidReport, [&] { Application().OpenReport(writeFile(QStringLiteral("empty.rpt"), {})); });
}

// One way to break kMaterials and the complaint it must cause. The first occurrence of `replace`
// gives way to `with`; `what` only labels a failure in the test output.
struct BadFile {
    const char* what;
    const char* replace;  // a line of kMaterials, or "" to append
    const char* with;
    // Counted from 1 in the text after the change, not in kMaterials itself.
    int line;
    // A fragment of the message, enough to tell this fault from the others without fixing the
    // whole wording.
    const char* says;
};

TEST_F(DefinitionFileTest, EachFaultNamesFileAndLine)
{
    const BadFile cases[] = {
        {"text before any section", "[report]\n", "hello\n[report]\n", 1, "begins with a section"},
        {"unknown section", "[columns]\n", "[kolom]\n", 7, "no section [kolom]"},
        {"unknown setting", "parameters = 1-3\n", "parameters = 1-3\npages = A4\n", 3, "no setting \"pages\""},
        {"unknown paper", "parameters = 1-3\n", "page = A3 landscape\n", 2, "\"a3\" is not a page"},
        {"parameter range backwards", "parameters = 1-3\n", "parameters = 3-1\n", 2, "from 1 to 99"},
        {"same setting twice", "parameters = 1-3\n", "parameters = 1-3\nparameters = 1\n", 3, "given twice"},
        {"column of an unknown field", "width=25\n", "width=25\ncolumn = TblMst_Barang.Harga; width=10\n", 9,
         "no field \"TblMst_Barang.Harga\""},
        {"column without width", "heading=Kode; width=25\n", "heading=Kode\n", 8, "needs a width"},
        {"misspelt attribute", "heading=Kode; width=25\n", "heading=Kode; widht=25\n", 8, "no attribute \"widht\""},
        {"flag with a value", "heading=Kode; width=25\n", "heading=Kode; width=25; bold=yes\n", 8, "without \"=\""},
        {"bad alignment", "heading=Kode; width=25\n", "heading=Kode; width=25; align=middle\n", 8, "not an alignment"},
        {"unknown format", "heading=Kode; width=25\n", "heading=Kode; width=25; format=qq.zz\n", 8, "qq.zz"},
        {"columns wider than the page", "width=60\n", "width=260\n", 7, "the page holds 190.0 mm"},
        {"undeclared parameter in a text", "", "[title]\ntext = {?4}; bold\n", 11, "{?4}"},
        {"page number outside the page furniture", "", "[totals]\ntext = {page}\n", 11, "{page}"},
        {"field in the page header", "", "[header]\ntext = {TblMst_Barang.NoBrg}\n", 11, "fields belong"},
        {"count outside a footer", "", "[title]\ntext = {count}\n", 11, "{count}"},
        {"unclosed place", "", "[title]\ntext = {?1\n", 11, "\"}\" is missing"},
        {"selection syntax", "parameters = 1-3\n", "parameters = 1-3\nselection = {TblMst_Barang.NamaBrg} = = 'x'\n", 3,
         "selection formula is not valid"},
        {"selection of an unknown field", "parameters = 1-3\n",
         "parameters = 1-3\nselection = {TblMst_Barang.Harga} = 1\n", 3, "{TblMst_Barang.Harga}"},
        {"sort of an unknown field", "parameters = 1-3\n", "parameters = 1-3\nsort = Harga desc\n", 3,
         "no field \"Harga\""},
        {"computed field with a fault", "", "[computed]\nDouble = TblMst_Barang.NoBrg *\n", 11, "value is missing"},
        {"computed field of an unknown field", "", "[computed]\nHarga = TblMst_Barang.Harga * 2\n", 11,
         "no field \"TblMst_Barang.Harga\""},
        {"sums of a field without column", "", "[computed]\nDua = 2\n[totals]\nsums = Dua\n", 13, "has none"},
        {"query without full names",
         " AS \"TblMst_Barang.NoBrg\",\n       TblMst_Barang.NamaBrg AS \"TblMst_Barang.NamaBrg\"\n",
         ",\n       TblMst_Barang.NamaBrg\n", 3, "AS \"Table.Field\""},
        {"section twice", "", "[columns]\ncolumn = TblMst_Barang.NoBrg; width=5\n", 10, "given twice"},
        {"\"more\" without a line", "", "[title]\nmore = x\n", 11, "follows a text line"},
        {"text past the right margin", "", "[title]\ntext = x; x=150; width=50\n", 11, "past the right margin"},
        {"not a key-value line", "", "[title]\nthis is free text\n", 11, "not a \"key = value\" line"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = QString::fromUtf8(kMaterials);
        if (*c.replace) {
            // Guards the table against edits of kMaterials: if the text to replace is gone,
            // indexOf would give -1 and the case would no longer test the fault it describes.
            ASSERT_TRUE(text.contains(QString::fromUtf8(c.replace)));
            // Replacing by position changes the first occurrence only, while QString's replace by
            // text would change all of them. The byte length from strlen equals the length in
            // characters only as long as the `replace` strings stay plain ASCII.
            text.replace(text.indexOf(QString::fromUtf8(c.replace)), qsizetype(strlen(c.replace)),
                         QString::fromUtf8(c.with));
        } else {
            text += QString::fromUtf8(c.with);
        }
        const QString path = writeFile(QStringLiteral("bad.rpt"), text);
        const QString message = expectVbError(err::InvalidReport, [&] { Application().OpenReport(path); });
        EXPECT_TRUE(message.contains(QStringLiteral("\"%1\", line %2:").arg(path).arg(c.line)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
    }
}

TEST_F(DefinitionFileTest, MissingPartsNameTheFile)
{
    // Here something is absent or two sections exclude each other, so there is no single line to
    // expect and only the path and the reason are checked. The last case has both [columns] and
    // [detail], of which a report takes exactly one.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"[report]\nfont = 9\n", "no [query] section"},
        {"[query]\nSELECT 1 AS \"X.Y\"\n", "neither [columns] nor [detail]"},
        {"[query]\nSELECT 1 AS \"X.Y\"\n[columns]\ncolumn = X.Y; width=5\n[detail]\ntext = {X.Y}\n", "not both"},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(QStringLiteral("part.rpt"), QString::fromUtf8(c.text));
        const QString message = expectVbError(err::InvalidReport, [&] { Application().OpenReport(path); });
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
    }
}

TEST_F(DefinitionFileTest, ParameterListsAndRanges)
{
    // Ranges are expanded and the result is in ascending order whatever the order in the file:
    // "1-3, 5" gives 1, 2, 3, 5 and "5, 1" gives 1, 5.
    const struct {
        const char* declared;
        std::vector<int> positions;
    } cases[] = {
        {"1-6", {1, 2, 3, 4, 5, 6}}, {"1, 2, 3", {1, 2, 3}}, {"1-3, 5", {1, 2, 3, 5}}, {"5, 1", {1, 5}}, {"4", {4}},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(kMaterials);
        text.replace(QStringLiteral("parameters = 1-3"),
                     QStringLiteral("parameters = ") + QString::fromUtf8(c.declared));
        EXPECT_EQ(parseDefinition(text, QStringLiteral("p.rpt")).parameters, c.positions) << c.declared;
    }
}

// The example in the format's description is a working report.
TEST_F(DefinitionFileTest, DocumentedExampleRuns)
{
    // Reads the header from the source tree, so this test needs the sources at hand when it runs.
    // The macro has to be a string literal, since it is joined to the rest of the path at compile
    // time.
    QFile header(QStringLiteral(VURNO_SOURCE_DIR "/platform/reportrt/DefinitionFile.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly)) << header.fileName().toStdString();
    const QString comment = QString::fromUtf8(header.readAll());
    const qsizetype from = comment.indexOf(QStringLiteral("// EXAMPLE"));
    const qsizetype to = comment.indexOf(QStringLiteral("#pragma once"));
    ASSERT_GT(from, 0);
    QStringList lines = comment.mid(from, to - from).split(u'\n').mid(1);
    // Each line loses the comment sign and five spaces, seven characters in all, so the example
    // must keep that indent. A bare "//" is shorter than that and simply becomes an empty line.
    for (QString& line : lines)
        line = line.mid(7);  // "//     "
    const QString example = lines.join(u'\n');

    // The net weights are 12500 - 4300 = 8200 and, with the larger weight second, 10000 - 3000 =
    // 7000. Together they make the 15,200 expected below; a signed difference would give 1,200.
    addWeighing(QStringLiteral("00000001"), QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 12500, 4300, 1);
    addWeighing(QStringLiteral("00000002"), QDateTime(QDate(2024, 3, 5), QTime(9, 5)), 3000, 10000, 2);
    auto report = openReport(example);
    report->setParameter(5, QStringLiteral("Laporan Harian"));
    const QStringList texts = allTexts(report->run());
    EXPECT_TRUE(texts.contains(QStringLiteral("Laporan Harian")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Perusahaan : CV Tani Jaya")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Penimbangan : 2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("15,200")));
}

TEST_F(DefinitionFileTest, CommentsLineEndingsAndEscapedSemicolons)
{
    // Packs several liberties into one text: Windows line ends, comment lines with and without
    // indent, one of them inside the query, section and attribute names in mixed case, and ";;"
    // standing for a semicolon within a value.
    const QString text = QStringLiteral(
        "# materials\r\n[report]\r\n  # indented comment\r\nfont = 9\r\n[query]\r\n# not SQL\r\n"
        "SELECT TblMst_Barang.NoBrg AS \"TblMst_Barang.NoBrg\"\r\nFROM TblMst_Barang\r\n\r\n"
        "[Columns]\r\nCOLUMN = TblMst_Barang.NoBrg; heading=Kode;; Nomor; WIDTH=25; Align=Right\r\n");
    const Definition d = parseDefinition(text, QStringLiteral("c.rpt"));
    // The comment line and the trailing blank line are gone from the query, and its line ends are
    // plain "\n".
    EXPECT_EQ(d.query, QStringLiteral("SELECT TblMst_Barang.NoBrg AS \"TblMst_Barang.NoBrg\"\nFROM TblMst_Barang"));
    EXPECT_DOUBLE_EQ(d.fontSizePt, 9);
    ASSERT_EQ(d.columns.size(), 1u);
    EXPECT_EQ(d.columns[0].heading, QStringLiteral("Kode; Nomor"));
    EXPECT_DOUBLE_EQ(d.columns[0].widthMm, 25);
    EXPECT_EQ(d.columns[0].align, Align::Right);

    // A file saved with a byte order mark, as some editors do.
    QFile marked(pathOf(QStringLiteral("bom.rpt")));
    ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
    // Written as raw bytes ahead of the text. If the reader left the mark in place, it would stand
    // before "[report]" and the file would no longer begin with a section.
    marked.write("\xEF\xBB\xBF");
    marked.write(kMaterials);
    marked.close();
    EXPECT_EQ(readDefinitionFile(marked.fileName()).columns.size(), 2u);
}

// The 1-based line of the first line of `text` that starts with `start`.
int lineOf(const QString& text, const QString& start)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return int(i + 1);
    // No message carries line -1, so a missing line makes the comparison in the calling test fail.
    return -1;
}

TEST_F(DefinitionFileTest, RunawayComputedFieldIsAFaultOfItsLine)
{
    // The brackets balance, so depth is the only thing wrong with this expression. The two other
    // cases show that unclosed brackets are reported for their depth first, and that each leading
    // minus counts as a level too.
    const QString deep = QString(20000, u'(') + QStringLiteral("1") + QString(20000, u')');
    const struct {
        QString expression;
        const char* says;
    } cases[] = {
        {deep, "nests deeper than 200 levels at column 201"},
        {QString(20000, u'('), "nests deeper than 200 levels"},
        {QString(30000, u'-') + QStringLiteral("TblMst_Barang.NoBrg"), "nests deeper than 200 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const QString text = QString::fromUtf8(kMaterials) + QStringLiteral("[computed]\nDalam = ") + c.expression;
        const QString path = writeFile(QStringLiteral("deep.rpt"), text);
        const QString message = expectVbError(err::InvalidReport, [&] { Application().OpenReport(path); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Report file \"%1\", line 11: ").arg(path)))
            << message.left(200).toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.left(200).toStdString();
        EXPECT_LT(message.size(), 300) << "the message quotes the start of the line only";
    }

    // A long flat sum is no fault: 50,000 terms.
    QString sum = QStringLiteral("TblMst_Barang.NoBrg");
    for (int i = 0; i < 50000; ++i)
        sum += QStringLiteral(" + 1");
    const Definition d =
        parseDefinition(QString::fromUtf8(kMaterials) + QStringLiteral("[computed]\nPanjang = ") + sum, {});
    ASSERT_EQ(d.computed.size(), 1u);
    // The record is given in slot order, the number first and the name second: 7 plus 50,000 ones
    // is 50,007.
    EXPECT_EQ(d.computed[0].expression.evaluate({db::Value(7), db::Value(QStringLiteral("x"))}).storage(),
              db::Value(50007).storage());
}

TEST_F(DefinitionFileTest, OverflowWhileRunningNamesFileLineAndField)
{
    addWeighing(QStringLiteral("00000001"), QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 12500, 4300, 1);
    QString text = dailyReportText();
    const QString netto = QStringLiteral("Netto = abs(TblTrans_Penimbangan2.Berat1 - TblTrans_Penimbangan2.Berat2)");
    ASSERT_TRUE(text.contains(netto));
    // The factor is 2 to the power 62 and fits in 64 bits by itself, so the report still opens.
    // Multiplied by a weight of 12500 it goes past the range, which can only be noticed once a
    // record is read.
    text.replace(netto, QStringLiteral("Netto = TblTrans_Penimbangan2.Berat1 * 4611686018427387904"));
    // Looked up in the changed text, so that the test does not depend on where the daily report
    // keeps its computed field.
    const int line = lineOf(text, QStringLiteral("Netto ="));
    auto report = openReport(text, QStringLiteral("rpt_besar.rpt"));
    // 6 is Visual Basic's number for an overflow, as opposed to InvalidReport for a fault found
    // when the file is read.
    const QString message = expectVbError(6, [&] { report->run(); });
    EXPECT_EQ(message, QStringLiteral("Report file \"%1\", line %2, computed field Netto: overflow, a whole number "
                                      "beyond the 64-bit range")
                           .arg(pathOf(QStringLiteral("rpt_besar.rpt")))
                           .arg(line));
}

TEST_F(DefinitionFileTest, QueryOfManyFieldsFindsEachWithoutCase)
{
    // Far more columns than a report selects; every name is found whatever its case,
    // and a name selected twice in another case is still refused.
    constexpr int kFields = 32000;
    QString text = QStringLiteral("[query]\nSELECT ");
    for (int i = 0; i < kFields; ++i)
        text += QStringLiteral("%1K.Kolom%2 AS \"K.Kolom%2\"").arg(i ? QStringLiteral(", ") : QString()).arg(i);
    // Each %1 becomes 31999, the last field, but the sort line spells that number out; changing
    // kFields means changing it there as well. The names differ in case from the selected ones on
    // purpose.
    text += QStringLiteral(
                "\nFROM K\n[computed]\nJumlah = k.kolom0 + K.KOLOM%1\n"
                "[report]\nselection = {k.kolom%1} = 1 and {K.kolom15999} = 2\n"
                "sort = k.KOLOM31999 desc\n[columns]\ncolumn = K.kolom12345; width=20\n")
                .arg(kFields - 1);
    const Definition d = parseDefinition(text, QStringLiteral("lebar.rpt"));
    EXPECT_EQ(d.queryFields.size(), kFields);
    ASSERT_EQ(d.columns.size(), 1u);
    EXPECT_EQ(d.columns[0].slot, 12345);
    ASSERT_EQ(d.sort.size(), 1u);
    EXPECT_EQ(d.sort[0].slot, kFields - 1);
    // One slot more than the query has fields, for the computed field. All but two values stay
    // Null, so a name resolved to a wrong slot would turn the sum 5 + 6 = 11 into Null.
    std::vector<db::Value> record(kFields + 1);
    record[0] = db::Value(5);
    record[kFields - 1] = db::Value(6);
    EXPECT_EQ(d.computed[0].expression.evaluate(record).storage(), db::Value(11).storage());

    QString twice = text;
    // Adds an extra field whose name differs from an earlier one only in case. The message has to
    // quote the second spelling, as it stands in the query.
    twice.replace(QStringLiteral("FROM K"), QStringLiteral(", K.Kolom7 AS \"k.KOLOM7\" FROM K"));
    const QString message = expectVbError(err::InvalidReport, [&] { parseDefinition(twice, QStringLiteral("x.rpt")); });
    EXPECT_TRUE(message.contains(QStringLiteral("selects \"k.KOLOM7\" twice"))) << message.toStdString();
}

}  // namespace
}  // namespace platform::reportrt::test
