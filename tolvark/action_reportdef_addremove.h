// The report-definition controller's actions that add one element of the layout or remove one;
// undo does the other. Each carries its change as one property bag (CReportDefController2's
// named parameters), sends it in a GenericRequest and hands it to the controller's applier between
// OnAdding or OnRemoving (a veto point) and OnAdded or OnRemoved.
//
//   action (add / remove)                                           kind  requests  appliers (add / remove)
//   CAddReportObjectAction / CRemoveReportObjectAction                 5     220, 221  ApplyAddReportObject /
//                                                                                        ApplyRemoveReportObject
//   CAddReportSectionAction / CRemoveReportSectionAction               4     217, 218  ApplyAddSection /
//                                                                                        ApplyRemoveSection
//   CAddResultFieldObjectAction / CRemoveResultFieldObjectAction       5     269, 270  ApplyAddFieldObject /
//                                                                                        ApplyRemoveFieldObject
//   CAddReportGroupAreaPairAction / CRemoveReportGroupAreaPairAction   2     264, 265  ApplyAddGroupAreaPair /
//                                                                                        ApplyRemoveGroupAreaPair
//
// A remove action is its add action with the add flag cleared. One class serves each kind; what
// an action sends and applies is its description, given by its creator.
//
// Made only through the creators below; then SetParameters(bag) (the bag is copied), SetNoRequest
// where the server takes the step itself, and CReportDefController2::SubmitAction.
#pragma once

#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/addremovegenericelementactionimpl.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

// What one family of add/remove actions sends and applies.
struct ReportDefAddRemoveDescription {
    LONG addRequestId;
    LONG removeRequestId;
    void (CReportDefController2::*apply)(sa::IPQXPropertyBag*);
    void (CReportDefController2::*unapply)(sa::IPQXPropertyBag*);
};

template <LONG N>
class CReportDefAddRemoveActionT final
    : public CAddRemoveGenericElementActionImpl<CReportDefAddRemoveActionT<N>, CReportDefController2, N> {
public:
    static constexpr std::string_view unitName = "action_reportdef_addremove";

    void Apply(sa::IPQXPropertyBag* parameters);
    void Unapply(sa::IPQXPropertyBag* parameters);

private:
    friend platform::com::ClassAccess;
    CReportDefAddRemoveActionT(const ReportDefAddRemoveDescription* description, bool add);
    ~CReportDefAddRemoveActionT() override;

    const ReportDefAddRemoveDescription& description_;
};

using CAddReportObjectAction = CReportDefAddRemoveActionT<qxReportDefType_ReportObject>;
using CRemoveReportObjectAction = CAddReportObjectAction;
using CAddReportSectionAction = CReportDefAddRemoveActionT<qxReportDefType_Section>;
using CRemoveReportSectionAction = CAddReportSectionAction;
using CAddResultFieldObjectAction = CReportDefAddRemoveActionT<qxReportDefType_ReportObject>;
using CRemoveResultFieldObjectAction = CAddResultFieldObjectAction;
using CAddReportGroupAreaPairAction = CReportDefAddRemoveActionT<qxReportDefType_AreaPair>;
using CRemoveReportGroupAreaPairAction = CAddReportGroupAreaPairAction;

// The creators: a new action holding controller, raising its errors in localeId (the controller's
// LocaleID). A failure to make one is raised.
platform::com::ComPtr<CAddReportObjectAction> newAddReportObjectAction(CReportDefController2& controller,
                                                                       LCID localeId);
platform::com::ComPtr<CRemoveReportObjectAction> newRemoveReportObjectAction(CReportDefController2& controller,
                                                                             LCID localeId);
platform::com::ComPtr<CAddReportSectionAction> newAddReportSectionAction(CReportDefController2& controller,
                                                                         LCID localeId);
platform::com::ComPtr<CRemoveReportSectionAction> newRemoveReportSectionAction(CReportDefController2& controller,
                                                                               LCID localeId);
platform::com::ComPtr<CAddResultFieldObjectAction> newAddResultFieldObjectAction(CReportDefController2& controller,
                                                                                 LCID localeId);
platform::com::ComPtr<CRemoveResultFieldObjectAction> newRemoveResultFieldObjectAction(
    CReportDefController2& controller, LCID localeId);
platform::com::ComPtr<CAddReportGroupAreaPairAction> newAddReportGroupAreaPairAction(CReportDefController2& controller,
                                                                                     LCID localeId);
platform::com::ComPtr<CRemoveReportGroupAreaPairAction> newRemoveReportGroupAreaPairAction(
    CReportDefController2& controller, LCID localeId);

extern template class CReportDefAddRemoveActionT<qxReportDefType_ReportObject>;
extern template class CReportDefAddRemoveActionT<qxReportDefType_Section>;
extern template class CReportDefAddRemoveActionT<qxReportDefType_AreaPair>;

}  // namespace tolvark
