// ReplaceFieldRequest: a request carrying the field to put in the place of another, and that other.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Pairs two object references, kept and read back through RequestBase's accessors. Each is logged
// and stored by its own call, so the order of the two setters is free and shows only in the log.
class ReplaceFieldRequest final : public RequestBase<ReplaceFieldRequest, ISAReplaceFieldRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ReplaceFieldRequest, "ReplaceFieldRequest Class", "ReportServer.ReplaceFieldRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<ReplaceFieldRequest>& dispatchTable()
    {
        static const auto table = requestTable(
            com::property(u"NewField", 3, &ReplaceFieldRequest::get_NewField, &ReplaceFieldRequest::put_NewField),
            com::property(u"ReplacedField", 4, &ReplaceFieldRequest::get_ReplacedField,
                          &ReplaceFieldRequest::put_ReplacedField));
        return table;
    }

    HRESULT get_NewField(IDispatch** field) override { return readArgument(newField_, field); }
    HRESULT put_NewField(IDispatch* field) override { return writeArgument(u"NewField", newField_, field); }
    HRESULT get_ReplacedField(IDispatch** field) override { return readArgument(replacedField_, field); }
    HRESULT put_ReplacedField(IDispatch* field) override
    {
        // The reference held before is released after the lock is dropped, since a last release
        // may run other code. The log keeps its own reference to each object set, so replacing the
        // field does not by itself end the object's life.
        return writeArgument(u"ReplacedField", replacedField_, field);
    }

private:
    friend com::ClassAccess;
    ReplaceFieldRequest() = default;
    ~ReplaceFieldRequest() override = default;

    com::ComPtr<IDispatch> newField_;
    com::ComPtr<IDispatch> replacedField_;
};

}  // namespace platform::reportserver
