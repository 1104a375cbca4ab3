// The real boxes: modal Qt dialogs owned by the active window, used unless a test installs
// its own presenter.
#pragma once

#include "platform/forms/MsgBox.h"

class QWidget;

namespace platform::forms {

class QtBoxPresenter final : public Presenter {
public:
    int message(const Box& box) override;
    std::optional<QString> input(const Box& box) override;
};

// The window a new box belongs to: the active window, or none. Throws VbError when there is
// no QApplication, since a widget made without one would abort the program.
QWidget* boxOwner();

}  // namespace platform::forms
