// The text weighing ticket.
#include "vurno/weighing/TicketText.h"

#include "platform/vb/Cp1252.h"
#include "platform/vb/DateText.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QStringList>
#include <algorithm>

namespace vurno {

namespace {

using platform::vb::Trim;

// ESC/P: ESC SI (1B 0F) condensed on, DC2 (12) condensed off, ESC "E" (1B 45)
// bold on, ESC "F" (1B 46) bold off.
const QString kCondensedOn = QStringLiteral("\x1b\x0f");
// Printer modes last until they are switched, not until the end of a line, so every kBold in a
// ticket needs a later kPlain or the rest prints bold and wide.
const QString kBold = QStringLiteral("\x12\x1b\x45");       // condensed off, bold on
const QString kPlain = QStringLiteral("\x1b\x46\x1b\x0f");  // bold off, condensed on

const QString kRule = QString(58, u'-');
const QString kDoubleRule = QString(58, u'=');
// Ten blanks put the dashes under the weight figures of "Berat II : ".
const QString kSumRule = QString(10, u' ') + QString(13, u'-');
const QString kSignatureHeading = QStringLiteral("Sopir                         Penimbang  ");

// Counted from one: the clerk's bracket opens here after 30 padded characters. It must stay above
// kNameWidth + 2, the 27 characters of a full driver's name in brackets, or long names would push
// the clerk's column to the right.
constexpr int kSignatureColumn = 31;
constexpr int kNameWidth = 25;
// Room for "999,999".
constexpr int kWeightWidth = 7;

// Only a missing value prints as a dash; one that is present but blank prints as nothing after its
// label.
QString orDash(const std::optional<QString>& value)
{
    return value ? Trim(*value) : QStringLiteral("-");
}

QString orDash(const std::optional<QDateTime>& value)
{
    return value ? platform::vb::generalDateTime(*value) : QStringLiteral("-");
}

// A blank suffix counts as none: no dangling " - " after the heading.
QString title(const QString& withSuffix, const QString& alone, const QString& suffix)
{
    const QString trimmed = Trim(suffix);
    // The kPlain ends the bold that the separate kBold line ahead of the title switched on.
    return (trimmed.isEmpty() ? alone : withSuffix + trimmed) + kPlain;
}

QString versionLine(const TicketData& data)
{
    return QStringLiteral("Vurno ver.%1.%2.%3 - Tgl Cetak : %4")
        .arg(data.version.major)
        .arg(data.version.minor)
        .arg(data.version.revision)
        .arg(platform::vb::generalDateTime(data.printedAt));
}

QStringList completedTicket(const TicketData& d)
{
    // The smaller weight is taken from the larger, so the net is never negative whether the truck
    // came in laden or empty: 8000 in and 20500 out gives 12500, and so does the reverse.
    const std::int64_t netto = d.berat2 > d.berat1 ? d.berat2 - d.berat1 : d.berat1 - d.berat2;
    // A kBold entry of its own prints as a blank line and turns the following lines bold; appended
    // to the record number it does so without the extra line. The second one holds through both
    // weights and the sum rule until the kPlain after the net weight.
    return {
        kCondensedOn + d.companyName,
        d.companyAddress1,
        d.companyAddress2,
        kBold,
        title(QStringLiteral("TIKET PENIMBANGAN  - "), QStringLiteral("TIKET PENIMBANGAN  "), d.suffix),
        kRule,
        QStringLiteral("No Record      : ") + Trim(d.key) + kBold,
        QStringLiteral("No Polisi : ") + orDash(d.noPolisi) + kPlain,
        QString(),
        QStringLiteral("Tgl/Jam Masuk  : ") + orDash(d.timeIn),
        QStringLiteral("Tgl/Jam Keluar : ") + orDash(d.timeOut),
        QString(),
        QStringLiteral("Perusahaan     : ") + orDash(d.namaPeru),
        QStringLiteral("Material       : ") + orDash(d.namaBrg),
        QStringLiteral("Keterangan     : ") + orDash(d.deliveryNote),
        kBold,
        ticketWeightLine(QStringLiteral("Berat I  : "), d.berat1),
        ticketWeightLine(QStringLiteral("Berat II : "), d.berat2),
        kSumRule,
        ticketWeightLine(QStringLiteral("Netto    : "), netto) + kPlain,
        QString(),
        kRule,
        kSignatureHeading,
        QString(),
        QString(),
        QString(),
        QString(),
        ticketSignatureLine(orDash(d.sopir), orDash(d.clerk)),
        versionLine(d),
    };
}

QStringList firstWeighingTicket(const TicketData& d)
{
    // The same style rules as in completedTicket. The lone kPlain after the weight switches
    // nothing new, as the weight line already ended the bold, but it still takes up one blank
    // line.
    return {
        kCondensedOn + d.companyName,
        d.companyAddress1,
        d.companyAddress2,
        kBold,
        title(QStringLiteral("TIKET TIMBANG PERTAMA - "), QStringLiteral("TIKET TIMBANG PERTAMA "), d.suffix),
        kRule,
        kBold,
        QStringLiteral("No Polisi : ") + orDash(d.noPolisi) + kPlain,
        QString(),
        QStringLiteral("Tgl/Jam Masuk  : ") + orDash(d.timeIn),
        QString(),
        QStringLiteral("Perusahaan     : ") + orDash(d.namaPeru),
        QStringLiteral("Material       : ") + orDash(d.namaBrg),
        QStringLiteral("Keterangan     : ") + orDash(d.deliveryNote),
        QString(),
        kBold,
        ticketWeightLine(QStringLiteral("Berat I : "), d.berat1) + kPlain,
        kPlain,
        kRule,
        kSignatureHeading,
        QString(),
        QString(),
        QString(),
        QString(),
        ticketSignatureLine(orDash(d.sopir), orDash(d.clerk)),
        kDoubleRule,
        versionLine(d),
    };
}

}  // namespace

QString ticketWeightLine(const QString& label, std::int64_t kilograms)
{
    // The ticket's own layout: "," groups thousands whatever the machine's settings.
    const platform::vb::ScopedThousandsSeparator fixed(u',');
    // Must run while `fixed` is alive, as the separator is set for that object's scope. 12340
    // becomes "12,340", six characters, so one blank goes before it to fill the field of seven.
    const QString figure = platform::vb::Format(kilograms, QStringLiteral("###,###"));
    // A figure wider than the field is printed whole rather than cut.
    const qsizetype lead = std::max<qsizetype>(0, kWeightWidth - figure.size());
    return label + QString(lead, u' ') + figure + QStringLiteral(" kg");
}

QString ticketSignatureLine(const QString& sopir, const QString& clerk)
{
    // The name is cut before the closing bracket is added, so a long name loses its end but never
    // the bracket.
    const QString driver = u'(' + platform::vb::Left(Trim(sopir), kNameWidth) + u')';
    return driver.leftJustified(kSignatureColumn - 1, u' ') + u'(' + platform::vb::Left(Trim(clerk), kNameWidth) + u')';
}

QByteArray ticketText(const TicketData& data)
{
    // Any kind other than kFirstWeighingTicket is printed as a completed ticket.
    const bool first = data.kind == kFirstWeighingTicket;
    QStringList lines = first ? firstWeighingTicket(data) : completedTicket(data);
    // A completed ticket feeds three lines fewer than the setting: feedLines 10 gives 7 there and
    // 10 on a first ticket. Settings below 3 would turn negative and are held at 0.
    const int feed = std::max(0, first ? data.feedLines : data.feedLines - 3);
    for (int i = 0; i < feed; ++i)
        lines << QString();

    QString text;
    // The last line gets its line end too, so every empty feed line really moves the paper.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // Windows-1252 has one byte per character and keeps the control codes at their own values, so
    // the ESC/P sequences reach the printer unchanged.
    return platform::vb::encodeCp1252(text);
}

}  // namespace vurno
