// CParameterFieldController: the data-definition controller's sub-controller for parameter
// fields. It resolves a client's parameter field (an index or an object) to its index and hands
// the change to the controller. Prompting (the fields to prompt for and setting their current
// values) is the controller's too.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CDataDefController;

class CParameterFieldController
    : public ControllerFacade<CDataDefController, CParameterFieldController, IPQXParameterFieldController> {
public:
    static constexpr std::string_view unitName = "parameterfieldcontroller";
    static const platform::com::DispatchTable<CParameterFieldController>& dispatchTable();

    HRESULT Add(sa::IPQXParameterField* ParameterField, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT ParameterField) override;
    HRESULT Modify(VARIANT OldParameterField, sa::IPQXParameterField* NewParameterField) override;
    HRESULT IsValidType(LONG FieldValueType, VARIANT_BOOL* result) override;
    HRESULT GetPromptParameterFields(sa::IPQXPropertyBag* PromptProperties, sa::IPQXFields** fields) override;
    HRESULT SetCurrentValues(BSTR ReportName, BSTR ParameterFieldName, sa::IPQXValues* Values) override;

protected:
    CParameterFieldController() = default;
    ~CParameterFieldController() override = default;
};

}  // namespace tolvark
