// The data-definition controller's formula operations: adding, removing and modifying a formula
// field with their checks (a taken name before anything is sent, a formula whose value kind is not
// known checked on the server first), the server's check of a formula (a parse error is an answer,
// not a failure) and which formula syntaxes the report's database supports.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tests/tolvark/datadef/RuleMessages.h"

namespace datadeftest {
namespace {

// Sets up the server's answer to a check in the fake agent, calls a formula operation and then
// looks at three things: the requests that went out, the text of the local definition and the
// error raised. The answer has to be in place before the operation, because the check is sent from
// within it. SetUp keeps the definition's text in before_, and tests of refused operations compare
// with it to show that nothing changed. Most tests call the controller directly and catch what it
// raises; one goes through the formula controller's interface, where the same failures come back
// as results.
constexpr LONG checkRequest = 170;
// sent() lists these ids in the order they went out, so a test can read a sequence from it: a
// check followed by an add is 170, 142.
constexpr LONG addFormulaRequest = 142;
constexpr LONG removeFormulaRequest = 143;
constexpr LONG modifyFormulaRequest = 144;
// A formula with this value kind makes add and modify send a check first; with wholeNumber they
// skip it.
constexpr LONG notKnown = 255;

// A table's connection as CanSupportSyntax reads it: none, or a kind with or without "QE_SQLDB".
struct Connection {
    // Unset means that the table gets no connection information at all, which is a different case
    // from kind 0.
    std::optional<LONG> kind;
    // Read only when kind is set. Unset leaves the attribute out of the bag, and for kind 5 that
    // gives another answer than a stored 0.
    std::optional<LONG> sqlDatabase;
};

// The default value kind is a known one, so a formula that passes the rules goes in without a
// check and the test needs no answer prepared.
ComPtr<sa::IPQXFormulaField> formulaWithSyntax(std::u16string_view name, LONG syntax, LONG valueKind = wholeNumber)
{
    const ComPtr<sa::IPQXFormulaField> formula = newFormula(name, u"{T.ID} * 2", valueKind);
    // The formula object takes any of the syntax numbers used here, even 7 or -2; it is the
    // controller that refuses them later.
    EXPECT_EQ(formula->put_Syntax(syntax), S_OK);
    return formula;
}

class FieldControllersFormulaTest : public DataDefFixture {
protected:
    void SetUp() override
    {
        DataDefFixture::SetUp();
        // Formulas F1 and F2; F1 is also a result field and sorted on.
        f1_ = newFormula(u"F1", u"{T.ID} * 2");
        // Held as a member because the modify test reads this object afterwards to see that the
        // definition's own formula was changed in place.
        f2_ = newFormula(u"F2", u"{T.Amount} + 1");
        DefinitionLayout layout;
        layout.formulaFields = {as<sa::IPQXField>(f1_.get()), as<sa::IPQXField>(f2_.get())};
        // F1 stands in two collections, so removing it from the formulas has a use to clear away
        // first.
        layout.resultFields = {own(u"ID"), as<sa::IPQXField>(f1_.get())};
        useDefinition(newDefinition(layout));
        // Taken after useDefinition; earlier, the text would describe some other state and the
        // comparisons would prove nothing.
        before_ = localText();
    }

