// Qt's own dialogs in the station's language. Debian's Qt ships no Indonesian
// translation, so the words of the dialogs Qt draws itself (the standard
// buttons, the file dialog, the print dialog) come from a small table of ours.
// Our own code names its texts directly and never goes through this table.
#pragma once

#include <QString>

class QCoreApplication;

namespace platform::forms {

// The Indonesian of one of Qt's own texts in `context` (a Qt class name),
// or a null QString when the table has none.
QString indonesianQtText(const char* context, const char* sourceText);

// Installs the table for the application's lifetime; Qt's dialogs made after
// this show its words.
void installIndonesianQtTexts(QCoreApplication& app);

}  // namespace platform::forms
