// The report definition's modify actions (see action_reportdef_modify.h).
#include "tolvark/action_reportdef_modify.h"

#include "shared/lib/newaction.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

// Four modify actions share one class template here, and these constants are what tells them
// apart. A creator passes the address of one constant; the constructor takes its request number
// and Apply calls its member pointer on the controller. The template argument settles the kind and
// so the class, while number and applier come from the description alone, which lets two actions
// share a class.
constexpr ReportDefModifyDescription reportObjects{219, &CReportDefController2::ApplyReplaceReportObject};
constexpr ReportDefModifyDescription sectionProperties{216, &CReportDefController2::ApplySectionProperties};
constexpr ReportDefModifyDescription areaProperties{215, &CReportDefController2::ApplyAreaProperties};
// Goes with the area class, not a class of its own: 266 and this applier replace 215 and
// ApplyAreaProperties.
constexpr ReportDefModifyDescription groupAreaPairMoves{266, &CReportDefController2::ApplyMoveGroupAreaPair};

}  // namespace

// Keeps a reference to the description, not a copy, so the pointer must be non-null and its object
// must outlive the action; the constants above last as long as the module.
template <LONG N>
CReportDefModifyActionT<N>::CReportDefModifyActionT(const ReportDefModifyDescription* description)
    : description_(*description)
{
    // One number serves both directions.
    this->setRequestIds(description_.requestId, description_.requestId);
}

template <LONG N>
CReportDefModifyActionT<N>::~CReportDefModifyActionT() = default;

// Doing and undoing share this applier; the direction lies only in which bag is passed in.
template <LONG N>
void CReportDefModifyActionT<N>::Apply(sa::IPQXPropertyBag* parameters)
{
    (*this->controller().*description_.apply)(parameters);
}

// The header declares these instantiations extern and the member bodies are in this file, so
// another kind needs a line in both places or it will not link.
template class CReportDefModifyActionT<qxReportDefType_ReportObject>;
template class CReportDefModifyActionT<qxReportDefType_Section>;
template class CReportDefModifyActionT<qxReportDefType_Area>;

ComPtr<CModifyReportObjectAction> newModifyReportObjectAction(CReportDefController2& controller, LCID localeId)
{
    return newAction<CModifyReportObjectAction>(controller, localeId, u"CModifyReportObjectAction", &reportObjects);
}
ComPtr<CSetReportSectionPropertiesAction> newSetReportSectionPropertiesAction(CReportDefController2& controller,
                                                                              LCID localeId)
{
    return newAction<CSetReportSectionPropertiesAction>(controller, localeId, u"CSetReportSectionPropertiesAction",
                                                        &sectionProperties);
}
ComPtr<CSetReportAreaPropertiesAction> newSetReportAreaPropertiesAction(CReportDefController2& controller,
                                                                        LCID localeId)
{
    return newAction<CSetReportAreaPropertiesAction>(controller, localeId, u"CSetReportAreaPropertiesAction",
                                                     &areaProperties);
}
ComPtr<CMoveReportGroupAreaPairAction> newMoveReportGroupAreaPairAction(CReportDefController2& controller,
                                                                        LCID localeId)
{
    return newAction<CMoveReportGroupAreaPairAction>(controller, localeId, u"CMoveReportGroupAreaPairAction",
                                                     &groupAreaPairMoves);
}

}  // namespace tolvark
