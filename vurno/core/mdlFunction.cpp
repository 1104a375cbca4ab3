// The module procedures every window calls.
#include "vurno/core/mdlFunction.h"

#include "platform/forms/MsgBox.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Format.h"
#include "platform/vb/PrivateProfile.h"
#include "platform/vb/VbError.h"
#include "vurno/core/ProgramEnd.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlGlbVar.h"

#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace vurno {

using namespace platform::forms;

// Helpers over the platform layer for settings, message boxes, dates, window placing, the database
// connection and files stored in rows. OpenConnection is the one that changes shared state: it
// replaces mdlGlbVar::Conn using mdlGlbVar::DBPath, so the path must be set before the call.
// CenterForm takes its coordinates from centeredPosition. The path form of SaveFileToField opens
// the file and hands it to the device form, which does the reading and fills the row.
QString ReadINI(const QString& section, const QString& key, const QString& defaultValue, const QString& file)
{
    return platform::vb::readProfileString(section, key, defaultValue, file);
}

bool WriteINI(const QString& section, const QString& key, const QString& value, const QString& file)
{
    return platform::vb::writeProfileString(section, key, value, file);
}

// A reference or pointer taken from Conn before this call is no longer valid after it, because the
// old object is destroyed. Only VbError is handled here; another exception type would reach the
// caller.
void OpenConnection()
{
    try {
        // The old connection goes first, so its file lock is released before
        // the new one opens (a reopen follows a backup or a year-end).
        mdlGlbVar::Conn.reset();
        // If open throws, the assignment does not happen and Conn stays null, since the old
        // connection is already gone.
        mdlGlbVar::Conn = std::make_unique<platform::db::Connection>(
            platform::db::Connection::open(mdlGlbVar::DBPath, weighingTables()));
    } catch (const platform::VbError& e) {
        MsgBox(e.description(), vbInformation | vbOKOnly, QStringLiteral("Pesan"));
        End(1);
    }
}

QPoint centeredPosition(QSize area, QSize window)
{
    // The old screens sat 1000 twips above the centre; keep that, but never
    // above the area, where the title bar would be out of reach.
    constexpr int kRaise = 1000 / 15;
    // A 400 x 300 window in a 1000 x 700 area gets left (1000 - 400) / 2 = 300 and top 200 - 66 =
    // 134; kRaise is 66 by integer division.
    const int left = (area.width() - window.width()) / 2;
    const int top = (area.height() - window.height()) / 2 - kRaise;
    // In a 400 high area the same window would get top 50 - 66 = -16, which becomes 0. A window
    // larger than the area therefore starts at the corner and runs over the right and bottom
    // edges.
    return {std::max(0, left), std::max(0, top)};
}

void CenterForm(QWidget* form)
{
    if (!form)
        return;
    // The caller may pass either the MDI child itself or the widget placed inside it; the second
    // cast covers the latter by looking at the parent.
    auto* sub = qobject_cast<QMdiSubWindow*>(form);
    if (!sub)
        sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (sub && sub->mdiArea()) {
        // Positions of a child count from the viewport's corner, so no offset is added here,
        // unlike for a screen.
        sub->move(centeredPosition(sub->mdiArea()->viewport()->size(), sub->size()));
        return;
    }
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The available area need not start at 0,0, for example beside a panel or on a second screen,
    // so its corner is added to the relative position. The frame's size is used because move
    // places the frame, not the client area.
    form->move(area.topLeft() + centeredPosition(area.size(), form->frameGeometry().size()));
}

QString LongDate()
{
    return platform::vb::Format(platform::vb::Date(), QStringLiteral("DD MMMM YYYY"));
}

int ApiMsgBox(const QString& prompt, int flags, const QString& title)
{
    return MsgBox(prompt, flags, title);
}

void SetFormIcon(QWidget*, int) {}

int BoolToCheck(bool flag)
{
    return flag ? 1 : 0;
}

bool SaveFileToField(const QString& path, FieldValues& row, const QString& dataField, const QString& sizeField)
{
    // An empty path means that no file was chosen, so it gives false without a message.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgBox(file.errorString(), vbOKOnly);
        return false;
    }
    return SaveFileToField(file, row, dataField, sizeField);
}

// Collects the content in memory and touches the row only at the end. The device must already be
// open for reading, and reading starts at its current position.
bool SaveFileToField(QIODevice& file, FieldValues& row, const QString& dataField, const QString& sizeField)
{
    constexpr qint64 kChunk = 10000;
    const qint64 length = file.size();
    if (length < 1)
        return false;

    QByteArray data;
    data.reserve(length);
    while (data.size() < length) {
        // The request is capped at what is left, so data never grows past length: 25000 bytes are
        // read as 10000, 10000 and 5000. A shorter read is fine, as the loop asks again for the
        // rest.
        const QByteArray chunk = file.read(std::min(kChunk, length - data.size()));
        // No bytes before length is reached means a read error or a device that ended early.
        // Without this exit the loop would never finish.
        if (chunk.isEmpty()) {
            const QString reason = file.errorString().isEmpty() ? QStringLiteral("Input past end of file")
                                                                : file.errorString();
            MsgBox(reason, vbOKOnly);
            return false;
        }
        data.append(chunk);
    }
    // Here data holds exactly length bytes, so the two fields agree. Both are set together after
    // the last read, and data is moved from below, so it must not be used afterwards.
    row[sizeField] = platform::db::Value(static_cast<std::int64_t>(length));
    row[dataField] = platform::db::Value(std::move(data));
    return true;
}

}  // namespace vurno
