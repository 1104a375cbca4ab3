// Bringing the server's report state in line before a viewing call, through the recording fake
// controllers: log-ons, parameter values (through the controller with a database, as requests 268
// without), the record selection formula, and what a failure of any step stops; then the
// prompting information and Refresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "shared/lib/controllerutil.h"
#include "tests/tolvark/reportsource/ReportSourceTestSupport.h"
#include "tolvark/valueobjects/DrillDownRequestContext.h"
#include "tolvark/valueobjects/DrillReportPartRequestContext.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/FindGroupRequestContext.h"
#include "tolvark/valueobjects/FindTextRequestContext.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/PromptingRequestInfo.h"
#include "tolvark/valueobjects/ReportPartNavigationRequestContext.h"
#include "tolvark/valueobjects/ReportPartRequestContext.h"
#include "tolvark/valueobjects/ReportStateInfo.h"
#include "tolvark/valueobjects/RequestContext.h"
#include "tolvark/valueobjects/TotallerRequestContext.h"

namespace {

using namespace reportsourcetest;
using sa_error::test::codeOf;
using sa_error::test::identityOf;

class ReportSourceStateTest : public ReportSourceTest {
protected:
    void SetUp() override
    {
        ReportSourceTest::SetUp();
        agent_->respond(128, bytesReply("page"));
        state_ = make<IPQXReportStateInfo>(tolvark::CReportStateInfo::clsid);
    }

    // GetPage of page 1 with the fixture's state.
    HRESULT getPage()
    {
        auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
        EXPECT_EQ(context->put_ReportStateInfo(state_.get()), S_OK);
        auto page = make<IPQXPageRequestContext>(tolvark::QXPageRequestContext::clsid);
        EXPECT_EQ(page->put_RequestContext(context.get()), S_OK);
        EXPECT_EQ(page->put_PageNumber(1), S_OK);
        ComVariant bytes;
        return source_->GetPage(page.get(), bytes.receive());
    }

    std::string publishedDescription()
    {
        ComPtr<IPQXResultInfo> error = publishedError();
        return error ? narrow(sa_error::test::textOf(&IPQXResultInfo::get_Description, *error)) : "(none)";
    }

