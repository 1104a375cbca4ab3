// The selection formula over rows of typed values: the formulas the station
// builds, text without case, dates against stored date-times, Null, arrays,
// precedence, unknown fields and the list of fields.
#include "platform/reportrt/Formula.h"

#include "platform/vb/VbError.h"
#include "tests/platform/reportrt/FormulaTestRow.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>

namespace platform::reportrt {
namespace {

using formula_testing::FormulaRow;

// The row holds pairs of a field name and a typed value, so a case decides whether a column
// arrives as a number, a text, a blob or Null. Names may differ in case from those in the formula,
// and the lookup still has to find them.
struct MatchCase {
    const char* formula;
    FormulaRow::Values row;
    bool expected;
};

// Parses the formula afresh and applies it to a row made for this case alone, so no case depends
// on another. An exception counts as a failure of its own case and the rest of the table still
// runs.
void expectMatches(const MatchCase& c)
{
    const QString text = QString::fromUtf8(c.formula);
    FormulaRow row(c.row);
    QString rowText;
    // Null is spelled out because it could otherwise not be told from an empty text in the failure
    // message. Passing both values to one arg call fills the markers in a single pass, so a '%1'
    // inside a value would not be replaced again.
    for (const auto& [name, value] : c.row)
        rowText += QStringLiteral(" %1=%2").arg(name, value.isNull() ? QStringLiteral("Null") : value.toString());
    try {
        EXPECT_EQ(Formula::parse(text).matches(row.lookup()), c.expected)
            << c.formula << " with" << rowText.toStdString();
    } catch (const VbError& e) {
        ADD_FAILURE() << c.formula << " threw " << e.what();
    }
}

TEST(FormulaTest, SelectsRowsAsTheStationFormulasMean)
{
    const db::Value null;
    // The pattern '**' passes any value, even Null and a blob, so a master list loses no row. A
    // Date bound looks at the day alone, which is why 2024-03-31 23:59:59 lies within a range that
    // ends at Date (2024,3,31) and 2024-04-01 00:00:00 does not. Neither the text "15/03/2024" nor
    // the number 20240315 is a stored date, so both fall outside. Between a number and a text the
    // value decides, and blanks around the text do not count: " 123 " equals 123.
    const MatchCase cases[] = {
        // The master lists: every row, an empty name and a Null one too.
        {"{TblMst_Barang.NamaBrg} Like ['**']", {{"TblMst_Barang.NamaBrg", "Pasir"}}, true},
        {"{TblMst_Barang.NamaBrg} Like ['**']", {{"TblMst_Barang.NamaBrg", ""}}, true},
        {"{TblMst_Barang.NamaBrg} Like ['**']", {{"TblMst_Barang.NamaBrg", null}}, true},
        {"{TblMst_Barang.NamaBrg} Like ['**']", {{"TblMst_Barang.NamaBrg", 17}}, true},
        {"{TblMst_Barang.NamaBrg} Like ['**']", {{"TblMst_Barang.NamaBrg", QByteArray("\x01")}}, true},
        // A month of weighings: the whole of the last day, nothing of the next or the day before the first.
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {{"Tbltrans_penimbangan2.TglKeluar", "2024-03-01 00:00:00"}},
         true},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {{"Tbltrans_penimbangan2.TglKeluar", "2024-03-31 23:59:59"}},
         true},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {{"Tbltrans_penimbangan2.TglKeluar", "2024-04-01 00:00:00"}},
         false},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {{"Tbltrans_penimbangan2.TglKeluar", "2024-02-29 23:59:59"}},
         false},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {{"Tbltrans_penimbangan2.TglKeluar", null}},
         false},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {{"Tbltrans_penimbangan2.TglKeluar", "15/03/2024"}},
         false},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {{"Tbltrans_penimbangan2.TglKeluar", 20240315}},
         false},
        // One company on one day.
        {"{TblMst_Perusahaan.NamaPeru} = ['PT Maju'] and {Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,5) to "
         "Date (2024,3,5)",
         {{"TblMst_Perusahaan.NamaPeru", "pt maju"}, {"Tbltrans_penimbangan2.TglKeluar", "2024-03-05 23:59:59"}},
         true},
        {"{TblMst_Perusahaan.NamaPeru} = ['PT Maju'] and {Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,5) to "
         "Date (2024,3,5)",
         {{"TblMst_Perusahaan.NamaPeru", "PT Maju Jaya"}, {"Tbltrans_penimbangan2.TglKeluar", "2024-03-05 10:00:00"}},
         false},
        {"{TblMst_Perusahaan.NamaPeru} = ['PT Maju'] and {Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,5) to "
         "Date (2024,3,5)",
         {{"TblMst_Perusahaan.NamaPeru", "PT Maju"}, {"Tbltrans_penimbangan2.TglKeluar", "2024-03-06 00:00:00"}},
         false},
        // Period, company and material together.
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31) and {TblMst_Perusahaan.NamaPeru} "
         "= ['A'] and {TblMst_Barang.NamaBrg} = ['B']",
         {{"Tbltrans_penimbangan2.TglKeluar", "2024-03-10 08:00:00"},
          {"TblMst_Perusahaan.NamaPeru", "a"},
          {"TblMst_Barang.NamaBrg", "b"}},
         true},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31) and {TblMst_Perusahaan.NamaPeru} "
         "= ['A'] and {TblMst_Barang.NamaBrg} = ['B']",
         {{"Tbltrans_penimbangan2.TglKeluar", "2024-03-10 08:00:00"},
          {"TblMst_Perusahaan.NamaPeru", "A"},
          {"TblMst_Barang.NamaBrg", "C"}},
         false},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31) and {TblMst_Perusahaan.NamaPeru} "
         "= ['A'] and {TblMst_Barang.NamaBrg} = ['B']",
         {{"Tbltrans_penimbangan2.TglKeluar", "2024-04-10 08:00:00"},
          {"TblMst_Perusahaan.NamaPeru", "A"},
          {"TblMst_Barang.NamaBrg", "B"}},
         false},
        // The history of a year.
        {"{TblMisc_HIstory.Waktu} in Date (2024,1,1) to Date (2024,12,31)",
         {{"TblMisc_History.Waktu", "2024-12-31 23:59:59"}},
         true},
        {"{TblMisc_HIstory.Waktu} in Date (2024,1,1) to Date (2024,12,31)",
         {{"TblMisc_History.Waktu", "2025-01-01 00:00:00"}},
         false},
        {"{TblMisc_HIstory.Waktu} in Date (2024,1,1) to Date (2024,12,31)",
         {{"TblMisc_History.Waktu", "2023-12-31 23:59:59"}},
         false},
        // One weighing by its keys, whether the column holds a number or a text.
        {"{TblTrans_Penimbangan1.kodeTimb1} = 123", {{"TblTrans_Penimbangan1.KodeTimb1", 123}}, true},
        {"{TblTrans_Penimbangan1.kodeTimb1} = 123", {{"TblTrans_Penimbangan1.KodeTimb1", 124}}, false},
        {"{TblTrans_Penimbangan1.kodeTimb1} = 123", {{"TblTrans_Penimbangan1.KodeTimb1", 123.0}}, true},
        {"{TblTrans_Penimbangan1.kodeTimb1} = 123", {{"TblTrans_Penimbangan1.KodeTimb1", " 123 "}}, true},
        {"{TblTrans_Penimbangan1.kodeTimb1} = 123", {{"TblTrans_Penimbangan1.KodeTimb1", null}}, false},
        {"{TblTrans_Penimbangan2.norecord} = '25000001'", {{"TblTrans_Penimbangan2.NoRecord", "25000001"}}, true},
        {"{TblTrans_Penimbangan2.norecord} = '25000001'", {{"TblTrans_Penimbangan2.NoRecord", 25000001}}, true},
        {"{TblTrans_Penimbangan2.norecord} = '25000001'", {{"TblTrans_Penimbangan2.NoRecord", "25000002"}}, false},
        {"{TblTrans_Penimbangan2.norecord} = '25000001'", {{"TblTrans_Penimbangan2.NoRecord", null}}, false},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// Equality and order use the same comparison without case, so 'in' and the operators agree with
