// Tests of the LCID helpers, the default locale from the environment, the language table, and the
// ICU-backed comparison without case and white space.
#include "platform/com/Locale.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/LocaleText.h"

namespace {

using namespace platform::com;
using namespace std::string_literals;

static_assert(MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT) == 0x0409);
static_assert(PRIMARYLANGID(0x0C09) == LANG_ENGLISH && SUBLANGID(0x0C09) == 3);
static_assert(MAKELCID(0x0407, 1) == 0x00010407u && LANGIDFROMLCID(0x00010407u) == 0x0407);

TEST(LocaleMacros, ComposeAndSplit)
{
    struct Row {
        unsigned primary;
        unsigned sub;
        LANGID langId;
    };
    const Row rows[] = {
        {0x09, 0x01, 0x0409}, {0x09, 0x02, 0x0809}, {0x09, 0x03, 0x0C09},  {0x21, 0x01, 0x0421}, {0x04, 0x02, 0x0804},
        {0x0A, 0x03, 0x0C0A}, {0x00, 0x01, 0x0400}, {0x3FF, 0x3F, 0xFFFF}, {0x00, 0x00, 0x0000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.langId);
        EXPECT_EQ(MAKELANGID(row.primary, row.sub), row.langId);
        EXPECT_EQ(PRIMARYLANGID(row.langId), row.primary);
        EXPECT_EQ(SUBLANGID(row.langId), row.sub);
        EXPECT_EQ(MAKELCID(row.langId, SORT_DEFAULT), LCID{row.langId});
        EXPECT_EQ(LANGIDFROMLCID(MAKELCID(row.langId, 0x5)), row.langId);
    }
    EXPECT_EQ(LOCALE_USER_DEFAULT, 1024u);
    EXPECT_EQ(LOCALE_SYSTEM_DEFAULT, 0x0800u);
    EXPECT_EQ(LANG_NEUTRAL, 0u);
}

// Saves the locale variables before each test and puts them back afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    static constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LANG"};
    static constexpr int variables = 4;

    void SetUp() override
    {
        for (int i = 0; i < variables; ++i) {
            const char* value = std::getenv(names[i]);
            saved_[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(names[i]);
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < variables; ++i) {
            if (saved_[i]) {
                setenv(names[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(names[i]);
            }
        }
    }
    static void set(const char* name, const char* value)
    {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::optional<std::string> saved_[variables];
};

TEST_F(LocaleEnvironment, DefaultsResolveFromTheFirstSetVariable)
{
    struct Row {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LCID expected;
    };
    const Row rows[] = {
        {nullptr, nullptr, "en_US.UTF-8", 0x0409},
        {nullptr, nullptr, "en_GB", 0x0809},
        {nullptr, nullptr, "id_ID", 0x0421},
        {nullptr, nullptr, "id_ID.UTF-8", 0x0421},
        {nullptr, nullptr, "de_DE.UTF-8@euro", 0x0407},
        {nullptr, nullptr, "C", 0x0409},
        {nullptr, nullptr, "POSIX", 0x0409},
        {nullptr, nullptr, "C.UTF-8", 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
        {nullptr, nullptr, "xx_YY", 0x0409},
        {nullptr, nullptr, "en_NZ.UTF-8", 0x0409},  // known language, unknown territory
        {nullptr, nullptr, "fr", 0x040C},
        {nullptr, "en_GB", "id_ID", 0x0809},
        {"ja_JP.UTF-8", "en_GB", "id_ID", 0x0411},
        {"", "ko_KR", "id_ID", 0x0412},  // empty counts as unset
        {"", "", "id_ID", 0x0421},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.lcAll ? row.lcAll : "-") << " "
                                        << (row.lcMessages ? row.lcMessages : "-") << " "
                                        << (row.lang ? row.lang : "-"));
        set("LC_ALL", row.lcAll);
        set("LC_MESSAGES", row.lcMessages);
        set("LANG", row.lang);
        EXPECT_EQ(resolveLcid(LOCALE_USER_DEFAULT), row.expected);
        EXPECT_EQ(resolveLcid(LOCALE_SYSTEM_DEFAULT), row.expected);
    }
}

TEST_F(LocaleEnvironment, OtherLcidsAreReturnedAsGiven)
{
    set("LANG", "id_ID.UTF-8");
    for (LCID lcid : {0x0409u, 0x0809u, 0x0421u, 0x0000u, 0x0401u, 0x00010407u, 0xFFFFu}) {
        EXPECT_EQ(resolveLcid(lcid), lcid);
    }
}

TEST_F(LocaleEnvironment, MonthNamesFollowTheTimeLocaleAsPosixResolvesIt)
{
    struct Row {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        std::u16string january;
        std::u16string march;
    };
    const Row rows[] = {
        {"C", nullptr, nullptr, u"January", u"March"},
        {"POSIX", "de_DE.UTF-8", "de_DE", u"January", u"March"},
        {"C.UTF-8", nullptr, nullptr, u"January", u"March"},
        {nullptr, nullptr, nullptr, u"January", u"March"},
        {"de_DE.UTF-8", nullptr, nullptr, u"Januar", u"M\u00E4rz"},
        {"de_DE.UTF-8@euro", "C", "C", u"Januar", u"M\u00E4rz"},
        {nullptr, "id_ID.UTF-8", "de_DE", u"Januari", u"Maret"},
        {"", "", "id_ID", u"Januari", u"Maret"},  // empty counts as unset
        {nullptr, nullptr, "en_GB.UTF-8", u"January", u"March"},
        {nullptr, nullptr, "xx_YY", u"January", u"March"},  // a language ICU does not know
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.lcAll ? row.lcAll : "-") << " " << (row.lcTime ? row.lcTime : "-")
                                        << " " << (row.lang ? row.lang : "-"));
        set("LC_ALL", row.lcAll);
        set("LC_TIME", row.lcTime);
        set("LANG", row.lang);
        const std::array<std::u16string, 12> names = userMonthNames();
        EXPECT_EQ(names[0], row.january);
        EXPECT_EQ(names[2], row.march);
        for (const std::u16string& name : names) {
            EXPECT_FALSE(name.empty());
        }
    }
    set("LC_ALL", "C");
    EXPECT_EQ(userMonthNames()[11], u"December");
}

