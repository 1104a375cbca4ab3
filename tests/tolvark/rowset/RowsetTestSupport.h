// What the rowset controller's rowset tests share: the report server's model and request classes
// served in process from the built library, and a fixture with a new controller on the fake
// remote agent and the fake rowset server (250 records keyed 1, 2, 3 ... unless a test serves
// others), a data definition with two result fields (Name, a text, and Amount, a number) for the
// default metadata, a host site and a recording sink on the controller's events. Readers give a
// rowset's batches, states and keys back as short texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/HostSite.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/interfaces/RowsetController.h"
#include "tolvark/sarowsetcontroller.h"

namespace rowsettest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;
using Texts = std::vector<std::string>;

inline constexpr LONG lastRow = 0x7FFFFFFF;
inline constexpr HRESULT rowsetNotFetched = static_cast<HRESULT>(0x80042011);
inline constexpr LONG textKind = 11;
inline constexpr LONG numberKind = 7;

// The report server's classes the controller, the fake server and the tests make by CLSID.
class RowsetClasses : public testsupport::ServedClasses {
public:
    RowsetClasses()
        : ServedClasses(REPORTSERVER_LIBRARY,
                        {CLSID_GroupPath, CLSID_RecordBatch, CLSID_SpecialField, CLSID_PropertyBag, CLSID_Fields,
                         CLSID_RowsetMetaData, CLSID_Rowset, CLSID_Record, CLSID_Records, CLSID_RowsetRequest,
                         CLSID_DatabaseField, CLSID_DataDefinition, CLSID_Group, CLSID_Groups})
    {
    }
};

template <typename I>
ComPtr<I> newModel(REFCLSID clsid)
{
    ComPtr<I> made;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, platform::com::iidOf<I>(), made.putVoid()), S_OK);
    return made;
}

inline ComPtr<sa::IPQXField> newField(std::u16string_view name, LONG valueKind)
{
    const ComPtr<sa::IPQXDatabaseField> field = newModel<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    if (!field) {
        return {};
    }
    field->put_Name(ComBstr(name).get());
    field->put_ValueKind(valueKind);
    return testsupport::query<sa::IPQXField>(field);
}

// A group path of those levels (numbers and names).
inline ComPtr<sa::IPQXGroupPath> newPath(const std::vector<ComVariant>& levels)
{
    const ComPtr<sa::IPQXGroupPath> path = newModel<sa::IPQXGroupPath>(CLSID_GroupPath);
    for (const ComVariant& level : levels) {
        EXPECT_EQ(path->Add(level.get()), S_OK);
    }
    return path;
}

// ---- Readers ----

inline ComPtr<sa::IPQXRecordBatches> batchesOf(sa::IPQXRowset* rowset)
{
    ComPtr<sa::IPQXRecordBatches> batches;
    EXPECT_EQ(rowset->get_Batches(batches.put()), S_OK);
    return batches;
}
inline LONG batchCount(sa::IPQXRowset* rowset)
{
    LONG count = 0;
    EXPECT_EQ(batchesOf(rowset)->get_Count(&count), S_OK);
    return count;
}
inline ComPtr<sa::IPQXRecordBatch> batchAt(sa::IPQXRowset* rowset, LONG k)
{
    ComPtr<sa::IPQXRecordBatch> batch;
    EXPECT_EQ(batchesOf(rowset)->get_Item(k, batch.put()), S_OK);
    return batch;
}
inline LONG totalOf(sa::IPQXRowset* rowset)
{
    LONG total = -2;
    EXPECT_EQ(rowset->get_TotalRecordCount(&total), S_OK);
    return total;
}
// A reader over the batch and the record object that shows its current record.
struct BatchWalk {
    explicit BatchWalk(sa::IPQXRecordBatch* batch)
    {
        EXPECT_EQ(batch->CreateReader(reader.put()), S_OK);
        if (reader) {
            EXPECT_EQ(reader->get_CurrentRecord(record.put()), S_OK);
        }
    }
    // The current record's value at index as text ("" for none; a negative index counts from the end).
    std::string value(LONG index) const
    {
        LONG count = 0;
        record->get_Count(&count);
        ComVariant value;
        record->get_Value(index < 0 ? count + index : index, value.receive());
        ComVariant asText;
        VariantChangeType(asText.receive(), &value.get(), 0, VT_BSTR);
        return asText.get().vt == VT_BSTR ? ComBstr(platform::com::bstrView(asText.get().bstrVal)).toUtf8() : "";
    }
    LONG count() const
    {
        LONG count = 0;
        record->get_Count(&count);
        return count;
    }

    ComPtr<sa::IPQXRecordReader> reader;
    ComPtr<sa::IPQXRecord> record;
};

