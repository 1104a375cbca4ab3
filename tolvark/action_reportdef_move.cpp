// The report definition's move of a result field (see action_reportdef_move.h).
#include "tolvark/action_reportdef_move.h"

#include <utility>

#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/newaction.h"

namespace tolvark {

using platform::com::ComPtr;

// Moves a result field by index and undoes it by swapping the two ends. SetMoveTarget stores the
// pair; commitDo, commitUndo and CommitMove all end in commitMove, which reads the pair and calls
// the controller. Until SetMoveTarget runs, both indexes are 0.
HRESULT CMoveResultFieldAction2::CommitMove(VARIANT_BOOL backward)
{
    return frame([&] {
        commitMove(backward != VARIANT_FALSE);
        return S_OK;
    });
}

HRESULT CMoveResultFieldAction2::SetMoveTarget(LONG from, LONG to)
{
    // Both indexes change under one lock, so a commit on another thread cannot pair a new source
    // with an old target.
    locked([&] {
        from_ = from;
        to_ = to;
    });
    return S_OK;
}

void CMoveResultFieldAction2::commitDo()
{
    commitMove(false);
}

void CMoveResultFieldAction2::commitUndo()
{
    commitMove(true);
}

ComPtr<ISARequest> CMoveResultFieldAction2::createDoRequest()
{
    return createRequest();
}

ComPtr<ISARequest> CMoveResultFieldAction2::createUndoRequest()
{
    return createRequest();
}

void CMoveResultFieldAction2::commitMove(bool backward)
{
    const ComPtr<CReportDefController2> controller = this->controller();
    // After SetMoveTarget(2, 5), forward gives (2, 5) and backward (5, 2). The pair is copied out
    // so that the controller is called without the lock.
    const auto [source, destination] = locked([&] { return backward ? std::pair(to_, from_) : std::pair(from_, to_); });
    controller->ApplyMoveResultField(source, destination);
}

ComPtr<ISARequest> CMoveResultFieldAction2::createRequest()
{
    return ComPtr<ISARequest>(makeRequest<ISAGenericRequest>(CLSID_GenericRequest, -1).get());
}

ComPtr<CMoveResultFieldAction2> newMoveResultFieldAction2(CReportDefController2& controller, LCID localeId)
{
    return newAction<CMoveResultFieldAction2>(controller, localeId, u"CMoveResultFieldAction2");
}

}  // namespace tolvark
