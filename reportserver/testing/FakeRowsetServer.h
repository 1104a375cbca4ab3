// FakeRowsetServer: the report's data as a server would hand it out, as responders on a
// FakeRemoteAgent, for the rowset controller's tests, benchmarks and the client program. It holds
// n records (record i has the key first + i × step and, for each field asked for, a value made
// from the field's name and i) and groups (a group path's records and the totaller tree), and
// answers the requests for records (108), browsed values (137), totallers (145), a refresh (163),
// the SQL statement (169), the server cache (204, 249) and searches (138).
//
//     ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
//     FakeRowsetServer server(*agent, {.records = 250, .firstKey = 1, .keyStep = 1});
//     controller->put_RemoteAgent(agent->asAgent());
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"

namespace platform::reportserver {

class FakeRowsetServer {
public:
    struct Records {
        LONG records = 0;
        LONG firstKey = 1;
        LONG keyStep = 1;
        // Whether a reply holding the last record says how many there are (it always does when
        // asked for the total alone); a server that does not leaves the client to find the end.
        bool sendsTotal = true;
    };

    // Installs the responders on agent, which must outlive this object's use.
    FakeRowsetServer(FakeRemoteAgent& agent, Records records);
    ~FakeRowsetServer();
    FakeRowsetServer(const FakeRowsetServer&) = delete;
    FakeRowsetServer& operator=(const FakeRowsetServer&) = delete;

    // ---- Records, groups and request 108 (FakeRowsetServer.cpp) ----
    //
    // Record i (from 0) has the key first + i × step. A field asked for gets, in record i: the
    // key, for the record-key special field (type 0); i itself (VT_I4), for a field of a numeric
    // value kind (0 to 7); else the text "<name> <i>" (the field's name, a blank, i).
    //
    // 108 answers a rowset of the records of the request's group path whose keys lie above its
    // start key: one batch of the request's batch size (0 or less: all of them), or, for a range
    // (metadata holding the record key alone), key-only batches of that size up to the end key
    // (when not -1) and at most RecordCount records (when above 0). The reply that holds the
    // path's last record sets the total (so the rowset is complete); start key 0x7FFFFFFF
    // answers an empty rowset with the total alone. KeysConsecutive is set when step is 1. A
    // batch is built once and the same object is handed out again whenever it is asked for.

    // A group: a run of consecutive records, with child groups inside it. A group path selects a
    // group level by level, as the totaller does: a number is a child's index, a text a child's
    // name. The report level is every record.
    struct Group {
        std::u16string name;
        LONG first = 0;  // the index of its first record
        LONG count = 0;  // its records
        std::vector<Group> children;
    };
    struct Run {
        LONG first = 0;
        LONG count = 0;
    };

    void setGroups(std::vector<Group> groups);
    const std::vector<Group>& groups() const noexcept { return groups_; }
    // The group a path selects; null for the report level and for a path that selects none.
    const Group* findGroup(sa::IPQXGroupPath* path) const;
    // The records of a path (all for the report level); none for a path that selects no group.
    std::optional<Run> recordsOf(sa::IPQXGroupPath* path) const;
    const Records& records() const noexcept { return records_; }
    LONG keyOf(LONG i) const noexcept;
    // Sends answered, by request id.
    LONG requests(LONG id) const;

    // ---- Browsing, totallers, refresh, SQL and the cache: 137, 145, 163, 169, 204, 249
    // (FakeRowsetServerServices.cpp) ----

    // Request 145 answers the totaller node of the request's group path from the groups above: its
    // name, first key and count, with every group below it (so a node once fetched is filled all
    // the way down); the report level's numbers are those of every record.
    // The values request 137 hands out for the field of that name, in order; a field without a
    // list has one value per record, "<name> <i>".
    void setBrowseValues(std::u16string fieldName, std::vector<com::ComVariant> values);
    // What request 169 answers: the statement, and the second text asked for with option 1.
    void setSqlStatement(std::u16string statement, std::u16string secondText);
    // Whether the server's cache holds the report's data: set by 204, cleared by 163, told by 249.
    bool isCacheFilled() const noexcept { return cacheFilled_; }

    // ---- Searches: request 138 (FakeRowsetSearch.cpp) ----
    //
    // 138 answers the records of the request's group path whose keys lie above its start key and
    // that pass the predicate registered for the request's filter text, in one batch of at most the
    // request's batch size (0 or less: all of them); none passing: no batch. The same search asked
    // again from the same start key is answered with the batch built the first time. A filter text without
    // a predicate gets the failure status E_INVALIDARG. The reply never sets a total: a search
    // learns its end from a batch shorter than asked for. The predicate sees the record's index
    // (from 0, over every record) and its key.
    using SearchPredicate = std::function<bool(LONG index, LONG key)>;
    void setSearchFilter(std::u16string filterText, SearchPredicate predicate);

private:
    FakeRemoteAgent& agent_;
    Records records_;

    // ---- Records, groups and request 108 ----
    void installRecordResponders();
    // Counts one send of the id (every responder of the fake calls it).
    void countRequest(LONG id);
    com::ComPtr<IPQXResultInfo> answerRecords(IUnknown* request);
    // The batch of `count` records from record `first` with the fields of `signature`, built once.
    // What record i holds for one field asked for.
    struct FieldShape {
        enum class Kind { key, number, text } kind = Kind::text;
        std::u16string name;
    };
    com::ComPtr<sa::IPQXRecordBatch> batchOf(const std::vector<FieldShape>& fields, const std::string& signature,
                                             LONG first, LONG count);

    std::vector<Group> groups_;
    mutable std::mutex mutex_;  // guards the counts and the built batches
    std::map<LONG, LONG> requestCounts_;
    std::map<std::string, com::ComPtr<sa::IPQXRecordBatch>> builtBatches_;

    // ---- 137, 145, 163, 169, 204, 249 ----
    void installServiceResponders();
    com::ComPtr<IPQXResultInfo> answerBrowse(IUnknown* request);
    com::ComPtr<IPQXResultInfo> answerTotallers(IUnknown* request);
    com::ComPtr<sa::IPQXTotallerNode> totallerNodeOf(const std::u16string& name, LONG first, LONG count,
                                                     const std::vector<Group>& children, sa::IPQXGroupPath* path) const;
    com::ComPtr<IPQXResultInfo> answerSqlStatement(LONG option) const;
    std::map<std::u16string, std::vector<com::ComVariant>> browseValues_;
    std::u16string sqlStatement_ = u"SELECT *";
    std::u16string sqlSecondText_;
    std::atomic<bool> cacheFilled_{false};

    // ---- Searches: 138, and the record making it shares with 108 ----
    void installSearchResponders();
    com::ComPtr<IPQXResultInfo> answerSearch(IUnknown* request);
    // The fields of a request, and (appended to signature) a text naming them.
    std::vector<FieldShape> fieldShapesOf(sa::IPQXFields* fields, std::string& signature) const;
    com::ComPtr<sa::IPQXRecord> recordOf(const std::vector<FieldShape>& fields, LONG i) const;
    std::map<std::u16string, SearchPredicate> searchFilters_;  // guarded by mutex_
};

}  // namespace platform::reportserver