TEST(LocaleLanguages, TableHoldsTheResourceLanguages)
{
    struct Row {
        LCID lcid;
        const char* iso;
        const char* abbreviation;
    };
    const Row rows[] = {
        {0x0409, "en_US", "ENU"}, {0x0809, "en_GB", "ENG"}, {0x0C09, "en_AU", "ENA"}, {0x1009, "en_CA", "ENC"},
        {0x0421, "id_ID", "IND"}, {0x0407, "de_DE", "DEU"}, {0x040C, "fr_FR", "FRA"}, {0x0C0A, "es_ES", "ESN"},
        {0x0410, "it_IT", "ITA"}, {0x0411, "ja_JP", "JPN"}, {0x0412, "ko_KR", "KOR"}, {0x0804, "zh_CN", "CHS"},
        {0x0404, "zh_TW", "CHT"}, {0x0416, "pt_BR", "PTB"}, {0x0413, "nl_NL", "NLD"}, {0x041D, "sv_SE", "SVE"},
        {0x0414, "nb_NO", "NOR"}, {0x0406, "da_DK", "DAN"}, {0x040B, "fi_FI", "FIN"}, {0x0419, "ru_RU", "RUS"},
        {0x0415, "pl_PL", "PLK"},
    };
    EXPECT_EQ(languages().size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.abbreviation);
        const LanguageInfo* byLcid = findLanguage(row.lcid);
        ASSERT_NE(byLcid, nullptr);
        EXPECT_EQ(byLcid->iso, row.iso);
        EXPECT_EQ(byLcid->abbreviation, row.abbreviation);
        EXPECT_EQ(findLanguageByAbbreviation(row.abbreviation), byLcid);
        EXPECT_EQ(findLanguageOrFallback(row.lcid), byLcid);
        EXPECT_EQ(lcidFromLocaleName(row.iso), row.lcid);
    }
}

