// The export controller against a site of the test's own that serves a recording report source:
// which export options reach the report source for each format, what comes back, and each way the
// export fails (no site, no service, options that cannot be made, a report source that fails or
// answers with something else than a byte array). Then its properties, its inert Advise/Unadvise
// and connection point, and its dispatch table. The export options are the library's own classes,
// made by CLSID through this process's class table; the byte array and ResultInfo come from the
// built report-server library.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Site.h"
#include "platform/com/UndoManager.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/interfaces/PrintOutputController.h"
#include "tolvark/interfaces/ReportSource.h"
#include "tolvark/printoutputcontroller.h"
#include "tolvark/valueobjects/ExcelExportFormatOptions.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/PDFExportFormatOptions.h"
#include "tolvark/valueobjects/RTFWordExportFormatOptions.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ComVariant;
using namespace sa_error::test;

// What a site answers when it offers no such service.
constexpr HRESULT unknownService = static_cast<HRESULT>(0x80004006);

// A new byte array of the report server's, as a report source answers with.
ComPtr<IUnknown> newByteArray()
{
    ComPtr<IUnknown> bytes;
    EXPECT_EQ(CoCreateInstance(CLSID_ByteArray, nullptr, CLSCTX_INPROC_SERVER, IPQXByteArray::iid, bytes.putVoid()),
              S_OK);
    return bytes;
}

// The ClassName of a value object through IDispatch; "" for none.
std::string classNameOf(IUnknown* object)
{
    if (object == nullptr) {
        return "";
    }
    ComVariant name;
    EXPECT_EQ(testsupport::callByName(object, u"ClassName", DISPATCH_PROPERTYGET, {}, &name), S_OK);
    const std::u16string_view text = platform::com::bstrView(name.get().bstrVal);
    return std::string(text.begin(), text.end());
}

// What the report source's Export was given.
struct ExportCall {
    LONG format = -1;
    std::string optionsClass;  // "" when the export options held no format options
    ComPtr<IDispatch> formatOptions;
    LONG startPage = -1;
    LONG endPage = -1;
    bool hadContext = true;
    VARTYPE resultType = VT_EMPTY;  // the result VARIANT's type on entry
    bool resultHeldObject = true;
};

// A report source answering E_NOTIMPL to everything but Export, which writes down what it got and
// answers through `reply` (by default: a new byte array, the object itself).
class RecordingReportSource final : public ComObject<RecordingReportSource, IPQXReportSource> {
public:
    RecordingReportSource() = default;

    std::vector<ExportCall> calls;
    // Writes the reply into the caller's result (cleared first) and returns the call's code.
    std::function<HRESULT(VARIANT&)> reply = [](VARIANT& result) {
        result.vt = VT_UNKNOWN;
        result.punkVal = newByteArray().detach();
        return S_OK;
    };
    // Runs inside Export, before the reply.
    std::function<void()> during;

