// The master data windows' messages.
#include "vurno/core/MasterDataTexts.h"

namespace vurno {

// Supplies the wording of the company and material master data windows. Each kind has one constant
// set, built on first use and then handed out by reference, and the two composing functions take
// whichever set the caller passes. They only join fragments, so the blanks between words have to
// come from the fragments themselves.
const MasterTexts& companyTexts()
{
    // Filled by position in the field order of MasterTexts. All fields are QString, so two swapped
    // lines would still compile and show the wrong message.
    static const MasterTexts texts{
        QStringLiteral("Kode Perusahaan Masih Kosong !"),
        QStringLiteral("Nama Perusahaan Masih Kosong !"),
        QStringLiteral("Kode Perusahaan Ini Sudah Ada, Input Dengan Yang Lain !"),
        QStringLiteral("Anda Belum Memilih Salah Satu Perusahaan Untuk Bisa Dirubah !"),
        QStringLiteral("Dengan menghapus data ini, seluruh transaksi penimbangan perusahaan ini akan terhapus"),
        QStringLiteral("Apakah Anda Yakin akan Menghapus "),
        QStringLiteral("Perusahaan ini"),
    };
    return texts;
}

const MasterTexts& materialTexts()
{
    static const MasterTexts texts{
        QStringLiteral("Kode Barang Masih Kosong !"),
        QStringLiteral("Nama Barang Masih Kosong !"),
        QStringLiteral("Kode Barang Ini Sudah Ada, Input Dengan Yang Lain !"),
        QStringLiteral("Anda Belum Memilih material yang akan dirubah !"),
        QStringLiteral("Dengan menghapus data ini, seluruh transaksi penimbangan material ini akan terhapus"),
        QStringLiteral("Apakah Anda Yakin akan Menghapus Barang "),
        QStringLiteral("Material ini"),
    };
    return texts;
}

QString deleteQuestion(const MasterTexts& texts, const QString& name)
{
    // deleteAsk must end in a blank because the name follows directly: "Apakah Anda Yakin akan
    // Menghapus " and "ABC" give "Apakah Anda Yakin akan Menghapus ABC ?".
    return texts.deleteWarning + QStringLiteral("\r\n") + texts.deleteAsk + name + QStringLiteral(" ?");
}

QString inUseText(const MasterTexts& texts, std::int64_t weighings)
{
    // A restrict that fired on a reference the count cannot see still refuses, without a number.
    const QString count = weighings > 0 ? QString::number(weighings) + u' ' : QString();
    return texts.inUseSubject + QStringLiteral(" masih dipakai oleh ") + count +
           QStringLiteral("data penimbangan, tidak dapat dihapus !");
}

}  // namespace vurno
