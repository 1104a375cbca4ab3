// ModifyAliasRequest: a request carrying a renaming: the new and the old text of a table alias (option 1) or a field
// heading (option 2, with the field).
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Stores two texts and one object for the action that reads the request. Each put goes through
// writeArgument, which logs the value and stores it in one locked step, and each get hands the
// stored value back under the same lock. No setter looks at the request option, so which arguments
// matter is settled by whoever reads them.
class ModifyAliasRequest final : public RequestBase<ModifyAliasRequest, ISAModifyAliasRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ModifyAliasRequest, "ModifyAliasRequest Class", "ReportServer.ModifyAliasRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<ModifyAliasRequest>& dispatchTable()
    {
        // Ids start at 3 because requestTable itself puts 1 and 2 in front. The table is built on
        // the first call and shared by later ones.
        static const auto table = requestTable(
            com::property(u"TargetText", 3, &ModifyAliasRequest::get_TargetText, &ModifyAliasRequest::put_TargetText),
            com::property(u"OtherText", 4, &ModifyAliasRequest::get_OtherText, &ModifyAliasRequest::put_OtherText),
            com::property(u"Field", 5, &ModifyAliasRequest::get_Field, &ModifyAliasRequest::put_Field));
        return table;
    }

    HRESULT get_TargetText(BSTR* text) override { return readArgument(targetText_, text); }
    HRESULT put_TargetText(BSTR text) override { return writeArgument(u"TargetText", targetText_, text); }
    HRESULT get_OtherText(BSTR* text) override { return readArgument(otherText_, text); }
    HRESULT put_OtherText(BSTR text) override { return writeArgument(u"OtherText", otherText_, text); }
    HRESULT get_Field(IDispatch** field) override { return readArgument(field_, field); }
    HRESULT put_Field(IDispatch* field) override { return writeArgument(u"Field", field_, field); }

private:
    friend com::ClassAccess;
    ModifyAliasRequest() = default;
    ~ModifyAliasRequest() override = default;

    com::ComBstr targetText_;
    com::ComBstr otherText_;
    // Stays null until set, and a get then gives a null pointer.
    com::ComPtr<IDispatch> field_;
};

}  // namespace platform::reportserver
