// The client's progress sink for a directory fetch: a client that wants to follow a fetch the
// server runs for it hands a controller this sink, which hears of each status change and of a
// failure, on whatever thread the remote agent reports from. It belongs to the type library like
// the headers of tolvark/interfaces, but lives here, beside the kit's adapter that wraps it for the
// agent, so that the kit includes nothing of the library above it.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

// Where a fetch stands. The agent may report other values as well; they reach the client as sent.
enum QxFetchingStatusEnum : LONG {
    qxFetchingStatusPending = 0,
    qxFetchingStatusStarted = 1,
    qxFetchingStatusProcessing = 2,
    qxFetchingStatusCancelled = 3,
    qxFetchingStatusCompleted = 4,
};

struct IPQXFetchingStatusSink : IUnknown {
    static constexpr IID iid = platform::com::guid("{E9BCADBB-162C-4B10-A2B1-89AF64091093}");

    virtual HRESULT OnStatusChanged(LONG FetchingStatus, LONG Progress, LONG ProgressMax, BSTR StatusText) = 0;
    virtual HRESULT OnStatusFailed() = 0;

protected:
    ~IPQXFetchingStatusSink() = default;
};
