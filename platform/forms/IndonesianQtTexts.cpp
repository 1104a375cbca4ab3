// The words of Qt's own dialogs, as a translator Qt asks for each text it shows.
#include "platform/forms/IndonesianQtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace platform::forms {

namespace {

// By Qt's source text; the same word reads the same in every Qt dialog.
const QHash<QByteArray, QString>& table()
{
    // Built on the first call and only read afterwards. A key has to match Qt's source text byte
    // for byte, with its ampersand, colon and case, which is why "Open" and "&Open", or "Copies"
    // and "Copies:", are separate entries. The ampersand in a value marks the shortcut letter, and
    // letters shown together must differ: the four yes/no buttons use Y, T, S and M, so "Tidak
    // untuk Se&mua" takes the m because "Ya untuk &Semua" already has the S.
    static const QHash<QByteArray, QString> texts = {
        // The standard buttons (message boxes, button boxes, dialogs).
        {"&Yes", QStringLiteral("&Ya")},
        {"&No", QStringLiteral("&Tidak")},
        {"Yes to &All", QStringLiteral("Ya untuk &Semua")},
        {"N&o to All", QStringLiteral("Tidak untuk Se&mua")},
        {"OK", QStringLiteral("OK")},
        {"Cancel", QStringLiteral("Batal")},
        {"Close", QStringLiteral("Tutup")},
        {"Save", QStringLiteral("Simpan")},
        {"Save All", QStringLiteral("Simpan Semua")},
        {"Open", QStringLiteral("Buka")},
        {"Apply", QStringLiteral("Terapkan")},
        {"Reset", QStringLiteral("Atur Ulang")},
        {"Restore Defaults", QStringLiteral("Kembalikan Bawaan")},
        {"Help", QStringLiteral("Bantuan")},
        {"Discard", QStringLiteral("Buang")},
        {"Abort", QStringLiteral("Hentikan")},
        {"Retry", QStringLiteral("Coba Lagi")},
        {"Ignore", QStringLiteral("Abaikan")},
        // The file dialog.
        {"Look in:", QStringLiteral("Lihat di:")},
        {"File &name:", QStringLiteral("&Nama file:")},
        {"Files of type:", QStringLiteral("Jenis file:")},
        {"&Open", QStringLiteral("&Buka")},
        {"&Save", QStringLiteral("&Simpan")},
        {"&Choose", QStringLiteral("&Pilih")},
        {"Save As", QStringLiteral("Simpan Sebagai")},
        {"Find Directory", QStringLiteral("Pilih Folder")},
        {"Directory:", QStringLiteral("Folder:")},
        {"Back", QStringLiteral("Kembali")},
        {"Forward", QStringLiteral("Maju")},
        {"Parent Directory", QStringLiteral("Folder Induk")},
        {"Create New Folder", QStringLiteral("Buat Folder Baru")},
        {"New Folder", QStringLiteral("Folder Baru")},
        {"&New Folder", QStringLiteral("Folder &Baru")},
        {"List View", QStringLiteral("Tampilan Daftar")},
        {"Detail View", QStringLiteral("Tampilan Rinci")},
        {"Recent Places", QStringLiteral("Tempat Terakhir")},
        {"&Delete", QStringLiteral("&Hapus")},
        {"&Rename", QStringLiteral("&Ganti Nama")},
        {"Show &hidden files", QStringLiteral("Tampilkan file &tersembunyi")},
        {"All Files (*)", QStringLiteral("Semua File (*)")},
        {"Name", QStringLiteral("Nama")},
        {"Size", QStringLiteral("Ukuran")},
        {"Type", QStringLiteral("Jenis")},
        {"Date Modified", QStringLiteral("Tanggal Diubah")},
        {"Computer", QStringLiteral("Komputer")},
        {"My Computer", QStringLiteral("Komputer")},
        // The print dialog.
        {"Print", QStringLiteral("Cetak")},
        {"&Print", QStringLiteral("&Cetak")},
        {"Printer", QStringLiteral("Printer")},
        {"&Name:", QStringLiteral("&Nama:")},
        {"P&roperties", QStringLiteral("P&roperti")},
        {"Location:", QStringLiteral("Lokasi:")},
        {"Type:", QStringLiteral("Jenis:")},
        {"Output &file:", QStringLiteral("&File keluaran:")},
        {"Print to File (PDF)", QStringLiteral("Cetak ke File (PDF)")},
        {"Local file", QStringLiteral("File lokal")},
        {"Write PDF file", QStringLiteral("Tulis file PDF")},
        {"Print range", QStringLiteral("Halaman yang dicetak")},
        {"Print all", QStringLiteral("Semua halaman")},
        {"Pages from", QStringLiteral("Halaman dari")},
        {"to", QStringLiteral("sampai")},
        {"Selection", QStringLiteral("Pilihan")},
        {"Current Page", QStringLiteral("Halaman ini")},
        {"Copies", QStringLiteral("Salinan")},
        {"Copies:", QStringLiteral("Jumlah salinan:")},
        {"Collate", QStringLiteral("Susun")},
        {"Reverse", QStringLiteral("Urutan terbalik")},
        {"Options", QStringLiteral("Pilihan")},
        {"Advanced", QStringLiteral("Lanjutan")},
        {"Color Mode", QStringLiteral("Mode Warna")},
        {"Color", QStringLiteral("Warna")},
        {"Grayscale", QStringLiteral("Hitam Putih")},
        {"Paper", QStringLiteral("Kertas")},
        {"Page size:", QStringLiteral("Ukuran kertas:")},
        {"Width:", QStringLiteral("Lebar:")},
        {"Height:", QStringLiteral("Tinggi:")},
        {"Paper source:", QStringLiteral("Sumber kertas:")},
        {"Orientation", QStringLiteral("Orientasi")},
        {"Portrait", QStringLiteral("Tegak")},
        {"Landscape", QStringLiteral("Mendatar")},
        {"Reverse portrait", QStringLiteral("Tegak terbalik")},
        {"Reverse landscape", QStringLiteral("Mendatar terbalik")},
        {"Margins", QStringLiteral("Margin")},
        {"Page Layout", QStringLiteral("Tata Letak Halaman")},
        {"Page order:", QStringLiteral("Urutan halaman:")},
        {"Pages per sheet:", QStringLiteral("Halaman per lembar:")},
        {"Duplex Printing", QStringLiteral("Cetak Bolak-balik")},
        {"None", QStringLiteral("Tidak ada")},
        {"Long side", QStringLiteral("Sisi panjang")},
        {"Short side", QStringLiteral("Sisi pendek")},
        {"Job Options", QStringLiteral("Pilihan Pekerjaan")},
        {"Print Immediately", QStringLiteral("Cetak Sekarang")},
    };
    // Handing out a reference is sound because the static hash outlives the call; callers get it
    // const, so a lookup can't add entries.
    return texts;
}

// Answers Qt's text requests from the table in code instead of a loaded .qm file. Qt asks its
// installed translators in turn, the latest installed first, and stops at the first result that is
// not null, so a text this one doesn't know falls through to the others and finally to the source
// text.
class IndonesianQtTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    // The disambiguation and the plural count are ignored, so a source text gets the same words
    // whatever Qt passes for them. An entry that needs plural forms would have to take the count
    // into account here.
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        return indonesianQtText(context, sourceText);
    }

    // The base class reports empty when no translation file has been loaded, and
    // installTranslator() then leaves out the LanguageChange event that makes existing widgets
    // fetch their texts again.
    bool isEmpty() const override { return false; }
};

}  // namespace

// Filters by context first, then looks up by source text alone. With context "QPlatformTheme",
// "&Yes" gives "&Ya"; with context "Form" it gives a null string, so the program's own texts stay
// as written. An empty context is rejected too, since its first character is the terminator.
QString indonesianQtText(const char* context, const char* sourceText)
{
    // Qt's own classes only: their names start with a 'Q'.
    if (context == nullptr || sourceText == nullptr || context[0] != 'Q')
        return {};
    // A missing key yields a null QString, which Qt takes as "no translation here". "Cancel" gives
    // "Batal", but "&Cancel" has no entry and gives null. An empty but non-null value in the table
    // would instead be shown as a blank label.
    return table().value(QByteArray(sourceText));
}

// Needs the application object to exist already. Installing does not pass ownership to Qt, hence
// the parent. Each call adds another translator, so one call at startup is enough.
void installIndonesianQtTexts(QCoreApplication& app)
{
    // Parented to the application, so it lives exactly as long.
    QCoreApplication::installTranslator(new IndonesianQtTranslator(&app));
}

}  // namespace platform::forms
