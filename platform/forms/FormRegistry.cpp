// Default instances keyed by window type, their MDI frames, the caller-waits protocol and unloadAll.
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace platform::forms {

namespace {

struct Registry {
    QPointer<QMdiArea> area;
    // Weak: a form destroyed by any path simply drops out.
    std::unordered_map<std::type_index, QPointer<Form>> defaults;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Hands the new form to Qt: framed as an MDI child when there is an area, else a top-level window.
// Either way the frame deletes itself once closed. Returns the frame.
QWidget* frame(std::unique_ptr<Form> form)
{
    const QString caption = form->caption();
    if (QMdiArea* area = registry().area) {
        QMdiSubWindow* sub = area->addSubWindow(form.release());
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(caption);
        return sub;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form.release();
}

// Puts the keys on `target` (the control that had them, or the one a return chose) when it is still
// the form's and usable; else leaves them where they are inside the form, or gives them to the
// form's first control that takes them.
void focusInside(Form& form, const QPointer<QWidget>& target)
{
    if (!target.isNull() && form.isAncestorOf(target) && target->isEnabled() && target->isVisible()) {
        target->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const QWidget* focus = QApplication::focusWidget(); focus != nullptr && form.isAncestorOf(focus))
        return;
    for (QWidget* next = form.nextInFocusChain(); next != nullptr && next != &form; next = next->nextInFocusChain()) {
        if (form.isAncestorOf(next) && next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

}  // namespace

void FormRegistry::setMdiArea(QMdiArea* area)
{
    registry().area = area;
}

QMdiArea* FormRegistry::mdiArea()
{
    return registry().area;
}

Form* FormRegistry::findDefault(std::type_index type)
{
    auto& defaults = registry().defaults;
    const auto found = defaults.find(type);
    if (found == defaults.end())
        return nullptr;
    if (Form* form = found->second; form != nullptr && form->isLoaded())
        return form;
    defaults.erase(found);
    return nullptr;
}

Form& FormRegistry::loadDefault(std::type_index type, Factory make)
{
    if (Form* open = findDefault(type))
        return *open;
    std::unique_ptr<Form> made = make();
    Form& form = *made;
    // Owns the frame until Form_Load has run: a load that throws leaves no half-made window behind.
    std::unique_ptr<QWidget> owner(frame(std::move(made)));
    // Registered before Form_Load, so that the handler reaching its own default instance finds it.
    registry().defaults[type] = &form;
    form.load();
    owner.release();  // now owned by its MDI area, or by WA_DeleteOnClose
    form.fitSubWindow();
    return form;
}

Form& FormRegistry::showDefault(std::type_index type, Factory make)
{
    Form& form = loadDefault(type, make);
    showForm(form);
    return form;
}

namespace {

// A form brought to the front takes the keys, so that the operator can type (or press Esc) at once:
// on the control it last had them on, else its first control that takes them. A form whose own
// handlers already put them inside keeps that.
void takeFocus(Form& form)
{
    if (!form.isEnabled())
        return;
    if (const QWidget* focus = QApplication::focusWidget();
        focus != nullptr && (focus == &form || form.isAncestorOf(focus)))
        return;
    focusInside(form, form.focusWidget());
}

// A window that would reach past the edge of the work area is moved back inside, as far as its
// size allows, so that its title bar and its buttons stay in reach on a small screen.
void keepInside(QMdiSubWindow& sub)
{
    const QMdiArea* area = sub.mdiArea();
    if (area == nullptr || !area->isVisible())
        return;
    const QSize room = area->viewport()->size();
    const QPoint at(std::max(0, std::min(sub.x(), room.width() - sub.width())),
                    std::max(0, std::min(sub.y(), room.height() - sub.height())));
    if (at != sub.pos())
        sub.move(at);
}

}  // namespace

void FormRegistry::showForm(Form& form)
{
    form.load();
    if (form.state_ != Form::State::Loaded)  // Form_Load unloaded it again, or it is closing
        return;
    form.show();
    if (QMdiSubWindow* sub = form.subWindow()) {
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        if (!sub->isMaximized())
            keepInside(*sub);
        sub->raise();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        takeFocus(form);
        return;
    }
    form.raise();
    form.activateWindow();
    takeFocus(form);
}

void FormRegistry::openFrom(Form& caller, Form& target, std::function<void()> onReturn)
{
    target.load();
    if (&caller == &target) {
        showForm(target);
        return;
    }
    if (target.state_ == Form::State::Unloaded) {
        // The target closed again while it loaded (an edit window whose row another station
        // deleted). The caller never had to wait, but what it does on the target's return still
        // runs, so it shows the data as the target found it.
        if (onReturn)
            onReturn();
        return;
    }
    if (target.state_ != Form::State::Loaded)
        return;  // closing already: nothing to wait for
    // Disabling the caller takes the keys from it; the control that had them gets them back.
    QPointer<QWidget> hadFocus = QApplication::focusWidget();
    if (hadFocus.isNull() || !caller.isAncestorOf(hadFocus))
        hadFocus = caller.focusWidget();
    ++caller.waitingOn_;
    caller.setEnabled(false);
    QPointer<Form> callerRef(&caller);
    // The caller is the context: once it is destroyed the connection is gone with it.
    QObject::connect(
        &target, &Form::unloaded, &caller,
        [callerRef, hadFocus, onReturn = std::move(onReturn)] {
            if (callerRef.isNull() || callerRef->state_ != Form::State::Loaded)
                return;
            const bool free = --callerRef->waitingOn_ <= 0;
            if (free) {
                callerRef->waitingOn_ = 0;
                callerRef->setEnabled(true);
            }
            // A return that puts the keys somewhere itself (a list refilled gives its grid the
            // focus) has the last word; otherwise they go back where they were.
            QPointer<QWidget> focusTo = hadFocus;
            if (onReturn) {
                const QWidget* before = callerRef->focusWidget();
                onReturn();
                if (!callerRef.isNull() && callerRef->focusWidget() != nullptr && callerRef->focusWidget() != before)
                    focusTo = callerRef->focusWidget();
            }
            if (free && !callerRef.isNull() && callerRef->state_ == Form::State::Loaded) {
                showForm(*callerRef);
                focusInside(*callerRef, focusTo);
            }
        },
        Qt::SingleShotConnection);
    showForm(target);
}

void FormRegistry::unloadAll()
{
    // A handler may open another window while the others close; a few passes take those too.
    constexpr int MaxPasses = 8;
    for (int pass = 0; pass < MaxPasses; ++pass) {
        const std::vector<QPointer<Form>> open = Form::openForms();
        if (open.empty())
            break;
        // Newest first: a window closes before the one that opened it.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if (!it->isNull())
                (*it)->unloadAs(vbFormMDIForm, true);
        }
    }
    registry().defaults.clear();
}

}  // namespace platform::forms