    HRESULT Export(IPQXExportOptions* options, IPQXRequestContext* context, VARIANT* result) override
    {
        ExportCall call;
        call.hadContext = context != nullptr;
        call.resultType = result->vt;
        call.resultHeldObject = result->vt == VT_UNKNOWN && result->punkVal != nullptr;
        if (options != nullptr) {
            options->get_ExportFormatType(&call.format);
            options->get_FormatOptions(call.formatOptions.put());
            call.optionsClass = classNameOf(call.formatOptions.get());
            if (auto pages =
                    call.formatOptions.as<IPQXPageBasedExportFormatOptions>(IPQXPageBasedExportFormatOptions::iid)) {
                pages->get_StartPageNumber(&call.startPage);
                pages->get_EndPageNumber(&call.endPage);
            }
        }
        calls.push_back(call);
        if (during) {
            during();
        }
        VariantClear(result);
        return reply(*result);
    }

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT LogOnDatabases(sa::IPQXConnectionInfos*) override { return E_NOTIMPL; }
    HRESULT SetParameterFieldCurrentValues(sa::IPQXFields*) override { return E_NOTIMPL; }
    HRESULT GetPromptParameterFields(IPQXPromptingRequestInfo*, sa::IPQXFields**) override { return E_NOTIMPL; }
    HRESULT GetPromptDatabaseLogOnInfos(IPQXPromptingRequestInfo*, sa::IPQXConnectionInfos**) override
    {
        return E_NOTIMPL;
    }
    HRESULT Refresh() override { return E_NOTIMPL; }
    HRESULT DrillMap(IPQXDrillDownRequestContext*, IPQXTotallerNodeID**) override { return E_NOTIMPL; }
    HRESULT DrillGraph(IPQXDrillDownRequestContext*, IPQXTotallerNodeID**) override { return E_NOTIMPL; }
    HRESULT FindGroup(IPQXFindGroupRequestContext*, LONG*) override { return E_NOTIMPL; }
    HRESULT FindText(IPQXFindTextRequestContext*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetLastPageNumber(IPQXRequestContext*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetTotaller(IPQXTotallerRequestContext*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetPage(IPQXPageRequestContext*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetReportParts(IPQXReportPartRequestContext*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT DrillReportPart(IPQXDrillReportPartRequestContext*, IPQXTotallerNodeID**) override { return E_NOTIMPL; }
    HRESULT GetReportInfo(IPQXRequestContext*, IPQXReportInfo**) override { return E_NOTIMPL; }
    HRESULT NavigateToReportPart(IPQXReportPartNavigationRequestContext*, IPQXReportPartNavigationResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetInitialReportPart(sa::IPQXReportPartIDs**) override { return E_NOTIMPL; }
    HRESULT GetTriggeredAlerts(IPQXRequestContext*, sa::IPQXAlerts**) override { return E_NOTIMPL; }

private:
    ~RecordingReportSource() override = default;
};

// A site that serves the report source under IPQXReportSource's IID, or answers `failure`.
class ServingSite final : public ComObject<ServingSite, IServiceProvider> {
public:
    explicit ServingSite(ComPtr<IPQXReportSource> source) : source_(std::move(source)) {}

    HRESULT failure = S_OK;
    std::vector<std::pair<GUID, GUID>> queries;  // service, interface

    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        *object = nullptr;
        queries.emplace_back(service, riid);
        if (FAILED(failure)) {
            return failure;
        }
        if (service != IPQXReportSource::iid || !source_) {
            return unknownService;
        }
        return source_->QueryInterface(riid, object);
    }

private:
    ~ServingSite() override = default;
    ComPtr<IPQXReportSource> source_;
};

// Every test: the library's export-options classes creatable by CLSID in this process, the report
// server's byte array beside them, a new controller and a site serving a recording report source.
class ExportControllerTest : public ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        registerOwn<tolvark::CExportOptions>();
        registerOwn<tolvark::CPDFExportFormatOptions>();
        registerOwn<tolvark::CRTFWordExportFormatOptions>();
        registerOwn<tolvark::CExcelExportFormatOptions>();
        registerClass(CLSID_ByteArray, testsupport::libraryClassObject(REPORTSERVER_LIBRARY, CLSID_ByteArray));

        controller_ = testsupport::makeObject<tolvark::CPrintOutputController, IPQXPrintOutputController>();
        ASSERT_EQ(RecordingReportSource::Create(nullptr, IPQXReportSource::iid, source_.putVoid()), S_OK);
        ASSERT_EQ(
            ServingSite::Create(nullptr, IID_IServiceProvider, site_.putVoid(), ComPtr<IPQXReportSource>(source())),
            S_OK);
        ASSERT_EQ(withSite()->SetSite(site_.get()), S_OK);
    }

    void TearDown() override
    {
        if (controller_) {
            withSite()->SetSite(nullptr);
        }
        controller_.reset();
        for (auto it = cookies_.rbegin(); it != cookies_.rend(); ++it) {
            platform::com::revokeClassObject(*it);
        }
        ErrorTest::TearDown();
    }

    template <typename Class>
    void registerOwn()
    {
        ComPtr<IUnknown> factory;
        ASSERT_EQ(platform::com::ClassFactory<Class>::Create(nullptr, IID_IUnknown, factory.putVoid()), S_OK);
        registerClass(Class::clsid, factory);
    }
    // Registers a class object; a later one hides an earlier one of the same CLSID.
    void registerClass(REFCLSID clsid, const ComPtr<IUnknown>& classObject)
    {
        DWORD cookie = 0;
        ASSERT_EQ(platform::com::registerClassObject(clsid, classObject, &cookie), S_OK);
        cookies_.push_back(cookie);
    }

    ComPtr<IObjectWithSite> withSite() const { return controller_.as<IObjectWithSite>(IID_IObjectWithSite); }
    RecordingReportSource* source() const { return static_cast<RecordingReportSource*>(source_.get()); }
    ServingSite* site() const { return static_cast<ServingSite*>(site_.get()); }

    // Export; the byte array it returned. Export must write its out-pointer on every path: a
    // failure leaves it null.
    HRESULT exportAs(LONG format, ComPtr<IPQXByteArray>& bytes)
    {
        IPQXByteArray* const unwritten = reinterpret_cast<IPQXByteArray*>(&bytes);
        IPQXByteArray* out = unwritten;
        const HRESULT hr = controller_->Export(format, 0, &out);
        EXPECT_NE(out, unwritten) << "the out-pointer was left as it was";
        if (FAILED(hr)) {
            EXPECT_EQ(out, nullptr) << "a failed export returns no object";
        }
        bytes.attach(out != unwritten ? out : nullptr);
        return hr;
    }

    // The thread's error information after a failed call: a ResultInfo with the code, raised here.
    ComPtr<IPQXResultInfo> expectReported(HRESULT hr)
    {
        ComPtr<IPQXResultInfo> result = resultOf(takeThreadError().get());
        EXPECT_TRUE(result) << "the failure comes with error information";
        if (result) {
            EXPECT_EQ(codeOf(*result), hr);
            EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"printoutputcontroller");
        }
        return result;
    }

    ComPtr<IPQXPrintOutputController> controller_;
    ComPtr<IPQXReportSource> source_;
    ComPtr<IServiceProvider> site_;
    std::vector<DWORD> cookies_;
};

// ---- Each format's export options ----

struct FormatCase {
    LONG format;
    const char* optionsClass;  // "" for a format without options
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << "format " << c.format;
}

class ExportControllerFormats : public ExportControllerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ExportControllerFormats, SendTheFormatWithItsOptionsClassAtItsDefaults)
{
    const FormatCase& c = GetParam();
    ComPtr<IPQXByteArray> bytes;
    ASSERT_EQ(exportAs(c.format, bytes), S_OK);

