// Filter: the formula text, compared case-sensitively (a change of case changes the formula).
#include "platform/reportserver/models/Filter.h"

namespace platform::reportserver {

// Gives a filter its behaviour around a single string: writing it to XML, reading it back,
// comparing it, describing it and exposing it to scripts. The state functions work on plain
// strings, while the two property methods go through the base's readText and writeText with a
// pointer to the member.
void FilterState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"FormulaText", SABstr(formulaText), context);
}

void FilterState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    // Replaces the current text; the element name has to match the one save writes, or a saved
    // filter loses its formula.
    formulaText = readStringElement(element, u"FormulaText");
}

HRESULT FilterState::equals(const FilterState& other, bool& equal) const
{
    equal = formulaText == other.formulaText;
    return S_OK;
}

std::u16string FilterState::text() const
{
    // An empty formula still gives the prefix, "filter: ".
    return u"filter: " + formulaText;
}

const com::DispatchTable<Filter>& Filter::dispatchTable()
{
    static const com::DispatchTable<Filter> table{
        com::method(u"Clone", 1001, &Filter::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &Filter::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &Filter::Equals, com::boolValue),
        com::property(u"Text", 1004, &Filter::get_Text),
        com::property(u"FormulaText", 1, &Filter::get_FormulaText, &Filter::put_FormulaText),
    };
    return table;
}

HRESULT Filter::get_FormulaText(BSTR* formulaText)
{
    return readText(&FilterState::formulaText, formulaText);
}

HRESULT Filter::put_FormulaText(BSTR formulaText)
{
    return writeText(&FilterState::formulaText, formulaText);
}

}  // namespace platform::reportserver
