// What the tests of the database controller's log-ons share: a host that offers the controllers its
// flags service through a site, connection informations built from a kind, attributes and
// credentials, the server's reply to a log-on query, and connection informations read back as short
// texts ("1:S1/u").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Site.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/hostservice_interfaces.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/HostSite.h"

namespace conninfotest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

using Entries = std::vector<std::pair<std::u16string, ComVariant>>;
using Info = ComPtr<sa::IPQXConnectionInfo>;

// The host and its flag (tests/support/HostSite.h).
using testsupport::HostSite;
using testsupport::serverListsFlag;

template <typename I>
ComPtr<I> create(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK);
    return object;
}

inline ComPtr<sa::IPQXPropertyBag> bagOf(const Entries& entries)
{
    auto bag = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    for (const auto& [name, value] : entries) {
        EXPECT_EQ(bag->put_Value(ComBstr(name).get(), value.get()), S_OK);
    }
    return bag;
}

// A kind-1 log-on's attributes: the one server type, the server and database named.
inline Entries onServer(std::u16string_view server, std::u16string_view database = u"dbVurno")
{
    return {{u"Server Type", testsupport::variantOf(u"ODBC")},
            {u"Server Name", testsupport::variantOf(server)},
            {u"Database Name", testsupport::variantOf(database)},
            {u"Database DLL", testsupport::variantOf(u"pdodbc.dll")}};
}

inline Info info(LONG kind, const Entries& attributes, std::u16string_view userName = {},
                 std::u16string_view password = {})
{
    auto made = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    EXPECT_EQ(made->put_Attributes(bagOf(attributes).get()), S_OK);
    EXPECT_EQ(made->put_UserName(ComBstr(userName).get()), S_OK);
    EXPECT_EQ(made->put_Password(ComBstr(password).get()), S_OK);
    return made;
}

inline ComPtr<sa::IPQXConnectionInfos> infosOf(const std::vector<Info>& items)
{
    auto all = create<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    for (const Info& item : items) {
        EXPECT_EQ(all->Add(item.get()), S_OK);
    }
    return all;
}

// The server's answer to a log-on query: a bag whose "ConnInfos" holds the items.
inline ComPtr<IPQXResultInfo> logOnReply(const std::vector<Info>& items)
{
    const auto infos = infosOf(items);
    const auto bag = bagOf({{u"ConnInfos", testsupport::variantOf(infos.get())}});
    return platform::reportserver::FakeRemoteAgent::makeResult(S_OK, bag.get());
}

// "kind:where/user:password": where is the server name, the URI or the server description.
inline std::string describe(sa::IPQXConnectionInfo* item)
{
    if (item == nullptr) {
        return "none";
    }
    LONG kind = -1;
    ComBstr user;
    ComBstr password;
    ComPtr<sa::IPQXPropertyBag> attributes;
    item->get_Kind(&kind);
    item->get_UserName(user.receive());
    item->get_Password(password.receive());
    item->get_Attributes(attributes.put());
    std::string where;
    for (const char16_t* name : {u"Server Name", u"URI", u"QE_ServerDescription"}) {
        ComVariant value;
        if (attributes && attributes->get_Value(ComBstr(name).get(), value.receive()) == S_OK &&
            value.type() == VT_BSTR) {
            where = ComBstr(platform::com::bstrView(value.get().bstrVal)).toUtf8();
            break;
        }
    }
    return std::to_string(kind) + ":" + where + "/" + user.toUtf8() + ":" + password.toUtf8();
}

// Each item described, joined by ",".
inline std::string describe(sa::IPQXConnectionInfos* items)
{
    if (items == nullptr) {
        return "null";
    }
    LONG count = 0;
    EXPECT_EQ(items->get_Count(&count), S_OK);
    std::string all;
    for (LONG i = 0; i < count; ++i) {
        Info item;
        EXPECT_EQ(items->get_Item(i, item.put()), S_OK);
        all += (i > 0 ? "," : "") + describe(item.get());
    }
    return all;
}

}  // namespace conninfotest
