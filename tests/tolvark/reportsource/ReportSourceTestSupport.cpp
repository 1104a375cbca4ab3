// The report source tests' fixture and builders (see ReportSourceTestSupport.h).
#include "tests/tolvark/reportsource/ReportSourceTestSupport.h"

#include <cstring>

#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/SafeArray.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/RecordSearchResultInterfaces.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "tolvark/TolvarkClasses.h"

namespace reportsourcetest {

namespace {

// The class object of one of the library's own classes, made from its object-map creator.
class CreatorFactory final : public platform::com::ComObject<CreatorFactory, IClassFactory> {
public:
    explicit CreatorFactory(platform::com::CreateInstanceFunction create) : create_(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override { return create_(outer, riid, ppv); }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    platform::com::CreateInstanceFunction create_;
};

// What the report source makes by CLSID from the report server's library.
const CLSID serverClasses[] = {
    CLSID_FetchReportViewingRequest,
    CLSID_FetchReportPartRequest,
    CLSID_SearchReportRecordRequest,
    CLSID_ElementRequest,
    CLSID_PropertyBag,
    CLSID_GroupPath,
    CLSID_ReportPartIDs,
    CLSID_ReportPartID,
    CLSID_Filter,
    CLSID_ByteArray,
    CLSID_DataDefinition,
    CLSID_Alerts,
    CLSID_Alert,
    CLSID_RecordSearchResult,
    CLSID_ReportOptions,
    CLSID_ParameterField,
    CLSID_Values,
    CLSID_Fields,
    CLSID_Field,
    CLSID_ConnectionInfos,
    CLSID_ConnectionInfo,
};

}  // namespace

std::string narrow(std::u16string_view text)
{
    return ComBstr(text).toUtf8();
}

ComPtr<IPQXByteArray> byteArray(std::string_view bytes)
{
    ComPtr<IPQXByteArray> array = make<IPQXByteArray>(CLSID_ByteArray);
    SAFEARRAY* data = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* raw = nullptr;
    EXPECT_EQ(SafeArrayAccessData(data, &raw), S_OK);
    if (!bytes.empty()) {
        std::memcpy(raw, bytes.data(), bytes.size());
    }
    SafeArrayUnaccessData(data);
    VARIANT value;
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = data;
    if (array) {
        EXPECT_EQ(array->put_Bytes(value), S_OK);  // takes a copy
    }
    SafeArrayDestroy(data);
    return array;
}

ComPtr<IPQXResultInfo> bytesReply(std::string_view bytes)
{
    return FakeRemoteAgent::makeResult(S_OK, byteArray(bytes).get());
}

ComPtr<sa::IPQXPropertyBag> bag(std::initializer_list<std::pair<std::u16string_view, ComVariant>> values)
{
    ComPtr<sa::IPQXPropertyBag> made = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    for (const auto& [name, value] : values) {
        EXPECT_EQ(made->put_Value(ComBstr(name).get(), value.get()), S_OK);
    }
    return made;
}

ComPtr<sa::IPQXGroupPath> groupPath(std::initializer_list<LONG> levels)
{
    ComPtr<sa::IPQXGroupPath> path = make<sa::IPQXGroupPath>(CLSID_GroupPath);
    for (const LONG level : levels) {
        EXPECT_EQ(path->Add(ComVariant(static_cast<std::int32_t>(level)).get()), S_OK);
    }
    return path;
}

ComPtr<sa::IPQXParameterField> parameterField(std::u16string_view reportName, std::u16string_view name,
                                              std::initializer_list<LONG> values)
{
    ComPtr<sa::IPQXParameterField> field = make<sa::IPQXParameterField>(CLSID_ParameterField);
    ComPtr<sa::IPQXValues> current = make<sa::IPQXValues>(CLSID_Values);
    for (const LONG value : values) {
        EXPECT_EQ(current->Add(ComVariant(static_cast<std::int32_t>(value)).get()), S_OK);
    }
    EXPECT_EQ(field->put_ReportName(ComBstr(reportName).get()), S_OK);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(field->put_CurrentValues(current.get()), S_OK);
    return field;
}

ComPtr<sa::IPQXFields> fieldsOf(std::initializer_list<ComPtr<sa::IPQXParameterField>> fields)
{
    ComPtr<sa::IPQXFields> collection = make<sa::IPQXFields>(CLSID_Fields);
    for (const auto& field : fields) {
        EXPECT_EQ(collection->Add(field.get()), S_OK);
    }
    return collection;
}

ComPtr<sa::IPQXDataDefinition> definitionWithFilter(const char16_t* formula)
{
    ComPtr<sa::IPQXDataDefinition> definition = make<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    if (formula != nullptr) {
        ComPtr<sa::IPQXFilter> filter = make<sa::IPQXFilter>(CLSID_Filter);
        EXPECT_EQ(filter->put_FormulaText(ComBstr(formula).get()), S_OK);
        EXPECT_EQ(definition->put_RecordFilter(filter.get()), S_OK);
    }
    return definition;
}

std::string bytesIn(const VARIANT& value)
{
    EXPECT_EQ(value.vt, VT_ARRAY | VT_UI1);
    if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr) {
        return {};
    }
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(value.parray, &data), S_OK);
    std::string text(static_cast<const char*>(data), static_cast<std::size_t>(upper - lower + 1));
    SafeArrayUnaccessData(value.parray);
    return text;
}

