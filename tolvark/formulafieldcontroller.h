// CFormulaFieldController: the data-definition controller's sub-controller for formula fields. It
// resolves a client's formula field (an index or an object) to its index and hands the change, the
// server's check of a formula and the question of a syntax to the controller.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CDataDefController;

class CFormulaFieldController
    : public ControllerFacade<CDataDefController, CFormulaFieldController, IPQXFormulaFieldController> {
public:
    static constexpr std::string_view unitName = "formulafieldcontroller";
    static const platform::com::DispatchTable<CFormulaFieldController>& dispatchTable();

    HRESULT Add(sa::IPQXFormulaField* FormulaField, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT FormulaField) override;
    HRESULT Modify(VARIANT OldFormulaField, sa::IPQXFormulaField* NewFormulaField) override;
    HRESULT Check(sa::IPQXFormulaField* FormulaField, BSTR* ErrMsg) override;
    HRESULT CanSupportSyntax(LONG FormulaSyntax, VARIANT_BOOL* result) override;

protected:
    CFormulaFieldController() = default;
    ~CFormulaFieldController() override = default;
};

}  // namespace tolvark
