// The text functions: trimming spaces only, case, and 1-based slicing.
#include "platform/vb/Strings.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform::vb {
namespace {

// Runs the trimming, case and slicing functions over tables of inputs and expected texts, then
// checks which arguments are errors. Trimming takes away spaces and nothing else, unlike QString's
// own trimming, which removes tabs and line breaks too. Slices that reach past the end are
// shortened, whereas negative lengths and starts below 1 throw.
struct TrimCase {
    const char* text;
    const char* trim;
    const char* ltrim;
    const char* rtrim;
};

TEST(StringsTest, TrimRemovesSpacesButKeepsTabs)
{
    // Trimming stops at the first character that is not a space: in " \tab\t " only the outer
    // spaces go, and the tabs shield whatever lies inside them.
    const TrimCase cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\tab\t", "\tab\t", "\tab\t", "\tab\t"},
        {" \tab\t ", "\tab\t", "\tab\t ", " \tab\t"},
        {"\nab ", "\nab", "\nab ", "\nab"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Trim(text), QString::fromLatin1(c.trim)) << '"' << c.text << '"';
        EXPECT_EQ(LTrim(text), QString::fromLatin1(c.ltrim)) << '"' << c.text << '"';
        EXPECT_EQ(RTrim(text), QString::fromLatin1(c.rtrim)) << '"' << c.text << '"';
    }
}

TEST(StringsTest, CaseChangesCoverNonAsciiLetters)
{
    EXPECT_EQ(UCase(QStringLiteral("truk b 1234 éa")), QStringLiteral("TRUK B 1234 ÉA"));
    EXPECT_EQ(LCase(QStringLiteral("TRUK É-9")), QStringLiteral("truk é-9"));
}

struct SliceCase {
    const char* expected;
    QString actual;
};

TEST(StringsTest, SlicesAreOneBasedAndClampedAtTheEnd)
{
    const QString s = QStringLiteral("ABCDEF");
    // The slices are taken while the table is built. Mid(s, 5, 10) asks for ten characters where
    // two remain and gives "EF"; a start beyond the end, such as 7 or 100, gives an empty text and
    // no error.
    const SliceCase cases[] = {
        {"ABC", Left(s, 3)},   {"", Left(s, 0)},         {"ABCDEF", Left(s, 99)}, {"DEF", Right(s, 3)},
        {"", Right(s, 0)},     {"ABCDEF", Right(s, 99)}, {"ABCDEF", Mid(s, 1)},   {"CDEF", Mid(s, 3)},
        {"F", Mid(s, 6)},      {"", Mid(s, 7)},          {"", Mid(s, 100, 2)},    {"BC", Mid(s, 2, 2)},
        {"EF", Mid(s, 5, 10)}, {"", Mid(s, 2, 0)},       {"", Mid(QString(), 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(StringsTest, NegativeLengthsAndStartsBelowOneAreErrors)
{
    const QString s = QStringLiteral("ABC");
    // Stored as functions so that nothing runs until the loop calls them inside its try block.
    const std::function<void()> calls[] = {
        [&] { Left(s, -1); }, [&] { Right(s, -1); }, [&] { Mid(s, 0); }, [&] { Mid(s, -3, 1); }, [&] { Mid(s, 1, -1); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::InvalidProcedureCall);
        }
    }
}

}  // namespace
}  // namespace platform::vb
