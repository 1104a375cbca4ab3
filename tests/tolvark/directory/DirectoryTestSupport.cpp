// The directory manager tests' shared helpers and fixture.
#include "tests/tolvark/directory/DirectoryTestSupport.h"

#include <cstdio>

#include "platform/com/Activation.h"
#include "platform/com/ErrorInfo.h"

namespace directorytest {

// A null result gives "failed:none", so a failure without a result object still reads differently
// from one whose status is zero, "failed:0x00000000".
std::string statusText(IPQXResultInfo* result)
{
    if (result == nullptr) {
        return "failed:none";
    }
    HRESULT status = S_OK;
    EXPECT_EQ(result->get_HResult(&status), S_OK);
    char text[32];
    // The cast makes the signed HRESULT fit %X, and the width pads to eight digits: E_FAIL gives
    // "failed:0x80004005", 17 characters plus the terminator, well inside the buffer.
    std::snprintf(text, sizeof text, "failed:0x%08X", static_cast<unsigned>(status));
    return text;
}

HRESULT ItemSink::OnDirectoryItemsFetched(sa::IPQXConnectionDirectoryItems* items)
{
    // Stored before the log entry, so a test that wakes from log.waitFor already finds the items
    // here.
    lastItems = ComPtr<sa::IPQXConnectionDirectoryItems>(items);
    log.add("fetched:" + std::to_string(countOf(items)));
    // Runs on the delivering thread after the log has dropped its lock, so a callback that blocks
    // holds up this delivery but not a test reading the log.
    if (afterFetched) {
        afterFetched();
    }
    return S_OK;
}

HRESULT ItemSink::OnDirectoryItemsFetchingFailed(IPQXResultInfo* result)
{
    log.add(statusText(result));
    return S_OK;
}

HRESULT PropertiesSink::OnItemPropertiesFetched(SAFEARRAY* values)
{
    std::string text = "values:";
    const Texts texts = valueTexts(values);
    for (std::size_t index = 0; index < texts.size(); ++index) {
        // The separator goes before each value but the first: "a", an empty value and "b" give
        // "values:a|<empty>|b", while a null or empty array gives just "values:".
        text += (index > 0 ? "|" : "") + texts[index];
    }
    log.add(text);
    return S_OK;
}

HRESULT PropertiesSink::OnItemPropertiesFetchingFailed(IPQXResultInfo* result)
{
    log.add(statusText(result));
    return S_OK;
}

Texts valueTexts(SAFEARRAY* values)
{
    Texts texts;
    if (values == nullptr) {
        return texts;
    }
    LONG lower = 0;
    // Starting below lower means the loop runs zero times if the bounds cannot be read, as it does
    // for an empty array, whose upper bound is one less than its lower.
    LONG upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(values, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(values, 1, &upper), S_OK);
    for (LONG index = lower; index <= upper; ++index) {
        ComVariant value;
        EXPECT_EQ(SafeArrayGetElement(values, &index, value.receive()), S_OK);
        if (value.get().vt == VT_EMPTY) {
            texts.push_back("<empty>");
        } else if (value.get().vt == VT_BSTR) {
            texts.push_back(ComBstr(platform::com::bstrView(value.get().bstrVal)).toUtf8());
        } else {
            // Other types still take a place, so each text keeps the position of its element.
            texts.push_back("?");
        }
    }
    return texts;
}

std::string nameOf(IUnknown* item)
{
    const auto typed = testsupport::query<sa::IPQXConnectionDirectoryItem>(item);
    ComBstr name;
    if (typed) {
        EXPECT_EQ(typed->get_Name(name.receive()), S_OK);
    }
    return name.toUtf8();
}

// Tries the item collection first, then the fields. An object that is neither gives -1, which
// stays distinct from the 0 of an empty collection.
LONG countOf(IUnknown* collection)
{
    LONG count = -1;
    if (const auto items = testsupport::query<sa::IPQXConnectionDirectoryItems>(collection)) {
        EXPECT_EQ(items->get_Count(&count), S_OK);
    } else if (const auto fields = testsupport::query<sa::IPQXDirectoryFields>(collection)) {
        EXPECT_EQ(fields->get_Count(&count), S_OK);
    }
    return count;
}

ComPtr<sa::IPQXConnectionDirectoryItem> itemAt(IUnknown* items, LONG index)
{
    ComPtr<sa::IPQXConnectionDirectoryItem> item;
    const auto typed = testsupport::query<sa::IPQXConnectionDirectoryItems>(items);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; a wrong type is recorded and the caller gets a null pointer.
    EXPECT_TRUE(typed);
    if (typed) {
        EXPECT_EQ(typed->get_Item(index, item.put()), S_OK);
    }
    return item;
}

ComVariant namesVariant(std::initializer_list<const char16_t*> names)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    LONG index = 0;
    for (const char16_t* name : names) {
        ComBstr text(name);
        // SafeArrayPutElement stores its own copy of the BSTR, so text can free its string at the
        // end of each pass.
        EXPECT_EQ(SafeArrayPutElement(array, &index, text.get()), S_OK);
        ++index;
    }
    ComVariant variant;
    VARIANT* slot = variant.receive();
    // The VARIANT takes over the array here, so this function does not destroy it.
    slot->vt = VT_ARRAY | VT_BSTR;
    slot->parray = array;
    return variant;
}

