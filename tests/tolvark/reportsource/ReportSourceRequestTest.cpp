// The report source's requests as the agent receives them: for each member its request id, option
// 0, request class, arguments in order (with and without a subreport, the node's group path) and
// the reply converted; then the outcomes of a send (a failing status, a positive one with logging
// on, no agent) and a send that blocks while another thread uses the source.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/SafeArray.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/log_sa_error.h"
#include "tests/support/ErrorLogOn.h"
#include "tests/support/GermanBesideTheLibrary.h"
#include "tests/tolvark/reportsource/ReportSourceTestSupport.h"
#include "tolvark/valueobjects/DrillDownRequestContext.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/FindGroupRequestContext.h"
#include "tolvark/valueobjects/FindTextRequestContext.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/RequestContext.h"
#include "tolvark/valueobjects/SubreportRequestContext.h"
#include "tolvark/valueobjects/TotallerNodeID.h"
#include "tolvark/valueobjects/TotallerRequestContext.h"

namespace {

using namespace reportsourcetest;
using sa_error::test::codeOf;
using sa_error::test::identityOf;
using sa_error::test::textOf;

// The literal is unsigned with its top bit set, so the cast turns it into a negative HRESULT,
// which COM counts as a failure.
constexpr HRESULT serverRefuses = static_cast<HRESULT>(0x80041301);

// The arguments a send carried, "Name=value" joined by ", ", its id and option left out.
std::string argumentsOf(const AgentCall& call)
{
    // Arguments are joined in the order they were sent, so comparing the text also checks their
    // order.
    std::string joined;
    for (const auto& argument : call.arguments) {
        // These two are left out because the table test checks them through the call's own id and
        // option fields.
        if (argument.name == "RequestCommandId" || argument.name == "RequestOption") {
            continue;
        }
        // The separator is empty only for the first argument kept. An argument without a value
        // still shows its name, as in "FormatOptions=".
        joined += (joined.empty() ? "" : ", ") + argument.name + "=" + argument.value.describe();
    }
    return joined;
}

// A request context whose node has the group path 0/3 and, when asked, a subreport "Sub" at page 2,
// point (10, 20), on the node "Grp" with group path 4.
ComPtr<IPQXRequestContext> requestContext(bool withSubreport)
{
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    auto node = make<IPQXTotallerNodeID>(tolvark::QXTotallerNodeID::clsid);
    // The helpers check with EXPECT because ASSERT returns without a value, which a function that
    // returns a pointer cannot do. A setter that fails marks the test as failed and building goes
    // on.
    EXPECT_EQ(node->put_GroupPath(groupPath({0, 3}).get()), S_OK);
    EXPECT_EQ(context->put_TotallerNodeID(node.get()), S_OK);
    if (withSubreport) {
        // The numbers here (2, 10, 20 and group path 4) differ from those of the main node and of
        // the page and drill contexts, so a value sent under the wrong name shows up in the
        // comparison.
        auto subreport = make<IPQXSubreportRequestContext>(tolvark::CSubreportRequestContext::clsid);
        EXPECT_EQ(subreport->put_SubreportName(ComBstr(u"Sub").get()), S_OK);
        EXPECT_EQ(subreport->put_PageNumber(2), S_OK);
        EXPECT_EQ(subreport->put_XPosition(10), S_OK);
        EXPECT_EQ(subreport->put_YPosition(20), S_OK);
        auto subNode = make<IPQXTotallerNodeID>(tolvark::QXTotallerNodeID::clsid);
        EXPECT_EQ(subNode->put_GroupPath(groupPath({4}).get()), S_OK);
        EXPECT_EQ(subNode->put_GroupName(ComBstr(u"Grp").get()), S_OK);
        EXPECT_EQ(subreport->put_TotallerNodeID(subNode.get()), S_OK);
        EXPECT_EQ(context->put_SubreportRequestContext(subreport.get()), S_OK);
    }
    return context;
}

// The context may be null, which gives a page context with no request context behind it; setting
// null must still return S_OK.
ComPtr<IPQXPageRequestContext> pageContext(IPQXRequestContext* context, LONG page)
{
    auto made = make<IPQXPageRequestContext>(tolvark::QXPageRequestContext::clsid);
    EXPECT_EQ(made->put_RequestContext(context), S_OK);
    EXPECT_EQ(made->put_PageNumber(page), S_OK);
    return made;
}

ComPtr<IPQXDrillDownRequestContext> drillContext(IPQXRequestContext* context)
{
    auto made = make<IPQXDrillDownRequestContext>(tolvark::QXDrillDownRequestContext::clsid);
    // The page is fixed at 5, which the drill rows expect as PageNumber=5. The page context is a
    // temporary, so after this statement only the drill context's own reference keeps it alive.
    EXPECT_EQ(made->put_PageRequestContext(pageContext(context, 5).get()), S_OK);
    EXPECT_EQ(made->put_XPosition(30), S_OK);
    EXPECT_EQ(made->put_YPosition(40), S_OK);
    return made;
}

// What each member returns, as text, for the table.
std::string bytesResult(const ComVariant& value)
{
    // The prefix keeps a byte reply apart from the "page" and "node" texts in the same result
    // column.
    return "bytes:" + bytesIn(value.get());
}

std::string nodeResult(IPQXTotallerNodeID* node)
{
    // A call that hands back no node gives a text of its own, so the row fails on the comparison
    // instead of on a null pointer.
    if (node == nullptr) {
        return "no node";
    }
    ComPtr<sa::IPQXGroupPath> path;
    ComBstr name;
    ComBstr names;
    node->get_GroupPath(path.put());
    node->get_GroupName(name.receive());
    node->get_GroupNamePath(names.receive());
    // Group path, name and name path are joined with bars, for example
    // "node:6/1|Region|All/Region". The namespace is spelled out because the using-declaration for
    // the other textOf hides this one from plain lookup.
    return "node:" + reportsourcetest::textOf(path.get()) + "|" + name.toUtf8() + "|" + names.toUtf8();
}

// One member of the report source: what its request must hold, what its reply must convert to, and
// how to call it. The test builds the expected argument text from these fields and adds the parts
// that are the same for all rows.
struct MemberRow {
    const char* member;
    // Checked in three places: the agent's log, the id of the send and the text of its
    // RequestCommandId argument.
    LONG id;
    // The member's own arguments, between the node's group path and the page flag.
    std::string ownArguments;
    // "1" in the rows whose result is a page number, "0" in the rows that return bytes or a node.
    std::string pageFlag;
    std::string result;
    // Builds the member's own context around the given request context, stores the HRESULT through
    // the reference and returns the converted reply as text. Keeping the two apart lets a failed
    // call be reported before its result is compared.
    std::function<std::string(IPQXReportSource&, IPQXRequestContext*, HRESULT&)> call;
};

// The lambdas capture nothing and work only on what they are passed, so a row can be run
// repeatedly with different contexts.
std::vector<MemberRow> memberRows()
{
    return {
        {"GetPage", 128, "PageNumber=7", "0", "bytes:page",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             ComVariant page;
             hr = s.GetPage(pageContext(c, 7).get(), page.receive());
             return bytesResult(page);
         }},
        {"GetTotaller", 129, "RootGroupPath=1, MaxNodeCounts=3/65535, NumberLevelsPastRoot=2, StartingChildNumber=9",
         "0", "bytes:tree",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             auto totaller = make<IPQXTotallerRequestContext>(tolvark::QXTotallerRequestContext::clsid);
             totaller->put_RequestContext(c);
             totaller->put_RootGroupPath(groupPath({1}).get());
             // Two unsigned 16-bit elements with lower bound 0, so the indexes used below are 0
             // and 1. SafeArrayPutElement copies from the address it is given, which is why one
             // variable can serve for both elements.
             SAFEARRAY* counts = SafeArrayCreateVector(VT_UI2, 0, 2);
             LONG at = 0;
             USHORT value = 3;
             SafeArrayPutElement(counts, &at, &value);
             at = 1;
             // The largest unsigned 16-bit value. Read as signed it would become -1, and the
             // expected "3/65535" would not match.
             value = 65535;
             SafeArrayPutElement(counts, &at, &value);
             // This plain VARIANT only borrows the array and is never cleared; the array is freed
             // once, by SafeArrayDestroy.
             VARIANT countsValue;
             countsValue.vt = VT_ARRAY | VT_UI2;
             countsValue.parray = counts;
             totaller->put_MaxNodeCounts(countsValue);
             // The array is gone before GetTotaller runs, so the counts in the request can only
             // come from what the context kept for itself.
             SafeArrayDestroy(counts);
             totaller->put_NumberLevelsPastRoot(2);
             totaller->put_StartingChildNumber(9);
             ComVariant tree;
             hr = s.GetTotaller(totaller.get(), tree.receive());
             return bytesResult(tree);
         }},
        {"FindGroup", 130, "TargetGroupPath=2/1", "1", "page 42",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             auto find = make<IPQXFindGroupRequestContext>(tolvark::QXFindGroupRequestContext::clsid);
             find->put_RequestContext(c);
             // The target 2/1 differs from the context's own group 0/3, so the two cannot be
             // mistaken for each other in the request.
             find->put_GroupPath(groupPath({2, 1}).get());
             // Starts at 0 so that the expected 42 can only have been written by the call.
             LONG page = 0;
             hr = s.FindGroup(find.get(), &page);
             return "page " + std::to_string(page);
         }},
        {"GetLastPageNumber", 131, "", "1", "page 42",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             LONG page = 0;
             hr = s.GetLastPageNumber(c, &page);
             return "page " + std::to_string(page);
         }},
        {"FindText", 132, "PageNumber=5, Text=Truck, SearchDirection=1", "1", "page 42",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             auto find = make<IPQXFindTextRequestContext>(tolvark::QXFindTextRequestContext::clsid);
             find->put_PageRequestContext(pageContext(c, 5).get());
             find->put_Text(ComBstr(u"Truck").get());
             // This mode is expected in the request as SearchDirection=1.
             find->put_SearchDirection(qxSearchModeBackward);
             LONG page = 0;
             hr = s.FindText(find.get(), &page);
             return "page " + std::to_string(page);
         }},
        {"Export", 134, "ExportFormatType=7, FormatOptions=", "0", "bytes:export",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             auto options = make<IPQXExportOptions>(tolvark::CExportOptions::clsid);
             // Only the format is set. The options are left unset, and the row expects them to be
             // sent all the same, with an empty value.
             options->put_ExportFormatType(qxReportExportFormatText);
             ComVariant result;
             hr = s.Export(options.get(), c, result.receive());
             return bytesResult(result);
         }},
        {"DrillGraph", 208, "PageNumber=5, XPosition=30, YPosition=40", "0", "node:6/1|Region|All/Region",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             ComPtr<IPQXTotallerNodeID> node;
             // DrillGraph and DrillMap take the same context and expect the same arguments and
             // node; only their request ids, 208 and 209, tell the two rows apart.
             hr = s.DrillGraph(drillContext(c).get(), node.put());
             return nodeResult(node.get());
         }},
        {"DrillMap", 209, "PageNumber=5, XPosition=30, YPosition=40", "0", "node:6/1|Region|All/Region",
         [](IPQXReportSource& s, IPQXRequestContext* c, HRESULT& hr) {
             ComPtr<IPQXTotallerNodeID> node;
             hr = s.DrillMap(drillContext(c).get(), node.put());
             return nodeResult(node.get());
         }},
    };
}

