// The data-definition controller the report-definition controller hands out, and its six field
// controllers: handed out once each, the contained controller's connection points and site behind
// one identity, what goes to the report-definition controller and what to the contained one, the
// refusal of bulk changes while a report definition is held, a sort's modify that leaves the layout
// alone, a group's add that is the plain controller's without a report definition, and the
// lifetime a client's hold gives the controller.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/com/ConnectionPoints.h"
#include "platform/com/Site.h"
#include "shared/lib/rescommodule.h"
#include "tests/tolvark/datadef/FieldOperationsSupport.h"
#include "tests/tolvark/reportdef/ReportDefEditSupport.h"
#include "tests/tolvark/reportdef/ReportDefSinksSupport.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/rdcdatadefcontroller.h"
#include "tolvark/rdcformulafieldcontroller.h"
#include "tolvark/rdcgroupcontroller.h"
#include "tolvark/rdcparameterfieldcontroller.h"
#include "tolvark/rdcresultfieldcontroller.h"
#include "tolvark/rdcsortcontroller.h"
#include "tolvark/rdcsummaryfieldcontroller.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using sa_error::test::identityOf;
using sa_error::test::takeReported;

// A failure code from the FACILITY_ITF range (0x8004....), where an interface may define codes of
// its own. Getting it back from a call shows that the sink's answer was passed on. The cast is
// needed because the literal does not fit a signed HRESULT.
constexpr HRESULT rdcRefusedBySink = static_cast<HRESULT>(0x80040201);

// Runs the same kinds of call through the handed-out controller and through the contained one, and
// reads the effects from the agent, the undo manager, the events and the two definitions held by
// the base fixture.
class RdcFieldControllersTest : public reportedittest::StandardEditFixture {
protected:
    // What the report-definition controller hands out as its data-definition controller.
    ComPtr<IPQXDataDefController> facade()
    {
        // Expectations are used here because a function that returns a value cannot use the ASSERT
        // macros. A failure is recorded and the pointer comes back null.
        const auto internal = testsupport::query<IPQXReportDefControllerInternal2>(controller_);
        EXPECT_TRUE(internal);
        ComPtr<IPQXDataDefController> handed;
        if (internal) {
            EXPECT_EQ(internal->get_DataDefController(handed.put()), S_OK);
        }
        return handed;
    }
    // Takes the getter as a member pointer of the interface. The call through it is virtual, so
    // one and the same getter reaches the handed-out controller or the contained one, depending on
    // the object passed as from.
    template <typename I>
    ComPtr<I> fieldControllerOf(IPQXDataDefController& from, HRESULT (IPQXDataDefController::*getter)(I**))
    {
        ComPtr<I> handed;
        EXPECT_EQ((from.*getter)(handed.put()), S_OK);
        return handed;
    }
    // The controller inside the report-definition controller, reached through the class itself.
    // Tests use it as the yardstick for what is passed on unchanged.
    IPQXDataDefController& contained() { return core().dataDefController(); }

    // As a member it lasts as long as the fixture, which gtest makes anew for each test.
    testsupport::ServedClasses rdcPairClasses_{REPORTSERVER_LIBRARY, {CLSID_AreaPair}};

    // The report definition let go: the controller edits the data definition alone.
    void dropReport()
    {
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(controller_->put_ReportDefinition(nullptr), S_OK);
        // Clears what putting null may have recorded, so that later checks see the effects of
        // their own calls.
        forget();
    }
    // The ids of the requests the agent was given, in order, "-1" for those left unsent.
    std::string rdcRequests() const
    {
        // Calls that are not sends are left out. A group added with its areas and its sort gives
        // "264,122"; an empty string means that nothing was handed over at all, which differs from
        // "-1".
        std::string text;
        for (const auto& call : agent_->calls()) {
            if (call.isSend()) {
                text += (text.empty() ? "" : ",") + std::to_string(call.id);
            }
        }
        return text;
    }
    // The namespace has to be spelled out, because inside the class the member's own name hides
    // the function's.
    std::string sortTexts() const { return datadeftest::sortTexts(data_.get()); }
    // The data-definition events only, or the report-definition ones only.
    std::string heardOf(bool dataEvents) const
    {
        std::string text;
        for (const std::string& line : heard()) {
            // rfind with position 0 can match only at the start, so this tests for the prefix
            // "Data."; comparing the outcome with dataEvents picks one half of the lines or the
            // other.
            if ((line.rfind("Data.", 0) == 0) == dataEvents) {
                text += (text.empty() ? "" : " ") + line;
            }
        }
        return text;
    }
    // A data definition of result fields ID and a sum of Amount per group on Name, with a group on
    // Name and a sort on Name, given to the controller.
    void holdSummaryData()
    {
        // The layout's group and the one inside the summary are two objects on the same field,
        // since summaryField makes its own.
        const auto byName = datadeftest::newGroupOn(own(u"Name").get());
        datadeftest::DefinitionLayout layout;
        layout.groups = {byName};
        // The order fixes the positions the tests use: ID is result field 0 and the sum is result
        // field 1, while among the summaries the sum is at position 0.
        layout.resultFields = {own(u"ID"), summaryField(0)};
        layout.sorts = {datadeftest::newSort(own(u"Name").get())};
        data_ = datadeftest::newDefinition(layout);
        ASSERT_EQ(controller_->put_DataDefinition(data_.get()), S_OK);
    }
    // A data definition of these result fields and sorts (not given to the controller).
    static ComPtr<sa::IPQXDataDefinition> definitionWith(std::vector<ComPtr<sa::IPQXField>> resultFields,
                                                         std::vector<ComPtr<sa::IPQXSort>> sorts = {})
    {
        // Serves both as input for UpdateData and as a source of expected texts: a test builds the
        // definition it expects and compares the texts of the two, without spelling out their
        // format.
        datadeftest::DefinitionLayout layout;
        layout.resultFields = std::move(resultFields);
        layout.sorts = std::move(sorts);
        return datadeftest::newDefinition(layout);
    }
    // A summary of Amount per a group on Name by operation (0 Sum, 4 Maximum).
    ComPtr<sa::IPQXField> summaryField(LONG operation) const
    {
        // Each call gives a new summary with a new group, so two calls with the same operation
        // give equal content in different objects.
        const auto summary =
            datadeftest::newSummary(own(u"Amount").get(), datadeftest::newGroupOn(own(u"Name").get()).get(), operation);
        return datadeftest::as<sa::IPQXField>(summary.get());
    }
    // Objects put straight into the section (no action runs).
    void placeDirectlyIn(std::u16string_view sectionName, const std::vector<ComPtr<sa::IPQXReportObject>>& objects)
    {
        // Bypassing the controller means the objects exist in the layout without an undo unit of
        // their own, so a later count of units covers the tested change alone.
        const auto held = objectsOf(sectionName);
        for (const auto& object : objects) {
            ASSERT_EQ(held->Add(object.get()), S_OK);
        }
    }
    ComPtr<sa::IPQXFieldObject> fieldObjectAt(std::u16string_view sectionName, LONG index) const
    {
        return objectAt(sectionName, index).as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
    }
    static std::string dataSourceOf(sa::IPQXFieldObject* object)
    {
        ComBstr source;
        EXPECT_EQ(object->get_DataSource(source.receive()), S_OK);
        return source.toUtf8();
    }
};

