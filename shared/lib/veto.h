// The two ways a change that a sink refused ends: raised as the caller's error (most actions and
// every controller method) or handed back as a plain return code (the actions whose commit must
// not throw). Both work on what the kit's fireBefore returns.
#pragma once

#include "platform/com/ComClass.h"
#include "platform/com/Hresult.h"

namespace tolvark {

// Throws the veto as a _com_error: the sink's code, with the IErrorInfo it left in ErrorInfo as the
// error object (none when ErrorInfo was empty). Does nothing when no sink vetoed, so a positive or
// zero code lets the change go on.
void raiseVeto(const platform::com::VetoResult& veto);

// Makes the sink's error object the thread's error information (clearing it when there is none)
// and returns the veto's code; S_OK, with the thread's error information untouched, when no sink
// vetoed.
HRESULT publishVeto(const platform::com::VetoResult& veto) noexcept;

// The other side: a listener's handler refusing a before-event through its by-reference arguments,
// with the failure code and the thread's error information as the error object (left empty when
// there is none). Either argument may be null.
void refuseInOutArguments(HRESULT failure, LONG* errorCode, VARIANT* errorInfo) noexcept;

}  // namespace tolvark
