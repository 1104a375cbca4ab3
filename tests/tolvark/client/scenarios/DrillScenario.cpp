// Scenario "drill": the cube controllers as a cube view's client process meets them, in the C
// locale (the month names the drill-through compares are English). Both controllers are made by
// ProgID. The cube-definition controller builds a default cube over a data definition grouped by
// Customer (a text) and Shipped (a date) whose result field sums Qty, and the client adds the same
// measure twice more. The drill-through then drills the cell Customer O"Neil, Shipped 2024, Q1,
// March over a rowset controller on a fake server of 20,000 records that knows the one formula that
// cell must give; the rows read through the OLE DB rowset are counted beside a plain loop over the
// server's predicate. A month name that matches nothing is refused.
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/Utf.h"
#include "platform/reportserver/OleDbRowset.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/OlapInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tolvark/interfaces/CubeControllers.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;

constexpr LONG recordCount = 20'000;
constexpr LONG wholeNumber = 3;
constexpr LONG dateKind = 9;
constexpr LONG textKind = 11;
constexpr LONG searchRequest = 138;
constexpr char16_t cellFormula[] =
    u"({Orders.Customer} = \"O\"\"Neil\") AND (Year( {Orders.Shipped} ) = 2024) AND "
    u"(Truncate((Month ({Orders.Shipped}) + 2) /3) = 1) AND (Month( {Orders.Shipped} ) = 3)";

// The records of that cell on the fake server: one in forty.
bool inCell(LONG key)
{
    return key % 40 == 7;
}

template <typename I>
ComPtr<I> make(const CLSID& clsid)
{
    ComPtr<I> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid());
    return object;
}

ComPtr<sa::IPQXField> ordersField(std::u16string_view name, LONG valueKind)
{
    const auto field = make<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    ComPtr<sa::IPQXField> asField;
    if (field) {
        field->put_Name(ComBstr(name).get());
        field->put_TableAlias(ComBstr(u"Orders").get());
        field->put_ValueKind(valueKind);
        field->QueryInterface(sa::IPQXField::iid, asField.putVoid());
    }
    return asField;
}

// Grouped by Customer and Shipped, the result field the sum of Qty.
ComPtr<sa::IPQXDataDefinition> orders(sa::IPQXField* qty)
{
    const auto definition = make<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ComPtr<sa::IPQXGroups> groups;
    ComPtr<sa::IPQXFields> results;
    const auto sum = make<sa::IPQXSummaryField>(CLSID_SummaryField);
    if (!definition || !sum || FAILED(definition->get_Groups(groups.put())) ||
        FAILED(definition->get_ResultFields(results.put())) || !groups || !results) {
        return {};
    }
    for (const auto& [name, kind] : {std::pair{u"Customer", textKind}, std::pair{u"Shipped", dateKind}}) {
        const auto group = make<sa::IPQXGroup>(CLSID_Group);
        if (group) {
            group->put_ConditionField(ordersField(name, kind).get());
            LONG at = -1;
            groups->Insert(group.get(), -1, &at);
        }
    }
    sum->put_SummarizedField(qty);
    sum->put_Operation(qxSummarySum);
    ComPtr<sa::IPQXField> asField;
    sum->QueryInterface(sa::IPQXField::iid, asField.putVoid());
    results->Add(asField.get());
    return definition;
}

// The names of a collection's items, joined with "|".
template <typename Collection, typename Item>
std::string namesOf(Collection* collection)
{
    std::vector<std::string> names;
    LONG count = 0;
    if (collection != nullptr && SUCCEEDED(collection->get_Count(&count))) {
        for (LONG i = 0; i < count; ++i) {
            ComPtr<Item> item;
            ComBstr name;
            if (SUCCEEDED(collection->get_Item(i, item.put())) && item && SUCCEEDED(item->get_Name(name.receive()))) {
                names.push_back(platform::com::utf16ToUtf8(name.view()));
            }
        }
    }
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

ComPtr<olap::ICubeMember> memberOf(std::u16string_view dimension, std::initializer_list<const char16_t*> captions)
{
    const auto member = make<olap::ICubeMember>(CLSID_CubeMember);
    if (member) {
        member->put_DimensionName(ComBstr(dimension).get());
        for (const char16_t* caption : captions) {
            const ComVariant text(caption);
            member->AddPosition(text.get(), text.get());
        }
    }
    return member;
}

// The cell: every position's caption, the "All" member first in each dimension.
ComPtr<olap::ICubeSelection> cell(const char16_t* month)
{
    const auto selection = make<olap::ICubeSelection>(CLSID_CubeSelection);
    if (selection) {
        selection->Add(memberOf(u"Customer", {u"All", u"O\"Neil"}).get());
        selection->Add(memberOf(u"Shipped", {u"All", u"2024", u"Q1", month}).get());
    }
    return selection;
}

// The rows of the rowset, read in chunks of 100 with one GetData each; a row has one value per
// column: the data definition's result fields, then the record key the search appends.
LONG rowsOf(oledb::IRowset* rowset, LONG columns)
{
    LONG rows = 0;
    std::vector<VARIANT> data(static_cast<std::size_t>(columns));
    for (;;) {
        oledb::DBCOUNTITEM obtained = 0;
        oledb::HROW* handles = nullptr;
        const HRESULT hr = rowset->GetNextRows(0, 0, 100, &obtained, &handles);
        if (FAILED(hr)) {
            return -1;
        }
        for (oledb::DBCOUNTITEM i = 0; i < obtained; ++i) {
            for (VARIANT& value : data) {
                VariantInit(&value);
            }
            if (SUCCEEDED(rowset->GetData(handles[i], 0, data.data()))) {
                ++rows;
            }
            for (VARIANT& value : data) {
                VariantClear(&value);
            }
        }
        rowset->ReleaseRows(obtained, handles, nullptr, nullptr, nullptr);
        CoTaskMemFree(handles);
        if (hr == oledb::DB_S_ENDOFROWSET) {
            return rows;
        }
    }
}

// The filter text of the first search the agent sent, as the server read it.
std::string firstSearchFilter(const FakeRemoteAgent& agent)
{
    for (const platform::reportserver::AgentCall& call : agent.calls()) {
        if (call.isSend() && call.id == searchRequest) {
            const platform::reportserver::RequestValue* text = call.argument("FilterText");
            return text != nullptr ? text->text : std::string();
        }
    }
    return {};
}

}  // namespace