// '='.
TEST(FormulaTest, ComparesTextWithoutCase)
{
    // Both ends of a range belong to it: 'b' to 'D' takes "B" and "d", but not "da", which sorts
    // after "d" because it is longer. A trailing blank counts between two texts, so "Batu" and
    // "Batu " differ. Doubled quotes are resolved when the formula is read and not in the data:
    // 'O''Neil' finds o'neil but not a stored name that really has two quotes.
    const MatchCase cases[] = {
        {"{A.Name} = 'PASIR'", {{"a.name", "pasir"}}, true},
        {"{A.Name} = 'Pasir'", {{"a.name", "Pasir Halus"}}, false},
        {"{A.Name} = 'ÄPFEL'", {{"a.name", "äpfel"}}, true},
        {"{A.Name} <> 'PASIR'", {{"a.name", "pasir"}}, false},
        {"{A.Name} <> 'PASIR'", {{"a.name", "batu"}}, true},
        // 'B' sorts before 'a' by code, after it without case.
        {"{A.Name} > 'apel'", {{"a.name", "Bawang"}}, true},
        {"{A.Name} < 'apel'", {{"a.name", "Bawang"}}, false},
        {"{A.Name} >= 'BAWANG'", {{"a.name", "bawang"}}, true},
        {"{A.Name} <= 'BAWANG'", {{"a.name", "bawang"}}, true},
        {"{A.Name} in 'b' to 'D'", {{"a.name", "C"}}, true},
        {"{A.Name} in 'b' to 'D'", {{"a.name", "B"}}, true},
        {"{A.Name} in 'b' to 'D'", {{"a.name", "d"}}, true},
        {"{A.Name} in 'b' to 'D'", {{"a.name", "da"}}, false},
        {"{A.Name} in 'b' to 'D'", {{"a.name", "A"}}, false},
        {"{A.Name} = {A.Other}", {{"a.name", "Batu"}, {"a.other", "BATU"}}, true},
        {"{A.Name} = {A.Other}", {{"a.name", "Batu"}, {"a.other", "Batu "}}, false},
        {"{A.Name} = ''", {{"a.name", ""}}, true},
        {"{A.Name} = ''", {{"a.name", "x"}}, false},
        // Quotes inside texts.
        {"{A.Name} = 'O''Neil'", {{"a.name", "o'neil"}}, true},
        {"{A.Name} = 'O''Neil'", {{"a.name", "O''Neil"}}, false},
        {"{A.Name} = \"O'Neil\"", {{"a.name", "O'Neil"}}, true},
        {"{A.Name} = \"Say \"\"hi\"\"\"", {{"a.name", "say \"HI\""}}, true},
        {"{A.Name} = ['it''s', \"\"\"q\"\"\"]", {{"a.name", "\"q\""}}, true},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// 'like' works on the text of a value, so the number 12345 matches '123*' and 2.5 matches '*.5'.
TEST(FormulaTest, LikeTakesWildcardsWithoutCase)
{
    const db::Value null;
    // Null passes only when a pattern consists of nothing but stars, alone or as one entry of a
    // list; '?' and '*x*' ask for a character that Null does not have. A blob is not read as text
    // either, so its bytes "xyz" do not match 'x*'. In a list one matching pattern is enough.
    const MatchCase cases[] = {
        {"{A.Name} like 'pa*'", {{"a.name", "PASIR"}}, true},
        {"{A.Name} like '*SIR'", {{"a.name", "pasir"}}, true},
        {"{A.Name} like 'p?sir'", {{"a.name", "Pasir"}}, true},
        {"{A.Name} like 'p?ir'", {{"a.name", "Pasir"}}, false},
        {"{A.Name} like 'pa'", {{"a.name", "pasir"}}, false},
        {"{A.Name} like '*as*'", {{"a.name", "Pasir"}}, true},
        {"{A.Name} like ['x*', '*sir']", {{"a.name", "pasir"}}, true},
        {"{A.Name} like ['x*', 'y*']", {{"a.name", "pasir"}}, false},
        {"{A.Name} like ''", {{"a.name", ""}}, true},
        {"{A.Name} like ''", {{"a.name", "a"}}, false},
        {"{A.Name} like '*'", {{"a.name", null}}, true},
        {"{A.Name} like ['x', '*']", {{"a.name", null}}, true},
        {"{A.Name} like '?'", {{"a.name", null}}, false},
        {"{A.Name} like '*x*'", {{"a.name", null}}, false},
        {"{A.Name} like '123*'", {{"a.name", 12345}}, true},
        {"{A.Name} like '*.5'", {{"a.name", 2.5}}, true},
        {"{A.Name} like 'x*'", {{"a.name", QByteArray("xyz")}}, false},
        {"not {A.Name} like 'pa*'", {{"a.name", "batu"}}, true},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// With '=' or 'in' one equal entry is enough; with '<>' every entry has to differ. Null fails
// both, so '<>' on a list is not simply the opposite of '=' on it.
TEST(FormulaTest, ArraysMatchAnyOrNone)
{
    const db::Value null;
    // Each entry is compared by its own kind. In [1, 2.5, '7'] the number 7 matches the text '7'
    // by value, while 2 matches none. In the last case the stored text is compared by day with
    // Date (2024,3,1), which fails, and then as text with the quoted entry, which is equal
    // character for character.
    const MatchCase cases[] = {
        {"{A.Name} = ['A', 'B']", {{"a.name", "b"}}, true},
        {"{A.Name} = ['A', 'B']", {{"a.name", "c"}}, false},
        {"{A.Name} = ['A', 'B']", {{"a.name", null}}, false},
        {"{A.Name} <> ['A', 'B']", {{"a.name", "c"}}, true},
        {"{A.Name} <> ['A', 'B']", {{"a.name", "a"}}, false},
        {"{A.Name} <> ['A', 'B']", {{"a.name", null}}, false},
        {"{A.Code} = [1, 2.5, '7']", {{"a.code", 7}}, true},
        {"{A.Code} = [1, 2.5, '7']", {{"a.code", 2.5}}, true},
        {"{A.Code} = [1, 2.5, '7']", {{"a.code", 2}}, false},
        {"{A.Code} in [1, 2, 3]", {{"a.code", 2}}, true},
        {"{A.Code} in [1, 2, 3]", {{"a.code", 4}}, false},
        {"{A.When} = [Date (2024,3,1), Date (2024,3,5)]", {{"a.when", "2024-03-05 17:30:00"}}, true},
        {"{A.When} = [Date (2024,3,1), Date (2024,3,5)]", {{"a.when", "2024-03-04 17:30:00"}}, false},
        {"{A.When} = [Date (2024,3,1), '2024-03-04 17:30:00']", {{"a.when", "2024-03-04 17:30:00"}}, true},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// How two values compare depends on both sides. Two numbers, or a number and a text that reads as
// one, compare by value; a number and any other text compare as texts; two texts stay texts even
// when both look like numbers.
TEST(FormulaTest, ComparesNumbersByValue)
{
    // 9007199254740993 is 2 to the power 53 plus 1, which a double cannot hold: as doubles it and
    // 9007199254740992 would be equal, so whole numbers have to be compared as integers. '0123'
    // equals the number 123 by value, yet '007' and the stored text "7" differ. '12 kg' does not
    // read as a number, so "12" is compared with it as text. A range written backwards, 20 to 10,
    // is empty; its ends are not swapped.
    const MatchCase cases[] = {
        {"{A.Code} = 123.0", {{"a.code", 123}}, true},
        {"{A.Code} = 1.5", {{"a.code", 1.5}}, true},
        {"{A.Code} > -5", {{"a.code", -3}}, true},
        {"{A.Code} < -5", {{"a.code", -3}}, false},
        {"{A.Code} in 10 to 20", {{"a.code", 10}}, true},
        {"{A.Code} in 10 to 20", {{"a.code", 20}}, true},
        {"{A.Code} in 10 to 20", {{"a.code", 15.5}}, true},
        {"{A.Code} in 10 to 20", {{"a.code", 20.001}}, false},
        {"{A.Code} in 10 to 20", {{"a.code", 9}}, false},
        {"{A.Code} in 20 to 10", {{"a.code", 15}}, false},
        // 64-bit keys keep every digit.
        {"{A.Code} = 9007199254740993", {{"a.code", 9007199254740992LL}}, false},
        {"{A.Code} = 9007199254740993", {{"a.code", 9007199254740993LL}}, true},
        // A number against a text that reads as one: by value ("10" sorts before "9" as text).
        {"{A.Code} > 9", {{"a.code", "10"}}, true},
        {"{A.Code} = '123'", {{"a.code", 123}}, true},
        {"{A.Code} = '0123'", {{"a.code", 123}}, true},
        // A number against a text that does not: the number's text, without case.
        {"{A.Code} = 'abc'", {{"a.code", 123}}, false},
        {"{A.Code} <> 'abc'", {{"a.code", 123}}, true},
        {"{A.Code} < 'abc'", {{"a.code", 123}}, true},
        {"{A.Code} = '12 kg'", {{"a.code", 12}}, false},
        // Two texts stay texts, as in the database.
        {"{A.Code} > '9'", {{"a.code", "10"}}, false},
        {"{A.Code} = '007'", {{"a.code", "7"}}, false},
        // Literals on either side.
        {"123 = {A.Code}", {{"a.code", 123}}, true},
        {"100 < {A.Code}", {{"a.code", 123}}, true},
        {"1 = 1", {{"a.code", 0}}, true},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// The literal decides how much of the stored value counts: a Date compares the day and ignores the
// time, a DateTime compares down to the second.
TEST(FormulaTest, DatesTakeTheDatePartDateTimesTheWhole)
{
    const db::Value null;
    // At 23:59:59 on 5 March a value is still equal to Date (2024,3,5) and not greater. A range
    // may mix both kinds, each end following its own rule: from Date (2024,3,1) to noon that day,
    // 00:00:00 is inside and 12:00:01 is outside. A value that is no date has no order against
    // one, so '<' fails and '<>' holds, while Null fails '<>' too. Against a quoted text the
    // longer "2024-03-05 10:00:00" sorts after its own beginning '2024-03-05'.
    const MatchCase cases[] = {
        {"{A.When} = Date (2024,3,5)", {{"a.when", "2024-03-05 10:00:00"}}, true},
        {"{A.When} = Date (2024,3,5)", {{"a.when", "2024-03-06 00:00:00"}}, false},
        {"{A.When} < Date (2024,3,5)", {{"a.when", "2024-03-04 23:59:59"}}, true},
        {"{A.When} < Date (2024,3,5)", {{"a.when", "2024-03-05 00:00:00"}}, false},
        {"{A.When} >= Date (2024,3,5)", {{"a.when", "2024-03-05 00:00:00"}}, true},
        {"{A.When} > Date (2024,3,5)", {{"a.when", "2024-03-05 23:59:59"}}, false},
        {"{A.When} <> Date (2024,3,5)", {{"a.when", "2024-03-06 00:00:00"}}, true},
        {"{A.When} <> Date (2024,3,5)", {{"a.when", null}}, false},
        {"Date (2024,3,5) <= {A.When}", {{"a.when", "2024-03-05 00:00:00"}}, true},
        {"{A.When} = Date (2024,2,29)", {{"a.when", "2024-02-29 12:00:00"}}, true},
        {"{A.When} in DateTime (2024,3,1,8,0,0) to DateTime (2024,3,1,17,0,0)",
         {{"a.when", "2024-03-01 08:00:00"}},
         true},
        {"{A.When} in DateTime (2024,3,1,8,0,0) to DateTime (2024,3,1,17,0,0)",
         {{"a.when", "2024-03-01 17:00:00"}},
         true},
        {"{A.When} in DateTime (2024,3,1,8,0,0) to DateTime (2024,3,1,17,0,0)",
         {{"a.when", "2024-03-01 17:00:01"}},
         false},
        {"{A.When} in DateTime (2024,3,1,8,0,0) to DateTime (2024,3,1,17,0,0)",
         {{"a.when", "2024-03-01 07:59:59"}},
         false},
        {"{A.When} = DateTime (2024,3,5,0,0,0)", {{"a.when", "2024-03-05 00:00:01"}}, false},
        {"{A.When} in Date (2024,3,1) to DateTime (2024,3,1,12,0,0)", {{"a.when", "2024-03-01 12:00:01"}}, false},
        {"{A.When} in Date (2024,3,1) to DateTime (2024,3,1,12,0,0)", {{"a.when", "2024-03-01 00:00:00"}}, true},
        // A date stored without its time is that day at 00:00:00.
        {"{A.When} = Date (2024,3,5)", {{"a.when", "2024-03-05"}}, true},
        {"{A.When} = DateTime (2024,3,5,0,0,0)", {{"a.when", "2024-03-05"}}, true},
        {"{A.When} < DateTime (2024,3,5,0,0,1)", {{"a.when", "2024-03-05"}}, true},
        // Something that is no stored date-time is never equal to a date.
        {"{A.When} = Date (2024,3,5)", {{"a.when", "2024-03-05 "}}, false},
        {"{A.When} = Date (2024,3,5)", {{"a.when", "2024-03-05 10:00"}}, false},
        {"{A.When} <> Date (2024,3,5)", {{"a.when", 5}}, true},
        {"{A.When} < Date (2024,3,5)", {{"a.when", 5}}, false},
        {"{A.When} = Date (2024,3,5)", {{"a.when", "2024-02-30 10:00:00"}}, false},
        // Compared with a text, a stored date-time is a text.
        {"{A.When} >= '2024-03-05'", {{"a.when", "2024-03-05 10:00:00"}}, true},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// A comparison with Null is plainly false, not a third, unknown result as in SQL, so 'not' makes
// it true. The two ways to say "different" therefore part ways: a Null name is passed over by
// {A.Name} <> 'x' but selected by not {A.Name} = 'x'.
TEST(FormulaTest, NullFailsEveryComparisonAndNotTurnsThatOver)
{
    const db::Value null;
    // Two Nulls are not equal to each other either. A blob is different from Null here: it is
    // equal to nothing, but it is a value, so '<>' holds for it.
    const MatchCase cases[] = {
        {"{A.Name} = 'x'", {{"a.name", null}}, false},
        {"{A.Name} <> 'x'", {{"a.name", null}}, false},
        {"{A.Name} < 'x'", {{"a.name", null}}, false},
        {"{A.Name} >= 'x'", {{"a.name", null}}, false},
        {"{A.Name} in 'a' to 'z'", {{"a.name", null}}, false},
        {"{A.Name} = {A.Other}", {{"a.name", null}, {"a.other", null}}, false},
        {"{A.Name} = {A.Other}", {{"a.name", "x"}, {"a.other", null}}, false},
        {"not {A.Name} = 'x'", {{"a.name", null}}, true},
        {"not {A.Name} <> 'x'", {{"a.name", null}}, true},
        // A blob compares with nothing, not even its own bytes as text.
        {"{A.Name} = 'x'", {{"a.name", QByteArray("x")}}, false},
        {"{A.Name} <> 'x'", {{"a.name", QByteArray("x")}}, true},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// The order from tightest to loosest is comparison, 'not', 'and', 'or', and parentheses override
// it.
TEST(FormulaTest, KeywordsInAnyCaseAndUsualPrecedence)
{
    // With code 1 and name "y", "code = 1 or code = 2 and name = 'x'" is true through its first
    // part, since 'and' joins only the last two; parentheses around the 'or' make the false name
    // decide. Likewise "not (...) and false" is false because 'not' ends at the closing
    // parenthesis; if it also covered the 'and', the result would be true. A formula of constants
    // needs no fields, hence the empty rows.
    const MatchCase cases[] = {
        {"{A.Code} = 1 AND {A.Name} LIKE 'a*'", {{"a.code", 1}, {"a.name", "Abc"}}, true},
        {"{a.code} = 1 aNd {A.NAME} lIkE 'A*'", {{"a.code", 1}, {"a.name", "abc"}}, true},
        {"{A.When} IN date (2024,3,1) TO DATE(2024,3,31)", {{"a.when", "2024-03-31 23:59:59"}}, true},
        {"{A.When} In DATETIME(2024,3,1,0,0,0) tO dateTime (2024,3,31,0,0,0)",
         {{"a.when", "2024-03-31 00:00:01"}},
         false},
        {"TRUE", {}, true},
        {"False", {}, false},
        {"nOt FALSE", {}, true},
        {"not not true", {}, true},
        // 'and' binds tighter than 'or'.
        {"{A.Code} = 1 or {A.Code} = 2 and {A.Name} = 'x'", {{"a.code", 1}, {"a.name", "y"}}, true},
        {"({A.Code} = 1 or {A.Code} = 2) and {A.Name} = 'x'", {{"a.code", 1}, {"a.name", "y"}}, false},
        {"{A.Name} = 'x' and {A.Code} = 2 or {A.Code} = 1", {{"a.code", 1}, {"a.name", "y"}}, true},
        {"{A.Name} = 'x' and ({A.Code} = 2 or {A.Code} = 1)", {{"a.code", 1}, {"a.name", "y"}}, false},
        // 'not' binds tighter than both.
        {"not {A.Code} = 1 or {A.Code} = 1", {{"a.code", 1}}, true},
        {"not ({A.Code} = 1 or {A.Code} = 1)", {{"a.code", 1}}, false},
        {"not {A.Code} = 2 and {A.Code} = 1", {{"a.code", 1}}, true},
        {"not ({A.Code} = 2 and {A.Code} = 2) and false", {{"a.code", 1}}, false},
        {"((({A.Code} = 1)))", {{"a.code", 1}}, true},
        // Blanks and line breaks anywhere between tokens.
        {"  {A.Code}=1\n\tand\r\n{A.When}in Date(2024 , 3 ,1)to Date ( 2024,3,1 )  ",
         {{"a.code", 1}, {"a.when", "2024-03-01 12:00:00"}},
         true},
        {"{ A.Code } = 1", {{"a.code", 1}}, true},
    };
    for (const MatchCase& c : cases)
        expectMatches(c);
}

// A blank formula is valid and means no restriction, unlike a broken one, which is a syntax error.
TEST(FormulaTest, BlankFormulaTakesEveryRowWithoutLookingAnythingUp)
{
    for (const char* text : {"", "   ", " \n\t "}) {
        const Formula f = Formula::parse(QString::fromLatin1(text));
        FormulaRow row{};
        EXPECT_TRUE(f.matches(row.lookup())) << '"' << text << '"';
        EXPECT_TRUE(f.fields().isEmpty());
        // The helper row records each name it is asked for, so an empty record proves that nothing
        // was looked up.
        EXPECT_TRUE(row.asked.isEmpty());
        EXPECT_EQ(f.text(), QString::fromLatin1(text));
        // An empty lookup is accepted as long as the formula names no field; with a field it is an
        // unknown field error, as tested further down.
        EXPECT_TRUE(f.matches(nullptr));
    }
    // A Formula that was never parsed behaves like one parsed from an empty text, so it can be
    // used before a selection is set.
    EXPECT_TRUE(Formula().matches(nullptr));
    EXPECT_TRUE(Formula().text().isEmpty());
}

TEST(FormulaTest, ListsEachFieldOnceAsFirstWritten)
{
    // The company name appears three times in three spellings, the last on the right of an '=',
    // and yields one entry with the first spelling. The blanks inside the braces of the material
    // field are not part of its name.
    const Formula f = Formula::parse(
        QStringLiteral("{TblMst_Perusahaan.NamaPeru} = ['A'] and ({tblmst_perusahaan.namaperu} like 'a*' or "
                       "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)) and "
                       "{ TblMst_Barang.NamaBrg } = {TBLMST_PERUSAHAAN.NAMAPERU}"));
    EXPECT_EQ(f.fields().join(u'|').toStdString(),
              "TblMst_Perusahaan.NamaPeru|Tbltrans_penimbangan2.TglKeluar|TblMst_Barang.NamaBrg");
}

// Values are fetched for all distinct fields before the conditions are worked out, so 'or' and
// 'and' cannot skip a lookup. That is what makes an unknown field show up whatever a row contains.
TEST(FormulaTest, LooksUpEachFieldOnceAsWrittenEvenWhereNotNeeded)
{
    const Formula f = Formula::parse(
        QStringLiteral("{Tbl.A} = 1 or {tbl.a} = 2 or {TBL.B} = 3"));  // {TBL.B} is not needed when A is 1
    FormulaRow row{{"tbl.a", 1}, {"tbl.b", 0}};
    EXPECT_TRUE(f.matches(row.lookup()));
    // Three uses lead to two requests: {tbl.a} shares the value fetched for {Tbl.A}, and the
    // lookup receives the first spelling.
    EXPECT_EQ(row.asked.join(u'|').toStdString(), "Tbl.A|TBL.B");
}

// The formula is already parsed when it arrives here, which shows that parsing accepts unknown
// names and only matching reports them, with the name as the formula spells it.
void expectUnknownField(const Formula& f, const Formula::FieldLookup& lookup, const QString& field)
{
    try {
        f.matches(lookup);
        ADD_FAILURE() << "no error for " << f.text().toStdString();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), err::UnknownField);
        EXPECT_EQ(e.description().toStdString(), QStringLiteral("Unknown field {%1}").arg(field).toStdString());
    }
}

TEST(FormulaTest, UnknownFieldFailsOnTheFirstRowWhateverTheData)
{
    // The row knows one field with the value 1, so in the formulas below the known part can be
    // true while the other name is missing.
    FormulaRow row{{"Tbl.Known", 1}};
    expectUnknownField(Formula::parse(QStringLiteral("{Tbl.Known} = 1 and {Tbl.Nope} = 2")), row.lookup(),
                       QStringLiteral("Tbl.Nope"));
    // Even where 'and' or 'or' would never reach it.
    expectUnknownField(Formula::parse(QStringLiteral("false and {tbl.nope} = 2")), row.lookup(),
                       QStringLiteral("tbl.nope"));
    // The left side is already true and the pattern '**' would take any value, even Null, yet the
    // missing field is still an error: not known is different from Null.
    expectUnknownField(Formula::parse(QStringLiteral("{Tbl.Known} = 1 or {Other.Field} like '**'")), row.lookup(),
                       QStringLiteral("Other.Field"));
    // No lookup at all knows no field.
    expectUnknownField(Formula::parse(QStringLiteral("{Tbl.Known} = 1")), nullptr, QStringLiteral("Tbl.Known"));
}

TEST(FormulaTest, ManyFieldsAndLongChains)
{
    // More fields than fit the lookups kept on the stack, and a chain far longer than any nesting limit.
    QString text;
    FormulaRow::Values values;
    constexpr int kFields = 40;
    for (int i = 0; i < kFields; ++i) {
        if (i > 0)
            text += QStringLiteral(" and ");
        // One arg call fills both markers, so field number i is expected to hold i; for 3 this
        // gives {T.F3} = 3.
        text += QStringLiteral("{T.F%1} = %1").arg(i);
        values.emplace_back(QStringLiteral("t.f%1").arg(i), db::Value(i));
    }
    // These 20000 terms use a field that is already present, so they lengthen the chain without
    // adding fields. They sit side by side and are not nested, so the nesting limit must not count
    // them, and neither reading nor matching may need stack for each term.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral(" and {T.F1} = 1");
    const Formula f = Formula::parse(text);
    EXPECT_EQ(f.fields().size(), kFields);
    FormulaRow row(values);
    EXPECT_TRUE(f.matches(row.lookup()));
    // Changes the last distinct field from 39 to -1, so that {T.F39} = 39 fails. This shows that
    // fields late in the list get their own value and not that of another.
    values[kFields - 1].second = db::Value(-1);
    FormulaRow other(values);
    EXPECT_FALSE(f.matches(other.lookup()));
}

TEST(FormulaTest, ThousandsOfDistinctFieldsEachListedOnceAsFirstWritten)
{
    // Each field written twice, the second time in another case: one entry, first spelling.
    constexpr int kFields = 32000;
    QString text;
    // The first arg fills the joining word and the second all four other markers. The pair of
    // bounds holds only when the field equals its own number: for 5 it reads >= 5 and <= 5, so a
    // value put in the wrong place fails one of them.
    for (int i = 0; i < kFields; ++i)
        text += QStringLiteral("%1{Tabel.Kolom%2} >= %2 and {TABEL.kolom%2} <= %2")
                    .arg(i ? QStringLiteral(" and ") : QString())
                    .arg(i);
    const Formula f = Formula::parse(text);
    const QStringList fields = f.fields();
    ASSERT_EQ(fields.size(), kFields);
    for (int i = 0; i < kFields; i += 1231)
        EXPECT_EQ(fields[i], QStringLiteral("Tabel.Kolom%1").arg(i));

    // The lookup hands out pointers into this vector, so it is filled completely first and not
    // resized afterwards; later changes replace an element in place.
    std::vector<db::Value> values;
    QHash<QString, int> slotOf;
    for (int i = 0; i < kFields; ++i) {
        values.emplace_back(i);
        slotOf.insert(QStringLiteral("tabel.kolom%1").arg(i), i);
    }
    int asked = 0;
    // A null pointer tells the formula that the name is unknown, which would end the match with an
    // error. The hash holds lower-case names, so the request is lowered as well, and it keeps tens
    // of thousands of lookups quick.
    const auto lookup = [&](const QString& name) -> const db::Value* {
        ++asked;
        const int slot = slotOf.value(name.toLower(), -1);
        return slot < 0 ? nullptr : &values[std::size_t(slot)];
    };
    EXPECT_TRUE(f.matches(lookup));
    // The count is taken before the second match, which would add to it. The 64000 uses of fields
    // in the text lead to 32000 requests.
    EXPECT_EQ(asked, kFields) << "each field is looked up once a row";
    // Field 16000 now holds -1, which fails its lower bound, so one wrong value in the middle is
    // enough to reject the row.
    values[kFields / 2] = db::Value(-1);
    EXPECT_FALSE(f.matches(lookup));
}

TEST(FormulaTest, CopiesAndMovesKeepTheFormula)
{
    FormulaRow yes{{"t.f", "x"}};
    FormulaRow no{{"t.f", "y"}};
    // Declared outside the block so that it outlives the original: the copy has to keep working
    // after the formula it was taken from is destroyed.
    Formula copy;
    {
        const Formula original = Formula::parse(QStringLiteral("{T.F} = 'X'"));
        copy = original;
    }
    EXPECT_TRUE(copy.matches(yes.lookup()));
    EXPECT_FALSE(copy.matches(no.lookup()));
    EXPECT_EQ(copy.text(), QStringLiteral("{T.F} = 'X'"));

    // From here on only the target of each move is used; nothing is expected of a formula that has
    // been moved from.
    Formula moved(std::move(copy));
    EXPECT_TRUE(moved.matches(yes.lookup()));
    EXPECT_EQ(moved.fields(), QStringList{"T.F"});
    Formula assigned;
    // Assigning over an existing formula has to replace its blank condition as well: if that
    // stayed, the row holding "y" would be accepted.
    assigned = std::move(moved);
    EXPECT_FALSE(assigned.matches(no.lookup()));
}

}  // namespace
}  // namespace platform::reportrt
