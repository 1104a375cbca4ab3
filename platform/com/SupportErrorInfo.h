// SupportErrorInfo: the one ISupportErrorInfo of the class kit. A class tells its clients that its
// own interfaces leave error information on failure; the plumbing it also answers (IDispatch,
// IUnknown, the connection-point container, the marshaler, the error objects' own interfaces,
// ISupportErrorInfo itself) does not, so those get S_FALSE like any interface the class lacks.
//
// ComClass lists it for every class; a class never writes InterfaceSupportsErrorInfo itself.
#pragma once

#include <type_traits>

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

// Interfaces that only carry the object model and never report a method's error.
template <typename Interface>
constexpr bool isPlumbing() noexcept
{
    return std::is_base_of_v<ConnectionPointContainer, Interface> || std::is_same_v<Interface, IUnknown> ||
           std::is_same_v<Interface, IDispatch> || std::is_same_v<Interface, ISupportErrorInfo> ||
           std::is_same_v<Interface, IMarshal> || std::is_same_v<Interface, IErrorInfo> ||
           std::is_same_v<Interface, ICreateErrorInfo> || std::is_same_v<Interface, IConnectionPointContainer>;
}

// S_OK for each listed interface that is not plumbing, S_FALSE for every other IID (a base of a
// listed interface included: the error information is promised for the interface a client named).
template <typename... Interfaces>
class SupportErrorInfo : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override
    {
        return ((!isPlumbing<Interfaces>() && riid == iidOf<Interfaces>()) || ...) ? S_OK : S_FALSE;
    }

protected:
    SupportErrorInfo() = default;
    ~SupportErrorInfo() = default;
};

template <typename... Interfaces>
struct InterfaceId<SupportErrorInfo<Interfaces...>> {
    static const IID& get() noexcept { return IID_ISupportErrorInfo; }
};

}  // namespace platform::com
