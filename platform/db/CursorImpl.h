// What a Cursor holds: its session (kept open while the cursor lives), its own
// copy of the parameters (bound without copying) and the running statement.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Session.h"

#include <vector>

namespace platform::db {

struct Cursor::Impl {
    Impl(std::shared_ptr<Session> s, std::vector<Value> p, Statement st)
        : session(std::move(s)), params(std::move(p)), statement(std::move(st))
    {
    }

    // In this order so that the statement goes first, then what it points into.
    std::shared_ptr<Session> session;
    std::vector<Value> params;
    Statement statement;
    std::shared_ptr<const QStringList> names;
    bool onRow = false;
};

}  // namespace platform::db