    ComPtr<IPQXReportStateInfo> state_;
};

TEST_F(ReportSourceStateTest, AContextWithoutStateChangesNothingBeforeTheRequest)
{
    handOverControllers();
    state_ = nullptr;
    ASSERT_EQ(getPage(), S_OK);
    EXPECT_EQ(fakes_.log->logText(), "DataDefinition()") << "only the viewing definition is read";
    EXPECT_EQ(agent_->logText(), "Prepare,ExecuteRequest:128");
}

TEST_F(ReportSourceStateTest, AnEmptyStateChangesNothingEither)
{
    handOverControllers();
    ASSERT_EQ(getPage(), S_OK);
    EXPECT_EQ(fakes_.log->logText(), "DataDefinition()");
}

TEST_F(ReportSourceStateTest, LogOnsGoToTheDatabaseControllerBeforeTheRequest)
{
    handOverControllers();
    auto logOns = make<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    ASSERT_EQ(state_->put_DatabaseLogOnInfos(logOns.get()), S_OK);
    ASSERT_EQ(getPage(), S_OK);
    const auto calls = fakes_.log->callsOf("SetConnectionInfos");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(identityOf(calls[0].object.get()), identityOf(logOns.get()));
    EXPECT_EQ(fakes_.log->calls().front().member, "SetConnectionInfos") << "before the viewing definition is read";

    ASSERT_EQ(internal_->put_DatabaseController(nullptr), S_OK);
    agent_->clearLog();
    EXPECT_EQ(getPage(), tolvark::qxErrInternal);
    EXPECT_EQ(publishedDescription(), "The remote agent is not set");
    EXPECT_EQ(agent_->logText(), "") << "a failed state step sends nothing";
}

TEST_F(ReportSourceStateTest, WithADatabaseEachFieldGetsItsValuesPastAFailureAndTheFirstFailureIsTheAnswer)
{
    handOverControllers();
    fakes_.database->setHasDatabase(true);
    ASSERT_EQ(state_->put_ParameterFields(
                  fieldsOf({parameterField(u"", u"From", {1}), parameterField(u"Sub", u"Region", {2, 3}),
                            parameterField(u"", u"To", {4})})
                      .get()),
              S_OK);
    fakes_.log->failAt("SetCurrentValues", 2, E_INVALIDARG);
    fakes_.log->failAt("SetCurrentValues", 3, E_ACCESSDENIED);
    EXPECT_EQ(getPage(), E_INVALIDARG);
    EXPECT_NE(publishedDescription().find("SetCurrentValues failed"), std::string::npos) << publishedDescription();
    std::vector<std::string> calls;
    for (const auto& call : fakes_.log->callsOf("SetCurrentValues")) {
        calls.push_back(call.text());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"SetCurrentValues(, From, 1)", "SetCurrentValues(Sub, Region, 2; 3)",
                                               "SetCurrentValues(, To, 4)"}));
    EXPECT_EQ(agent_->logText(), "") << "after a failure nothing reaches the agent";

    // The public member answers the same, with the first failure's own error information.
    fakes_.log->failAt("SetCurrentValues", 1, E_ACCESSDENIED);
    fakes_.log->failAt("SetCurrentValues", 2, E_INVALIDARG);
    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(state_->get_ParameterFields(fields.put()), S_OK);
    EXPECT_EQ(source_->SetParameterFieldCurrentValues(fields.get()), E_ACCESSDENIED);
    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error);
    EXPECT_EQ(codeOf(*error), E_ACCESSDENIED);
}

TEST_F(ReportSourceStateTest, AnItemThatIsNoParameterFieldFailsAloneAndTheOthersStillGetTheirValues)
{
    handOverControllers();
    fakes_.database->setHasDatabase(true);
    auto plain = make<sa::IPQXModelField>(CLSID_Field);
    plain->put_Name(ComBstr(u"Plain").get());
    auto fields = fieldsOf({parameterField(u"", u"From", {1})});
    ASSERT_EQ(fields->Add(plain.get()), S_OK);
    ASSERT_EQ(fields->Add(parameterField(u"", u"To", {2}).get()), S_OK);
    EXPECT_EQ(source_->SetParameterFieldCurrentValues(fields.get()), E_NOINTERFACE);
    EXPECT_EQ(fakes_.log->callsOf("SetCurrentValues").size(), 2u);
    EXPECT_EQ(agent_->logText(), "");
}

TEST_F(ReportSourceStateTest, WithoutADatabaseEachFieldIsSentAsRequest268UntilOneFails)
{
    handOverControllers();
    auto first = parameterField(u"", u"From", {1});
    auto second = parameterField(u"", u"To", {2});
    ASSERT_EQ(state_->put_ParameterFields(fieldsOf({first, second, parameterField(u"", u"Other", {3})}).get()), S_OK);
    int sends = 0;
    agent_->respond(268, [&](IUnknown*, const AgentCall&) {
        return FakeRemoteAgent::makeResult(++sends == 2 ? E_INVALIDARG : S_OK, nullptr, u"refused");
    });
    EXPECT_EQ(getPage(), E_INVALIDARG);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{268, 268}));
    const AgentCall call = agent_->calls()[1];
    EXPECT_EQ(call.requestClass, "ElementRequest");
    EXPECT_EQ(call.option, 0);
    ASSERT_NE(call.argument("Element"), nullptr);
    EXPECT_EQ(call.argument("Element")->text, textOf(first.get()));
    EXPECT_TRUE(fakes_.log->callsOf("SetCurrentValues").empty());

    // Without a database controller at all the same path is taken.
    ASSERT_EQ(internal_->put_DatabaseController(nullptr), S_OK);
    agent_->clearLog();
    sends = 10;
    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(state_->get_ParameterFields(fields.put()), S_OK);
    EXPECT_EQ(source_->SetParameterFieldCurrentValues(fields.get()), S_OK);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{268, 268, 268}));
}

