// Section: a section of the report-definition model as a stand-in: its name, kind, height, width,
// format and report objects.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Describes a section as four plain values and two reference-counted objects, and exposes them
// through a ModelObject-based COM class. The accessors name a state field by member pointer and
// leave the reading or writing to the helper for its type: text, value or object. Copying the
// struct copies the two pointers and not the objects behind them, so detach must follow where a
// copy is to be independent.
struct SectionState {
    std::u16string name;
    LONG kind = 0;
    LONG height = 0;
    LONG width = 0;
    // Shared by copies of the state until detach(true) gives this one its own clone.
    com::ComPtr<sa::IPQXSectionFormat> format;
    com::ComPtr<sa::IPQXReportObjects> reportObjects;  // never null once the section is made

    // With false it changes nothing; with true it can fail, so the result has to be checked before
    // the copy is used.
    HRESULT detach(bool deep);
    HRESULT equals(const SectionState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Section final : public ModelObject<Section, sa::IPQXSection, SectionState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Section, "Section Class", "ReportServer.Section", {}, "Both", {}, {}};

    static const com::DispatchTable<Section>& dispatchTable();

    HRESULT get_Name(BSTR* name) override { return readText(&SectionState::name, name); }
    HRESULT put_Name(BSTR name) override { return writeText(&SectionState::name, name); }
    HRESULT get_Kind(LONG* kind) override { return readValue(&SectionState::kind, kind); }
    // The number goes to the helper without a range check here, as do height and width.
    HRESULT put_Kind(LONG kind) override { return writeValue(&SectionState::kind, kind); }
    HRESULT get_Height(LONG* height) override { return readValue(&SectionState::height, height); }
    HRESULT put_Height(LONG height) override { return writeValue(&SectionState::height, height); }
    HRESULT get_Width(LONG* width) override { return readValue(&SectionState::width, width); }
    HRESULT put_Width(LONG width) override { return writeValue(&SectionState::width, width); }
    HRESULT get_Format(sa::IPQXSectionFormat** format) override { return readObject(&SectionState::format, format); }
    HRESULT put_Format(sa::IPQXSectionFormat* format) override { return writeObject(&SectionState::format, format); }
    // The property has no put counterpart, which helps keep the collection from being replaced by
    // null.
    HRESULT get_ReportObjects(sa::IPQXReportObjects** objects) override;

private:
    friend com::ClassAccess;
    Section() = default;
    ~Section() override = default;

    // Fills in the format and the object collection, which the defaulted constructor leaves null;
    // it can report a failure where a constructor cannot return one.
    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
