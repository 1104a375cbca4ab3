// The password scramble: Windows-1252 codes shifted by 24.
#include "vurno/core/Passwords.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

using namespace vurno;

namespace {

// Runs EncryptPassword and DecryptPassword against each other and against fixed results. The table
// pins the exact codes, the loop checks that scrambling and unscrambling cancel out, and the last
// test covers input that has no scrambled form, which raises VbError with a text for the operator.
// The round trip returns the trimmed password, not the one typed.
TEST(PasswordsTest, ScrambleShiftsEachCodeBy24)
{
    // The shift works on Windows-1252 codes, not on Unicode: "h" is 104, and 104 + 24 = 128 is the
    // euro sign there, U+20AC. In "admin" the m becomes 109 + 24 = 133, which is U+2026, and the n
    // becomes 134, which is U+2020.
    const struct {
        QString plain;
        QString scrambled;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("yz{")},
        {QStringLiteral("  abc  "), QStringLiteral("yz{")},  // trimmed first
        {QStringLiteral("h"), QString(QChar(0x20AC))},       // 0x80 is the euro sign
        {QStringLiteral("i"), QString(QChar(0x0081))},       // the bytes Windows-1252 leaves unassigned
        {QStringLiteral("u"), QString(QChar(0x008D))},
        {QStringLiteral("w"), QString(QChar(0x008F))},
        {QStringLiteral("x"), QString(QChar(0x0090))},
        {QStringLiteral("admin"), QStringLiteral("y|") + QChar(0x2026) + QChar(0x0081) + QChar(0x2020)},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptPassword(c.plain), c.scrambled) << c.plain.toStdString();
        EXPECT_EQ(DecryptPassword(c.scrambled), c.plain.trimmed()) << c.plain.toStdString();
    }
}

TEST(PasswordsTest, EveryShiftableCharacterRoundTrips)
{
    // The last code tried is 231, as 231 + 24 = 255 still fits a byte. From 232 on the sum would
    // not.
    for (int code = 32; code + 24 <= 255; ++code) {
        QByteArray byte(1, static_cast<char>(code));
        const QString plain = QString::fromLatin1(byte);
        if (code >= 0x80 && code <= 0x9F)
            continue;  // not Latin-1; the table cases cover them
        // The letters on both sides keep a blank, such as code 32, from being trimmed away before
        // it is scrambled.
        EXPECT_EQ(DecryptPassword(EncryptPassword(QStringLiteral("a") + plain + QStringLiteral("a"))),
                  QStringLiteral("a") + plain + QStringLiteral("a"))
            << code;
    }
}

TEST(PasswordsTest, RefusesWhatCannotBeScrambled)
{
    // Exactly 20 characters are still accepted; the first refused case below has 21.
    EXPECT_EQ(EncryptPassword(QString(20, u'a')).size(), 20);
    // The reason is the operator's to read, in Indonesian.
    const struct {
        QString password;
        const char* reason;
    } refused[] = {
        {QString(21, u'a'), "Password paling banyak 20 karakter."},
        {QStringLiteral("\u00FF"), "Password berisi karakter yang tidak dapat disimpan."},  // 255 + 24 is past a byte
        {QStringLiteral("\u4E2D"), "Password berisi karakter yang tidak dapat disimpan."},  // not in Windows-1252
    };
    for (const auto& r : refused) {
        try {
            EncryptPassword(r.password);
            // Reached only when nothing was thrown, so a password accepted by mistake fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << r.password.toStdString() << " was scrambled";
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.description(), QString::fromUtf8(r.reason)) << r.password.toStdString();
        }
    }
    // Shifting back fails at the low end: 5 - 24 is below zero.
    EXPECT_THROW(DecryptPassword(QStringLiteral("\u0005")), platform::VbError);
}

}  // namespace
