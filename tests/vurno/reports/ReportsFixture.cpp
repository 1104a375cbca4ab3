// The reporting tests' fixture.
#include "ReportsFixture.h"

#include "platform/reportrt/Application.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/reports/ReportFolder.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace vurno::testing {

using platform::db::Value;
using namespace platform::reportrt;

namespace {
// Prepares the state the reporting tests run in and reads back the pages that reports produce.
// SetUp opens a fresh database, sets the report folder, registers the viewer and fills the company
// globals, and TearDown resets them. The add methods insert rows through the fixture's connection,
// and openReportFile binds a report to that same connection, so a report sees exactly those rows.
// The free functions search a page model or drive a window. Where textOrNull is used, a null
// QString is stored as SQL NULL, while an empty one stays a text.
Value textOrNull(const QString& text)
{
    return text.isNull() ? Value() : Value(text);
}
}  // namespace

void ReportsFixture::SetUp()
{
    CoreFixture::SetUp();
    openFreshDatabase();
    setReportFolderForTests(QStringLiteral(VURNO_REPORT_DIR));
    // Lets code that asks for the viewer by its screen key reach the real form; TearDown registers
    // an empty function in its place.
    registerScreen(Screen::ReportViewer, frmMiscl_Report::showFor);
    mdlGlbVar::CompanyName = kCompanyName;
    mdlGlbVar::CompanyAddress1 = kCompanyAddress1;
    mdlGlbVar::CompanyAddress2 = kCompanyAddress2;
}

void ReportsFixture::TearDown()
{
    CoreFixture::TearDown();
    registerScreen(Screen::ReportViewer, {});
    setReportFolderForTests({});
    // The report name and period are not set by SetUp, but a test may leave them behind. They are
    // global, so they would carry over into the next test.
    mdlGlbVar::ReportName.clear();
    mdlGlbVar::ReportPeriod = {};
    mdlGlbVar::CompanyName.clear();
    mdlGlbVar::CompanyAddress1.clear();
    mdlGlbVar::CompanyAddress2.clear();
}

void ReportsFixture::addCompany(int kodePeru, const QString& noPeru, const QString& name, const QString& alamat)
{
    conn().exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru, AlamatPeru1, KotaPeru) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {kodePeru, noPeru, textOrNull(name), textOrNull(alamat), QStringLiteral("Surabaya")});
}

void ReportsFixture::addMaterial(int kodeBrg, const QString& noBrg, const QString& name, const QString& keterangan)
{
    conn().exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg, Keterangan) VALUES (?, ?, ?, ?)"),
                {kodeBrg, noBrg, textOrNull(name), textOrNull(keterangan)});
}

void ReportsFixture::addWeighing(const Weighing& w)
{
    // The truck enters an hour before it leaves. Record 00000003 leaves on 6 March at 00:00 and so
    // enters on 5 March at 23:00, which makes a report that filters on the wrong date column pick
    // different rows.
    conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, "
                               "KodePeru, KodeBrg, DeliveryNote, Berat1, Berat2, Clerk1, Clerk2) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {w.noRecord, w.out.addSecs(-3600), w.out, w.noPolisi, w.sopir, w.kodePeru, w.kodeBrg,
                 textOrNull(w.deliveryNote), w.berat1, w.berat2, QStringLiteral("Andi"), QStringLiteral("Citra")});
}

void ReportsFixture::addOpenWeighing(int kodeTimb1, const QDateTime& tgl, long long berat1, int kodePeru, int kodeBrg,
                                     const QString& noPolisi)
{
    conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, Tgl, NoPolisi, KodePeru, KodeBrg, "
                               "Berat1, DeliveryNote, Sopir, Clerk1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {kodeTimb1, tgl, noPolisi, kodePeru, kodeBrg, berat1, QStringLiteral("DO-77"), QStringLiteral("Slamet"),
                 QStringLiteral("Andi")});
}

