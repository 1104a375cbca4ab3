// ParameterField: texts compared case-sensitively, numbers and flags as values, the bounds as plain
// values, and the value collections and browse field as objects of their own that a deep copy
// clones.
#include "reportserver/models/ParameterField.h"

#include <new>
#include <utility>

#include "reportserver/models/Fields.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/PlainValue.h"

namespace platform::reportserver {

namespace {

// Inclusive upper limits for writeInRange, which starts from 0: parameterType and valueRangeKind
// take 0 to 2, the sort order 0 to 4, the sort method 0 or 1.
constexpr LONG highestParameterType = 2;
constexpr LONG highestValueRangeKind = 2;
constexpr LONG highestSortOrder = 4;
constexpr LONG highestSortMethod = 1;

// VARIANT_TRUE is -1, not 1, so a bool has to be mapped; a plain conversion would give 1, which
// does not equal VARIANT_TRUE when a caller compares the two.
VARIANT_BOOL asVariantBool(bool flag)
{
    return flag ? VARIANT_TRUE : VARIANT_FALSE;
}

bool readFlagElement(IXmlDomElement* element, std::u16string_view name)
{
    // Starts as false so that the result is defined even if readBool writes nothing.
    VARIANT_BOOL flag = VARIANT_FALSE;
    _xml_util::readBool(element, name, &flag);
    return flag != VARIANT_FALSE;
}

}  // namespace

// Makes a copied state independent of its source. A shallow copy keeps pointing at the same value
// collections and browse field, so a change made through one is seen through the other; a deep one
// gets clones. Texts, numbers and flags are the copy's own already, and the bounds are plain
// values.
HRESULT ParameterFieldState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    // The member is replaced only once its clone exists. A failure at defaultValues therefore
    // leaves currentValues cloned and the other two still shared, so a state whose detach failed
    // is not a finished copy.
    if (HRESULT hr = cloneNested(currentValues); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = cloneNested(defaultValues); FAILED(hr)) {
        return hr;
    }
    return cloneNested(browseField);
}

