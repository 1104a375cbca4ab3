// DatabaseField: a field of a table of the database model as a stand-in: its name, value kind,
// table alias, heading and whether a link may join on it.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct DatabaseFieldState {
    std::u16string name;
    LONG valueKind = 0;
    std::u16string tableAlias;
    std::u16string headingText;
    bool isLinkField = true;

    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const DatabaseFieldState& other, bool& equal) const;
    std::u16string text() const;
    // Each property as a child element of its name.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class DatabaseField final : public ModelObject<DatabaseField, sa::IPQXDatabaseField, DatabaseFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DatabaseField, "DatabaseField Class", "ReportServer.DatabaseField", {}, "Both", {}, {}};

    static const com::DispatchTable<DatabaseField>& dispatchTable();

    // A null BSTR for a field without a name, as the field interface promises.
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_ValueKind(LONG* valueKind) override;
    HRESULT put_ValueKind(LONG valueKind) override;
    HRESULT get_TableAlias(BSTR* alias) override;
    HRESULT put_TableAlias(BSTR alias) override;
    HRESULT get_HeadingText(BSTR* heading) override;
    HRESULT put_HeadingText(BSTR heading) override;
    HRESULT get_IsLinkField(VARIANT_BOOL* isLinkField) override;
    HRESULT put_IsLinkField(VARIANT_BOOL isLinkField) override;

private:
    friend com::ClassAccess;
    DatabaseField() = default;
    ~DatabaseField() override = default;
};

}  // namespace platform::reportserver
