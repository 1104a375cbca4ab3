// Scenario "reportsource": a viewer's calls on the report source, and an export through the export
// controller, as a client process makes them. Both classes are made by CLSID through the registry;
// the report source gets a fake remote agent of the client's own, which answers a page (256 KiB),
// the last page number ("42") and an export (a byte array). The page is asked for late-bound
// (IDispatch, DISPID 12), the last page number through the vtable, then a page the server answers
// with status 1. The export controller is given a site of the client's own that serves the report
// source, and exports as PDF. The lines give each result, what the agent got for the export (its
// format and the class of its options) and the ids it was sent, in order.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Site.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tolvark/interfaces/PrintOutputController.h"
#include "tolvark/interfaces/ReportSource.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;

constexpr LONG getPageId = 128;
constexpr LONG lastPageId = 131;
constexpr LONG exportId = 134;
constexpr DISPID dispIdGetPage = 12;
constexpr std::size_t pageSize = 256 * 1024;

// A byte array of the report server's holding these bytes, as the server answers with.
ComPtr<IPQXByteArray> byteArrayOf(std::string_view bytes)
{
    ComPtr<IPQXByteArray> array;
    if (FAILED(CoCreateInstance(CLSID_ByteArray, nullptr, CLSCTX_INPROC_SERVER, IPQXByteArray::iid, array.putVoid()))) {
        return {};
    }
    VARIANT value;
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    if (value.parray == nullptr || FAILED(SafeArrayAccessData(value.parray, &data))) {
        return {};
    }
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
    SafeArrayUnaccessData(value.parray);
    const HRESULT hr = array->put_Bytes(value);
    VariantClear(&value);
    return SUCCEEDED(hr) ? array : ComPtr<IPQXByteArray>();
}

// The client's site: it serves its report source to the controllers it hosts.
class ViewerSite final : public platform::com::ComObject<ViewerSite, IServiceProvider> {
public:
    explicit ViewerSite(ComPtr<IPQXReportSource> source) : source_(std::move(source)) {}

    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        *object = nullptr;
        if (service != IPQXReportSource::iid) {
            return static_cast<HRESULT>(0x80004006);  // no such service here
        }
        return source_->QueryInterface(riid, object);
    }

private:
    ~ViewerSite() override = default;
    ComPtr<IPQXReportSource> source_;
};

// GetPage(context) late-bound, as a script viewer calls it; the page lands in *page.
HRESULT getPageByDispatch(IPQXReportSource* source, IPQXPageRequestContext* context, ComVariant& page)
{
    VARIANT argument;
    argument.vt = VT_DISPATCH;
    argument.pdispVal = context;
    return platform::com::invoke(source, dispIdGetPage, DISPATCH_METHOD, {&argument, 1}, page.receive());
}

