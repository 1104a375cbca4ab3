// What the report source costs over the bare agent call when a viewer asks for a page, on a quiet
// fake remote agent (calls counted, not logged; a fixed result whose reply is a byte array of
// 256 KiB):
//   getpage 256k         GetPage through the report source (request made by CLSID and filled,
//                        the agent readied and asked, the status checked, the reply's bytes copied
//                        into the caller's VARIANT) beside the bare ExecuteRequest plus the one copy
//                        of the bytes a caller needs anyway;
//   getpage with state   the same GetPage with a request context whose report state carries a
//                        selection formula equal to the record filter's text: the state step reads
//                        the data definition's filter and finds nothing to change (no Filter, no
//                        action, no request), and the request also carries the viewing definition.
// The report source and the value objects are linked in process; the request, result, byte array,
// data definition and filter classes come from libreportserver.so, registered into a registry file
// of the benchmark's own. The closing lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/BenchSupport.h"
#include "bench/QuietAgent.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/SafeArray.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/support/FakeControllers.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/ReportSource.h"
#include "tolvark/qxreportsource.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/ReportStateInfo.h"
#include "tolvark/valueobjects/RequestContext.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;

constexpr LONG getPageId = 128;
constexpr ULONG pageBytes = 256 * 1024;
constexpr std::u16string_view formula = u"{Timbang.KodeTimb1} = \"K01\" and {Timbang.Netto} > 0";

using bench::check;
using bench::createByClsid;
using bench::fail;
using bench::make;

// A data-definition controller that only hands out its definition, and counts nothing: the
// benchmark measures the report source, not a controller's bookkeeping. Every other member answers
// E_NOTIMPL (a change would be a fault here: the state's formula equals the filter's).
class BenchDataDefController final : public tolvark::test::DataDefControllerBase<BenchDataDefController> {
public:
    void setDataDefinition(ComPtr<sa::IPQXDataDefinition> definition) { definition_ = std::move(definition); }

    HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) override { return definition_.copyTo(definition); }

private:
    friend platform::com::ClassAccess;
    BenchDataDefController() = default;
    ~BenchDataDefController() override = default;

    ComPtr<sa::IPQXDataDefinition> definition_;
};

// A byte array of the report server's holding `size` bytes.
ComPtr<IPQXByteArray> byteArrayOf(ULONG size)
{
    const ComPtr<IPQXByteArray> array = createByClsid<IPQXByteArray>(CLSID_ByteArray, "a byte array cannot be made");
    VARIANT value;
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = SafeArrayCreateVector(VT_UI1, 0, size);
    void* data = nullptr;
    if (value.parray == nullptr || FAILED(SafeArrayAccessData(value.parray, &data))) {
        fail("the page's bytes cannot be made");
    }
    std::memset(data, 0x5A, size);
    SafeArrayUnaccessData(value.parray);
    check(array->put_Bytes(value), "the byte array does not take the bytes");
    VariantClear(&value);
    return array;
}

// The quiet agent answering every page with the same 256 KiB, a report source holding it, and
// the two page contexts: one without state, one whose state's formula is the record filter's text.
struct Fixture {
    Fixture()
    {
        agent = bench::quietAgent();
        result = FakeRemoteAgent::makeResult(S_OK, byteArrayOf(pageBytes).get());
        if (!result) {
            fail("the result cannot be made");
        }
        agent->respond(getPageId, result);

        source = make<tolvark::QXReportSource, IPQXReportSource>("the report source cannot be made");
        internal = source.as<IPQXReportSourceInternal>(IPQXReportSourceInternal::iid);
        check(internal->put_RemoteAgent(agent->asAgent()), "the agent is not taken");

        plainPage = pageContext(nullptr);

        const ComPtr<sa::IPQXFilter> filter = createByClsid<sa::IPQXFilter>(CLSID_Filter, "a filter cannot be made");
        check(filter->put_FormulaText(ComBstr(formula).get()), "the filter does not take its formula");
        const ComPtr<sa::IPQXDataDefinition> definition =
            createByClsid<sa::IPQXDataDefinition>(CLSID_DataDefinition, "a data definition cannot be made");
        check(definition->put_RecordFilter(filter.get()), "the definition does not take its filter");
        ComPtr<IPQXDataDefController> made;
        check(BenchDataDefController::Create(nullptr, IPQXDataDefController::iid, made.putVoid()),
              "the data-definition controller cannot be made");
        static_cast<BenchDataDefController*>(made.get())->setDataDefinition(definition);
        dataDef = made;

        const ComPtr<IPQXReportStateInfo> state =
            make<tolvark::CReportStateInfo, IPQXReportStateInfo>("a report state cannot be made");
        check(state->put_SelectionFormula(ComBstr(formula).get()), "the state does not take its formula");
        statePage = pageContext(state.get());
    }
    ~Fixture()
    {
        internal->put_DataDefController(nullptr);
        internal->put_RemoteAgent(nullptr);
    }

