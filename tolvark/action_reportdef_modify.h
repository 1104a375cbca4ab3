// The report-definition controller's actions that change an element of the layout in place; undo
// puts the old values back. Each carries a forward and a backward property bag (CReportDefController2's
// named parameters), sends the bag of the step in a GenericRequest and hands it to the controller's
// applier between OnChanging (a veto point) and OnChanged.
//
//   action                             kind  request  applier
//   CModifyReportObjectAction          5     219      ApplyReplaceReportObject
//   CSetReportSectionPropertiesAction  4     216      ApplySectionProperties
//   CSetReportAreaPropertiesAction     3     215      ApplyAreaProperties
//   CMoveReportGroupAreaPairAction     3     266      ApplyMoveGroupAreaPair
//
// The move of a group's area pair is the area-property class with another description, so its
// events carry the area kind. Made only through the creators below; then SetParameters(forward,
// backward) (kept as passed), SetNoRequest where the server takes the step itself, and
// CReportDefController2::SubmitAction.
#pragma once

#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/modifygenericelementactionimpl.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

// What one family of modify actions sends and applies.
struct ReportDefModifyDescription {
    LONG requestId;
    void (CReportDefController2::*apply)(sa::IPQXPropertyBag*);
};

template <LONG N>
class CReportDefModifyActionT final
    : public CModifyGenericElementActionImpl<CReportDefModifyActionT<N>, CReportDefController2, N> {
public:
    static constexpr std::string_view unitName = "action_reportdef_modify";

    void Apply(sa::IPQXPropertyBag* parameters);

private:
    friend platform::com::ClassAccess;
    explicit CReportDefModifyActionT(const ReportDefModifyDescription* description);
    ~CReportDefModifyActionT() override;

    const ReportDefModifyDescription& description_;
};

using CModifyReportObjectAction = CReportDefModifyActionT<qxReportDefType_ReportObject>;
using CSetReportSectionPropertiesAction = CReportDefModifyActionT<qxReportDefType_Section>;
using CSetReportAreaPropertiesAction = CReportDefModifyActionT<qxReportDefType_Area>;
using CMoveReportGroupAreaPairAction = CSetReportAreaPropertiesAction;

// The creators: a new action holding controller, raising its errors in localeId (the controller's
// LocaleID). A failure to make one is raised.
platform::com::ComPtr<CModifyReportObjectAction> newModifyReportObjectAction(CReportDefController2& controller,
                                                                             LCID localeId);
platform::com::ComPtr<CSetReportSectionPropertiesAction> newSetReportSectionPropertiesAction(
    CReportDefController2& controller, LCID localeId);
platform::com::ComPtr<CSetReportAreaPropertiesAction> newSetReportAreaPropertiesAction(
    CReportDefController2& controller, LCID localeId);
platform::com::ComPtr<CMoveReportGroupAreaPairAction> newMoveReportGroupAreaPairAction(
    CReportDefController2& controller, LCID localeId);

extern template class CReportDefModifyActionT<qxReportDefType_ReportObject>;
extern template class CReportDefModifyActionT<qxReportDefType_Section>;
extern template class CReportDefModifyActionT<qxReportDefType_Area>;

}  // namespace tolvark
