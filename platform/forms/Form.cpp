// The child-window base: its life (load, activate, unload however it is closed) and its key preview.
#include "platform/forms/Form.h"

#include "platform/forms/KeyNavigation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "platform/forms/Twips.h"

namespace platform::forms {

namespace {

// Every Form alive, in the order they were made; the forms add and remove themselves.
std::vector<Form*>& liveForms()
{
    static std::vector<Form*> forms;
    return forms;
}

// Qt offers an unhandled key to each parent in turn, and an application event filter sees every
// one of those deliveries; the key counts once, at the widget it was typed into.
bool typedInto(const QWidget* widget)
{
    const QWidget* focus = widget->window()->focusWidget();
    return focus != nullptr ? focus == widget : widget->isWindow();
}

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent)
{
    liveForms().push_back(this);
}

Form::~Form()
{
    if (keyPreview_ && qApp != nullptr)
        qApp->removeEventFilter(this);
    std::erase(liveForms(), this);
}

QString Form::caption() const
{
    return windowTitle();
}

void Form::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    if (QMdiSubWindow* sub = subWindow())
        sub->setWindowTitle(caption);
}

void Form::setFixedClientSize(QSize pixels)
{
    setFixedSize(pixels);
    fitSubWindow();
}

void Form::setClientSizeTwips(int widthTwips, int heightTwips)
{
    setFixedClientSize(QSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips)));
}

void Form::setKeyPreview(bool on)
{
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    // Only an application filter sees a key before the control that has the focus.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void Form::load()
{
    if (state_ != State::Created)
        return;
    // Loaded before the handler runs, so that Form_Load may unload the form again.
    state_ = State::Loaded;
    Form_Load();
}

bool Form::unload()
{
    return unloadAs(vbFormCode, false);
}

QMdiSubWindow* Form::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

std::vector<QPointer<Form>> Form::openForms()
{
    std::vector<QPointer<Form>> open;
    for (Form* form : liveForms()) {
        if (form->isLoaded())
            open.emplace_back(form);
    }
    return open;
}

bool Form::unloadAs(UnloadMode mode, bool force)
{
    if (state_ == State::Unloaded)
        return true;
    if (state_ == State::Unloading)
        return false;  // its handlers are running now and decide
    pendingMode_ = mode;
    pendingForce_ = force;
    QPointer<Form> self(this);
    close();
    if (self.isNull())
        return true;
    pendingMode_ = vbFormControlMenu;
    pendingForce_ = false;
    return state_ == State::Unloaded;
}

bool Form::runUnloadHandlers(UnloadMode mode, bool force)
{
    if (state_ == State::Created) {  // never loaded: nothing to ask
        state_ = State::Unloaded;
        emit unloaded();
        return true;
    }
    state_ = State::Unloading;
    unloadMode_ = mode;
    QPointer<Form> self(this);
    try {
        bool cancel = false;
        Form_QueryUnload(cancel);
        if (self.isNull())
            return true;
        if (cancel && !force) {
            state_ = State::Loaded;
            return false;
        }
        cancel = false;
        Form_Unload(cancel);
        if (self.isNull())
            return true;
        if (cancel && !force) {
            state_ = State::Loaded;
            return false;
        }
    } catch (...) {
        // A handler that failed did not unload the form; it must stay closable.
        if (!self.isNull())
            state_ = State::Loaded;
        throw;
    }
    state_ = State::Unloaded;
    emit unloaded();
    return true;
}

void Form::closeEvent(QCloseEvent* event)
{
    const UnloadMode mode = std::exchange(pendingMode_, vbFormControlMenu);
    const bool force = std::exchange(pendingForce_, false);
    if (state_ == State::Unloaded) {
        event->accept();
        return;
    }
    // A disabled window takes no input, its close box included.
    if (state_ == State::Unloading || (mode == vbFormControlMenu && !isEnabled())) {
        event->ignore();
        return;
    }
    QPointer<Form> self(this);
    if (!runUnloadHandlers(mode, force)) {
        event->ignore();
        return;
    }
    event->accept();
    if (self.isNull())
        return;
    // The frame goes with the form, whichever of the two was closed first.
    if (QMdiSubWindow* sub = subWindow()) {
        sub->hide();
        sub->deleteLater();
    }
}

bool Form::previewKey(QKeyEvent* event)
{
    const bool wasAccepted = event->isAccepted();
    QPointer<Form> self(this);
    event->ignore();
    Form_KeyDown(event);
    if (event->isAccepted())
        return true;
    if (!self.isNull() && !event->text().isEmpty()) {
        Form_KeyPress(event);
        if (event->isAccepted())
            return true;
    }
    event->setAccepted(wasAccepted);
    return false;
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // With key preview on, the application filter already offered this key to the handlers.
    if (!keyPreview_ && typedInto(this) && previewKey(event))
        return;
    // Enter presses the focused command button, as it always did in these
    // windows; Qt's buttons outside dialogs pass it on to us instead.
    if (isEnterKey(*event)) {
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (keyPreview_ && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if ((target == this || isAncestorOf(target)) && typedInto(target))
            return previewKey(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool Form::event(QEvent* event)
{
    switch (event->type()) {
        case QEvent::ParentChange:
            followSubWindow();
            break;
        case QEvent::WindowActivate:
            // Inside an MDI area the subwindow reports activation (followSubWindow).
            if (isWindow())
                runActivate();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void Form::runActivate()
{
    if (state_ != State::Loaded)
        return;
    if (!isEnabled()) {
        activateOwed_ = true;
        return;
    }
    activateOwed_ = false;
    Form_Activate();
}

bool Form::isActiveChild() const
{
    if (const QMdiSubWindow* sub = subWindow())
        return sub->mdiArea() != nullptr && sub->mdiArea()->activeSubWindow() == sub;
    return isActiveWindow();
}

void Form::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && isEnabled() && std::exchange(activateOwed_, false) && isActiveChild())
        runActivate();
    QWidget::changeEvent(event);
}

void Form::fitSubWindow()
{
    QMdiSubWindow* sub = subWindow();
    if (sub == nullptr)
        return;
    // The frame and title bar are the subwindow's contents margins; its layout may add its own.
    sub->ensurePolished();
    QMargins frame = sub->contentsMargins();
    if (const QLayout* layout = sub->layout())
        frame += layout->contentsMargins();
    sub->resize(size().grownBy(frame));
}

void Form::followSubWindow()
{
    QObject::disconnect(subWindowState_);
    if (QMdiSubWindow* sub = subWindow()) {
        subWindowState_ =
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
                if (!was.testFlag(Qt::WindowActive) && now.testFlag(Qt::WindowActive))
                    runActivate();
            });
    }
}

}  // namespace platform::forms