class ReportSourceRequestTest : public ReportSourceTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the replies below are registered on the agent
        // it provides.
        ReportSourceTest::SetUp();
        agent_->respond(128, bytesReply("page"));
        agent_->respond(129, bytesReply("tree"));
        agent_->respond(134, bytesReply("export"));
        // These three requests return page numbers. The reply is the text "42" as bytes, which the
        // source must convert to the number 42.
        for (const LONG id : {130, 131, 132}) {
            agent_->respond(id, bytesReply("42"));
        }
        const auto drillReply = bag({{u"GroupName", ComVariant(u"Region")},
                                     {u"GroupPath", ComVariant()},
                                     {u"GroupNamePath", ComVariant(u"All/Region")}});
        const auto drillPath = groupPath({6, 1});
        // The variant borrows the pointer without adding a reference and is not cleared, so
        // drillPath must stay alive until put_Value has returned.
        VARIANT path;
        path.vt = VT_DISPATCH;
        path.pdispVal = drillPath.get();
        drillReply->put_Value(ComBstr(u"GroupPath").get(), path);
        for (const LONG id : {208, 209}) {
            // Both drill requests answer with the same bag, so their rows expect the same node.
            agent_->respond(id, FakeRemoteAgent::makeResult(S_OK, drillReply.get()));
        }
    }
};