// ---- Handed out once, under one identity ----

TEST_F(RdcFieldControllersTest, TheDataDefinitionControllerAndItsFieldControllersAreHandedOutOnceEach)
{
    const auto internal = testsupport::query<IPQXReportDefControllerInternal2>(controller_);
    ASSERT_TRUE(internal);
    // A null out pointer is refused both in the return value and in the error information, which
    // takeReported reads.
    EXPECT_EQ(internal->get_DataDefController(nullptr), E_POINTER);
    EXPECT_EQ(takeReported().hr, E_POINTER);
    const ComPtr<IPQXDataDefController> first = facade();
    const ComPtr<IPQXDataDefController> second = facade();
    ASSERT_TRUE(first);
    // The pointers themselves are compared: asking twice must give one object, not two equal ones.
    EXPECT_EQ(first.get(), second.get());
    // Not the contained controller itself, but a data-definition controller in its own right.
    EXPECT_NE(identityOf(first.get()).get(), identityOf(&contained()).get());
    EXPECT_TRUE(testsupport::query<IPQXDataDefController>(first.get()));
    EXPECT_TRUE(testsupport::query<IDispatch>(first.get()));

    // Each field controller: the same object from the handed-out controller and from the
    // report-definition controller, each time, and not the contained controller's.
    const auto check = [&](const char* what, auto getter, auto ownersGetter) {
        // Names the getter in each failure, since the same lines run for six controllers.
        SCOPED_TRACE(what);
        const auto fromFacade = fieldControllerOf(*first, getter);
        const auto again = fieldControllerOf(*first, getter);
        ASSERT_TRUE(fromFacade);
        EXPECT_EQ(fromFacade.get(), again.get());
        // The result above is declared const, so its type has to lose the const before it can
        // receive a pointer.
        std::remove_const_t<decltype(fromFacade)> fromOwner;
        // Here the getter is called on the report-definition controller's class. Both ways must
        // lead to one object, or a client would get different controllers depending on where it
        // asked.
        EXPECT_EQ((core().*ownersGetter)(fromOwner.put()), S_OK);
        EXPECT_EQ(fromFacade.get(), fromOwner.get());
        // The contained controller still has a field controller of its own. Identities are
        // compared, as two interface pointers could differ and still belong to one object.
        const auto plain = fieldControllerOf(contained(), getter);
        EXPECT_NE(identityOf(fromFacade.get()).get(), identityOf(plain.get()).get());
        EXPECT_EQ((first.get()->*getter)(nullptr), E_POINTER);
        // The result is dropped on purpose; the call takes the reported error away before the next
        // check.
        takeReported();
    };
    // Each line pairs the interface's getter with the class's getter of the same name, so a getter
    // wired to the wrong controller fails on the pointer comparison.
    check("ResultFieldController", &IPQXDataDefController::get_ResultFieldController,
          &tolvark::CReportDefController2::get_ResultFieldController);
    check("SummaryFieldController", &IPQXDataDefController::get_SummaryFieldController,
          &tolvark::CReportDefController2::get_SummaryFieldController);
    check("GroupController", &IPQXDataDefController::get_GroupController,
          &tolvark::CReportDefController2::get_GroupController);
    check("SortController", &IPQXDataDefController::get_SortController,
          &tolvark::CReportDefController2::get_SortController);
    check("ParameterFieldController", &IPQXDataDefController::get_ParameterFieldController,
          &tolvark::CReportDefController2::get_ParameterFieldController);
    check("FormulaFieldController", &IPQXDataDefController::get_FormulaFieldController,
          &tolvark::CReportDefController2::get_FormulaFieldController);

    // The filter controllers are the contained controller's own.
    const auto records = fieldControllerOf(*first, &IPQXDataDefController::get_RecordFilterController);
    // Unlike the six above, these pointers must be equal to the contained controller's: nothing
    // stands in between.
    EXPECT_EQ(records.get(), fieldControllerOf(contained(), &IPQXDataDefController::get_RecordFilterController).get());
    const auto groups = fieldControllerOf(*first, &IPQXDataDefController::get_GroupFilterController);
    EXPECT_EQ(groups.get(), fieldControllerOf(contained(), &IPQXDataDefController::get_GroupFilterController).get());
}

TEST_F(RdcFieldControllersTest, TheTablesAreSoundAndReachTheMembersByName)
{
    // Checks the tables that late-bound calls go through, before members are called by name below.
    testsupport::expectSoundTable(tolvark::CRdcDataDefController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRdcResultFieldController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRdcSummaryFieldController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRdcGroupController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRdcSortController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRdcParameterFieldController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRdcFormulaFieldController::dispatchTable());

    const auto handed = facade();
    ComVariant groupController;
    ASSERT_EQ(testsupport::callByName(handed.get(), u"GroupController", DISPATCH_PROPERTYGET, {}, &groupController),
              S_OK);
    // The type must be checked before pdispVal is read, as the VARIANT is a union.
    ASSERT_EQ(groupController.get().vt, VT_DISPATCH);
    const auto groups = fieldControllerOf(*handed, &IPQXDataDefController::get_GroupController);
    // The VARIANT holds an IDispatch pointer and the getter a typed one, so the comparison goes by
    // identity rather than by pointer.
    EXPECT_EQ(identityOf(groupController.get().pdispVal).get(), identityOf(groups.get()).get());
    ComVariant canGroup;
    // Calls a member with an object argument through the group controller's own table; the type of
    // the answer shows that the result was filled in.
    ASSERT_EQ(testsupport::callByName(groups.get(), u"CanGroupOn", DISPATCH_METHOD,
                                      {reportedittest::objectValue(own(u"Day").get())}, &canGroup),
              S_OK);
    EXPECT_EQ(canGroup.get().vt, VT_BOOL);
    ComVariant locale;
    ASSERT_EQ(testsupport::callByName(handed.get(), u"LocaleID", DISPATCH_PROPERTYGET, {}, &locale), S_OK);
    // This is the answer before any language is put; the lifetime test reads the same from a newly
    // made controller.
    EXPECT_EQ(locale.get().lVal, 1024);
}

