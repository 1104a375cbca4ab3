// The message-box and input-box entry points: apply the program's title and hand each
// box to the presenter in use (the real dialogs unless a test installed its own).
#include "platform/forms/MsgBox.h"

#include "platform/forms/QtBoxPresenter.h"

namespace platform::forms {

namespace {

QString& titleSetting()
{
    static QString title = QStringLiteral("Vurno");
    return title;
}

std::shared_ptr<Presenter>& installedPresenter()
{
    static std::shared_ptr<Presenter> presenter;
    return presenter;
}

// A copy, so the presenter stays alive for the whole box even if it is replaced meanwhile.
std::shared_ptr<Presenter> presenterInUse()
{
    if (std::shared_ptr<Presenter> presenter = installedPresenter())
        return presenter;
    static const auto real = std::make_shared<QtBoxPresenter>();
    return real;
}

QString titleOrDefault(const QString& title)
{
    return title.isEmpty() ? programTitle() : title;
}

std::optional<QString> askInput(Box::Kind kind, const QString& prompt, const QString& title,
                                const QString& defaultText)
{
    Box box;
    box.kind = kind;
    box.prompt = prompt;
    box.title = titleOrDefault(title);
    box.defaultText = defaultText;
    return presenterInUse()->input(box);
}

}  // namespace

QString programTitle()
{
    return titleSetting();
}

void setProgramTitle(const QString& title)
{
    titleSetting() = title;
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    Box box;
    box.kind = Box::Kind::Message;
    box.prompt = prompt;
    box.title = titleOrDefault(title);
    box.style = style;
    return presenterInUse()->message(box);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return askInput(Box::Kind::Input, prompt, title, defaultText).value_or(QString());
}

QString PasswordInputBox(const QString& prompt, const QString& title)
{
    return askInput(Box::Kind::Password, prompt, title, QString()).value_or(QString());
}

void setPresenter(std::shared_ptr<Presenter> presenter)
{
    installedPresenter() = std::move(presenter);
}

std::shared_ptr<Presenter> currentPresenter()
{
    return installedPresenter();
}

}  // namespace platform::forms
