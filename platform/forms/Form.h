// The base of every child window: load, activate and unload handlers that run the way the windows
// expect, a caption, a fixed design size and key preview. Which instance exists is FormRegistry's job.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QKeyEvent;
class QMdiSubWindow;

namespace platform::forms {

// Why a form is unloading, as Form_QueryUnload and Form_Unload can ask with unloadMode().
enum UnloadMode : int {
    vbFormControlMenu = 0,  // the user closed the window (close box, Ctrl+F4, the window manager)
    vbFormCode = 1,         // unload() was called
    vbFormMDIForm = 4,      // FormRegistry::unloadAll(), at logout or exit
};

class Form : public QWidget {
    Q_OBJECT

public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // The title of the window, shown on its MDI subwindow.
    QString caption() const;
    void setCaption(const QString& caption);

    // Fixes the client area to the size the window was designed for.
    void setFixedClientSize(QSize pixels);
    void setClientSizeTwips(int widthTwips, int heightTwips);

    // With key preview on, Form_KeyDown and Form_KeyPress see each key typed into any control of the
    // form before the control does, and a handler that accepts the event keeps it from the control.
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on);

    // Runs Form_Load unless it already ran for this instance.
    void load();
    // Runs Form_QueryUnload and Form_Unload, then hides the window and destroys it once control is
    // back in the event loop, so a form may unload itself from inside one of its own handlers.
    // Returns false when a handler cancelled. Closing the window with its close box takes the same path.
    bool unload();

    // Loaded: Form_Load ran and the form has not unloaded (it may be running its unload handlers).
    bool isLoaded() const { return state_ == State::Loaded || state_ == State::Unloading; }
    bool isUnloaded() const { return state_ == State::Unloaded; }
    // Meaningful while Form_QueryUnload and Form_Unload run.
    UnloadMode unloadMode() const { return unloadMode_; }

    // The MDI subwindow that frames the form, or nullptr for a top-level form.
    QMdiSubWindow* subWindow() const;

    // Every loaded form, oldest first.
    static std::vector<QPointer<Form>> openForms();

signals:
    // The form finished unloading (its handlers ran and did not cancel); it is about to be destroyed.
    void unloaded();

protected:
    // Once per instance, before it is first shown.
    virtual void Form_Load() {}
    // Each time the form becomes the active window. A disabled form activated by a click gets it when it
    // is enabled again, as if it became active only then.
    virtual void Form_Activate() {}
    // Set cancel to keep the form open; unloadAll() runs these handlers but does not let them cancel.
    virtual void Form_QueryUnload(bool& /*cancel*/) {}
    virtual void Form_Unload(bool& /*cancel*/) {}
    // Keys typed while the form itself has the focus, and with key preview every key typed into its
    // controls. Accept the event to consume the key. Form_KeyPress follows for keys that give text
    // (including Enter, Esc and Backspace) unless Form_KeyDown consumed the key.
    virtual void Form_KeyDown(QKeyEvent* /*event*/) {}
    virtual void Form_KeyPress(QKeyEvent* /*event*/) {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class FormRegistry;
    enum class State { Created, Loaded, Unloading, Unloaded };

    // Closes the window the way unload() and unloadAll() do; `force` ignores a cancel.
    bool unloadAs(UnloadMode mode, bool force);
    bool runUnloadHandlers(UnloadMode mode, bool force);
    bool previewKey(QKeyEvent* event);
    void runActivate();
    bool isActiveChild() const;
    void followSubWindow();
    // Sizes the MDI subwindow so that the form keeps the size it was given.
    void fitSubWindow();

    State state_ = State::Created;
    bool keyPreview_ = false;
    UnloadMode unloadMode_ = vbFormControlMenu;
    // Set by unloadAs() for the close it starts; any other close came from the user.
    UnloadMode pendingMode_ = vbFormControlMenu;
    bool pendingForce_ = false;
    // How many windows opened with FormRegistry::openFrom() keep this one disabled.
    int waitingOn_ = 0;
    bool activateOwed_ = false;
    QMetaObject::Connection subWindowState_;
};

}  // namespace platform::forms
