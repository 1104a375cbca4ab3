// The undo manager a client gives the report controllers: two stacks of undo units, the parent
// units open on it, and grouping, so that a controller call that made several changes is undone in
// one step. The class lives in the runtime (a platform service); libreportserver.so lists it so a
// client creates it by CLSID or ProgID like any other class.
//
// Where a unit lands: added in the base state it goes on the undo stack and empties the redo stack;
// added while the manager undoes, on the redo stack; while it redoes, on the undo stack. While a
// parent unit is open, units go into the innermost open parent instead, and a committed parent
// lands as one unit where a unit would. A failed Do leaves no half-done history: both stacks are
// emptied and the failure returned (E_ABORT as E_FAIL).
//
// What callers get where OLE leaves room: a disabled manager answers Add with S_OK and keeps
// nothing (it still pairs Open and Close, so a client's bracket stays balanced); Enable, UndoTo and
// RedoTo while it undoes, redoes or has a parent open are E_UNEXPECTED; UndoTo(nullptr) on an
// empty stack is E_INVALIDARG like a unit that is not there; Close of anything but the innermost
// open parent is E_INVALIDARG; CloseGroup when the innermost open parent is not a group is
// E_UNEXPECTED; OpenGroup takes 0 only. Its own failures leave error information; a unit's failed
// Do leaves the unit's.
//
// Lifetimes: units commonly hold the controller that holds this manager. A container breaks the
// cycle by emptying the manager (DiscardFrom(nullptr)) when it lets go of it.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComApi.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Unknown.h"

namespace platform::com {

inline constexpr CLSID CLSID_UndoManager = guid("{B5EC12AB-E4B9-4433-98B3-C8A7811C6E5A}");

// The unit type (GetUnitType) of the parent unit that OpenGroup makes, under CLSID_UndoManager.
inline constexpr LONG undoGroupUnitType = 1;

// Free-threaded: the manager guards its stacks itself and may be called from any thread.
inline constexpr ClassRegistration undoManagerRegistration{
    CLSID_UndoManager, "UndoManager Class", "ReportServer.UndoManager", {}, "Both", {}, {}};

// A new, empty, enabled manager answering IOleUndoManager and ISAUndoManagerGroup; the shape of a
// class's Create, so an object map can list it. No aggregation (CLASS_E_NOAGGREGATION).
PLATFORM_COM_API HRESULT createUndoManager(IUnknown* outer, REFIID riid, void** ppv) noexcept;

}  // namespace platform::com