TEST_F(ReportSourceRequestTest, EachViewingMemberSendsItsRequestWithItsArgumentsAndConvertsTheReply)
{
    // The controllers must be handed over for the data definition to reach the requests; the tests
    // that skip this step see no DataDefinition argument.
    handOverControllers();
    fakes_.dataDef->setDataDefinition(definitionWithFilter(u"{Truck.Weight} > 0"));
    // Every request starts with these two arguments. The member's own arguments follow, then the
    // page flag, and last the subreport's arguments if there is one.
    const std::string common = "DataDefinition=data definition: filter: {Truck.Weight} > 0, GroupPath=0/3";
    const std::string subreport =
        "SubreportPageNumber=2, SubreportGroupPath=4, SubreportGroupName=Grp, SubreportName=Sub, "
        "SubreportXPosition=10, SubreportYPosition=20";
    for (const MemberRow& row : memberRows()) {
        for (const bool withSubreport : {false, true}) {
            SCOPED_TRACE(std::string(row.member) + (withSubreport ? " with a subreport" : ""));
            // Empties the log so that the check below sees only this row's calls.
            agent_->clearLog();
            // Starts as a failure, so a row that forgets to store its HRESULT does not pass.
            HRESULT hr = E_UNEXPECTED;
            const std::string result = row.call(*source_, requestContext(withSubreport).get(), hr);
            // The message reads the published error only when the assertion fails, so a successful
            // call does not need to have left one.
            ASSERT_EQ(hr, S_OK) << narrow(textOf(&IPQXResultInfo::get_Description, *publishedError()));
            EXPECT_EQ(result, row.result);
            // Exactly one Prepare followed by one ExecuteRequest: a repeated send or a further
            // agent call would change this text.
            EXPECT_EQ(agent_->logText(), "Prepare,ExecuteRequest:" + std::to_string(row.id));
            const AgentCall send = lastSend();
            EXPECT_EQ(send.id, row.id);
            EXPECT_EQ(send.option, 0);
            EXPECT_EQ(send.mode, requestSendMode);
            EXPECT_EQ(send.requestClass, "FetchReportViewingRequest");
            // Must stop the test when the argument is missing, since the next line dereferences
            // it.
            ASSERT_NE(send.argument("RequestCommandId"), nullptr);
            EXPECT_EQ(send.argument("RequestCommandId")->text, std::to_string(row.id));
            std::string expected = common;
            // GetLastPageNumber has no arguments of its own; skipping the empty text avoids a
            // stray separator, so its request reads "..., GroupPath=0/3, PageFlag=1".
            if (!row.ownArguments.empty()) {
                expected += ", " + row.ownArguments;
            }
            expected += ", PageFlag=" + row.pageFlag;
            if (withSubreport) {
                expected += ", " + subreport;
            }
            EXPECT_EQ(argumentsOf(send), expected);
        }
    }
    EXPECT_EQ(fakes_.log->callsOf("Modify").size(), 0u) << "no context carried a state";
}

