// FilterTextRequest: a request carrying a filter as its formula text, with a flag.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Keeps a filter as text beside a boolean, each stored and returned through the argument helpers
// of RequestBase. The text is not parsed or checked here, so a malformed formula is stored like a
// correct one, and the flag does not affect how it is kept.
class FilterTextRequest final : public RequestBase<FilterTextRequest, ISAFilterTextRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_FilterTextRequest, "FilterTextRequest Class", "ReportServer.FilterTextRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<FilterTextRequest>& dispatchTable()
    {
        // Flag is marked with com::boolValue because VARIANT_BOOL is a typedef of short and would
        // otherwise look like an integer.
        static const auto table = requestTable(
            com::property(u"Flag", 3, &FilterTextRequest::get_Flag, &FilterTextRequest::put_Flag, com::boolValue),
            com::property(u"FilterText", 4, &FilterTextRequest::get_FilterText, &FilterTextRequest::put_FilterText));
        return table;
    }

    HRESULT get_Flag(VARIANT_BOOL* flag) override { return readArgument(flag_, flag); }
    HRESULT put_Flag(VARIANT_BOOL flag) override { return writeArgument(u"Flag", flag_, flag); }
    HRESULT get_FilterText(BSTR* text) override { return readArgument(filterText_, text); }
    HRESULT put_FilterText(BSTR text) override { return writeArgument(u"FilterText", filterText_, text); }

private:
    friend com::ClassAccess;
    FilterTextRequest() = default;
    ~FilterTextRequest() override = default;

    // Reads as false until put, so a caller that wants it set must say so.
    VARIANT_BOOL flag_ = VARIANT_FALSE;
    com::ComBstr filterText_;
};

}  // namespace platform::reportserver
