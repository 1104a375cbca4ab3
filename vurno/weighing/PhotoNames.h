// The names of the truck photos: the one place that joins the photo folder and a photo's file
// name, and the file names a weighing's photos have while open and once completed.
#pragma once

#include <QString>

namespace vurno {

// The folder and the name joined with "/", unless the folder is empty (the name alone, in the
// working folder) or already ends with a separator ("/" or "\").
QString photoPath(const QString& folder, const QString& name);
// The same in the photo folder of the settings, mdlGlbVar::FotoPath.
QString fotoFileName(const QString& name);

// The photo's base name of the weighing in hand (FotoNama): "Timbang1" & plate at a first
// weighing, record number & "." & plate at a second.
QString firstWeighingPhotoBase(const QString& plate);
QString secondWeighingPhotoBase(const QString& noRecord, const QString& plate);

// File names: the first weighing's photo while it is open ("Timbang1B-123-XY.jpg"), once
// completed ("26000042.B-123-XYTimb1.jpg"), and the second weighing's ("26000042.B-123-XY.jpg").
QString openFirstPhotoName(const QString& plate);
QString completedFirstPhotoName(const QString& noRecord, const QString& plate);
QString secondPhotoName(const QString& noRecord, const QString& plate);

}  // namespace vurno
