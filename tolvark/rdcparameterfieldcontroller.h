// CRdcParameterFieldController: the report-definition controller's parameter-field controller.
// A removal takes what depends on the field in the layout first, whether or not a report
// definition is held; the rest is the contained controller's.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/rdcfieldcontroller.h"

namespace tolvark {

class CRdcParameterFieldController
    : public RdcFieldController<CRdcParameterFieldController, IPQXParameterFieldController,
                                &IPQXDataDefController::get_ParameterFieldController> {
public:
    static const platform::com::DispatchTable<CRdcParameterFieldController>& dispatchTable();

    HRESULT Add(sa::IPQXParameterField* ParameterField, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT ParameterField) override;
    HRESULT Modify(VARIANT OldParameterField, sa::IPQXParameterField* NewParameterField) override;
    HRESULT IsValidType(LONG FieldValueType, VARIANT_BOOL* result) override;
    HRESULT GetPromptParameterFields(sa::IPQXPropertyBag* PromptProperties, sa::IPQXFields** fields) override;
    HRESULT SetCurrentValues(BSTR ReportName, BSTR ParameterFieldName, sa::IPQXValues* Values) override;

protected:
    CRdcParameterFieldController() = default;
    ~CRdcParameterFieldController() override = default;
};

}  // namespace tolvark