    ASSERT_EQ(source()->calls.size(), 1u);
    const ExportCall& call = source()->calls.front();
    EXPECT_EQ(call.format, c.format);
    EXPECT_EQ(call.optionsClass, c.optionsClass);
    if (*c.optionsClass != '\0') {
        EXPECT_EQ(call.startPage, 0);
        EXPECT_EQ(call.endPage, 0);
    }
    // No request context, and an empty object slot so that the byte array itself comes back.
    EXPECT_FALSE(call.hadContext);
    EXPECT_EQ(call.resultType, VT_UNKNOWN);
    EXPECT_FALSE(call.resultHeldObject);
    EXPECT_TRUE(bytes);

    // The service was asked for by the report source's IID, under the same interface.
    ASSERT_EQ(site()->queries.size(), 1u);
    EXPECT_EQ(site()->queries.front().first, IPQXReportSource::iid);
    EXPECT_EQ(site()->queries.front().second, IPQXReportSource::iid);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, ExportControllerFormats,
    ::testing::Values(FormatCase{qxReportExportFormatOmbrelReports, ""},
                      FormatCase{qxReportExportFormatMSWord, "OmbrelReports.RTFWordExportFormatOptions"},
                      FormatCase{qxReportExportFormatMSExcel, "OmbrelReports.ExcelExportFormatOptions"},
                      FormatCase{qxReportExportFormatRTF, "OmbrelReports.RTFWordExportFormatOptions"},
                      FormatCase{qxReportExportFormatHTML, ""},
                      FormatCase{qxReportExportFormatPDF, "OmbrelReports.PDFExportFormatOptions"},
                      FormatCase{qxReportExportFormatRecordToMSExcel, ""}, FormatCase{qxReportExportFormatText, ""},
                      FormatCase{qxReportExportFormatCharacterSeparatedValues, ""},
                      // A number outside the list is passed on as it is, without options.
                      FormatCase{9, ""}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return "Format" + std::to_string(info.param.format); });

// The Excel options go out with every default of their own, not only the page range.
TEST_F(ExportControllerTest, ExcelOptionsGoOutWithTheirDefaults)
{
    ComPtr<IPQXByteArray> bytes;
    ASSERT_EQ(exportAs(qxReportExportFormatMSExcel, bytes), S_OK);
    ASSERT_EQ(source()->calls.size(), 1u);
    const ComPtr<IPQXExcelExportFormatOptions> excel =
        source()->calls.front().formatOptions.as<IPQXExcelExportFormatOptions>(IPQXExcelExportFormatOptions::iid);
    ASSERT_TRUE(excel);
    LONG areaType = 0, groupNumber = 0, width = 0;
    VARIANT_BOOL headings = VARIANT_FALSE, constantWidth = VARIANT_FALSE;
    EXPECT_EQ(excel->get_BaseAreaType(&areaType), S_OK);
    EXPECT_EQ(excel->get_BaseAreaGroupNumber(&groupNumber), S_OK);
    EXPECT_EQ(excel->get_ConstantColWidth(&width), S_OK);
    EXPECT_EQ(excel->get_ExcelTabHasColumnHeadings(&headings), S_OK);
    EXPECT_EQ(excel->get_UseConstantColWidth(&constantWidth), S_OK);
    EXPECT_EQ(areaType, 255);
    EXPECT_EQ(groupNumber, 1);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(headings, VARIANT_TRUE);
    EXPECT_EQ(constantWidth, VARIANT_TRUE);
}

// The byte array handed back is the very object the report source answered with.
TEST_F(ExportControllerTest, ReturnsTheReportSourcesByteArray)
{
    ComPtr<IUnknown> answered = newByteArray();
    source()->reply = [&](VARIANT& result) {
        result.vt = VT_DISPATCH;
        return answered->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&result.pdispVal));
    };
    ComPtr<IPQXByteArray> bytes;
    ASSERT_EQ(exportAs(qxReportExportFormatPDF, bytes), S_OK);
    EXPECT_EQ(identityOf(bytes.get()), identityOf(answered.get()));
}