int drillScenario()
{
    // The month names the drill-through reads when it is made are those of the C locale.
    setenv("LC_ALL", "C", 1);
    ComPtr<IPQXCubeDefController> cubes;
    printResult("cubedef.create",
                createByProgId(u"OmbrelReports.CubeDefController.2", IPQXCubeDefController::iid, cubes.putVoid()));
    ComPtr<IPQXCubeDrillThruController> drill;
    printResult("drill.create", createByProgId(u"OmbrelReports.CubeDrillThruController.2",
                                               IPQXCubeDrillThruController::iid, drill.putVoid()));
    ComPtr<IPQXRowsetController> rowsets;
    printResult("rowset.create",
                createByProgId(u"OmbrelReports.RowsetController.2", IPQXRowsetController::iid, rowsets.putVoid()));
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    const ComPtr<sa::IPQXField> qty = ordersField(u"Qty", wholeNumber);
    const ComPtr<sa::IPQXDataDefinition> definition = orders(qty.get());
    if (!cubes || !drill || !rowsets || !agent || !definition) {
        return 1;
    }
    const LoadedServer tolvarkLibrary(cubes.get());

    printResult("default", cubes->MakeDefaultCubeDefinition(definition.get()));
    LONG index = -1;
    printResult("measure1", cubes->AddMeasure(qty.get(), qxSummarySum, &index));
    printResult("measure2", cubes->AddMeasure(qty.get(), qxSummarySum, &index));
    ComPtr<cube::ICubeDefinition> cubeDefinition;
    cubes->get_CubeDefinition(cubeDefinition.put());
    ComPtr<cube::ICubeMeasures> measures;
    ComPtr<cube::ICubeDimensions> dimensions;
    if (!cubeDefinition || FAILED(cubeDefinition->get_Measures(measures.put())) ||
        FAILED(cubeDefinition->get_Dimensions(dimensions.put()))) {
        return 1;
    }
    printLine("measures", namesOf<cube::ICubeMeasures, cube::ICubeMeasure>(measures.get()));
    printLine("dimensions", namesOf<cube::ICubeDimensions, cube::ICubeDimension>(dimensions.get()));

    const auto data = make<olap::ICubeData>(CLSID_CubeData);
    const auto document = make<olap::ICubeViewDocument>(CLSID_CubeViewDocument);
    if (!data || !document) {
        return 1;
    }
    data->put_Options(olap::optionCaption);
    data->put_AllCaption(ComBstr(u"All").get());
    data->put_QuarterPrefix(ComBstr(u"Q").get());
    data->put_WeekPrefix(ComBstr(u"W").get());
    document->put_CubeDefinition(cubeDefinition.get());
    document->put_CubeData(data.get());
    {
        FakeRowsetServer server(*agent, {.records = recordCount, .firstKey = 0, .keyStep = 1});
        server.setSearchFilter(cellFormula, [](LONG, LONG key) { return inCell(key); });
        rowsets->put_RemoteAgent(agent->asAgent());
        rowsets->put_RowsetBatchSize(100);
        drill->put_RowsetController(rowsets.get());
        drill->put_CubeViewDocument(document.get());
        drill->put_DataDefinition(definition.get());

        ComPtr<olap::ISADrillThruRowsetProvider> provider;
        printResult("provider", drill->QueryInterface(olap::ISADrillThruRowsetProvider::iid, provider.putVoid()));
        if (!provider) {
            return 1;
        }
        ComPtr<oledb::IRowset> rowset;
        printResult("rowset", provider->GetRowset(cell(u"March").get(), rowset.put()));
        // The server answers only the formula it knows; any other text is refused.
        printLine("formula", firstSearchFilter(*agent));
        printLine("rows", std::to_string(rowset ? rowsOf(rowset.get(), 2) : -1));
        LONG expected = 0;
        for (LONG key = 0; key < recordCount; ++key) {
            expected += inCell(key) ? 1 : 0;
        }
        printLine("expected", std::to_string(expected));
        const LONG searches = server.requests(searchRequest);
        printLine("searched", searches > 0 ? "1" : "0");

        ComPtr<oledb::IRowset> none;
        printResult("unmatched", provider->GetRowset(cell(u"Marchember").get(), none.put()));
        printLine("unmatched.searches", std::to_string(server.requests(searchRequest) - searches));

        rowset.reset();
        drill->put_RowsetController(nullptr);
        rowsets->put_RemoteAgent(nullptr);
    }
    drill.reset();
    cubes.reset();
    rowsets.reset();
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
