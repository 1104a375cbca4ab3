// Scenario "rowset": the rowset controller as a client process walks a large report. The
// controller is made by ProgID and given a fake server of 250,000 records through a fake remote
// agent, batches of 100 and at most 4 batches kept by a cursor. A cursor over one field is walked
// to the end by MoveNext, then to the last row by MoveLast and past the end by MoveTo; the keys
// first run by 1 (lines "c1."), then by 3 ("c3."), which the controller can no longer compute
// rows from. The lines give the rows walked, whether keys and values came in order, the requests
// for records, the batches still held, the last row and the move past the end; then a site, a
// negative row, the report's SQL without a database controller, and whether the library can
// unload once all is released.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Site.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;

inline constexpr LONG recordCount = 250'000;
inline constexpr LONG batchSize = 100;
inline constexpr LONG cachedBatches = 4;
inline constexpr LONG recordsRequest = 108;

template <typename I>
ComPtr<I> make(const CLSID& clsid)
{
    ComPtr<I> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid());
    return object;
}

// A metadata of one whole-number field, "Weight", and the record's key (a special field of type
// 0), which the cursor's record then shows as its second value.
ComPtr<sa::IPQXRowsetMetaData> weightAndKey()
{
    const auto metaData = make<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
    const auto weight = make<sa::IPQXModelField>(CLSID_Field);
    const auto key = make<sa::IPQXSpecialField>(CLSID_SpecialField);
    ComPtr<sa::IPQXFields> fields;
    if (!metaData || !weight || !key || FAILED(metaData->get_Fields(fields.put())) || !fields) {
        return nullptr;
    }
    weight->put_Name(ComBstr(u"Weight").get());
    weight->put_ValueKind(3);
    key->put_Name(ComBstr(u"Key").get());
    key->put_SpecialFieldType(sa::special_field::recordKey);
    fields->Add(weight.get());
    fields->Add(key.get());
    return metaData;
}

LONG countOf(const std::vector<LONG>& ids, LONG id)
{
    return static_cast<LONG>(std::count(ids.begin(), ids.end(), id));
}

// The batches of the cursor's rowset that still hold records of their own (full or partial).
LONG batchesHeld(IPQXRowsetController* controller, IPQXRowsetCursor* cursor)
{
    ComPtr<IPQXRowsetControllerInternal> internal;
    ComPtr<sa::IPQXRowset> rowset;
    ComPtr<sa::IPQXRecordBatches> batches;
    LONG count = 0;
    if (FAILED(controller->QueryInterface(IPQXRowsetControllerInternal::iid, internal.putVoid())) ||
        FAILED(cursor->get_Rowset(rowset.put())) || !rowset || FAILED(rowset->get_Batches(batches.put())) ||
        FAILED(batches->get_Count(&count))) {
        return -1;
    }
    LONG held = 0;
    for (LONG k = 0; k < count; ++k) {
        LONG state = 0;
        if (SUCCEEDED(internal->GetBatchState(rowset.get(), k, &state)) &&
            (state == batch_state::full || state == batch_state::partial)) {
            ++held;
        }
    }
    return held;
}

// One walk over a server whose keys run from 1 by step.
void walk(const std::string& prefix, LONG step)
{
    ComPtr<IPQXRowsetController> controller;
    printResult(prefix + "create",
                createByProgId(u"OmbrelReports.RowsetController.2", IPQXRowsetController::iid, controller.putVoid()));
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    if (!controller || !agent) {
        return;
    }
    FakeRowsetServer server(*agent, {.records = recordCount, .firstKey = 1, .keyStep = step});
    controller->put_RemoteAgent(agent->asAgent());
    controller->put_RowsetBatchSize(batchSize);
    controller->put_NumOfCachedBatches(cachedBatches);

    ComPtr<IPQXRowsetCursor> cursor;
    printResult(prefix + "cursor", controller->CreateCursor(nullptr, weightAndKey().get(), 0, cursor.put()));
    if (!cursor) {
        return;
    }
    ComPtr<sa::IPQXRecord> record;
    cursor->get_CurrentRecord(record.put());

    // Row i holds the value i of "Weight" and the key 1 + i × step, the key last.
    LONG rows = 0;
    bool ordered = record != nullptr;
    VARIANT_BOOL eof = VARIANT_FALSE;
    cursor->get_IsEOF(&eof);
    while (record && eof == VARIANT_FALSE) {
        ComVariant value;
        ComVariant key;
        record->get_Value(0, value.receive());
        record->get_Value(1, key.receive());
        const LONG expectedKey = 1 + rows * step;
        if (value.type() != VT_I4 || value.get().lVal != rows || key.type() != VT_I4 || key.get().lVal != expectedKey) {
            ordered = false;
        }
        ++rows;
        VARIANT_BOOL moved = VARIANT_FALSE;
        if (cursor->MoveNext(&moved) != S_OK || moved == VARIANT_FALSE) {
            break;
        }
        cursor->get_IsEOF(&eof);
    }
    printLine(prefix + "rows", std::to_string(rows));
    printLine(prefix + "ordered", ordered ? "1" : "0");
    printLine(prefix + "requests108", std::to_string(countOf(agent->sentIds(), recordsRequest)));
    printLine(prefix + "held", std::to_string(batchesHeld(controller.get(), cursor.get())));

    cursor->MoveLast();
    LONG last = -1;
    cursor->get_CurrentRowNumber(&last);
    printLine(prefix + "last", std::to_string(last));
    printResult(prefix + "moveToEnd", cursor->MoveTo(recordCount, 0));
    controller->put_RemoteAgent(nullptr);
}

}  // namespace

int rowsetScenario()
{
    walk("c1.", 1);
    walk("c3.", 3);

    ComPtr<IPQXRowsetController> controller;
    createByProgId(u"OmbrelReports.RowsetController.2", IPQXRowsetController::iid, controller.putVoid());
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    if (!controller || !agent) {
        return 1;
    }
    const LoadedServer tolvarkLibrary(controller.get());
    FakeRowsetServer server(*agent, {.records = 10, .firstKey = 1, .keyStep = 1});
    controller->put_RemoteAgent(agent->asAgent());

    // A site that offers no services (the agent will do), so no database controller: the report's
    // SQL cannot be fetched.
    ComPtr<IObjectWithSite> withSite;
    HRESULT hr = controller->QueryInterface(IID_IObjectWithSite, withSite.putVoid());
    if (SUCCEEDED(hr)) {
        ComPtr<IUnknown> site;
        agent->QueryInterface(IID_IUnknown, site.putVoid());
        hr = withSite->SetSite(site.get());
    }
    printResult("site.hr", hr);

    ComPtr<sa::IPQXRowset> rowset;
    controller->GetRowset(nullptr, weightAndKey().get(), rowset.put());
    printResult("negative.hr", controller->FetchRowsetBatchByRowN(nullptr, rowset.get(), -1));

    ComBstr statement;
    printResult("sql.hr", controller->GetSQLStatement(nullptr, nullptr, statement.receive()));
    controller->put_RemoteAgent(nullptr);
    if (withSite) {
        withSite->SetSite(nullptr);
    }
    withSite.reset();
    rowset.reset();
    controller.reset();
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
