// Undo units: every change a controller makes is an action that is at once an OLE undo unit and a
// request action of the remote agent. SAOleUndoUnitBase is the undo-unit part each action (and the
// plain wrapper SAOleUndoUnit) shares: it remembers which way the next run goes, whether the action
// commits itself (direct) or goes through the processor (the controller's remote agent), and files
// itself on the undo manager after each successful run. CReverseAction turns an action round, so
// that undoing a direct unit is committing its reverse.
//
//     Execute(manager)   first run: forward, filed on the manager's undo stack
//     Do(manager)        called by the manager on undo and redo: the opposite step each time
//
// A step that fails leaves the direction as it was and files nothing, so the manager's stacks never
// hold a unit whose change did not happen.
#pragma once

#include <string_view>
#include <type_traits>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/controller.h"

// The undo-unit side of an action, as a controller sees it.
struct ISAOleUndoUnit : IUnknown {
    static constexpr IID iid = platform::com::guid("{8F113152-0964-4B98-AAC1-FB0170F97E1C}");

    // The processor with a reference added; null when none is set.
    virtual HRESULT get_Processor(ISARemoteAgent** processor) = 0;
    virtual HRESULT put_Processor(ISARemoteAgent* processor) = 0;
    // The action the unit runs, with a reference added.
    virtual HRESULT get_RequestAction(ISARequestAction** action) = 0;
    // Only the plain wrapper takes an action; an action is its own and answers E_FAIL.
    virtual HRESULT put_RequestAction(ISARequestAction* action) = 0;
    virtual HRESULT get_Direct(VARIANT_BOOL* direct) = 0;
    virtual HRESULT put_Direct(VARIANT_BOOL direct) = 0;
    // Runs the change forward once and files the unit on undoManager (may be null).
    virtual HRESULT Execute(IOleUndoManager* undoManager) = 0;

protected:
    ~ISAOleUndoUnit() = default;
};

namespace tolvark {

// ISARequestAction's members by name, for the dispatch side of every action and CReverseAction.
template <typename Derived>
const platform::com::DispatchTable<Derived>& requestActionDispatchTable()
{
    static const platform::com::DispatchTable<Derived> table{
        platform::com::method(u"CommitDo", 1, &Derived::CommitDo),
        platform::com::method(u"CommitUndo", 2, &Derived::CommitUndo),
        platform::com::method(u"CreateDoRequest", 3, &Derived::CreateDoRequest),
        platform::com::method(u"CreateUndoRequest", 4, &Derived::CreateUndoRequest),
    };
    return table;
}

namespace detail {

// What an undo unit keeps and how it runs, apart from the COM class around it. The fields are
// written without a lock: Execute, Do and the properties come from one caller at a time (the
// controller inside its call, or the undo manager).
class UndoUnitCore {
public:
    // Marks the unit to run forward, unless it ran already: a second Execute would file it twice,
    // and undoing one entry would then run the other. E_UNEXPECTED, published, in that case.
    HRESULT prepareExecute(LANGID langId) noexcept;
    // The run of Do: the step due (forward or reverse), the flip, the filing. Throws _com_error.
    void run(ISAOleUndoUnit& self, IOleUndoUnit& unit, IOleUndoManager* undoManager, LANGID langId);

    platform::com::ComPtr<ISARemoteAgent> processor;
    bool direct = false;

private:
    void runStep(ISARequestAction& action, bool forward, LANGID langId);