// Every record of the batch, its values joined by "|", records joined by ",".
inline std::string recordsText(sa::IPQXRecordBatch* batch)
{
    if (batch == nullptr) {
        return "no batch";
    }
    const BatchWalk walk(batch);
    std::string text;
    for (HRESULT moved = walk.reader->MoveFirst(); moved == S_OK; moved = walk.reader->MoveNext()) {
        text += text.empty() ? "" : ",";
        for (LONG i = 0, count = walk.count(); i < count; ++i) {
            text += (i > 0 ? "|" : "") + walk.value(i);
        }
    }
    return text;
}
// The first and the last record key of the batch: "first..last"; "" for an empty one.
inline std::string keyRange(sa::IPQXRecordBatch* batch)
{
    if (batch == nullptr) {
        return "no batch";
    }
    const BatchWalk walk(batch);
    if (walk.reader->MoveFirst() != S_OK) {
        return "";
    }
    const std::string first = walk.value(-1);
    walk.reader->MoveLast();
    return first + ".." + walk.value(-1);
}

class RowsetControllerRowsetTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(agent_);
        ASSERT_TRUE(controller_);
        serve({.records = 250, .firstKey = 1, .keyStep = 1});
        definition_ = newModel<sa::IPQXDataDefinition>(CLSID_DataDefinition);
        ASSERT_TRUE(definition_);
        ComPtr<sa::IPQXFields> resultFields;
        ASSERT_EQ(definition_->get_ResultFields(resultFields.put()), S_OK);
        LONG at = 0;
        ASSERT_EQ(resultFields->Insert(newField(u"Name", textKind).get(), -1, &at), S_OK);
        ASSERT_EQ(resultFields->Insert(newField(u"Amount", numberKind).get(), -1, &at), S_OK);
        ASSERT_EQ(controller_->put_DataDefinition(definition_.get()), S_OK);
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        testsupport::HostSite::giveTo(controller_.get(), site_.get());
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXRowsetControllerEvents, sink_.get());
    }
    void TearDown() override
    {
        if (cookie_ != 0) {
            testsupport::unadvise(controller_.get(), DIID__IPQXRowsetControllerEvents, cookie_);
        }
        testsupport::HostSite::giveTo(controller_.get(), nullptr);
        ErrorTest::TearDown();
    }

    // The fake server with these records from now on.
    void serve(FakeRowsetServer::Records records)
    {
        server_.reset();
        agent_->clearResponders();
        server_ = std::make_unique<FakeRowsetServer>(*agent_, records);
    }
    // The report level's rowset with the default metadata and this batch size.
    ComPtr<sa::IPQXRowset> rowsetOf(LONG batchSize = 100, sa::IPQXGroupPath* path = nullptr)
    {
        EXPECT_EQ(controller_->put_RowsetBatchSize(batchSize), S_OK);
        ComPtr<sa::IPQXRowset> rowset;
        EXPECT_EQ(controller_->GetRowset(path, nullptr, rowset.put()), S_OK);
        return rowset;
    }
    LONG stateOf(sa::IPQXRowset* rowset, LONG k)
    {
        LONG state = -1;
        EXPECT_EQ(internal()->GetBatchState(rowset, k, &state), S_OK);
        return state;
    }
    // Every batch's state, joined: "1,0,0,2".
    std::string statesOf(sa::IPQXRowset* rowset)
    {
        std::string text;
        for (LONG k = 0, count = batchCount(rowset); k < count; ++k) {
            text += (k > 0 ? "," : "") + std::to_string(stateOf(rowset, k));
        }
        return text;
    }
    ComPtr<IPQXRowsetControllerInternal> internal()
    {
        return testsupport::query<IPQXRowsetControllerInternal>(controller_);
    }
    // The sends of 108 from the log: their calls, in order.
    std::vector<AgentCall> sends108() const
    {
        std::vector<AgentCall> sends;
        for (const AgentCall& call : agent_->calls()) {
            if (call.isSend() && call.id == 108) {
                sends.push_back(call);
            }
        }
        return sends;
    }
    // A send's argument as text ("" when absent).
    static std::string argument(const AgentCall& call, std::string_view name)
    {
        const platform::reportserver::RequestValue* value = call.argument(name);
        return value != nullptr ? value->describe() : "";
    }

    RowsetClasses classes_;
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    std::unique_ptr<FakeRowsetServer> server_;
    ComPtr<IPQXRowsetController> controller_ =
        testsupport::makeObject<tolvark::CSARowsetController, IPQXRowsetController>();
    ComPtr<sa::IPQXDataDefinition> definition_;
    ComPtr<IServiceProvider> site_ = testsupport::HostSite::make(0);
    ComPtr<testsupport::RecordingSink> sink_ = testsupport::makeSink(DIID__IPQXRowsetControllerEvents);
    DWORD cookie_ = 0;
};

}  // namespace rowsettest
