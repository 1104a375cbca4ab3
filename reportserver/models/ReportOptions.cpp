// ReportOptions: two texts, compared case-sensitively.
#include "reportserver/models/ReportOptions.h"

namespace platform::reportserver {

// Saves, loads, compares and describes a pair of UTF-16 texts, and publishes them as two
// read-write automation properties. Saving and loading meet on the same two element names, so a
// name changed in one must change in the other or stored values are no longer found. The accessors
// pass a pointer to a state field on to readText or writeText.
void ReportOptionsState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"InitialReportPartNames", SABstr(initialReportPartNames), context);
    _xml_util::writeString(element, u"InitialDataContext", SABstr(initialDataContext), context);
}

void ReportOptionsState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    initialReportPartNames = readStringElement(element, u"InitialReportPartNames");
    initialDataContext = readStringElement(element, u"InitialDataContext");
}

HRESULT ReportOptionsState::equals(const ReportOptionsState& other, bool& equal) const
{
    // Code units are compared as they stand, so the same part names in another order count as
    // different.
    equal = initialReportPartNames == other.initialReportPartNames && initialDataContext == other.initialDataContext;
    return S_OK;
}

std::u16string ReportOptionsState::text() const
{
    // Names "Chart1" with context "/USA" give "initial parts Chart1 [/USA]"; an empty context
    // still leaves its "[]".
    return u"initial parts " + initialReportPartNames + u" [" + initialDataContext + u"]";
}

const com::DispatchTable<ReportOptions>& ReportOptions::dispatchTable()
{
    // Built on the first call and shared by all instances; C++ makes that first initialisation
    // thread-safe.
    static const com::DispatchTable<ReportOptions> table =
        modelTable(com::property(u"InitialReportPartNames", 1, &ReportOptions::get_InitialReportPartNames,
                                 &ReportOptions::put_InitialReportPartNames),
                   com::property(u"InitialDataContext", 2, &ReportOptions::get_InitialDataContext,
                                 &ReportOptions::put_InitialDataContext));
    return table;
}

HRESULT ReportOptions::get_InitialReportPartNames(BSTR* names)
{
    return readText(&ReportOptionsState::initialReportPartNames, names);
}

HRESULT ReportOptions::put_InitialReportPartNames(BSTR names)
{
    return writeText(&ReportOptionsState::initialReportPartNames, names);
}

HRESULT ReportOptions::get_InitialDataContext(BSTR* dataContext)
{
    return readText(&ReportOptionsState::initialDataContext, dataContext);
}

HRESULT ReportOptions::put_InitialDataContext(BSTR dataContext)
{
    return writeText(&ReportOptionsState::initialDataContext, dataContext);
}

}  // namespace platform::reportserver