TEST(LocaleLanguages, LookupsFallBackByPrimaryLanguage)
{
    struct Row {
        LCID lcid;
        const char* exact;     // nullptr: no exact entry
        const char* fallback;  // nullptr: nothing at all
    };
    const Row rows[] = {
        {0x1409, nullptr, "ENU"},    // English (New Zealand)
        {0x0C07, nullptr, "DEU"},    // German (Austria)
        {0x080C, nullptr, "FRA"},    // French (Belgium)
        {0x0C04, nullptr, "CHS"},    // Chinese (Hong Kong): first Chinese entry
        {0x0816, nullptr, "PTB"},    // Portuguese (Portugal)
        {0x00010407, "DEU", "DEU"},  // sort identifier ignored
        {0x0401, nullptr, nullptr},  // Arabic: not in the table
        {0x0400, nullptr, nullptr},  // neutral never matches a language
        {0x0000, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lcid);
        const LanguageInfo* exact = findLanguage(row.lcid);
        const LanguageInfo* fallback = findLanguageOrFallback(row.lcid);
        if (row.exact == nullptr) {
            EXPECT_EQ(exact, nullptr);
        } else {
            ASSERT_NE(exact, nullptr);
            EXPECT_EQ(exact->abbreviation, row.exact);
        }
        if (row.fallback == nullptr) {
            EXPECT_EQ(fallback, nullptr);
        } else {
            ASSERT_NE(fallback, nullptr);
            EXPECT_EQ(fallback->abbreviation, row.fallback);
        }
    }
}

TEST(LocaleLanguages, AbbreviationLookupIgnoresCaseOnly)
{
    ASSERT_NE(findLanguageByAbbreviation("ind"), nullptr);
    EXPECT_EQ(findLanguageByAbbreviation("ind")->lcid, 0x0421u);
    EXPECT_EQ(findLanguageByAbbreviation("Eng")->lcid, 0x0809u);
    for (const char* missing : {"", "EN", "ENUX", "XYZ", "EN "}) {
        EXPECT_EQ(findLanguageByAbbreviation(missing), nullptr) << missing;
    }
}

TEST(LocaleText, CompareNoCaseFoldsFully)
{
    struct Row {
        std::u16string a;
        std::u16string b;
        int expected;
    };
    const Row rows[] = {
        {u"abc", u"ABC", 0},
        {u"abc", u"ABD", -1},
        {u"ABD", u"abc", 1},
        {u"", u"", 0},
        {u"", u"a", -1},
        {u"a", u"", 1},
        {u"abc", u"ABCD", -1},
        // Full folding turns ß into ss, so the German spelling and its capitals are equal.
        {u"stra\u00DFe", u"STRASSE", 0},
        {u"stra\u00DFe", u"Strasse", 0},
        {u"\u00C4rger", u"\u00E4RGER", 0},
        {u"\u03A3\u0399\u03A3\u03A5\u03A6\u039F\u03A3", u"\u03C3\u03B9\u03C3\u03C5\u03C6\u03BF\u03C2",
         0},                      // final sigma
        {u"\uFB03", u"FFI", 0},   // ligature ﬃ
        {u"a\0b"s, u"A\0B"s, 0},  // embedded NUL is a character
        {u"a\0b"s, u"A\0C"s, -1},
        // Code point order: a supplementary character sorts after U+FFFD.
        {u"\U0001D11E", u"\uFFFD", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.a.size()) + ":" + testing::PrintToString(row.b.size()));
        EXPECT_EQ(compareNoCase(row.a, row.b, 0x0409), row.expected);
        // The folded forms, which key hash tables, agree with the comparison.
        EXPECT_EQ(foldNoCase(row.a, 0x0409) == foldNoCase(row.b, 0x0409), row.expected == 0);
    }
}

TEST(LocaleText, TurkishFoldsDottedAndDotlessI)
{
    // Everywhere else I folds to i; in Turkish I pairs with dotless ı.
    EXPECT_EQ(compareNoCase(u"I", u"i", 0x0409), 0);
    EXPECT_NE(compareNoCase(u"I", u"\u0131", 0x0409), 0);
    EXPECT_EQ(compareNoCase(u"I", u"\u0131", 0x041F), 0);
    EXPECT_EQ(compareNoCase(u"\u0130", u"i", 0x041F), 0);
    EXPECT_EQ(foldNoCase(u"I", 0x0409), u"i");
    EXPECT_EQ(foldNoCase(u"I", 0x041F), u"\u0131");
    EXPECT_EQ(foldNoCase(u"\u0130", 0x041F), u"i");
    EXPECT_EQ(foldNoCase(u"IRMAK", 0x041F), foldNoCase(u"\u0131rmak", 0x041F));
}

