// Photo names: the folder joined to a name with exactly one separator, and the names of a
// weighing's photos while open and once completed.
#include "vurno/weighing/PhotoNames.h"

#include "vurno/core/mdlGlbVar.h"

#include <gtest/gtest.h>

namespace vurno {
namespace {

// Checks the text of photo paths and names; no file is touched. The first test passes the folder
// as an argument, the second takes it from the global FotoPath, and the third builds the names a
// photo has before and after its weighing is completed.
TEST(PhotoNamesTest, FolderAndNameJoined)
{
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/srv/foto", "/srv/foto/Timbang1B-1.jpg"},
        {"/srv/foto/", "/srv/foto/Timbang1B-1.jpg"},
        {"foto", "foto/Timbang1B-1.jpg"},
        {"", "Timbang1B-1.jpg"},  // no folder: the working folder
        {"c:\\foto\\", "c:\\foto\\Timbang1B-1.jpg"},
        {"/", "/Timbang1B-1.jpg"},
    };
    // For example "/srv/foto" gains a slash, while "/srv/foto/" and "c:\foto\" already end in a
    // separator and gain none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(photoPath(QString::fromLatin1(c.folder), QStringLiteral("Timbang1B-1.jpg")),
                  QString::fromLatin1(c.expected));
    }
}

TEST(PhotoNamesTest, FotoFileNameUsesThePhotoFolderOfTheSettings)
{
    // FotoPath is global, so its value is put back at the end; the checks between are EXPECT,
    // which do not return early and skip that.
    const QString saved = mdlGlbVar::FotoPath;
    mdlGlbVar::FotoPath = QStringLiteral("/data/foto");
    EXPECT_EQ(fotoFileName(QStringLiteral("x.jpg")), QStringLiteral("/data/foto/x.jpg"));
    mdlGlbVar::FotoPath.clear();
    EXPECT_EQ(fotoFileName(QStringLiteral("x.jpg")), QStringLiteral("x.jpg"));
    mdlGlbVar::FotoPath = saved;
}

TEST(PhotoNamesTest, NamesOfAWeighingsPhotos)
{
    const QString plate = QStringLiteral("B-123-XY");
    const QString record = QStringLiteral("26000042");
    // An open weighing has no record number yet, so its photo is known by the plate alone.
    EXPECT_EQ(firstWeighingPhotoBase(plate), QStringLiteral("Timbang1B-123-XY"));
    EXPECT_EQ(secondWeighingPhotoBase(record, plate), QStringLiteral("26000042.B-123-XY"));
    EXPECT_EQ(openFirstPhotoName(plate), QStringLiteral("Timbang1B-123-XY.jpg"));
    // The Timb1 suffix keeps the first photo apart from the second, which has the same record
    // number and plate.
    EXPECT_EQ(completedFirstPhotoName(record, plate), QStringLiteral("26000042.B-123-XYTimb1.jpg"));
    EXPECT_EQ(secondPhotoName(record, plate), QStringLiteral("26000042.B-123-XY.jpg"));
}

}  // namespace
}  // namespace vurno
