// CMoveResultFieldAction2: the report-definition controller's move of one result field to another
// place among the data definition's result fields; undo moves it back. The layout does not change,
// so nothing is sent: both requests are GenericRequests numbered -1, without argument, which the
// agent does not send. The move is the controller's ApplyMoveResultField, run by the contained
// data-definition controller between its OnMoving (a veto point) and OnMoved; those are the only
// events of the step, so a sink hears each once.
//
// Made only through the creator below; then SetMoveTarget(from, to) and
// CReportDefController2::SubmitAction. The indexes are the caller's to check.
#pragma once

#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/controllerrequestactionbase.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

class CMoveResultFieldAction2 final
    : public CControllerRequestActionBase<CMoveResultFieldAction2, CReportDefController2, 1, IDispatch,
                                          ErrorInfoOnRequestActionOnly<ISAOleUndoUnit>> {
public:
    static constexpr std::string_view unitName = "action_reportdef_move";

    // backward: from the target back to the source.
    HRESULT CommitMove(VARIANT_BOOL backward);
    HRESULT SetMoveTarget(LONG from, LONG to);

    void commitDo();
    void commitUndo();
    platform::com::ComPtr<ISARequest> createDoRequest();
    platform::com::ComPtr<ISARequest> createUndoRequest();

private:
    friend platform::com::ClassAccess;
    CMoveResultFieldAction2() = default;
    ~CMoveResultFieldAction2() override = default;

    void commitMove(bool backward);
    platform::com::ComPtr<ISARequest> createRequest();

    LONG from_ = 0;
    LONG to_ = 0;
};

// A new action holding controller, raising its errors in localeId. A failure to make it is raised.
platform::com::ComPtr<CMoveResultFieldAction2> newMoveResultFieldAction2(CReportDefController2& controller,
                                                                         LCID localeId);

}  // namespace tolvark
