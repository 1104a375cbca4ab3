// Scenario "search": the search controller and the rowset controller as a client process meets
// them. Both are made by ProgID; the rowset controller gets a fake server of 100,000 records keyed
// 0 to 99,999 through a fake remote agent and batches of 100, and the search controller that
// rowset controller. A cursor over the records whose key is a multiple of 7 is walked to its end.
// The lines give the matches walked, the matches a plain loop counts, the requests for search
// batches, the cursor's row count and end, and whether the selected fields end with the record key.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tolvark/interfaces/RowsetController.h"
#include "tolvark/interfaces/SearchController.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;

inline constexpr LONG recordCount = 100'000;
inline constexpr LONG searchRequest = 138;
inline constexpr char16_t filterText[] = u"key mod 7 = 0";

template <typename I>
ComPtr<I> make(const CLSID& clsid)
{
    ComPtr<I> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid());
    return object;
}

// A metadata of one whole-number field, "Weight".
ComPtr<sa::IPQXRowsetMetaData> weightOnly()
{
    const auto metaData = make<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
    const auto weight = make<sa::IPQXModelField>(CLSID_Field);
    ComPtr<sa::IPQXFields> fields;
    if (!metaData || !weight || FAILED(metaData->get_Fields(fields.put())) || !fields) {
        return nullptr;
    }
    weight->put_Name(ComBstr(u"Weight").get());
    weight->put_ValueKind(3);
    fields->Add(weight.get());
    return metaData;
}

// Whether the metadata's last field is the record key (a special field of type 0).
bool endsWithRecordKey(sa::IPQXRowsetMetaData* metaData)
{
    ComPtr<sa::IPQXFields> fields;
    LONG count = 0;
    if (metaData == nullptr || FAILED(metaData->get_Fields(fields.put())) || !fields ||
        FAILED(fields->get_Count(&count)) || count == 0) {
        return false;
    }
    ComPtr<sa::IPQXField> last;
    ComPtr<sa::IPQXSpecialField> special;
    LONG type = -1;
    return SUCCEEDED(fields->get_Item(count - 1, last.put())) &&
           SUCCEEDED(last->QueryInterface(sa::IPQXSpecialField::iid, special.putVoid())) &&
           SUCCEEDED(special->get_SpecialFieldType(&type)) && type == sa::special_field::recordKey;
}

}  // namespace

int searchScenario()
{
    ComPtr<IPQXRowsetController> rowsets;
    printResult("rowset.create",
                createByProgId(u"OmbrelReports.RowsetController.2", IPQXRowsetController::iid, rowsets.putVoid()));
    ComPtr<IPQXSearchController> search;
    printResult("search.create",
                createByProgId(u"OmbrelReports.SearchController.2", IPQXSearchController::iid, search.putVoid()));
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    const auto filter = make<sa::IPQXFilter>(CLSID_Filter);
    const ComPtr<sa::IPQXRowsetMetaData> metaData = weightOnly();
    if (!rowsets || !search || !agent || !filter || !metaData) {
        return 1;
    }
    const LoadedServer tolvarkLibrary(rowsets.get());
    {
        FakeRowsetServer server(*agent, {.records = recordCount, .firstKey = 0, .keyStep = 1});
        server.setSearchFilter(filterText, [](LONG, LONG key) { return key % 7 == 0; });
        filter->put_FormulaText(ComBstr(filterText).get());
        rowsets->put_RemoteAgent(agent->asAgent());
        rowsets->put_RowsetBatchSize(100);
        search->put_RemoteAgent(agent->asAgent());
        search->put_RowsetController(rowsets.get());

        ComPtr<IPQXSearchResultCursor> cursor;
        printResult("cursor",
                    search->CreateCursor(nullptr, metaData.get(), filter.get(), VARIANT_TRUE, 0, cursor.put()));
        if (!cursor) {
            return 1;
        }
        // Every match's key is a multiple of 7, in order.
        LONG matches = 0;
        bool ordered = true;
        ComPtr<sa::IPQXRecord> record;
        cursor->get_CurrentRecord(record.put());
        VARIANT_BOOL eof = VARIANT_FALSE;
        cursor->get_IsEOF(&eof);
        while (record && eof == VARIANT_FALSE) {
            ComVariant value;
            record->get_Value(0, value.receive());
            if (value.type() != VT_I4 || value.get().lVal != matches * 7) {
                ordered = false;
            }
            ++matches;
            VARIANT_BOOL moved = VARIANT_FALSE;
            if (cursor->MoveNext(&moved) != S_OK || moved == VARIANT_FALSE) {
                break;
            }
            cursor->get_IsEOF(&eof);
        }
        cursor->MoveNext(nullptr);  // past the last match
        LONG expected = 0;
        for (LONG key = 0; key < recordCount; ++key) {
            expected += key % 7 == 0 ? 1 : 0;
        }
        printLine("matches", std::to_string(matches));
        printLine("expected", std::to_string(expected));
        printLine("ordered", ordered ? "1" : "0");
        const std::vector<LONG> sent = agent->sentIds();
        printLine("requests138", std::to_string(std::count(sent.begin(), sent.end(), searchRequest)));
        LONG rows = -1;
        cursor->get_RowCount(&rows);
        printLine("rowcount", std::to_string(rows));
        cursor->get_IsEOF(&eof);
        printLine("eof", eof != VARIANT_FALSE ? "1" : "0");
        printLine("keylast", endsWithRecordKey(metaData.get()) ? "1" : "0");

        search->put_RowsetController(nullptr);
        search->put_RemoteAgent(nullptr);
        rowsets->put_RemoteAgent(nullptr);
    }
    search.reset();
    rowsets.reset();
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
