// Area: an area of the report-definition model as a stand-in: its name, kind, format and
// sections.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Holds an area's data in one plain struct and puts a COM class on top of it. The accessors hand a
// pointer to the struct's member to the ModelObject helpers, so they carry no logic of their own.
// Copying, comparing, describing and XML work belong to the struct's functions instead. The format
// starts out null, while the sections have to be in place once construction is over.
struct AreaState {
    std::u16string name;
    LONG kind = 0;
    com::ComPtr<sa::IPQXAreaFormat> format;
    com::ComPtr<sa::IPQXSections> sections;  // never null once the area is made

    HRESULT detach(bool deep);
    HRESULT equals(const AreaState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Area final : public ModelObject<Area, sa::IPQXArea, AreaState> {
public:
    static constexpr com::ClassRegistration registration{CLSID_Area, "Area Class", "ReportServer.Area", {}, "Both", {},
                                                         {}};

    static const com::DispatchTable<Area>& dispatchTable();

    HRESULT get_Name(BSTR* name) override { return readText(&AreaState::name, name); }
    HRESULT put_Name(BSTR name) override { return writeText(&AreaState::name, name); }
    HRESULT get_Kind(LONG* kind) override { return readValue(&AreaState::kind, kind); }
    HRESULT put_Kind(LONG kind) override { return writeValue(&AreaState::kind, kind); }
    HRESULT get_Format(sa::IPQXAreaFormat** format) override { return readObject(&AreaState::format, format); }
    HRESULT put_Format(sa::IPQXAreaFormat* format) override { return writeObject(&AreaState::format, format); }
    // There is no put for the sections: a caller cannot replace the collection or set it to null,
    // which upholds the rule noted on the field.
    HRESULT get_Sections(sa::IPQXSections** sections) override { return readObject(&AreaState::sections, sections); }

private:
    friend com::ClassAccess;
    Area() = default;
    ~Area() override = default;

    // Being noexcept, this has to report a failure through its HRESULT.
    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
