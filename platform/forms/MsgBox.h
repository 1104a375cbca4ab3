// The message-box and input-box service every window reports through.
// In the program the boxes are real modal dialogs owned by the active window;
// tests install a scripted presenter that answers and records each box, so
// no test ever waits on a real modal box.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace platform::forms {

// Button sets, icons and default buttons, combined with | as the windows do.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// What a box returns: the button that was pressed.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title a box gets when the caller gives none: the program's title.
QString programTitle();
void setProgramTitle(const QString& title);

// Shows a message box; an empty title means the program's title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {});
// Shows an input box; gives the typed text, or "" when cancelled.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
// The same, with the typed text shown as "*".
QString PasswordInputBox(const QString& prompt, const QString& title = {});

// One box as it was asked for.
struct Box {
    enum class Kind { Message, Input, Password };
    Kind kind = Kind::Message;
    QString prompt;
    QString title;   // after the default was applied
    int style = 0;   // message boxes only
    QString defaultText;  // input boxes only
};

// Shows the boxes; the program uses the real dialogs, tests a script.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual int message(const Box& box) = 0;
    // std::nullopt when the input box was cancelled.
    virtual std::optional<QString> input(const Box& box) = 0;
};

// Replaces the presenter; nullptr restores the real dialogs.
void setPresenter(std::shared_ptr<Presenter> presenter);
// The presenter set with setPresenter, or nullptr while the real dialogs are in use;
// lets a test install its own and put the previous one back afterwards.
std::shared_ptr<Presenter> currentPresenter();

}  // namespace platform::forms
