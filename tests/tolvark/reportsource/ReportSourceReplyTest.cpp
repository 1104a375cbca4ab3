// How the report source reads what it is given and what the server answers: page numbers as
// text, the node counts of a totaller request, the VARIANT an export fills, the initial report
// parts, report parts and drills into them, navigation, the page of a record, report
// information and triggered alerts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/SafeArray.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/RecordSearchResultInterfaces.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"
#include "shared/lib/controllerutil.h"
#include "tests/tolvark/reportsource/ReportSourceTestSupport.h"
#include "tolvark/qxreportsource_replies.h"
#include "tolvark/valueobjects/DrillReportPartRequestContext.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/ReportPartFetchOptions.h"
#include "tolvark/valueobjects/ReportPartNavigationRequestContext.h"
#include "tolvark/valueobjects/ReportPartRequestContext.h"
#include "tolvark/valueobjects/RequestContext.h"
#include "tolvark/valueobjects/TotallerRequestContext.h"

namespace {

using namespace reportsourcetest;
using tolvark::reportsource::parsePageNumber;
using tolvark::reportsource::readMaxNodeCounts;

// ---- Page numbers as text ----

TEST(ReportSourcePageTextTest, ReadsTheLeadingNumberWithinTheBytesGiven)
{
    // The reader skips leading blanks and takes a sign, then stops at the first byte that is no
    // digit: " \t+8 pages" gives 8, and text without a leading number gives 0 with S_OK. The range
    // is that of a 32-bit LONG, so 2147483647 is read and 2147483648 overflows. 4294967296 is 2 to
    // the 32nd and would pass for 0 if it were cut to 32 bits. The NUL case gives its length, 5,
    // because a string made from the bare literal would end after "17".
    const struct {
        std::string bytes;
        HRESULT hr;
        LONG page;
    } cases[] = {
        {"42", S_OK, 42},
        {"-1", S_OK, -1},
        {"", S_OK, 0},
        {std::string("17\0"
                     "99",
                     5),
         S_OK, 17},
        {" \t+8 pages", S_OK, 8},
        {"pages", S_OK, 0},
        {"2147483647", S_OK, 2147483647},
        {"-2147483648", S_OK, -2147483647 - 1},
        {"2147483648", DISP_E_OVERFLOW, 0},
        {"4294967296", DISP_E_OVERFLOW, 0},
        {"-99999999999999999999999", DISP_E_OVERFLOW, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The start value is one no case expects, so a success that leaves page unwritten is
        // noticed. After an overflow the value is not looked at.
        LONG page = -99;
        EXPECT_EQ(parsePageNumber({reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()}, &page),
                  c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(page, c.page);
        }
    }
}

TEST(ReportSourcePageTextTest, AnUnterminatedTextIsNotReadPastItsLastByte)
{
    // Exactly one byte on the heap: a reader that looks for a NUL runs off its end.
    std::vector<unsigned char> seven{'7'};
    LONG page = 0;
    EXPECT_EQ(parsePageNumber({seven.data(), seven.size()}, &page), S_OK);
    EXPECT_EQ(page, 7);
}

class ReportSourceReplyTest : public ReportSourceTest {};

// The same reading, now through GetLastPageNumber and a server reply: an empty byte array counts
// as page 0, while a number beyond a LONG comes back as the member's own HRESULT.
TEST_F(ReportSourceReplyTest, APageNumberReplyIsReadFromItsBytesAndTooLargeANumberOverflows)
{
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    const struct {
        std::string_view bytes;
        HRESULT hr;
        LONG page;
    } cases[] = {{"42", S_OK, 42}, {"7", S_OK, 7}, {"", S_OK, 0}, {"4294967296", DISP_E_OVERFLOW, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        // Each round replaces the answer to request 131, so the cases do not depend on one
        // another.
        agent_->respond(131, bytesReply(c.bytes));
        LONG page = -99;
        EXPECT_EQ(source_->GetLastPageNumber(context.get(), &page), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(page, c.page);
        }
    }
}

TEST_F(ReportSourceReplyTest, AReplyThatIsNoByteArrayFailsWithEFail)
{
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    LONG page = 0;
    // The send itself succeeds in both cases, so E_FAIL comes from the source looking at the
    // reply: first there is no object at all, then one that is a group path and no byte array.
    agent_->respond(131, FakeRemoteAgent::makeResult(S_OK));
    EXPECT_EQ(source_->GetLastPageNumber(context.get(), &page), E_FAIL) << "no reply";
    agent_->respond(131, FakeRemoteAgent::makeResult(S_OK, groupPath({1}).get()));
    EXPECT_EQ(source_->GetLastPageNumber(context.get(), &page), E_FAIL) << "another object";
}

// ---- Node counts ----

// A one-dimensional array of the type from `lower` on, each value stored through its bytes.
template <typename T>
ComVariant arrayOf(VARTYPE type, LONG lower, std::initializer_list<T> values)
{
    // SafeArrayPutElement copies as many bytes as the array's element type has, starting at the
    // address given. T must therefore be as wide as type, as short is for VT_I2; a narrower T
    // would be read past its end.
    SAFEARRAY* array = SafeArrayCreateVector(type, lower, static_cast<ULONG>(values.size()));
    LONG index = lower;
    for (T value : values) {
        EXPECT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
        ++index;
    }
    // The VARIANT is put together by hand because its type is only known at run time. It is not
    // cleared here: the array leaves in owned, which is then the one to free it.
    VARIANT value;
    value.vt = static_cast<VARTYPE>(VT_ARRAY | type);
    value.parray = array;
    ComVariant owned;
    owned.attach(&value);
    return owned;
}

// A one-element array of texts ("3"): numbers as text are still no integers.
ComVariant textArray()
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG index = 0;
    ComBstr three(u"3");
    // For a BSTR element the string itself is passed, not its address, and the array stores a
    // copy, so three still frees its own string.
    EXPECT_EQ(SafeArrayPutElement(array, &index, three.get()), S_OK);
    VARIANT value;
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = array;
    ComVariant owned;
    owned.attach(&value);
    return owned;
}

TEST(ReportSourceNodeCountsTest, EachIntegerArrayIsReadByItsOwnElementType)
{
    // The element type decides both width and sign. A VT_I2 of -1 is taken as unsigned and gives
    // 65535, while a VT_I1 of -2 stays -2. Wider types are checked against a LONG: 4000000000 lies
    // above 2147483647 and overflows, as does 1LL << 40, but a 64-bit -9 fits. With lower bound 1
    // the reading has to start at index 1, or 4 would be missed. Texts, doubles and a value that
    // is no array fail with E_FAIL.
    const struct {
        const char* what;
        ComVariant counts;
        HRESULT hr;
        std::vector<LONG> values;
    } cases[] = {
        {"unsigned 16-bit", arrayOf<USHORT>(VT_UI2, 0, {3, 65535}), S_OK, {3, 65535}},
        {"signed 16-bit read unsigned", arrayOf<short>(VT_I2, 0, {-1, 5}), S_OK, {65535, 5}},
        {"32-bit wider than 16", arrayOf<LONG>(VT_I4, 0, {1, 70000}), S_OK, {1, 70000}},
        {"lower bound 1", arrayOf<LONG>(VT_I4, 1, {4, 5, 6}), S_OK, {4, 5, 6}},
        {"bytes", arrayOf<unsigned char>(VT_UI1, 0, {200}), S_OK, {200}},
        {"signed bytes", arrayOf<signed char>(VT_I1, 0, {-2}), S_OK, {-2}},
        {"unsigned 32-bit beyond a long", arrayOf<ULONG>(VT_UI4, 0, {4000000000u}), DISP_E_OVERFLOW, {}},
        {"64-bit beyond a long", arrayOf<LONGLONG>(VT_I8, 0, {1LL << 40}), DISP_E_OVERFLOW, {}},
        {"64-bit within a long", arrayOf<LONGLONG>(VT_I8, 0, {-9}), S_OK, {-9}},
        {"texts", textArray(), E_FAIL, {}},
        {"doubles", arrayOf<double>(VT_R8, 0, {1.0}), E_FAIL, {}},
        {"a plain long", ComVariant(static_cast<std::int32_t>(3)), E_FAIL, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector starts with an entry of its own, so the comparison also shows that a
        // successful read replaces the old content and does not append to it.
        std::vector<LONG> values{99};
        EXPECT_EQ(readMaxNodeCounts(c.counts.get(), values), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(values, c.values);
        }
    }
}

TEST(ReportSourceNodeCountsTest, AnArrayByReferenceIsFollowed)
{
    ComVariant counts = arrayOf<LONG>(VT_I4, 0, {8, 9});
    // pparray points at this local variable, not at the array, so both the variable and counts
    // have to live until the read is done. counts stays the owner; byReference owns nothing and
    // needs no clearing.
    SAFEARRAY* array = counts.get().parray;
    VARIANT byReference;
    byReference.vt = VT_BYREF | VT_ARRAY | VT_I4;
    byReference.pparray = &array;
    std::vector<LONG> values;
    EXPECT_EQ(readMaxNodeCounts(byReference, values), S_OK);
    EXPECT_EQ(values, (std::vector<LONG>{8, 9}));
}

TEST_F(ReportSourceReplyTest, NodeCountsThatAreNoIntegerArrayFailTheTotallerBeforeAnythingIsSent)
{
    agent_->respond(129, bytesReply("tree"));
    auto totaller = make<IPQXTotallerRequestContext>(tolvark::QXTotallerRequestContext::clsid);
    ComVariant tree;
    // The setter takes the single number without complaint; it is GetTotaller that refuses it. The
    // empty log checked below, ahead of the next GetTotaller, shows that the counts are read
    // before request 129 goes out.
    ASSERT_EQ(totaller->put_MaxNodeCounts(ComVariant(static_cast<std::int32_t>(3)).get()), S_OK);
    EXPECT_EQ(source_->GetTotaller(totaller.get(), tree.receive()), E_FAIL);
    ASSERT_EQ(totaller->put_MaxNodeCounts(arrayOf<LONG>(VT_I4, 1, {1, 70000}).get()), S_OK);
    EXPECT_EQ(agent_->logText(), "");
    EXPECT_EQ(source_->GetTotaller(totaller.get(), tree.receive()), S_OK);
    // The counts travel as one text joined with slashes. 70000 arriving whole shows that 32-bit
    // elements are not cut to 16 bits, and the lower bound of 1 loses no entry.
    EXPECT_EQ(lastSend().argument("MaxNodeCounts")->text, "1/70000");
    // VT_EMPTY means no counts were given. That is no error, unlike the single number above: the
    // request goes out and simply lacks the argument.
    ASSERT_EQ(totaller->put_MaxNodeCounts(ComVariant().get()), S_OK);
    EXPECT_EQ(source_->GetTotaller(totaller.get(), tree.receive()), S_OK);
    EXPECT_EQ(lastSend().argument("MaxNodeCounts"), nullptr) << "an empty VARIANT gives none";
}

// ---- Export ----

// An object that counts its references, to see that a VARIANT's old object is released.
class CountingObject final : public platform::com::ComObject<CountingObject, IUnknown> {
public:
    // The counter belongs to the test and is held by reference, since it is read after the object
    // is gone. It must outlive the object.
    explicit CountingObject(std::atomic<int>& destroyed) : destroyed_(destroyed) {}
    ~CountingObject() override { ++destroyed_; }

private:
    std::atomic<int>& destroyed_;
};

class ReportSourceExportTest : public ReportSourceTest {
protected:
    void SetUp() override
    {
        ReportSourceTest::SetUp();
        // The fixture keeps its own reference to the reply, so a test can tell whether it was
        // handed this very object or only its bytes.
        exported_ = byteArray("%PDF");
        agent_->respond(134, FakeRemoteAgent::makeResult(S_OK, exported_.get()));
        options_ = make<IPQXExportOptions>(tolvark::CExportOptions::clsid);
    }

    ComPtr<IPQXByteArray> exported_;
    ComPtr<IPQXExportOptions> options_;
};

TEST_F(ReportSourceExportTest, AnEmptyResultGetsTheBytes)
{
    // An empty VARIANT asks for the bytes themselves. What the caller leaves in the VARIANT picks
    // the form of the answer: the next test presets an object type and gets an object.
    ComVariant result;
    ASSERT_EQ(source_->Export(options_.get(), nullptr, result.receive()), S_OK);
    EXPECT_EQ(bytesIn(result.get()), "%PDF");
    const AgentCall send = lastSend();
    // Nothing was set on the options, so this is the format a new set of options carries.
    EXPECT_EQ(send.argument("ExportFormatType")->text, "5");
}

TEST_F(ReportSourceExportTest, AnObjectSlotGetsTheByteArrayItselfUnderItsOwnType)
{
    for (const VARTYPE type : {VT_UNKNOWN, VT_DISPATCH}) {
        SCOPED_TRACE(type);
        VARIANT result;
        result.vt = type;
        // The slot has to be null or a valid object, because Export releases what it finds in an
        // object slot before filling it; a leftover value would be released as if it were an
        // object.
        result.punkVal = nullptr;
        ASSERT_EQ(source_->Export(options_.get(), nullptr, &result), S_OK);
        ASSERT_EQ(result.vt, type);
        EXPECT_EQ(sa_error::test::identityOf(result.punkVal), sa_error::test::identityOf(exported_.get()));
        if (type == VT_DISPATCH) {
            ComPtr<IDispatch> dispatch = exported_.as<IDispatch>(IID_IDispatch);
            // Here the exact pointer matters and not just the identity: a caller that reads
            // pdispVal calls through the IDispatch table, so an IUnknown stored under VT_DISPATCH
            // would send its calls to the wrong slots.
            EXPECT_EQ(result.pdispVal, dispatch.get()) << "the byte array's IDispatch";
        }
        // Export handed over a reference of its own, which is given back here before the next
        // round reuses the name.
        VariantClear(&result);
    }
}

TEST_F(ReportSourceExportTest, AnObjectTheSlotHeldIsReleasedFirst)
{
    std::atomic<int> destroyed{0};
    VARIANT result;
    result.vt = VT_UNKNOWN;
    // The VARIANT holds the only reference to the new object, so the count of 1 after the export
    // can only come from Export releasing it.
    ASSERT_EQ(CountingObject::Create(nullptr, IID_IUnknown, reinterpret_cast<void**>(&result.punkVal), destroyed),
              S_OK);
    ASSERT_EQ(source_->Export(options_.get(), nullptr, &result), S_OK);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(sa_error::test::identityOf(result.punkVal), sa_error::test::identityOf(exported_.get()));
    VariantClear(&result);
}

TEST_F(ReportSourceExportTest, ThroughIDispatchTheContextMayBeLeftOut)
{
    ComPtr<IDispatch> dispatch = source_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    // The VARIANT borrows options_ without adding a reference, and the fixture keeps the object
    // alive. One argument is passed to member 13, Export; the request context, which comes second,
    // is the one left out.
    VARIANT options;
    options.vt = VT_DISPATCH;
    options.pdispVal = options_.get();
    DISPPARAMS params{&options, nullptr, 1, 0};
    ComVariant result;
    ASSERT_EQ(dispatch->Invoke(13, IID_NULL, 0, DISPATCH_METHOD, &params, result.receive(), nullptr, nullptr), S_OK);
    EXPECT_EQ(bytesIn(result.get()), "%PDF");
}

TEST_F(ReportSourceExportTest, AMissingRequestClassIsItsBareCode)
{
    handOverControllers();
    // Despite its name the lambda registers something: a class object that stands for an
    // unavailable class, under the request's CLSID. From then on creating the request fails with
    // REGDB_E_CLASSNOTREG. The cookie it returns is needed to take the registration away again.
    auto revoke = [] {
        DWORD cookie = 0;
        ComPtr<IUnknown> none = sa_error::test::unavailableClassObject();
        EXPECT_EQ(platform::com::registerClassObject(CLSID_FetchReportViewingRequest, none, &cookie), S_OK);
        return cookie;
    };
    const DWORD cookie = revoke();
    ComVariant result;
    EXPECT_EQ(source_->Export(options_.get(), nullptr, result.receive()), REGDB_E_CLASSNOTREG);
    // Export returns the same code as GetLastPageNumber below but leaves no error object on the
    // thread, so its caller has the HRESULT alone. This has to be checked before the second call,
    // which does publish one.
    EXPECT_FALSE(sa_error::test::takeThreadError());
    LONG page = 0;
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    EXPECT_EQ(source_->GetLastPageNumber(context.get(), &page), REGDB_E_CLASSNOTREG);
    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error) << "other members name the class";
    EXPECT_NE(
        narrow(sa_error::test::textOf(&IPQXResultInfo::get_Description, *error)).find("FetchReportViewingRequest"),
        std::string::npos);
    // Without this the class would stay unavailable to whatever later creates the request in this
    // process.
    platform::com::revokeClassObject(cookie);
    EXPECT_EQ(agent_->logText(), "");
}

// ---- Report parts ----

ComPtr<sa::IPQXReportPartIDs> partIds(std::initializer_list<std::pair<const char16_t*, const char16_t*>> parts)
{
    // Builds the ids in the order given, each as an object name and its data context. That order
    // matters to the tests, as the request takes its data context from the first part.
    auto ids = make<sa::IPQXReportPartIDs>(CLSID_ReportPartIDs);
    for (const auto& [object, context] : parts) {
        auto part = make<sa::IPQXReportPart>(CLSID_ReportPartID);
        part->put_ObjectName(ComBstr(object).get());
        part->put_DataContext(ComBstr(context).get());
        ids->Add(part.get());
    }
    return ids;
}

std::string argumentsOf(const AgentCall& call)
{
    std::string joined;
    for (const auto& argument : call.arguments) {
        // The two arguments left out are the request's number and option; a test that cares about
        // them reads send.id and send.option instead. The rest keep the order they were sent in,
        // so the expected texts fix the order as well.
        if (argument.name != "RequestCommandId" && argument.name != "RequestOption") {
            joined += (joined.empty() ? "" : ", ") + argument.name + "=" + argument.value.describe();
        }
    }
    return joined;
}

TEST_F(ReportSourceReplyTest, ReportPartsGoAsTheFirstDataContextAndTheJoinedNamesWithTheFetchOptions)
{
    agent_->respond(262, bytesReply("parts"));
    auto context = make<IPQXReportPartRequestContext>(tolvark::ReportPartRequestContext::clsid);
    // The two parts differ in their data context on purpose: only "/Sales" of the first is sent,
    // "/Other" is dropped, and the names of both are joined with a semicolon.
    context->put_ReportPartIDs(partIds({{u"Chart1", u"/Sales"}, {u"Text2", u"/Other"}}).get());
    auto options = make<IPQXReportPartFetchOptions>(tolvark::ReportPartFetchOptions::clsid);
    options->put_BookmarkDataContext(ComBstr(u"/Sales/3").get());
    options->put_IsSearchForward(VARIANT_TRUE);
    options->put_PageNumber(2);
    options->put_PageSize(25);
    context->put_ReportPartFetchOptions(options.get());
    ComVariant parts;
    ASSERT_EQ(source_->GetReportParts(context.get(), parts.receive()), S_OK);
    EXPECT_EQ(bytesIn(parts.get()), "parts");
    const AgentCall send = lastSend();
    EXPECT_EQ(send.id, 262);
    EXPECT_EQ(send.option, 0);
    EXPECT_EQ(send.requestClass, "FetchReportPartRequest");
    EXPECT_EQ(argumentsOf(send),
              "ReportPartDataContext=/Sales, ReportPartObjectNames=Chart1;Text2, BookmarkDataContext=/Sales/3, "
              "IsSearchForward=True, PageNumber=2, PageSize=25");

    // No ids and no options: neither id argument, and the options a new set would have.
    auto bare = make<IPQXReportPartRequestContext>(tolvark::ReportPartRequestContext::clsid);
    // Clearing the options does not drop their arguments: the four are still sent, with an empty
    // bookmark, False, 0 and 0. Missing ids are treated the other way, as their two arguments are
    // left out altogether.
    bare->put_ReportPartFetchOptions(nullptr);
    ASSERT_EQ(source_->GetReportParts(bare.get(), parts.receive()), S_OK);
    EXPECT_EQ(argumentsOf(lastSend()), "BookmarkDataContext=, IsSearchForward=False, PageNumber=0, PageSize=0");
}

TEST_F(ReportSourceReplyTest, DrillingIntoAPartGivesTheOffsetsAndANodeFromTheReply)
{
    auto context = make<IPQXDrillReportPartRequestContext>(tolvark::DrillReportPartRequestContext::clsid);
    context->put_ReportPartIDs(partIds({{u"Chart1", u"/Sales"}}).get());
    context->put_XOffset(11);
    context->put_YOffset(12);
    const struct {
        const char* what;
        ComPtr<sa::IPQXPropertyBag> reply;
        std::string path;
        std::string name;
        std::string names;
    } cases[] = {
        {"everything", bag({{u"GroupName", ComVariant(u"Region")}, {u"GroupNamePath", ComVariant(u"All/Region")}}), "",
         "Region", "All/Region"},
        {"nothing", bag({}), "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        agent_->respond(263, FakeRemoteAgent::makeResult(S_OK, c.reply.get()));
        ComPtr<IPQXTotallerNodeID> node;
        ASSERT_EQ(source_->DrillReportPart(context.get(), node.put()), S_OK);
        ASSERT_TRUE(node);
        ComBstr name;
        ComBstr names;
        ComPtr<sa::IPQXGroupPath> path;
        node->get_GroupName(name.receive());
        node->get_GroupNamePath(names.receive());
        node->get_GroupPath(path.put());
        EXPECT_EQ(name.toUtf8(), c.name);
        EXPECT_EQ(names.toUtf8(), c.names);
        // Neither bag has a group path, so the node has none either; it is null, not an empty
        // path.
        EXPECT_FALSE(path);
        EXPECT_EQ(argumentsOf(lastSend()),
                  "ReportPartDataContext=/Sales, ReportPartObjectNames=Chart1, XOffset=11, YOffset=12");
    }
    // A reply that is no bag fails the drill.
    agent_->respond(263, bytesReply("x"));
    // A fresh pointer, so the null check below speaks of the failed drill and not of a node left
    // from the loop.
    ComPtr<IPQXTotallerNodeID> node;
    EXPECT_EQ(source_->DrillReportPart(context.get(), node.put()), E_FAIL);
    EXPECT_FALSE(node);
}

TEST_F(ReportSourceReplyTest, NavigationSendsTheBagAndMakesADrillContextOnlyWhenTheReplyNamesAGroup)
{
    auto context = make<IPQXReportPartNavigationRequestContext>(tolvark::CPQXReportPartNavigationRequestContext::clsid);
    auto part = make<sa::IPQXReportPart>(CLSID_ReportPartID);
    part->put_ObjectName(ComBstr(u"Chart1").get());
    part->put_DataContext(ComBstr(u"/Sales").get());
    context->put_ReportPart(part.get());
    const auto path = groupPath({2});
    // A raw VARIANT that borrows the path. It is never cleared, so path has to stay alive, which
    // it does to the end of the test.
    VARIANT pathValue;
    pathValue.vt = VT_DISPATCH;
    pathValue.pdispVal = path.get();
    auto withPath = bag({{u"PageNumber", ComVariant(static_cast<std::int32_t>(4))},
                         {u"SectionNumber", ComVariant(static_cast<std::int32_t>(2))}});
    withPath->put_Value(ComBstr(u"GroupPath").get(), pathValue);
    // Either a group path or a name path is enough for a drill context, and the node then carries
    // just the one the reply had. Page and section are read independently: the second case has
    // neither and gives 0 for both, the third has a page of 9 but no group and so gives no node.
    const struct {
        const char* what;
        ComPtr<sa::IPQXPropertyBag> reply;
        LONG page;
        LONG section;
        bool drill;
        std::string path;
        std::string names;
    } cases[] = {
        {"a group path", withPath, 4, 2, true, "2", ""},
        {"a name path only", bag({{u"GroupNamePath", ComVariant(u"All/Region")}}), 0, 0, true, "", "All/Region"},
        {"neither", bag({{u"PageNumber", ComVariant(static_cast<std::int32_t>(9))}}), 9, 0, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        agent_->respond(271, FakeRemoteAgent::makeResult(S_OK, c.reply.get()));
        ComPtr<IPQXReportPartNavigationResult> result;
        ASSERT_EQ(source_->NavigateToReportPart(context.get(), result.put()), S_OK);
        const AgentCall send = lastSend();
        EXPECT_EQ(send.id, 271);
        // Navigation has no request class of its own: the part's name and data context go out in a
        // plain property bag.
        EXPECT_EQ(send.requestClass, "PropertyBag");
        EXPECT_EQ(argumentsOf(send), "ObjectName=Chart1, DataContext=/Sales");
        // Starting at -1 makes a 0 in the result mean that it was really written.
        LONG page = -1;
        LONG section = -1;
        result->get_PageNumber(&page);
        result->get_SectionNumber(&section);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(section, c.section);
        ComPtr<IPQXTotallerNodeID> node;
        // The getter succeeds whether or not there is a context, so the node pointer itself tells
        // the two cases apart.
        ASSERT_EQ(result->get_DrillDownContext(node.put()), S_OK);
        ASSERT_EQ(static_cast<bool>(node), c.drill);
        if (node) {
            ComPtr<sa::IPQXGroupPath> nodePath;
            ComBstr names;
            node->get_GroupPath(nodePath.put());
            node->get_GroupNamePath(names.receive());
            EXPECT_EQ(textOf(nodePath.get()), c.path);
            EXPECT_EQ(names.toUtf8(), c.names);
        }
    }
}

TEST_F(ReportSourceReplyTest, TheInitialPartsAreTheNonEmptyNamesInOrderWithTheInitialDataContext)
{
    // A non-null value that is never dereferenced. It shows that the member sets the caller's
    // pointer to null when there is nothing to give; an untouched pointer would look like a valid
    // object to the caller.
    sa::IPQXReportPartIDs* sentinel = reinterpret_cast<sa::IPQXReportPartIDs*>(0x1);
    sa::IPQXReportPartIDs* ids = sentinel;
    ASSERT_EQ(source_->GetInitialReportPart(&ids), S_OK);
    EXPECT_EQ(ids, nullptr) << "no report options";
    EXPECT_EQ(source_->GetInitialReportPart(nullptr), E_POINTER);

    auto options = make<sa::IPQXReportOptions>(CLSID_ReportOptions);
    // "A;;B" splits into three pieces, of which the empty middle one is skipped: two parts come
    // out, and both get the one data context.
    options->put_InitialReportPartNames(ComBstr(u"A;;B").get());
    options->put_InitialDataContext(ComBstr(u"/Sales").get());
    ASSERT_EQ(internal_->put_ReportOptions(options.get()), S_OK);
    ComPtr<sa::IPQXReportPartIDs> parts;
    ASSERT_EQ(source_->GetInitialReportPart(parts.put()), S_OK);
    ASSERT_TRUE(parts);
    LONG count = 0;
    parts->get_Count(&count);
    // This must stop the test on a mismatch, since the loop indexes expected, which has two
    // entries, by count.
    ASSERT_EQ(count, 2);
    const char* expected[] = {"A", "B"};
    for (LONG index = 0; index < count; ++index) {
        ComPtr<sa::IPQXReportPart> part;
        parts->get_Item(index, part.put());
        ComBstr name;
        ComBstr context;
        part->get_ObjectName(name.receive());
        part->get_DataContext(context.receive());
        EXPECT_EQ(name.toUtf8(), expected[index]);
        EXPECT_EQ(context.toUtf8(), "/Sales");
    }

    // The names are changed on the same options object the source already holds and are not put
    // again, so the source has to read them at each call and cannot keep the earlier list.
    options->put_InitialReportPartNames(nullptr);
    ids = sentinel;
    ASSERT_EQ(source_->GetInitialReportPart(&ids), S_OK);
    EXPECT_EQ(ids, nullptr) << "no names";
    EXPECT_EQ(agent_->logText(), "") << "nothing is asked of the server";
}

// ---- Record to page ----

TEST_F(ReportSourceReplyTest, ARecordsPageComesFromTheSearchResultOrIsNowhere)
{
    auto advanced = source_.as<IPQXAdvancedReportSource>(IPQXAdvancedReportSource::iid);
    ASSERT_TRUE(advanced);
    // The two paths differ so that a mix-up would show in the request: "1" is the group that is
    // searched, "1/4" the group of the record.
    auto searched = groupPath({1});
    auto recordGroup = groupPath({1, 4});
    auto found = make<sa::IPQXRecordSearchResult>(CLSID_RecordSearchResult);
    found->put_PageNumber(12);
    found->put_SectionNumber(3);
    found->put_GroupPath(groupPath({1, 4}).get());
    found->put_IsFullMatch(VARIANT_TRUE);
    agent_->respond(161, FakeRemoteAgent::makeResult(S_OK, found.get()));

    ComPtr<IPQXDestinationPageInfo> info;
    ASSERT_EQ(advanced->MapRecordToPage(searched.get(), 77, recordGroup.get(), ComBstr(u"{T.F} = 1").get(), info.put()),
              S_OK);
    const AgentCall send = lastSend();
    EXPECT_EQ(send.requestClass, "SearchReportRecordRequest");
    EXPECT_EQ(argumentsOf(send), "GroupPath=1, RecordGroupPath=1/4, RecordKey=77, Formula={T.F} = 1");
    LONG page = 0;
    LONG section = 0;
    VARIANT_BOOL full = VARIANT_FALSE;
    ComPtr<sa::IPQXGroupPath> path;
    info->get_PageNumber(&page);
    info->get_SectionNumber(&section);
    info->get_IsFullMatch(&full);
    info->get_GroupPath(path.put());
    EXPECT_EQ(page, 12);
    EXPECT_EQ(section, 3);
    EXPECT_EQ(full, VARIANT_TRUE);
    EXPECT_EQ(textOf(path.get()), "1/4");

    // A reply without an object means that the record was not found. The call still succeeds, and
    // the info says so with -1 for page and section. The variables still hold 12, 3 and true from
    // the first call, so the checks show that the values were written.
    agent_->respond(161, FakeRemoteAgent::makeResult(S_OK));
    ASSERT_EQ(advanced->MapRecordToPage(searched.get(), 77, recordGroup.get(), nullptr, info.put()), S_OK);
    info->get_PageNumber(&page);
    info->get_SectionNumber(&section);
    info->get_IsFullMatch(&full);
    info->get_GroupPath(path.put());
    EXPECT_EQ(page, -1);
    EXPECT_EQ(section, -1);
    EXPECT_EQ(full, VARIANT_FALSE);
    EXPECT_FALSE(path);

    // Null paths are reported, with the source's unit.
    EXPECT_EQ(advanced->MapRecordToPage(nullptr, 1, recordGroup.get(), nullptr, info.put()), E_POINTER);
    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error);
    EXPECT_EQ(sa_error::test::textOf(&IPQXResultInfo::get_SourceFile, *error), u"qxreportsource");
}

// ---- Report information and alerts ----

TEST_F(ReportSourceReplyTest, ReportInfoHoldsThePromptedStateTheFilterAndThePageSize)
{
    handOverControllers();
    // The selection formula in the report information is taken from the record filter of this
    // definition, so the fake controller needs one before the call.
    fakes_.dataDef->setDataDefinition(definitionWithFilter(u"{T.F} = 1"));
    agent_->respond(267, FakeRemoteAgent::makeResult(
                             S_OK, bag({{u"PageWidth", ComVariant(static_cast<std::int32_t>(12240))}}).get()));
    ComPtr<IPQXReportInfo> info;
    // A null context is accepted here. The prompting calls then get a bag the source makes up
    // itself, seen in the log below.
    ASSERT_EQ(source_->GetReportInfo(nullptr, info.put()), S_OK);
    LONG width = 0;
    LONG height = -1;
    info->get_PageWidth(&width);
    info->get_PageHeight(&height);
    EXPECT_EQ(width, 12240);
    EXPECT_EQ(height, 0) << "absent from the reply";
    ComPtr<IPQXReportStateInfo> state;
    ASSERT_EQ(info->get_ReportStateInfo(state.put()), S_OK);
    ASSERT_TRUE(state);
    ComBstr formula;
    state->get_SelectionFormula(formula.receive());
    EXPECT_EQ(formula.toUtf8(), "{T.F} = 1");
    const AgentCall send = lastSend();
    EXPECT_EQ(send.id, 267);
    EXPECT_EQ(send.requestClass, "");
    // The order is fixed: log-ons are collected first, then the parameter fields, and the
    // definition is asked for its filter last. Both prompting calls get equal options, All and
    // IncludeOndemandSubreport set to -1 and an empty report name.
    EXPECT_EQ(fakes_.log->logText(),
              "GetConnectionInfos({All:I4=-1,IncludeOndemandSubreport:I4=-1,ReportName:BSTR=}) | "
              "ParameterFieldController() | "
              "GetPromptParameterFields({All:I4=-1,IncludeOndemandSubreport:I4=-1,ReportName:BSTR=}) | "
              "DataDefinition()");
}

TEST_F(ReportSourceReplyTest, ReportInfoWithoutADataDefinitionIsTheMessageForIt)
{
    // The fakes are handed over without a definition, which is the one thing missing here. The
    // member gives up before it asks the server for the page size, as the empty log shows, and
    // leaves the caller's pointer null.
    handOverControllers();
    ComPtr<IPQXReportInfo> info;
    EXPECT_EQ(source_->GetReportInfo(nullptr, info.put()), tolvark::qxErrInternal);
    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error);
    EXPECT_EQ(sa_error::test::textOf(&IPQXResultInfo::get_Description, *error),
              u"The cube drill through controller does not have a datadefinition.");
    EXPECT_FALSE(info);
    EXPECT_EQ(agent_->logText(), "");
}

TEST_F(ReportSourceReplyTest, TriggeredAlertsAreTheReplysCollectionOrNone)
{
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    auto alerts = make<sa::IPQXAlerts>(CLSID_Alerts);
    agent_->respond(273, FakeRemoteAgent::makeResult(S_OK, alerts.get()));
    ComPtr<sa::IPQXAlerts> got;
    ASSERT_EQ(source_->GetTriggeredAlerts(context.get(), got.put()), S_OK);
    EXPECT_EQ(sa_error::test::identityOf(got.get()), sa_error::test::identityOf(alerts.get()));
    EXPECT_EQ(lastSend().requestClass, "") << "no request object";

    agent_->respond(273, FakeRemoteAgent::makeResult(S_OK));
    ASSERT_EQ(source_->GetTriggeredAlerts(context.get(), got.put()), S_OK);
    EXPECT_FALSE(got);

    // An object that is no alerts collection is told apart from no object at all: the latter is a
    // success with null, this one passes on E_NOINTERFACE. The three sends below show that the
    // check comes after the request has gone out.
    agent_->respond(273, FakeRemoteAgent::makeResult(S_OK, groupPath({}).get()));
    EXPECT_EQ(source_->GetTriggeredAlerts(context.get(), got.put()), E_NOINTERFACE);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{273, 273, 273}));
}

}  // namespace
