// The data-definition controller listening to the rowset controller on its site: before a refresh
// that keeps the parameters' current values it fetches every report's prompting fields, and after
// it sends each field's values again, putting them back when the server does not take them.
#include "tests/tolvark/datadef/DataDefListenersSupport.h"

#include <algorithm>
#include <memory>

#include "platform/com/ClassTable.h"

namespace datadeftest {
namespace {

using platform::reportserver::RequestValue;
using tolvark::test::FakeRowsetController;

constexpr LONG promptFieldsRequest = 211;
constexpr LONG currentValuesRequest = 268;
constexpr LONG serverSideClear = 4;
constexpr LONG clientSideClear = 3;
// Options are tested with 1 and with 3, which holds the same bit beside another. Both must count
// as clearing the values, and 0 as keeping them.
constexpr LONG clearCurrentValues = 1;

class DataDefListenersRowsetTest : public ListenersFixture {
public:
    void SetUp() override
    {
        // The base set-up comes first, as the layout and the prepared reply below work on the
        // controller and the agent it provides.
        ListenersFixture::SetUp();
        // The report's own parameters: one with a value, one without.
        DefinitionLayout layout;
        // Region is parameter 0 and Empty parameter 1, and the helpers and tests read them by
        // those indexes.
        layout.parameterFields = {fieldOf(newDiscreteParameter(u"Region", {ComVariant(u"north")})),
                                  fieldOf(newDiscreteParameter(u"Empty"))};
        layOut(layout);
        // The reply waits in every test, so a test that expects no request would notice one by the
        // sent list, not by a missing answer.
        agent_->respond(promptFieldsRequest, FakeRemoteAgent::makeResult(S_OK, subreportReply().get()));
    }

    // The server's prompting reply: the subreport Sub with its parameter Code = 7.
    static ComPtr<IUnknown> subreportReply()
    {
        // The report's name is given twice, on the field and in the bag around it. The tests find
        // the field again by "Sub" and "Code" together.
        const ComPtr<sa::IPQXParameterField> code = newDiscreteParameter(u"Code", {ComVariant(7)});
        code->put_ReportName(ComBstr(u"Sub").get());
        const ComPtr<sa::IPQXFields> fields = make<sa::IPQXFields>(CLSID_Fields);
        fields->Add(fieldOf(code).get());
        const ComPtr<sa::IPQXPropertyBag> bag = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        bag->put_Value(ComBstr(u"ReportName").get(), ComVariant(u"Sub").get());
        bag->put_Value(ComBstr(u"ParameterFields").get(), testsupport::variantOf(fields.get()).get());
        bag->put_Value(ComBstr(u"IsOnDemandSubreport").get(), ComVariant(false).get());
        const ComPtr<sa::IPQXPropertyBags> bags = make<sa::IPQXPropertyBags>(CLSID_PropertyBags);
        bags->Add(bag.get());
        return as<IUnknown>(bags.get());
    }

