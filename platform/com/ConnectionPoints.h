// The connection interfaces: how an object that raises events lets clients connect sinks to them.
// A source answers IConnectionPointContainer and gives one IConnectionPoint per event interface;
// each connection is named by a cookie, and both lists can be walked with snapshot enumerators.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

PLATFORM_COM_API extern const IID IID_IConnectionPointContainer;
PLATFORM_COM_API extern const IID IID_IConnectionPoint;
PLATFORM_COM_API extern const IID IID_IEnumConnections;
PLATFORM_COM_API extern const IID IID_IEnumConnectionPoints;

struct IConnectionPoint;
struct IConnectionPointContainer;

// One connection as an enumerator hands it out: pUnk carries a reference the receiver releases.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

// The one shape of both connection enumerators. Next fills up to `count` entries and answers
// S_FALSE when fewer were left; `fetched` may be null only when count is 1. Skip answers S_FALSE
// when it runs past the end. Clone gives a second enumerator over the same entries, at the same
// position.
template <typename Self, typename Element>
struct IEnumOf : IUnknown {
    virtual HRESULT Next(ULONG count, Element* elements, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(Self** clone) = 0;

protected:
    ~IEnumOf() = default;
};

struct IEnumConnections : IEnumOf<IEnumConnections, CONNECTDATA> {
protected:
    ~IEnumConnections() = default;
};

struct IEnumConnectionPoints : IEnumOf<IEnumConnectionPoints, IConnectionPoint*> {
protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // CONNECT_E_CANNOTCONNECT when the sink does not implement the event interface.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that names no current connection.
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    // CONNECT_E_NOCONNECTION when the object raises no events of that interface.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

namespace platform::com {
template <typename Interface>
struct InterfaceId;
template <>
struct InterfaceId<IConnectionPointContainer> {
    static const IID& get() noexcept { return IID_IConnectionPointContainer; }
};
template <>
struct InterfaceId<IConnectionPoint> {
    static const IID& get() noexcept { return IID_IConnectionPoint; }
};
template <>
struct InterfaceId<IEnumConnections> {
    static const IID& get() noexcept { return IID_IEnumConnections; }
};
template <>
struct InterfaceId<IEnumConnectionPoints> {
    static const IID& get() noexcept { return IID_IEnumConnectionPoints; }
};
}  // namespace platform::com