// ---- Failures ----

// A reply that is no byte array, or none at all, is E_NOINTERFACE.
TEST_F(ExportControllerTest, AReplyThatIsNoByteArrayIsNoInterface)
{
    const std::vector<std::pair<const char*, std::function<HRESULT(VARIANT&)>>> replies = {
        {"another object",
         [this](VARIANT& result) {
             result.vt = VT_UNKNOWN;
             return site_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&result.punkVal));
         }},
        {"the object slot left empty",
         [](VARIANT& result) {
             result.vt = VT_UNKNOWN;
             result.punkVal = nullptr;
             return S_OK;
         }},
        {"nothing", [](VARIANT&) { return S_OK; }},
        {"bytes instead of the object",
         [](VARIANT& result) {
             result.vt = VT_ARRAY | VT_UI1;
             result.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
             return S_OK;
         }},
    };
    for (const auto& [name, reply] : replies) {
        SCOPED_TRACE(name);
        source()->reply = reply;
        ComPtr<IPQXByteArray> bytes;
        EXPECT_EQ(exportAs(qxReportExportFormatPDF, bytes), E_NOINTERFACE);
        expectReported(E_NOINTERFACE);
    }
}

// The report source's failure is the export's, chained to the report source's own error.
TEST_F(ExportControllerTest, AFailingReportSourceFailsTheExportWithItsError)
{
    constexpr HRESULT serverDown = static_cast<HRESULT>(0x80041014);
    source()->reply = [](VARIANT&) {
        SetErrorInfo(0, newResult(serverDown, u"The report server is gone.").as<IErrorInfo>(IID_IErrorInfo).get());
        return serverDown;
    };
    ComPtr<IPQXByteArray> bytes;
    EXPECT_EQ(exportAs(qxReportExportFormatText, bytes), serverDown);
    ComPtr<IPQXResultInfo> reported = expectReported(serverDown);
    ASSERT_TRUE(reported);
    ComPtr<IPQXResultInfo> inner = innerOf(*reported);
    ASSERT_TRUE(inner);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *inner), u"The report server is gone.");
}

