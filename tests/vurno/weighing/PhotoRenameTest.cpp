// Truck photo renames: the first weighing's photo to the completed record's
// name in the photo folder, and never over an existing photo.
#include "vurno/weighing/PhotoRename.h"

#include "Printers.h"
#include "vurno/core/mdlGlbVar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace vurno {
namespace {

using Status = PhotoRenameResult::Status;

// Renames real files in a temporary folder and checks both the returned status and what is on disk
// afterwards. Most tests point the global FotoPath at that folder and let renameFirstWeighingPhoto
// build both names from record number and plate; the last hands two paths straight to renamePhoto.
// Every outcome other than Renamed must leave the files as they were.
class PhotoRenameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The folder is deleted with the test, so the global must not go on naming it.
    void TearDown() override { mdlGlbVar::FotoPath.clear(); }

    QString path(const QString& name) const { return dir.filePath(name); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // The "(missing)" text tells a file that cannot be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir dir;
};

TEST_F(PhotoRenameTest, TheFirstWeighingsPhotoTakesTheCompletedName)
{
    // With and without the folder's trailing separator the photo stays inside it.
    for (const QString& folder : {dir.path(), dir.path() + u'/'}) {
        mdlGlbVar::FotoPath = folder;
        writeFile(path(QStringLiteral("Timbang1B-1234-XY.jpg")), "jpeg bytes");

        const PhotoRenameResult result =
            renameFirstWeighingPhoto(QStringLiteral("26000042"), QStringLiteral("B-1234-XY"));

        EXPECT_TRUE(result.renamed()) << result.message().toStdString();
        EXPECT_EQ(result.status, Status::Renamed);
        EXPECT_TRUE(result.message().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Timbang1B-1234-XY.jpg"))));
        EXPECT_EQ(readFile(path(QStringLiteral("26000042.B-1234-XYTimb1.jpg"))), QByteArray("jpeg bytes"));
        // The second round uses the same names, and a photo left here would turn its result into
        // TargetExists.
        QFile::remove(path(QStringLiteral("26000042.B-1234-XYTimb1.jpg")));
    }
}

TEST_F(PhotoRenameTest, AnExistingPhotoIsNeverOverwritten)
{
    mdlGlbVar::FotoPath = dir.path();
    writeFile(path(QStringLiteral("Timbang1B-1234-XY.jpg")), "new truck");
    writeFile(path(QStringLiteral("26000042.B-1234-XYTimb1.jpg")), "earlier truck");

    const PhotoRenameResult result = renameFirstWeighingPhoto(QStringLiteral("26000042"), QStringLiteral("B-1234-XY"));

    EXPECT_EQ(result.status, Status::TargetExists);
    EXPECT_FALSE(result.renamed());
    EXPECT_TRUE(result.message().contains(path(QStringLiteral("26000042.B-1234-XYTimb1.jpg"))))
        << result.message().toStdString();
    // Both contents are compared: the waiting photo must not be lost, nor the earlier truck's
    // replaced.
    EXPECT_EQ(readFile(path(QStringLiteral("Timbang1B-1234-XY.jpg"))), QByteArray("new truck"));
    EXPECT_EQ(readFile(path(QStringLiteral("26000042.B-1234-XYTimb1.jpg"))), QByteArray("earlier truck"));
}

TEST_F(PhotoRenameTest, AMissingPhotoIsReportedAndNothingIsMade)
{
    mdlGlbVar::FotoPath = dir.path();

    const PhotoRenameResult result = renameFirstWeighingPhoto(QStringLiteral("26000042"), QStringLiteral("B-1234-XY"));

    EXPECT_EQ(result.status, Status::SourceMissing);
    // Both paths are filled in although nothing was renamed, so the message can name the photo
    // that was looked for.
    EXPECT_EQ(result.from, path(QStringLiteral("Timbang1B-1234-XY.jpg")));
    EXPECT_EQ(result.to, path(QStringLiteral("26000042.B-1234-XYTimb1.jpg")));
    EXPECT_TRUE(result.message().contains(result.from)) << result.message().toStdString();
    // An empty folder also rules out a blank target file left behind by the attempt.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(PhotoRenameTest, AnEmptyPhotoFolderMeansTheWorkingFolder)
{
    // The working folder belongs to the whole process, so it is restored right after the call,
    // before any check and before the temporary folder is deleted.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    mdlGlbVar::FotoPath.clear();
    writeFile(path(QStringLiteral("Timbang1B-1.jpg")), "photo");

    const PhotoRenameResult result = renameFirstWeighingPhoto(QStringLiteral("26000001"), QStringLiteral("B-1"));
    QDir::setCurrent(previous);

    EXPECT_EQ(result.status, Status::Renamed);
    // With no folder set the result is a bare name, relative to the working folder of that moment;
    // the file is therefore read through path() once the folder has been restored.
    EXPECT_EQ(result.to, QStringLiteral("26000001.B-1Timb1.jpg"));
    EXPECT_EQ(readFile(path(QStringLiteral("26000001.B-1Timb1.jpg"))), QByteArray("photo"));
}

TEST_F(PhotoRenameTest, ARenameTheFolderRefusesIsAFailureAndThePhotoStays)
{
    writeFile(path(QStringLiteral("Timbang1B-1.jpg")), "photo");

    // The source exists and the target does not, so neither SourceMissing nor TargetExists
    // applies. The subfolder "gone" was never made, so the file system refuses the rename, and the
    // reason must be passed on.
    const PhotoRenameResult result =
        renamePhoto(path(QStringLiteral("Timbang1B-1.jpg")), path(QStringLiteral("gone/26000001.B-1Timb1.jpg")));

    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_FALSE(result.message().isEmpty());
    EXPECT_EQ(readFile(path(QStringLiteral("Timbang1B-1.jpg"))), QByteArray("photo"));
}

}  // namespace
}  // namespace vurno