// The length of the bytes a VT_ARRAY|VT_UI1 holds; -1 for any other value.
long byteCount(const VARIANT& value)
{
    LONG lower = 0;
    LONG upper = -1;
    if (value.vt != (VT_ARRAY | VT_UI1) || FAILED(SafeArrayGetLBound(value.parray, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(value.parray, 1, &upper))) {
        return -1;
    }
    return static_cast<long>(upper) - lower + 1;
}

// The ClassName of a value object, read late-bound; "" for none, "?" when it has none.
std::string classNameOf(IDispatch* object)
{
    if (object == nullptr) {
        return "";
    }
    ComVariant name;
    if (FAILED(callByName(object, u"ClassName", DISPATCH_PROPERTYGET, {}, name.receive())) || name.type() != VT_BSTR) {
        return "?";
    }
    return ComBstr(platform::com::bstrView(name.get().bstrVal)).toUtf8();
}

// What the agent's export request carried: its format and the class of its format options.
void printExportRequest(const FakeRemoteAgent& agent)
{
    for (const platform::reportserver::AgentCall& call : agent.calls()) {
        if (!call.isSend() || call.id != exportId) {
            continue;
        }
        const platform::reportserver::RequestValue* format = call.argument("ExportFormatType");
        const platform::reportserver::RequestValue* options = call.argument("FormatOptions");
        printLine("export.format", format != nullptr ? format->text : "none");
        printLine("export.options", options != nullptr ? classNameOf(options->clone.get()) : "none");
    }
}

void viewPages(IPQXReportSource* source, FakeRemoteAgent& agent)
{
    ComPtr<IPQXPageRequestContext> page;
    ComPtr<IPQXRequestContext> request;
    printResult("context.create",
                createByProgId(u"OmbrelReports.PageRequestContext", IPQXPageRequestContext::iid, page.putVoid()));
    createByProgId(u"OmbrelReports.RequestContext", IPQXRequestContext::iid, request.putVoid());
    if (!page || !request) {
        return;
    }
    page->put_PageNumber(1);

    ComVariant bytes;
    printResult("getpage.hr", getPageByDispatch(source, page.get(), bytes));
    printLine("getpage.vt", std::to_string(bytes.type()));
    printLine("getpage.bytes", std::to_string(byteCount(bytes.get())));

    LONG lastPage = -1;
    printResult("lastpage.hr", source->GetLastPageNumber(request.get(), &lastPage));
    printLine("lastpage", std::to_string(lastPage));

    // The server could not make the page: a status above 0.
    agent.respond(getPageId, FakeRemoteAgent::makeResult(1, nullptr, u"The page is not ready yet."));
    ComVariant none;
    printResult("status1.hr", getPageByDispatch(source, page.get(), none));
    printLine("status1.description", takeErrorDescription());
}

void exportThroughController(IPQXReportSource* source, FakeRemoteAgent& agent)
{
    ComPtr<IPQXPrintOutputController> controller;
    printResult("controller.create", CoCreateInstance(CLSID_PrintOutputController, nullptr, CLSCTX_INPROC_SERVER,
                                                      IPQXPrintOutputController::iid, controller.putVoid()));
    ComPtr<IServiceProvider> site;
    ViewerSite::Create(nullptr, IID_IServiceProvider, site.putVoid(), ComPtr<IPQXReportSource>(source));
    const ComPtr<IObjectWithSite> withSite = controller.as<IObjectWithSite>(IID_IObjectWithSite);
    if (!controller || !site || !withSite) {
        return;
    }
    printResult("site.set", withSite->SetSite(site.get()));

    ComPtr<IPQXByteArray> exported;
    printResult("export.hr", controller->Export(5, 0, exported.put()));
    LONG size = -1;
    if (exported) {
        exported->get_Size(&size);
    }
    printLine("export.size", std::to_string(size));
    printExportRequest(agent);
    withSite->SetSite(nullptr);
}

}  // namespace

int reportSourceScenario()
{
    ComPtr<IPQXReportSource> source;
    printResult("source.create", CoCreateInstance(CLSID_ReportSource, nullptr, CLSCTX_INPROC_SERVER,
                                                  IPQXReportSource::iid, source.putVoid()));
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    const ComPtr<IPQXReportSourceInternal> internal =
        source.as<IPQXReportSourceInternal>(IPQXReportSourceInternal::iid);
    const ComPtr<IPQXByteArray> page = byteArrayOf(std::string(pageSize, '\x5A'));
    const ComPtr<IPQXByteArray> lastPage = byteArrayOf("42");
    const ComPtr<IPQXByteArray> document = byteArrayOf("%PDF-1.4 exported");
    if (!source || !agent || !internal || !page || !lastPage || !document) {
        printLine("setup", "failed");
        return 1;
    }
    agent->respond(getPageId, FakeRemoteAgent::makeResult(S_OK, page.get()));
    agent->respond(lastPageId, FakeRemoteAgent::makeResult(S_OK, lastPage.get()));
    agent->respond(exportId, FakeRemoteAgent::makeResult(S_OK, document.get()));
    printResult("agent.put", internal->put_RemoteAgent(agent->asAgent()));

    viewPages(source.get(), *agent);
    exportThroughController(source.get(), *agent);
    printLine("agent.ids", joined(agent->sentIds()));

    internal->put_RemoteAgent(nullptr);
    return 0;
}

}  // namespace tolvark::client
