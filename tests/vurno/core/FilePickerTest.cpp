// The file dialog's filter: the windows' "Name |*.a;*.b;" read as the dialog reads filters, with
// every spelling of each pattern (names here tell case apart).
#include "vurno/core/FilePicker.h"

#include <gtest/gtest.h>

namespace vurno {
namespace {

TEST(FilePickerTest, FiltersAreReadAsTheDialogReadsThem)
{
    const struct {
        const char* filter;
        const char* dialog;
    } cases[] = {
        {"Vurno Database |*.mdb;", "Vurno Database (*.mdb *.MDB)"},
        {"All Graphic Files |*.Gif;*.Jpg;*.bmp;*.wmf;",
         "All Graphic Files (*.Gif *.gif *.GIF *.Jpg *.jpg *.JPG *.bmp *.BMP *.wmf *.WMF)"},
        {"Semua | * ; ;", "Semua (*)"},
        {"Tanpa pola", "Tanpa pola"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.dialog)) << c.filter;
}

TEST(FilePickerTest, AnInstalledPickerAnswersInsteadOfTheDialog)
{
    QString seen;
    setFilePicker([&](QWidget*, const QString& title, const QString& filter) {
        seen = title + u'|' + filter;
        return QStringLiteral("/srv/a.mdb");
    });
    EXPECT_EQ(BrowseFile(nullptr, QStringLiteral("Database File"), QStringLiteral("Vurno Database |*.mdb;")),
              QStringLiteral("/srv/a.mdb"));
    EXPECT_EQ(seen, QStringLiteral("Database File|Vurno Database |*.mdb;"));
    setFilePicker({});
}

}  // namespace
}  // namespace vurno