TEST_F(RdcFieldControllersTest, ItsConnectionPointsAndSiteAreTheContainedControllersBehindOneIdentity)
{
    // The connection points and the site are separate interface parts. COM's identity rule
    // requires that a client can go from any part to any other and always meet the same IUnknown,
    // although the work is done by the contained controller.
    const auto handed = facade();
    const auto points = testsupport::query<IConnectionPointContainer>(handed.get());
    const auto site = testsupport::query<IObjectWithSite>(handed.get());
    ASSERT_TRUE(points);
    ASSERT_TRUE(site);
    // Each part answers as the object it belongs to.
    EXPECT_EQ(identityOf(points.get()).get(), identityOf(handed.get()).get());
    EXPECT_EQ(identityOf(site.get()).get(), identityOf(handed.get()).get());
    // The way back from a part must give the very pointer the client started with.
    EXPECT_EQ(testsupport::query<IPQXDataDefController>(points.get()).get(), handed.get());
    EXPECT_EQ(testsupport::query<IConnectionPointContainer>(site.get()).get(), points.get());
    // The parts belong to the handed-out controller's identity, not to the report-definition
    // controller's, so its interface must not be reachable from here.
    EXPECT_FALSE(testsupport::query<IPQXReportDefController2>(points.get()));

    // The connection points are the contained controller's: its events, not the layout's.
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(points->FindConnectionPoint(DIID__IPQXDataDefControllerEvents, point.put()), S_OK);
    ComPtr<IConnectionPoint> containedPoint;
    ASSERT_EQ(testsupport::query<IConnectionPointContainer>(&contained())
                  ->FindConnectionPoint(DIID__IPQXDataDefControllerEvents, containedPoint.put()),
              S_OK);
    // The same connection point object, so a sink advised through either controller ends up in one
    // list.
    EXPECT_EQ(point.get(), containedPoint.get());
    ComPtr<IConnectionPoint> layoutPoint;
    EXPECT_EQ(points->FindConnectionPoint(DIID__IPQXReportDefController2Events, layoutPoint.put()),
              CONNECT_E_NOCONNECTION);
    ComPtr<IEnumConnectionPoints> all;
    EXPECT_EQ(points->EnumConnectionPoints(all.put()), S_OK);
    EXPECT_TRUE(all);

    // The site is the contained controller's.
    const auto host = reportlayouttest::make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    // Set through the handed-out controller and read back from the contained one, then through the
    // first again, which proves that a single site is kept.
    ASSERT_EQ(site->SetSite(host.get()), S_OK);
    ComPtr<IUnknown> kept;
    ASSERT_EQ(testsupport::query<IObjectWithSite>(&contained())->GetSite(IID_IUnknown, kept.putVoid()), S_OK);
    // GetSite was asked for IUnknown, so the host has to be compared by its identity too.
    EXPECT_EQ(kept.get(), identityOf(host.get()).get());
    ComPtr<IUnknown> back;
    ASSERT_EQ(site->GetSite(IID_IUnknown, back.putVoid()), S_OK);
    EXPECT_EQ(back.get(), kept.get());
    // Clears the site so that the controller lets go of the host.
    EXPECT_EQ(site->SetSite(nullptr), S_OK);

    // A reference through a part is one to the controller too.
    const ULONG before = controller_->AddRef();
    controller_->Release();
    points->AddRef();
    const ULONG with = controller_->AddRef();
    controller_->Release();
    points->Release();
    EXPECT_EQ(with, before + 1);
}

TEST_F(RdcFieldControllersTest, PropertiesAndTransactionsGoThroughTheReportDefinitionController)
{
    const auto handed = facade();
    ComPtr<IUnknown> agent;
    ASSERT_EQ(handed->get_RemoteAgent(agent.put()), S_OK);
    // The agent and the manager come back as IUnknown, so they are compared by identity; the
    // definition and the database below have typed getters and are compared as they are.
    EXPECT_EQ(identityOf(agent.get()).get(), identityOf(agent_->asAgent()).get());
    ComPtr<IUnknown> manager;
    ASSERT_EQ(handed->get_UndoManager(manager.put()), S_OK);
    EXPECT_EQ(identityOf(manager.get()).get(), identityOf(manager_.get()).get());
    ComPtr<sa::IPQXDataDefinition> definition;
    ASSERT_EQ(handed->get_DataDefinition(definition.put()), S_OK);
    EXPECT_EQ(definition.get(), data_.get());
    ComPtr<sa::IPQXDatabase> database;
    ASSERT_EQ(handed->get_Database(database.put()), S_OK);
    EXPECT_EQ(database.get(), database_.get());

    // The language is the report-definition controller's, which hands it on.
    ASSERT_EQ(handed->put_LocaleID(1033), S_OK);
    // One put must reach both places: the report-definition controller here and the contained
    // controller just below.
    EXPECT_EQ(core().localeId(), 1033u);
    LONG containedLocale = 0;
    ASSERT_EQ(contained().get_LocaleID(&containedLocale), S_OK);
    EXPECT_EQ(containedLocale, 1033);
    LONG locale = 0;
    ASSERT_EQ(handed->get_LocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 1033);

    // A transaction is the report-definition controller's: its listeners hear of it.
    ASSERT_EQ(handed->BeginTransaction(), S_OK);
    ASSERT_EQ(handed->EndTransaction(), S_OK);
    // heardOf(false) leaves out the data-definition events, so these two lines can come only from
    // the report-definition controller's listeners.
    EXPECT_EQ(heardOf(false), "BeginTransaction EndTransaction");

    // What is put goes to the contained controller.
    const auto other = datadeftest::newDefinition();
    ASSERT_EQ(handed->put_DataDefinition(other.get()), S_OK);
    ASSERT_EQ(contained().get_DataDefinition(definition.put()), S_OK);
    // The variable held the fixture's definition until now, so equality with the new one shows
    // that the put arrived.
    EXPECT_EQ(definition.get(), other.get());
    ASSERT_EQ(handed->put_Database(nullptr), S_OK);
    ASSERT_EQ(contained().get_Database(database.put()), S_OK);
    EXPECT_FALSE(database);
    // Null clears the agent, and below it the manager. This is done last because the checks above
    // compare against the agent and manager the fixture supplied.
    ASSERT_EQ(handed->put_RemoteAgent(nullptr), S_OK);
    ASSERT_EQ(contained().get_RemoteAgent(agent.put()), S_OK);
    EXPECT_FALSE(agent);
    ASSERT_EQ(handed->put_UndoManager(nullptr), S_OK);
    ASSERT_EQ(contained().get_UndoManager(manager.put()), S_OK);
    EXPECT_FALSE(manager);
}

// ---- Listening through it ----

TEST_F(RdcFieldControllersTest, ASinkAdvisedThroughItHearsAndCanVetoAGroupAddedThroughItsGroupController)
{
    // Without a report definition no areas come into play, so the veto is seen on the group alone.
    // The next test does the same with the layout present.
    dropReport();
    const auto handed = facade();
    const auto groups = fieldControllerOf(*handed, &IPQXDataDefController::get_GroupController);
    const auto sink = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
    datadeftest::EventTexts sinkHeard;
    sinkHeard.attach(*sink);
    const DWORD cookie = testsupport::advise(handed.get(), DIID__IPQXDataDefControllerEvents, sink.get());
    ASSERT_NE(cookie, 0u);
    // From here the sink answers each before-add event with this failure and this error object,
    // which must both reach the caller of Add.
    sink->vetoOn(datadeftest::event::adding, rdcRefusedBySink,
                 datadeftest::clientError(rdcRefusedBySink, u"refused by sink").get());
    const std::string groupsBefore = groupNames();

    // 7 is a value Add would not return here, so the -1 expected after the refusal must have been
    // written by the call.
    LONG index = 7;
    EXPECT_EQ(groups->Add(-1, datadeftest::newGroupOn(own(u"ID").get()).get(), &index), rdcRefusedBySink);
    EXPECT_EQ(takeReported().description, u"refused by sink");
    EXPECT_EQ(index, -1);
    // A single event: the question was asked and the after-add event did not follow.
    ASSERT_EQ(sinkHeard.size(), 1u);
    EXPECT_EQ(sinkHeard.heard()[0].rfind("Adding(2,", 0), 0u) << sinkHeard.heard()[0];
    EXPECT_EQ(groupNames(), groupsBefore);
    // A refused add must leave nothing behind: no request handed to the agent and, below, no undo
    // unit.
    EXPECT_EQ(rdcRequests(), "");
    EXPECT_EQ(undoable(), 0u);

    // Unadvised through it, the sink hears no more and refuses nothing.
    EXPECT_EQ(testsupport::unadvise(handed.get(), DIID__IPQXDataDefControllerEvents, cookie), S_OK);
    // The veto is still armed in the sink, so this success shows that the connection has really
    // ended.
    EXPECT_EQ(groups->Add(-1, datadeftest::newGroupOn(own(u"ID").get()).get(), &index), S_OK);
    EXPECT_EQ(sinkHeard.size(), 1u);
    EXPECT_NE(groupNames(), groupsBefore);
}

