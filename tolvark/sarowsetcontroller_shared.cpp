// CSARowsetController: what every part of the controller uses: the group path to send, the agent,
// the parameter fields the host hands out, the property bag of a group-path request, a reply's
// object and the events.
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "shared/lib/hostservice_interfaces.h"
#include "shared/lib/modelobject.h"
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

using namespace platform::com;

// A null path stands for the controller's own level, groupPath_, so callers can pass on an
// optional argument untested.
ComPtr<sa::IPQXGroupPath> CSARowsetController::pathOrReportLevel(sa::IPQXGroupPath* path) const
{
    return path != nullptr ? ComPtr<sa::IPQXGroupPath>(path) : groupPath_;
}

// Callers that need only the test drop the returned pointer: the call then serves to raise before
// any request is built or event fired.
ComPtr<ISARemoteAgent> CSARowsetController::checkAgent() const
{
    ComPtr<ISARemoteAgent> agent = server_.remoteAgent();
    if (!agent) {
        raise(qxErrInternal, remoteAgentNotSetMessage);
    }
    return agent;
}

ComPtr<sa::IPQXFields> CSARowsetController::parameterFields() const
{
    // The host may offer no services at all: every missing step means no parameter fields.
    const ComPtr<IUnknown> host = site();
    if (!host) {
        return nullptr;
    }
    ComPtr<IServiceProvider> provider;
    if (FAILED(host->QueryInterface(IID_IServiceProvider, provider.putVoid())) || !provider) {
        return nullptr;
    }
    ComPtr<IHostServiceFlags> service;
    if (FAILED(provider->QueryService(SID_HostServiceFlags, IHostServiceFlags::iid, service.putVoid())) || !service) {
        return nullptr;
    }
    ComPtr<sa::IPQXDataDefinition> holder;
    // From here on a failing call raises, unlike the lookups above, where a failure gives null. A
    // host that has the service but no holder still counts as having no fields.
    call([&] { return service->get_ParameterFieldHolder(holder.put()); });
    if (!holder) {
        return nullptr;
    }
    ComPtr<sa::IPQXFields> fields;
    call([&] { return holder->get_ParameterFields(fields.put()); });
    return fields;
}

// The two entries treat null differently: a null path leaves GroupPath out of the bag, while
// ParameterFields is put in even when there are no fields. FetchTotallers resolves a null path to
// the report level before it calls this; GetSQLStatement passes the caller's path as it is.
ComPtr<sa::IPQXPropertyBag> CSARowsetController::groupPathBag(sa::IPQXGroupPath* path) const
{
    const ComPtr<sa::IPQXPropertyBag> bag =
        createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", unitName);
    if (path != nullptr) {
        call([&] {
            return bag->put_Value(ComBstr(u"GroupPath").get(), ComVariant(static_cast<IDispatch*>(path)).get());
        });
    }
    const ComPtr<sa::IPQXFields> fields = parameterFields();
    call([&] {
        return bag->put_Value(ComBstr(u"ParameterFields").get(),
                              ComVariant(static_cast<IDispatch*>(fields.get())).get());
    });
    return bag;
}

// The reply's own status is tested before its object is asked for, so a request the server refused
// surfaces as the error the reply carries. A good status does not promise an object: the result
// may be null, and callers test it and choose their own error.
ComPtr<IUnknown> CSARowsetController::replyObject(IPQXResultInfo* reply)
{
    if (reply == nullptr) {
        throw _com_error(E_POINTER);
    }
    HRESULT status = S_OK;
    if (FAILED(reply->get_HResult(&status)) || FAILED(status)) {
        sa_error::ThrowErrorObject(reply);
    }
    ComPtr<IUnknown> object;
    sa_error::Call(unitName, [&] { return reply->get_ReplyObject(object.put()); });
    return object;
}

// The type argument says which change took place and goes to the listeners unaltered, as in the
// other event helpers below; each passes the outcome of the firing to checkFired.
void CSARowsetController::fireRowsetChanged(LONG type, sa::IPQXGroupPath* path, sa::IPQXRowset* rowset)
{
    checkFired(fire(dispid::rowset_events::OnRowsetChanged, type, path, rowset));
}

void CSARowsetController::fireRowsetBatchChanged(LONG type, sa::IPQXRowset* rowset, LONG batch)
{
    checkFired(fire(dispid::rowset_events::OnRowsetBatchChanged, type, rowset, batch));
}

// FetchTotallers passes the node it was called with, so listeners get null when the root was asked
// for by a null node.
void CSARowsetController::fireTotallerChanged(LONG type, sa::IPQXTotallerNode* node)
{
    checkFired(fire(dispid::rowset_events::OnTotallerChanged, type, node));
}

// Fired once the change is done. Refresh passes a null path, as its clear is not tied to one
// group.
void CSARowsetController::fireCacheStatusChanged(LONG type, sa::IPQXGroupPath* path)
{
    checkFired(fire(dispid::rowset_events::OnCacheStatusChanged, type, path));
}

// The counterpart fired before the change; Refresh sends it just ahead of the server request.
void CSARowsetController::fireCacheStatusChanging(LONG type, sa::IPQXGroupPath* path)
{
    checkFired(fire(dispid::rowset_events::OnCacheStatusChanging, type, path));
}

void CSARowsetController::fireBrowseValuesChanged(LONG type, sa::IPQXTable* table, sa::IPQXFields* fields)
{
    checkFired(fire(dispid::rowset_events::OnBrowseValuesChanged, type, table, fields));
}

}  // namespace tolvark
