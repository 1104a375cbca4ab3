// Photo names.
#include "vurno/weighing/PhotoNames.h"

#include "vurno/core/mdlGlbVar.h"

namespace vurno {

namespace {
const QString kJpg = QStringLiteral(".jpg");
}  // namespace

QString photoPath(const QString& folder, const QString& name)
{
    // A folder chosen without its trailing separator would otherwise put the photos beside it,
    // with the folder's name as a prefix.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

QString fotoFileName(const QString& name)
{
    return photoPath(mdlGlbVar::FotoPath, name);
}

QString firstWeighingPhotoBase(const QString& plate)
{
    return QStringLiteral("Timbang1") + plate;
}

QString secondWeighingPhotoBase(const QString& noRecord, const QString& plate)
{
    return noRecord + u'.' + plate;
}

QString openFirstPhotoName(const QString& plate)
{
    return firstWeighingPhotoBase(plate) + kJpg;
}

QString completedFirstPhotoName(const QString& noRecord, const QString& plate)
{
    return secondWeighingPhotoBase(noRecord, plate) + QStringLiteral("Timb1") + kJpg;
}

QString secondPhotoName(const QString& noRecord, const QString& plate)
{
    return secondWeighingPhotoBase(noRecord, plate) + kJpg;
}

}  // namespace vurno