    bool forwardNext_ = false;  // the next Do runs forward; Execute sets it
    bool ran_ = false;          // a step succeeded once: Execute is no longer allowed
};

}  // namespace detail

// An action's own interface (Primary below) for an action that promises error information for
// ISARequestAction alone: its undo-unit interfaces (Unit and IOleUndoUnit) answer S_FALSE in
// InterfaceSupportsErrorInfo, and the action is reached first as the agent's request action.
// Others is then ISARequestAction's dispatch part, which becomes the class's dual interface.
template <typename Unit>
struct ErrorInfoOnRequestActionOnly {
};

namespace detail {

// The class kit SAOleUndoUnitBase stands on, and the unit interface it implements.
template <typename Derived, typename Primary, typename... Others>
struct UndoUnitKit {
    using Unit = Primary;
    using type = InternalObject<Derived, Primary, IOleUndoUnit, Others...>;
};
template <typename Derived, typename Unit_, typename... Others>
struct UndoUnitKit<Derived, ErrorInfoOnRequestActionOnly<Unit_>, Others...> {
    using Unit = Unit_;
    using type = InternalObject<Derived, ISARequestAction, platform::com::WithoutErrorInfo<Unit_>,
                                platform::com::WithoutErrorInfo<IOleUndoUnit>>;
};

}  // namespace detail

// The undo-unit part of every action and of SAOleUndoUnit. Primary is the class's own interface,
// derived from ISAOleUndoUnit (or ErrorInfoOnRequestActionOnly of one); Others are further
// interfaces for ComClass's list. Derived names its source unit in `unitName` and supplies
// get_RequestAction. An internal object: the undo manager and the agent hold it, nothing marshals it.
template <typename Derived, typename Primary, typename... Others>
class SAOleUndoUnitBase : public detail::UndoUnitKit<Derived, Primary, Others...>::type {
    static_assert(std::is_base_of_v<ISAOleUndoUnit, typename detail::UndoUnitKit<Derived, Primary, Others...>::Unit>,
                  "an undo unit's interface extends ISAOleUndoUnit");

public:
    HRESULT get_Processor(ISARemoteAgent** processor) override
    {
        if (HRESULT hr = this->checkPointer(processor); FAILED(hr)) {
            return hr;
        }
        return core_.processor.copyTo(processor);
    }
    HRESULT put_Processor(ISARemoteAgent* processor) override
    {
        core_.processor = platform::com::ComPtr<ISARemoteAgent>(processor);
        return S_OK;
    }
    HRESULT put_RequestAction(ISARequestAction*) override { return this->reportError(E_FAIL); }
    HRESULT get_Direct(VARIANT_BOOL* direct) override
    {
        if (HRESULT hr = this->checkPointer(direct); FAILED(hr)) {
            return hr;
        }
        *direct = core_.direct ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_Direct(VARIANT_BOOL direct) override
    {
        core_.direct = direct != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Execute(IOleUndoManager* undoManager) override
    {
        if (HRESULT hr = core_.prepareExecute(this->langId()); FAILED(hr)) {
            return hr;
        }
        return Do(undoManager);
    }

    HRESULT Do(IOleUndoManager* undoManager) override
    {
        return this->lockFreeFrame([&] {
            core_.run(static_cast<Derived&>(*this), static_cast<Derived&>(*this), undoManager, this->langId());
            return S_OK;
        });
    }
    // No description is kept: a null text (a null out-pointer is tolerated).
    HRESULT GetDescription(BSTR* description) override
    {
        if (description != nullptr) {
            *description = nullptr;
        }
        return S_OK;
    }
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        if (clsid == nullptr || id == nullptr) {
            return this->reportError(E_POINTER);
        }
        *clsid = CLSID{};
        *id = 0;
        return S_OK;
    }
    HRESULT OnNextAdd() override { return S_OK; }

    // The language the unit's own errors are raised in; the controller's, when it sets it.
    void setLocaleId(LCID localeId) noexcept { this->LocaleID = localeId; }

protected:
    SAOleUndoUnitBase() = default;
    ~SAOleUndoUnitBase() override = default;

private:
    detail::UndoUnitCore core_;
};

// The plain unit around an action that is no undo unit itself: it runs the action it is given.
class SAOleUndoUnit final : public SAOleUndoUnitBase<SAOleUndoUnit, ISAOleUndoUnit> {
public:
    static constexpr std::string_view unitName = "saoleundounit";

    // E_UNEXPECTED while no action is set: there is nothing to run.
    HRESULT get_RequestAction(ISARequestAction** action) override;
    HRESULT put_RequestAction(ISARequestAction* action) override;

private:
    friend platform::com::ClassAccess;
    SAOleUndoUnit() = default;
    ~SAOleUndoUnit() override = default;

    platform::com::ComPtr<ISARequestAction> action_;
};

// An action turned round: its commits and its requests exchanged, the results passed on as they
// are. Undoing a direct unit commits one of these.
class CReverseAction final : public InternalObject<CReverseAction, ISARequestAction> {
public:
    static constexpr std::string_view unitName = "saoleundounit";
    static const platform::com::DispatchTable<CReverseAction>& dispatchTable()
    {
        return requestActionDispatchTable<CReverseAction>();
    }

    HRESULT CommitDo() override;
    HRESULT CommitUndo() override;
    HRESULT CreateDoRequest(ISARequest** request) override;
    HRESULT CreateUndoRequest(ISARequest** request) override;

private:
    friend platform::com::ClassAccess;
    explicit CReverseAction(platform::com::ComPtr<ISARequestAction> action) : action_(std::move(action)) {}
    ~CReverseAction() override = default;

    const platform::com::ComPtr<ISARequestAction> action_;
};

// A CReverseAction over action. Throws _com_error (raised as the failure to make "CReverseAction").
platform::com::ComPtr<ISARequestAction> reverseOf(ISARequestAction* action);

}  // namespace tolvark