TEST_F(ReportSourceStateTest, ParameterValuesNeedTheDataDefinitionController)
{
    ASSERT_EQ(internal_->put_DatabaseController(fakes_.database.get()), S_OK);
    fakes_.database->setHasDatabase(true);
    auto fields = fieldsOf({parameterField(u"", u"From", {1})});
    EXPECT_EQ(source_->SetParameterFieldCurrentValues(fields.get()), tolvark::qxErrInternal);
    EXPECT_EQ(publishedDescription(), "The remote agent is not set");
    EXPECT_EQ(agent_->logText(), "");
}

TEST_F(ReportSourceStateTest, TheSelectionFormulaChangesTheRecordFilterOnlyWhenItDiffers)
{
    handOverControllers();
    fakes_.dataDef->setDataDefinition(definitionWithFilter(u"{Truck.Plate} = 'B 1'"));
    const struct {
        const char16_t* formula;
        std::vector<std::string> modified;
    } cases[] = {
        {u"{Truck.Plate} = 'B 1'", {}},
        {u"{truck.plate} = 'b 1'", {"Modify({truck.plate} = 'b 1')"}},
        {u"{Truck.Weight} > 0", {"Modify({Truck.Weight} > 0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.formula));
        fakes_.log->clear();
        ASSERT_EQ(state_->put_SelectionFormula(ComBstr(c.formula).get()), S_OK);
        ASSERT_EQ(getPage(), S_OK);
        std::vector<std::string> modified;
        for (const auto& call : fakes_.log->callsOf("Modify")) {
            modified.push_back(call.text());
        }
        EXPECT_EQ(modified, c.modified);
    }
    // The filter the controller got is a Filter of the data-definition model.
    const auto calls = fakes_.log->callsOf("Modify");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].object.as<sa::IPQXFilter>(sa::IPQXFilter::iid));
}

TEST_F(ReportSourceStateTest, AFormulaAgainstADefinitionWithoutFilterChangesIt)
{
    handOverControllers();
    fakes_.dataDef->setDataDefinition(definitionWithFilter(nullptr));
    ASSERT_EQ(state_->put_SelectionFormula(ComBstr(u"{T.F} = 1").get()), S_OK);
    ASSERT_EQ(getPage(), S_OK);
    EXPECT_EQ(fakes_.log->callsOf("Modify").size(), 1u);
    // An empty formula is no formula: nothing to compare, nothing changed.
    fakes_.log->clear();
    ASSERT_EQ(state_->put_SelectionFormula(ComBstr(u"").get()), S_OK);
    ASSERT_EQ(getPage(), S_OK);
    EXPECT_TRUE(fakes_.log->callsOf("Modify").empty());
}

TEST_F(ReportSourceStateTest, AFormulaWithoutControllerOrDefinitionIsItsMessageAndSendsNothing)
{
    ASSERT_EQ(state_->put_SelectionFormula(ComBstr(u"{T.F} = 1").get()), S_OK);
    EXPECT_EQ(getPage(), tolvark::qxErrInternal);
    EXPECT_EQ(publishedDescription(), "The remote agent is not set");

    handOverControllers();
    EXPECT_EQ(getPage(), tolvark::qxErrInternal);
    EXPECT_EQ(publishedDescription(), "The cube drill through controller does not have a datadefinition.");
    EXPECT_EQ(agent_->logText(), "");

    fakes_.dataDef->setDataDefinition(definitionWithFilter(u"{T.F} = 0"));
    fakes_.log->failAt("Modify", 1, E_ACCESSDENIED);
    EXPECT_EQ(getPage(), E_ACCESSDENIED);
    EXPECT_EQ(agent_->logText(), "");
}

