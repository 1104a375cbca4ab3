// Reading formulas: every broken formula is a syntax error that names its
// place and what was expected there, never a crash, however deep it nests.
#include "platform/reportrt/Formula.h"

#include "platform/reportrt/FormulaParser.h"
#include "platform/vb/VbError.h"
#include "tests/platform/reportrt/FormulaTestRow.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::reportrt {
namespace {

using formula_testing::FormulaRow;

// The message is what follows "Error in formula ", and its place counts characters from 1, one
// more than the token's own position.
struct SyntaxCase {
    const char* formula;
    const char* message;
};

TEST(FormulaParserTest, BrokenFormulasNameThePlaceAndWhatWasExpected)
{
    // The place is that of the token that does not fit: in "{K.C} = 1 2" the second number is the
    // 11th character. At the end of the formula it is one past the last character, so the 7
    // characters of "{K.C} =" give 8. An unclosed text or field is reported at its opening mark,
    // and an impossible date at its Date word, quoted as it was written. A found token is cut
    // after 30 characters, its opening quote included, and followed by "...".
    const SyntaxCase cases[] = {
        {"{TblMst_Barang.NamaBrg Like ['**']", "at 1: the field reference is not closed: expected '}'"},
        {"{K.C} = {K.D", "at 9: the field reference is not closed: expected '}'"},
        {"{}", "at 1: expected a field written as {Table.Field}"},
        {"{NoDot} = 1", "at 1: expected a field written as {Table.Field}"},
        {"{B.N} = 'abc", "at 9: the text is not closed: expected '"},
        {"{B.N} = \"abc", "at 9: the text is not closed: expected \""},
        {"{B.N} = 'it''s", "at 9: the text is not closed: expected '"},
        {"{T.D} in Date (2024,3,1)", "at 25: expected 'to', found the end of the formula"},
        {"{K.C} in 1 , 2", "at 12: expected 'to', found ','"},
        {"{K.C} in 1 to", "at 14: expected a field or a value, found the end of the formula"},
        {"{T.D} = Date (2024,3)", "at 21: expected ',', found ')'"},
        {"{T.D} = DateTime (2024,3,1)", "at 27: expected ',', found ')'"},
        {"{T.D} = Date 2024,3,1", "at 14: expected '(' after Date, found '2024'"},
        {"{T.D} = Date (2024,3,x)", "at 22: unknown word 'x'"},
        {"{T.D} = Date (2024,3,1.5)", "at 22: expected a whole number, found '1.5'"},
        {"{T.D} = Date (2024,3,1", "at 23: expected ')', found the end of the formula"},
        {"{T.D} in Date (2024,2,30) to Date (2024,3,1)", "at 10: Date (2024,2,30) is not a valid date"},
        {"{T.D} = Date (2023,2,29)", "at 9: Date (2023,2,29) is not a valid date"},
        {"{T.D} = Date (2024,13,1)", "at 9: Date (2024,13,1) is not a valid date"},
        {"{T.D} = Date (0,1,1)", "at 9: Date (0,1,1) is not a valid date"},
        {"{T.D} = date(-2024,1,1)", "at 9: date(-2024,1,1) is not a valid date"},
        {"{T.D} = Date (99999999999,1,1)", "at 9: Date (99999999999,1,1) is not a valid date"},
        {"{T.D} = DateTime (2024,3,1,24,0,0)", "at 9: DateTime (2024,3,1,24,0,0) is not a valid date and time"},
        {"{T.D} = DateTime (2024,3,1,23,60,0)", "at 9: DateTime (2024,3,1,23,60,0) is not a valid date and time"},
        {"{K.C} = 1 2", "at 11: expected 'and', 'or' or the end of the formula, found '2'"},
        {"{K.C} = 1)", "at 10: expected 'and', 'or' or the end of the formula, found ')'"},
        {"{K.C} = 1 {K.D} = 2", "at 11: expected 'and', 'or' or the end of the formula, found '{K.D}'"},
        {"({K.C} = 1", "at 11: expected ')', found the end of the formula"},
        {"{B.N} = []", "at 10: expected a value, found ']'"},
        {"{K.C} = [1, 2", "at 14: expected ',' or ']', found the end of the formula"},
        {"{K.C} = [1 2]", "at 12: expected ',' or ']', found '2'"},
        {"{K.C} = [1, {K.D}]", "at 13: expected a value, found '{K.D}'"},
        {"{K.C} = [1, [2]]", "at 13: expected a value, found '['"},
        {"{K.C} < [1,2]", "at 9: a list in [ ] may only follow '=', '<>', 'in' or 'like'"},
        {"{K.C} in [1,2] to [3]", "at 16: expected 'and', 'or' or the end of the formula, found 'to'"},
        {"[1] = {K.C}", "at 1: a list in [ ] may only follow '=', '<>', 'in' or 'like'"},
        {"{B.N} like 5", "at 12: expected a quoted pattern or '[', found '5'"},
        {"{B.N} like ['a', 5]", "at 18: expected a quoted pattern, found '5'"},
        {"{B.N} like []", "at 13: expected a quoted pattern, found ']'"},
        {"{B.N} like {B.M}", "at 12: expected a quoted pattern or '[', found '{B.M}'"},
        {"=", "at 1: expected a condition, found '='"},
        {"and", "at 1: expected a condition, found 'and'"},
        {"in", "at 1: expected a condition, found 'in'"},
        {"not", "at 4: expected a condition, found the end of the formula"},
        {"()", "at 2: expected a condition, found ')'"},
        {"{K.C} =", "at 8: expected a field or a value, found the end of the formula"},
        {"{K.C} == 1", "at 8: expected a field or a value, found '='"},
        {"{K.C} = 1 and", "at 14: expected a condition, found the end of the formula"},
        {"{K.C} = 1 or", "at 13: expected a condition, found the end of the formula"},
        {"{K.C} = 1 and and {K.C} = 2", "at 15: expected a condition, found 'and'"},
        {"{K.C}", "at 6: expected '=', '<>', '<', '<=', '>', '>=', 'like' or 'in', found the end of the formula"},
        {"{K.C} to 1", "at 7: expected '=', '<>', '<', '<=', '>', '>=', 'like' or 'in', found 'to'"},
        {"true = {K.C}", "at 6: expected 'and', 'or' or the end of the formula, found '='"},
        {"{K.C} = 1 # 2", "at 11: unexpected character '#'"},
        {"{K.C} != 1", "at 7: unexpected character '!'"},
        {"{K.C} = 1 }", "at 11: unexpected character '}'"},
        {"{K.C} foo 1", "at 7: unknown word 'foo'"},
        {"{K.C} = - 1", "at 9: expected a digit after '-'"},
        {"{K.C} = 1.", "at 11: expected a digit after '.'"},
        {"{K.C} = .5", "at 9: unexpected character '.'"},
        {"{K.C} = 12abc", "at 9: a number cannot run into a word"},
        {"{K.C} = 1 'a very long text that goes on and on and on'",
         "at 11: expected 'and', 'or' or the end of the formula, found ''a very long text that goes on...'"},
    };
    for (const SyntaxCase& c : cases) {
        const QString text = QString::fromUtf8(c.formula);
        try {
            // Parsing alone has to throw, before any row is seen. Only VbError is caught, so
            // another kind of exception fails the test as well.
            Formula::parse(text);
            ADD_FAILURE() << "no error for " << c.formula;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::FormulaSyntax) << c.formula;
            // The whole description is compared, so changing the wording of a syntax error in the
            // parser means changing it here too.
            EXPECT_EQ(e.description().toStdString(), std::string("Error in formula ") + c.message) << c.formula;
        }
    }
}

