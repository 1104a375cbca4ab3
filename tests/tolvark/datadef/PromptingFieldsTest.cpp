// The parameter fields a client prompts for: when the controller asks the server (request 211) and
// with which bag, what the answer holds for each option (all fields, those without current values,
// those in use, both), how the host's flag and the report's modified state decide, the cache of
// subreports (stored, merged by name, looked up) and the refusals (a bad option, an unknown
// subreport). Every answer holds copies of the fields, never the controller's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/reportserver/models/PropertyBagsInterfaces.h"
#include "tests/support/HostSite.h"
#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {
namespace {

using testsupport::HostSite;
using testsupport::serverListsFlag;

constexpr LONG promptRequest = 211;
constexpr HRESULT errNotSupported = static_cast<HRESULT>(0x80004021);
constexpr HRESULT errSubreportNotFound = static_cast<HRESULT>(0x80042025);

// How the controller's host answers the flag.
enum class Host { flagSet, flagClear, noSite, failingRead };

const char* hostText(Host host)
{
    switch (host) {
        case Host::flagSet:
            return "flag set";
        case Host::flagClear:
            return "flag clear";
        case Host::noSite:
            return "no site";
        case Host::failingRead:
            return "failing read";
    }
    return "?";
}

using Entries = std::vector<std::pair<std::u16string, ComVariant>>;

// A parameter named name, in use or not, with one current value or none.
ComPtr<sa::IPQXParameterField> prompt(std::u16string_view name, bool inUse, bool answered)
{
    const ComPtr<sa::IPQXParameterField> field =
        answered ? newParameter(name, text, {ComVariant(u"v")}) : newParameter(name, text);
    EXPECT_EQ(field->put_InUse(inUse ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    return field;
}

ComPtr<sa::IPQXFields> fieldsOf(std::initializer_list<ComPtr<sa::IPQXParameterField>> fields)
{
    const ComPtr<sa::IPQXFields> held = make<sa::IPQXFields>(CLSID_Fields);
    for (const ComPtr<sa::IPQXParameterField>& field : fields) {
        EXPECT_EQ(held->Add(as<sa::IPQXField>(field.get()).get()), S_OK);
    }
    return held;
}

ComPtr<sa::IPQXPropertyBag> bagOf(const Entries& entries)
{
    const ComPtr<sa::IPQXPropertyBag> bag = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    for (const auto& [name, value] : entries) {
        EXPECT_EQ(bag->put_Value(ComBstr(name).get(), value.get()), S_OK);
    }
    return bag;
}

// One report of the server's answer.
ComPtr<sa::IPQXPropertyBag> reportBag(std::u16string_view report, const ComPtr<sa::IPQXFields>& fields, bool onDemand)
{
    return bagOf({{u"ReportName", ComVariant(report)},
                  {u"ParameterFields", testsupport::variantOf(fields.get())},
                  {u"IsOnDemandSubreport", ComVariant(onDemand)}});
}

ComPtr<sa::IPQXPropertyBags> replyOf(std::initializer_list<ComPtr<sa::IPQXPropertyBag>> bags)
{
    const ComPtr<sa::IPQXPropertyBags> reply = make<sa::IPQXPropertyBags>(CLSID_PropertyBags);
    for (const ComPtr<sa::IPQXPropertyBag>& bag : bags) {
        EXPECT_EQ(reply->Add(bag.get()), S_OK);
    }
    return reply;
}

// A parameter's name with its in-use flag and values: "S2+=v" (in use, value v), "P2-" (unused).
std::string promptText(sa::IPQXField* field)
{
    const ComPtr<sa::IPQXParameterField> parameter = as<sa::IPQXParameterField>(field);
    if (!parameter) {
        return "?";
    }
    VARIANT_BOOL inUse = VARIANT_FALSE;
    parameter->get_InUse(&inUse);
    ComPtr<sa::IPQXValues> values;
    parameter->get_CurrentValues(values.put());
    std::string line = nameOf(field) + (inUse != VARIANT_FALSE ? "+" : "-");
    LONG count = 0;
    if (values && SUCCEEDED(values->get_Count(&count)) && count > 0) {
        ComVariant value;
        values->get_Item(0, value.receive());
        line += "=" + (value.type() == VT_BSTR ? ComBstr(platform::com::bstrView(value.get().bstrVal)).toUtf8()
                                               : std::string("?"));
    }
    return line;
}

// The names of a collection's fields, joined by ",".
std::string namesOf(sa::IPQXFields* fields)
{
    return itemTexts(fields);
}

class PromptingFieldsTest : public DataDefFixture {
public:
    void SetUp() override
    {
        DataDefFixture::SetUp();
        extraClasses_.emplace();
        for (const CLSID& clsid : {CLSID_PropertyBag, CLSID_PropertyBags, CLSID_GenericRequest}) {
            ASSERT_TRUE(extraClasses_->addFrom(REPORTSERVER_LIBRARY, clsid));
        }
        // The main report's own parameters: P1 in use and open, P2 unused and answered.
        DefinitionLayout layout;
        layout.parameterFields = {as<sa::IPQXField>(prompt(u"P1", true, false).get()),
                                  as<sa::IPQXField>(prompt(u"P2", false, true).get())};
        useDefinition(newDefinition(layout));
        agent_->respond(promptRequest, [this](IUnknown*, const AgentCall&) {
            ++replies_;
            return FakeRemoteAgent::makeResult(S_OK, serverReply().get());
        });
    }
    void TearDown() override
    {
        if (controller_) {
            HostSite::giveTo(controller_.get(), nullptr);
        }
        agent_->clearResponders();
        DataDefFixture::TearDown();
        extraClasses_.reset();
    }

    // The server's answer, new for every request: the main report (P1 again), subreport Sub (S1 in
    // use and open, S2 in use and answered) and the on-demand subreport OD (D1 in use and open, D2
    // unused and open).
    static ComPtr<sa::IPQXPropertyBags> serverReply()
    {
        return replyOf({reportBag(u"", fieldsOf({prompt(u"P1", true, false)}), false),
                        reportBag(u"Sub", fieldsOf({prompt(u"S1", true, false), prompt(u"S2", true, true)}), false),
                        reportBag(u"OD", fieldsOf({prompt(u"D1", true, false), prompt(u"D2", false, false)}), true)});
    }

    void host(Host kind)
    {
        switch (kind) {
            case Host::noSite:
                HostSite::giveTo(controller_.get(), nullptr);
                return;
            case Host::failingRead: {
                const ComPtr<IServiceProvider> site = HostSite::make(serverListsFlag);
                HostSite::of(site.get()).failReads(E_ACCESSDENIED);
                HostSite::giveTo(controller_.get(), site.get());
                return;
            }
            default:
                // Other bits set beside it must not count.
                HostSite::giveTo(controller_.get(),
                                 HostSite::make(kind == Host::flagSet ? serverListsFlag | 1 : ~serverListsFlag).get());
        }
    }

    // Asks for the prompting fields with the bag (null without entries); "error 0x..: text" when
    // it raises.
    std::string ask(const std::optional<Entries>& entries)
    {
        const ComPtr<sa::IPQXPropertyBag> bag = entries ? bagOf(*entries) : nullptr;
        ComPtr<sa::IPQXFields> fields;
        const Raised raised = raisedBy([&] { fields = cpp().GetPromptParameterFields(bag.get()); });
        if (FAILED(raised.hr)) {
            char code[16];
            std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(raised.hr));
            return std::string("error ") + code + ": " + ComBstr(raised.description).toUtf8();
        }
        Texts texts;
        LONG count = 0;
        EXPECT_EQ(fields->get_Count(&count), S_OK);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            EXPECT_EQ(fields->get_Item(i, field.put()), S_OK);
            texts.push_back(promptText(field.get()));
        }
        return joined(texts);
    }

    // The bags of the prompting requests sent, in order.
    Texts requestBags() const
    {
        Texts bags;
        for (const AgentCall& call : agent_->calls()) {
            if (call.isSend() && call.id == promptRequest) {
                const auto* bag = call.argument("PropertyBag");
                bags.push_back(bag != nullptr ? bag->describe() : "(none)");
            }
        }
        return bags;
    }

    // Fills the cache through a first call that asks the server, then forgets what was sent.
    void fillCache()
    {
        host(Host::flagSet);
        ASSERT_EQ(ask(std::nullopt), "P1+,P2-=v,S1+,S2+=v");
        ASSERT_EQ(replies_, 1);
        forget();
    }

    ComPtr<sa::IPQXField> ownParameter(LONG index) const
    {
        ComPtr<sa::IPQXField> field;
        EXPECT_EQ(parameterFieldsOf(local().get())->get_Item(index, field.put()), S_OK);
        return field;
    }

    std::optional<testsupport::ServedClasses> extraClasses_;
    int replies_ = 0;
};

// ---- When the server is asked, with what, and what the answer holds ----

struct AskCase {
    const char* what;
    std::optional<Entries> bag;
    Host host;
    bool cacheFilled;
    bool modified;
    // The request's bag ("" when nothing is sent) and the answer.
    const char* request;
    const char* answer;
};

constexpr const char* allRequest = "{All=True,ReportName=,IncludeOndemandSubreport =True}";
constexpr const char* inUseRequest = "{All=False,ReportName=,IncludeOndemandSubreport =False}";
// The main report's own fields, then the subreports that are not on demand.
constexpr const char* everything = "P1+,P2-=v,S1+,S2+=v";

TEST_F(PromptingFieldsTest, TheOptionTheHostTheCacheAndTheModifiedFlagDecideWhatIsAskedAndAnswered)
{
    using E = Entries;
    const std::vector<AskCase> cases{
        // All fields: asked once, then from the cache.
        {"no bag", std::nullopt, Host::flagSet, false, false, allRequest, everything},
        {"no bag, cache filled", std::nullopt, Host::flagSet, true, false, "", everything},
        {"no bag, flag clear: the main report only", std::nullopt, Host::flagClear, false, false, "", "P1+,P2-=v"},
        {"no bag, flag clear, cache filled", std::nullopt, Host::flagClear, true, false, "", everything},
        {"no bag, no site counts as set", std::nullopt, Host::noSite, false, false, allRequest, everything},
        {"no bag, a failing read counts as set", std::nullopt, Host::failingRead, false, false, allRequest, everything},
        {"an empty bag", E{}, Host::flagSet, false, false, allRequest, everything},
        {"All true", E{{u"All", ComVariant(true)}}, Host::flagSet, false, false, allRequest, everything},
        {"All 1 (a long)", E{{u"All", ComVariant(1)}}, Host::flagSet, false, false, allRequest, everything},
        {"All wins over Options", E{{u"All", ComVariant(true)}, {u"Options", ComVariant(3)}}, Host::flagSet, false,
         false, allRequest, everything},
        {"on-demand subreports too", E{{u"IncludeOndemandSubreport", ComVariant(1)}}, Host::flagSet, false, false,
         allRequest, "P1+,P2-=v,S1+,S2+=v,D1+,D2-"},
        {"on-demand subreports too, from the cache", E{{u"IncludeOndemandSubreport", ComVariant(true)}},
         Host::flagClear, true, false, "", "P1+,P2-=v,S1+,S2+=v,D1+,D2-"},
        {"option 0 while modified: still the cache", E{{u"Options", ComVariant(0)}}, Host::flagClear, true, true, "",
         everything},
        {"option 1: without current values", E{{u"Options", ComVariant(1)}}, Host::flagSet, false, false, allRequest,
         "P1+,S1+"},
        {"option 1 from the cache", E{{u"Options", ComVariant(1)}}, Host::flagSet, true, false, "", "P1+,S1+"},
        // One subreport.
        {"a subreport", E{{u"ReportName", ComVariant(u"Sub")}}, Host::flagSet, false, false,
         "{All=True,ReportName=Sub,IncludeOndemandSubreport =True}", "S1+,S2+=v"},
        {"a subreport already cached", E{{u"ReportName", ComVariant(u"Sub")}}, Host::flagSet, true, false, "",
         "S1+,S2+=v"},
        {"an on-demand subreport by name", E{{u"ReportName", ComVariant(u"OD")}}, Host::flagSet, true, false, "",
         "D1+,D2-"},
        {"a subreport, option 1", E{{u"ReportName", ComVariant(u"Sub")}, {u"Options", ComVariant(1)}}, Host::flagSet,
         true, false, "", "S1+"},
        {"a subreport, flag clear", E{{u"ReportName", ComVariant(u"Sub")}}, Host::flagClear, true, false, "",
         "error 80042025: The subreport \"Sub\" does not exist."},
        {"a subreport, no site", E{{u"ReportName", ComVariant(u"Sub")}}, Host::noSite, true, false, "", "S1+,S2+=v"},
        // Fields in use: the server when the report changed or the host asks for it.
        {"All false", E{{u"All", ComVariant(false)}}, Host::flagSet, false, false, inUseRequest, "P1+,S1+,D1+,D2-"},
        {"All 0 (a long)", E{{u"All", ComVariant(0)}}, Host::flagSet, true, false, inUseRequest, "P1+,S1+,D1+,D2-"},
        {"option 2", E{{u"Options", ComVariant(2)}}, Host::flagSet, false, false, inUseRequest,
         "P1+,S1+,S2+=v,D1+,D2-"},
        {"option 3 keeps the caller's on-demand choice",
         E{{u"Options", ComVariant(3)}, {u"IncludeOndemandSubreport", ComVariant(true)}}, Host::flagSet, false, false,
         "{All=False,ReportName=,IncludeOndemandSubreport =True}", "P1+,S1+,D1+,D2-"},
        {"All false, flag clear, modified", E{{u"All", ComVariant(false)}}, Host::flagClear, false, true, inUseRequest,
         "P1+,S1+,D1+,D2-"},
        {"All false, flag clear, unchanged, empty cache", E{{u"All", ComVariant(false)}}, Host::flagClear, false, false,
         "", "P1+"},
        {"All false, flag clear, unchanged, cache filled", E{{u"All", ComVariant(false)}}, Host::flagClear, true, false,
         "", "P1+,S1+"},
        {"option 2 from the cache with on-demand subreports",
         E{{u"Options", ComVariant(2)}, {u"IncludeOndemandSubreport", ComVariant(true)}}, Host::flagClear, true, false,
         "", "P1+,S1+,S2+=v,D1+"},
        {"option 3 for a cached subreport", E{{u"Options", ComVariant(3)}, {u"ReportName", ComVariant(u"Sub")}},
         Host::flagClear, true, false, "", "S1+"},
    };
    // Each case gets a fresh controller (the cache and the modified flag only ever fill up); the
    // fixture's own comes back at the end for its tear-down.
    const ComPtr<IPQXDataDefController> original = controller_;
    for (const AskCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + hostText(c.host) + ")");
        controller_ = newController();
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
        ASSERT_EQ(controller_->put_Database(database_.get()), S_OK);
        DefinitionLayout layout;
        layout.parameterFields = {as<sa::IPQXField>(prompt(u"P1", true, false).get()),
                                  as<sa::IPQXField>(prompt(u"P2", false, true).get())};
        ASSERT_EQ(controller_->put_DataDefinition(newDefinition(layout).get()), S_OK);
        replies_ = 0;
        if (c.cacheFilled) {
            fillCache();
        }
        if (c.modified) {
            cpp().notifyChanged(kind::parameterField, 0, nullptr);
            ASSERT_TRUE(cpp().modified());
        }
        host(c.host);
        agent_->clearLog();

        EXPECT_EQ(ask(c.bag), c.answer);
        EXPECT_EQ(joined(requestBags()), c.request);
        HostSite::giveTo(controller_.get(), nullptr);
    }
    controller_ = original;
}

