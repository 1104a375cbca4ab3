// The database controller's refusals: each bad argument fails with its code and its text (inserts
// filled in, in the controller's unit), and sends nothing, files nothing, fires nothing and leaves
// the local copy as it was. Also the controller without a remote agent.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"

namespace databasetest {
namespace {

struct Refusal {
    const char* what;
    std::function<HRESULT()> run;
    HRESULT hr;
    std::u16string description;  // empty: the system text of hr
};

class DatabaseControllerRefusal : public DatabaseControllerTest {
protected:
    void SetUp() override
    {
        DatabaseControllerTest::SetUp();
        // A link between A and B, and a table whose alias is in use though it holds a full stop.
        addLocalLink(newLink(u"A", u"B", {u"ID"}, {u"ID"}));
        ASSERT_EQ(tablesOf(database_.get())->Add(newTable(u"X.Y", {{u"ID", wholeNumber}}).get()), S_OK);
        agent_->clearLog();
    }

    ComPtr<sa::IPQXTable> local(LONG index) const { return tableAt(database_.get(), index); }

    void expectRefused(const Refusal& c)
    {
        SCOPED_TRACE(c.what);
        const std::size_t unitsBefore = undoable();
        const long eventsBefore = sink_->count();
        EXPECT_EQ(c.run(), c.hr);
        const Reported reported = takeReported();
        EXPECT_EQ(reported.hr, c.hr);
        EXPECT_EQ(reported.description,
                  c.description.empty() ? sa_error::GetSystemMessage(LANGIDFROMLCID(1024), c.hr) : c.description);
        EXPECT_EQ(reported.sourceFile, unit);
        EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{}) << "nothing is sent";
        EXPECT_EQ(agent_->callCount(AgentOperation::ExecuteForward), 0u);
        EXPECT_EQ(sink_->count(), eventsBefore) << "no event for a refused change";
        EXPECT_EQ(undoable(), unitsBefore);
        EXPECT_EQ(tables(), "A,B,X.Y");
        EXPECT_EQ(links(true), "A-B(ID=ID)/j0");
    }
};

TEST_F(DatabaseControllerRefusal, AddTableRefusesANamelessTableAnAliasInUseInAnyCaseAndBadRelatedLinks)
{
    const Refusal refusals[] = {
        {"no name",
         [this] {
             return addTable(newTable(u"C", {{u"ID", wholeNumber}}, u"").get());
         },
         qxErrInvalidTable, u"The table name is missing."},
        // A table whose name is empty and whose alias is in use: the name is checked first.
        {"no name, alias in use", [this] { return addTable(newTable(u"B", {}, u"").get()); }, qxErrInvalidTable,
         u"The table name is missing."},
        {"alias in use",
         [this] {
             return addTable(newTable(u"B", {{u"ID", wholeNumber}}).get());
         },
         qxErrTableAliasAlreadyExists, u"Table with the alias \"B\" already exists."},
        {"alias in use in other case",
         [this] {
             return addTable(newTable(u"b", {{u"ID", wholeNumber}}).get());
         },
         qxErrTableAliasAlreadyExists, u"Table with the alias \"b\" already exists."},
        {"related links given as a number",
         [this] {
             return addTable(newTable(u"C", {{u"ID", wholeNumber}}).get(), testsupport::variantOf(LONG{3}));
         },
         E_INVALIDARG, u""},
        {"related links given as a table",
         [this] {
             const ComPtr<sa::IPQXTable> other = newTable(u"D", {});
             return addTable(newTable(u"C", {{u"ID", wholeNumber}}).get(), object(other.get()));
         },
         E_INVALIDARG, u""},
    };
    for (const Refusal& c : refusals) {
        expectRefused(c);
    }
}

TEST_F(DatabaseControllerRefusal, ModifyTableAliasChecksEmptyThenInUseThenCharactersThenTheTable)
{
    const Refusal refusals[] = {
        {"empty", [this] { return modifyTableAlias(local(0).get(), u""); }, qxErrInvalidTableAlias,
         u"Table alias cannot be empty."},
        {"in use, before its full stop counts", [this] { return modifyTableAlias(local(0).get(), u"x.y"); },
         qxErrTableAliasAlreadyExists, u"Table with the alias \"x.y\" already exists."},
        {"a full stop", [this] { return modifyTableAlias(local(0).get(), u"A.1"); }, qxErrInvalidTableAlias,
         u"A character in the table alias is not valid."},
        {"a grave accent", [this] { return modifyTableAlias(local(0).get(), u"`A"); }, qxErrInvalidTableAlias,
         u"A character in the table alias is not valid."},
        {"a backslash", [this] { return modifyTableAlias(local(0).get(), u"A\\"); }, qxErrInvalidTableAlias,
         u"A character in the table alias is not valid."},
        {"a table not in the copy", [this] { return modifyTableAlias(newTable(u"Z", {}).get(), u"Zed"); },
         qxErrTableNotFound, u"The table Z does not exist in the document."},
    };
    for (const Refusal& c : refusals) {
        expectRefused(c);
    }
}

TEST_F(DatabaseControllerRefusal, ModifyFieldHeadingNeedsAnAliasATableAndTheField)
{
    const Refusal refusals[] = {
        {"no table alias", [this] { return modifyFieldHeading(newField(u"", {u"ID"}).get(), u"Key"); },
         qxErrInvalidTableAlias, u"Table alias cannot be empty."},
        {"a table not in the copy", [this] { return modifyFieldHeading(newField(u"Z", {u"ID"}).get(), u"Key"); },
         qxErrTableNotFound, u"The table Z does not exist in the document."},
        {"a field not in the table", [this] { return modifyFieldHeading(newField(u"A", {u"Qty"}).get(), u"Key"); },
         qxErrFieldNotFound, u"Database Field Not Found"},
    };
    for (const Refusal& c : refusals) {
        expectRefused(c);
    }
}

TEST_F(DatabaseControllerRefusal, LinksAreValidatedBeforeAnythingIsSent)
{
    const auto add = [this](ComPtr<sa::IPQXTableLink> link) {
        return [this, link] { return addTableLink(link.get()); };
    };
    const auto link = [](std::u16string_view source, std::u16string_view target, std::vector<std::u16string> from,
                         std::vector<std::u16string> to,
                         LONG joinType = 0) { return newLink(source, target, from, to, joinType); };
    const std::u16string invalidSource = u"The new table link contains SourceFieldNames that are not valid.";
    const std::u16string badJoin = u"The join type of the new table link is not valid.";
    const Refusal refusals[] = {
        {"a missing target table", add(link(u"A", u"Z", {u"ID"}, {u"ID"})), qxErrTableLinkNotFound,
         u"The table link \"A\" -> \"Z\" does not exist."},
        {"a missing source table", add(link(u"Z", u"B", {u"ID"}, {u"ID"})), qxErrTableLinkNotFound,
         u"The table link \"Z\" -> \"B\" does not exist."},
        {"unequal field lists", add(link(u"B", u"A", {u"ID"}, {u"ID", u"Name"})), qxErrInvalidTableLink,
         u"The new table link must have the same number of source fields and target fields."},
        {"a bad source field", add(link(u"B", u"A", {u"Name"}, {u"ID"})), qxErrInvalidTableLink, invalidSource},
        {"a bad target field", add(link(u"B", u"A", {u"ID"}, {u"Qty"})), qxErrInvalidTableLink,
         u"The new table link contains TargetFieldNames that are not valid."},
        {"no link field on either side", add(link(u"B", u"A", {u"Qty"}, {u"Name"})), qxErrInvalidTableLink,
         u"The file link is not valid. The link field is not an indexed field."},
        {"join type -1", add(link(u"B", u"A", {u"ID"}, {u"ID"}, -1)), qxErrInvalidTableLink, badJoin},
        {"join type 10", add(link(u"B", u"A", {u"ID"}, {u"ID"}, 10)), qxErrInvalidTableLink, badJoin},
        {"join type 9", add(link(u"B", u"A", {u"ID"}, {u"ID"}, 9)), qxErrInvalidTableLink,
         u"Advance table join type is not supported."},
        {"modify: an old link that differs from the held one",
         [this] {
             return modifyTableLink(newLink(u"A", u"B", {u"ID"}, {u"ID"}, 1).get(),
                                    newLink(u"A", u"B", {u"ID"}, {u"ID"}, 2).get());
         },
         qxErrInvalidTableLink, u"Cannot find the old table link object."},
        {"modify: other aliases",
         [this] {
             return modifyTableLink(newLink(u"a", u"b", {u"id"}, {u"id"}).get(),
                                    newLink(u"B", u"A", {u"ID"}, {u"ID"}).get());
         },
         qxErrInvalidTableLink,
         u"The new table link must have the same source and target table alias as the old table link."},
        {"modify: no held link",
         [this] {
             return modifyTableLink(newLink(u"B", u"A", {u"ID"}, {u"ID"}).get(),
                                    newLink(u"B", u"A", {u"ID"}, {u"ID"}, 1).get());
         },
         qxErrTableLinkNotFound, u"The table link \"B\" -> \"A\" does not exist."},
        {"remove: no held link", [this] { return removeTableLink(newLink(u"B", u"A", {u"ID"}, {u"ID"}).get()); },
         qxErrTableLinkNotFound, u"The table link \"B\" -> \"A\" does not exist."},
    };
    for (const Refusal& c : refusals) {
        expectRefused(c);
    }
}

TEST_F(DatabaseControllerRefusal, WithoutAnAgentChangesFailWith16897AndTransactionsAreUnexpected)
{
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    const std::u16string notSet = u"The remote agent is not set";
    const Refusal refusals[] = {
        {"AddTable",
         [this] {
             return addTable(newTable(u"C", {{u"ID", wholeNumber}}).get());
         },
         remoteAgentNotSet, notSet},
        {"RemoveTable", [this] { return removeTable(u"B"); }, remoteAgentNotSet, notSet},
        {"ModifyTableAlias", [this] { return modifyTableAlias(local(0).get(), u"Alpha"); }, remoteAgentNotSet, notSet},
    };
    for (const Refusal& c : refusals) {
        expectRefused(c);
    }
    const long heardBefore = sink_->count();
    for (const char16_t* member : {u"BeginTransaction", u"EndTransaction"}) {
        SCOPED_TRACE(platform::com::ComBstr(member).toUtf8());
        EXPECT_EQ(call(member), E_UNEXPECTED);
        EXPECT_EQ(sink_->count(), heardBefore) << "no event without an agent";
    }
    EXPECT_EQ(sink_->heard(), Texts{});
}

TEST_F(DatabaseControllerRefusal, AnAliasWithABlankIsAccepted)
{
    ASSERT_EQ(modifyTableAlias(local(0).get(), u"My A"), S_OK);
    EXPECT_EQ(tables(), "My A,B,X.Y");
    EXPECT_EQ(links(), "My A-B");
}

TEST_F(DatabaseControllerRefusal, TransactionsFireTheirEventsAndAFailedBeginFiresNone)
{
    ASSERT_EQ(call(u"BeginTransaction"), S_OK);
    ASSERT_EQ(call(u"EndTransaction"), S_OK);
    EXPECT_EQ(sink_->heard(), (Texts{"BeginTransaction", "EndTransaction"}));
    EXPECT_EQ(agent_->callTexts(), (Texts{"BeginTransaction", "EndTransaction"}));

    constexpr HRESULT refused = static_cast<HRESULT>(0x80040F07);
    agent_->failAt(AgentOperation::BeginTransaction, 1, refused);
    EXPECT_EQ(call(u"BeginTransaction"), refused);
    EXPECT_EQ(sink_->heard(), (Texts{"BeginTransaction", "EndTransaction"}));
    EXPECT_EQ(agent_->openTransactions(), 0);
}

}  // namespace
}  // namespace databasetest
