// Table: a table of the database model as a stand-in: its alias, name, log-on and fields. A table
// set up as parameterized (ITableSetup) carries parameter fields as well and then answers the two
// interfaces of such tables; a clone or copy of it is one too.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/TablesInterfaces.h"

namespace platform::reportserver {

struct TableState {
    std::u16string alias;
    std::u16string name;
    com::ComPtr<sa::IPQXConnectionInfo> connectionInfo;
    com::ComPtr<sa::IPQXFields> fields;  // never null once the table is made
    bool parameterized = false;
    com::ComPtr<sa::IPQXFields> parameterFields;  // never null once the table is made

    HRESULT detach(bool deep);
    HRESULT equals(const TableState& other, bool& equal) const;
    std::u16string text() const;
    // The texts and the flag as child elements of their names, the log-on and the two field
    // collections as object elements.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Table final : public ModelObject<Table, sa::IPQXTable, TableState, com::WithoutErrorInfo<ITableSetup>> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Table, "Table Class", "ReportServer.Table", {}, "Both", {}, {}};

    static const com::DispatchTable<Table>& dispatchTable();

    HRESULT get_Alias(BSTR* alias) override;
    HRESULT put_Alias(BSTR alias) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_ConnectionInfo(sa::IPQXConnectionInfo** info) override;
    HRESULT put_ConnectionInfo(sa::IPQXConnectionInfo* info) override;
    HRESULT get_Fields(sa::IPQXFields** fields) override;
    // IPQXParameterTable's member, reached through that interface (and by name late-bound).
    HRESULT get_ParameterFields(sa::IPQXFields** fields);

    // ITableSetup
    void setParameterized(bool parameterized) noexcept override;

private:
    // A further interface of this table, answered only while the table is parameterized. It is
    // part of the table: its IUnknown and IDispatch are the table's.
    template <typename Interface>
    class Face : public Interface {
    public:
        explicit Face(Table& owner) noexcept : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetTypeInfoCount(UINT* count) override;
        HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override;
        HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* dispIds) override;
        HRESULT Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argumentError) override;

    protected:
        Table& owner_;
    };
    class ParameterFace final : public Face<sa::IPQXParameterTable> {
    public:
        using Face::Face;
        HRESULT get_ParameterFields(sa::IPQXFields** fields) override;
    };
    using CommandFace = Face<sa::IPQXCommandTable>;

    friend com::ClassAccess;
    Table() = default;
    ~Table() override = default;

    HRESULT finalConstruct() noexcept override;
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override;

    ParameterFace parameterFace_{*this};
    CommandFace commandFace_{*this};
};

}  // namespace platform::reportserver
