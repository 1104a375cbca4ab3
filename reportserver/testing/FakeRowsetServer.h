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

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"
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

    // A group of the totaller tree: its name, its first record's key, its record count and its
    // child groups. Request 145 answers the node of the request's group path with every group below
    // it (so a node once fetched is filled all the way down).
    struct TotallerGroup {
        std::u16string name;
        LONG firstKey = -1;
        LONG records = 0;
        std::vector<TotallerGroup> children;
    };
    // The groups under the report level (whose own numbers are the records' first key and count).
    void setTotallerGroups(std::vector<TotallerGroup> groups);
    // The values request 137 hands out for the field of that name, in order; a field without a
    // list has one value per record, "<name> <i>".
    void setBrowseValues(std::u16string fieldName, std::vector<com::ComVariant> values);
    // What request 169 answers: the statement, and the second text asked for with option 1.
    void setSqlStatement(std::u16string statement, std::u16string secondText);
    // Whether the server's cache holds the report's data: set by 204, cleared by 163, told by 249.
    bool isCacheFilled() const noexcept { return cacheFilled_; }
    // Requests 137 answered so far.
    int browseRequests() const noexcept { return browseRequests_; }

private:
    FakeRemoteAgent& agent_;
    Records records_;

    // ---- Records, groups and request 108 ----
    void installRecordResponders();

    // ---- 137, 145, 163, 169, 204, 249 ----
    void installServiceResponders();
    com::ComPtr<IPQXResultInfo> answerBrowse(IUnknown* request);
    com::ComPtr<IPQXResultInfo> answerTotallers(IUnknown* request);
    com::ComPtr<IPQXResultInfo> answerSqlStatement(LONG option) const;
    std::vector<TotallerGroup> totallerGroups_;
    std::map<std::u16string, std::vector<com::ComVariant>> browseValues_;
    std::u16string sqlStatement_ = u"SELECT *";
    std::u16string sqlSecondText_;
    std::atomic<bool> cacheFilled_{false};
    std::atomic<int> browseRequests_{0};
};

}  // namespace platform::reportserver
