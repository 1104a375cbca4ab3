// The names of the reports, as a window puts them in ReportName for the viewer: one table, which
// every window that asks for a report and the viewer's report table use. Only constants, so the
// core's master lists can name their reports without linking the reporting library.
#pragma once

#include <QString>

namespace vurno {

inline const QString kLaporanBarang = QStringLiteral("Laporan Barang");                       // material list
inline const QString kLaporanPerusahaan = QStringLiteral("Laporan Perusahaan");               // company list
inline const QString kLaporanHarian = QStringLiteral("Laporan Harian");                       // daily report
inline const QString kLaporanHarianPerusahaan = QStringLiteral("Laporan Harian Perusahaan");  // per company
inline const QString kLaporanHarianMaterial = QStringLiteral("Laporan Harian Material");      // per material
inline const QString kLaporanBelumTimbang2 = QStringLiteral("Laporan Belum Timbang 2");       // open weighings
inline const QString kLaporanKoreksi = QStringLiteral("Laporan Koreksi");                     // corrections

}  // namespace vurno