    // What the server answers a check with: the formula with what it found out.
    void answerChecksWith(LONG valueKind, LONG evaluationTime, bool isArray)
    {
        // The name and the empty text differ from those of any formula sent, so a controller that
        // copied more than the findings from the answer would show it in the formula's text.
        const ComPtr<sa::IPQXFormulaField> checked = newFormula(u"checked", u"", valueKind);
        ASSERT_EQ(checked->put_EvaluationTime(evaluationTime), S_OK);
        ASSERT_EQ(checked->put_IsArray(isArray ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        // Given to the agent by request id, so add and modify meet this answer as well when they
        // check on their own.
        agent_->respond(checkRequest, FakeRemoteAgent::makeResult(S_OK, as<IUnknown>(checked.get()).get()));
    }
    void answerChecksWithParseError(std::u16string_view reason)
    {
        // A failure code without an object, but with a reason; the reason is what must reach the
        // caller's message or the raised description.
        agent_->respond(checkRequest, FakeRemoteAgent::makeResult(errFormulaParseError, nullptr, reason));
    }

    // A database whose tables (one per connection) have those connections.
    ComPtr<sa::IPQXDatabase> databaseWith(const std::vector<Connection>& connections)
    {
        const ComPtr<sa::IPQXDatabase> database = make<sa::IPQXDatabase>(CLSID_Database);
        const ComPtr<sa::IPQXTables> tables = make<sa::IPQXTables>(CLSID_Tables);
        int n = 0;
        for (const Connection& connection : connections) {
            const ComPtr<sa::IPQXTable> table = make<sa::IPQXTable>(CLSID_Table);
            // Gives T0, T1 and so on, so that each table has its own alias. The single digit
            // allows for ten tables.
            const std::u16string alias = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
            EXPECT_EQ(table->put_Alias(ComBstr(alias).get()), S_OK);
            if (connection.kind) {
                const ComPtr<sa::IPQXConnectionInfo> info = make<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
                EXPECT_EQ(info->put_Kind(*connection.kind), S_OK);
                if (connection.sqlDatabase) {
                    // The bag is fetched from the connection information and not put back, so
                    // writing to it has to change the information itself.
                    ComPtr<sa::IPQXPropertyBag> attributes;
                    EXPECT_EQ(info->get_Attributes(attributes.put()), S_OK);
                    EXPECT_EQ(
                        attributes->put_Value(ComBstr(u"QE_SQLDB").get(), ComVariant(*connection.sqlDatabase).get()),
                        S_OK);
                }
                // Attached last, when the kind and the attributes are complete, so it makes no
                // difference whether the table keeps a reference or a copy.
                EXPECT_EQ(table->put_ConnectionInfo(info.get()), S_OK);
            }
            EXPECT_EQ(tables->Add(table.get()), S_OK);
        }
        EXPECT_EQ(database->put_Tables(tables.get()), S_OK);
        return database;
    }

    // The check request's call as the agent saw it (null when none was sent).
    std::optional<AgentCall> checkCall() const
    {
        // Returns the first matching send. The agent's log may hold other kinds of calls, hence
        // the test for isSend besides the id.
        for (const AgentCall& call : agent_->calls()) {
            if (call.isSend() && call.id == checkRequest) {
                return call;
            }
        }
        return std::nullopt;
    }

    // As a member it is constructed before SetUp runs, so these classes are available to the
    // helpers and to the controller for the whole test.
    testsupport::ServedClasses moreClasses_{REPORTSERVER_LIBRARY,
                                            {CLSID_FormulaCheckRequest, CLSID_ConnectionInfo, CLSID_PropertyBag}};
    ComPtr<sa::IPQXFormulaField> f1_;
    ComPtr<sa::IPQXFormulaField> f2_;
    std::string before_;
};

// ---- Check ----

TEST_F(FieldControllersFormulaTest, CheckSendsTheFormulaAndTakesWhatTheServerFoundOut)
{
    // The formula starts with an unknown value kind; the kind, the evaluation time 2 and the array
    // flag expected below come from this answer.
    answerChecksWith(date, 2, true);
    const ComPtr<sa::IPQXFormulaField> formula = newFormula(u"F9", u"CurrentDate", notKnown);
    BSTR message = reinterpret_cast<BSTR>(&message);  // anything but null: the call must clear it
    // The formula passed in is itself updated, so the findings are read back from it and not from
    // a returned object.
    EXPECT_EQ(cpp().CheckFormula(formula.get(), &message), S_OK);
    EXPECT_EQ(message, nullptr);

    LONG valueKind = 0;
    LONG evaluationTime = 0;
    VARIANT_BOOL isArray = VARIANT_FALSE;
    EXPECT_EQ(formula->get_ValueKind(&valueKind), S_OK);
    EXPECT_EQ(formula->get_EvaluationTime(&evaluationTime), S_OK);
    EXPECT_EQ(formula->get_IsArray(&isArray), S_OK);
    EXPECT_EQ(valueKind, date);
    EXPECT_EQ(evaluationTime, 2);
    EXPECT_EQ(isArray, VARIANT_TRUE);

    const std::optional<AgentCall> call = checkCall();
    // An assertion that stops the test, because the lines below dereference the optional; the same
    // holds for the argument after it.
    ASSERT_TRUE(call);
    EXPECT_EQ(call->requestClass, "FormulaCheckRequest");
    ASSERT_NE(call->argument("Formula"), nullptr);
    EXPECT_NE(call->argument("Formula")->text.find("CurrentDate"), std::string::npos)
        << call->argument("Formula")->text;
    // Exactly one request: the check is not repeated and nothing else goes along with it.
    EXPECT_EQ(sent(), std::vector<LONG>{checkRequest});
    // A check changes nothing in the definition.
    EXPECT_EQ(localText(), before_);
}

TEST_F(FieldControllersFormulaTest, AParseErrorIsAnAnswerWithTheServersReasonAndNoErrorObject)
{
    answerChecksWithParseError(u"A number is required here.");
    const ComPtr<sa::IPQXFormulaField> formula = newFormula(u"F9", u"1 +", notKnown);
    ComBstr message;
    // S_FALSE lets a caller tell "does not parse" from S_OK without catching anything; the reason
    // arrives through the message.
    EXPECT_EQ(cpp().CheckFormula(formula.get(), message.receive()), S_FALSE);
    EXPECT_EQ(message.view(), u"A number is required here.");
    ComPtr<IErrorInfo> left;
    // GetErrorInfo answers S_FALSE when the thread has no error object. One left behind by the
    // failed request could be taken by a later caller for its own error.
    EXPECT_EQ(GetErrorInfo(0, left.put()), S_FALSE);
    EXPECT_FALSE(left);
    LONG valueKind = 0;
    EXPECT_EQ(formula->get_ValueKind(&valueKind), S_OK);
    EXPECT_EQ(valueKind, notKnown) << "a formula that does not parse keeps its unknown value kind";

    // Without a place for the message the answer is the same.
    EXPECT_EQ(cpp().CheckFormula(formula.get(), nullptr), S_FALSE);
}

TEST_F(FieldControllersFormulaTest, CheckRaisesOtherFailuresAndRefusesANullFormula)
{
    agent_->respond(checkRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED, nullptr, u"no"));
    const ComPtr<sa::IPQXFormulaField> formula = newFormula(u"F9", u"1", notKnown);
    ComBstr message;
    // The failure code of the request decides: a parse error is returned as S_FALSE, while access
    // denied is raised with its own code.
    EXPECT_EQ(raisedBy([&] { cpp().CheckFormula(formula.get(), message.receive()); }).hr, E_ACCESSDENIED);
    EXPECT_EQ(raisedBy([&] { cpp().CheckFormula(nullptr, message.receive()); }).hr, E_INVALIDARG);
    // Neither failure fills in a message, although the server gave the reason "no" for the first;
    // that place is kept for parse errors.
    EXPECT_EQ(message.get(), nullptr);
}

TEST_F(FieldControllersFormulaTest, TheFormulaControllerAnswersAParseErrorWithSFalseAndLeavesNoErrorObject)
{
    // The same check through the interface that clients hold, where results are HRESULTs and
    // nothing may be thrown across the call.
    ComPtr<IPQXFormulaFieldController> formulas;
    ASSERT_EQ(controller_->get_FormulaFieldController(formulas.put()), S_OK);
    ASSERT_TRUE(formulas);
    const ComPtr<sa::IPQXFormulaField> formula = newFormula(u"F9", u"1 +", notKnown);

    answerChecksWithParseError(u"A number is required here.");
    ComBstr message;
    EXPECT_EQ(formulas->Check(formula.get(), message.receive()), S_FALSE);
    EXPECT_EQ(message.view(), u"A number is required here.");
    ComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, left.put()), S_FALSE);
    EXPECT_FALSE(left);

