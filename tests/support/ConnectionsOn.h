// How many sinks a source has connected on one of its event interfaces, read through its
// connection point as any client could; a source without that connection point is a test failure.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"

namespace testsupport {

inline std::size_t connectionsOn(IUnknown* source, const IID& events)
{
    platform::com::ComPtr<IConnectionPointContainer> container;
    platform::com::ComPtr<IConnectionPoint> point;
    platform::com::ComPtr<IEnumConnections> connections;
    if (source == nullptr || FAILED(source->QueryInterface(IID_IConnectionPointContainer, container.putVoid())) ||
        !container || FAILED(container->FindConnectionPoint(events, point.put())) || !point ||
        FAILED(point->EnumConnections(connections.put())) || !connections) {
        ADD_FAILURE() << "no connection point";
        return 0;
    }
    std::size_t count = 0;
    CONNECTDATA data{};
    ULONG fetched = 0;
    while (connections->Next(1, &data, &fetched) == S_OK && fetched == 1) {
        if (data.pUnk != nullptr) {
            data.pUnk->Release();
        }
        ++count;
    }
    return count;
}

}  // namespace testsupport
