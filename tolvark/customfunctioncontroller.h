// CCustomFunctionController: lets a report client read the custom functions of a report and replace
// one of them. The functions are read from the server once (request 275) and kept; a client is
// handed copies, so the kept items change only through the actions. A change checks
// its arguments, becomes a CModifyCustomFunctionAction and runs as a unit on the client's undo
// manager through the remote agent, which commits it (the events and the copy into the kept item)
// and sends request 276 with the function put in.
//
// CModifyCustomFunctionAction: the modify action of the controller, on the modify template. It keeps
// deep clones of the function as it was and as it becomes, so that later edits of the client's
// objects do not change a step; forward it copies the new clone into the collection's item, in
// reverse the old one, and each way sends the clone it puts in.
#pragma once

#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "shared/lib/modifyelementactionimpl.h"
#include "shared/lib/rccontrollerutil.h"
#include "tolvark/interfaces/CustomFunctionController.h"

namespace tolvark {

class CCustomFunctionController final
    : public RCControllerUtil<CCustomFunctionController, IPQXCustomFunctionController,
                              platform::com::Events<DIID__IPQXCustomFunctionControllerEvents>> {
public:
    static constexpr CLSID clsid = CLSID_CustomFunctionController;
    static constexpr std::string_view unitName = "customfunctioncontroller";

    static const platform::com::DispatchTable<CCustomFunctionController>& dispatchTable();

    // A deep copy of the kept collection, which only this controller's actions change. A reply to
    // 275 without a collection is E_NOINTERFACE, and nothing is kept.
    HRESULT GetCustomFunctions(sa::IPQXCustomFunctions** customFunctions) override;
    HRESULT Modify(VARIANT OldCustomFunction, sa::IPQXCustomFunction* NewCustomFunction) override;

    // What the modify action uses; each throws _com_error. The events fire with no lock held.
    platform::com::VetoResult fireChanging(LONG reserved, LONG index, IDispatch* item);
    void notifyChanged(LONG reserved, LONG index, IDispatch* item);
    // The kept collection's item at index (the object itself, not a copy).
    platform::com::ComPtr<sa::IPQXCustomFunction> functionAt(LONG index);
    // Copies content deeply into the kept item at index, under this controller's lock.
    void copyInto(LONG index, sa::IPQXCustomFunction* content);

private:
    friend platform::com::ClassAccess;
    CCustomFunctionController() = default;
    ~CCustomFunctionController() override = default;

    // The kept collection, read from the server by the first caller.
    platform::com::ComPtr<sa::IPQXCustomFunctions> customFunctions();
    platform::com::ComPtr<sa::IPQXCustomFunctions> fetchCustomFunctions();

    platform::com::ComPtr<sa::IPQXCustomFunctions> functions_;  // guarded by the critical section
};

class CModifyCustomFunctionAction final
    : public CModifyElementActionImpl<CModifyCustomFunctionAction, sa::IPQXCustomFunction, CCustomFunctionController,
                                      0> {
public:
    static constexpr std::string_view unitName = "customfunctioncontroller";

    // What the modify template asks of the concrete action.
    void replaceElement(LONG index, sa::IPQXCustomFunction* content);
    platform::com::ComPtr<sa::IPQXCustomFunction> getElement(LONG index);

private:
    friend platform::com::ClassAccess;
    CModifyCustomFunctionAction();
    ~CModifyCustomFunctionAction() override = default;
};

}  // namespace tolvark
