// A program state for the reporting tests: the core fixture's temporary data folder with a fresh
// database, the report files as the build installs them, a company identity, the real viewer
// behind the lists' print buttons, and rows for every table the reports read.
#pragma once

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/Report.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace vurno::testing {

// A completed weighing; the entry time is an hour before the exit.
struct Weighing {
    QString noRecord;
    QDateTime out;
    long long berat1 = 0;
    long long berat2 = 0;
    int kodePeru = 1;
    int kodeBrg = 1;
    QString noPolisi = QStringLiteral("B 1234 XY");
    QString sopir = QStringLiteral("Budi");
    QString deliveryNote = QStringLiteral("SJ-01");
};

class ReportsFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }

    // A null name stores Null.
    void addCompany(int kodePeru, const QString& noPeru, const QString& name, const QString& alamat = {});
    void addMaterial(int kodeBrg, const QString& noBrg, const QString& name, const QString& keterangan = {});
    void addWeighing(const Weighing& w);
    void addOpenWeighing(int kodeTimb1, const QDateTime& tgl, long long berat1, int kodePeru, int kodeBrg,
                         const QString& noPolisi);
    void addCorrection(const QDateTime& waktu, const QString& noRecord, const QString& jenis,
                       const QString& description, const QString& user);
    // A small red picture in TblMisc_Logo.
    void addLogo();

    // Three companies (one named O'Neil), two materials and five completed weighings around March
    // 2024; the netto of the three in 1 to 6 March is 8,200 + 11,000 + 6,000.
    void addStandardRows();

    // A report file of the build, opened as the viewer opens it, on the program's connection.
    std::shared_ptr<platform::reportrt::Report> openReportFile(const QString& fileName);
};

// Every text of every page, in order.
QStringList allTexts(const platform::reportrt::PageModel& model);
// The text item reading exactly `text`, on any page; null when there is none.
const platform::reportrt::TextItem* findText(const platform::reportrt::PageModel& model, const QString& text);
// The texts that stand in the column headed `heading` on the first page, top to bottom, below the heading.
QStringList columnTexts(const platform::reportrt::PageModel& model, const QString& heading);

// Makes the window the active one, so that its controls take the focus and the keys.
void activate(QWidget* window);
// Presses and releases a key on the control that has the focus in the widget's window.
void typeKey(QWidget* window, int key);

inline const QString kCompanyName = QStringLiteral("PT Timbang Sejahtera");
inline const QString kCompanyAddress1 = QStringLiteral("Jl. Raya Industri No. 7");
inline const QString kCompanyAddress2 = QStringLiteral("Gresik, Jawa Timur");

}  // namespace vurno::testing
