// Default instances keyed by window type, their MDI frames, the caller-waits protocol and unloadAll.
#include "platform/forms/FormRegistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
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
        sub->raise();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    form.raise();
    form.activateWindow();
}

void FormRegistry::openFrom(Form& caller, Form& target, std::function<void()> onReturn)
{
    target.load();
    if (&caller == &target || target.state_ != Form::State::Loaded) {
        showForm(target);
        return;
    }
    ++caller.waitingOn_;
    caller.setEnabled(false);
    QPointer<Form> callerRef(&caller);
    // The caller is the context: once it is destroyed the connection is gone with it.
    QObject::connect(
        &target, &Form::unloaded, &caller,
        [callerRef, onReturn = std::move(onReturn)] {
            if (callerRef.isNull() || callerRef->state_ != Form::State::Loaded)
                return;
            const bool free = --callerRef->waitingOn_ <= 0;
            if (free) {
                callerRef->waitingOn_ = 0;
                callerRef->setEnabled(true);
            }
            if (onReturn)
                onReturn();
            if (free && !callerRef.isNull() && callerRef->state_ == Form::State::Loaded)
                showForm(*callerRef);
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