// The request as the server reads it: the group the context is at and the group to find, each in
// its own property; a find without a target leaves the context's group as it is.
TEST_F(ReportSourceRequestTest, AGroupSearchCarriesTheContextsGroupAndTheGroupToFind)
{
    // Both runs must return page 42, so leaving out the target is not an error for the source.
    for (const bool withTarget : {true, false}) {
        SCOPED_TRACE(withTarget ? "a target" : "no target");
        auto find = make<IPQXFindGroupRequestContext>(tolvark::QXFindGroupRequestContext::clsid);
        ASSERT_EQ(find->put_RequestContext(requestContext(false).get()), S_OK);
        if (withTarget) {
            ASSERT_EQ(find->put_GroupPath(groupPath({2, 1}).get()), S_OK);
        }
        LONG page = 0;
        ASSERT_EQ(source_->FindGroup(find.get(), &page), S_OK);
        EXPECT_EQ(page, 42);
        const AgentCall send = lastSend();
        ASSERT_NE(send.argument("GroupPath"), nullptr);
        EXPECT_EQ(send.argument("GroupPath")->text, "0/3");
        ASSERT_NE(send.argument("TargetGroupPath"), nullptr);
        // Without a target the argument is still sent, with an empty value; the assertion above
        // fails if it is dropped altogether.
        EXPECT_EQ(send.argument("TargetGroupPath")->text, withTarget ? "2/1" : "");
    }
}