void ReportsFixture::addCorrection(const QDateTime& waktu, const QString& noRecord, const QString& jenis,
                                   const QString& description, const QString& user)
{
    // The operator is the last argument but the first column, so the values are bound in another
    // order than they are passed.
    conn().exec(QStringLiteral("INSERT INTO TblMisc_History (Operator, Waktu, NoRecord, jenis, Description) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {user, waktu, noRecord, jenis, description});
}

void ReportsFixture::addLogo()
{
    QImage image(40, 20, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it gives the same picture on each run.
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes straight into png, so the bytes and their count can be used only after
    // this call.
    image.save(&buffer, "PNG");
    conn().exec(QStringLiteral("INSERT INTO TblMisc_Logo (Logo, LogoSize) VALUES (?, ?)"),
                {png, static_cast<int>(png.size())});
}

void ReportsFixture::addStandardRows()
{
    addCompany(1, QStringLiteral("P01"), QStringLiteral("PT Sumber Makmur"), QStringLiteral("Jl. Mawar 1"));
    addCompany(2, QStringLiteral("P02"), QStringLiteral("CV Tani Jaya"), QStringLiteral("Jl. Melati 2"));
    addCompany(3, QStringLiteral("P03"), QStringLiteral("O'Neil Trading"));
    addMaterial(1, QStringLiteral("M01"), QStringLiteral("Jagung"), QStringLiteral("pipilan"));
    addMaterial(2, QStringLiteral("M02"), QStringLiteral("Kedelai"));
    const auto at = [](int m, int d, int h, int min, int s) { return QDateTime(QDate(2024, m, d), QTime(h, min, s)); };
    // The leaving times sit on the edges of a period. For 1 to 5 March, records 1 and 2 belong,
    // the second by one second, and record 3 at midnight does not. Records 4 and 5 lie just
    // outside March on either side. The weights fall in record 1 and rise in record 2, so both
    // directions of loading occur.
    addWeighing({QStringLiteral("00000001"), at(3, 1, 8, 0, 0), 12500, 4300, 1, 1});
    addWeighing({QStringLiteral("00000002"), at(3, 5, 23, 59, 59), 4000, 15000, 2, 2});
    addWeighing({QStringLiteral("00000003"), at(3, 6, 0, 0, 0), 9000, 3000, 3, 1});
    addWeighing({QStringLiteral("00000004"), at(2, 29, 23, 59, 59), 1000, 500, 1, 2});
    addWeighing({QStringLiteral("00000005"), at(4, 1, 0, 0, 0), 2000, 1000, 1, 1});
}

std::shared_ptr<Report> ReportsFixture::openReportFile(const QString& fileName)
{
    // The Application is a temporary; the returned shared pointer keeps the report itself alive.
    auto report = Application().OpenReport(reportFilePath(fileName));
    report->setDataSource(conn());
    return report;
}

QStringList allTexts(const PageModel& model)
{
    QStringList texts;
    for (const Page& page : model.pages)
        texts << page.textList();
    return texts;
}

// Finds the first item, in page order, whose whole text equals the given one. The pointer leads
// into the model, so it is valid only as long as the model lives unchanged; null means not found.
const TextItem* findText(const PageModel& model, const QString& text)
{
    for (const Page& page : model.pages)
        for (const TextItem& item : page.texts)
            if (page.text(item) == text)
                return &item;
    return nullptr;
}

QStringList columnTexts(const PageModel& model, const QString& heading)
{
    if (model.pages.empty())
        return {};
    const Page& page = model.pages.front();
    const TextItem* head = nullptr;
    // Only a bold item counts as the heading, so a data cell with the same text isn't mistaken for
    // it. The loop runs on after a hit, so the last bold match on the first page wins.
    for (const TextItem& item : page.texts)
        if (page.text(item) == heading && model.styles.at(item.style).bold)
            head = &item;
    if (!head)
        return {};
    std::vector<const TextItem*> cells;
    // A cell belongs to the column when its left edge and width equal the heading's to within 0.01
    // and it lies lower on the page. With the heading at x 50, an item at 50.005 counts and one at
    // 50.02 does not.
    for (const TextItem& item : page.texts)
        if (std::abs(item.x - head->x) < 0.01f && std::abs(item.width - head->width) < 0.01f && item.y > head->y)
            cells.push_back(&item);
    // Items need not be stored from top to bottom, so they are sorted by height; those at equal
    // height keep their stored order.
    std::stable_sort(cells.begin(), cells.end(), [](const TextItem* a, const TextItem* b) { return a->y < b->y; });
    QStringList texts;
    for (const TextItem* item : cells)
        texts << page.text(*item).toString();
    return texts;
}

void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Delivers the pending show and activation events, so that focus is settled before a test
    // sends keys.
    QCoreApplication::processEvents();
}

void typeKey(QWidget* window, int key)
{
    QWidget* focus = window->window()->focusWidget();
    QWidget* receiver = focus != nullptr ? focus : window->window();
    // The events carry a key code but no text, so they suit keys such as Enter or Escape and would
    // not type a letter into an edit field.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &press);
    QCoreApplication::sendEvent(receiver, &release);
}

}  // namespace vurno::testing
