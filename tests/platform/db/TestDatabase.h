// Shared pieces of the database tests: a temporary folder per test, a direct
// SQLite reader that bypasses the layer, and readable printing of values.
#pragma once

#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <ostream>

namespace platform::db {

void PrintTo(const Value& v, std::ostream* os);

namespace testing_support {

// The first column of the first row of `sql`, read with SQLite's own API
// (no layer in between), as text; "<null>" for NULL, "<no row>" for none.
std::string rawText(const QString& path, const char* sql);

// Runs `sql` (several statements allowed) with SQLite's own API.
void rawExec(const QString& path, const char* sql);

// Sets the busy timeout for connections opened in its scope.
class BusyTimeout {
public:
    explicit BusyTimeout(int ms) { Connection::setBusyTimeoutForTests(ms); }
    ~BusyTimeout() { Connection::setBusyTimeoutForTests(5000); }
    BusyTimeout(const BusyTimeout&) = delete;
    BusyTimeout& operator=(const BusyTimeout&) = delete;
};

// A fresh folder per test, and a database in it with a small schema:
// a master table, a detail table referring to it with RESTRICT, and a log.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString pathOf(const QString& name) const { return dir_.filePath(name); }
    // Creates `name` with the schema and returns its path.
    QString makeDatabase(const QString& name = QStringLiteral("station.db"));

    QTemporaryDir dir_;
};

// Expects `body` to throw VbError with `number` and returns its description.
template <class F>
QString expectVbError(int number, F&& body)
{
    try {
        body();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), number) << e.description().toStdString();
        return e.description();
    }
    ADD_FAILURE() << "no VbError thrown (expected " << number << ")";
    return {};
}

}  // namespace testing_support
}  // namespace platform::db
