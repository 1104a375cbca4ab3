// What the database controller's action units share when they make and run their actions: the
// creators' common body (shared/lib/newaction.h), the agent check of an action that sends its own request, and the
// identity test of two interface pointers. Internal to those units; no other unit includes it.
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/newaction.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/saoleundounit.h"
#include "tolvark/databasecontroller.h"

namespace tolvark::database_actions {

// Whether two interface pointers are one COM object: their IUnknowns are the same.
inline bool sameObject(IUnknown* first, IUnknown* second) noexcept
{
    if (first == nullptr || second == nullptr) {
        return first == second;
    }
    platform::com::ComPtr<IUnknown> firstIdentity;
    platform::com::ComPtr<IUnknown> secondIdentity;
    first->QueryInterface(IID_IUnknown, firstIdentity.putVoid());
    second->QueryInterface(IID_IUnknown, secondIdentity.putVoid());
    return firstIdentity.get() == secondIdentity.get();
}

// The creators' common body, for every controller's actions.
using tolvark::newAction;

// The step of an action that sends itself cannot be sent without the controller's link to the
// server: the same failure the send would raise, before any event announces the step.
inline void requireAgent(CDatabaseController& controller, LANGID langId, std::string_view unit,
                         std::source_location where = std::source_location::current())
{
    if (!controller.server().remoteAgent()) {
        sa_error::ThrowErrorId(langId, qxErrInternal, remoteAgentNotSetMessage, unit, nullptr, where);
    }
}

}  // namespace tolvark::database_actions