TEST_F(ReportSourceRequestTest, WithoutADataDefinitionOrANodeTheRequestCarriesNeither)
{
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    LONG page = 0;
    ASSERT_EQ(source_->GetLastPageNumber(context.get(), &page), S_OK);
    EXPECT_EQ(page, 42);
    // The whole argument list is compared, so this also proves that DataDefinition and GroupPath
    // are left out and not sent empty.
    EXPECT_EQ(argumentsOf(lastSend()), "PageFlag=1");

    // A page context without a request context is a page of the main report, with no state.
    auto bare = make<IPQXPageRequestContext>(tolvark::QXPageRequestContext::clsid);
    bare->put_PageNumber(3);
    ComVariant bytes;
    ASSERT_EQ(source_->GetPage(bare.get(), bytes.receive()), S_OK);
    EXPECT_EQ(bytesIn(bytes.get()), "page");
    EXPECT_EQ(argumentsOf(lastSend()), "PageNumber=3, PageFlag=0");
}

TEST_F(ReportSourceRequestTest, ASearchOrDrillWithoutItsPageContextIsAnInvalidArgumentAndSendsNothing)
{
    auto find = make<IPQXFindTextRequestContext>(tolvark::QXFindTextRequestContext::clsid);
    LONG page = -5;
    EXPECT_EQ(source_->FindText(find.get(), &page), E_INVALIDARG);
    auto drill = make<IPQXDrillDownRequestContext>(tolvark::QXDrillDownRequestContext::clsid);
    ComPtr<IPQXTotallerNodeID> node;
    EXPECT_EQ(source_->DrillMap(drill.get(), node.put()), E_INVALIDARG);
    EXPECT_FALSE(node);
    // An empty log means the contexts were rejected before the agent was even asked to prepare a
    // request.
    EXPECT_EQ(agent_->logText(), "");
}

