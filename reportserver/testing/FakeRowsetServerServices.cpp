#include "reportserver/testing/FakeRowsetServer.h"

namespace platform::reportserver {

void FakeRowsetServer::installServiceResponders() {}

}  // namespace platform::reportserver