// Compares what this state holds itself first and asks the nested objects only when all of that
// matches, since those calls can fail. A difference is an answer, not an error: it returns S_OK
// with equal false.
HRESULT ParameterFieldState::equals(const ParameterFieldState& other, bool& equal) const
{
    equal = false;
    // One difference is enough, inUse included: two fields alike but for that flag are not equal.
    if (reportName != other.reportName || name != other.name || valueKind != other.valueKind ||
        parameterType != other.parameterType || length != other.length || valueRangeKind != other.valueRangeKind ||
        allowMultiValue != other.allowMultiValue || allowNullValue != other.allowNullValue ||
        defaultValueSortOrder != other.defaultValueSortOrder ||
        defaultValueSortMethod != other.defaultValueSortMethod || inUse != other.inUse ||
        !plainValuesEqual(minimumValue.get(), other.minimumValue.get()) ||
        !plainValuesEqual(maximumValue.get(), other.maximumValue.get())) {
        return S_OK;
    }
    // Each call sets equal afresh, and the chain stops on a failure or the first false. Two null
    // collections count as equal; a null one and an empty one do not.
    if (HRESULT hr = nestedEqual(currentValues.get(), other.currentValues.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    if (HRESULT hr = nestedEqual(defaultValues.get(), other.defaultValues.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return FieldItems::equal(browseField.get(), other.browseField.get(), equal);
}

// With reportName Sales, name Region and no current values this gives Sales!Region = none; with an
// empty reportName the prefix and its exclamation mark are dropped, giving Region = none.
std::u16string ParameterFieldState::text() const
{
    const std::u16string report = reportName.empty() ? std::u16string() : reportName + u"!";
    return report + name + u" = " + nestedText(currentValues.get());
}

// Writes each member to a child element whose name load repeats, so a rename here must be made
// there too. A nested object without ISPersistXml makes saveNested throw, with the earlier
// elements already written.
void ParameterFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"ReportName", SABstr(reportName), context);
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    saveNested(element, u"CurrentValues", currentValues, context);
    _xml_util::writeLong(element, u"ValueKind", valueKind);
    _xml_util::writeLong(element, u"ParameterType", parameterType);
    _xml_util::writeLong(element, u"Length", length);
    _xml_util::writeLong(element, u"ValueRangeKind", valueRangeKind);
    _xml_util::writeBool(element, u"AllowMultiValue", asVariantBool(allowMultiValue));
    _xml_util::writeBool(element, u"AllowNullValue", asVariantBool(allowNullValue));
    saveNested(element, u"BrowseField", browseField, context);
    _xml_util::writeVariantElement(element, u"MinimumValue", minimumValue.get(), context);
    _xml_util::writeVariantElement(element, u"MaximumValue", maximumValue.get(), context);
    saveNested(element, u"DefaultValues", defaultValues, context);
    _xml_util::writeLong(element, u"DefaultValueSortOrder", defaultValueSortOrder);
    _xml_util::writeLong(element, u"DefaultValueSortMethod", defaultValueSortMethod);
    _xml_util::writeBool(element, u"InUse", asVariantBool(inUse));
}

// A field saved before the prompting properties existed reads them as a new field has them.
void ParameterFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // Fills the state member by member. A nested object of the wrong kind throws from loadNested,
    // and bad bounds throw at the end, so after an exception the state is a mix of loaded and
    // earlier values.
    reportName = readStringElement(element, u"ReportName");
    name = readStringElement(element, u"Name");
    currentValues = loadNested<sa::IPQXValues>(element, u"CurrentValues", context);
    // The number is read straight into the member, so if readLong writes nothing the member keeps
    // the value it had before the load.
    _xml_util::readLong(element, u"ValueKind", &valueKind);
    _xml_util::readLong(element, u"ParameterType", &parameterType);
    _xml_util::readLong(element, u"Length", &length);
    _xml_util::readLong(element, u"ValueRangeKind", &valueRangeKind);
    allowMultiValue = readFlagElement(element, u"AllowMultiValue");
    allowNullValue = readFlagElement(element, u"AllowNullValue");
    browseField = loadNested<sa::IPQXField>(element, u"BrowseField", context);
    _xml_util::readVariantElement(element, u"MinimumValue", minimumValue.receive(), nullptr, context);
    _xml_util::readVariantElement(element, u"MaximumValue", maximumValue.receive(), nullptr, context);
    defaultValues = loadNested<sa::IPQXValues>(element, u"DefaultValues", context);
    _xml_util::readLong(element, u"DefaultValueSortOrder", &defaultValueSortOrder);
    _xml_util::readLong(element, u"DefaultValueSortMethod", &defaultValueSortMethod);
    inUse = readFlagElement(element, u"InUse");
    // The setters of the bounds go through writePlainValue; this is the matching check for XML.
    // equals relies on plainValuesEqual and detach does not clone the bounds, so a value of
    // another kind must not get in this way.
    if (!isPlainValue(minimumValue.get()) || !isPlainValue(maximumValue.get())) {
        throw _com_error(E_INVALIDARG);
    }
}

const com::DispatchTable<ParameterField>& ParameterField::dispatchTable()
{
    using P = ParameterField;
    // Built on the first call and shared by every instance. The numbers are dispatch ids: a client
    // that bound to one goes on using it, so a new property takes the next free number, 17, and
    // existing ones stay put.
    static const com::DispatchTable<ParameterField> table = modelTable(
        com::property(u"Name", 1, &P::get_Name, &P::put_Name),
        com::property(u"ReportName", 2, &P::get_ReportName, &P::put_ReportName),
        com::property(u"CurrentValues", 3, &P::get_CurrentValues, &P::put_CurrentValues),
        com::property(u"ValueKind", 4, &P::get_ValueKind, &P::put_ValueKind),
        com::property(u"ParameterType", 5, &P::get_ParameterType, &P::put_ParameterType),
        com::property(u"Length", 6, &P::get_Length, &P::put_Length),
        com::property(u"ValueRangeKind", 7, &P::get_ValueRangeKind, &P::put_ValueRangeKind),
        com::property(u"AllowMultiValue", 8, &P::get_AllowMultiValue, &P::put_AllowMultiValue),
        com::property(u"AllowNullValue", 9, &P::get_AllowNullValue, &P::put_AllowNullValue),
        com::property(u"BrowseField", 10, &P::get_BrowseField, &P::put_BrowseField),
        com::property(u"MinimumValue", 11, &P::get_MinimumValue, &P::put_MinimumValue),
        com::property(u"MaximumValue", 12, &P::get_MaximumValue, &P::put_MaximumValue),
        com::property(u"DefaultValues", 13, &P::get_DefaultValues, &P::put_DefaultValues),
        com::property(u"DefaultValueSortOrder", 14, &P::get_DefaultValueSortOrder, &P::put_DefaultValueSortOrder),
        com::property(u"DefaultValueSortMethod", 15, &P::get_DefaultValueSortMethod, &P::put_DefaultValueSortMethod),
        com::property(u"InUse", 16, &P::get_InUse, &P::put_InUse));
    return table;
}

// Checks before writing, so a refused value leaves the old one in place. For put_ParameterType the
// limit is 2: 2 goes on to writeValue, while 3 and -1 give E_INVALIDARG.
HRESULT ParameterField::writeInRange(LONG ParameterFieldState::*member, LONG value, LONG highest)
{
    if (value < 0 || value > highest) {
        return E_INVALIDARG;
    }
    return writeValue(member, value);
}

// The member pointer lets one body serve all the flags. The bool is read under the lock and
// written to the caller's variable after the lock is released.
HRESULT ParameterField::readFlag(bool ParameterFieldState::*member, VARIANT_BOOL* flag) const
{
    if (flag == nullptr) {
        return E_POINTER;
    }
    *flag = asVariantBool(locked([&](const ParameterFieldState& state) { return state.*member; }));
    return S_OK;
}

// Any nonzero value means true, so a caller who passes 1 reads back VARIANT_TRUE, which is -1.
HRESULT ParameterField::writeFlag(bool ParameterFieldState::*member, VARIANT_BOOL flag)
{
    return writeValue(member, flag != VARIANT_FALSE);
}

// Unlike get_ReportName, this answers an unnamed field with a null BSTR and S_OK, without calling
// readText. By COM convention a null BSTR means an empty string, so callers must not treat it as a
// failure.
HRESULT ParameterField::get_Name(BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    const bool unnamed = locked([](const ParameterFieldState& state) { return state.name.empty(); });
    return unnamed ? S_OK : readText(&ParameterFieldState::name, name);
}

HRESULT ParameterField::put_Name(BSTR name)
{
    return writeText(&ParameterFieldState::name, name);
}

HRESULT ParameterField::get_ReportName(BSTR* reportName)
{
    return readText(&ParameterFieldState::reportName, reportName);
}

HRESULT ParameterField::put_ReportName(BSTR reportName)
{
    return writeText(&ParameterFieldState::reportName, reportName);
}

HRESULT ParameterField::get_CurrentValues(sa::IPQXValues** values)
{
    return readObject(&ParameterFieldState::currentValues, values);
}

HRESULT ParameterField::put_CurrentValues(sa::IPQXValues* values)
{
    return writeObject(&ParameterFieldState::currentValues, values);
}

HRESULT ParameterField::get_ValueKind(LONG* valueKind)
{
    return readValue(&ParameterFieldState::valueKind, valueKind);
}

HRESULT ParameterField::put_ValueKind(LONG valueKind)
{
    return writeValue(&ParameterFieldState::valueKind, valueKind);
}

HRESULT ParameterField::get_ParameterType(LONG* type)
{
    return readValue(&ParameterFieldState::parameterType, type);
}

HRESULT ParameterField::put_ParameterType(LONG type)
{
    return writeInRange(&ParameterFieldState::parameterType, type, highestParameterType);
}

HRESULT ParameterField::get_Length(LONG* length)
{
    return readValue(&ParameterFieldState::length, length);
}

// Only negative lengths are refused here; 0 passes, and this method sets no upper limit.
HRESULT ParameterField::put_Length(LONG length)
{
    if (length < 0) {
        return E_INVALIDARG;
    }
    return writeValue(&ParameterFieldState::length, length);
}

HRESULT ParameterField::get_ValueRangeKind(LONG* kind)
{
    return readValue(&ParameterFieldState::valueRangeKind, kind);
}

HRESULT ParameterField::put_ValueRangeKind(LONG kind)
{
    return writeInRange(&ParameterFieldState::valueRangeKind, kind, highestValueRangeKind);
}

HRESULT ParameterField::get_AllowMultiValue(VARIANT_BOOL* allow)
{
    return readFlag(&ParameterFieldState::allowMultiValue, allow);
}

HRESULT ParameterField::put_AllowMultiValue(VARIANT_BOOL allow)
{
    return writeFlag(&ParameterFieldState::allowMultiValue, allow);
}

HRESULT ParameterField::get_AllowNullValue(VARIANT_BOOL* allow)
{
    return readFlag(&ParameterFieldState::allowNullValue, allow);
}

HRESULT ParameterField::put_AllowNullValue(VARIANT_BOOL allow)
{
    return writeFlag(&ParameterFieldState::allowNullValue, allow);
}

HRESULT ParameterField::get_BrowseField(sa::IPQXField** field)
{
    return readObject(&ParameterFieldState::browseField, field);
}

HRESULT ParameterField::put_BrowseField(sa::IPQXField* field)
{
    return writeObject(&ParameterFieldState::browseField, field);
}

HRESULT ParameterField::get_MinimumValue(VARIANT* value)
{
    return readVariant(&ParameterFieldState::minimumValue, value);
}

// Looks at this one bound only and does not compare it with maximumValue, so the two can be set in
// either order.
HRESULT ParameterField::put_MinimumValue(VARIANT value)
{
    return writePlainValue(&ParameterFieldState::minimumValue, value);
}

HRESULT ParameterField::get_MaximumValue(VARIANT* value)
{
    return readVariant(&ParameterFieldState::maximumValue, value);
}

HRESULT ParameterField::put_MaximumValue(VARIANT value)
{
    return writePlainValue(&ParameterFieldState::maximumValue, value);
}

HRESULT ParameterField::get_DefaultValues(sa::IPQXValues** values)
{
    return readObject(&ParameterFieldState::defaultValues, values);
}

HRESULT ParameterField::put_DefaultValues(sa::IPQXValues* values)
{
    return writeObject(&ParameterFieldState::defaultValues, values);
}

HRESULT ParameterField::get_DefaultValueSortOrder(LONG* order)
{
    return readValue(&ParameterFieldState::defaultValueSortOrder, order);
}

HRESULT ParameterField::put_DefaultValueSortOrder(LONG order)
{
    return writeInRange(&ParameterFieldState::defaultValueSortOrder, order, highestSortOrder);
}

HRESULT ParameterField::get_DefaultValueSortMethod(LONG* method)
{
    return readValue(&ParameterFieldState::defaultValueSortMethod, method);
}

HRESULT ParameterField::put_DefaultValueSortMethod(LONG method)
{
    return writeInRange(&ParameterFieldState::defaultValueSortMethod, method, highestSortMethod);
}

HRESULT ParameterField::get_InUse(VARIANT_BOOL* inUse)
{
    return readFlag(&ParameterFieldState::inUse, inUse);
}

// Changing this flag alters what equals and save give for the field, though text does not show it.
HRESULT ParameterField::put_InUse(VARIANT_BOOL inUse)
{
    return writeFlag(&ParameterFieldState::inUse, inUse);
}

}  // namespace platform::reportserver
