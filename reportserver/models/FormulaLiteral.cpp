// Formula literals of plain values and of the parameter value objects.
#include "reportserver/models/FormulaLiteral.h"

#include <optional>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/OleDate.h"
#include "platform/com/VariantChange.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

namespace {

// The reference without the blanks before it, or nothing when the text is no reference.
std::optional<std::u16string_view> parameterReference(std::u16string_view text)
{
    // Only the blank character is skipped, not tabs or line ends. An empty text, or one of blanks
    // alone, has no start and so is no reference.
    const std::size_t start = text.find_first_not_of(u' ');
    if (start == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::u16string_view reference = text.substr(start);
    // A closing brace anywhere after the start is enough, and what follows it is kept: "
    // {?Region}[2]" gives "{?Region}[2]", while "{?Region" gives nothing and ends up quoted. The
    // result is a view into the caller's text and must not outlive it.
    if (!reference.starts_with(u"{?") || reference.find(u'}') == std::u16string_view::npos) {
        return std::nullopt;
    }
    return reference;
}

// The text 5" disk becomes "5"" disk", and an empty text becomes a pair of quotes.
std::u16string quoted(std::u16string_view text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        out += c;
        if (c == u'"') {
            out += u'"';  // a quote inside a text is written twice
        }
    }
    return out + u"\"";
}

std::u16string dateLiteral(DATE date)
{
    com::CalendarTime time;
    if (!com::calendarFromDate(date, &time)) {
        return u"?";
    }
    std::u16string text = numberText(time.year) + u"," + numberText(time.month) + u"," + numberText(time.day);
    // The time of day decides the form: 45292.0 gives "Date (2024,1,1)" and 45292.5 gives
    // "DateTime (2024,1,1,12,0,0)". A moment at exactly midnight is therefore written as a plain
    // date.
    if (time.hour == 0 && time.minute == 0 && time.second == 0) {
        return u"Date (" + text + u")";
    }
    return u"DateTime (" + text + u"," + numberText(time.hour) + u"," + numberText(time.minute) + u"," +
           numberText(time.second) + u")";
}

std::u16string objectLiteral(IUnknown* object)
{
    if (object == nullptr) {
        return u"?";
    }
    com::ComPtr<sa::IPQXDiscreteValue> discrete;
    // The object is asked what it is, a discrete value first and then a range; one that is neither
    // gives "?".
    if (SUCCEEDED(object->QueryInterface(sa::IPQXDiscreteValue::iid, discrete.putVoid()))) {
        com::ComVariant value;
        // The value held goes through formulaLiteral again, so a parameter reference inside a
        // value object stays unquoted too.
        return SUCCEEDED(discrete->get_Value(value.receive())) ? formulaLiteral(value.get()) : u"?";
    }
    com::ComPtr<sa::IPQXRangeValue> range;
    if (SUCCEEDED(object->QueryInterface(sa::IPQXRangeValue::iid, range.putVoid()))) {
        com::ComVariant begin;
        com::ComVariant end;
        if (FAILED(range->get_BeginValue(begin.receive())) || FAILED(range->get_EndValue(end.receive()))) {
            return u"?";
        }
        // Each bound is written by its own type: 1 and 5 give "1 to 5", and an empty begin gives
        // "null to 5". If either bound cannot be read, the whole range is "?" and not half a
        // range.
        return formulaLiteral(begin.get()) + u" to " + formulaLiteral(end.get());
    }
    return u"?";
}

}  // namespace

std::u16string formulaLiteral(const VARIANT& value)
{
    switch (value.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return u"null";
        case VT_BOOL:
            return value.boolVal != VARIANT_FALSE ? u"true" : u"false";
        case VT_DATE:
            return dateLiteral(value.date);
        case VT_BSTR: {
            const std::u16string_view text = com::bstrView(value.bstrVal);
            const std::optional<std::u16string_view> reference = parameterReference(text);
            // The reference is a view into the variant's own string, so it is copied before it is
            // returned.
            return reference ? std::u16string(*reference) : quoted(text);
        }
        case VT_DISPATCH:
        case VT_UNKNOWN:
            // IDispatch derives from IUnknown and both pointers share the variant's union, so
            // punkVal serves for either type.
            return objectLiteral(value.punkVal);
        default: {
            // Numbers: the conversion writes a point and no grouping, whatever the user's language.
            com::ComVariant text;
            // Types without a case of their own come here as well; one that cannot be converted to
            // text gives "?".
            if (FAILED(VariantChangeType(text.receive(), &value, 0, VT_BSTR))) {
                return u"?";
            }
            return std::u16string(com::bstrView(text.get().bstrVal));
        }
    }
}

}  // namespace platform::reportserver
