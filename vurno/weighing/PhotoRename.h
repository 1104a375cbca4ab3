// Moving a truck photo to its new name: the first weighing's photo to the completed
// record's name at the second weighing, and (for the editors) to a corrected plate's
// name. A photo is never overwritten, and a rename that cannot be done is reported.
#pragma once

#include <QString>

namespace vurno {

struct PhotoRenameResult {
    enum class Status {
        Renamed,
        SourceMissing,  // no photo under the old name (the camera took none): nothing to do
        TargetExists,   // a photo already has the new name: both files are left as they are
        Failed,         // the file system refused (permissions, a missing folder ...)
    };
    Status status = Status::Renamed;
    QString from;
    QString to;
    QString reason;  // the system's text for Failed

    bool renamed() const { return status == Status::Renamed; }
    // What went wrong, in Indonesian for the operator; empty after a rename.
    QString message() const;
};

// Renames `from` to `to` unless `to` exists; never replaces a file, also not when
// another program creates `to` at the same moment.
PhotoRenameResult renamePhoto(const QString& from, const QString& to);

// At the second weighing: the open first weighing's photo of `plate`
// ("Timbang1" & plate & ".jpg") becomes the completed one (record number & "." &
// plate & "Timb1.jpg"), both in the photo folder FotoPath.
PhotoRenameResult renameFirstWeighingPhoto(const QString& noRecord, const QString& plate);

}  // namespace vurno