    std::size_t sentOf(LONG id) const
    {
        // The ids are held in one vector first, because begin and end must belong to the same one.
        const std::vector<LONG> ids = sent();
        return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
    }
    // A field's current values as text.
    static std::string valuesOf(sa::IPQXParameterField* field)
    {
        ComPtr<sa::IPQXValues> values;
        ComBstr text;
        // The tests run from left to right, so a null field is never called. The values are tested
        // apart from the result code, since a getter can succeed and still hand back nothing.
        // "none" thus differs from "(empty)", the text of values that were cleared.
        if (field == nullptr || FAILED(field->get_CurrentValues(values.put())) || !values ||
            FAILED(values->get_Text(text.receive()))) {
            return "none";
        }
        return text.toUtf8();
    }
    std::string regionValues() { return valuesOf(cpp().GetParameterField(0).get()); }
    std::string codeValues()
    {
        return valuesOf(cpp().FindSubreportParameterField(ComBstr(u"Sub").get(), ComBstr(u"Code").get()).get());
    }
};

TEST_F(DataDefListenersRowsetTest, ARefreshThatKeepsTheValuesFetchesThePromptingFieldsOnce)
{
    rowset_->setRefreshOptions(0);
    // The rowset fires the event as it would before a refresh, so this also covers the connection
    // made through the site.
    ASSERT_EQ(rowset_->fireCacheStatusChanging(serverSideClear), S_OK);
    ASSERT_EQ(sentOf(promptFieldsRequest), 1U) << sentText();
    // Every report, the on-demand subreports among them.
    const AgentCall request = [&] {
        // The first send with the wanted id is taken; other kinds of call in the log are passed
        // over. If there is none, an empty call is returned and the ASSERT below stops the test
        // before the bag is read.
        for (const AgentCall& call : agent_->calls()) {
            if (call.isSend() && call.id == promptFieldsRequest) {
                return call;
            }
        }
        return AgentCall{};
    }();
    const RequestValue* bag = request.argument("PropertyBag");
    ASSERT_NE(bag, nullptr);
    // The whole text is compared, including the blank before the last equals sign. That blank
    // belongs to what is expected and must not be tidied away.
    EXPECT_EQ(bag->describe(), "{All=True,ReportName=,IncludeOndemandSubreport =True}");
    EXPECT_EQ(codeValues(), "7") << "the subreport is cached";

    // The cache answers from now on.
    forget();
    ASSERT_EQ(rowset_->fireCacheStatusChanging(serverSideClear), S_OK);
    EXPECT_EQ(sentOf(promptFieldsRequest), 0U) << sentText();
}

TEST_F(DataDefListenersRowsetTest, OnlyARefreshThatKeepsTheValuesFetchesAnything)
{
    struct Case {
        LONG eventType;
        LONG options;
        bool readsOptions;
    };
    // The first two cases are dropped because of their options, the last two because of their
    // event type, before the options are even read.
    for (const Case& c : {Case{serverSideClear, clearCurrentValues, true}, Case{serverSideClear, 3, true},
                          Case{clientSideClear, 0, false}, Case{1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "event " << c.eventType << ", options " << c.options);
        // The rowset's log is cleared for each case, or the reads of earlier cases would be
        // counted again. The agent's record needs no clearing, as it must stay empty throughout.
        rowset_->log()->clear();
        rowset_->setRefreshOptions(c.options);
        ASSERT_EQ(rowset_->fireCacheStatusChanging(c.eventType), S_OK);
        EXPECT_EQ(sentText(), "");
        EXPECT_EQ(rowset_->log()->logText(), c.readsOptions ? "RefreshOptions()" : "");
    }
}

TEST_F(DataDefListenersRowsetTest, AnOptionsBagThatCannotBeMadeIsRaisedByName)
{
    rowset_->setRefreshOptions(0);
    DWORD cookie = 0;
    // A class object that cannot deliver is registered for the property bag, so the handler's
    // attempt to create one fails while other classes still work.
    ASSERT_EQ(platform::com::registerClassObject(CLSID_PropertyBag, sa_error::test::unavailableClassObject(), &cookie),
              S_OK);
    const HRESULT hr = cpp().OnRowsetCacheStatusChanging(serverSideClear, ComVariant().get());
    // It is revoked before the first check on the outcome. An ASSERT that ends the test early can
    // then not leave it in place for the tests after this one.
    platform::com::revokeClassObject(cookie);

    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    const ComPtr<IPQXResultInfo> reported = sa_error::test::resultOf(sa_error::test::takeThreadError().get());
    ASSERT_TRUE(reported);
    // The class name after the system's message tells the reader which object could not be made;
    // the code alone does not say.
    EXPECT_EQ(sa_error::test::textOf(&IPQXResultInfo::get_Description, *reported),
              sa_error::GetSystemMessage(0x400, REGDB_E_CLASSNOTREG) + u" - PropertyBag");
    EXPECT_EQ(sentText(), "") << "nothing is asked of the server without its options";
}

TEST_F(DataDefListenersRowsetTest, WithoutARowsetControllerOnTheSiteTheValuesAreNotKept)
{
    // As a new rowset controller's options have it: the refresh clears the current values.
    ASSERT_EQ(setSite(controller_.get(), nullptr), S_OK);
    // With the site gone no event arrives any more, so both handlers are called by hand.
    EXPECT_EQ(cpp().OnRowsetCacheStatusChanging(serverSideClear, ComVariant().get()), S_OK);
    EXPECT_EQ(cpp().OnRowsetCacheStatusChanged(serverSideClear, ComVariant().get()), S_OK);
    EXPECT_EQ(sentText(), "");
    // The values are empty, not untouched: the second handler acted on the default and cleared
    // "north".
    EXPECT_EQ(regionValues(), "(empty)");
}

TEST_F(DataDefListenersRowsetTest, AfterTheRefreshEachFieldsValuesAreSentAgain)
{
    rowset_->setRefreshOptions(0);
    // This event brings in the subreport's Code, which gives the next event two fields with values
    // to send: Code with 7 and Region with "north".
    ASSERT_EQ(rowset_->fireCacheStatusChanging(serverSideClear), S_OK);
    forget();
    ASSERT_EQ(rowset_->fireCacheStatusChanged(serverSideClear), S_OK);

    // The subreport's, then the report's own; a field without values has nothing to send.
    EXPECT_EQ(sentText(), "268,268");
    EXPECT_EQ(regionValues(), "north");
    EXPECT_EQ(codeValues(), "7");
    EXPECT_EQ(valuesOf(cpp().GetParameterField(1).get()), "none");
}

TEST_F(DataDefListenersRowsetTest, AFailedResendPutsTheValuesBack)
{
    rowset_->setRefreshOptions(0);
    ASSERT_EQ(rowset_->fireCacheStatusChanging(serverSideClear), S_OK);
    forget();
    agent_->respond(currentValuesRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED, nullptr, u"refused"));

    // Through the handler itself, to see its answer (a source ignores its sinks' answers).
    EXPECT_EQ(cpp().OnRowsetCacheStatusChanged(serverSideClear, ComVariant().get()), E_ACCESSDENIED);
    // The subreport is sent first, so its values are the ones the first refusal has to put back.
    EXPECT_EQ(codeValues(), "7") << "the subreport's values are back";

    // The refusing answer is removed first, so that the counting one below decides alone.
    agent_->clearResponders();
    // The subreport's goes through, the report's own does not.
    const auto sends = std::make_shared<int>(0);
    agent_->respond(currentValuesRequest, [sends](IUnknown*, const AgentCall&) {
        // The first send, Code, raises the counter to 1 and succeeds. The second, Region, raises
        // it to 2 and is refused.
        return FakeRemoteAgent::makeResult(++*sends == 2 ? E_ACCESSDENIED : S_OK);
    });
    EXPECT_EQ(cpp().OnRowsetCacheStatusChanged(serverSideClear, ComVariant().get()), E_ACCESSDENIED);
    EXPECT_EQ(codeValues(), "7");
    EXPECT_EQ(regionValues(), "north") << "the report's own values are back";
}

TEST_F(DataDefListenersRowsetTest, ARefreshThatClearsTheValuesClearsThemLocallyAndSendsNothing)
{
    rowset_->setRefreshOptions(clearCurrentValues);
    ASSERT_EQ(rowset_->fireCacheStatusChanged(serverSideClear), S_OK);
    EXPECT_EQ(sentText(), "");
    EXPECT_EQ(regionValues(), "(empty)");

    // Another kind of event changes nothing.
    useDefinition(newDefinition([] {
        // Region was cleared above, so a fresh definition with another value is needed to show
        // that the next event leaves it alone.
        DefinitionLayout layout;
        layout.parameterFields = {fieldOf(newDiscreteParameter(u"Region", {ComVariant(u"south")}))};
        return layout;
    }()));
    // These options would have the values sent again after a server-side refresh, so only the
    // event type can be what stops it here.
    rowset_->setRefreshOptions(0);
    ASSERT_EQ(rowset_->fireCacheStatusChanged(clientSideClear), S_OK);
    EXPECT_EQ(sentText(), "");
    EXPECT_EQ(regionValues(), "south");
}

}  // namespace
}  // namespace datadeftest
