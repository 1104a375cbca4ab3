// The data-definition controller listening to a real database controller on its site: a table's
// removal takes its fields' uses (and its stored-procedure parameters) with it first, a failing
// clean-up refuses the removal, an added table brings its parameters, and a table's new alias
// refreshes the formula texts from the server.
#include "tests/tolvark/datadef/DataDefListenersSupport.h"

#include <algorithm>

namespace datadeftest {
namespace {

constexpr LONG removeTableRequest = 110;
constexpr LONG formulaTextsRequest = 203;
// The literal has its top bit set and does not fit a signed HRESULT, hence the cast. That same bit
// makes it a failure code, which a veto has to be.
constexpr HRESULT sinkRefusal = static_cast<HRESULT>(0x80040201);

class DataDefListenersDatabaseTest : public ListenersFixture {
public:
    // A stored procedure's table P with two parameters of its own (type 1).
    ComPtr<sa::IPQXTable> procedureTable()
    {
        // The scratch database serves just to build the table. It has one table, so item 0 is the
        // one wanted, and the returned reference keeps that table once the scratch pointer is
        // gone.
        const ComPtr<sa::IPQXDatabase> scratch = newDatabase(u"P", {{u"Total", wholeNumber}});
        ComPtr<sa::IPQXTables> tables;
        ComPtr<sa::IPQXTable> made;
        EXPECT_EQ(scratch->get_Tables(tables.put()), S_OK);
        EXPECT_EQ(tables->get_Item(0, made.put()), S_OK);
        const ComPtr<platform::reportserver::ITableSetup> setup = as<platform::reportserver::ITableSetup>(made.get());
        EXPECT_TRUE(setup);
        // EXPECT_TRUE records a failure but goes on, so the pointer is tested again before it is
        // used.
        if (setup) {
            setup->setParameterized(true);
        }
        const ComPtr<sa::IPQXParameterTable> parameterTable = as<sa::IPQXParameterTable>(made.get());
        ComPtr<sa::IPQXFields> parameters;
        EXPECT_EQ(parameterTable->get_ParameterFields(parameters.put()), S_OK);
        // The order matters to the tests: "@From" becomes parameter 0 and "@To" parameter 1, and
        // the events are checked with those indexes.
        for (const std::u16string_view name : {u"@From", u"@To"}) {
            const ComPtr<sa::IPQXParameterField> parameter = newDiscreteParameter(name);
            parameter->put_ParameterType(1);
            EXPECT_EQ(parameters->Add(fieldOf(parameter).get()), S_OK);
        }
        return made;
    }
    // Both helpers call the database controller by method name, so the data-definition controller
    // is reached through the events that call raises and not by a direct call.
    HRESULT addTable(sa::IPQXTable* added) { return callDatabase(u"AddTable", {object(added)}); }
    HRESULT removeTable(std::u16string_view alias) { return callDatabase(u"RemoveTable", {ComVariant(alias)}); }
};

TEST_F(DataDefListenersDatabaseTest, RemovingATableRemovesTheUsesOfItsFieldsFirstThenTheTable)
{
    const ComPtr<sa::IPQXField> id = own(u"ID");
    const ComPtr<sa::IPQXField> amount = own(u"Amount");
    DefinitionLayout layout;
    // ID is used once, by the group, and Amount four times: by the sort, the summary, the result
    // field and the filter item. Those five uses are what the counts below rest on.
    layout.groups = {newGroupOn(id.get())};
    layout.sorts = {newSort(amount.get())};
    layout.resultFields = {fieldOf(newSummary(amount.get())), amount};
    layout.recordFilterItems = {newRangeItem(amount.get(), 1, {ComVariant(1)})};
    layOut(layout);

    ASSERT_EQ(removeTable(u"T"), S_OK);

    // Field by field in the table's order (ID's group, then Amount's uses): the filter item, the
    // sort, the summary and the field among the result fields, each a change of its own on the
    // server, all before the table goes.
    EXPECT_EQ(heardOf("Removed"), (Texts{"Removed(2,0,G:ID)", "Removed(4,0,Amount = 1)", "Removed(3,0,S:Amount)",
                                         "Removed(1,0,Sum (Amount))", "Removed(1,0,Amount)"}));
    const std::vector<LONG> ids = sent();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), removeTableRequest);
    // One removal request in all, and that one last, means that every clean-up request went out
    // before it.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), removeTableRequest), 1);
    // Five uses removed and one table make six requests, so no use is sent twice or left out.
    EXPECT_EQ(ids.size(), 6U) << sentText();
    // The local definition is checked as well as the requests, since the server and the client's
    // copy must end up alike.
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
    EXPECT_FALSE(table(u"T"));
}

