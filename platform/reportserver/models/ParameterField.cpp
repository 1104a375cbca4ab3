// ParameterField: two texts compared case-sensitively, and the current values as an object of
// their own that a deep copy clones.
#include "platform/reportserver/models/ParameterField.h"

#include "platform/reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Implements a parameter field in two layers: ParameterFieldState compares, prints, saves and
// loads the plain data, and ParameterField exposes that data through COM getters and setters. The
// accessors reach the state through locked or the read and write helpers, and dispatchTable maps
// names and ids to them for late-bound callers. The current values are a separate object behind a
// pointer, so copying a state shares them until detach(true) puts a clone in their place.
HRESULT ParameterFieldState::detach(bool deep)
{
    return deep ? cloneNested(currentValues) : S_OK;
}

HRESULT ParameterFieldState::equals(const ParameterFieldState& other, bool& equal) const
{
    // Set first, so that the early return reports a difference as false with S_OK; a failure code
    // is left to the nested comparison.
    equal = false;
    if (reportName != other.reportName || name != other.name || valueKind != other.valueKind) {
        return S_OK;
    }
    return nestedEqual(currentValues.get(), other.currentValues.get(), equal);
}

std::u16string ParameterFieldState::text() const
{
    // With report "Sub", name "Region" and values 1 and 2 this gives "Sub!Region = 1; 2"; with an
    // empty report name, "Region = 1; 2".
    const std::u16string report = reportName.empty() ? std::u16string() : reportName + u"!";
    return report + name + u" = " + nestedText(currentValues.get());
}

void ParameterFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    // The element names here are the ones load reads, so a change to one must be made in both.
    _xml_util::writeString(element, u"ReportName", SABstr(reportName), context);
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    saveNested(element, u"CurrentValues", currentValues, context);
    _xml_util::writeLong(element, u"ValueKind", valueKind);
}

void ParameterFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    reportName = readStringElement(element, u"ReportName");
    name = readStringElement(element, u"Name");
    currentValues = loadNested<sa::IPQXValues>(element, u"CurrentValues", context);
    _xml_util::readLong(element, u"ValueKind", &valueKind);
}

const com::DispatchTable<ParameterField>& ParameterField::dispatchTable()
{
    // Built once, on the first call, and shared by all parameter fields. Callers may keep the
    // numeric ids, so an existing id must keep its meaning.
    static const com::DispatchTable<ParameterField> table{
        com::method(u"Clone", 1001, &ParameterField::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &ParameterField::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &ParameterField::Equals, com::boolValue),
        com::property(u"Text", 1004, &ParameterField::get_Text),
        com::property(u"Name", 1, &ParameterField::get_Name, &ParameterField::put_Name),
        com::property(u"ReportName", 2, &ParameterField::get_ReportName, &ParameterField::put_ReportName),
        com::property(u"CurrentValues", 3, &ParameterField::get_CurrentValues, &ParameterField::put_CurrentValues),
        com::property(u"ValueKind", 4, &ParameterField::get_ValueKind, &ParameterField::put_ValueKind),
    };
    return table;
}

HRESULT ParameterField::get_Name(BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    const bool unnamed = locked([](const ParameterFieldState& state) { return state.name.empty(); });
    // An empty name leaves the BSTR null, with S_OK; get_ReportName has no such special case.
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
    if (values == nullptr) {
        return E_POINTER;
    }
    // Copied out under the lock, so that a concurrent put_CurrentValues cannot drop the collection
    // between reading the pointer and handing it over.
    return locked([&](const ParameterFieldState& state) { return state.currentValues.copyTo(values); });
}

HRESULT ParameterField::put_CurrentValues(sa::IPQXValues* values)
{
    // Holds the new collection before the lock is taken, so that only pointers change hands under
    // it. Null is accepted.
    com::ComPtr<sa::IPQXValues> held(values);
    // The old values are released after the lock, with `held`.
    locked([&](ParameterFieldState& state) { state.currentValues.swap(held); });
    return S_OK;
}

HRESULT ParameterField::get_ValueKind(LONG* valueKind)
{
    return readValue(&ParameterFieldState::valueKind, valueKind);
}

HRESULT ParameterField::put_ValueKind(LONG valueKind)
{
    return writeValue(&ParameterFieldState::valueKind, valueKind);
}

}  // namespace platform::reportserver
