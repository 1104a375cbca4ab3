// The program-wide default instance of each window: made and loaded on first use, shown as a child of
// the main window's MDI area, forgotten when it unloads so that the next use loads a fresh one.
// Callers keep windows by weak reference (QPointer); a closed window is never brought back by a late look.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

#include "platform/forms/Form.h"

class QMdiArea;

namespace platform::forms {

class FormRegistry {
public:
    FormRegistry() = delete;

    // Set once by the main window. With none (tests), forms are top-level windows.
    static void setMdiArea(QMdiArea* area);
    static QMdiArea* mdiArea();

    // Loads T's default instance on first use, shows it without waiting and brings it to the front;
    // an open instance is brought forward as it is.
    template <class T>
    static T& show()
    {
        return static_cast<T&>(showDefault(typeid(T), &make<T>));
    }

    // Loads T's default instance without showing it, as touching one of its members would.
    template <class T>
    static T& load()
    {
        return static_cast<T&>(loadDefault(typeid(T), &make<T>));
    }

    // T's default instance while it is loaded, otherwise null. Never creates one.
    template <class T>
    static QPointer<T> instance()
    {
        return QPointer<T>(static_cast<T*>(findDefault(typeid(T))));
    }

    // Shows a loaded form (loading it first if needed) and brings it to the front, wholly inside the
    // MDI area where it fits, with the keys on the control that last had them (or its first one).
    static void showForm(Form& form);

    // The caller waits for the target: it stays on screen disabled while the target is open. When the
    // target unloads, however it is closed, the caller (if still loaded) is enabled, onReturn runs and
    // the caller comes to the front, with the keys back on the control that had them (or on the one
    // onReturn gave them to). Nothing happens for a caller that unloaded first. A target that unloads
    // while it loads leaves the caller as it was, but onReturn still runs at once.
    static void openFrom(Form& caller, Form& target, std::function<void()> onReturn = {});

    template <class T>
    static T& openFrom(Form& caller, std::function<void()> onReturn = {})
    {
        T& target = load<T>();
        openFrom(caller, target, std::move(onReturn));
        return target;
    }

    // Unloads every loaded form, newest first, before the program lets go of its connection (logout,
    // exit). Each form's QueryUnload and Unload handlers run with unloadMode() == vbFormMDIForm, but a
    // cancel is not honoured here: the session is ending whatever a window would prefer.
    static void unloadAll();

private:
    using Factory = std::unique_ptr<Form> (*)();

    template <class T>
    static std::unique_ptr<Form> make()
    {
        static_assert(std::is_base_of_v<Form, T>, "a window registered here derives from Form");
        return std::make_unique<T>();
    }

    static Form* findDefault(std::type_index type);
    static Form& loadDefault(std::type_index type, Factory make);
    static Form& showDefault(std::type_index type, Factory make);
};

}  // namespace platform::forms