TEST_F(DataDefListenersDatabaseTest, RemovingATableClearsTheBrowseFieldOfAParameterThatBrowsedIt)
{
    const ComPtr<sa::IPQXParameterField> browsing = newParameter(u"P");
    // Just P browses a field of the table. Q is there to show that a parameter without a browse
    // field is left alone.
    ASSERT_EQ(browsing->put_BrowseField(own(u"Name").get()), S_OK);
    DefinitionLayout layout;
    layout.parameterFields = {fieldOf(browsing), fieldOf(newParameter(u"Q"))};
    layOut(layout);

    ASSERT_EQ(removeTable(u"T"), S_OK);
    EXPECT_EQ(parameterTexts(local().get()), "P,Q") << "the parameters stay";
    // The parameter is fetched again from the controller, so the check is made on the field its
    // definition now holds.
    const ComPtr<sa::IPQXParameterField> kept = cpp().GetParameterField(0);
    ASSERT_TRUE(kept);
    ComPtr<sa::IPQXField> browse;
    ASSERT_EQ(kept->get_BrowseField(browse.put()), S_OK);
    EXPECT_FALSE(browse) << "no parameter browses a field that is gone";
    const std::vector<LONG> ids = sent();
    // One request for two parameters: P's browse field is cleared on the server, and Q has nothing
    // to change.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 141), 1) << sentText();
}

TEST_F(DataDefListenersDatabaseTest, AnAddedTableBringsItsParametersAndTakesThemAlongClientOnly)
{
    const ComPtr<sa::IPQXTable> procedure = procedureTable();
    ASSERT_EQ(addTable(procedure.get()), S_OK);
    EXPECT_EQ(parameterTexts(local().get()), "@From,@To");
    // The second number is the place each parameter takes in the list, so the table's own order is
    // kept.
    EXPECT_EQ(heardOf("Added"), (Texts{"Added(6,0,@From)", "Added(6,1,@To)"}));
    for (const LONG id : sent()) {
        EXPECT_NE(id, 139) << "the parameters come with the table; the server has them already";
    }

    // A use of a parameter goes on the server; the parameters themselves go with the table.
    DefinitionLayout layout;
    // The layout takes over the parameter objects the controller already holds, and the filter
    // item refers to the same object as entry 0. This ties the filter item to the table's own
    // parameter.
    layout.parameterFields = {fieldOf(cpp().GetParameterField(0)), fieldOf(cpp().GetParameterField(1))};
    layout.recordFilterItems = {newRangeItem(layout.parameterFields[0].get(), 1, {ComVariant(u"x")})};
    layOut(layout);
    ASSERT_EQ(removeTable(u"P"), S_OK) << "a stored procedure's parameters do not refuse their table's removal";
    EXPECT_EQ(parameterTexts(local().get()), "");
    EXPECT_EQ(filterText(local().get(), recordFilterKind), "");
    // Last to first, each parameter's uses before it.
    EXPECT_EQ(heardOf("Removed"), (Texts{"Removed(6,1,@To)", "Removed(4,0,@From = \"x\")", "Removed(6,0,@From)"}));
    const std::vector<LONG> ids = sent();
    // Three removals are heard but one is sent: the filter item's goes out as 126, while neither
    // parameter's goes out as 140.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 140), 0) << sentText();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 126), 1) << sentText();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), removeTableRequest);
    EXPECT_FALSE(table(u"P"));
}

TEST_F(DataDefListenersDatabaseTest, AFailingCleanUpRefusesTheTablesRemovalWithItsError)
{
    // The lambda is called on the spot, so the layout is built and handed over without leaving a
    // name behind in the test.
    layOut([&] {
        DefinitionLayout layout;
        layout.groups = {newGroupOn(own(u"ID").get())};
        return layout;
    }());
    const ComPtr<testsupport::RecordingSink> refusing = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
    // The sink refuses at the event before the removal, while there is still something to stop.
    // Its error object carries a text of its own, by which the checks below know it again.
    refusing->vetoOn(event::removing, sinkRefusal, clientError(sinkRefusal, u"refused by sink").get());
    // The cookie is the one handle on this connection and is needed to end it further down.
    const DWORD cookie = testsupport::advise(controller_.get(), DIID__IPQXDataDefControllerEvents, refusing.get());

    // The sink's code has to pass unchanged through the data-definition controller and the
    // database controller to the caller.
    EXPECT_EQ(removeTable(u"T"), sinkRefusal);
    // The error is read straight after the failed call, before another call can put its own in
    // that place.
    const auto [hr, innermost] = innermostError();
    EXPECT_EQ(hr, sinkRefusal);
    EXPECT_EQ(innermost, u"refused by sink");
    EXPECT_TRUE(table(u"T")) << "the table stays";
    EXPECT_EQ(groupTexts(local().get()), "G:ID");
    // The refusal comes before the table's request, so the server is never asked and both sides
    // still have the table and its group.
    for (const LONG id : sent()) {
        EXPECT_NE(id, removeTableRequest);
    }

    // While the sink is connected it would refuse the second removal as well. Ending the
    // connection shows that the first failure left nothing behind that blocks a later try.
    testsupport::unadvise(controller_.get(), DIID__IPQXDataDefControllerEvents, cookie);
    EXPECT_EQ(removeTable(u"T"), S_OK) << "the veto lifted";
    EXPECT_EQ(groupTexts(local().get()), "");
}