    static ComPtr<IPQXPageRequestContext> pageContext(IPQXReportStateInfo* state)
    {
        const ComPtr<IPQXRequestContext> request =
            make<tolvark::CRequestContext, IPQXRequestContext>("a request context cannot be made");
        check(request->put_ReportStateInfo(state), "the request context does not take the state");
        const ComPtr<IPQXPageRequestContext> page =
            make<tolvark::QXPageRequestContext, IPQXPageRequestContext>("a page context cannot be made");
        check(page->put_RequestContext(request.get()), "the page context does not take the request context");
        check(page->put_PageNumber(3), "the page context does not take the page number");
        return page;
    }

    ComPtr<FakeRemoteAgent> agent;
    ComPtr<IPQXResultInfo> result;
    ComPtr<IPQXReportSource> source;
    ComPtr<IPQXReportSourceInternal> internal;
    ComPtr<IPQXDataDefController> dataDef;
    ComPtr<IPQXPageRequestContext> plainPage;
    ComPtr<IPQXPageRequestContext> statePage;
};

// One page through the report source; the page's bytes are checked once, outside the loop.
void getPage(IPQXReportSource* source, IPQXPageRequestContext* context)
{
    ComVariant page;
    check(source->GetPage(context, page.receive()), "GetPage failed");
    benchmark::DoNotOptimize(page.get().parray);
}

void checkOnePage(IPQXReportSource* source, IPQXPageRequestContext* context)
{
    ComVariant page;
    check(source->GetPage(context, page.receive()), "GetPage failed");
    LONG upper = -1;
    if (page.type() != (VT_ARRAY | VT_UI1) || FAILED(SafeArrayGetUBound(page.get().parray, 1, &upper)) ||
        static_cast<ULONG>(upper + 1) != pageBytes) {
        fail("GetPage does not answer the page's bytes");
    }
}

void BM_GetPage256k(benchmark::State& state)
{
    Fixture fixture;
    checkOnePage(fixture.source.get(), fixture.plainPage.get());
    for (auto _ : state) {
        getPage(fixture.source.get(), fixture.plainPage.get());
    }
}

void BM_GetPageWithState(benchmark::State& state)
{
    Fixture fixture;
    check(fixture.internal->put_DataDefController(fixture.dataDef.get()), "the controller is not taken");
    checkOnePage(fixture.source.get(), fixture.statePage.get());
    for (auto _ : state) {
        getPage(fixture.source.get(), fixture.statePage.get());
    }
}

// The agent asked directly, and the reply's bytes copied out once into a VARIANT, as a caller of
// the agent needs them.
void BM_GetPageBare(benchmark::State& state)
{
    Fixture fixture;
    ISARemoteAgent* agent = fixture.agent->asAgent();
    for (auto _ : state) {
        ComPtr<IPQXResultInfo> result;
        check(agent->ExecuteRequest(getPageId, 0, nullptr, requestSendMode, result.put()), "ExecuteRequest failed");
        ComPtr<IUnknown> reply;
        check(result->get_ReplyObject(reply.put()), "the result has no reply");
        ComPtr<IPQXByteArray> bytes = reply.as<IPQXByteArray>(IPQXByteArray::iid);
        ComVariant page;
        VARIANT* slot = page.receive();
        check(bytes->GetBytes(&slot->parray), "the bytes cannot be copied");
        slot->vt = VT_ARRAY | VT_UI1;
        benchmark::DoNotOptimize(page.get().parray);
    }
}

BENCHMARK(BM_GetPage256k);
BENCHMARK(BM_GetPageWithState);
BENCHMARK(BM_GetPageBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "reportsource_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nthrough the report source / the bare agent call plus one copy\n");
        const double bare = reporter.time("BM_GetPageBare");
        bench::printRatio("getpage 256k", reporter.time("BM_GetPage256k"), bare, 1.2);
        bench::printRatio("getpage with state", reporter.time("BM_GetPageWithState"), bare, 1.3);
    });
}