TEST_F(RdcFieldControllersTest, WithAReportDefinitionAVetoThroughItLeavesTheGroupsAreasOut)
{
    // Here the report definition is held, so adding a group would also create its areas. The
    // refusal has to come before those are made, or the layout would have areas without a group.
    const auto handed = facade();
    const auto groups = fieldControllerOf(*handed, &IPQXDataDefController::get_GroupController);
    const auto sink = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
    const DWORD cookie = testsupport::advise(handed.get(), DIID__IPQXDataDefControllerEvents, sink.get());
    ASSERT_NE(cookie, 0u);
    sink->vetoOn(datadeftest::event::adding, rdcRefusedBySink,
                 datadeftest::clientError(rdcRefusedBySink, u"refused by sink").get());
    const std::string areasBefore = areaNames();

    LONG index = 7;
    EXPECT_EQ(groups->Add(-1, datadeftest::newGroupOn(own(u"ID").get()).get(), &index), rdcRefusedBySink);
    EXPECT_EQ(takeReported().description, u"refused by sink");
    EXPECT_EQ(index, -1);
    // The areas are compared as well as the groups, because they live in the report definition and
    // not in the data definition the sink was asked about.
    EXPECT_EQ(areaNames(), areasBefore);
    EXPECT_EQ(groupNames(), "G:Name,G:Amount");
    EXPECT_EQ(rdcRequests(), "");
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(testsupport::unadvise(handed.get(), DIID__IPQXDataDefControllerEvents, cookie), S_OK);

    // Disarmed, the same add brings the group's two areas.
    EXPECT_EQ(groups->Add(-1, datadeftest::newGroupOn(own(u"ID").get()).get(), &index), S_OK);
    // The two groups there already take positions 0 and 1, and -1 asks for the end of the list.
    EXPECT_EQ(index, 2);
    // The new group is the innermost one: its header stands right before the details and its
    // footer right after them, mirrored around Detail like the other pairs.
    EXPECT_EQ(areaNames(),
              "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,IDHeader,Detail,IDFooter,GroupFooter2,GroupFooter1,"
              "PageFooter,ReportFooter");
}

// ---- Bulk changes and the layout ----