TEST_F(ReportSourceStateTest, EveryMemberWithAContextBringsItsStateInLineBeforeAnything)
{
    // A state whose formula cannot be applied (no data-definition controller) stops each member.
    ASSERT_EQ(state_->put_SelectionFormula(ComBstr(u"{T.F} = 1").get()), S_OK);
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    ASSERT_EQ(context->put_ReportStateInfo(state_.get()), S_OK);
    auto page = make<IPQXPageRequestContext>(tolvark::QXPageRequestContext::clsid);
    ASSERT_EQ(page->put_RequestContext(context.get()), S_OK);
    ComVariant value;
    LONG number = 0;
    ComPtr<IPQXTotallerNodeID> node;
    const struct {
        const char* member;
        std::function<HRESULT()> call;
    } cases[] = {
        {"GetPage", [&] { return source_->GetPage(page.get(), value.receive()); }},
        {"GetTotaller",
         [&] {
             auto totaller = make<IPQXTotallerRequestContext>(tolvark::QXTotallerRequestContext::clsid);
             totaller->put_RequestContext(context.get());
             return source_->GetTotaller(totaller.get(), value.receive());
         }},
        {"GetLastPageNumber", [&] { return source_->GetLastPageNumber(context.get(), &number); }},
        {"FindText",
         [&] {
             auto find = make<IPQXFindTextRequestContext>(tolvark::QXFindTextRequestContext::clsid);
             find->put_PageRequestContext(page.get());
             return source_->FindText(find.get(), &number);
         }},
        {"FindGroup",
         [&] {
             auto find = make<IPQXFindGroupRequestContext>(tolvark::QXFindGroupRequestContext::clsid);
             find->put_RequestContext(context.get());
             return source_->FindGroup(find.get(), &number);
         }},
        {"DrillGraph",
         [&] {
             auto drill = make<IPQXDrillDownRequestContext>(tolvark::QXDrillDownRequestContext::clsid);
             drill->put_PageRequestContext(page.get());
             return source_->DrillGraph(drill.get(), node.put());
         }},
        {"DrillMap",
         [&] {
             auto drill = make<IPQXDrillDownRequestContext>(tolvark::QXDrillDownRequestContext::clsid);
             drill->put_PageRequestContext(page.get());
             return source_->DrillMap(drill.get(), node.put());
         }},
        {"Export",
         [&] {
             auto options = make<IPQXExportOptions>(tolvark::CExportOptions::clsid);
             return source_->Export(options.get(), context.get(), value.receive());
         }},
        {"GetReportParts",
         [&] {
             auto parts = make<IPQXReportPartRequestContext>(tolvark::ReportPartRequestContext::clsid);
             parts->put_ReportStateInfo(state_.get());
             return source_->GetReportParts(parts.get(), value.receive());
         }},
        {"DrillReportPart",
         [&] {
             auto drill = make<IPQXDrillReportPartRequestContext>(tolvark::DrillReportPartRequestContext::clsid);
             drill->put_ReportStateInfo(state_.get());
             return source_->DrillReportPart(drill.get(), node.put());
         }},
        {"NavigateToReportPart",
         [&] {
             auto navigation =
                 make<IPQXReportPartNavigationRequestContext>(tolvark::CPQXReportPartNavigationRequestContext::clsid);
             navigation->put_ReportStateInfo(state_.get());
             ComPtr<IPQXReportPartNavigationResult> result;
             return source_->NavigateToReportPart(navigation.get(), result.put());
         }},
        {"GetTriggeredAlerts",
         [&] {
             ComPtr<sa::IPQXAlerts> alerts;
             return source_->GetTriggeredAlerts(context.get(), alerts.put());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(c.call(), tolvark::qxErrInternal);
        EXPECT_EQ(publishedDescription(), "The remote agent is not set");
    }
    EXPECT_EQ(agent_->logText(), "") << "nothing reached the agent";
}

// ---- Prompting ----

TEST_F(ReportSourceStateTest, PromptingInformationTravelsAsABagOfLongsAndAText)
{
    handOverControllers();
    auto info = make<IPQXPromptingRequestInfo>(tolvark::CPromptingRequestInfo::clsid);
    info->put_All(VARIANT_TRUE);
    info->put_IncludeOndemandSubreport(VARIANT_FALSE);
    info->put_ReportName(ComBstr(u"Sub").get());
    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(source_->GetPromptParameterFields(info.get(), fields.put()), S_OK);
    ComPtr<sa::IPQXConnectionInfos> logOns;
    ASSERT_EQ(source_->GetPromptDatabaseLogOnInfos(info.get(), logOns.put()), S_OK);
    ASSERT_EQ(source_->GetPromptParameterFields(nullptr, fields.put()), S_OK);
    EXPECT_EQ(fakes_.log->logText(),
              "ParameterFieldController() | "
              "GetPromptParameterFields({All:I4=-1,IncludeOndemandSubreport:I4=0,ReportName:BSTR=Sub}) | "
              "GetConnectionInfos({All:I4=-1,IncludeOndemandSubreport:I4=0,ReportName:BSTR=Sub}) | "
              "ParameterFieldController() | GetPromptParameterFields(null)");
    EXPECT_FALSE(fields) << "a null collection is handed on as null";
    EXPECT_FALSE(logOns);
    EXPECT_EQ(agent_->logText(), "");
}

TEST_F(ReportSourceStateTest, ThePromptedCollectionsAreDeepClones)
{
    handOverControllers();
    auto held = fieldsOf({parameterField(u"", u"From", {1})});
    fakes_.parameterFields->setPromptParameterFields(held);
    auto logOns = make<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    fakes_.database->setConnectionInfos(logOns);

    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(source_->GetPromptParameterFields(nullptr, fields.put()), S_OK);
    ASSERT_TRUE(fields);
    EXPECT_NE(identityOf(fields.get()), identityOf(held.get()));
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(fields->Equals(held.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    ComPtr<sa::IPQXField> mine;
    ComPtr<sa::IPQXField> theirs;
    fields->get_Item(0, mine.put());
    held->get_Item(0, theirs.put());
    EXPECT_NE(identityOf(mine.get()), identityOf(theirs.get())) << "deep: the fields are copies too";

    ComPtr<sa::IPQXConnectionInfos> infos;
    ASSERT_EQ(source_->GetPromptDatabaseLogOnInfos(nullptr, infos.put()), S_OK);
    ASSERT_TRUE(infos);
    EXPECT_NE(identityOf(infos.get()), identityOf(logOns.get()));
}

TEST_F(ReportSourceStateTest, PromptingAndLogOnsNeedTheirController)
{
    ComPtr<sa::IPQXFields> fields;
    EXPECT_EQ(source_->GetPromptParameterFields(nullptr, fields.put()), tolvark::qxErrInternal);
    ComPtr<sa::IPQXConnectionInfos> infos;
    EXPECT_EQ(source_->GetPromptDatabaseLogOnInfos(nullptr, infos.put()), tolvark::qxErrInternal);
    auto logOns = make<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    EXPECT_EQ(source_->LogOnDatabases(logOns.get()), tolvark::qxErrInternal);
    EXPECT_EQ(publishedDescription(), "The remote agent is not set");
}

TEST_F(ReportSourceStateTest, RefreshReachesTheRowsetControllerWhenThereIsOne)
{
    EXPECT_EQ(source_->Refresh(), S_OK);
    handOverControllers();
    EXPECT_EQ(source_->Refresh(), S_OK);
    EXPECT_EQ(fakes_.log->logText(), "Refresh()");
    fakes_.log->failAt("Refresh", 1, E_ACCESSDENIED);
    EXPECT_EQ(source_->Refresh(), E_ACCESSDENIED);
    EXPECT_EQ(agent_->logText(), "");
}

}  // namespace
