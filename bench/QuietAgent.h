// The fake remote agent the controller benchmarks send through: quiet, so it counts its calls
// without logging them and the figures measure the caller, not the agent's log.
#pragma once

#include "bench/BenchSupport.h"
#include "platform/com/ComPtr.h"
#include "reportserver/testing/FakeRemoteAgent.h"

namespace bench {

inline platform::com::ComPtr<platform::reportserver::FakeRemoteAgent> quietAgent()
{
    auto agent = platform::reportserver::FakeRemoteAgent::create();
    if (!agent) {
        fail("the fake agent cannot be made");
    }
    agent->setQuiet(true);
    return agent;
}

}  // namespace bench