    answerChecksWith(wholeNumber, 0, false);
    EXPECT_EQ(formulas->Check(formula.get(), message.receive()), S_OK);
    // The same variable held the parse error's reason before, so null here shows that a successful
    // check clears it.
    EXPECT_EQ(message.get(), nullptr);

    // A rule of the owner comes back as the call's result with its error object.
    LONG index = -1;
    // F2 is already in the fixture's definition. Called directly, the controller would raise this;
    // here it is the return value.
    EXPECT_EQ(formulas->Add(newFormula(u"F2", u"1").get(), &index), errFieldAlreadyExists);
    const Reported reported = takeReported();
    EXPECT_EQ(reported.hr, errFieldAlreadyExists);
    EXPECT_EQ(reported.description, messageText(16924));
}

// ---- Add ----

TEST_F(FieldControllersFormulaTest, ATakenNameIsRefusedBeforeAnyRequest)
{
    // The unknown kind is the telling one: it would need a check, so the empty call log shows that
    // the name is looked at first. The name f1 counts as taken by F1, as case is ignored.
    for (const LONG valueKind : {wholeNumber, notKnown}) {
        const Raised raised =
            raisedBy([&] { cpp().AddFormulaField(newFormula(u"f1", u"{T.ID} * 3", valueKind).get()); });
        expectRaised(raised, {errFieldAlreadyExists, 16924}, "value kind " + std::to_string(valueKind));
    }
    // Looks at the agent's whole log and not just at sent(), so a call of another kind would fail
    // the test too.
    EXPECT_TRUE(agent_->calls().empty()) << agent_->logText();
    EXPECT_EQ(localText(), before_);
}

TEST_F(FieldControllersFormulaTest, AFormulaOfUnknownValueKindIsCheckedFirstAndGoesInWithItsKind)
{
    answerChecksWith(text, 1, false);
    const ComPtr<sa::IPQXFormulaField> formula = newFormula(u"F3", u"{T.Name} + \"!\"", notKnown);
    LONG index = -1;
    ASSERT_EQ(raisedBy([&] { index = cpp().AddFormulaField(formula.get()); }).hr, S_OK);
    // F1 and F2 hold 0 and 1, so the new formula is appended at 2.
    EXPECT_EQ(index, 2);
    // The order matters: the value kind from the check has to be known before the formula is
    // added.
    EXPECT_EQ(sent(), (std::vector<LONG>{checkRequest, addFormulaRequest}));
    ComPtr<sa::IPQXFormulaField> added = cpp().GetFormulaField(2);
    ASSERT_TRUE(added);
    LONG valueKind = 0;
    EXPECT_EQ(added->get_ValueKind(&valueKind), S_OK);
    EXPECT_EQ(valueKind, text);
    // Two requests went out, but the user has one step to undo; the check does not count as a
    // change.
    EXPECT_EQ(undoable(), 1U);
}

TEST_F(FieldControllersFormulaTest, AFormulaOfKnownValueKindGoesInWithoutACheck)
{
    LONG index = -1;
    ASSERT_EQ(raisedBy([&] { index = cpp().AddFormulaField(newFormula(u"F3", u"1", wholeNumber).get()); }).hr, S_OK);
    EXPECT_EQ(index, 2);
    // With wholeNumber given there is nothing to find out, so the add goes out alone.
    EXPECT_EQ(sent(), std::vector<LONG>{addFormulaRequest});
    EXPECT_EQ(formulaTexts(local().get()), "F1,F2,F3");
    // The event before the change carries -1, as the formula has no position yet; the one after it
    // carries the real index 2.
    EXPECT_EQ(heardText(), "Adding(7,-1,F3) Added(7,2,F3)");
}

TEST_F(FieldControllersFormulaTest, AFormulaThatDoesNotParseIsRefusedWithTheServersReason)
{
    answerChecksWithParseError(u"The ) is missing.");
    const Raised raised = raisedBy([&] { cpp().AddFormulaField(newFormula(u"F3", u"(1 + 2", notKnown).get()); });
    // What CheckFormula answers with S_FALSE is an error here, since a formula that does not parse
    // cannot be added.
    EXPECT_EQ(raised.hr, errFormulaParseError);
    EXPECT_EQ(raised.description, u"The ) is missing.");
    EXPECT_EQ(sent(), std::vector<LONG>{checkRequest});
    EXPECT_EQ(localText(), before_);
    // The refusal comes after a request was sent, so the undo list is looked at as well: a failed
    // add must leave no step behind.
    EXPECT_EQ(undoable(), 0U);
}

TEST_F(FieldControllersFormulaTest, TheNameAndSyntaxRulesOfAddAndModify)
{
    // The fixture's database has no connection information: syntax -1 is not supported.
    struct Case {
        std::string name;
        ComPtr<sa::IPQXFormulaField> formula;
        Expected expected;
    };
    // Two messages tell the syntax failures apart: 16992 for a number that is no syntax, 16999 for
    // -1, which is one but needs support from the database. The last row breaks both rules and
    // must report the name.
    const std::vector<Case> cases = {
        {"no name", formulaWithSyntax(u"", 1), {errInvalidFormulaField, 16991}},
        {"syntax 0", formulaWithSyntax(u"F3", 0), {errInvalidFormulaField, 16992}},
        {"syntax 3", formulaWithSyntax(u"F3", 3), {errInvalidFormulaField, 16992}},
        {"syntax -2", formulaWithSyntax(u"F3", -2), {errInvalidFormulaField, 16992}},
        {"syntax -1 unsupported", formulaWithSyntax(u"F3", -1), {errInvalidFormulaField, 16999}},
        {"the name rule first", formulaWithSyntax(u"", 7), {errInvalidFormulaField, 16991}},
    };
    for (const Case& item : cases) {
        expectRaised(raisedBy([&] { cpp().AddFormulaField(item.formula.get()); }), item.expected, "add " + item.name);
        // The same formula renamed to F2 as F2's replacement meets the same rules.
        if (item.name != "no name" && item.name != "the name rule first") {
            // Modify also demands the old name, so with F3 the row would fail on that rule (17097)
            // and never reach its syntax. The nameless rows stay as they are, because the missing
            // name is what they are about.
            item.formula->put_Name(ComBstr(u"F2").get());
        }
        expectRaised(raisedBy([&] { cpp().ModifyFormulaField(1, item.formula.get()); }), item.expected,
                     "modify " + item.name);
    }
    EXPECT_TRUE(agent_->calls().empty()) << agent_->logText();
    EXPECT_EQ(localText(), before_);

    // Syntax 2 is supported anywhere.
    EXPECT_EQ(raisedBy([&] { cpp().AddFormulaField(formulaWithSyntax(u"F3", 2).get()); }).hr, S_OK);
}

// ---- Modify and remove ----

TEST_F(FieldControllersFormulaTest, ModifyKeepsTheNameAndChecksAFormulaOfUnknownKind)
{
    expectRaised(raisedBy([&] { cpp().ModifyFormulaField(1, newFormula(u"F3", u"1").get()); }),
                 {errInvalidFormulaField, 17097}, "another name");
    // The name is compared exactly here, though lookups and the taken-name rule ignore case: f2 is
    // not accepted for F2.
    expectRaised(raisedBy([&] { cpp().ModifyFormulaField(1, newFormula(u"f2", u"1").get()); }),
                 {errInvalidFormulaField, 17097}, "the name in other case");
    // With two formulas the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(raisedBy([&] { cpp().ModifyFormulaField(2, newFormula(u"F2", u"1").get()); }).hr, DISP_E_BADINDEX);
    EXPECT_EQ(raisedBy([&] { cpp().ModifyFormulaField(-1, newFormula(u"F2", u"1").get()); }).hr, DISP_E_BADINDEX);
    EXPECT_TRUE(agent_->calls().empty()) << agent_->logText();

    answerChecksWithParseError(u"Bad.");
    const Raised notParsed = raisedBy([&] { cpp().ModifyFormulaField(1, newFormula(u"F2", u"1 +", notKnown).get()); });
    EXPECT_EQ(notParsed.hr, errFormulaParseError);
    EXPECT_EQ(notParsed.description, u"Bad.");
    EXPECT_EQ(sent(), std::vector<LONG>{checkRequest});
    EXPECT_EQ(localText(), before_);

    // Empties the record of requests, so the list below starts with the second check and not with
    // the one that failed.
    forget();
    answerChecksWith(wholeNumber, 0, false);
    ASSERT_EQ(raisedBy([&] { cpp().ModifyFormulaField(1, newFormula(u"F2", u"{T.Amount} * 3", notKnown).get()); }).hr,
              S_OK);
    EXPECT_EQ(sent(), (std::vector<LONG>{checkRequest, modifyFormulaRequest}));
    ComBstr formulaText;
    ASSERT_EQ(f2_->get_FormulaText(formulaText.receive()), S_OK);
    // The answer to the check carried an empty text, so this also shows that only its findings
    // were taken over and the client's text was kept.
    EXPECT_EQ(formulaText.view(), u"{T.Amount} * 3") << "the definition's own formula object is changed";
    LONG valueKind = 0;
    EXPECT_EQ(f2_->get_ValueKind(&valueKind), S_OK);
    EXPECT_EQ(valueKind, wholeNumber);
}

TEST_F(FieldControllersFormulaTest, RemoveTakesTheFormulasUsesFirstThenTheFormula)
{
    EXPECT_EQ(raisedBy([&] { cpp().RemoveFormulaField(2); }).hr, DISP_E_BADINDEX);
    EXPECT_EQ(raisedBy([&] { cpp().RemoveFormulaField(-1); }).hr, DISP_E_BADINDEX);
    EXPECT_TRUE(agent_->calls().empty());

    ASSERT_EQ(raisedBy([&] { cpp().RemoveFormulaField(0); }).hr, S_OK);
    const std::vector<LONG> ids = sent();
    // Stops the test on an empty list, on which back() would be undefined.
    ASSERT_FALSE(ids.empty());
    // Only the last position is fixed; how many requests clear the uses, and which, is left open.
    EXPECT_EQ(ids.back(), removeFormulaRequest) << "the formula goes last, after its uses";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), removeFormulaRequest), 1);
    EXPECT_EQ(formulaTexts(local().get()), "F2");
    EXPECT_EQ(resultFieldTexts(local().get()), "ID") << "the formula's use as a result field went with it";
}

