// The one way a controller runs an action it has made and given its target: as an undo unit on the
// client's undo manager, through the remote agent or committing itself (direct), or, on the paths
// that change only the client's copy, by the action's forward commit alone.
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/RequestInterfaces.h"

namespace tolvark {

struct SubmitOptions {
    // The action commits itself instead of going through the agent.
    bool direct = false;
    // Only the client's copy changes: CommitDo runs alone; no unit is made, nothing is sent or filed.
    bool clientOnly = false;
    // The unit runs as usual but is filed on no undo manager, as when the controller has none: for a
    // change that is undoable as a whole or not at all.
    bool unfiled = false;
};

// Runs action (an ISAOleUndoUnit, or a bare ISARequestAction that a plain SAOleUndoUnit then runs):
// processor agent, direct flag, Execute(undoManager). With no undo manager the unit runs once and is
// filed nowhere. Every failure is raised as _com_error at the caller's unit and line, chaining the
// failure; the caller's language is for the errors raised here.
void submitAction(IUnknown* action, ISARemoteAgent* agent, IOleUndoManager* undoManager, SubmitOptions options,
                  LANGID langId, std::string_view unit, std::source_location where = std::source_location::current());

}  // namespace tolvark
