// The server-side controller's actions: each builds its one request from what it was given.
#include "tolvark/action_sareportdef.h"

#include "platform/com/Bstr.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/modelobject.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;

namespace {

// Turns stored arguments into one server request for each of three actions. A setter takes its
// argument and stores it under the action's lock; createDoRequest later copies it out under the
// same lock and fills a request object with no lock held, since those steps call into other COM
// objects. A setter therefore has to run before the request is built.
constexpr LONG addChartRequestId = 165;
constexpr LONG removeReportObjectRequestId = 175;
constexpr LONG modifyReportObjectRequestId = 189;

}  // namespace

HRESULT CSAAddChartObjectAction::SetChartObject(IUnknown* chart)
{
    return lockFreeFrame([&] {
        ComPtr<IUnknown> held;
        if (chart != nullptr) {
            // Asking for IID_IUnknown yields the object's COM identity pointer with a reference of
            // its own, so the chart lives on after the caller lets go.
            call([&] { return chart->QueryInterface(IID_IUnknown, held.putVoid()); });
        }
        locked([&] { chart_ = held; });
        return S_OK;
    });
}

ComPtr<ISARequest> CSAAddChartObjectAction::createDoRequest()
{
    const ComPtr<IUnknown> chart = locked([&] { return chart_; });
    ComPtr<IDispatch> dispatch;
    if (chart) {
        // The request takes an IDispatch, so a chart must offer that interface as well; this is
        // found out here and not in SetChartObject. With no chart set, a null pointer is passed
        // on.
        call([&] { return chart->QueryInterface(platform::com::iidOf<IDispatch>(), dispatch.putVoid()); });
    }
    const auto request = makeRequest<ISAAddChartObjectRequest>(CLSID_AddChartObjectRequest, addChartRequestId);
    set([&] { return request->put_ChartObject(dispatch.get()); });
    return ComPtr<ISARequest>(request.get());
}

HRESULT CSARemoveReportObjectAction::SetName(BSTR name)
{
    if (name == nullptr || SysStringLen(name) == 0) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        // The string is copied before the lock is taken, so that only the move into the member
        // happens under it.
        ComBstr copy(platform::com::bstrView(name));
        locked([&] { name_ = std::move(copy); });
        return S_OK;
    });
}

ComPtr<ISARequest> CSARemoveReportObjectAction::createDoRequest()
{
    // A copy of its own, because a SetName on another thread may replace name_ while the request
    // is being built.
    const ComBstr name = locked([&] { return ComBstr(name_.view()); });
    // The server finds the object by the name alone: a plain report object carries it.
    const auto named = createModelObject<sa::IPQXReportObject>(CLSID_ReportObject, u"ReportObject", unitName);
    call([&] { return named->put_Name(name.get()); });
    ComPtr<IDispatch> element;
    call([&] { return named->QueryInterface(platform::com::iidOf<IDispatch>(), element.putVoid()); });
    const auto request = makeRequest<ISARemoveElementRequest>(CLSID_RemoveElementRequest, removeReportObjectRequestId);
    set([&] { return request->put_Element(element.get()); });
    return ComPtr<ISARequest>(request.get());
}

HRESULT CSAModifyReportObjectAction::SetModification(BSTR oldName, sa::IPQXReportObject* newObject)
{
    return lockFreeFrame([&] {
        ComBstr copy(platform::com::bstrView(oldName));
        ComPtr<sa::IPQXReportObject> held(newObject);
        // Name and object change together, so a request cannot join the name of one call to the
        // object of another. The swap leaves the earlier object in held, which is released only
        // after the lock is left.
        locked([&] {
            oldName_ = std::move(copy);
            newObject_.swap(held);
        });
        return S_OK;
    });
}

HRESULT CSAModifyReportObjectAction::ReportObjectNamed(BSTR name, sa::IPQXReportObject** object)
{
    // Checked before the write below, which clears the result so that the caller does not find an
    // old pointer there if the lookup fails.
    if (HRESULT hr = checkPointer(object); FAILED(hr)) {
        return hr;
    }
    *object = nullptr;
    return lockFreeFrame([&] { return controller()->GetReportObjectByName(name, object); });
}

ComPtr<ISARequest> CSAModifyReportObjectAction::createDoRequest()
{
    ComBstr oldName;
    ComPtr<sa::IPQXReportObject> newObject;
    locked([&] {
        oldName = ComBstr(oldName_.view());
        // The object is shared, not cloned: what the caller changes in it before this point is
        // part of what is sent.
        newObject = newObject_;
    });
    ComPtr<IDispatch> element;
    if (newObject) {
        call([&] { return newObject->QueryInterface(platform::com::iidOf<IDispatch>(), element.putVoid()); });
    }
    // The old name tells which object is meant, as the new object may carry another name.
    const auto request = makeRequest<ISAElementRequest>(CLSID_ElementRequest, modifyReportObjectRequestId);
    set([&] { return request->put_OldName(oldName.get()); });
    set([&] { return request->put_Element(element.get()); });
    return ComPtr<ISARequest>(request.get());
}

}  // namespace tolvark
