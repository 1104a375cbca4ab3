// ReportPartID: three texts, compared case-sensitively.
#include "reportserver/models/ReportPartID.h"

namespace platform::reportserver {

// Saves, loads, compares and describes a triple of UTF-16 texts, and publishes them as read-write
// automation properties with ids 1 to 3. The element names written on saving are the ones looked
// up on loading, so the two must change together. The accessors hand a pointer to the matching
// state field to readText or writeText.
void ReportPartIDState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"ReportName", SABstr(reportName), context);
    _xml_util::writeString(element, u"ObjectName", SABstr(objectName), context);
    _xml_util::writeString(element, u"DataContext", SABstr(dataContext), context);
}

void ReportPartIDState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    // All three fields are assigned, so no text from before the load survives it.
    reportName = readStringElement(element, u"ReportName");
    objectName = readStringElement(element, u"ObjectName");
    dataContext = readStringElement(element, u"DataContext");
}

HRESULT ReportPartIDState::equals(const ReportPartIDState& other, bool& equal) const
{
    // The answer travels in equal, and a mismatch is still S_OK; the first differing text ends the
    // comparison.
    equal = reportName == other.reportName && objectName == other.objectName && dataContext == other.dataContext;
    return S_OK;
}

std::u16string ReportPartIDState::text() const
{
    // "Sales", "Chart1" and "/USA" give "Sales!Chart1 [/USA]". Nothing is escaped: "A!B" with "C"
    // reads the same as "A" with "B!C", so use equals to tell identifiers apart.
    return reportName + u"!" + objectName + u" [" + dataContext + u"]";
}

const com::DispatchTable<ReportPartID>& ReportPartID::dispatchTable()
{
    static const com::DispatchTable<ReportPartID> table =
        modelTable(com::property(u"ReportName", 1, &ReportPartID::get_ReportName, &ReportPartID::put_ReportName),
                   com::property(u"ObjectName", 2, &ReportPartID::get_ObjectName, &ReportPartID::put_ObjectName),
                   com::property(u"DataContext", 3, &ReportPartID::get_DataContext, &ReportPartID::put_DataContext));
    return table;
}

HRESULT ReportPartID::get_ReportName(BSTR* reportName)
{
    return readText(&ReportPartIDState::reportName, reportName);
}

HRESULT ReportPartID::put_ReportName(BSTR reportName)
{
    return writeText(&ReportPartIDState::reportName, reportName);
}

HRESULT ReportPartID::get_ObjectName(BSTR* objectName)
{
    return readText(&ReportPartIDState::objectName, objectName);
}

HRESULT ReportPartID::put_ObjectName(BSTR objectName)
{
    return writeText(&ReportPartIDState::objectName, objectName);
}

HRESULT ReportPartID::get_DataContext(BSTR* dataContext)
{
    return readText(&ReportPartIDState::dataContext, dataContext);
}

HRESULT ReportPartID::put_DataContext(BSTR dataContext)
{
    return writeText(&ReportPartIDState::dataContext, dataContext);
}

}  // namespace platform::reportserver
