// Screens whose windows are not in this version yet.
#include "vurno/core/PendingScreen.h"

#include "platform/forms/KeyNavigation.h"
#include "vurno/core/mdlFunction.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace vurno {

namespace {

// Opens a small notice window in place of a screen, with a separate window type for each screen. A
// run-time screen value cannot be a template argument, so the fold compares it with each kScreens
// entry in turn and calls showScreen for the type of the one that matches. The entries are
// distinct, so at most one window opens, and a value outside the list opens none. The window's
// constructor looks up its title and passes it to the base, which builds the contents.
template <std::size_t... I>
void openOneOf(Screen screen, platform::forms::Form* caller, std::index_sequence<I...>)
{
    // The stand-in of each screen is a type of its own: pick it by the screen's value.
    ((screen == kScreens[I] ? showScreen<PendingScreen<kScreens[I]>>(caller) : void()), ...);
}

}  // namespace

QString pendingScreenTitle(Screen screen)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a screen added without a title.
    switch (screen) {
        case Screen::WeighingEntry:
            return QStringLiteral("Penimbangan");
        case Screen::OpenWeighings:
            return QStringLiteral("Edit Data Belum Timbang II");
        case Screen::CompletedWeighings:
            return QStringLiteral("Edit Penimbangan");
        case Screen::DailyReport:
            return QStringLiteral("Laporan Harian");
        case Screen::OpenWeighingsReport:
            return QStringLiteral("Laporan Truck Belum Timbang II");
        case Screen::CompanyReport:
            return QStringLiteral("Laporan per Perusahaan");
        case Screen::MaterialReport:
            return QStringLiteral("Laporan per Material");
        case Screen::CorrectionsReport:
            return QStringLiteral("Laporan Koreksi Data");
        case Screen::ReportViewer:
            return QStringLiteral("Penampil Laporan");
        case Screen::Settings:
            return QStringLiteral("Pengaturan");
        case Screen::Backup:
            return QStringLiteral("Backup dan Compact Database");
        case Screen::YearEnd:
            return QStringLiteral("Tutup Tahun");
    }
    // Reached only by a value that is no enumerator; the title is then empty.
    return {};
}

PendingScreenBase::PendingScreenBase(const QString& title)
{
    // "Pengaturan" gives the caption ":: Pengaturan :: ", with the trailing blank kept.
    setCaption(QStringLiteral(":: %1 :: ").arg(title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Layar \"%1\" belum tersedia pada versi ini.").arg(title), this));
    auto* close = new QPushButton(QStringLiteral("Tutup [Esc]"), this);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] { unload(); });
    platform::forms::bindEscapeToCaption(*this);
    setFixedClientSize(QSize(420, 110));
}

void openPendingScreen(Screen screen, platform::forms::Form* caller)
{
    // The sequence supplies the indexes 0 to 11 for the twelve kScreens entries, so a screen added
    // to that array is covered here without a change.
    openOneOf(screen, caller, std::make_index_sequence<std::size(kScreens)>{});
}

}  // namespace vurno