TEST_F(ReportSourceRequestTest, NullRequiredPointersAreEPointerWithoutErrorInformation)
{
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    ComVariant value;
    LONG page = 0;
    ComPtr<IPQXTotallerNodeID> node;
    // The calls capture the locals above by reference and share them. Most rows pass null for the
    // input, while the "out" row and some later ones pass a real context and null for the result,
    // so both kinds of pointer are covered.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
    } cases[] = {
        {"GetPage", [&] { return source_->GetPage(nullptr, value.receive()); }},
        {"GetTotaller", [&] { return source_->GetTotaller(nullptr, value.receive()); }},
        {"GetReportParts", [&] { return source_->GetReportParts(nullptr, value.receive()); }},
        {"Export", [&] { return source_->Export(nullptr, context.get(), value.receive()); }},
        {"FindText", [&] { return source_->FindText(nullptr, &page); }},
        {"FindGroup", [&] { return source_->FindGroup(nullptr, &page); }},
        {"GetLastPageNumber context", [&] { return source_->GetLastPageNumber(nullptr, &page); }},
        {"GetLastPageNumber out", [&] { return source_->GetLastPageNumber(context.get(), nullptr); }},
        {"DrillMap", [&] { return source_->DrillMap(nullptr, node.put()); }},
        {"DrillGraph", [&] { return source_->DrillGraph(nullptr, node.put()); }},
        {"DrillReportPart", [&] { return source_->DrillReportPart(nullptr, node.put()); }},
        {"NavigateToReportPart", [&] { return source_->NavigateToReportPart(nullptr, nullptr); }},
        {"GetTriggeredAlerts", [&] { return source_->GetTriggeredAlerts(context.get(), nullptr); }},
        {"GetReportInfo", [&] { return source_->GetReportInfo(context.get(), nullptr); }},
        {"GetPromptDatabaseLogOnInfos", [&] { return source_->GetPromptDatabaseLogOnInfos(nullptr, nullptr); }},
        {"LogOnDatabases", [&] { return source_->LogOnDatabases(nullptr); }},
        {"SetParameterFieldCurrentValues", [&] { return source_->SetParameterFieldCurrentValues(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the thread's error object first, so that anything found after the call was left
        // by the call itself.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c.call(), E_POINTER);
        EXPECT_FALSE(sa_error::test::takeThreadError());
    }
    EXPECT_EQ(agent_->logText(), "");
}

// ---- Send outcomes ----

using testsupport::ErrorLogOn;

TEST_F(ReportSourceRequestTest, AFailingStatusIsTheCallsCodeWithTheResultAsItsErrorInformation)
{
    ErrorLogOn logging;
    const auto refused = FakeRemoteAgent::makeResult(serverRefuses, nullptr, u"the report is locked");
    // Replaces the "42" reply that SetUp registered for this request.
    agent_->respond(131, refused);
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    LONG page = -7;
    EXPECT_EQ(source_->GetLastPageNumber(context.get(), &page), serverRefuses);
    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error);
    EXPECT_EQ(codeOf(*error), serverRefuses);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), u"the report is locked");
    // Compares object identity, not content: a new result with the same code and text would fail
    // here.
    EXPECT_EQ(identityOf(error.get()), identityOf(refused.get())) << "the server's own result";
    EXPECT_EQ(logging.records(), 1);
}

// A status of 1 counts as success under the usual COM test for a non-negative code, yet the source
// must treat it as a failure and return E_FAIL.
TEST_F(ReportSourceRequestTest, APositiveStatusFailsTheCallWithEFailAndIsLoggedOnce)
{
    ErrorLogOn logging;
    agent_->respond(128,
                    FakeRemoteAgent::makeResult(static_cast<HRESULT>(1), byteArray("page").get(), u"page withheld"));
    ComVariant bytes;
    EXPECT_EQ(source_->GetPage(pageContext(nullptr, 1).get(), bytes.receive()), E_FAIL);
    EXPECT_EQ(bytes.type(), VT_EMPTY) << "nothing converted";
    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error);
    // Only looks for the server's text inside the description, so other words may stand around it.
    EXPECT_NE(textOf(&IPQXResultInfo::get_Description, *error).find(u"page withheld"), std::u16string::npos);
    EXPECT_EQ(logging.records(), 1);
}

TEST_F(ReportSourceRequestTest, WithoutAnAgentEverySendIsTheInternalErrorInTheHeldLocale)
{
    ASSERT_EQ(internal_->put_RemoteAgent(nullptr), S_OK);
    // Has to live through both cases, as the first one expects the German text.
    const testsupport::GermanBesideTheLibrary german(TEST_RES_GERMAN);
    const struct {
        LONG localeId;
        std::u16string text;
    } cases[] = {
        {0x0407, u"Der Remote-Agent ist nicht gesetzt"},
        {0x0409, u"The remote agent is not set"},
    };
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    auto advanced = source_.as<IPQXAdvancedReportSource>(IPQXAdvancedReportSource::iid);
    ASSERT_TRUE(advanced);
    auto path = groupPath({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localeId);
        ASSERT_EQ(internal_->put_LocaleID(c.localeId), S_OK);
        LONG locale = 0;
        ASSERT_EQ(internal_->get_LocaleID(&locale), S_OK);
        EXPECT_EQ(locale, c.localeId);
        LONG page = 0;
        EXPECT_EQ(source_->GetLastPageNumber(context.get(), &page), tolvark::qxErrInternal);
        ComPtr<IPQXResultInfo> error = publishedError();
        ASSERT_TRUE(error);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), c.text);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), u"qxreportsource");
        ComPtr<IPQXDestinationPageInfo> info;
        // The same missing agent is reached through the advanced interface, which must give the
        // same code and the same localized text.
        EXPECT_EQ(advanced->MapRecordToPage(path.get(), 1, path.get(), nullptr, info.put()), tolvark::qxErrInternal);
        EXPECT_FALSE(info);
        // Fetched again, since the error object held so far belongs to the GetLastPageNumber call.
        error = publishedError();
        ASSERT_TRUE(error);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), c.text);
    }
}