// A list sorted for a user: the language's order, accents count, case does not.
TEST(LocaleText, CompareTextCollatesWithoutCase)
{
    struct Row {
        std::u16string a;
        std::u16string b;
        LCID lcid;
        int expected;
    };
    const Row rows[] = {
        {u"b", u"A", 0x0409, 1},
        {u"A", u"a", 0x0409, 0},
        {u"a", u"b", 0x0409, -1},
        {u"abc", u"ABC", 0x0421, 0},
        {u"e", u"\u00E9", 0x0409, -1},      // accents differ
        {u"\u00C9", u"\u00E9", 0x040C, 0},  // case does not
        {u"\u00E9t\u00E9", u"ETE", 0x040C, 1},
        {u"", u"a", 0x0409, -1},
        {u"a", u"", 0x0409, 1},
        {u"", u"", 0x0409, 0},
        // German sorts ä with a, not after z as code points would.
        {u"\u00E4", u"b", 0x0407, -1},
        // Swedish sorts ä after z.
        {u"\u00E4", u"z", 0x041D, 1},
        // Turkish: dotted İ is the capital of i, dotless I of ı.
        {u"\u0130", u"i", 0x041F, 0},
        {u"I", u"\u0131", 0x041F, 0},
        {u"I", u"i", 0x041F, -1},  // ı comes before i
        {u"I", u"i", 0x0409, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.lcid));
        EXPECT_EQ(compareText(row.a, row.b, row.lcid), row.expected);
        EXPECT_EQ(compareText(row.b, row.a, row.lcid), -row.expected);
    }
}

