// The OLE undo interfaces: an undo unit, a parent unit that gathers children, the enumerator of a
// manager's stacks and the undo manager itself, plus the grouping interface the report server's
// undo manager adds. Controllers file every change they make as a unit on the client's manager;
// the manager (UndoManager.h) keeps the undo and redo stacks.
//
// The rules a manager follows: a unit added in the base state goes on the undo stack and empties
// the redo stack; a unit added while the manager undoes goes on the redo stack, while it redoes on
// the undo stack. A unit's Do runs its change (the opposite one on each call) and adds itself back
// to the manager it is given.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

struct IOleUndoManager;

// One change that can be undone and redone.
struct IOleUndoUnit : IUnknown {
    static constexpr IID iid = platform::com::guid("{894AD3B0-EF97-11CE-9BC9-00AA00608E01}");

    // Runs the change (undo or redo, whichever is next) and adds this unit to undoManager (may be
    // null: the unit is then filed nowhere).
    virtual HRESULT Do(IOleUndoManager* undoManager) = 0;
    // A new BSTR the caller frees (null: no description).
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetUnitType(CLSID* clsid, LONG* id) = 0;
    // Told when another unit is added after this one.
    virtual HRESULT OnNextAdd() = 0;

protected:
    ~IOleUndoUnit() = default;
};

// A unit made of child units, run last first. While open it takes the units added to the manager.
struct IOleParentUndoUnit : IOleUndoUnit {
    static constexpr IID iid = platform::com::guid("{A1FAF330-EF97-11CE-9BC9-00AA00608E01}");
    using Base = IOleUndoUnit;

    virtual HRESULT Open(IOleParentUndoUnit* parent) = 0;
    virtual HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) = 0;
    virtual HRESULT Add(IOleUndoUnit* unit) = 0;
    // S_OK when unit is one of this unit's children (at any depth), S_FALSE when not.
    virtual HRESULT FindUnit(IOleUndoUnit* unit) = 0;
    virtual HRESULT GetParentState(DWORD* state) = 0;

protected:
    ~IOleParentUndoUnit() = default;
};

// The units of one stack, the most recent first.
struct IEnumOleUndoUnits : IUnknown {
    static constexpr IID iid = platform::com::guid("{B3E7C340-EF97-11CE-9BC9-00AA00608E01}");

    // S_FALSE when fewer than count units were left.
    virtual HRESULT Next(ULONG count, IOleUndoUnit** units, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOleUndoUnits** clone) = 0;

protected:
    ~IEnumOleUndoUnits() = default;
};

// Parent-state bits of GetOpenParentState and GetParentState.
inline constexpr DWORD UAS_NORMAL = 0;
inline constexpr DWORD UAS_BLOCKED = 1;
inline constexpr DWORD UAS_NOPARENTENABLE = 2;
inline constexpr DWORD UAS_MASK = 3;

// The client's undo manager: two stacks of units and the state that decides where Add files one.
struct IOleUndoManager : IUnknown {
    static constexpr IID iid = platform::com::guid("{D001F200-EF97-11CE-9BC9-00AA00608E01}");

    virtual HRESULT Open(IOleParentUndoUnit* parent) = 0;
    virtual HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) = 0;
    virtual HRESULT Add(IOleUndoUnit* unit) = 0;
    virtual HRESULT GetOpenParentState(DWORD* state) = 0;
    // Drops unit and every unit below it on the stack that holds it; null empties both stacks.
    virtual HRESULT DiscardFrom(IOleUndoUnit* unit) = 0;
    // Undoes every unit from the top of the undo stack down to unit (null: the top one only).
    virtual HRESULT UndoTo(IOleUndoUnit* unit) = 0;
    // Redoes every unit from the top of the redo stack down to unit (null: the top one only).
    virtual HRESULT RedoTo(IOleUndoUnit* unit) = 0;
    virtual HRESULT EnumUndoable(IEnumOleUndoUnits** units) = 0;
    virtual HRESULT EnumRedoable(IEnumOleUndoUnits** units) = 0;
    virtual HRESULT GetLastUndoDescription(BSTR* description) = 0;
    virtual HRESULT GetLastRedoDescription(BSTR* description) = 0;
    // Disabling empties both stacks; a disabled manager takes no units.
    virtual HRESULT Enable(BOOL enable) = 0;

protected:
    ~IOleUndoManager() = default;
};

// Grouping on the report server's undo manager: the units added between OpenGroup and CloseGroup
// become one entry, so a client undoes a controller call that made several changes in one step.
struct ISAUndoManagerGroup : IUnknown {
    static constexpr IID iid = platform::com::guid("{95E94884-7DDA-11D3-9DAC-00902741EE80}");

    // reserved is 0.
    virtual HRESULT OpenGroup(LONG reserved) = 0;
    // TRUE files the group as one unit (nothing when it gathered none), FALSE discards it.
    virtual HRESULT CloseGroup(BOOL commit) = 0;

protected:
    ~ISAUndoManagerGroup() = default;
};
