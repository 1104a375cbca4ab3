// newAction: how a controller makes one of its actions: created through the action's class (its
// constructor given args), holding the controller and speaking the controller's language. Every
// action family's creators are one line over it.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/saoleundounit.h"

namespace tolvark {

// A new Action holding controller, raising its errors in localeId. A failure to make it is raised
// in the action's unit under className.
template <typename Action, typename Controller, typename... Args>
platform::com::ComPtr<Action> newAction(Controller& controller, LCID localeId, std::u16string_view className,
                                        Args... args)
{
    platform::com::ComPtr<ISAOleUndoUnit> unit;
    const HRESULT hr = Action::Create(nullptr, ISAOleUndoUnit::iid, unit.putVoid(), args...);
    sa_error::CheckHResult(Action::unitName, hr, className);
    platform::com::ComPtr<Action> action(static_cast<Action*>(unit.get()));
    action->setLocaleId(localeId);
    action->put_Controller(&controller);
    return action;
}

}  // namespace tolvark