// Collators are cached per language; several threads comparing at once agree with one thread.
TEST(LocaleText, CompareTextFromSeveralThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const LCID lcid = t % 2 == 0 ? 0x0409 : 0x0407;
            for (int i = 0; i < 200; ++i) {
                if (compareText(u"Apfel", u"apfel", lcid) != 0 || compareText(u"b", u"A", lcid) != 1) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// Plain ASCII names take a shorter road than ICU; it must order them exactly as folding does.
TEST(LocaleText, AsciiTextsCompareAsFoldedText)
{
    struct Row {
        std::u16string a;
        std::u16string b;
        LCID lcid;
        int expected;
    };
    const Row rows[] = {
        // Letters fold before comparing, so punctuation between 'Z' and 'a' sorts below both cases.
        {u"_", u"A", 0x0409, -1},
        {u"A", u"_", 0x0409, 1},
        {u"[", u"z", 0x0409, -1},
        {u"`x", u"Ax", 0x0409, -1},
        {u"Name_1", u"NAME_1", 0x0409, 0},
        {u"Tax", u"tAX", 0x0409, 0},
        {u"Tax", u"Taxes", 0x0409, -1},
        // Turkish folds I to dotless ı, above every ASCII letter.
        {u"I", u"i", 0x041F, 1},
        {u"i", u"I", 0x041F, -1},
        {u"I", u"z", 0x041F, 1},
        {u"I", u"z", 0x0409, -1},
        {u"Iz", u"IZ", 0x041F, 0},
        {u"Item", u"ITEM", 0x042C, 0},
        {u"Item", u"item", 0x042C, 1},
        // A non-ASCII character in the compared part hands the whole texts to full folding; one past
        // the shorter text still makes the longer the greater.
        {u"AB\u00DF", u"abss", 0x0409, 0},
        {u"ab\u00DF", u"ABSSa", 0x0409, -1},
        {u"abc\u00DF", u"ABD", 0x0409, -1},
        {u"ab", u"AB\u00DF", 0x0409, -1},
        {u"AB\u00DF", u"ab", 0x0409, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.a.size()) + ":" + testing::PrintToString(row.b.size()) + " lcid " +
                     testing::PrintToString(row.lcid));
        EXPECT_EQ(compareNoCase(row.a, row.b, row.lcid), row.expected);
    }
}

TEST(LocaleText, WhiteSpaceFollowsIcu)
{
    struct Row {
        char32_t c;
        bool expected;
    };
    const Row rows[] = {
        {U' ', true},   {U'\t', true},   {U'\n', true},   {U'\r', true},    {U'\v', true},
        {U'\f', true},  {0x1F, true},    {0x2003, true},  {0x3000, true},   {0x2028, true},
        {0x2029, true}, {0x00A0, false}, {0x2007, false}, {0x202F, false},  {0x200B, false},
        {U'a', false},  {U'0', false},   {0x0000, false}, {0x1D11E, false}, {0x110000, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isWhiteSpace(row.c), row.expected) << std::hex << static_cast<unsigned>(row.c);
    }
}

TEST(LocaleText, TrimRemovesWhiteSpaceAtBothEnds)
{
    struct Row {
        std::u16string text;
        std::u16string expected;
    };
    const Row rows[] = {
        {u"", u""},
        {u"   ", u""},
        {u"abc", u"abc"},
        {u"  abc  ", u"abc"},
        {u"\t\r\nab c\u3000", u"ab c"},
        {u"\u00A0abc\u00A0", u"\u00A0abc\u00A0"},  // no-break space is kept
        {u" \U0001D11E ", u"\U0001D11E"},
        {u"\U0001D11E", u"\U0001D11E"},
        {u" \xD834", u"\xD834"},  // a lone surrogate is not white space
    };
    for (const Row& row : rows) {
        EXPECT_EQ(trimWhiteSpace(row.text), row.expected) << testing::PrintToString(row.text.size());
    }
}

TEST(LocaleText, LettersAndDigitsFollowUnicode)
{
    struct Row {
        char32_t c;
        bool letter;
        bool letterOrDigit;
    };
    const Row rows[] = {
        {U'a', true, true},     {U'Z', true, true},       {0x00E9, true, true},    // é
        {0x4E2D, true, true},   {0x0130, true, true},     {0x01C5, true, true},    // 中, İ, Dž
        {0x02B0, true, true},   {0x1D400, true, true},    {0x20000, true, true},   // ʰ, 𝐀, 𠀀
        {U'0', false, true},    {0x0663, false, true},    {0xFF19, false, true},   // Arabic-Indic, fullwidth 9
        {U'_', false, false},   {U'-', false, false},     {U' ', false, false},    //
        {0x00A0, false, false}, {0x00B2, false, false},   {0x2160, false, false},  // no-break, ², Ⅰ
        {0x0301, false, false}, {0xD800, false, false},   {0xDC00, false, false},  // a combining mark, surrogates
        {0x2028, false, false}, {0x110000, false, false}, {0xFFFFFFFF, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isLetter(row.c), row.letter) << std::hex << static_cast<unsigned>(row.c);
        EXPECT_EQ(isLetterOrDigit(row.c), row.letterOrDigit) << std::hex << static_cast<unsigned>(row.c);
    }
}

TEST(LocaleText, NextCodePointReadsSurrogatePairsAsOne)
{
    struct Row {
        std::u16string text;
        std::u32string expected;
    };
    const Row rows[] = {
        {u"ab", U"ab"},
        {u"\u00E9\u4E2D", U"\u00E9\u4E2D"},
        {u"a\U00020000b", U"a\U00020000b"},
        {u"\xD840", U"\xD840"},  // a lead at the end
        {u"\xD840"
         u"a",
         U"\xD840"
         U"a"},                              // a lead before no trail
        {u"\xDC00\xD840", U"\xDC00\xD840"},  // a trail before its lead
        {u"\xD840\xD840\xDC00", U"\xD840\U00020000"},
    };
    for (const Row& row : rows) {
        std::u32string read;
        for (std::size_t i = 0; i < row.text.size();) {
            read += nextCodePoint(row.text, i);
        }
        EXPECT_EQ(read, row.expected) << testing::PrintToString(row.text.size());
    }
}

}  // namespace