TEST_F(PromptingFieldsTest, AnOptionOutsideTheFourIsRefusedNamingIt)
{
    host(Host::flagSet);
    EXPECT_EQ(ask(Entries{{u"Options", ComVariant(4)}}),
              "error 80004021: The option value \"4\" given in DataDefController::GetPromptParameterFields() is not "
              "supported.");
    EXPECT_EQ(ask(Entries{{u"Options", ComVariant(-1)}}).substr(0, 40), "error 80004021: The option value \"-1\" gi");
    EXPECT_TRUE(requestBags().empty());
}

TEST_F(PromptingFieldsTest, ASubreportTheServerDoesNotListIsRefusedAfterAsking)
{
    host(Host::flagSet);
    EXPECT_EQ(ask(Entries{{u"ReportName", ComVariant(u"Nowhere")}}),
              "error 80042025: The subreport \"Nowhere\" does not exist.");
    EXPECT_EQ(joined(requestBags()), "{All=True,ReportName=Nowhere,IncludeOndemandSubreport =True}");
    // What the server did list is kept all the same.
    agent_->clearLog();
    EXPECT_EQ(ask(Entries{{u"ReportName", ComVariant(u"Sub")}}), "S1+,S2+=v");
    EXPECT_TRUE(requestBags().empty());
}

