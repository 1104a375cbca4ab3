// RangeValue: two plain values and two bound types, all compared.
#include "reportserver/models/RangeValue.h"

#include <new>
#include <utility>

#include "reportserver/models/PlainValue.h"

namespace platform::reportserver {

namespace {

// Holds the state of a range, its text, its XML form and its property access. Values and bound
// types come in two ways, through the property setters and through load, and both refuse anything
// but plain values and bound types 0 to 2. The getters and setters only name a state member and
// leave the reading or writing to helpers of the base class; bound types pass writeBoundType
// first.
constexpr LONG noBound = 0;
constexpr LONG inclusiveBound = 2;

bool isBoundType(LONG type)
{
    return type >= noBound && type <= inclusiveBound;
}

}  // namespace

HRESULT RangeValueState::equals(const RangeValueState& other, bool& equal) const
{
    // A value without a bound still counts: two ranges that both read ".." differ when their
    // beginValue does. A VT_I2 1 and a VT_I4 1 differ too.
    equal = lowerBoundType == other.lowerBoundType && upperBoundType == other.upperBoundType &&
            plainValuesEqual(beginValue.get(), other.beginValue.get()) &&
            plainValuesEqual(endValue.get(), other.endValue.get());
    return S_OK;
}

std::u16string RangeValueState::text() const
{
    // Each side adds its value only when bounded. With lowerBoundType 1, beginValue 3 and
    // upperBoundType 0 the text starts as "(", grows to "(3 " and ends as "(3 .."; with both types
    // 0 it is just "..".
    std::u16string text;
    if (lowerBoundType != noBound) {
        text += lowerBoundType == inclusiveBound ? u"[" : u"(";
        text += plainValueText(beginValue.get()) + u" ";
    }
    text += u"..";
    if (upperBoundType != noBound) {
        text += u" " + plainValueText(endValue.get());
        // Type 0 is already ruled out here, so whatever is not inclusive closes as exclusive.
        text += upperBoundType == inclusiveBound ? u"]" : u")";
    }
    return text;
}

void RangeValueState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeVariantElement(element, u"BeginValue", beginValue.get(), context);
    _xml_util::writeVariantElement(element, u"EndValue", endValue.get(), context);
    _xml_util::writeLong(element, u"LowerBoundType", lowerBoundType);
    _xml_util::writeLong(element, u"UpperBoundType", upperBoundType);
}

void RangeValueState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::readVariantElement(element, u"BeginValue", beginValue.receive(), nullptr, context);
    _xml_util::readVariantElement(element, u"EndValue", endValue.receive(), nullptr, context);
    _xml_util::readLong(element, u"LowerBoundType", &lowerBoundType);
    _xml_util::readLong(element, u"UpperBoundType", &upperBoundType);
    // Reading writes straight into the members, past the checks of the setters, so all four are
    // tested here. The failure is thrown because load returns nothing, and by then the members
    // already hold what was read.
    if (!isPlainValue(beginValue.get()) || !isPlainValue(endValue.get()) || !isBoundType(lowerBoundType) ||
        !isBoundType(upperBoundType)) {
        throw _com_error(E_INVALIDARG);
    }
}

const com::DispatchTable<RangeValue>& RangeValue::dispatchTable()
{
    static const com::DispatchTable<RangeValue> table = modelTable(
        com::property(u"BeginValue", 1, &RangeValue::get_BeginValue, &RangeValue::put_BeginValue),
        com::property(u"EndValue", 2, &RangeValue::get_EndValue, &RangeValue::put_EndValue),
        com::property(u"LowerBoundType", 3, &RangeValue::get_LowerBoundType, &RangeValue::put_LowerBoundType),
        com::property(u"UpperBoundType", 4, &RangeValue::get_UpperBoundType, &RangeValue::put_UpperBoundType));
    return table;
}

HRESULT RangeValue::writeBoundType(LONG RangeValueState::*member, LONG type)
{
    // Tested before writeValue, so a refused type leaves the stored one as it was.
    if (!isBoundType(type)) {
        return E_INVALIDARG;
    }
    return writeValue(member, type);
}

HRESULT RangeValue::get_BeginValue(VARIANT* value)
{
    return readVariant(&RangeValueState::beginValue, value);
}

HRESULT RangeValue::put_BeginValue(VARIANT value)
{
    return writePlainValue(&RangeValueState::beginValue, value);
}

HRESULT RangeValue::get_EndValue(VARIANT* value)
{
    return readVariant(&RangeValueState::endValue, value);
}

HRESULT RangeValue::put_EndValue(VARIANT value)
{
    return writePlainValue(&RangeValueState::endValue, value);
}

HRESULT RangeValue::get_LowerBoundType(LONG* type)
{
    return readValue(&RangeValueState::lowerBoundType, type);
}

HRESULT RangeValue::put_LowerBoundType(LONG type)
{
    return writeBoundType(&RangeValueState::lowerBoundType, type);
}

HRESULT RangeValue::get_UpperBoundType(LONG* type)
{
    return readValue(&RangeValueState::upperBoundType, type);
}

HRESULT RangeValue::put_UpperBoundType(LONG type)
{
    return writeBoundType(&RangeValueState::upperBoundType, type);
}

}  // namespace platform::reportserver
