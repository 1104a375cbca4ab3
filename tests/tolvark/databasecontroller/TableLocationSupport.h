// What the table-location and connection-information action tests share: connection informations
// made and read back as short texts, the controller's own class behind its interface, and the
// tables a logged send carried.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/databasecontroller.h"

namespace locationtest {

using databasemodel::ComPtr;
using platform::com::ComBstr;

// A connection information of kind 1 on server, with a database and a user.
inline ComPtr<sa::IPQXConnectionInfo> newConnection(std::u16string_view server, std::u16string_view database = u"db",
                                                    std::u16string_view user = u"u")
{
    ComPtr<sa::IPQXConnectionInfo> info = databasemodel::make<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    if (info) {
        info->put_Kind(1);
        info->put_ServerName(ComBstr(server).get());
        info->put_DatabaseName(ComBstr(database).get());
        info->put_UserName(ComBstr(user).get());
    }
    return info;
}

// "server/database/user", or "none" for no connection information.
inline std::string connectionText(sa::IPQXConnectionInfo* info)
{
    if (info == nullptr) {
        return "none";
    }
    ComBstr server;
    ComBstr database;
    ComBstr user;
    info->get_ServerName(server.receive());
    info->get_DatabaseName(database.receive());
    info->get_UserName(user.receive());
    return server.toUtf8() + "/" + database.toUtf8() + "/" + user.toUtf8();
}

inline ComPtr<sa::IPQXConnectionInfo> connectionOf(sa::IPQXTable* table)
{
    ComPtr<sa::IPQXConnectionInfo> info;
    if (table != nullptr) {
        table->get_ConnectionInfo(info.put());
    }
    return info;
}

inline std::string tableConnection(sa::IPQXTable* table)
{
    return connectionText(connectionOf(table).get());
}

// "alias:name@server/database/user" of a table.
inline std::string tableText(sa::IPQXTable* table)
{
    if (table == nullptr) {
        return "null";
    }
    return databasemodel::aliasOf(table) + ":" + databasemodel::nameOf(table) + "@" + tableConnection(table);
}

// The controller's class behind the interface the class table hands out.
inline tolvark::CDatabaseController& controllerClass(IPQXDatabaseController* controller)
{
    return *static_cast<tolvark::CDatabaseController*>(controller);
}

// The value of one entry of a property bag a send carried, or null.
inline const platform::reportserver::RequestValue* bagEntry(const platform::reportserver::RequestValue* bag,
                                                            std::string_view name)
{
    if (bag == nullptr) {
        return nullptr;
    }
    for (const platform::reportserver::NamedValue& entry : bag->entries) {
        if (entry.name == name) {
            return &entry.value;
        }
    }
    return nullptr;
}

// A table a send carried (a deep clone taken when it was sent), as tableText.
inline std::string sentTable(const platform::reportserver::RequestValue* value)
{
    if (value == nullptr || !value->clone) {
        return "absent";
    }
    ComPtr<sa::IPQXTable> table;
    value->clone->QueryInterface(sa::IPQXTable::iid, table.putVoid());
    return tableText(table.get());
}

// A connection information a send carried, as connectionText; "absent" when none was set.
inline std::string sentConnection(const platform::reportserver::RequestValue* value)
{
    if (value == nullptr || !value->clone) {
        return "absent";
    }
    ComPtr<sa::IPQXConnectionInfo> info;
    value->clone->QueryInterface(sa::IPQXConnectionInfo::iid, info.putVoid());
    return connectionText(info.get());
}

}  // namespace locationtest