// A site that offers no report source: the query's own code, and nothing exported.
TEST_F(ExportControllerTest, ASiteWithoutTheServiceFailsWithTheQuerysCode)
{
    struct Case {
        const char* name;
        HRESULT siteAnswer;
        HRESULT expected;
    };
    for (const Case& c : {Case{"unknown service", unknownService, unknownService},
                          Case{"the provider fails", E_OUTOFMEMORY, E_OUTOFMEMORY}}) {
        SCOPED_TRACE(c.name);
        site()->failure = c.siteAnswer;
        ComPtr<IPQXByteArray> bytes;
        EXPECT_EQ(exportAs(qxReportExportFormatPDF, bytes), c.expected);
        expectReported(c.expected);
    }
    EXPECT_TRUE(source()->calls.empty());
}

// A site that is no service provider at all.
TEST_F(ExportControllerTest, ASiteThatProvidesNoServicesIsNoInterface)
{
    ComPtr<IUnknown> plainSite;
    ASSERT_EQ(platform::com::createUndoManager(nullptr, IID_IUnknown, plainSite.putVoid()), S_OK);
    ASSERT_EQ(withSite()->SetSite(plainSite.get()), S_OK);
    ComPtr<IPQXByteArray> bytes;
    EXPECT_EQ(exportAs(qxReportExportFormatPDF, bytes), E_NOINTERFACE);
    expectReported(E_NOINTERFACE);
    EXPECT_TRUE(source()->calls.empty());
}

