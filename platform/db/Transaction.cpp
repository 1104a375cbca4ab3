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
    s.setInTransaction(true);
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        Session& s = conn_.session();
        s.setInTransaction(false);
        // SQLite may already have rolled back by itself (a full disk, say);
        // then ROLLBACK fails, and there is nothing left to undo.
        run(s, QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (done_)
        throw VbError(err::Failed, QStringLiteral("The transaction has already been committed."));
    Session& s = conn_.session();
    // On failure (a reader still holding the file past the busy timeout) the
    // transaction stays open and the destructor rolls it back.
    run(s, QStringLiteral("COMMIT"));
    done_ = true;
    s.setInTransaction(false);
}

}  // namespace platform::db