// No row is needed here: the fields are known as soon as a formula is parsed, in the order they
// are written and with the spelling of the formula, even where that differs from the table's own.
TEST(FormulaParserTest, StationFormulasParseWithTheirFields)
{
    struct FieldsCase {
        const char* formula;
        QStringList fields;
    };
    // A name may hold blanks and more than one dot, but it needs at least one: {NoDot} is among
    // the broken formulas above. A formula of constants alone has an empty list of fields.
    const FieldsCase cases[] = {
        {"{TblMst_Barang.NamaBrg} Like ['**']", {"TblMst_Barang.NamaBrg"}},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)",
         {"Tbltrans_penimbangan2.TglKeluar"}},
        {"{TblMst_Perusahaan.NamaPeru} = ['PT Maju'] and {Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,5) to "
         "Date (2024,3,5)",
         {"TblMst_Perusahaan.NamaPeru", "Tbltrans_penimbangan2.TglKeluar"}},
        {"{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31) and {TblMst_Perusahaan.NamaPeru} "
         "= ['A'] and {TblMst_Barang.NamaBrg} = ['B']",
         {"Tbltrans_penimbangan2.TglKeluar", "TblMst_Perusahaan.NamaPeru", "TblMst_Barang.NamaBrg"}},
        {"{TblMisc_HIstory.Waktu} in Date (2024,1,1) to Date (2024,12,31)", {"TblMisc_HIstory.Waktu"}},
        {"{TblTrans_Penimbangan1.kodeTimb1} = 123", {"TblTrans_Penimbangan1.kodeTimb1"}},
        {"{TblTrans_Penimbangan2.norecord} = '25000001'", {"TblTrans_Penimbangan2.norecord"}},
        // Names as the tables have them, blanks and all, and a second dot left to the lookup.
        {"{Tbl Misc.Nama Field} = 1 and {db.Tbl.Field} = 2", {"Tbl Misc.Nama Field", "db.Tbl.Field"}},
        {"true or false", {}},
    };
    for (const FieldsCase& c : cases) {
        const QString text = QString::fromUtf8(c.formula);
        try {
            const Formula f = Formula::parse(text);
            // Joining with a character that none of these names contains compares count, order and
            // spelling in one step and prints both lists when they differ.
            EXPECT_EQ(f.fields().join(u'|').toStdString(), c.fields.join(u'|').toStdString()) << c.formula;
            EXPECT_EQ(f.text(), text);
        } catch (const VbError& e) {
            // Turning the exception into a failure lets the remaining formulas still be checked.
            ADD_FAILURE() << c.formula << " threw " << e.what();
        }
    }
}

