// What the database controller's source files share: the messages more than one part raises and
// the small helpers every part uses. Internal to the controller; no other unit includes it.
#pragma once

#include "platform/com/ComPtr.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/saoleundounit.h"

namespace tolvark::database_parts {

inline constexpr UINT tableNameMissingMessage = 17098;
inline constexpr UINT aliasEmptyMessage = 16967;
inline constexpr UINT tableNotFoundMessage = 16931;

// An action as the undo unit the controller submits.
template <typename Action>
ISAOleUndoUnit* unitOf(const platform::com::ComPtr<Action>& action) noexcept
{
    return static_cast<ISAOleUndoUnit*>(action.get());
}

}  // namespace tolvark::database_parts
