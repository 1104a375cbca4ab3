// The report source as a class: made through the class table (also aggregated), its interfaces
// and the one that promises error information, its dispatch table, the references a client hands
// it, late-bound calls with left-out arguments, and the state members that keep nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Interfaces.h"
#include "platform/com/SupportErrorInfo.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/reportsource/ReportSourceTestSupport.h"
#include "tolvark/qxreportsource.h"
#include "tolvark/valueobjects/PageRequestContext.h"

namespace {

using namespace reportsourcetest;
using sa_error::test::identityOf;

class ReportSourceClassTest : public ReportSourceTest {};

TEST_F(ReportSourceClassTest, OnlyTheViewerInterfacePromisesErrorInformation)
{
    // S_OK here means a client may look for an error object after a failed call on that interface;
    // S_FALSE means the HRESULT is all it can count on. IDispatch is answered separately from the
    // viewer interface although late-bound calls reach the same members.
    auto support = source_.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXReportSource::iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXAdvancedReportSource::iid), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXReportSourceInternal::iid), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_TRUE(source_.as<IPQXAdvancedReportSource>(IPQXAdvancedReportSource::iid));
    EXPECT_TRUE(source_.as<IUnknown>(IID_IMarshal)) << "free-threaded";
}

TEST_F(ReportSourceClassTest, TheDispatchTableIsSoundAndNumbersTheMembersInSlotOrder)
{
    testsupport::expectSoundTable(tolvark::QXReportSource::dispatchTable());
    // The position in this list is the number under test: LogOnDatabases is 1, GetPage 12, Export
    // 13 and GetTriggeredAlerts 19. Late-bound clients may have these numbers built in, so a
    // member added in the middle would shift those after it and break them.
    const char16_t* members[] = {u"LogOnDatabases",
                                 u"SetParameterFieldCurrentValues",
                                 u"GetPromptParameterFields",
                                 u"GetPromptDatabaseLogOnInfos",
                                 u"Refresh",
                                 u"DrillMap",
                                 u"DrillGraph",
                                 u"FindGroup",
                                 u"FindText",
                                 u"GetLastPageNumber",
                                 u"GetTotaller",
                                 u"GetPage",
                                 u"Export",
                                 u"GetReportParts",
                                 u"DrillReportPart",
                                 u"GetReportInfo",
                                 u"NavigateToReportPart",
                                 u"GetInitialReportPart",
                                 u"GetTriggeredAlerts"};
    DISPID expected = 1;
    for (const char16_t* member : members) {
        EXPECT_EQ(tolvark::QXReportSource::dispatchTable().idOf(member), expected) << narrow(member);
        ++expected;
    }
}

TEST_F(ReportSourceClassTest, TheHeldReferencesAreHandedOutAndANullClearsThem)
{
    ComPtr<IPQXDataDefController> dataDef;
    EXPECT_EQ(internal_->get_DataDefController(nullptr), E_POINTER);
    ASSERT_EQ(internal_->get_DataDefController(dataDef.put()), S_OK);
    EXPECT_FALSE(dataDef) << "none after construction";
    handOverControllers();
    ASSERT_EQ(internal_->get_DataDefController(dataDef.put()), S_OK);
    // Identities are compared rather than raw pointers, because COM promises a stable address only
    // for an object's IUnknown, not for its other interfaces.
    EXPECT_EQ(identityOf(dataDef.get()), identityOf(static_cast<IPQXDataDefController*>(fakes_.dataDef.get())));
    ComPtr<IPQXDatabaseController> database;
    ASSERT_EQ(internal_->get_DatabaseController(database.put()), S_OK);
    EXPECT_EQ(identityOf(database.get()), identityOf(static_cast<IPQXDatabaseController*>(fakes_.database.get())));
    ComPtr<IPQXRowsetController> rowset;
    ASSERT_EQ(internal_->get_RowsetController(rowset.put()), S_OK);
    EXPECT_EQ(identityOf(rowset.get()), identityOf(static_cast<IPQXRowsetController*>(fakes_.rowset.get())));
    auto options = make<sa::IPQXReportOptions>(CLSID_ReportOptions);
    ASSERT_EQ(internal_->put_ReportOptions(options.get()), S_OK);
    ComPtr<sa::IPQXReportOptions> heldOptions;
    ASSERT_EQ(internal_->get_ReportOptions(heldOptions.put()), S_OK);
    EXPECT_EQ(identityOf(heldOptions.get()), identityOf(options.get()));

    // The getter still succeeds after a null put and hands out null, so a caller has to test the
    // pointer and not only the HRESULT.
    ASSERT_EQ(internal_->put_DataDefController(nullptr), S_OK);
    ASSERT_EQ(internal_->get_DataDefController(dataDef.put()), S_OK);
    EXPECT_FALSE(dataDef);
    ASSERT_EQ(internal_->put_RemoteAgent(nullptr), S_OK);
    ComPtr<ISARemoteAgent> agent;
    ASSERT_EQ(internal_->get_RemoteAgent(agent.put()), S_OK);
    EXPECT_FALSE(agent);
    LONG locale = 0;
    ASSERT_EQ(internal_->get_LocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 1024);
}

