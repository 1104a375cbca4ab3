// Filter: a record or group filter of the data-definition model as a stand-in: its formula text.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Pairs a plain state struct, which knows how to compare, describe, save and load itself, with a
// COM class that adds only the formula property and its dispatch table. The object base is
// instantiated with both and supplies the rest.
struct FilterState {
    std::u16string formulaText;

    // Nothing is shared between copies: a copied string owns its characters, so deep and shallow
    // alike succeed without work.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const FilterState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Filter final : public ModelObject<Filter, sa::IPQXFilter, FilterState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Filter, "Filter Class", "ReportServer.Filter", {}, "Both", {}, {}};

    static const com::DispatchTable<Filter>& dispatchTable();

    HRESULT get_FormulaText(BSTR* formulaText) override;
    HRESULT put_FormulaText(BSTR formulaText) override;

private:
    friend com::ClassAccess;
    Filter() = default;
    ~Filter() override = default;
};

}  // namespace platform::reportserver
