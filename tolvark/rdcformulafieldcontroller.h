// CRdcFormulaFieldController: the report-definition controller's formula-field controller. A
// removal takes what depends on the formula in the layout first, whether or not a report
// definition is held; the rest is the contained controller's.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/rdcfieldcontroller.h"

namespace tolvark {

class CRdcFormulaFieldController : public RdcFieldController<CRdcFormulaFieldController, IPQXFormulaFieldController,
                                                             &IPQXDataDefController::get_FormulaFieldController> {
public:
    static const platform::com::DispatchTable<CRdcFormulaFieldController>& dispatchTable();

    HRESULT Add(sa::IPQXFormulaField* FormulaField, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT FormulaField) override;
    HRESULT Modify(VARIANT OldFormulaField, sa::IPQXFormulaField* NewFormulaField) override;
    HRESULT Check(sa::IPQXFormulaField* FormulaField, BSTR* ErrMsg) override;
    HRESULT CanSupportSyntax(LONG FormulaSyntax, VARIANT_BOOL* result) override;

protected:
    CRdcFormulaFieldController() = default;
    ~CRdcFormulaFieldController() override = default;
};

}  // namespace tolvark
