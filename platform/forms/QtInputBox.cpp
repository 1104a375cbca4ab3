// The real input box: prompt, a line edit holding the default text selected, OK and Cancel;
// the password variant masks the typed text with '*'.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "platform/forms/BoxStyle.h"
#include "platform/forms/QtBoxPresenter.h"

namespace platform::forms {

std::optional<QString> QtBoxPresenter::input(const Box& box)
{
    // Held through a QPointer: the owner window may be destroyed while the box is open.
    QPointer<QDialog> dialog = new QDialog(boxOwner());
    const auto cleanup = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(box.title);

    auto* label = new QLabel(dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(displayText(box.prompt));

    auto* edit = new QLineEdit(dialog);
    if (box.kind == Box::Kind::Password) {
        edit->setEchoMode(QLineEdit::Password);
        // The style's own mask character differs between styles; the windows show '*'.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    edit->setText(box.defaultText);
    edit->selectAll();  // typing replaces the default, as in the classic box
    label->setBuddy(edit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);  // Enter in the line edit means OK
    buttons->button(QDialogButtonBox::Ok)->setText(buttonText(vbOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(buttonText(vbCancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setFocus();

    if (dialog->exec() != QDialog::Accepted || !dialog)
        return std::nullopt;
    return edit->text();
}

}  // namespace platform::forms
