// The writes of a report-definition action's bag (see reportdefparameters.h).
#include "tolvark/reportdefparameters.h"

#include <cstdint>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark::parameters {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

// Wraps the property bag's COM calls so that a failing HRESULT is raised under this unit name
// instead of being returned. The typed writers build a variant and go through putValue, the one
// place where a value enters a bag.
constexpr std::string_view unitName = CReportDefController2::unitName;

}  // namespace

ComPtr<sa::IPQXPropertyBag> newBag()
{
    return createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", unitName);
}

void putValue(sa::IPQXPropertyBag& bag, std::u16string_view key, const VARIANT& value)
{
    // The temporary BSTR lives until the whole statement ends, so the key stays valid throughout
    // the call.
    ThrowIfFailed(unitName, bag.put_Value(ComBstr(key).get(), value));
}

void putText(sa::IPQXPropertyBag& bag, std::u16string_view key, const SABstr& text)
{
    putValue(bag, key, ComVariant(text.view()).get());
}

void putLong(sa::IPQXPropertyBag& bag, std::u16string_view key, LONG value)
{
    // The cast fixes the variant's constructor to the 32-bit integer one, whatever type LONG is.
    putValue(bag, key, ComVariant(static_cast<std::int32_t>(value)).get());
}

void putObject(sa::IPQXPropertyBag& bag, std::u16string_view key, IDispatch* object)
{
    putValue(bag, key, ComVariant(object).get());
}

ComPtr<sa::IPQXPropertyBag> deepCopy(sa::IPQXPropertyBag& bag)
{
    ComPtr<sa::IPQXPropertyBag> copy;
    ThrowIfFailed(unitName, bag.Copy(VARIANT_TRUE, copy.put()));
    return copy;
}

}  // namespace tolvark::parameters