TEST_F(RdcFieldControllersTest, ResetAndUpdateAreRefusedWhileAReportDefinitionIsHeldAndChangeNothing)
{
    const auto handed = facade();
    const std::string fieldsBefore = resultFieldNames();
    const std::string groupsBefore = groupNames();
    const std::string areasBefore = areaNames();
    // Both flags are tried for both calls, so that a refusal depending on the client-only flag
    // would be noticed.
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls{
        {"ResetData", [&] { return handed->ResetData(VARIANT_FALSE); }},
        {"ResetData client-only", [&] { return handed->ResetData(VARIANT_TRUE); }},
        {"UpdateData", [&] { return handed->UpdateData(datadeftest::newDefinition().get(), VARIANT_FALSE); }},
        {"UpdateData client-only",
         [&] { return handed->UpdateData(datadeftest::newDefinition().get(), VARIANT_TRUE); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        EXPECT_EQ(call(), E_NOTIMPL);
        const auto reported = takeReported();
        EXPECT_EQ(reported.hr, E_NOTIMPL);
        // The source file shows who refused: the report-definition controller, before the call
        // reached the contained one.
        EXPECT_EQ(reported.sourceFile, u"reportdefcontroller2");
    }
    EXPECT_EQ(resultFieldNames(), fieldsBefore);
    EXPECT_EQ(groupNames(), groupsBefore);
    EXPECT_EQ(areaNames(), areasBefore);
    // The refusal comes before any request, event or undo unit, which this and the next two lines
    // check in turn.
    EXPECT_EQ(rdcRequests(), "");
    EXPECT_EQ(heardText(), "");
    EXPECT_EQ(undoable(), 0u);

    // Without a report definition they are the contained controller's.
    dropReport();
    // The same object that refused a moment ago now accepts: whether a report definition is held
    // is decided at each call, not when the controller is handed out.
    ASSERT_EQ(handed->ResetData(VARIANT_TRUE), S_OK);
    EXPECT_EQ(resultFieldNames(), "");
    EXPECT_EQ(groupNames(), "");
    ASSERT_EQ(handed->UpdateData(definitionWith({own(u"Amount")}).get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(resultFieldNames(), "Amount");
}

TEST_F(RdcFieldControllersTest, ASortsModifyNeverTouchesTheReportObjects)
{
    holdSummaryData();
    // Giving the definition to the controller may be recorded too; only what the sort's change
    // causes should count below.
    forget();
    const std::string areasBefore = areaNames();
    const std::string detailsBefore = objectNames(u"Details");
    // The temporary facade pointer is released at the end of this statement, so the sort
    // controller has to stay usable through its own reference.
    const auto sorts = fieldControllerOf(*facade(), &IPQXDataDefController::get_SortController);
    ASSERT_EQ(sorts->Modify(ComVariant(0).get(), datadeftest::newSort(own(u"Name").get(), 1).get()), S_OK);
    // The expected text comes from a new definition holding the same sort, so the test does not
    // depend on how a sort is written out.
    EXPECT_EQ(sortTexts(),
              datadeftest::sortTexts(definitionWith({}, {datadeftest::newSort(own(u"Name").get(), 1)}).get()));
    EXPECT_EQ(heardOf(false), "");  // no event of the layout
    // Guards against an empty success: the data-definition events show that the sort was changed.
    EXPECT_NE(heardOf(true), "");
    EXPECT_EQ(areaNames(), areasBefore);
    EXPECT_EQ(objectNames(u"Details"), detailsBefore);
    EXPECT_EQ(undoable(), 1u);  // the sort's own change alone
}

// ---- With a report definition: the layout kept in step ----

TEST_F(RdcFieldControllersTest, WhileAReportDefinitionIsHeldTheChangesKeepTheLayoutInStep)
{
    const auto handed = facade();
    const auto groups = fieldControllerOf(*handed, &IPQXDataDefController::get_GroupController);
    const auto results = fieldControllerOf(*handed, &IPQXDataDefController::get_ResultFieldController);
    const auto summaries = fieldControllerOf(*handed, &IPQXDataDefController::get_SummaryFieldController);
    const auto sorts = fieldControllerOf(*handed, &IPQXDataDefController::get_SortController);
    const auto parameters = fieldControllerOf(*handed, &IPQXDataDefController::get_ParameterFieldController);
    // Positions wrapped as VARIANTs. A removal may also name the object itself, as the
    // plain-controller comparison does.
    const ComVariant first(0);
    const ComVariant third(2);
    // One step of a running sequence: the change, the request ids it must hand over in order, and
    // the part of the definitions that shows its effect.
    struct Row {
        const char* what;
        std::function<HRESULT(LONG*)> change;
        std::string requests;
        std::function<std::string()> layout;
        std::string expected;
    };
    const auto areasNow = [&] { return areaNames(); };
    const auto detailsNow = [&] { return objectNames(u"Details"); };
    const auto footerNow = [&] { return objectNames(u"GroupFooter1Section"); };
    const auto resultsNow = [&] { return resultFieldNames(); };
    const auto sortsNow = [&] { return sortTexts(); };
    // The rows run in order on one definition, and each starts from what the row before left. The
    // group ID is added at 2, moved to 0 and removed from 0, which restores the areas. The result
    // fields ID, Name, Amount become Name, Amount, ID when 0 moves to 2, so removing position 0
    // takes Name and its object NameField away. A row inserted or reordered shifts the
    // expectations after it.
    const std::vector<Row> rows{
        // A group comes with its header and footer areas, then its sort.
        {"group Add", [&](LONG* at) { return groups->Add(-1, datadeftest::newGroupOn(own(u"ID").get()).get(), at); },
         "264,122", areasNow,
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,IDHeader,Detail,IDFooter,GroupFooter2,GroupFooter1,"
         "PageFooter,ReportFooter"},
        {"group Move", [&](LONG*) { return groups->Move(third.get(), 0); }, "266", areasNow,
         "ReportHeader,PageHeader,IDHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,IDFooter,"
         "PageFooter,ReportFooter"},
        {"group Remove", [&](LONG*) { return groups->Remove(first.get()); }, "123,265", areasNow,
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter"},
        // A summary's object goes into its group's footer, a result field's into the details.
        {"summary Add", [&](LONG* at) { return summaries->Add(-1, summaryField(0).get(), at); }, "216,269", footerNow,
         "SumAmountName1"},
        {"summary Remove", [&](LONG*) { return summaries->Remove(first.get()); }, "270", footerNow, ""},
        {"result Add", [&](LONG* at) { return results->Add(-1, own(u"Amount").get(), at); }, "216,269", detailsNow,
         "Old,NameField,Amount1"},
        {"result Move", [&](LONG*) { return results->Move(first.get(), 2); }, "-1", resultsNow, "Name,Amount,ID"},
        {"result Remove", [&](LONG*) { return results->Remove(first.get()); }, "270", detailsNow, "Old,Amount1"},
        {"sort Add", [&](LONG* at) { return sorts->Add(-1, datadeftest::newSort(own(u"ID").get()).get(), at); }, "122",
         sortsNow, "S:ID"},
        {"sort Remove", [&](LONG*) { return sorts->Remove(first.get()); }, "123", sortsNow, ""},
        // A parameter shown in the layout takes its object and result field with it.
        {"parameter Add", [&](LONG* at) { return parameters->Add(datadeftest::newParameter(u"P").get(), at); }, "139",
         detailsNow, "Old,Amount1"},
        {"parameter shown",
         [&](LONG* at) {
             // Takes the parameter held by the definition instead of making another one, as it is
             // this object that must be shown and later removed together with its layout object.
             ComPtr<sa::IPQXParameterField> held = core().dataDefController().GetParameterField(0);
             return results->Add(-1, datadeftest::as<sa::IPQXField>(held.get()).get(), at);
         },
         "269", detailsNow, "Old,Amount1,P1"},
        {"parameter Remove", [&](LONG*) { return parameters->Remove(first.get()); }, "270,140", detailsNow,
         "Old,Amount1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        forget();
        // A start value that is no position. Rows for moves and removals ignore it.
        LONG index = -2;
        EXPECT_EQ(row.change(&index), S_OK) << ComBstr(takeReported().description).toUtf8();
        // The order of the ids matters as much as the ids. A group's areas are requested before
        // its sort on adding (264,122) and its sort before the areas on removal (123,265); 122 and
        // 123 are also what the plain sort Add and Remove rows send.
        EXPECT_EQ(rdcRequests(), row.requests);
        EXPECT_EQ(row.layout(), row.expected);
    }
    // Confirms that removing the parameter took it out of the data definition too, not just out of
    // the layout.
    EXPECT_EQ(datadeftest::parameterTexts(data_.get()), "");
}

TEST_F(RdcFieldControllersTest, ModifyingASummaryPointsTheFieldObjectsThatShowedItAtTheNewOne)
{
    holdSummaryData();
    // Two objects show the summary, one another field.
    placeDirectlyIn(u"GroupFooter1Section", {fieldObject(u"Total", u"Sum ({T.Amount}, {T.Name})"),
                                             fieldObject(u"TotalAgain", u"Sum ({T.Amount}, {T.Name})")});
    forget();
    const auto summaries = fieldControllerOf(*facade(), &IPQXDataDefController::get_SummaryFieldController);
    // Position 0 counts among the summaries; the same field is number 1 among the result fields,
    // as the name check further down shows.
    ASSERT_EQ(summaries->ModifySummaryField(ComVariant(0).get(), summaryField(4).get()), S_OK)
        << ComBstr(takeReported().description).toUtf8();
    EXPECT_EQ(dataSourceOf(fieldObjectAt(u"GroupFooter1Section", 0).get()), "Maximum ({T.Amount}, {T.Name})");
    EXPECT_EQ(dataSourceOf(fieldObjectAt(u"GroupFooter1Section", 1).get()), "Maximum ({T.Amount}, {T.Name})");
    // The object at position 1 of the details shows another field and must keep its source.
    EXPECT_EQ(dataSourceOf(fieldObjectAt(u"Details", 1).get()), "{T.Name}");
    // The summary's own change goes to the server; the objects' follow-ups are the server's own
    // doing and go unsent (their requests carry -1), each its own unit.
    EXPECT_EQ(rdcRequests(), "117,-1,-1");
    // One unit for the summary and one for each of the two objects.
    EXPECT_EQ(undoable(), 3u);
    EXPECT_EQ(datadeftest::nameOf(core().dataDefController().GetResultField(1).get()), "Maximum (Amount, Name)");

    // Modified again to a summary of the same name, the objects are left as they are.
    forget();
    ASSERT_EQ(summaries->ModifySummaryField(ComVariant(0).get(), summaryField(4).get()), S_OK)
        << ComBstr(takeReported().description).toUtf8();
    // The new summary has the same name as the one the objects already show, so no follow-up is
    // made and the server hears of the summary alone.
    EXPECT_EQ(rdcRequests(), "117");
    // The three units from the first change plus one. forget clears the recorded requests and
    // events but not the undo list.
    EXPECT_EQ(undoable(), 4u);
    // Takes back the second modify, which had no follow-ups.
    ASSERT_EQ(undo(), S_OK);

    // Undone, the objects show the old summary again.
    ASSERT_EQ(undo(), S_OK);
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(dataSourceOf(fieldObjectAt(u"GroupFooter1Section", 0).get()), "Sum ({T.Amount}, {T.Name})");
    EXPECT_EQ(dataSourceOf(fieldObjectAt(u"GroupFooter1Section", 1).get()), "Sum ({T.Amount}, {T.Name})");
}

// ---- Without a report definition: the plain controller's ----

TEST_F(RdcFieldControllersTest, WithoutAReportDefinitionEveryChangeIsThePlainControllers)
{
    // Read while the report definition is still held, to be compared at the very end.
    const std::string areasBefore = areaNames();
    dropReport();
    // What a client can observe of one step. The comparison covers side effects as well as
    // results, so a facade that returned the right code but sent another request would fail.
    struct Outcome {
        HRESULT hr = S_OK;
        LONG index = -2;
        std::u16string description;
        std::string requests;
        std::string heard;
        std::string definition;
        std::size_t units = 0;
    };
    using Step = std::function<HRESULT(IPQXDataDefController&, LONG*)>;
    // This and the helpers after it fetch the field controller from whichever controller the step
    // is given, so each step is written once and runs on both.
    const auto groupsOf = [&](IPQXDataDefController& from) {
        return fieldControllerOf(from, &IPQXDataDefController::get_GroupController);
    };
    const auto resultsOf = [&](IPQXDataDefController& from) {
        return fieldControllerOf(from, &IPQXDataDefController::get_ResultFieldController);
    };
    const auto summariesOf = [&](IPQXDataDefController& from) {
        return fieldControllerOf(from, &IPQXDataDefController::get_SummaryFieldController);
    };
    const auto sortsOf = [&](IPQXDataDefController& from) {
        return fieldControllerOf(from, &IPQXDataDefController::get_SortController);
    };
    const auto parametersOf = [&](IPQXDataDefController& from) {
        return fieldControllerOf(from, &IPQXDataDefController::get_ParameterFieldController);
    };
    const auto formulasOf = [&](IPQXDataDefController& from) {
        return fieldControllerOf(from, &IPQXDataDefController::get_FormulaFieldController);
    };
    // Positions 0 and 1. They refer to the lists as the earlier steps left them.
    const ComVariant first(0);
    const ComVariant second(1);
    // Adds, refusals, moves and removals of every kind the field controllers change, in order.
    const std::vector<std::pair<const char*, Step>> steps{
        {"group Add",
         [&](auto& from, LONG* at) {
             return groupsOf(from)->Add(-1, datadeftest::newGroupOn(own(u"Amount").get()).get(), at);
         }},
        {"group Add of a grouped field",
         [&](auto& from, LONG* at) {
             // The run starts with a group on Name, so this asks for a second group on a field
             // that is already grouped.
             return groupsOf(from)->Add(-1, datadeftest::newGroupOn(own(u"Name").get()).get(), at);
         }},
        {"group Add in front",
         [&](auto& from, LONG* at) {
             // Position 0 asks for the front of the list, where -1 in the other steps asks for its
             // end.
             return groupsOf(from)->Add(0, datadeftest::newGroupOn(own(u"ID").get()).get(), at);
         }},
        {"group Move beyond the last", [&](auto& from, LONG*) { return groupsOf(from)->Move(first.get(), 5); }},
        {"group Remove", [&](auto& from, LONG*) { return groupsOf(from)->Remove(second.get()); }},
        {"result Add", [&](auto& from, LONG* at) { return resultsOf(from)->Add(-1, own(u"Amount").get(), at); }},
        {"result Add of a result field",
         [&](auto& from, LONG* at) { return resultsOf(from)->Add(-1, own(u"ID").get(), at); }},
        {"result Move", [&](auto& from, LONG*) { return resultsOf(from)->Move(first.get(), 2); }},
        {"result Remove",
         [&](auto& from, LONG*) {
             // Names the field by object instead of by position, the other form in which Remove
             // accepts its target.
             return resultsOf(from)->Remove(reportedittest::objectValue(own(u"Name").get()).get());
         }},
        {"summary Add", [&](auto& from, LONG* at) { return summariesOf(from)->Add(-1, summaryField(0).get(), at); }},
        {"summary Remove", [&](auto& from, LONG*) { return summariesOf(from)->Remove(first.get()); }},
        {"summary Remove of none", [&](auto& from, LONG*) { return summariesOf(from)->Remove(first.get()); }},
        {"sort Add",
         [&](auto& from, LONG* at) {
             return sortsOf(from)->Add(-1, datadeftest::newSort(own(u"Day").get()).get(), at);
         }},
        {"sort Add in front",
         [&](auto& from, LONG* at) {
             return sortsOf(from)->Add(0, datadeftest::newSort(own(u"Amount").get()).get(), at);
         }},
        {"sort Move", [&](auto& from, LONG*) { return sortsOf(from)->Move(first.get(), 1); }},
        {"sort Remove", [&](auto& from, LONG*) { return sortsOf(from)->Remove(first.get()); }},
        {"parameter Add",
         [&](auto& from, LONG* at) { return parametersOf(from)->Add(datadeftest::newParameter(u"P").get(), at); }},
        {"parameter Remove", [&](auto& from, LONG*) { return parametersOf(from)->Remove(first.get()); }},
        {"parameter Remove of none", [&](auto& from, LONG*) { return parametersOf(from)->Remove(first.get()); }},
        {"formula Add",
         [&](auto& from, LONG* at) {
             return formulasOf(from)->Add(datadeftest::newFormula(u"F", u"{T.ID} + 1").get(), at);
         }},
        {"formula Remove", [&](auto& from, LONG*) { return formulasOf(from)->Remove(first.get()); }},
    };
    // The same steps from the same start, through one data-definition controller or the other.
    const auto run = [&](IPQXDataDefController& from) {
        std::vector<Outcome> outcomes;
        // Gives the controller a definition with the same content for each run, so the second does
        // not start from what the first changed.
        holdEditData({u"ID", u"Name"}, {u"Name"});
        // Empties the undo list. The unit counts are compared as running totals, so both runs have
        // to begin at zero.
        EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        for (const auto& [what, step] : steps) {
            // Requests and events are recorded per step, whereas the definition and the undo units
            // run on through the whole sequence.
            forget();
            Outcome outcome;
            outcome.hr = step(from, &outcome.index);
            // Taken after every step, also after a success, so that no error is left to be read as
            // the next step's.
            outcome.description = takeReported().description;
            outcome.requests = rdcRequests();
            outcome.heard = heardText();
            outcome.definition = datadeftest::definitionText(data_.get());
            outcome.units = undoable();
            outcomes.push_back(outcome);
        }
        return outcomes;
    };
    // The temporary pointer lives until the end of the full expression, which keeps the controller
    // alive for the whole run.
    const auto throughFacade = run(*facade());
    const auto throughPlain = run(contained());
    // Both sizes are asserted before the loop indexes the two lists side by side.
    ASSERT_EQ(throughFacade.size(), steps.size());
    ASSERT_EQ(throughPlain.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].first);
        const Outcome& rdc = throughFacade[i];
        const Outcome& plain = throughPlain[i];
        EXPECT_EQ(rdc.hr, plain.hr);
        EXPECT_EQ(rdc.index, plain.index);
        EXPECT_EQ(rdc.description, plain.description);
        EXPECT_EQ(rdc.requests, plain.requests);
        EXPECT_EQ(rdc.heard, plain.heard);
        // The whole definition as text, compared after every step, so the first step at which the
        // two controllers part is the one reported.
        EXPECT_EQ(rdc.definition, plain.definition);
        EXPECT_EQ(rdc.units, plain.units);
    }
    // The steps did change the definition, and some were refused.
    std::size_t refused = 0;
    for (const Outcome& outcome : throughFacade) {
        refused += FAILED(outcome.hr) ? 1 : 0;
    }
    // Two controllers that did nothing would also agree. Requiring at least three refusals here,
    // and more than ten undo units from the 21 steps below, shows that the comparison covered both
    // outcomes.
    EXPECT_GE(refused, 3U);
    EXPECT_GT(throughFacade.back().units, 10U);
    EXPECT_EQ(areaNames(), areasBefore);  // the layout let go of is left alone
}

TEST_F(RdcFieldControllersTest, PassedMembersAnswerAsTheContainedControllers)
{
    // The report definition stays held, unlike in the test before: these questions and lookups go
    // to the contained controller even then.
    holdSummaryData();
    const auto handed = facade();
    const auto groups = fieldControllerOf(*handed, &IPQXDataDefController::get_GroupController);
    const auto plainGroups = fieldControllerOf(contained(), &IPQXDataDefController::get_GroupController);
    const auto sorts = fieldControllerOf(*handed, &IPQXDataDefController::get_SortController);
    const auto plainSorts = fieldControllerOf(contained(), &IPQXDataDefController::get_SortController);
    const auto summaries = fieldControllerOf(*handed, &IPQXDataDefController::get_SummaryFieldController);
    const auto plainSummaries = fieldControllerOf(contained(), &IPQXDataDefController::get_SummaryFieldController);
    const auto parameters = fieldControllerOf(*handed, &IPQXDataDefController::get_ParameterFieldController);
    const auto plainParameters = fieldControllerOf(contained(), &IPQXDataDefController::get_ParameterFieldController);
    const auto formulas = fieldControllerOf(*handed, &IPQXDataDefController::get_FormulaFieldController);
    const auto plainFormulas = fieldControllerOf(contained(), &IPQXDataDefController::get_FormulaFieldController);
    const ComPtr<sa::IPQXField> name = own(u"Name");
    const ComPtr<sa::IPQXField> day = own(u"Day");
    // One object asked about on both sides, so that a difference in the answers cannot come from
    // different arguments.
    const ComPtr<sa::IPQXField> total = summaryField(0);

    // Each row: the same question to the handed-out controller and to the contained one's.
    struct Row {
        // The flag picks the side, which lets a row state its question once and guarantees that
        // both controllers get the same one.
        const char* what;
        std::function<HRESULT(bool facadeSide, std::string& answer)> ask;
    };
    // A yes-or-no question, or a find, answered as text.
    const auto yesNo = [](std::string& answer, const std::function<HRESULT(VARIANT_BOOL*)>& ask) {
        // 2 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so "unset" in the answer means
        // that the call left its result alone.
        VARIANT_BOOL result = 2;
        const HRESULT hr = ask(&result);
        answer = result == VARIANT_TRUE ? "true" : result == VARIANT_FALSE ? "false" : "unset";
        return hr;
    };
    const auto found = [](std::string& answer, auto&& find) {
        // The item is received as IUnknown, since only its presence matters. The holder releases
        // whatever was handed over.
        ComPtr<IUnknown> item;
        const HRESULT hr = find(item);
        answer = item ? "found" : "none";
        return hr;
    };
    const std::vector<Row> rows{
        {"CanGroupOn Day",
         [&](bool f, std::string& a) {
             return yesNo(a, [&](VARIANT_BOOL* r) { return (f ? groups : plainGroups)->CanGroupOn(day.get(), r); });
         }},
        {"FindGroup Name",
         [&](bool f, std::string& a) {
             return found(a, [&](ComPtr<IUnknown>& item) {
                 // The cast works because the COM interface begins with IUnknown's members, so the
                 // pointer written here can be released through IUnknown.
                 return (f ? groups : plainGroups)
                     ->FindGroup(name.get(), reinterpret_cast<sa::IPQXGroup**>(item.put()));
             });
         }},
        {"FindGroup Day",
         [&](bool f, std::string& a) {
             return found(a, [&](ComPtr<IUnknown>& item) {
                 return (f ? groups : plainGroups)->FindGroup(day.get(), reinterpret_cast<sa::IPQXGroup**>(item.put()));
             });
         }},
        {"FindGroup null",
         [&](bool f, std::string&) { return (f ? groups : plainGroups)->FindGroup(name.get(), nullptr); }},
        {"CanSortOn Day",
         [&](bool f, std::string& a) {
             return yesNo(a, [&](VARIANT_BOOL* r) { return (f ? sorts : plainSorts)->CanSortOn(day.get(), r); });
         }},
        {"CanTopNSortOn summary",
         [&](bool f, std::string& a) {
             return yesNo(a, [&](VARIANT_BOOL* r) { return (f ? sorts : plainSorts)->CanTopNSortOn(total.get(), r); });
         }},
        {"FindSort Name",
         [&](bool f, std::string& a) {
             return found(a, [&](ComPtr<IUnknown>& item) {
                 return (f ? sorts : plainSorts)->FindSort(name.get(), reinterpret_cast<sa::IPQXSort**>(item.put()));
             });
         }},
        {"CanSummarizeOn Amount",
         [&](bool f, std::string& a) {
             return yesNo(a, [&](VARIANT_BOOL* r) {
                 return (f ? summaries : plainSummaries)->CanSummarizeOn(own(u"Amount").get(), r);
             });
         }},
        {"CanEditSummaryField",
         [&](bool f, std::string& a) {
             return yesNo(a, [&](VARIANT_BOOL* r) {
                 return (f ? summaries : plainSummaries)->CanEditSummaryField(total.get(), r);
             });
         }},
        {"CanEditSummaryField null",
         [&](bool f, std::string& a) {
             // A null field is a question both sides have to treat alike, whether as a refusal or
             // as an answer.
             return yesNo(
                 a, [&](VARIANT_BOOL* r) { return (f ? summaries : plainSummaries)->CanEditSummaryField(nullptr, r); });
         }},
        {"IsValidType 11",
         [&](bool f, std::string& a) {
             return yesNo(a, [&](VARIANT_BOOL* r) { return (f ? parameters : plainParameters)->IsValidType(11, r); });
         }},
        {"CanSupportSyntax 1",
         [&](bool f, std::string& a) {
             return yesNo(a, [&](VARIANT_BOOL* r) { return (f ? formulas : plainFormulas)->CanSupportSyntax(1, r); });
         }},
        {"CanSupportSyntax null",
         [&](bool f, std::string&) { return (f ? formulas : plainFormulas)->CanSupportSyntax(1, nullptr); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string rdcAnswer;
        std::string plainAnswer;
        const HRESULT rdcHr = row.ask(true, rdcAnswer);
        // Taken before the other side is asked, so that each error is matched with the call that
        // raised it.
        const auto rdcReported = takeReported();
        const HRESULT plainHr = row.ask(false, plainAnswer);
        const auto plainReported = takeReported();
        EXPECT_EQ(rdcHr, plainHr);
        EXPECT_EQ(rdcAnswer, plainAnswer);
        // A failure carries the contained controller's own error, unchanged.
        EXPECT_EQ(rdcReported.hr, plainReported.hr);
        // The source file would differ if the handed-out controller raised an error of its own in
        // place of the contained one's.
        EXPECT_EQ(rdcReported.sourceFile, plainReported.sourceFile);
    }
    // Questions and lookups hand nothing to the agent.
    EXPECT_EQ(rdcRequests(), "");
}

// ---- The summary's modify ----

TEST_F(RdcFieldControllersTest, ModifyingASummaryThatIsNoneOfTheDefinitionsIsAnInvalidArgument)
{
    holdSummaryData();
    forget();
    const auto summaries = fieldControllerOf(*facade(), &IPQXDataDefController::get_SummaryFieldController);
    // A summary of ID where the definition holds one of Amount, so it is a proper summary field
    // but not one of the definition's.
    const auto other = datadeftest::as<sa::IPQXField>(
        datadeftest::newSummary(own(u"ID").get(), datadeftest::newGroupOn(own(u"Name").get()).get()).get());
    const std::vector<std::pair<const char*, ComVariant>> unknown{
        {"a summary not in the definition", reportedittest::objectValue(other.get())},
        {"a position beyond the summaries", ComVariant(3)},
    };
    for (const auto& [what, old] : unknown) {
        SCOPED_TRACE(what);
        // The replacement is valid, so the refusal concerns the summary to be replaced. Position 3
        // is out of range because the definition holds a single summary.
        EXPECT_EQ(summaries->ModifySummaryField(old.get(), summaryField(4).get()), E_INVALIDARG);
        EXPECT_EQ(takeReported().hr, E_INVALIDARG);
    }
    // The old summary is looked up before anything is started: no request, no event, and the
    // result fields stay as they were.
    EXPECT_EQ(rdcRequests(), "");
    EXPECT_EQ(heardText(), "");
    EXPECT_EQ(resultFieldNames(), datadeftest::resultFieldTexts(definitionWith({own(u"ID"), summaryField(0)}).get()));
}

TEST_F(RdcFieldControllersTest, WithoutAReportDefinitionASummarysModifyIsThePlainControllers)
{
    holdSummaryData();
    // Dropping the report definition after the data is set keeps the summary but takes the layout
    // away, so there are no field objects to follow the change.
    dropReport();
    const auto summaries = fieldControllerOf(*facade(), &IPQXDataDefController::get_SummaryFieldController);
    ASSERT_EQ(summaries->ModifySummaryField(ComVariant(0).get(), summaryField(4).get()), S_OK);
    // With a report definition and two objects showing the summary, the same change gives
    // "117,-1,-1"; here the follow-ups are missing.
    EXPECT_EQ(rdcRequests(), "117");
    EXPECT_EQ(datadeftest::nameOf(core().dataDefController().GetResultField(1).get()), "Maximum (Amount, Name)");
    // The summary's own change is the single unit.
    EXPECT_EQ(undoable(), 1u);
}

// ---- Lifetime ----

TEST_F(RdcFieldControllersTest, AClientHoldingOnlyTheHandedOutControllerKeepsTheControllerAlive)
{
    // Read before anything is made here, so that objects the fixture already holds are part of the
    // starting value.
    const long before = _Module().lockCount();
    ComPtr<IPQXReportDefController2> made =
        testsupport::makeObject<tolvark::CReportDefController2, IPQXReportDefController2>();
    ASSERT_TRUE(made);
    ComPtr<IPQXDataDefController> handed;
    ASSERT_EQ(testsupport::query<IPQXReportDefControllerInternal2>(made)->get_DataDefController(handed.put()), S_OK);
    ComPtr<IPQXGroupController> groups;
    // A field controller is fetched as well, so that the final count also covers one that had been
    // handed out.
    ASSERT_EQ(handed->get_GroupController(groups.put()), S_OK);
    ComPtr<IConnectionPointContainer> points = testsupport::query<IConnectionPointContainer>(handed.get());
    ASSERT_TRUE(points);
    // A controller made for this test is used instead of the fixture's, whose own reference would
    // hide the last release. The order matters: the creator goes first, then the handed-out
    // controller and the field controller, leaving the connection-point part as the last
    // reference.
    made = nullptr;
    handed = nullptr;
    groups = nullptr;
    // The part alone still answers: the controller lives on through it.
    EXPECT_GT(_Module().lockCount(), before);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(points->FindConnectionPoint(DIID__IPQXDataDefControllerEvents, point.put()), S_OK);
    // Let go before the part is used further, so that a reference held by the connection point
    // cannot be what keeps the controller alive.
    point = nullptr;
    // The full interface can be got back from the part, although the client's original pointer has
    // been released.
    ComPtr<IPQXDataDefController> again = testsupport::query<IPQXDataDefController>(points.get());
    ASSERT_TRUE(again);
    LONG locale = 0;
    EXPECT_EQ(again->get_LocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 1024);
    // Both remaining references have to go before the count is compared; either one alone would
    // keep the controller alive.
    again = nullptr;
    points = nullptr;
    // Letting go of the last reference frees the controller, its contained one and its parts.
    EXPECT_EQ(_Module().lockCount(), before);
}

// ---- Advise and Unadvise: the report-definition controller's own handlers ----

class RdcAdviseTest : public reportsinkstest::SinksFixture {
protected:
    ComPtr<IPQXDataDefController> handedOut()
    {
        // Fetched through the internal interface as in the other fixture, but on the controller
        // that the sinks fixture has set up.
        ComPtr<IPQXDataDefController> handed;
        EXPECT_EQ(
            testsupport::query<IPQXReportDefControllerInternal2>(controller_)->get_DataDefController(handed.put()),
            S_OK);
        return handed;
    }
};

// Advise is given a source and no sink: the report-definition controller connects its own
// handlers. Unadvise names the source again instead of a cookie, so the controller has to remember
// which connection belongs to which source.
TEST_F(RdcAdviseTest, AdviseConnectsTheControllersHandlersToEachSourceAndUnadviseEndsThatSourceAlone)
{
    const auto handed = handedOut();
    ASSERT_EQ(handed->Advise(databaseController_.get()), S_OK);
    ASSERT_EQ(handed->Advise(rowset_->unknown()), S_OK);
    // Each source is counted separately, and one connection apiece shows that the second Advise
    // did not disturb the first.
    EXPECT_EQ(databaseConnections(), 1U);
    EXPECT_EQ(rowsetConnections(), 1U);

    ASSERT_EQ(handed->Unadvise(databaseController_.get()), S_OK);
    EXPECT_EQ(databaseConnections(), 0U);
    // Ending the database connection must leave the rowset's in place.
    EXPECT_EQ(rowsetConnections(), 1U);
    ASSERT_EQ(handed->Unadvise(rowset_->unknown()), S_OK);
    EXPECT_EQ(rowsetConnections(), 0U);

    // What the controller refuses comes back with its error.
    const ComPtr<sa::IPQXReportObject> plain = StandardEditFixture::textObject(u"NoSource");
    // A text object offers none of the events that the controller listens to, and the refusal
    // reaches the caller both as return value and as reported error.
    EXPECT_EQ(handed->Advise(plain.get()), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(takeReported().hr, CONNECT_E_NOCONNECTION);
    // Null is refused as a bad pointer in both directions, which differs from a source that merely
    // has no events.
    EXPECT_EQ(handed->Advise(nullptr), E_POINTER);
    EXPECT_EQ(takeReported().hr, E_POINTER);
    EXPECT_EQ(handed->Unadvise(nullptr), E_POINTER);
    EXPECT_EQ(takeReported().hr, E_POINTER);
    // The refused calls neither left a connection behind nor brought back an ended one.
    EXPECT_EQ(databaseConnections(), 0U);
    EXPECT_EQ(rowsetConnections(), 0U);
}

}  // namespace
