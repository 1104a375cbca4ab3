// The report viewer's place until the viewer itself is built: the lists hand it ReportName and
// wait for it as they will wait for the viewer, and it says that the viewer is not here yet.
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QPushButton;

namespace vurno {

// The viewer's caption for a report name: "::  Laporan Data Perusahaan :: " for "Laporan
// Perusahaan", "::  Laporan Data Material :: " for "Laporan Barang".
QString reportViewerCaption(const QString& reportName);

class ReportViewerPending : public platform::forms::Form {
    Q_OBJECT
public:
    explicit ReportViewerPending(QWidget* parent = nullptr);

    QLabel* lblPesan;
    QPushButton* cmdCust;  // "Tutup [Esc]"

    void cmdCust_Click();

protected:
    // Reads ReportName once, as the viewer does: showing the window again leaves it as it is.
    void Form_Load() override;
};

}  // namespace vurno
