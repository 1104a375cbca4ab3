// The text weighing tickets, byte for byte: both kinds against their golden
// bytes, the paper feed, and the lines that depend on the values (Null fields,
// long names, weights of every width, the title's suffix).
#include "vurno/weighing/TicketText.h"

#include "Printers.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <utility>

namespace vurno {
namespace {

// ESC/P: ESC "F" ESC SI, bold off and condensed on again.
#define PLAIN "\x1b\x46\x1b\x0f"

// The golden tickets of weighing() below, with no paper feed, as the printer
// gets them; shared with the tests of CetakTiket.
QByteArray golden(const char* name)
{
    // The test reads the golden file from the source tree at run time. A file that does not open
    // fails the expectation but still returns empty bytes, because a function with a return value
    // cannot use ASSERT_TRUE.
    QFile file(QStringLiteral(VURNO_TEST_SOURCE_DIR "/tests/vurno/weighing/golden/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

const char* const kFirstGolden = "tiket_timbang_pertama.txt";
const char* const kCompletedGolden = "tiket_penimbangan.txt";

// The sample ticket that the tests start from before changing single fields. The kind picks the
// key, the clerk, the second weight and whether there is a leaving time; all else is equal in
// both. Suffix and feedLines are left at their defaults, so a test that compares the whole text
// sets the feed itself.
TicketData weighing(int kind)
{
    TicketData d;
    d.kind = kind;
    d.key = kind == kFirstWeighingTicket ? QStringLiteral("7") : QStringLiteral("26000042");
    d.companyName = QStringLiteral("PT Sarana Timbang");
    d.companyAddress1 = QStringLiteral("Jl. Raya Industri 5");
    d.companyAddress2 = QStringLiteral("Cikarang - Bekasi");
    d.noPolisi = QStringLiteral("B-1234-XY");
    d.timeIn = QDateTime(QDate(2026, 3, 15), QTime(8, 5, 9));
    // A first weighing has no leaving time yet, so the field stays unset.
    if (kind != kFirstWeighingTicket)
        d.timeOut = QDateTime(QDate(2026, 3, 15), QTime(10, 29, 45));
    d.namaPeru = QStringLiteral("PT Maju Jaya");
    d.namaBrg = QStringLiteral("Pasir Urug");
    d.deliveryNote = QStringLiteral("SJ-001");
    d.sopir = QStringLiteral("Budi Santoso");
    d.clerk = kind == kFirstWeighingTicket ? QStringLiteral("ADMIN") : QStringLiteral("OPERATOR2");
    d.berat1 = 12500;
    // With 12500 kg at the first weighing, the completed sample has a net weight of 12500 - 4300 =
    // 8200 kg.
    d.berat2 = kind == kFirstWeighingTicket ? 0 : 4300;
    d.version = {1, 2, 3};
    d.printedAt = QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0));
    return d;
}

QByteArray blankLines(int count)
{
    return QByteArray("\r\n").repeated(count);
}

QList<QByteArray> linesOf(const QByteArray& ticket)
{
    // The split is at the line feed alone, so each piece keeps its carriage return; expected lines
    // compared with a piece must end in "\r".
    return ticket.split('\n');
}

TEST(TicketTextTest, GoldenTicketsWithTheirPaperFeed)
{
    // jaraktiket 10 (the default) and 2: the completed ticket feeds 3 lines fewer,
    // none below 1.
    const struct {
        int kind;
        int feed;
        QByteArray expected;
        // Blank lines expected after the golden bytes. For the completed ticket a feed of 10 gives
        // 7 and 4 gives 1, while 3 and 2 both give 0; a negative feed on the first ticket also
        // gives 0.
        int blank;
    } cases[] = {
        {kFirstWeighingTicket, 10, golden(kFirstGolden), 10}, {kFirstWeighingTicket, 2, golden(kFirstGolden), 2},
        {kCompletedTicket, 10, golden(kCompletedGolden), 7},  {kCompletedTicket, 2, golden(kCompletedGolden), 0},
        {kCompletedTicket, 3, golden(kCompletedGolden), 0},   {kCompletedTicket, 4, golden(kCompletedGolden), 1},
        {kFirstWeighingTicket, 0, golden(kFirstGolden), 0},   {kFirstWeighingTicket, -5, golden(kFirstGolden), 0},
    };
    for (const auto& c : cases) {
        TicketData d = weighing(c.kind);
        d.feedLines = c.feed;
        EXPECT_EQ(ticketText(d), c.expected + blankLines(c.blank)) << "kind " << c.kind << ", feed " << c.feed;
    }
}

TEST(TicketTextTest, AnyKindButOnePrintsTheCompletedTicket)
{
    TicketData d = weighing(kCompletedTicket);
    // A feed of 2 leaves the completed ticket without blank lines, so its text must equal the
    // golden bytes with nothing appended.
    d.feedLines = 2;
    d.kind = 0;
    EXPECT_EQ(ticketText(d), golden(kCompletedGolden));
    d.kind = 5;
    EXPECT_EQ(ticketText(d), golden(kCompletedGolden));
}

TEST(TicketTextTest, TheTitleTakesTheTrimmedSuffix)
{
    // A suffix is trimmed and then joined with "- "; one of blanks alone counts as empty and
    // brings no dash. The completed title keeps two blanks after its text, the first weighing's
    // title one, with or without a suffix.
    const struct {
        int kind;
        const char* suffix;
        QByteArray title;
    } cases[] = {
        {kFirstWeighingTicket, " (Cetak Ulang)", "TIKET TIMBANG PERTAMA - (Cetak Ulang)" PLAIN "\r"},
        {kFirstWeighingTicket, "", "TIKET TIMBANG PERTAMA " PLAIN "\r"},
        {kFirstWeighingTicket, "   ", "TIKET TIMBANG PERTAMA " PLAIN "\r"},
        {kCompletedTicket, " (Cetak Ulang) ", "TIKET PENIMBANGAN  - (Cetak Ulang)" PLAIN "\r"},
        {kCompletedTicket, "", "TIKET PENIMBANGAN  " PLAIN "\r"},
    };
    for (const auto& c : cases) {
        TicketData d = weighing(c.kind);
        d.suffix = QString::fromLatin1(c.suffix);
        // The title is the fifth line of the ticket, hence index 4.
        EXPECT_EQ(linesOf(ticketText(d)).at(4), c.title) << c.kind << " '" << c.suffix << "'";
    }
}

TEST(TicketTextTest, NullFieldsPrintADashAndEmptyOnesNothing)
{
    for (int kind : {kFirstWeighingTicket, kCompletedTicket}) {
        TicketData d = weighing(kind);
        d.noPolisi.reset();
        d.timeIn.reset();
        d.timeOut.reset();
        d.namaPeru.reset();
        d.namaBrg.reset();
        d.deliveryNote.reset();
        d.sopir.reset();
        d.clerk.reset();
        const QByteArray text = ticketText(d);
        // Each expected piece starts and ends with a line break, so it matches a whole line and
        // proves that nothing follows the dash. The last one is the signature line, with a dash
        // for both driver and clerk.
        for (const QByteArray& line :
             {QByteArray("\r\nNo Polisi : -" PLAIN "\r\n"), QByteArray("\r\nTgl/Jam Masuk  : -\r\n"),
              QByteArray("\r\nPerusahaan     : -\r\n"), QByteArray("\r\nMaterial       : -\r\n"),
              QByteArray("\r\nKeterangan     : -\r\n"), QByteArray("\r\n(-)                           (-)\r\n")})
            EXPECT_TRUE(text.contains(line)) << "kind " << kind << ": " << line.toStdString();
        // The leaving time has a line on the completed ticket only; the first weighing's ticket
        // must not show it even as a dash.
        EXPECT_EQ(text.contains("\r\nTgl/Jam Keluar : -\r\n"), kind == kCompletedTicket);

        // Fresh data, since the fields reset above would otherwise still print dashes.
        d = weighing(kind);
        d.deliveryNote = QString();  // an empty note is not Null
        d.noPolisi = QStringLiteral("  B-9  ");
        EXPECT_TRUE(ticketText(d).contains("\r\nKeterangan     : \r\n")) << kind;
        EXPECT_TRUE(ticketText(d).contains("\r\nNo Polisi : B-9" PLAIN "\r\n")) << kind;
    }
}

TEST(TicketTextTest, WeightsStandRightAlignedInSevenCharactersAndLongerOnesWhole)
{
    // The number, commas included, is padded on the left to seven characters: 5 gets six blanks,
    // and 999,999 fills the width exactly. 1,000,000 has nine characters and is printed whole,
    // which moves "kg" two columns to the right.
    const struct {
        std::int64_t kg;
        const char* line;
    } cases[] = {
        {0, "Berat I  :         kg"},  // nothing for 0: seven blanks
        {5, "Berat I  :       5 kg"},           {999, "Berat I  :     999 kg"},    {1000, "Berat I  :   1,000 kg"},
        {12500, "Berat I  :  12,500 kg"},       {999999, "Berat I  : 999,999 kg"}, {1000000, "Berat I  : 1,000,000 kg"},
        {10000000, "Berat I  : 10,000,000 kg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ticketWeightLine(QStringLiteral("Berat I  : "), c.kg), QString::fromLatin1(c.line)) << c.kg;
    // The ticket keeps its "," where the screens take the machine's separator.
    const platform::vb::ScopedThousandsSeparator machine(u'.');
    for (const auto& c : cases)
        EXPECT_EQ(ticketWeightLine(QStringLiteral("Berat I  : "), c.kg), QString::fromLatin1(c.line)) << c.kg;
}

TEST(TicketTextTest, NettoIsTheDifferenceWhicheverWeighingWasHeavier)
{
    // Both orders give 18,000, six characters and so one blank of padding; a plain first minus
    // second would turn negative for the truck that came in empty.
    for (const auto& [first, second] : {std::pair{12000, 30000}, std::pair{30000, 12000}}) {
        TicketData d = weighing(kCompletedTicket);
        d.berat1 = first;
        d.berat2 = second;
        EXPECT_TRUE(ticketText(d).contains("\r\nNetto    :  18,000 kg" PLAIN "\r\n")) << first << " " << second;
    }
}

TEST(TicketTextTest, SignatureNamesAreCutAndTheClerkStandsInColumn31)
{
    // Names are trimmed first and then cut to 25 characters, so the cut itself may leave a blank
    // at the end, as in "Operator Timbangan Shift ". A full name with its brackets takes 27
    // characters, which leaves three blanks before the clerk.
    const struct {
        const char* sopir;
        const char* clerk;
        const char* line;
    } cases[] = {
        {"Budi", "ADMIN", "(Budi)                        (ADMIN)"},
        {"  Budi  ", " ADMIN ", "(Budi)                        (ADMIN)"},
        {"Muhammad Abdurrahman Wahid Hasyim", "ADMIN", "(Muhammad Abdurrahman Wahi)   (ADMIN)"},
        {"", "", "()                            ()"},
        {"Budi", "Operator Timbangan Shift Malam", "(Budi)                        (Operator Timbangan Shift )"},
    };
    for (const auto& c : cases) {
        const QString line = ticketSignatureLine(QString::fromLatin1(c.sopir), QString::fromLatin1(c.clerk));
        EXPECT_EQ(line, QString::fromLatin1(c.line));
        // The search starts at 1 to skip the driver's own bracket; index 30 counted from zero is
        // column 31.
        EXPECT_EQ(line.indexOf(u'(', 1), 30) << c.sopir;
    }
}

TEST(TicketTextTest, TextIsSentInThePrintersCharacterSet)
{
    TicketData d = weighing(kFirstWeighingTicket);
    d.namaPeru = QStringLiteral("CV Café Jaya");
    d.namaBrg = QStringLiteral("Batu \u4e00");  // not in the character set
    // The é must come out as the single byte E9, not as the two bytes of UTF-8, and a character
    // the set lacks becomes one question mark instead of being dropped.
    const QByteArray text = ticketText(d);
    EXPECT_TRUE(text.contains("\r\nPerusahaan     : CV Caf\xe9 Jaya\r\n"));
    EXPECT_TRUE(text.contains("\r\nMaterial       : Batu ?\r\n"));
}

}  // namespace
}  // namespace vurno
