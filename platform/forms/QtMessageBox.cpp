// The real message box: a QMessageBox with the style's buttons, icon and default button,
// modal to the whole application, giving the code of the button pressed.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include "platform/forms/BoxStyle.h"
#include "platform/forms/QtBoxPresenter.h"

namespace platform::forms {

namespace {

// QMessageBox would let Esc press No or Abort; a box without a "cancel" button must instead
// stay until a button is pressed, as the windows expect.
class MessageDialog final : public QMessageBox {
public:
    MessageDialog(QWidget* owner, bool escapable) : QMessageBox(owner), escapable_(escapable) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!escapable_ && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (!escapable_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool escapable_;
};

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton standardButtonOf(int code)
{
    switch (code) {
        case vbCancel:
            return QMessageBox::Cancel;
        case vbAbort:
            return QMessageBox::Abort;
        case vbRetry:
            return QMessageBox::Retry;
        case vbIgnore:
            return QMessageBox::Ignore;
        case vbYes:
            return QMessageBox::Yes;
        case vbNo:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

}  // namespace

int QtBoxPresenter::message(const Box& box)
{
    const std::optional<int> escape = escapeAnswer(box.style);
    // Held through a QPointer: the owner window may be destroyed while the box is open.
    QPointer<MessageDialog> dialog = new MessageDialog(boxOwner(), escape.has_value());
    const auto cleanup = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(box.title);
    dialog->setIcon(iconOf(box.style));
    dialog->setTextFormat(Qt::PlainText);
    dialog->setText(displayText(box.prompt));

    const std::vector<int> codes = buttonCodes(box.style);
    std::vector<QPushButton*> buttons;
    for (int code : codes) {
        QPushButton* button = dialog->addButton(standardButtonOf(code));
        button->setText(buttonText(code));
        buttons.push_back(button);
        if (escape == code)
            dialog->setEscapeButton(button);
    }
    dialog->setDefaultButton(buttons[defaultButtonIndex(box.style)]);

    dialog->exec();
    if (dialog) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i] == dialog->clickedButton())
                return codes[i];
        }
    }
    return safeAnswer(box.style);  // closed without a button, e.g. its owner went away
}

}  // namespace platform::forms