// ---- Concurrency ----

TEST_F(ReportSourceRequestTest, ASendThatBlocksHoldsNoLockThatOtherCallersWaitFor)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool sending = false;
    bool release = false;
    // Runs on the viewer thread, inside the send. It reports that the send has begun and then
    // waits; the wait gives up this test's mutex, so the main thread can take it to set release.
    agent_->onCall(AgentOperation::ExecuteRequest, [&](const AgentCall&) {
        std::unique_lock lock(mutex);
        sending = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        return S_OK;
    });
    std::thread viewer([&] {
        auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
        LONG page = 0;
        EXPECT_EQ(source_->GetLastPageNumber(context.get(), &page), S_OK);
        EXPECT_EQ(page, 42);
    });
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a notification that came before this wait began. From here on
        // the viewer is known to be inside ExecuteRequest.
        changed.wait(lock, [&] { return sending; });
    }
    // Both return while the send is still held in the agent.
    EXPECT_EQ(internal_->put_LocaleID(0x0407), S_OK);
    ComPtr<ISARemoteAgent> agent;
    EXPECT_EQ(internal_->get_RemoteAgent(agent.put()), S_OK);
    EXPECT_EQ(identityOf(agent.get()), identityOf(agent_->asAgent()));
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot slip in between the viewer's check of the
        // predicate and its going to sleep.
        release = true;
    }
    changed.notify_all();
    // Must come before the end of the test, because the agent's callback and the viewer use the
    // locals above by reference.
    viewer.join();
}

// A database controller whose SetConnectionInfos, while it runs, has another thread use the report
// source: were the source's lock held across the call, that thread would wait for ever.
class CallingBackDatabaseController final
    : public tolvark::test::DatabaseControllerBase<CallingBackDatabaseController> {
public:
    HRESULT SetConnectionInfos(sa::IPQXConnectionInfos*) override
    {
        // A second thread is needed because a recursive lock would let the calling thread back in
        // and hide that it was held.
        std::thread other([this] {
            LONG locale = 0;
            otherThread =
                internal->put_LocaleID(0x0409) == S_OK && internal->get_LocaleID(&locale) == S_OK && locale == 0x0409;
        });
        // Keeps SetConnectionInfos from returning until the other thread is done, and makes its
        // write to otherThread visible to the test's later read.
        other.join();
        return S_OK;
    }

    // Not owned. The test must set it before the source calls the controller, since the thread
    // uses it without a null check.
    IPQXReportSourceInternal* internal = nullptr;
    bool otherThread = false;

private:
    // The constructor and destructor are private, so objects are made through Create, which the
    // test calls.
    friend platform::com::ClassAccess;
    CallingBackDatabaseController() = default;
    ~CallingBackDatabaseController() override = default;
};

TEST_F(ReportSourceRequestTest, NoLockIsHeldWhileAControllerIsCalled)
{
    ComPtr<IPQXDatabaseController> database;
    ASSERT_EQ(CallingBackDatabaseController::Create(nullptr, IPQXDatabaseController::iid, database.putVoid()), S_OK);
    // The cast is valid because this very class created the object. The reference owns nothing;
    // database keeps the controller alive.
    auto& controller = static_cast<CallingBackDatabaseController&>(*database);
    controller.internal = internal_.get();
    ASSERT_EQ(internal_->put_DatabaseController(database.get()), S_OK);
    auto logOns = make<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    EXPECT_EQ(source_->LogOnDatabases(logOns.get()), S_OK);
    // The flag starts as false, so this also proves that LogOnDatabases really reached the
    // controller.
    EXPECT_TRUE(controller.otherThread);
    // Undoes the link between the two objects, so the source no longer holds a controller that
    // points back to it.
    ASSERT_EQ(internal_->put_DatabaseController(nullptr), S_OK);
}

}  // namespace
