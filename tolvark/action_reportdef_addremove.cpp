// The report definition's add and remove actions (see action_reportdef_addremove.h).
#include "tolvark/action_reportdef_addremove.h"

#include "shared/lib/newaction.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

// Adds items to the report definition and removes them again, with one template serving both
// directions. Each description pairs the add and remove request numbers with the two controller
// methods that do and take back the change. A creator chooses the description and the add flag,
// the constructor hands the numbers and the flag to the base, and Apply or Unapply then calls the
// described method with a property bag of parameters. There are four descriptions but three
// instantiations, since the description is a run-time argument and not part of the type.
constexpr ReportDefAddRemoveDescription reportObjects{220, 221, &CReportDefController2::ApplyAddReportObject,
                                                      &CReportDefController2::ApplyRemoveReportObject};
// The order is add number, remove number, add method, remove method. Swapping the two numbers
// would still compile, but would exchange the requests of adding and removing.
constexpr ReportDefAddRemoveDescription sections{217, 218, &CReportDefController2::ApplyAddSection,
                                                 &CReportDefController2::ApplyRemoveSection};
constexpr ReportDefAddRemoveDescription resultFieldObjects{269, 270, &CReportDefController2::ApplyAddFieldObject,
                                                           &CReportDefController2::ApplyRemoveFieldObject};
constexpr ReportDefAddRemoveDescription groupAreaPairs{264, 265, &CReportDefController2::ApplyAddGroupAreaPair,
                                                       &CReportDefController2::ApplyRemoveGroupAreaPair};

}  // namespace

// The description is dereferenced without a check, so it must not be null. The creators pass the
// constants above, which have static storage and so outlive the actions made from them.
template <LONG N>
CReportDefAddRemoveActionT<N>::CReportDefAddRemoveActionT(const ReportDefAddRemoveDescription* description, bool add)
    : description_(*description)
{
    // A remove action is the add action run the other way: the same numbers, the add number first.
    this->setRequestIds(description_.addRequestId, description_.removeRequestId);
    // The flag is what tells the two directions apart: adding and removing a report object both
    // set the ids 220 and 221, with true for the add and false for the remove.
    this->setAddFlag(add);
}

template <LONG N>
CReportDefAddRemoveActionT<N>::~CReportDefAddRemoveActionT() = default;

// Calls the adding method whatever the add flag says, for example ApplyAddSection with the
// sections description; choosing between Apply and Unapply is left to the caller. The outer
// parentheses are needed because a call binds tighter than the member-pointer operator.
template <LONG N>
void CReportDefAddRemoveActionT<N>::Apply(sa::IPQXPropertyBag* parameters)
{
    (*this->controller().*description_.apply)(parameters);
}

template <LONG N>
void CReportDefAddRemoveActionT<N>::Unapply(sa::IPQXPropertyBag* parameters)
{
    (*this->controller().*description_.unapply)(parameters);
}

// The member definitions are in this .cpp, so an action over another definition type needs its own
// instantiation here to link.
template class CReportDefAddRemoveActionT<qxReportDefType_ReportObject>;
template class CReportDefAddRemoveActionT<qxReportDefType_Section>;
template class CReportDefAddRemoveActionT<qxReportDefType_AreaPair>;

// The last two arguments go to the constructor. Nothing ties the description or the flag to the
// class named, so a creator given the wrong constant would still compile and would call that
// constant's controller methods.
ComPtr<CAddReportObjectAction> newAddReportObjectAction(CReportDefController2& controller, LCID localeId)
{
    return newAction<CAddReportObjectAction>(controller, localeId, u"CAddReportObjectAction", &reportObjects, true);
}
ComPtr<CRemoveReportObjectAction> newRemoveReportObjectAction(CReportDefController2& controller, LCID localeId)
{
    return newAction<CRemoveReportObjectAction>(controller, localeId, u"CRemoveReportObjectAction", &reportObjects,
                                                false);
}
ComPtr<CAddReportSectionAction> newAddReportSectionAction(CReportDefController2& controller, LCID localeId)
{
    return newAction<CAddReportSectionAction>(controller, localeId, u"CAddReportSectionAction", &sections, true);
}
ComPtr<CRemoveReportSectionAction> newRemoveReportSectionAction(CReportDefController2& controller, LCID localeId)
{
    return newAction<CRemoveReportSectionAction>(controller, localeId, u"CRemoveReportSectionAction", &sections, false);
}
ComPtr<CAddResultFieldObjectAction> newAddResultFieldObjectAction(CReportDefController2& controller, LCID localeId)
{
    return newAction<CAddResultFieldObjectAction>(controller, localeId, u"CAddResultFieldObjectAction",
                                                  &resultFieldObjects, true);
}
ComPtr<CRemoveResultFieldObjectAction> newRemoveResultFieldObjectAction(CReportDefController2& controller,
                                                                        LCID localeId)
{
    return newAction<CRemoveResultFieldObjectAction>(controller, localeId, u"CRemoveResultFieldObjectAction",
                                                     &resultFieldObjects, false);
}
ComPtr<CAddReportGroupAreaPairAction> newAddReportGroupAreaPairAction(CReportDefController2& controller, LCID localeId)
{
    return newAction<CAddReportGroupAreaPairAction>(controller, localeId, u"CAddReportGroupAreaPairAction",
                                                    &groupAreaPairs, true);
}
ComPtr<CRemoveReportGroupAreaPairAction> newRemoveReportGroupAreaPairAction(CReportDefController2& controller,
                                                                            LCID localeId)
{
    return newAction<CRemoveReportGroupAreaPairAction>(controller, localeId, u"CRemoveReportGroupAreaPairAction",
                                                       &groupAreaPairs, false);
}

}  // namespace tolvark
