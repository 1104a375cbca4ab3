// TableLink: a link between two tables of the database model as a stand-in: the two aliases, the
// join type and the field names that join them.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"

namespace platform::reportserver {

struct TableLinkState {
    std::u16string sourceTableAlias;
    std::u16string targetTableAlias;
    LONG joinType = 0;
    com::ComPtr<sa::IPQXStrings> sourceFieldNames;  // never null once the link is made
    com::ComPtr<sa::IPQXStrings> targetFieldNames;  // never null once the link is made

    HRESULT detach(bool deep);
    HRESULT equals(const TableLinkState& other, bool& equal) const;
    std::u16string text() const;
    // The aliases and the join type as child elements of their names, the name lists as object
    // elements.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class TableLink final : public ModelObject<TableLink, sa::IPQXTableLink, TableLinkState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TableLink, "TableLink Class", "ReportServer.TableLink", {}, "Both", {}, {}};

    static const com::DispatchTable<TableLink>& dispatchTable();

    HRESULT get_SourceTableAlias(BSTR* alias) override;
    HRESULT put_SourceTableAlias(BSTR alias) override;
    HRESULT get_TargetTableAlias(BSTR* alias) override;
    HRESULT put_TargetTableAlias(BSTR alias) override;
    HRESULT get_JoinType(LONG* joinType) override;
    HRESULT put_JoinType(LONG joinType) override;
    HRESULT get_SourceFieldNames(sa::IPQXStrings** names) override;
    HRESULT put_SourceFieldNames(sa::IPQXStrings* names) override;
    HRESULT get_TargetFieldNames(sa::IPQXStrings** names) override;
    HRESULT put_TargetFieldNames(sa::IPQXStrings* names) override;

private:
    friend com::ClassAccess;
    TableLink() = default;
    ~TableLink() override = default;

    HRESULT finalConstruct() noexcept override;
    HRESULT readNames(com::ComPtr<sa::IPQXStrings> TableLinkState::*list, sa::IPQXStrings** names) const;
    HRESULT writeNames(com::ComPtr<sa::IPQXStrings> TableLinkState::*list, sa::IPQXStrings* names);
};

}  // namespace platform::reportserver
