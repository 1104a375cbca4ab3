#include "reportserver/testing/FakeRowsetServer.h"

namespace platform::reportserver {

FakeRowsetServer::FakeRowsetServer(FakeRemoteAgent& agent, Records records) : agent_(agent), records_(records)
{
    installRecordResponders();
    installServiceResponders();
}

FakeRowsetServer::~FakeRowsetServer() = default;

void FakeRowsetServer::installRecordResponders() {}

}  // namespace platform::reportserver