std::string takeErrorText()
{
    const ComPtr<IErrorInfo> error = sa_error::test::takeThreadError();
    if (!error) {
        return "";
    }
    ComBstr description;
    error->GetDescription(description.receive());
    return description.toUtf8();
}

void DirectoryManagerTest::SetUp()
{
    ErrorTest::SetUp();
    ASSERT_TRUE(agent_);
    ASSERT_TRUE(manager_);
    // Connected before any test calls initialize or openManager, so events fired during those
    // calls are recorded too.
    cookie_ = testsupport::advise(manager_.get(), DIID__IPQXConnectionDirManagerEvents, events_.get());
}

void DirectoryManagerTest::TearDown()
{
    // Zero means the sink was never connected, as when an assertion in SetUp returned early;
    // TearDown still runs then.
    if (cookie_ != 0) {
        testsupport::unadvise(manager_.get(), DIID__IPQXConnectionDirManagerEvents, cookie_);
    }
    // The agent is released before the wait, and the fixture's manager reference is dropped only
    // after it. A timeout is recorded without stopping the rest of the teardown.
    agent_->releaseAll();
    EXPECT_TRUE(agent_->waitForDeliveries(waitLimit));
    manager_.reset();
    ErrorTest::TearDown();
}

void DirectoryManagerTest::initialize()
{
    ComPtr<ISOrvexServiceContext> context;
    ASSERT_EQ(CoCreateInstance(CLSID_ServiceContext, nullptr, CLSCTX_INPROC_SERVER, ISOrvexServiceContext::iid,
                               context.putVoid()),
              S_OK);
    // Agent and locale are set before Initialize is handed the context.
    ASSERT_EQ(context->put_RemoteAgent(agent_->asAgent()), S_OK);
    ASSERT_EQ(context->put_LocaleID(1033), S_OK);
    const auto service = testsupport::query<ISOrvexAppService>(manager_);
    ASSERT_TRUE(service);
    ASSERT_EQ(service->Initialize(context.get()), S_OK);
}

void DirectoryManagerTest::openManager()
{
    initialize();
    ASSERT_EQ(manager_->Open(qxDirectoryItemFolder | qxDirectoryItemConnection, 0), S_OK);
}

// Keeps the order of the recorded calls and any repeats, so an event fired twice appears twice.
std::vector<DISPID> DirectoryManagerTest::firedEvents() const
{
    std::vector<DISPID> fired;
    for (const testsupport::SinkCall& call : events_->calls()) {
        fired.push_back(call.dispId);
    }
    return fired;
}

}  // namespace directorytest
