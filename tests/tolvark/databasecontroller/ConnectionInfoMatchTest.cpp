// Tests of the log-on match the database controller lists, sets and copies connection
// informations by, each case under both strict values, and of the log-on part of SQL
// reachability. The connection informations and bags are the report server's own, served from its
// built library.
#include "tolvark/connectioninfomatch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using testsupport::variantOf;
using tolvark::connectioninfo::ConnectionsAllowSQL;
using tolvark::connectioninfo::MatchConnectionInfo;

using Entries = std::vector<std::pair<std::u16string, ComVariant>>;
using Info = ComPtr<sa::IPQXConnectionInfo>;

// Lists the two class ids that make() is asked for below. A helper that creates another class of
// the report server's library needs that class's id in this list too.
class ModelClasses : public testsupport::ServedClasses {
public:
    ModelClasses() : ServedClasses(REPORTSERVER_LIBRARY, {CLSID_ConnectionInfo, CLSID_PropertyBag}) {}
};

// The interface is named by the caller, as in make<sa::IPQXPropertyBag>(...), because nothing in
// the arguments lets it be deduced. Its iid goes into the call, so the pointer written through
// putVoid() is of the type the ComPtr holds.
template <typename I>
ComPtr<I> make(REFCLSID clsid)
{
    ComPtr<I> object;
    // An EXPECT and not an ASSERT: GoogleTest's fatal assertions return without a value, so they
    // compile only in functions that return void. A failure here is recorded and the helper
    // carries on.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK);
    return object;
}

ComPtr<sa::IPQXPropertyBag> bag(const Entries& entries)
{
    auto made = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    for (const auto& [name, value] : entries) {
        // The temporary ComBstr lives to the end of the full expression, so its string is valid
        // for the whole call.
        EXPECT_EQ(made->put_Value(ComBstr(name).get(), value.get()), S_OK);
    }
    return made;
}

// A connection information of that kind whose attributes are the entries; with a log-on bag when
// one is given.
Info info(LONG kind, const Entries& attributes, std::optional<Entries> logon = std::nullopt)
{
    auto made = make<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    const auto held = bag(attributes);
    // Tests whether a list was given, not whether it has entries. Entries{} gives an empty log-on
    // bag, while nullopt leaves QE_LogonProperties out altogether. The cases with a bag on one
    // side only depend on that difference: they expect a match when loose and none when strict.
    if (logon) {
        const auto nested = bag(*logon);
        // The nested bag goes in before put_Attributes is called, so the attributes are complete
        // whether the connection information keeps the bag it is handed or copies it.
        EXPECT_EQ(held->put_Value(ComBstr(u"QE_LogonProperties").get(), variantOf(nested.get()).get()), S_OK);
    }
    EXPECT_EQ(made->put_Attributes(held.get()), S_OK);
    return made;
}

// Differs from info(kind, {}), which carries an empty bag. Two kind-1 informations with empty bags
// match under both strict values, but one without a bag matches under neither.
Info withoutBag(LONG kind)
{
    Info made = info(kind, {});
    // info() has already set an empty bag, so it is replaced by null here.
    EXPECT_EQ(made->put_Attributes(nullptr), S_OK);
    return made;
}

ComVariant text(const char16_t* value)
{
    return variantOf(value);
}

// The base of the kind-1 cases, which mostly change one entry through with() so that a differing
// result comes from that entry alone. It is built before main, when no fixture exists yet, so it
// holds plain values; the COM objects are made from it inside the tests.
const Entries server{{u"Server Type", text(u"ODBC")},
                     {u"Server Name", text(u"Timbangan01")},
                     {u"Database Name", text(u"dbVurno")},
                     {u"Database DLL", text(u"pdvurno.dll")}};

// Takes the entries by value, so the shared server and kind5 lists stay as they are and the caller
// gets a changed copy. with(server, u"Server Name", ...) still has four entries, while with(kind5,
// u"QE_SQLDB", ...) grows from three to four.
Entries with(Entries entries, std::u16string_view name, ComVariant value)
{
    for (auto& [key, held] : entries) {
        // The name is compared exactly, case included; a name spelled in another case would be
        // appended as a further entry.
        if (key == name) {
            held = std::move(value);
            return entries;
        }
    }
    // Reached only when no key was equal, so value has not been moved from yet.
    entries.emplace_back(std::u16string(name), std::move(value));
    return entries;
}