// An outer object that aggregates nothing of its own: enough to hold an inner one.
class Outer final : public platform::com::ComObject<Outer, IUnknown> {};

TEST_F(ReportSourceClassTest, ItCanBeAggregated)
{
    ComPtr<IUnknown> outer;
    ASSERT_EQ(Outer::Create(nullptr, IID_IUnknown, outer.putVoid()), S_OK);
    ComPtr<IUnknown> inner;
    // COM lets an aggregated object be created only when IUnknown is asked for. What comes back is
    // the inner object's own IUnknown, the one pointer that does not answer for the outer object.
    ASSERT_EQ(CoCreateInstance(CLSID_ReportSource, outer.get(), 1, IID_IUnknown, inner.putVoid()), S_OK);
    ComPtr<IPQXReportSource> source;
    ASSERT_EQ(inner->QueryInterface(IPQXReportSource::iid, source.putVoid()), S_OK);
    EXPECT_EQ(identityOf(source.get()), identityOf(outer.get())) << "its interfaces answer for the outer object";
    // This reference is counted on the outer object, so it is given up before inner and outer go
    // out of scope.
    source = nullptr;
}

TEST_F(ReportSourceClassTest, LateBoundCallsTakeTheirNumbersAndLeaveOutTheOptionalArguments)
{
    agent_->respond(128, bytesReply("page"));
    handOverControllers();
    ComPtr<IDispatch> dispatch = source_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    auto page = make<IPQXPageRequestContext>(tolvark::QXPageRequestContext::clsid);
    page->put_PageNumber(4);
    // A plain VARIANT that borrows the pointer: no reference is added and it is never cleared, so
    // page must outlive the call.
    VARIANT context;
    context.vt = VT_DISPATCH;
    context.pdispVal = page.get();
    DISPPARAMS one{&context, nullptr, 1, 0};
    ComVariant bytes;
    // Member 12 is GetPage; its result comes back through the VARIANT instead of an out argument.
    ASSERT_EQ(dispatch->Invoke(12, IID_NULL, 0, DISPATCH_METHOD, &one, bytes.receive(), nullptr, nullptr), S_OK);
    EXPECT_EQ(bytesIn(bytes.get()), "page");

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ComVariant fields;
    // Members 3 and 4 are called with no arguments at all. Their optional context then reaches the
    // controllers as null, which is what the two "(null)" entries in the log below show.
    ASSERT_EQ(dispatch->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &none, fields.receive(), nullptr, nullptr), S_OK);
    ComVariant logOns;
    ASSERT_EQ(dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &none, logOns.receive(), nullptr, nullptr), S_OK);
    EXPECT_EQ(fakes_.log->logText(),
              "DataDefinition() | ParameterFieldController() | GetPromptParameterFields(null) | "
              "GetConnectionInfos(null)");
}

TEST_F(ReportSourceClassTest, TheStateMembersKeepNothing)
{
    auto advanced = source_.as<IPQXAdvancedReportSource>(IPQXAdvancedReportSource::iid);
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->loadState(ComBstr(u"<state/>").get()), S_OK);
    // Two pointers to one string: saveState overwrites slot with null without freeing what it
    // pointed to, so saved is still valid and is what SysFreeString gets. A null slot is accepted
    // as well and gives S_OK, not E_POINTER.
    BSTR saved = SysAllocString(u"garbage");
    BSTR slot = saved;
    EXPECT_EQ(advanced->saveState(&slot), S_OK);
    EXPECT_EQ(slot, nullptr) << "a given slot is emptied, not left pointing at the caller's string";
    SysFreeString(saved);
    EXPECT_EQ(advanced->saveState(nullptr), S_OK);
    EXPECT_EQ(agent_->logText(), "");
}

}  // namespace
