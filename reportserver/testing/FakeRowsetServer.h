// FakeRowsetServer: the report's data as a server would hand it out, as responders on a
// FakeRemoteAgent, for the rowset controller's tests, benchmarks and the client program. It holds
// n records (record i has the key first + i × step and, for each field asked for, a value made
// from the field's name and i) and groups (a group path's records and the totaller tree), and
// answers the requests for records (108), browsed values (137), totallers (145), a refresh (163),
// the SQL statement (169) and the server cache (204, 249).
//
//     ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
//     FakeRowsetServer server(*agent, {.records = 250, .firstKey = 1, .keyStep = 1});
//     controller->put_RemoteAgent(agent->asAgent());
#pragma once

#include "reportserver/testing/FakeRemoteAgent.h"

namespace platform::reportserver {

class FakeRowsetServer {
public:
    struct Records {
        LONG records = 0;
        LONG firstKey = 1;
        LONG keyStep = 1;
    };

    // Installs the responders on agent, which must outlive this object's use.
    FakeRowsetServer(FakeRemoteAgent& agent, Records records);
    ~FakeRowsetServer();
    FakeRowsetServer(const FakeRowsetServer&) = delete;
    FakeRowsetServer& operator=(const FakeRowsetServer&) = delete;

    // ---- Records, groups and request 108 (FakeRowsetServer.cpp) ----

    // ---- Browsing, totallers, refresh, SQL and the cache: 137, 145, 163, 169, 204, 249
    // (FakeRowsetServerServices.cpp) ----

private:
    FakeRemoteAgent& agent_;
    Records records_;

    // ---- Records, groups and request 108 ----
    void installRecordResponders();

    // ---- 137, 145, 163, 169, 204, 249 ----
    void installServiceResponders();
};

}  // namespace platform::reportserver
