// Reads a message box's style word: which buttons it has, which is the default,
// what Esc gives, and the text as a box shows it. Shared by the real and scripted presenters.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace platform::forms {

// The result codes of the box's buttons, in the order the buttons are numbered for
// vbDefaultButtonN. A button set the box does not know shows OK alone.
std::vector<int> buttonCodes(int style);

// Index into buttonCodes() of the default button; a default past the last button falls back to the first.
int defaultButtonIndex(int style);

// What Esc or the window's close button gives; std::nullopt when the box cannot be escaped
// (Yes/No and Abort/Retry/Ignore, which have no button meaning "cancel").
std::optional<int> escapeAnswer(int style);

// The answer that does least harm when nobody chose: the escape answer, No for Yes/No,
// Abort for Abort/Retry/Ignore.
int safeAnswer(int style);

// The caption of the button giving `code` (vbYes …): "&Ya", "&Tidak", "OK", "Batal" …,
// the station's own words whatever Qt's language.
QString buttonText(int code);

// Line breaks given as CR LF (or a lone CR) shown as one break each.
QString displayText(const QString& prompt);

}  // namespace platform::forms
