// DirectoryField: one field of a table in the connection directory as a stand-in: its name and
// its detail (value kind, length, description).
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Holds a directory field as a plain struct of values and puts a COM object around it. The state
// knows how to compare, describe, save and load itself; the class adds the COM properties, and
// each of them only names the state member it works on. ModelObject, which takes the state as a
// template argument, supplies the shared read and write helpers. A new member therefore needs its
// place in equals, save and load as well as an accessor pair and a dispatch line.
struct DirectoryFieldState {
    std::u16string name;
    LONG valueKind = 0;
    LONG length = 0;
    std::u16string description;

    // Strings and numbers are copied by value, so a copied state shares nothing with its source
    // and deep and shallow copies come out alike.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const DirectoryFieldState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class DirectoryField final : public ModelObject<DirectoryField, sa::IPQXDirectoryField, DirectoryFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DirectoryField, "DirectoryField Class", "ReportServer.DirectoryField", {}, "Both", {}, {}};

    static const com::DispatchTable<DirectoryField>& dispatchTable();

    HRESULT get_Name(BSTR* name) override { return readText(&DirectoryFieldState::name, name); }
    HRESULT put_Name(BSTR name) override { return writeText(&DirectoryFieldState::name, name); }
    HRESULT get_ValueKind(LONG* kind) override { return readValue(&DirectoryFieldState::valueKind, kind); }
    HRESULT put_ValueKind(LONG kind) override { return writeValue(&DirectoryFieldState::valueKind, kind); }
    HRESULT get_Length(LONG* length) override { return readValue(&DirectoryFieldState::length, length); }
    HRESULT put_Length(LONG length) override { return writeValue(&DirectoryFieldState::length, length); }
    HRESULT get_Description(BSTR* description) override
    {
        return readText(&DirectoryFieldState::description, description);
    }
    HRESULT put_Description(BSTR description) override
    {
        return writeText(&DirectoryFieldState::description, description);
    }

private:
    // Constructor and destructor are private, so other code can neither declare a DirectoryField
    // directly nor delete one.
    friend com::ClassAccess;
    DirectoryField() = default;
    ~DirectoryField() override = default;
};

}  // namespace platform::reportserver
