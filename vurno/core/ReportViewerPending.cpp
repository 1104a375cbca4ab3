// The report viewer's stand-in.
#include "vurno/core/ReportViewerPending.h"

#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

// Shows a notice where a report would appear, captioned for the report that was asked for. The
// constructor builds the label and the closing button, and the caption is set on load from the
// shared ReportName, so a caller has to set that name before the window loads. Two report names
// have captions of their own.
QString reportViewerCaption(const QString& reportName)
{
    if (reportName == QStringLiteral("Laporan Perusahaan"))
        return QStringLiteral("::  Laporan Data Perusahaan :: ");
    if (reportName == QStringLiteral("Laporan Barang"))
        return QStringLiteral("::  Laporan Data Material :: ");
    // Other names go in as they stand: "Laporan Harian" gives "::  Laporan Harian :: ".
    return QStringLiteral("::  ") + reportName + QStringLiteral(" :: ");
}

ReportViewerPending::ReportViewerPending(QWidget* parent)
    : Form(parent),
      lblPesan(new QLabel(QStringLiteral("Penampil laporan belum tersedia pada versi ini."), this)),
      cmdCust(new QPushButton(QStringLiteral("Tutup [Esc]"), this))
{
    lblPesan->setAlignment(Qt::AlignCenter);
    lblPesan->setWordWrap(true);
    cmdCust->setAutoDefault(true);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the message the spare height and keeps the button at the bottom.
    layout->addWidget(lblPesan, 1);
    layout->addWidget(cmdCust, 0, Qt::AlignRight);
    connect(cmdCust, &QPushButton::clicked, this, &ReportViewerPending::cmdCust_Click);
    platform::forms::bindEscapeToCaption(*this);
    platform::forms::applyFocusColours(this);
    setFixedClientSize(QSize(420, 120));
}

void ReportViewerPending::Form_Load()
{
    CenterForm(this);
    setCaption(reportViewerCaption(mdlGlbVar::ReportName));
}

void ReportViewerPending::cmdCust_Click()
{
    unload();
}

}  // namespace vurno
