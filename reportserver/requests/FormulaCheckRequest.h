// FormulaCheckRequest: a request carrying one formula field for the server to check; the server
// answers with the checked formula (its value kind and what else the check found out).
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

class FormulaCheckRequest final : public RequestBase<FormulaCheckRequest, ISAFormulaCheckRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_FormulaCheckRequest, "FormulaCheckRequest Class", "ReportServer.FormulaCheckRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<FormulaCheckRequest>& dispatchTable()
    {
        static const auto table = requestTable(
            com::property(u"Formula", 3, &FormulaCheckRequest::get_Formula, &FormulaCheckRequest::put_Formula));
        return table;
    }

    HRESULT get_Formula(IDispatch** formula) override { return readArgument(formula_, formula); }
    HRESULT put_Formula(IDispatch* formula) override { return writeArgument(u"Formula", formula_, formula); }

private:
    friend com::ClassAccess;
    FormulaCheckRequest() = default;
    ~FormulaCheckRequest() override = default;

    com::ComPtr<IDispatch> formula_;
};

}  // namespace platform::reportserver
