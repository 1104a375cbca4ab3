// What a Cursor holds: its session (kept open while the cursor lives) and the
// running statement lent to it.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Session.h"

namespace platform::db {

struct Cursor::Impl {
    Impl(std::shared_ptr<Session> s, Statement st) : session(std::move(s)), statement(std::move(st)) {}

    // Declared first so that it goes last: the statement belongs to the session.
    std::shared_ptr<Session> session;
    Statement statement;
    std::shared_ptr<const QStringList> names;
    bool onRow = false;
    bool ended = false;
};

}  // namespace platform::db
