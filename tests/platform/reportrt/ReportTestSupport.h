// Shared helpers of the report run time's tests: a temporary folder with a
// small weighing database, report files written into it, and readers of
// the page model and of PDF files.
#pragma once

#include "platform/db/Connection.h"
#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/Report.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace platform::reportrt::test {

// A daily weighings report over the test database: parameters 1-6, a title
// with {?1} and {?5}, the netto computed, 11 columns, totals of count and netto.
// {SELECTION} and {EXTRA} are replaced by the tests that need to.
QString dailyReportText(const QString& selection = {}, const QString& extra = {});

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString pathOf(const QString& name) const { return dir_.filePath(name); }
    // Writes `text` into the folder and returns the file's path.
    QString writeFile(const QString& name, const QString& text) const;
    // Writes the text as a report file, opens it and gives it the database.
    std::shared_ptr<Report> openReport(const QString& text, const QString& name = QStringLiteral("report.rpt"));

    platform::db::Connection& db() { return *conn_; }
    void addCompany(int kodePeru, const QString& name);
    void addMaterial(int kodeBrg, const QString& name);
    // A completed weighing; the entry time is an hour before `out`.
    void addWeighing(const QString& noRecord, const QDateTime& out, int berat1, int berat2, int kodePeru = 1,
                     int kodeBrg = 1, const QString& noPolisi = QStringLiteral("B 1234 XY"));
    // `count` weighings numbered from 1, alternating two companies, on 5 March 2024.
    void addWeighings(int count);

    QTemporaryDir dir_;
    std::optional<platform::db::Connection> conn_;
};

// Every text of every page, in order.
QStringList allTexts(const PageModel& model);
// True when the page holds a text item that reads exactly `text`.
bool pageShows(const Page& page, const QString& text);
// The text item that reads exactly `text` on the page, or nullptr.
const TextItem* findText(const Page& page, const QString& text);
// The number of pages of a PDF file, as poppler's pdfinfo reads it; -1 when it cannot.
int pdfPageCount(const QString& path);
// The names of the fonts a PDF file uses, as poppler's pdffonts lists them.
QStringList pdfFontNames(const QString& path);

// Expects `body` to throw VbError with `number` and returns its description.
template <class F>
QString expectVbError(int number, F&& body)
{
    try {
        body();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), number) << e.description().toStdString();
        return e.description();
    }
    ADD_FAILURE() << "no VbError thrown (expected " << number << ")";
    return {};
}

}  // namespace platform::reportrt::test
