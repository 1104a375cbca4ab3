// The custom-function controller: reading the collection once, the checks of a change and its
// submit, and the modify action's steps on the kept collection.
#include "tolvark/customfunctioncontroller.h"

#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/LocaleText.h"
#include "platform/com/Variant.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/sabstrformat.h"
#include "shared/lib/variantutil.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The messages of the refused arguments.
constexpr UINT nameMissingMessage = 17089;
constexpr UINT unknownFunctionMessage = 17090;
constexpr UINT nameChangedMessage = 17091;
constexpr UINT syntaxNotSupportedMessage = 17002;
constexpr UINT syntaxInvalidMessage = 17092;

// The syntax the report refuses outright, and the two it knows.
constexpr LONG unsupportedSyntax = -1;
constexpr LONG firstSyntax = 1;
constexpr LONG secondSyntax = 2;

}  // namespace

const platform::com::DispatchTable<CCustomFunctionController>& CCustomFunctionController::dispatchTable()
{
    using namespace platform::com;
    using C = CCustomFunctionController;
    static const DispatchTable<C> table{
        controllerMembers({.remoteAgent = dispIdCustomFunctionRemoteAgent,
                           .advise = dispIdCustomFunctionAdvise,
                           .unadvise = dispIdCustomFunctionUnadvise,
                           .localeId = dispIdCustomFunctionLocaleID,
                           .undoManager = dispIdCustomFunctionUndoManager}),
        method(u"GetCustomFunctions", dispIdCustomFunctionGetCustomFunctions, &C::GetCustomFunctions),
        method(u"Modify", dispIdCustomFunctionModify, &C::Modify),
    };
    return table;
}

HRESULT CCustomFunctionController::GetCustomFunctions(sa::IPQXCustomFunctions** customFunctions)
{
    if (HRESULT hr = checkPointer(customFunctions); FAILED(hr)) {
        return hr;
    }
    *customFunctions = nullptr;
    return lockFreeFrame([&] {
        // The caller gets a deep copy: the kept collection is what Modify compares with and what
        // its undo puts back, so an edit made in place must not reach it behind the controller.
        const ComPtr<sa::IPQXCustomFunctions> kept = this->customFunctions();
        ComPtr<sa::IPQXCustomFunctions> copy;
        call([&] { return kept->Clone(VARIANT_TRUE, copy.put()); });
        if (!copy) {
            raise(E_POINTER, 0);
        }
        *customFunctions = copy.detach();
        return S_OK;
    });
}

HRESULT CCustomFunctionController::Modify(VARIANT OldCustomFunction, sa::IPQXCustomFunction* NewCustomFunction)
{
    return lockFreeFrame([&] {
        if (NewCustomFunction == nullptr) {
            raise(E_INVALIDARG, 0);
        }

        // The function to replace, by its object's name or by the name given as text.
        // A name given as text is used where it is (the caller keeps it for the call); only a name
        // read from a function object needs a string of its own.
        ComBstr readName;
        BSTR oldName = nullptr;
        ComPtr<sa::IPQXCustomFunction> oldFunction;
        if (variantutil::GetObjectInterface(OldCustomFunction, sa::IPQXCustomFunction::iid, oldFunction.putVoid()) &&
            oldFunction) {
            call([&] { return oldFunction->get_Name(readName.receive()); });
            oldName = readName.get();
        } else if (!variantutil::GetText(OldCustomFunction, &oldName)) {
            raise(E_INVALIDARG, 0);
        }
        const std::u16string_view oldNameText = platform::com::bstrView(oldName);
        if (oldNameText.empty()) {
            raise(qxErrInvalidCustomFunction, nameMissingMessage);
        }
        const ComPtr<sa::IPQXCustomFunctions> functions = customFunctions();
        LONG index = -1;
        call([&] { return functions->FindByName(oldName, &index); });
        if (index < 0) {
            const SABstr text = (SABstrFormat(langId(), unknownFunctionMessage) << SABstr(oldNameText)).Format();
            sa_error::ThrowErrorText(langId(), qxErrInvalidCustomFunction, text.c_str(), unitName);
        }

        // The new function keeps the name and is written in a syntax the report knows.
        ComBstr newName;
        call([&] { return NewCustomFunction->get_Name(newName.receive()); });
        if (newName.view().empty()) {
            raise(qxErrInvalidCustomFunction, nameMissingMessage);
        }
        if (platform::com::compareNoCase(newName.view(), oldNameText) != 0) {
            raise(qxErrInvalidCustomFunction, nameChangedMessage);
        }
        LONG syntax = 0;
        call([&] { return NewCustomFunction->get_Syntax(&syntax); });
        if (syntax == unsupportedSyntax) {
            raise(qxErrInvalidCustomFunction, syntaxNotSupportedMessage);
        }
        if (syntax != firstSyntax && syntax != secondSyntax) {
            raise(qxErrInvalidCustomFunction, syntaxInvalidMessage);
        }

        ComPtr<ISAOleUndoUnit> unit;
        const HRESULT made = CModifyCustomFunctionAction::Create(nullptr, ISAOleUndoUnit::iid, unit.putVoid());
        sa_error::CheckHResult(unitName, made, u"CModifyCustomFunctionAction");
        const ComPtr<CModifyCustomFunctionAction> action(static_cast<CModifyCustomFunctionAction*>(unit.get()));
        action->setLocaleId(locked([&] { return LocaleID; }));
        action->put_Controller(this);
        call([&] { return action->SetModifyTarget(index, NewCustomFunction); });
        submit(unit.get(), SubmitOptions{.direct = false});
        return S_OK;
    });
}