// ---- Syntax ----

TEST_F(FieldControllersFormulaTest, TheDatabaseSyntaxNeedsEveryTableOnASqlConnection)
{
    struct Case {
        std::string name;
        std::vector<Connection> connections;
        bool supported;
    };
    // The rows add up to this rule: kind 1 is enough by itself, kind 5 is enough unless QE_SQLDB
    // is stored as 0, and other kinds are not. One table that fails spoils the whole database,
    // wherever it stands: kinds 1 and 5 together pass, 5 followed by 5 with 0 does not.
    const std::vector<Case> cases = {
        {"kind 1", {{1, std::nullopt}}, true},
        {"kind 1 with QE_SQLDB 0", {{1, 0}}, true},
        {"kind 5 without QE_SQLDB", {{5, std::nullopt}}, true},
        {"kind 5 with QE_SQLDB 1", {{5, 1}}, true},
        {"kind 5 with QE_SQLDB 0", {{5, 0}}, false},
        {"kind 2", {{2, std::nullopt}}, false},
        {"kind 0", {{0, std::nullopt}}, false},
        {"no connection information", {{std::nullopt, std::nullopt}}, false},
        {"kinds 1 and 5", {{1, std::nullopt}, {5, 1}}, true},
        {"a later table without connection information", {{1, std::nullopt}, {std::nullopt, std::nullopt}}, false},
        {"a later table on QE_SQLDB 0", {{5, std::nullopt}, {5, 0}}, false},
    };
    for (const Case& item : cases) {
        ASSERT_EQ(controller_->put_Database(databaseWith(item.connections).get()), S_OK);
        // Starts as the opposite of the expected answer, so a call that raised before assigning
        // cannot pass by chance.
        bool supported = !item.supported;
        EXPECT_EQ(raisedBy([&] { supported = cpp().CanSupportSyntax(-1); }).hr, S_OK) << item.name;
        EXPECT_EQ(supported, item.supported) << item.name;
        // The report's own syntaxes do not depend on the database; unknown ones are never supported.
        EXPECT_TRUE(cpp().CanSupportSyntax(1)) << item.name;
        EXPECT_TRUE(cpp().CanSupportSyntax(2)) << item.name;
        EXPECT_FALSE(cpp().CanSupportSyntax(0)) << item.name;
        EXPECT_FALSE(cpp().CanSupportSyntax(3)) << item.name;
    }
}