// No site, never set or taken away again: E_UNEXPECTED with error information.
TEST_F(ExportControllerTest, WithoutASiteExportIsUnexpected)
{
    const ComPtr<IPQXPrintOutputController> fresh =
        testsupport::makeObject<tolvark::CPrintOutputController, IPQXPrintOutputController>();
    IPQXByteArray* out = nullptr;
    EXPECT_EQ(fresh->Export(qxReportExportFormatPDF, 0, &out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    expectReported(E_UNEXPECTED);

    ASSERT_EQ(withSite()->SetSite(nullptr), S_OK);
    ComPtr<IPQXByteArray> bytes;
    EXPECT_EQ(exportAs(qxReportExportFormatPDF, bytes), E_UNEXPECTED);
    expectReported(E_UNEXPECTED);
    EXPECT_TRUE(site()->queries.empty());
}

// Options that cannot be made are raised by their class's name, before anything is exported.
TEST_F(ExportControllerTest, OptionsThatCannotBeMadeAreRaisedByName)
{
    struct Case {
        CLSID clsid;
        LONG format;
        std::u16string name;
    };
    for (const Case& c :
         {Case{tolvark::CExportOptions::clsid, qxReportExportFormatText, u"ExportOptions"},
          Case{tolvark::CPDFExportFormatOptions::clsid, qxReportExportFormatPDF, u"PDFExportFormatOptions"},
          Case{tolvark::CRTFWordExportFormatOptions::clsid, qxReportExportFormatRTF, u"RTFWordExportFormatOptions"},
          Case{tolvark::CExcelExportFormatOptions::clsid, qxReportExportFormatMSExcel, u"ExcelExportFormatOptions"}}) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        registerClass(c.clsid, unavailableClassObject());
        ComPtr<IPQXByteArray> bytes;
        EXPECT_EQ(exportAs(c.format, bytes), REGDB_E_CLASSNOTREG);
        ComPtr<IPQXResultInfo> reported = expectReported(REGDB_E_CLASSNOTREG);
        if (reported) {
            EXPECT_NE(textOf(&IPQXResultInfo::get_Description, *reported).find(c.name), std::u16string::npos);
        }
        platform::com::revokeClassObject(cookies_.back());
        cookies_.pop_back();
    }
    EXPECT_TRUE(source()->calls.empty());
}

TEST_F(ExportControllerTest, ANullOutPointerIsReported)
{
    EXPECT_EQ(controller_->Export(qxReportExportFormatPDF, 0, nullptr), E_POINTER);
    expectReported(E_POINTER);
    EXPECT_TRUE(source()->calls.empty());
}

// The report source may call back into the controller from another thread while it exports: no
// lock of the controller is held across the export.
TEST_F(ExportControllerTest, NoLockIsHeldWhileTheReportSourceExports)
{
    LONG localeSeen = 0;
    source()->during = [&] {
        std::thread other([&] {
            EXPECT_EQ(controller_->put_LocaleID(1033), S_OK);
            EXPECT_EQ(controller_->get_LocaleID(&localeSeen), S_OK);
            ComPtr<IUnknown> agent;
            EXPECT_EQ(controller_->get_RemoteAgent(agent.put()), S_OK);
        });
        other.join();
    };
    ComPtr<IPQXByteArray> bytes;
    EXPECT_EQ(exportAs(qxReportExportFormatPDF, bytes), S_OK);
    EXPECT_EQ(localeSeen, 1033);
}

// Late-bound clients call Export(format) and leave Reserved out.
TEST_F(ExportControllerTest, ExportThroughIDispatchWithoutReserved)
{
    ComVariant result;
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"Export", DISPATCH_METHOD,
                                      {testsupport::variantOf(LONG{qxReportExportFormatRTF})}, &result),
              S_OK);
    EXPECT_EQ(result.type(), VT_DISPATCH);
    EXPECT_TRUE(ComPtr<IUnknown>(result.get().pdispVal).as<IPQXByteArray>(IPQXByteArray::iid));
    ASSERT_EQ(source()->calls.size(), 1u);
    EXPECT_EQ(source()->calls.front().optionsClass, "OmbrelReports.RTFWordExportFormatOptions");
}

// ---- Properties, events, table ----

TEST_F(ExportControllerTest, RemoteAgentKeepsAnAgentAndClearsOnAnythingElse)
{
    const ComPtr<platform::reportserver::FakeRemoteAgent> agent = platform::reportserver::FakeRemoteAgent::create();
    ASSERT_TRUE(agent);
    ComPtr<IUnknown> held;
    EXPECT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_FALSE(held) << "none after construction";

    ASSERT_EQ(controller_->put_RemoteAgent(agent->asAgent()), S_OK);
    EXPECT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_EQ(identityOf(held.get()), identityOf(agent->asAgent()));

    // An object that is no agent clears it without failing, as null does.
    EXPECT_EQ(controller_->put_RemoteAgent(site_.get()), S_OK);
    EXPECT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_FALSE(held);
    ASSERT_EQ(controller_->put_RemoteAgent(agent->asAgent()), S_OK);
    EXPECT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    EXPECT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_FALSE(held);

    EXPECT_EQ(controller_->get_RemoteAgent(nullptr), E_POINTER);
    expectReported(E_POINTER);
}

