// Wildcard patterns of 'like': '*' any run, '?' one character, without case.
#include "platform/reportrt/FormulaLike.h"

#include <gtest/gtest.h>

#include <QString>

namespace platform::reportrt::formula {
namespace {

struct LikeCase {
    const char16_t* pattern;
    const char16_t* text;
    bool expected;
};

// A pattern has to account for the text from its first to its last character, so 'abc' does not
// match "abcd" and needs stars to match inside a longer text.
TEST(FormulaLikeTest, MatchesTheWholeText)
{
    // A star must be able to take more after a later part fails: for '*a' on "aaa" it has to grow
    // to "aa" before the last letter fits. The long run of 'a' without a 'b' would take a matcher
    // that tries every split between the stars very long to reject.
    const LikeCase cases[] = {
        {u"", u"", true},
        {u"", u"a", false},
        {u"abc", u"abc", true},
        {u"abc", u"ABC", true},
        {u"ABC", u"abc", true},
        {u"abc", u"abcd", false},
        {u"abc", u"ab", false},
        {u"*", u"", true},
        {u"*", u"anything", true},
        {u"?", u"", false},
        {u"?", u"a", true},
        {u"?", u"ab", false},
        {u"a*", u"a", true},
        {u"a*", u"ba", false},
        {u"*a", u"aaa", true},
        {u"*a", u"aab", false},
        {u"a*b*c", u"aXbYbZc", true},
        {u"a*b*c", u"aXbYbZ", false},
        {u"*b?d*", u"abcde", true},
        {u"*b?d*", u"abde", false},
        {u"??", u"ab", true},
        {u"a?c", u"a*c", true},
        {u"a*?", u"a", false},
        {u"a*?", u"ab", true},
        {u"*x*y*", u"xxxxxxxxxxxxxxxxxxxxxxxxy", true},
        {u"a*a*a*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        // Without case beyond ASCII, and one character however it is encoded.
        {u"äpfel*", u"ÄPFEL und Birne", true},
        {u"straße", u"STRASSE", false},
        {u"a?b", u"a\U0001F69Bb", true},
        {u"a??b", u"a\U0001F69Bb", false},
        {u"\U0001F69B*", u"\U0001F69B truk", true},
        {u"\U00010428", u"\U00010400", true},  // Deseret: an upper and lower case pair outside the BMP
    };
    for (const LikeCase& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(LikePattern(pattern).matches(text), c.expected)
            << "'" << text.toStdString() << "' like '" << pattern.toStdString() << "'";
    }
}

// A '?' anywhere rules this out, since '*?' fails on an empty text, and so does a blank, which
// stands for itself. The empty pattern matches the empty text alone.
TEST(FormulaLikeTest, OnlyStarsMatchEverything)
{
    for (const char* p : {"*", "**", "*****"})
        EXPECT_TRUE(LikePattern(QString::fromLatin1(p)).matchesEverything()) << p;
    for (const char* p : {"", "?", "*?", "* ", "a*", "*a*"})
        EXPECT_FALSE(LikePattern(QString::fromLatin1(p)).matchesEverything()) << p;
}

}  // namespace
}  // namespace platform::reportrt::formula
