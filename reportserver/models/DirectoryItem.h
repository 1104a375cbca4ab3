// The nodes of the connection directory as stand-ins: a plain directory item (a folder), a
// connection item (how it logs on, and its tables once fetched) and a table item (its fields).
// All three carry the same core, written once in DirectoryItemFrame: a name, a kind, the children
// with the two flags that say whether they are known, and the named properties the item answers
// through IPQXModelObject.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/models/DirectoryItemProperties.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct DirectoryItemCore {
    std::u16string name;
    LONG kind = 0;
    VARIANT_BOOL childrenFetched = VARIANT_FALSE;
    VARIANT_BOOL isLeaf = VARIANT_FALSE;
    com::ComPtr<sa::IPQXConnectionDirectoryItems> children;
    com::ComPtr<DirectoryItemProperties> properties;

    // A new empty child list and property collection, for an item that is not a clone's target.
    HRESULT makeParts();
    HRESULT detach(bool deep);
    HRESULT equals(const DirectoryItemCore& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The property collection's interface shares the item's dispatch table.
template <typename Derived>
using ModelObjectFace = com::DispatchImpl<Derived, sa::IPQXModelObject>;

template <typename Derived, typename Interface, typename State>
class DirectoryItemFrame : public ModelObject<Derived, Interface, State, ModelObjectFace<Derived>> {
public:
    HRESULT get_Name(BSTR* name) override { return this->readText(of(&DirectoryItemCore::name), name); }
    HRESULT put_Name(BSTR name) override { return this->writeText(of(&DirectoryItemCore::name), name); }
    HRESULT get_Kind(LONG* kind) override { return this->readValue(of(&DirectoryItemCore::kind), kind); }
    HRESULT put_Kind(LONG kind) override { return this->writeValue(of(&DirectoryItemCore::kind), kind); }
    HRESULT get_Children(sa::IPQXConnectionDirectoryItems** children) override
    {
        return this->readObject(of(&DirectoryItemCore::children), children);
    }
    HRESULT get_ChildrenFetched(VARIANT_BOOL* fetched) override
    {
        return this->readValue(of(&DirectoryItemCore::childrenFetched), fetched);
    }
    HRESULT put_ChildrenFetched(VARIANT_BOOL fetched) override
    {
        return this->writeValue(of(&DirectoryItemCore::childrenFetched), fetched);
    }
    HRESULT get_IsLeaf(VARIANT_BOOL* leaf) override { return this->readValue(of(&DirectoryItemCore::isLeaf), leaf); }
    HRESULT put_IsLeaf(VARIANT_BOOL leaf) override { return this->writeValue(of(&DirectoryItemCore::isLeaf), leaf); }
    // IPQXModelObject: the held collection itself.
    HRESULT get_Properties(sa::IPQXPropertyCollection** properties) override
    {
        if (properties == nullptr) {
            return E_POINTER;
        }
        return this->locked([&](const State& state) {
            *properties = state.properties.get();
            if (*properties != nullptr) {
                (*properties)->AddRef();
            }
            return S_OK;
        });
    }

protected:
    // A member of the shared core as a member of this item's state, for the frame's accessors.
    template <typename T>
    static constexpr T State::*of(T DirectoryItemCore::*member) noexcept
    {
        return member;
    }

    // The lines every item's dispatch table opens with, after the model object's own.
    template <typename... Lines>
    static com::DispatchTable<Derived> itemTable(const Lines&... own)
    {
        using D = Derived;
        return ModelObject<Derived, Interface, State, ModelObjectFace<Derived>>::modelTable(
            com::property(u"Name", 1, &D::get_Name, &D::put_Name),
            com::property(u"Kind", 2, &D::get_Kind, &D::put_Kind), com::property(u"Children", 3, &D::get_Children),
            com::property(u"ChildrenFetched", 4, &D::get_ChildrenFetched, &D::put_ChildrenFetched),
            com::property(u"IsLeaf", 5, &D::get_IsLeaf, &D::put_IsLeaf),
            com::property(u"Properties", 6, &D::get_Properties), own...);
    }

    HRESULT finalConstruct() noexcept override
    {
        if (this->isCloneTarget()) {
            return S_OK;  // the clone's copy brings its own
        }
        State made;
        if (HRESULT hr = made.makeParts(); FAILED(hr)) {
            return hr;
        }
        this->locked([&](State& state) { std::swap(state, made); });
        return S_OK;
    }
};

struct DirectoryItemState : DirectoryItemCore {};

class DirectoryItem final
    : public DirectoryItemFrame<DirectoryItem, sa::IPQXConnectionDirectoryItem, DirectoryItemState> {
public:
    static constexpr com::ClassRegistration registration{CLSID_ConnectionDirectoryItem,
                                                         "ConnectionDirectoryItem Class",
                                                         "ReportServer.ConnectionDirectoryItem",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<DirectoryItem>& dispatchTable();

private:
    friend com::ClassAccess;
    DirectoryItem() = default;
    ~DirectoryItem() override = default;
};

struct ConnectionItemState : DirectoryItemCore {
    com::ComPtr<sa::IPQXConnectionInfo> detail;
    com::ComPtr<sa::IPQXConnectionTables> tables;

    HRESULT makeParts();
    HRESULT detach(bool deep);
    HRESULT equals(const ConnectionItemState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ConnectionItem final : public DirectoryItemFrame<ConnectionItem, sa::IPQXConnectionItem, ConnectionItemState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ConnectionItem, "ConnectionItem Class", "ReportServer.ConnectionItem", {}, "Both", {}, {}};

    static const com::DispatchTable<ConnectionItem>& dispatchTable();

    HRESULT get_ConnectionDetail(sa::IPQXConnectionInfo** detail) override;
    HRESULT put_ConnectionDetail(sa::IPQXConnectionInfo* detail) override;
    // Null until the tables were fetched, or after a put of null.
    HRESULT get_Tables(sa::IPQXConnectionTables** tables) override;
    HRESULT put_Tables(sa::IPQXConnectionTables* tables) override;

private:
    friend com::ClassAccess;
    ConnectionItem() = default;
    ~ConnectionItem() override = default;
};

struct TableItemState : DirectoryItemCore {
    com::ComPtr<sa::IPQXDirectoryFields> fields;

    HRESULT makeParts();
    HRESULT detach(bool deep);
    HRESULT equals(const TableItemState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class TableItem final : public DirectoryItemFrame<TableItem, sa::IPQXTableItem, TableItemState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ConnectionTableItem, "ConnectionTableItem Class", "ReportServer.ConnectionTableItem", {}, "Both", {}, {}};

    static const com::DispatchTable<TableItem>& dispatchTable();

    HRESULT get_Fields(sa::IPQXDirectoryFields** fields) override;

private:
    friend com::ClassAccess;
    TableItem() = default;
    ~TableItem() override = default;
};

}  // namespace platform::reportserver
