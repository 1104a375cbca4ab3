// Reading a request as the fake agent logs it: its class and its arguments by value, so a test
// sees what was sent even after the objects it held have changed or gone.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"
#include "reportserver/testing/FakeRemoteAgent.h"

namespace platform::reportserver {

// The value as it is now: a model object cloned deeply and described, a bag or collection read
// through. Never fails: what cannot be read is logged as far as it could be.
RequestValue snapshotValue(const VARIANT& value);

// The request's class ("" for none, "PropertyBag" for a bare bag, "?" when it is neither a
// logged request nor a bag) and its setter calls, or the bag's names and values.
void snapshotRequest(IUnknown* request, std::string& requestClass, std::vector<NamedValue>& arguments);

}  // namespace platform::reportserver
