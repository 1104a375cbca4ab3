// Strings: a list of texts of the model as a stand-in (the field names of a table link).
#pragma once

#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/StringsInterfaces.h"

namespace platform::reportserver {

struct StringsState {
    std::vector<std::u16string> items;

    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const StringsState& other, bool& equal) const;
    std::u16string text() const;
    // One "Item" element per text.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Strings final : public ModelObject<Strings, sa::IPQXStrings, StringsState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Strings, "Strings Class", "ReportServer.Strings", {}, "Both", {}, {}};

    static const com::DispatchTable<Strings>& dispatchTable();

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(LONG index, BSTR* text) override;
    HRESULT Add(BSTR text) override;

private:
    friend com::ClassAccess;
    Strings() = default;
    ~Strings() override = default;
};

// Every text of a list, in order, read through its interface (a list of any implementation).
HRESULT readStrings(sa::IPQXStrings* strings, std::vector<std::u16string>& texts);

}  // namespace platform::reportserver