// The database type and server description carry the same texts as Server Type and Server Name in
// server, the pairs that the cases of kind 1 against kind 5 compare.
const Entries kind5{{u"Database DLL", text(u"dbvurno.dll")},
                    {u"QE_DatabaseType", text(u"ODBC")},
                    {u"QE_ServerDescription", text(u"Timbangan01")}};

// GoogleTest builds a new fixture for each test and destroys it after the body has returned. The
// class registration is therefore there before the first make(), and the objects held by a test's
// locals are released before it goes.
class ConnectionInfoMatchTest : public ::testing::Test {
protected:
    ModelClasses classes_;
};

// Each row is one pair matched twice, and no row expects a strict match without a loose one. Empty
// and absent differ: an absent server name matches under both values, an empty one only when
// loose, and an empty URI is compared like any other text.
TEST_F(ConnectionInfoMatchTest, EachCaseUnderBothStrictValues)
{
    struct Case {
        const char* what;
        // The order counts. The p2 rule and the match of kind 1 against kind 5 are tried both ways
        // round, so that a rule applied to one side only would show.
        Info first, second;
        bool strict, loose;
    };
    // The library rule, traced: p2vurno.dll is read as pdvurno.dll and matches, p2gudang.dll
    // becomes pdgudang.dll and does not, and P2vurno.dll is left alone. Log-on values: Port as a
    // short 1433 and as a long 1433 match only when loose, and the text 1433 matches the long
    // under neither. Informations of different kinds do not match when strict.
    const Case cases[] = {
        // kind 1
        {"kind 1, the same texts in other case", info(1, server),
         info(1, {{u"Server Type", text(u"odbc")},
                  {u"Server Name", text(u"TIMBANGAN01")},
                  {u"Database Name", text(u"DBVURNO")},
                  {u"Database DLL", text(u"PDVURNO.DLL")}}),
         true, true},
        {"kind 1, attributes absent on one side", info(1, server), info(1, {}), true, true},
        {"kind 1, both without attributes", info(1, {}), info(1, {}), true, true},
        {"kind 1, an empty server name", info(1, server), info(1, with(server, u"Server Name", text(u""))), false,
         true},
        {"kind 1, an empty library", info(1, with(server, u"Database DLL", text(u""))), info(1, server), false, true},
        {"kind 1, another server", info(1, server), info(1, with(server, u"Server Name", text(u"Timbangan02"))), false,
         false},
        {"kind 1, another database", info(1, server), info(1, with(server, u"Database Name", text(u"dbLama"))), false,
         false},
        {"kind 1, p2 reads as pd", info(1, with(server, u"Database DLL", text(u"p2vurno.dll"))), info(1, server), true,
         true},
        {"kind 1, pd against p2", info(1, server), info(1, with(server, u"Database DLL", text(u"p2vurno.dll"))), true,
         true},
        {"kind 1, only a lower-case p2 is read as pd", info(1, with(server, u"Database DLL", text(u"P2vurno.dll"))),
         info(1, server), false, false},
        {"kind 1, p2 does not stand for another library", info(1, with(server, u"Database DLL", text(u"p2gudang.dll"))),
         info(1, server), false, false},
        {"kind 1, p2 is no rule for the server name", info(1, with(server, u"Server Name", text(u"p2x"))),
         info(1, with(server, u"Server Name", text(u"pdx"))), false, false},
        // kinds 2, 3 and 4
        {"kind 2, one URI in other case", info(2, {{u"URI", text(u"http://gudang/laporan")}}),
         info(2, {{u"URI", text(u"HTTP://Gudang/Laporan")}}), true, true},
        {"kind 2, another URI", info(2, {{u"URI", text(u"http://gudang/laporan")}}),
         info(2, {{u"URI", text(u"http://kantor/laporan")}}), false, false},
        {"kind 3, an empty URI is compared", info(3, {{u"URI", text(u"")}}), info(3, {{u"URI", text(u"x")}}), false,
         false},
        {"kind 3, an absent URI matches", info(3, {}), info(3, {{u"URI", text(u"x")}}), true, true},
        {"kind 4, URI by the library rule", info(4, {{u"URI", text(u"p2x")}, {u"Database DLL", text(u"a.dll")}}),
         info(4, {{u"URI", text(u"pdx")}, {u"Database DLL", text(u"A.DLL")}}), true, true},
        {"kind 4, another library", info(4, {{u"URI", text(u"x")}, {u"Database DLL", text(u"a.dll")}}),
         info(4, {{u"URI", text(u"x")}, {u"Database DLL", text(u"b.dll")}}), false, false},
        // kind 5
        {"kind 5, the same attributes", info(5, kind5), info(5, kind5), true, true},
        {"kind 5, an empty database type", info(5, with(kind5, u"QE_DatabaseType", text(u""))), info(5, kind5), true,
         true},
        {"kind 5, another database type", info(5, with(kind5, u"QE_DatabaseType", text(u"OLE DB"))), info(5, kind5),
         false, false},
        {"kind 5, an empty server description", info(5, kind5),
         info(5, with(kind5, u"QE_ServerDescription", text(u""))), true, true},
        {"kind 5, another server description", info(5, kind5),
         info(5, with(kind5, u"QE_ServerDescription", text(u"Timbangan02"))), false, false},
        {"kind 5, an empty library", info(5, with(kind5, u"Database DLL", text(u""))), info(5, kind5), false, true},
        // kind 5's log-on bags
        {"log-on bags with the same entries in any order",
         info(5, kind5, Entries{{u"Data Source", text(u"gudang")}, {u"Port", variantOf(LONG{1433})}}),
         info(5, kind5, Entries{{u"port", variantOf(LONG{1433})}, {u"data source", text(u"gudang")}}), true, true},
        {"log-on bags sharing some names, equal on them",
         info(5, kind5, Entries{{u"Data Source", text(u"gudang")}, {u"Port", variantOf(LONG{1433})}}),
         info(5, kind5, Entries{{u"Data Source", text(u"gudang")}, {u"Trusted", ComVariant(true)}}), false, true},
        {"log-on bags sharing a name, unequal on it", info(5, kind5, Entries{{u"Data Source", text(u"gudang")}}),
         info(5, kind5, Entries{{u"Data Source", text(u"kantor")}}), false, false},
        {"log-on values compared by type and value, not as texts", info(5, kind5, Entries{{u"Port", text(u"1433")}}),
         info(5, kind5, Entries{{u"Port", variantOf(LONG{1433})}}), false, false},
        {"log-on values of two numeric types", info(5, kind5, Entries{{u"Port", variantOf(short{1433})}}),
         info(5, kind5, Entries{{u"Port", variantOf(LONG{1433})}}), false, true},
        {"log-on bags sharing no name", info(5, kind5, Entries{{u"Data Source", text(u"gudang")}}),
         info(5, kind5, Entries{{u"Port", variantOf(LONG{1433})}}), false, true},
        {"no log-on bag on either side", info(5, kind5), info(5, kind5), true, true},
        {"a log-on bag on the first side only", info(5, kind5, Entries{}), info(5, kind5), false, true},
        {"a log-on bag on the second side only", info(5, kind5), info(5, kind5, Entries{}), false, true},
        // different kinds
        {"1 against 5 on the same server", info(1, server),
         info(5, {{u"QE_DatabaseType", text(u"odbc")}, {u"QE_ServerDescription", text(u"TIMBANGAN01")}}), false, true},
        {"5 against 1 on the same server",
         info(5, {{u"QE_DatabaseType", text(u"odbc")}, {u"QE_ServerDescription", text(u"TIMBANGAN01")}}),
         info(1, server), false, true},
        {"1 against 5 on another server", info(1, server),
         info(5, {{u"QE_DatabaseType", text(u"ODBC")}, {u"QE_ServerDescription", text(u"Timbangan02")}}), false, false},
        {"1 against 5 of another type", info(1, server),
         info(5, {{u"QE_DatabaseType", text(u"OLE DB")}, {u"QE_ServerDescription", text(u"Timbangan01")}}), false,
         false},
        {"1 against 5 with nothing to compare", info(1, {}), info(5, {}), false, true},
        {"1 against 2", info(1, server), info(2, {{u"URI", text(u"Timbangan01")}}), false, false},
        {"2 against 5", info(2, {}), info(5, {}), false, false},
        {"0 against 2", info(0, {}), info(2, {{u"URI", text(u"x")}}), false, true},
        {"1 against 0", info(1, server), info(0, server), false, true},
        {"two of kind 0", info(0, {}), info(0, {}), false, false},
        {"two of kind 6", info(6, {}), info(6, {}), false, false},
        // null
        {"a null first", Info(), info(1, {}), false, false},
        {"a null second", info(1, {}), Info(), false, false},
        {"a first without a bag", withoutBag(1), info(1, {}), false, false},
        {"a second without a bag", info(0, {}), withoutBag(2), false, false},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure in this pass. The checks are EXPECTs, so one failing
        // row does not hide those after it.
        SCOPED_TRACE(c.what);
        // The trace is the same for both calls, so the streamed word tells which strict value
        // failed. Info() yields a null pointer here, which is how the null rows reach the match.
        EXPECT_EQ(MatchConnectionInfo(c.first.get(), c.second.get(), true), c.strict) << "strict";
        EXPECT_EQ(MatchConnectionInfo(c.first.get(), c.second.get(), false), c.loose) << "loose";
    }
}