TEST_F(FieldControllersFormulaTest, WithoutADatabaseTheDatabaseSyntaxIsNotSupported)
{
    // No database at all is a plain "not supported" and not an error, so the add below fails with
    // the ordinary syntax message.
    ASSERT_EQ(controller_->put_Database(nullptr), S_OK);
    bool supported = true;
    EXPECT_EQ(raisedBy([&] { supported = cpp().CanSupportSyntax(-1); }).hr, S_OK);
    EXPECT_FALSE(supported);
    EXPECT_TRUE(cpp().CanSupportSyntax(1));
    expectRaised(raisedBy([&] { cpp().AddFormulaField(formulaWithSyntax(u"F3", -1).get()); }),
                 {errInvalidFormulaField, 16999}, "add with syntax -1");

    // The same formula is now accepted, so support is worked out from the current database at each
    // call and not remembered from the refusal.
    ASSERT_EQ(controller_->put_Database(databaseWith({{1, std::nullopt}}).get()), S_OK);
    EXPECT_EQ(raisedBy([&] { cpp().AddFormulaField(formulaWithSyntax(u"F3", -1).get()); }).hr, S_OK);
    EXPECT_EQ(formulaTexts(local().get()), "F1,F2,F3");
}

}  // namespace
}  // namespace datadeftest