TEST_F(ExportControllerTest, UndoManagerKeepsAManagerAndRefusesAnythingElse)
{
    ComPtr<IUnknown> manager;
    ASSERT_EQ(platform::com::createUndoManager(nullptr, IID_IUnknown, manager.putVoid()), S_OK);
    ComPtr<IUnknown> held;
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held) << "none after construction";

    ASSERT_EQ(controller_->put_UndoManager(manager.get()), S_OK);
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_EQ(identityOf(held.get()), identityOf(manager.get()));

    // An object that is no manager fails with the query's code, and the held one is gone.
    EXPECT_EQ(controller_->put_UndoManager(site_.get()), E_NOINTERFACE);
    expectReported(E_NOINTERFACE);
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);

    ASSERT_EQ(controller_->put_UndoManager(manager.get()), S_OK);
    EXPECT_EQ(controller_->put_UndoManager(nullptr), S_OK);
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);

    EXPECT_EQ(controller_->get_UndoManager(nullptr), E_POINTER);
    expectReported(E_POINTER);
}

TEST_F(ExportControllerTest, LocaleIdStartsAt1024AndKeepsWhatIsPut)
{
    LONG localeId = 0;
    EXPECT_EQ(controller_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 1024);
    EXPECT_EQ(controller_->put_LocaleID(0x0809), S_OK);
    EXPECT_EQ(controller_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 0x0809);
    EXPECT_EQ(controller_->get_LocaleID(nullptr), E_POINTER);
    expectReported(E_POINTER);
}

// Advise and Unadvise connect nothing; listeners use the connection point, where nothing is raised.
TEST_F(ExportControllerTest, AdviseAndUnadviseDoNothingAndTheConnectionPointStaysQuiet)
{
    const ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXPrintOutputControllerEvents);
    EXPECT_EQ(controller_->Advise(sink.get()), S_OK);
    EXPECT_EQ(controller_->Unadvise(sink.get()), S_OK);
    EXPECT_EQ(controller_->Advise(nullptr), S_OK);

    const DWORD cookie = testsupport::advise(controller_.get(), DIID__IPQXPrintOutputControllerEvents, sink.get());
    EXPECT_NE(cookie, 0u);
    ComPtr<IPQXByteArray> bytes;
    ASSERT_EQ(exportAs(qxReportExportFormatPDF, bytes), S_OK);
    ASSERT_EQ(controller_->put_LocaleID(1033), S_OK);
    EXPECT_EQ(sink->callCount(), 0u);
    EXPECT_EQ(testsupport::unadvise(controller_.get(), DIID__IPQXPrintOutputControllerEvents, cookie), S_OK);
}

TEST_F(ExportControllerTest, DispatchTableIsSoundAndNamesEachMemberOnce)
{
    testsupport::expectSoundTable(tolvark::CPrintOutputController::dispatchTable());
    const ComPtr<IDispatch> dispatch = controller_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    const std::pair<const char16_t*, DISPID> members[] = {
        {u"RemoteAgent", 1}, {u"Advise", 2}, {u"Unadvise", 3}, {u"LocaleID", 4}, {u"UndoManager", 5}, {u"Export", 6},
    };
    for (const auto& [name, id] : members) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID found = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x400, &found), S_OK);
        EXPECT_EQ(found, id);
    }
}

// The class table's row 159 makes the controller, which answers its site and error interfaces.
TEST_F(ExportControllerTest, TheClassTableMakesTheController)
{
    const auto entries = tolvark::objectMapEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e.registration.clsid == CLSID_PrintOutputController; });
    ASSERT_NE(entry, entries.end());
    ASSERT_NE(entry->create, nullptr);
    ComPtr<IUnknown> made;
    ASSERT_EQ(entry->create(nullptr, IID_IUnknown, made.putVoid()), S_OK);
    EXPECT_TRUE(made.as<IPQXPrintOutputController>(IPQXPrintOutputController::iid));
    EXPECT_TRUE(made.as<IObjectWithSite>(IID_IObjectWithSite));
    EXPECT_TRUE(made.as<IConnectionPointContainer>(IID_IConnectionPointContainer));
    const ComPtr<ISupportErrorInfo> errors = made.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IPQXPrintOutputController::iid), S_OK);
}

}  // namespace