platform::com::VetoResult CCustomFunctionController::fireChanging(LONG reserved, LONG index, IDispatch* item)
{
    return fireBefore(dispIdCustomFunctionOnChanging, reserved, index, item);
}

void CCustomFunctionController::notifyChanged(LONG reserved, LONG index, IDispatch* item)
{
    checkFired(fire(dispIdCustomFunctionOnChanged, reserved, index, item));
}

ComPtr<sa::IPQXCustomFunction> CCustomFunctionController::functionAt(LONG index)
{
    const ComPtr<sa::IPQXCustomFunctions> functions = locked([&] { return functions_; });
    if (!functions) {
        // An action only exists after Modify read the collection; nothing else reaches here.
        sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unitName);
    }
    ComPtr<sa::IPQXCustomFunction> function;
    call([&] { return functions->get_Item(index, function.put()); });
    if (!function) {
        sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
    }
    return function;
}

void CCustomFunctionController::copyInto(LONG index, sa::IPQXCustomFunction* content)
{
    if (content == nullptr) {
        sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
    }
    const ComPtr<sa::IPQXCustomFunction> item = functionAt(index);
    // The copy is the one step made under the lock, so a reader of the kept collection on another
    // thread never sees a function half copied.
    locked([&] { call([&] { return content->CopyTo(item.get(), VARIANT_TRUE); }); });
}

ComPtr<sa::IPQXCustomFunctions> CCustomFunctionController::customFunctions()
{
    if (ComPtr<sa::IPQXCustomFunctions> kept = locked([&] { return functions_; })) {
        return kept;
    }
    const ComPtr<sa::IPQXCustomFunctions> fetched = fetchCustomFunctions();
    // Two first callers may both have asked the server: the first answer kept stays, so that every
    // caller holds the same collection and a change reaches what each of them holds.
    return locked([&] {
        if (!functions_) {
            functions_ = fetched;
        }
        return functions_;
    });
}

ComPtr<sa::IPQXCustomFunctions> CCustomFunctionController::fetchCustomFunctions()
{
    const ComPtr<IPQXResultInfo> result = sendRequest(getCustomFunctionsRequestId, 0, nullptr);
    ComPtr<IUnknown> reply;
    call([&] { return result->get_ReplyObject(reply.put()); });
    // A reply without the collection is no answer to this request.
    ComPtr<sa::IPQXCustomFunctions> functions;
    if (reply) {
        reply->QueryInterface(sa::IPQXCustomFunctions::iid, functions.putVoid());
    }
    if (!functions) {
        raise(E_NOINTERFACE, 0);
    }
    return functions;
}

CModifyCustomFunctionAction::CModifyCustomFunctionAction()
{
    // A modify is its own opposite: the same request both ways, carrying the function put in.
    setRequestIds(modifyCustomFunctionRequestId, modifyCustomFunctionRequestId);
}

void CModifyCustomFunctionAction::replaceElement(LONG index, sa::IPQXCustomFunction* content)
{
    controller()->copyInto(index, content);
}

ComPtr<sa::IPQXCustomFunction> CModifyCustomFunctionAction::getElement(LONG index)
{
    return controller()->functionAt(index);
}

}  // namespace tolvark