TEST_F(PromptingFieldsTest, TheAnswerHoldsCopiesOfTheFields)
{
    fillCache();
    ComPtr<sa::IPQXFields> answer;
    ASSERT_EQ(raisedBy([&] { answer = cpp().GetPromptParameterFields(nullptr); }).hr, S_OK);
    ASSERT_EQ(namesOf(answer.get()), "P1,P2,S1,S2");
    ComPtr<sa::IPQXField> first;
    ASSERT_EQ(answer->get_Item(0, first.put()), S_OK);
    EXPECT_NE(first.get(), ownParameter(0).get());

    // A client answering the copies leaves the controller's own fields as they were.
    const ComPtr<sa::IPQXValues> values = make<sa::IPQXValues>(CLSID_Values);
    ASSERT_EQ(values->Add(ComVariant(u"client").get()), S_OK);
    ASSERT_EQ(as<sa::IPQXParameterField>(first.get())->put_CurrentValues(values.get()), S_OK);
    ComPtr<sa::IPQXField> third;
    ASSERT_EQ(answer->get_Item(2, third.put()), S_OK);
    ASSERT_EQ(as<sa::IPQXParameterField>(third.get())->put_CurrentValues(values.get()), S_OK);

    EXPECT_EQ(promptText(ownParameter(0).get()), "P1+");
    ComPtr<sa::IPQXParameterField> cached;
    ASSERT_EQ(
        raisedBy([&] { cached = cpp().FindSubreportParameterField(ComBstr(u"Sub").get(), ComBstr(u"S1").get()); }).hr,
        S_OK);
    EXPECT_EQ(promptText(as<sa::IPQXField>(cached.get()).get()), "S1+");
    EXPECT_NE(as<sa::IPQXField>(cached.get()).get(), third.get());
}

