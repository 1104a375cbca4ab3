// One way for a window to open another: every screen has a name here, the program registers how
// each one opens at start-up (most live in libraries that link the core, which the core cannot
// name), and a window asks for a screen by its name. A screen nobody registered opens the small
// window saying it is not in this version.
#pragma once

#include "platform/forms/FormRegistry.h"

#include <functional>

namespace vurno {

enum class Screen {
    WeighingEntry,        // frmTraPenimbangan_Entry
    OpenWeighings,        // frmTraBelumTimbang2_View
    CompletedWeighings,   // frmTra_View
    DailyReport,          // frmLapHarian_View
    OpenWeighingsReport,  // frmLapBelumTimbang2_View
    CompanyReport,        // frmLapSupplier_View
    MaterialReport,       // frmLapMaterial_View
    CorrectionsReport,    // frmLapKoreksi_View
    ReportViewer,         // frmMiscl_Report, for the report ReportName names
    Settings,             // frmMiscl_Options
    Backup,               // frmMiscl_DB
    YearEnd,              // frmMiscl_TutupTahun
};

// Every screen, in the enumeration's order.
inline constexpr Screen kScreens[] = {
    Screen::WeighingEntry,
    Screen::OpenWeighings,
    Screen::CompletedWeighings,
    Screen::DailyReport,
    Screen::OpenWeighingsReport,
    Screen::CompanyReport,
    Screen::MaterialReport,
    Screen::CorrectionsReport,
    Screen::ReportViewer,
    Screen::Settings,
    Screen::Backup,
    Screen::YearEnd,
};

// Opens a screen. `caller`, when not null, is the window that waits on it: it stays on screen
// disabled until the screen closes (FormRegistry::openFrom); without one the screen is shown.
using ScreenOpener = std::function<void(platform::forms::Form* caller)>;

// How `screen` opens from now on; an empty opener forgets it.
void registerScreen(Screen screen, ScreenOpener opener);
// Opens `screen` through its opener, or the "not in this version" window when none is registered.
void openScreen(Screen screen, platform::forms::Form* caller = nullptr);

// The opener of a window that needs nothing but its default instance: shown, or opened for the
// caller to wait on. Registering one is a line: registerScreen(Screen::Settings, showScreen<frmMiscl_Options>).
template <class Window>
void showScreen(platform::forms::Form* caller)
{
    using platform::forms::FormRegistry;
    if (caller)
        FormRegistry::openFrom<Window>(*caller);
    else
        FormRegistry::show<Window>();
}

}  // namespace vurno
