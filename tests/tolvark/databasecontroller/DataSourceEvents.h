// A client's sink on the database controller's two data-source events, for the controller's tests
// and the `datasource` client scenario: it writes each event down with its two aliases and the
// object it carried, and, when told to, refuses OnDataSourceChanging with a code and an error
// object of the client's own. The other events of the interface are taken and ignored.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "tests/support/EventSink.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace datasourcetest {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The two events' DISPIDs, as a client knows them.
inline constexpr DISPID onDataSourceChanging = 12;
inline constexpr DISPID onDataSourceChanged = 13;

struct HeardDataSourceEvent {
    std::string name;  // "OnDataSourceChanging" or "OnDataSourceChanged"
    std::string oldAlias;
    std::string newAlias;
    ComPtr<IDispatch> dataSource;
    // The shape of the call: five arguments for the before-change event, three for the other.
    unsigned argumentCount = 0;
};

class DataSourceSink final : public testsupport::EventSink<DataSourceSink> {
public:
    DataSourceSink() : EventSink(DIID__IPQXDatabaseControllerEvents) {}

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (params == nullptr) {
            return E_INVALIDARG;
        }
        if (dispId != onDataSourceChanging && dispId != onDataSourceChanged) {
            return S_OK;
        }
        // DISPPARAMS holds the arguments last first.
        const UINT count = params->cArgs;
        const auto arg = [&](UINT i) -> VARIANT& { return params->rgvarg[count - 1 - i]; };
        const auto text = [&](UINT i) {
            return i < count && arg(i).vt == VT_BSTR ? ComBstr(arg(i).bstrVal).toUtf8() : std::string("?");
        };
        HeardDataSourceEvent event;
        event.name = dispId == onDataSourceChanging ? "OnDataSourceChanging" : "OnDataSourceChanged";
        event.oldAlias = text(0);
        event.newAlias = text(1);
        if (count > 2 && arg(2).vt == VT_DISPATCH) {
            event.dataSource = ComPtr<IDispatch>(arg(2).pdispVal);
        }
        event.argumentCount = count;

        HRESULT vetoCode = S_OK;
        ComPtr<IUnknown> vetoError;
        {
            const std::lock_guard lock(mutex_);
            heard_.push_back(event);
            vetoCode = vetoCode_;
            vetoError = vetoError_;
        }
        if (dispId != onDataSourceChanging || vetoCode >= 0 || count < 5) {
            return S_OK;
        }
        VARIANT& errorCode = arg(3);
        VARIANT& errorInfo = arg(4);
        if (errorCode.vt == (VT_BYREF | VT_I4) && errorCode.plVal != nullptr) {
            *errorCode.plVal = vetoCode;
        }
        if (errorInfo.vt == (VT_BYREF | VT_VARIANT) && errorInfo.pvarVal != nullptr && vetoError) {
            VARIANT& target = *errorInfo.pvarVal;
            VariantClear(&target);
            target.vt = VT_UNKNOWN;
            target.punkVal = vetoError.get();
            target.punkVal->AddRef();
        }
        return S_OK;
    }

    // Refuses every OnDataSourceChanging with code and the error object (which may be null).
    void vetoChanging(HRESULT code, ComPtr<IUnknown> error)
    {
        const std::lock_guard lock(mutex_);
        vetoCode_ = code;
        vetoError_ = std::move(error);
    }
    std::vector<HeardDataSourceEvent> heard() const
    {
        const std::lock_guard lock(mutex_);
        return heard_;
    }
    // The events' names joined by ",".
    std::string names() const
    {
        std::string joined;
        for (const HeardDataSourceEvent& event : heard()) {
            joined += (joined.empty() ? "" : ",") + event.name;
        }
        return joined;
    }

private:
    ~DataSourceSink() override = default;

    mutable std::mutex mutex_;
    std::vector<HeardDataSourceEvent> heard_;
    HRESULT vetoCode_ = S_OK;
    ComPtr<IUnknown> vetoError_;
};

}  // namespace datasourcetest
