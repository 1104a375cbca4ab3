// ConnectionDirectory: the server's answer to a root fetch as a stand-in (the root items and the
// context of the browse), and the object that closes that browse on the server again.
// DirectoryContext: the context itself, the server's handle on one browse.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Pairs a directory of root items with the context of the browse that produced it, and defines
// that context as a COM class of its own. Each class keeps its data in a state struct and reaches
// it through ModelObject's helpers. The directory holds its context as a plain IDispatch, so it
// does not depend on the concrete context class. Its items can be read but not replaced by
// callers, while the context can be set.
struct ConnectionDirectoryState {
    com::ComPtr<sa::IPQXConnectionDirectoryItems> rootItems;
    // Null until put_Context is called, as neither construction nor loading sets it.
    com::ComPtr<IDispatch> context;

    // A deep copy clones the items; the context stays shared in both kinds of copy.
    HRESULT detach(bool deep);
    HRESULT equals(const ConnectionDirectoryState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ConnectionDirectory final
    : public ModelObject<ConnectionDirectory, sa::IPQXConnectionDirectory, ConnectionDirectoryState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ConnectionDirectory, "ConnectionDirectory Class", "ReportServer.ConnectionDirectory", {}, "Both", {}, {}};

    static const com::DispatchTable<ConnectionDirectory>& dispatchTable();

    HRESULT get_RootItems(sa::IPQXConnectionDirectoryItems** items) override
    {
        return readObject(&ConnectionDirectoryState::rootItems, items);
    }
    HRESULT get_Context(IDispatch** context) override
    {
        return readObject(&ConnectionDirectoryState::context, context);
    }
    HRESULT put_Context(IDispatch* context) override
    {
        return writeObject(&ConnectionDirectoryState::context, context);
    }

private:
    friend com::ClassAccess;
    ConnectionDirectory() = default;
    ~ConnectionDirectory() override = default;

    // Makes the empty items collection, so that a new directory has one before load or a caller
    // gets to it.
    HRESULT finalConstruct() noexcept override;
};

struct DirectoryContextState {
    std::u16string contextId;

    // Nothing has to be detached: the state's one field is a string, and copying it already yields
    // separate text.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const DirectoryContextState& other, bool& equal) const
    {
        // An exact comparison of the text, so ids that differ in case are different.
        equal = contextId == other.contextId;
        return S_OK;
    }
    std::u16string text() const { return u"context " + contextId; }
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class DirectoryContext final : public ModelObject<DirectoryContext, sa::IPQXDirectoryContext, DirectoryContextState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DirectoryContext, "DirectoryContext Class", "ReportServer.DirectoryContext", {}, "Both", {}, {}};

    static const com::DispatchTable<DirectoryContext>& dispatchTable();

    HRESULT get_ContextId(BSTR* id) override { return readText(&DirectoryContextState::contextId, id); }
    HRESULT put_ContextId(BSTR id) override { return writeText(&DirectoryContextState::contextId, id); }

private:
    friend com::ClassAccess;
    DirectoryContext() = default;
    ~DirectoryContext() override = default;
};

}  // namespace platform::reportserver