TEST_F(PromptingFieldsTest, TheFacadeHandsTheAnswerOutAndReportsRefusals)
{
    host(Host::flagSet);
    ComPtr<IPQXParameterFieldController> parameters;
    ASSERT_EQ(controller_->get_ParameterFieldController(parameters.put()), S_OK);
    ComPtr<sa::IPQXFields> fields;
    EXPECT_EQ(parameters->GetPromptParameterFields(bagOf({{u"IncludeOndemandSubreport", ComVariant(true)}}).get(),
                                                   fields.put()),
              S_OK);
    EXPECT_EQ(namesOf(fields.get()), "P1,P2,S1,S2,D1,D2");

    fields = nullptr;
    EXPECT_EQ(parameters->GetPromptParameterFields(bagOf({{u"Options", ComVariant(7)}}).get(), fields.put()),
              errNotSupported);
    EXPECT_FALSE(fields);
    const Reported reported = takeReported();
    EXPECT_NE(reported.description.find(u"\"7\""), std::u16string::npos);

    EXPECT_EQ(parameters->GetPromptParameterFields(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(joined(requestBags()), allRequest);
}

TEST_F(PromptingFieldsTest, AFailingRequestIsRaisedAndLeavesTheCacheEmpty)
{
    host(Host::flagSet);
    agent_->respond(promptRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED, nullptr, u"server says no"));
    EXPECT_EQ(ask(std::nullopt).substr(0, 14), "error 80070005");
    agent_->respond(promptRequest, [](IUnknown*, const AgentCall&) {
        return FakeRemoteAgent::makeResult(S_OK, PromptingFieldsTest::serverReply().get());
    });
    agent_->clearLog();
    EXPECT_EQ(ask(std::nullopt), everything);
    EXPECT_EQ(requestBags().size(), 1U);
}

// ---- Storing the server's answer ----

TEST_F(PromptingFieldsTest, AMainReportBagIsCopiedByNameOntoTheOwnFields)
{
    const ComPtr<sa::IPQXField> ownP1 = ownParameter(0);
    const ComPtr<sa::IPQXField> ownP2 = ownParameter(1);
    // P2 comes back unused with a new value, p1 (another case) answered; a nameless field and a
    // name the report lacks are passed over.
    const ComPtr<sa::IPQXParameterField> nameless = prompt(u"", true, true);
    const ComPtr<sa::IPQXFields> main = fieldsOf({prompt(u"p1", true, true), nameless, prompt(u"P9", true, false)});
    const ComPtr<sa::IPQXParameterField> p2 = newParameter(u"P2", text, {ComVariant(u"w")});
    ASSERT_EQ(main->Add(as<sa::IPQXField>(p2.get()).get()), S_OK);
    ASSERT_EQ(raisedBy([&] { cpp().StorePromptParameterFields(replyOf({reportBag(u"", main, false)}).get()); }).hr,
              S_OK);

    EXPECT_EQ(ownParameter(0).get(), ownP1.get());
    EXPECT_EQ(ownParameter(1).get(), ownP2.get());
    EXPECT_EQ(promptText(ownP1.get()), "p1+=v");
    EXPECT_EQ(promptText(ownP2.get()), "P2-=w");
    EXPECT_EQ(parameterTexts(local().get()), "p1,P2");
    // A copy, not the reply's object: the reply changing later leaves the own field alone.
    ASSERT_EQ(p2->put_InUse(VARIANT_TRUE), S_OK);
    EXPECT_EQ(promptText(ownP2.get()), "P2-=w");
    // Nothing of the main report went into the subreport cache.
    EXPECT_FALSE(cpp().FindSubreportParameterField(ComBstr(u"").get(), ComBstr(u"P9").get()));
}

TEST_F(PromptingFieldsTest, ASubreportSeenAgainIsMergedByNameIntoItsCachedFields)
{
    const ComPtr<sa::IPQXParameterField> s1 = prompt(u"S1", true, false);
    ASSERT_EQ(raisedBy([&] {
                  cpp().StorePromptParameterFields(
                      replyOf({reportBag(u"Sub", fieldsOf({s1, prompt(u"S2", true, false)}), false)}).get());
              }).hr,
              S_OK);
    const auto find = [&](std::u16string_view report, std::u16string_view name) {
        ComPtr<sa::IPQXParameterField> field;
        const Raised raised =
            raisedBy([&] { field = cpp().FindSubreportParameterField(ComBstr(report).get(), ComBstr(name).get()); });
        return std::make_pair(raised, field);
    };
    EXPECT_EQ(find(u"Sub", u"S1").second.get(), s1.get());

    // Again, with S1 answered, S3 new and a nameless field: S1 takes the values in place; S3 is not
    // added, since only the cached fields take content. The report names compare without case.
    ASSERT_EQ(raisedBy([&] {
                  cpp().StorePromptParameterFields(
                      replyOf({reportBag(u"SUB",
                                         fieldsOf({prompt(u"S1", false, true), prompt(u"S3", true, false),
                                                   prompt(u"", true, true)}),
                                         true)})
                          .get());
              }).hr,
              S_OK);
    EXPECT_EQ(find(u"Sub", u"S1").second.get(), s1.get());
    EXPECT_EQ(promptText(as<sa::IPQXField>(s1.get()).get()), "S1-=v");
    EXPECT_EQ(promptText(as<sa::IPQXField>(find(u"sub", u"s2").second.get()).get()), "S2+");

    const auto [missing, none] = find(u"Sub", u"S3");
    EXPECT_EQ(missing.hr, errFieldNotFound);
    EXPECT_EQ(ComBstr(missing.description).toUtf8(), "Cannot find parameter field S3 in subreport Sub.");
    EXPECT_FALSE(none);
    // A report that is not cached is no error: nothing is known about it.
    const auto [unknown, nothing] = find(u"Other", u"S1");
    EXPECT_EQ(unknown.hr, S_OK);
    EXPECT_FALSE(nothing);

    // The merge kept the first on-demand flag: Sub still shows among the report's prompts.
    host(Host::flagClear);
    EXPECT_EQ(ask(std::nullopt), "P1+,P2-=v,S1-=v,S2+");
}

TEST_F(PromptingFieldsTest, AReplyThatIsNoListOfBagsIsRefused)
{
    const ComPtr<sa::IPQXFields> notBags = fieldsOf({});
    EXPECT_EQ(raisedBy([&] { cpp().StorePromptParameterFields(notBags.get()); }).hr, E_NOINTERFACE);
    // An empty reply stores nothing and still counts as the server's answer.
    EXPECT_EQ(raisedBy([&] { cpp().StorePromptParameterFields(nullptr); }).hr, S_OK);
    host(Host::flagSet);
    EXPECT_EQ(ask(std::nullopt), "P1+,P2-=v");
    EXPECT_TRUE(requestBags().empty());
}

}  // namespace
}  // namespace datadeftest