TEST_F(DataDefListenersDatabaseTest, AFieldsNewHeadingLeavesTheFormulasAndATablesNewAliasRefreshesThem)
{
    DefinitionLayout layout;
    // Net is formula 0 and Label formula 1, the indexes used to read them back at the end.
    layout.formulaFields = {fieldOf(newFormula(u"Net", u"{T.Amount} - 1")), fieldOf(newFormula(u"Label", u"{T.Name}"))};
    layOut(layout);
    const ComPtr<sa::IPQXPropertyBag> texts = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    // The reply mixes one usable entry with two that must be skipped: Net has a new text, Gone
    // names no formula of the report, and Label carries the number 7 in place of a text.
    ASSERT_EQ(texts->put_Value(ComBstr(u"Net").get(), ComVariant(u"{U.Amount} - 1").get()), S_OK);
    ASSERT_EQ(texts->put_Value(ComBstr(u"Gone").get(), ComVariant(u"{U.Other}").get()), S_OK);
    ASSERT_EQ(texts->put_Value(ComBstr(u"Label").get(), ComVariant(7).get()), S_OK);
    // The reply has to be in place before the alias changes, because that call itself sets off the
    // request.
    agent_->respond(formulaTextsRequest, FakeRemoteAgent::makeResult(S_OK, texts.get()));

    ASSERT_EQ(callDatabase(u"ModifyFieldHeading", {object(own(u"Name").get()), ComVariant(u"Title")}), S_OK);
    for (const LONG id : sent()) {
        EXPECT_NE(id, formulaTextsRequest) << "a field's heading is in no formula";
    }

    // The record is emptied so that the count below covers the alias change alone.
    forget();
    ASSERT_EQ(callDatabase(u"ModifyTableAlias", {object(table(u"T").get()), ComVariant(u"U")}), S_OK);
    const std::vector<LONG> ids = sent();
    ASSERT_EQ(std::count(ids.begin(), ids.end(), formulaTextsRequest), 1) << sentText();
    // Straight to the server: nothing is made ready for a read of texts.
    const std::string log = agent_->logText();
    EXPECT_NE(log.find("ExecuteRequest:203"), std::string::npos) << log;
    // The log joins its entries with commas, so this text would appear if a Prepare came directly
    // before the request.
    EXPECT_EQ(log.find("Prepare,ExecuteRequest:203"), std::string::npos) << log;
    // A name no formula has and a value that is no text are passed over.
    const ComPtr<sa::IPQXFormulaField> net = cpp().GetFormulaField(0);
    const ComPtr<sa::IPQXFormulaField> label = cpp().GetFormulaField(1);
    ComBstr text;
    ASSERT_EQ(net->get_FormulaText(text.receive()), S_OK);
    EXPECT_EQ(text.toUtf8(), "{U.Amount} - 1");
    ASSERT_EQ(label->get_FormulaText(text.receive()), S_OK);
    // Label keeps its old alias because the reply held no text for it. The controller takes new
    // texts from the server and does not rewrite the alias in a formula by itself.
    EXPECT_EQ(text.toUtf8(), "{T.Name}");
}

TEST_F(DataDefListenersDatabaseTest, RefreshingFormulaTextsNeedsTheAgentAndRaisesAFailedReply)
{
    agent_->respond(formulaTextsRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED, nullptr, u"no texts"));
    // Called directly, with no event in between, so that the raised error and its description can
    // be caught here.
    const Raised failed = raisedBy([&] { cpp().RefreshFormulaTexts(); });
    EXPECT_EQ(failed.hr, E_ACCESSDENIED);
    EXPECT_EQ(failed.description, u"no texts");

    // The agent is taken away last, since the first half needs it for the failing reply. Without
    // it the call ends in an error of its own, not in the reply's.
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    const Raised noAgent = raisedBy([&] { cpp().RefreshFormulaTexts(); });
    EXPECT_EQ(noAgent.hr, errInternal);
    EXPECT_EQ(noAgent.description, u"The remote agent is not set");
}

}  // namespace
}  // namespace datadeftest
