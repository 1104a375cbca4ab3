// ConnectionInfo: one log-on of the data-definition model as a stand-in.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Holds the values of one log-on and declares the COM object that gives them out as properties.
// ConnectionInfoState carries the data together with its compare, text and XML operations;
// ConnectionInfo hands that type to ModelObject as a template argument and adds the accessors of
// the interface. A new state has kind 0, empty texts and no attributes object.
struct ConnectionInfoState {
    LONG kind = 0;
    std::u16string serverName;
    std::u16string databaseName;
    std::u16string userName;
    std::u16string password;
    // A pointer to a separate object: a member-by-member copy of the state leaves two states with
    // one bag, unlike the strings, which are copied by value.
    com::ComPtr<sa::IPQXPropertyBag> attributes;

    HRESULT detach(bool deep);
    // The HRESULT is apart from the answer, so a caller has to check it before using equal.
    HRESULT equals(const ConnectionInfoState& other, bool& equal) const;
    // The password stays out: texts end up in logs.
    std::u16string text() const;
    // Each property as a child element of its name.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ConnectionInfo final : public ModelObject<ConnectionInfo, sa::IPQXConnectionInfo, ConnectionInfoState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ConnectionInfo, "ConnectionInfo Class", "ReportServer.ConnectionInfo", {}, "Both", {}, {}};

    static const com::DispatchTable<ConnectionInfo>& dispatchTable();

    HRESULT get_Kind(LONG* kind) override;
    HRESULT put_Kind(LONG kind) override;
    HRESULT get_ServerName(BSTR* serverName) override;
    HRESULT put_ServerName(BSTR serverName) override;
    HRESULT get_DatabaseName(BSTR* databaseName) override;
    HRESULT put_DatabaseName(BSTR databaseName) override;
    HRESULT get_UserName(BSTR* userName) override;
    HRESULT put_UserName(BSTR userName) override;
    HRESULT get_Password(BSTR* password) override;
    HRESULT put_Password(BSTR password) override;
    HRESULT get_Attributes(sa::IPQXPropertyBag** attributes) override;
    HRESULT put_Attributes(sa::IPQXPropertyBag* attributes) override;

private:
    // Lets com::ClassAccess reach the private constructor, destructor and finalConstruct.
    friend com::ClassAccess;
    ConnectionInfo() = default;
    ~ConnectionInfo() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