std::string textOf(IUnknown* object)
{
    if (object == nullptr) {
        return {};
    }
    ComPtr<IDispatch> dispatch;
    if (FAILED(object->QueryInterface(IID_IDispatch, dispatch.putVoid()))) {
        return {};
    }
    OLECHAR name[] = u"Text";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
        return {};
    }
    DISPPARAMS none{};
    ComVariant text;
    if (FAILED(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, text.receive(), nullptr, nullptr)) ||
        text.type() != VT_BSTR) {
        return {};
    }
    return narrow(platform::com::bstrView(text.get().bstrVal));
}

void ReportSourceTest::SetUp()
{
    ErrorTest::SetUp();
    tolvark::registerXmlClasses();
    classes_.emplace();
    for (const CLSID& clsid : serverClasses) {
        ASSERT_TRUE(classes_->addFrom(REPORTSERVER_LIBRARY, clsid));
    }
    for (const auto& entry : tolvark::objectMapEntries()) {
        if (entry.create == nullptr) {
            continue;
        }
        ComPtr<IUnknown> classObject;
        ASSERT_EQ(CreatorFactory::Create(nullptr, IID_IUnknown, classObject.putVoid(), entry.create), S_OK);
        ASSERT_TRUE(classes_->add(entry.registration.clsid, classObject));
    }

    agent_ = FakeRemoteAgent::create();
    ASSERT_TRUE(agent_);
    source_ = make<IPQXReportSource>(CLSID_ReportSource);
    ASSERT_TRUE(source_);
    internal_ = source_.as<IPQXReportSourceInternal>(IPQXReportSourceInternal::iid);
    ASSERT_TRUE(internal_);
    ASSERT_EQ(internal_->put_RemoteAgent(agent_->asAgent()), S_OK);
    fakes_ = tolvark::test::FakeControllers::make();
}

void ReportSourceTest::TearDown()
{
    source_ = nullptr;
    internal_ = nullptr;
    fakes_ = {};
    agent_ = nullptr;
    classes_.reset();
    ErrorTest::TearDown();
}

void ReportSourceTest::handOverControllers()
{
    ASSERT_EQ(internal_->put_DatabaseController(fakes_.database.get()), S_OK);
    ASSERT_EQ(internal_->put_DataDefController(fakes_.dataDef.get()), S_OK);
    ASSERT_EQ(internal_->put_RowsetController(fakes_.rowset.get()), S_OK);
}

AgentCall ReportSourceTest::lastSend() const
{
    const std::vector<AgentCall> calls = agent_->calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->operation == AgentOperation::ExecuteRequest) {
            return *it;
        }
    }
    ADD_FAILURE() << "nothing was sent";
    return {};
}

ComPtr<IPQXResultInfo> ReportSourceTest::publishedError()
{
    return sa_error::test::resultOf(sa_error::test::takeThreadError().get());
}

}  // namespace reportsourcetest