// The part is repeated whole, blanks included, so each "not " takes four characters and each "not
// (" five; the places expected below are reckoned from that.
QString repeated(const QString& part, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// Parentheses and 'not' draw on one shared count of levels. Exactly kMaxNesting levels must still
// parse and match, one more must fail, and thousands more must fail at that same place rather than
// exhaust the stack.
TEST(FormulaParserTest, NestingIsCappedNotOverflowed)
{
    constexpr int kCap = formula::kMaxNesting;
    FormulaRow row{{"k.c", 1}};

    const Formula deepest = Formula::parse(repeated("(", kCap) + QStringLiteral("{K.C} = 1") + repeated(")", kCap));
    EXPECT_TRUE(deepest.matches(row.lookup()));
    // The result is true only because the cap is even: the 'not's then cancel out in pairs and
    // leave {K.C} = 1. An odd cap would turn this expectation over.
    const Formula manyNots = Formula::parse(repeated("not ", kCap) + QStringLiteral("{K.C} = 1"));
    EXPECT_TRUE(manyNots.matches(row.lookup()));

    struct DeepCase {
        QString formula;
        int position;
    };
    // The error is placed at the first token beyond the cap. With a cap of 10 that would be 11 for
    // parentheses, 41 for "not " at four characters a level, and 26 for "not (", which uses two
    // levels in five characters, so five of them fill the cap. The last of these also needs an
    // even cap. The formula of nothing but opening parentheses reports its depth and not a missing
    // ')', so the depth is checked on the way in.
    const DeepCase cases[] = {
        {repeated("(", kCap + 1) + QStringLiteral("{K.C} = 1") + repeated(")", kCap + 1), kCap + 1},
        {repeated("(", 10000) + QStringLiteral("{K.C} = 1") + repeated(")", 10000), kCap + 1},
        {repeated("(", 10000), kCap + 1},
        {repeated("not ", 10000) + QStringLiteral("{K.C} = 1"), 4 * kCap + 1},
        {repeated("not (", 10000), 5 * (kCap / 2) + 1},
    };
    for (const DeepCase& c : cases) {
        try {
            Formula::parse(c.formula);
            // Only the start is printed, as these formulas run to tens of thousands of characters.
            ADD_FAILURE() << "no error for " << c.formula.left(40).toStdString();
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::FormulaSyntax);
            EXPECT_EQ(e.description().toStdString(),
                      QStringLiteral("Error in formula at %1: the formula nests deeper than %2 levels")
                          .arg(c.position)
                          .arg(kCap)
                          .toStdString());
        }
    }
}

}  // namespace
}  // namespace platform::reportrt
