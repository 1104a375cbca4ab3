// The file-open dialog.
#include "vurno/core/FilePicker.h"

#include <QFileDialog>

namespace vurno {

namespace {
// Asks the user for a file, through a replacement function when one is set and through Qt's dialog
// otherwise. The replacement lives in the static inside picker(), which setFilePicker writes and
// BrowseFile reads.
FilePicker& picker()
{
    static FilePicker p;
    return p;
}
}  // namespace

// "Foto |*.Jpg;" becomes "Foto (*.Jpg *.jpg *.JPG)"; text without a bar is returned unchanged.
QString dialogFilter(const QString& filter)
{
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    const QString name = filter.left(bar).trimmed();
    QStringList patterns = filter.mid(bar + 1).split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
        pattern = pattern.trimmed();
    // Pieces made only of blanks pass SkipEmptyParts and become empty after trimming.
    patterns.removeAll(QString());
    // The windows write "*.Jpg"; the file system here tells case apart, so all spellings count.
    QStringList spellings;
    for (const QString& pattern : std::as_const(patterns))
        spellings << pattern << pattern.toLower() << pattern.toUpper();
    spellings.removeDuplicates();
    patterns = spellings;
    return name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QString BrowseFile(QWidget* owner, const QString& title, const QString& filter)
{
    if (picker())
        return picker()(owner, title, filter);
    return QFileDialog::getOpenFileName(owner, title, QString(), dialogFilter(filter));
}

void setFilePicker(FilePicker p)
{
    picker() = std::move(p);
}

}  // namespace vurno
