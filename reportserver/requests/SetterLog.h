// SetterLog: the record every request keeps of the setters called on it, in order, with the values
// given, and the lock that guards a request's whole state. The test agent and the tests read a
// request through it (ISARequestLog), so what a controller put into a request can be checked
// without knowing the request's class.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

namespace platform::reportserver {

class SetterLog {
public:
    // Guards the log and the request's arguments together, so the log's order is the order in
    // which the values took effect.
    std::mutex& mutex() const noexcept { return mutex_; }

    // Under mutex(). Throws std::bad_alloc and then leaves the log as it was.
    void append(std::u16string_view name, com::ComVariant value);

    // Each takes mutex() itself.
    HRESULT count(LONG* count) const noexcept;
    // A null out is skipped, so a reader may ask for the name or the value alone; E_POINTER when
    // both are null.
    HRESULT entry(LONG index, BSTR* name, VARIANT* value) const noexcept;

private:
    struct Call {
        std::u16string name;
        com::ComVariant value;
    };

    static constexpr std::size_t typicalSetterCount = 4;

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// The values as the log keeps them: numbers VT_I4, flags VT_BOOL, texts VT_BSTR (a null text stays
// null), interfaces VT_DISPATCH when they are dispatch interfaces, else VT_UNKNOWN, holding a
// reference. Throw std::bad_alloc.
com::ComVariant loggedNumber(LONG value);
com::ComVariant loggedFlag(VARIANT_BOOL value);
com::ComVariant loggedText(BSTR value);
com::ComVariant loggedObject(IDispatch* value);
com::ComVariant loggedObject(IUnknown* value);

// A request's class name: its ProgID without the library's "ReportServer." prefix.
HRESULT copyClassName(std::string_view progId, BSTR* name) noexcept;

}  // namespace platform::reportserver
