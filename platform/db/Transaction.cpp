// Write transactions: BEGIN IMMEDIATE takes the write lock up front, so two
// stations that read and then write queue up instead of failing half-way.
#include "platform/db/Connection.h"
#include "platform/db/Session.h"

namespace platform::db {

namespace {

void run(Session& s, const QString& sql)
{
    s.statement(sql).execute({});
}

}  // namespace

Transaction::Transaction(Connection& conn) : conn_(conn)
{
    Session& s = conn_.session();
    if (s.inTransaction())
        throw VbError(err::Failed, QStringLiteral("A transaction is already open on this connection; "
                                                  "transactions do not nest."));
    run(s, QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        Session& s = conn_.session();
        // SQLite may have rolled back by itself already (a full disk, say).
        if (s.inTransaction())
            run(s, QStringLiteral("ROLLBACK"));
    } catch (...) {
        // A destructor must not throw; an open transaction still ends when
        // the connection closes.
    }
}

void Transaction::commit()
{
    if (done_)
        throw VbError(err::Failed, QStringLiteral("The transaction has already been committed."));
    // On failure (another station still reading past the busy timeout) the
    // transaction stays open, and the destructor rolls it back.
    run(conn_.session(), QStringLiteral("COMMIT"));
    done_ = true;
}

}  // namespace platform::db
