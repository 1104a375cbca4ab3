// FakeDirectoryServer: a server's connection directory as responders on a FakeRemoteAgent, for
// the directory manager's tests and the client program. Two roots, three connections under each,
// three tables in each connection and four fields in each table. It answers the root fetch (101),
// children (135), tables (176), table detail (177), properties (195) and the close of a browse
// (136), and can be told to answer only some property names or to fail the next answer to a
// request.
//
//     ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
//     FakeDirectoryServer server(*agent);
//     server.answerOnlyProperties({u"Description"});   // other names end the answer, which fails
//     manager->put_RemoteAgent(agent->asAgent());
//
// Names: roots "Root1", "Root2"; connections "Root1.Conn1"...; tables "Root1.Conn1.Table1"...;
// fields "Field1" ... "Field4". Tables come with field names only; their detail (value kind,
// length, description) comes with 177. A property P of item N has the text "P of N".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "reportserver/testing/FakeRemoteAgent.h"

namespace platform::reportserver {

class FakeDirectoryServer {
public:
    static constexpr LONG rootCount = 2;
    static constexpr LONG connectionsPerRoot = 3;
    static constexpr LONG tablesPerConnection = 3;
    static constexpr LONG fieldsPerTable = 4;
    // The context the browse's every answer and request carries.
    static constexpr std::u16string_view contextId = u"browse-1";

    // Installs the responders on agent. The responders share their state with this object, so they
    // may run on the agent's thread after it is gone.
    explicit FakeDirectoryServer(FakeRemoteAgent& agent);

    // The property names the server knows, in place of every name: an asked name it does not know
    // ends the answer there, and the answer's status is E_FAIL.
    void answerOnlyProperties(std::vector<std::u16string> names);
    // The next answer to the request fails with status (its reply left out).
    void failNext(LONG id, HRESULT status);
    // The last result handed out for the request (empty before the first).
    com::ComPtr<IPQXResultInfo> lastResult(LONG id) const;
    // The context ids of the closes (136) received, in order.
    std::vector<std::u16string> closedContexts() const;

    // The value kind, length and description of field n (1-based) of any table, as 177 gives them.
    static LONG fieldValueKind(LONG n) noexcept;
    static LONG fieldLength(LONG n) noexcept;
    static std::u16string fieldDescription(std::u16string_view table, LONG n);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform::reportserver
