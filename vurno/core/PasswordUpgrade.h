// Replacing a password that an older version stored scrambled with a hash,
// once its user has logged in with it. Best effort: the login never waits on
// it or fails by it, and a value left scrambled is replaced at a later login.
#pragma once

#include <QString>

namespace platform::db {
class Connection;
}

namespace vurno {

// Stores the hash of `typed` for user `name` when the row still holds the
// scrambled value `stored` (a password changed meanwhile at another station is
// left alone). True when the hash was stored; false when the row changed or the
// write failed (another station holds the write lock past the busy timeout, a
// read-only file or folder). Never throws.
bool upgradeStoredPassword(platform::db::Connection& conn, const QString& name, const QString& stored,
                           const QString& typed);

}  // namespace vurno