// The first connection's kind is judged first: 1, 2 and 3 allow SQL, 0, 4 and 6 do not, and 5
// depends on QE_SQLDB. Each later one must then match. A kind-5 table on the same server as a
// kind-1 table is refused, in line with the strict match; the loose one accepts that pair.
TEST_F(ConnectionInfoMatchTest, TheFirstTablesKindAndEveryLaterMatchDecideSQLReachability)
{
    const Info odbcServer = info(5, with(kind5, u"QE_SQLDB", ComVariant(true)));
    struct Case {
        const char* what;
        // In table order, since the first entry is the one whose kind decides. An empty Info
        // stands for a table that has no connection information.
        std::vector<Info> connections;
        bool allowed;
    };
    const Case cases[] = {
        {"no tables", {}, false},
        {"kind 0", {info(0, {})}, false},
        {"kind 1", {info(1, server)}, true},
        {"kind 2", {info(2, {})}, true},
        {"kind 3", {info(3, {})}, true},
        {"kind 4", {info(4, {})}, false},
        {"kind 5 that is an SQL database", {odbcServer}, true},
        {"kind 5 with QE_SQLDB a long 1", {info(5, with(kind5, u"QE_SQLDB", variantOf(LONG{1})))}, true},
        {"kind 5 that is not an SQL database", {info(5, with(kind5, u"QE_SQLDB", ComVariant(false)))}, false},
        {"kind 5 that does not say", {info(5, kind5)}, false},
        {"kind 6", {info(6, {})}, false},
        {"two tables on one server", {info(1, server), info(1, server)}, true},
        {"two tables on two servers",
         {info(1, server), info(1, with(server, u"Server Name", text(u"Timbangan02")))},
         false},
        {"a later table of another kind on the same server",
         {info(1, server),
          info(5, {{u"QE_DatabaseType", text(u"ODBC")}, {u"QE_ServerDescription", text(u"Timbangan01")}})},
         false},
        {"a later table that does not decide", {info(1, server), info(4, {})}, false},
        {"a later table without connection information", {info(1, server), Info()}, false},
        {"a first table without connection information", {Info(), info(1, server)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Borrowed pointers: the references stay with c.connections, which outlives the call.
        std::vector<sa::IPQXConnectionInfo*> connections;
        for (const Info& connection : c.connections) {
            // An empty Info is passed on as null and not skipped. Dropping it would turn the row
            // whose first table has none into a single kind-1 table, which is allowed.
            connections.push_back(connection.get());
        }
        EXPECT_EQ(ConnectionsAllowSQL(connections), c.allowed);
    }
}

}  // namespace
