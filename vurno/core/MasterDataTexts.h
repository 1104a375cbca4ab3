// The messages of the company and material windows: those each kind words its own way, and
// those both share.
#pragma once

#include <QString>
#include <cstdint>

namespace vurno {

struct MasterTexts {
    QString codeEmpty;      // "Kode Perusahaan Masih Kosong !"
    QString nameEmpty;      // "Nama Perusahaan Masih Kosong !"
    QString codeTaken;      // "Kode Perusahaan Ini Sudah Ada, Input Dengan Yang Lain !"
    QString nothingToEdit;  // the edit button with the heading row current
    QString deleteWarning;  // the first line of the delete question
    QString deleteAsk;      // the second line, before the name
    QString inUseSubject;   // "Perusahaan ini", as the refusal of a delete names the row
};

const MasterTexts& companyTexts();
const MasterTexts& materialTexts();

// The delete question: the warning, a line break (CR LF), then the ask with the name and " ?".
QString deleteQuestion(const MasterTexts& texts, const QString& name);
// "Perusahaan ini masih dipakai oleh 3 data penimbangan, tidak dapat dihapus !"
QString inUseText(const MasterTexts& texts, std::int64_t weighings);

inline const QString kTitlePesan = QStringLiteral("Pesan");
inline const QString kTitleKonfirmasi = QStringLiteral("Konfirmasi");

inline const QString kKeyTaken = QStringLiteral("Tekan Tombol Simpan Sekali Lagi !");
inline const QString kDeleted = QStringLiteral("Data Telah Terhapus.");
inline const QString kSaved = QStringLiteral("Data Telah Disimpan.");
inline const QString kNothingToDelete = QStringLiteral("Anda belum memilih data yang akan dihapus");
inline const QString kRowGone = QStringLiteral("Data sudah tidak ada, mungkin telah dihapus dari komputer lain.");

}  // namespace vurno
