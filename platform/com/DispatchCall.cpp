// Reversal of natural-order arguments into DISPPARAMS, without heap allocation for the usual few.
#include "platform/com/DispatchCall.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>

namespace platform::com {

namespace {
// Event and property calls seldom carry more than a handful of arguments.
constexpr std::size_t inlineArgs = 8;
}  // namespace

HRESULT invoke(IDispatch* target, DISPID dispId, WORD flags, std::span<const VARIANT> args, VARIANT* result, LCID lcid,
               EXCEPINFO* excepInfo, UINT* argErr) noexcept
{
    if (target == nullptr) {
        return E_POINTER;
    }
    std::array<VARIANT, inlineArgs> local;
    std::unique_ptr<VARIANT[]> large;
    VARIANT* reversed = local.data();
    if (args.size() > inlineArgs) {
        large.reset(new (std::nothrow) VARIANT[args.size()]);
        if (!large) {
            return E_OUTOFMEMORY;
        }
        reversed = large.get();
    }
    // Shallow copies: the callee reads in-arguments without owning them, and by-reference
    // arguments still point at the caller's storage.
    std::reverse_copy(args.begin(), args.end(), reversed);

    DISPID putName = DISPID_PROPERTYPUT;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !args.empty();
    DISPPARAMS params{reversed, put ? &putName : nullptr, static_cast<UINT>(args.size()), put ? 1u : 0u};
    return target->Invoke(dispId, IID_NULL, lcid, flags, &params, result, excepInfo, argErr);
}

void clearExcepInfo(EXCEPINFO* excepInfo) noexcept
{
    if (excepInfo == nullptr) {
        return;
    }
    SysFreeString(excepInfo->bstrSource);
    SysFreeString(excepInfo->bstrDescription);
    SysFreeString(excepInfo->bstrHelpFile);
    *excepInfo = EXCEPINFO{};
}

}  // namespace platform::com
