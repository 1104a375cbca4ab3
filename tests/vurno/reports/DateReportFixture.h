// The fixture of the report screens that list a whole-day period (daily, corrections): the
// standard rows, a clock at noon on 31 March 2024, the screen opened as the menu opens it and a
// period chosen as the operator chooses it; the screen and the viewer are unloaded after each test.
#pragma once

#include "ReportsFixture.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vb/Clock.h"
#include "vurno/reports/ReportScreen.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace vurno::testing {

template <class View>
class DateReportFixture : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addStandardRows();
    }

    void TearDown() override
    {
        using platform::forms::FormRegistry;
        if (QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>())
            viewer->unload();
        if (QPointer<View> screen = FormRegistry::instance<View>())
            screen->unload();
        flush();
        ReportsFixture::TearDown();
    }

    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The screen as the menu opens it, on 31 March 2024.
    View& openScreen()
    {
        auto& screen = platform::forms::FormRegistry::show<View>();
        activate(&screen);
        return screen;
    }

    // Sets the period and presses "Filter".
    static void choosePeriod(View& screen, QDate from, QDate to)
    {
        screen.dtPickerFrom->setValue(from);
        screen.dtPickerTo->setValue(to);
        screen.cmdCust.at(ReportScreen::BtnFilter)->click();
    }

    platform::vb::ScopedClock clock{
        std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2024, 3, 31), QTime(12, 0, 0)))};
};

}  // namespace vurno::testing
