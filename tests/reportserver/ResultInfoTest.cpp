// Tests of ResultInfo as its clients meet it: registered from the real library into the test's
// registry file, created by CLSID, read and written through all of its interfaces.
#include "platform/reportserver/ResultInfoInterfaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Registry.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tests/reportserver/ReportServerTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::callEntryPoint;
using platform::reportserver::test::reportServerLibrary;

// Spelled out by hand rather than built from CLSID_ResultInfo. The registration test reads the
// registry through this text and creates the class through the constant, so the two must name the
// same class.
const std::string clsidKey = "HKEY_CLASSES_ROOT\\CLSID\\{DD2F2151-6244-41C5-B040-D4733763D24F}";

// A failed query comes back as the text "<missing>", so an absent key or value shows up as a
// readable mismatch in the caller's EXPECT_EQ.
std::string registryText(const std::string& key, const std::string& name = "")
{
    com::registry::RegistryValue value;
    if (com::registry::defaultRegistry().queryValue(key, name, value) != com::registry::RegistryError::Ok) {
        return "<missing>";
    }
    return value.text;
}

// The class must be registered by now, because CoCreateInstance finds it by CLSID. A failed
// creation is recorded with EXPECT_EQ, which lets the test run on, so callers check the returned
// pointer before they use it.
ComPtr<IPQXResultInfo> createResultInfo()
{
    ComPtr<IPQXResultInfo> result;
    EXPECT_EQ(CoCreateInstance(CLSID_ResultInfo, nullptr, CLSCTX_INPROC_SERVER, IPQXResultInfo::iid, result.putVoid()),
              S_OK);
    return result;
}

// Taking the getter as a pointer to member lets one helper read Source, Description and
// SourceFile. The local ComBstr receives the BSTR, and its text is copied out before it is
// destroyed, so the caller holds a string of its own.
std::u16string textOf(HRESULT (IPQXResultInfo::*getter)(BSTR*), IPQXResultInfo& result)
{
    ComBstr text;
    EXPECT_EQ((result.*getter)(text.receive()), S_OK);
    return text.toU16String();
}

// COM promises a stable pointer for one object only when IUnknown is asked for; its other
// interface pointers may differ from each other. Tests of "the same object" therefore compare the
// results of this query. The object must not be null, as it is called directly.
ComPtr<IUnknown> identityOf(IUnknown* object)
{
    ComPtr<IUnknown> identity;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, identity.putVoid()), S_OK);
    return identity;
}

// Uses plain TEST and not the fixture, because it has to make the register and unregister calls
// itself and look at the registry after each one.
TEST(ResultInfoRegistrationTest, RegisteringMakesTheClassCreatableByClsidAndProgIdAndUnregisteringRemovesIt)
{
    ASSERT_EQ(callEntryPoint("DllRegisterServer"), S_OK);
    // The server path is expected in canonical form, so the library's path is resolved the same
    // way before comparing. A relative path or a symbolic link in reportServerLibrary then makes
    // no difference.
    EXPECT_EQ(registryText(clsidKey + "\\InprocServer32"), std::filesystem::canonical(reportServerLibrary).string());
    // "Both" lets single-threaded and multithreaded apartments alike create the object directly,
    // without a proxy.
    EXPECT_EQ(registryText(clsidKey + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(registryText(clsidKey + "\\ProgID"), "ReportServer.ResultInfo");
    CLSID fromProgId{};
    EXPECT_EQ(CLSIDFromProgID(u"ReportServer.ResultInfo", &fromProgId), S_OK);
    EXPECT_EQ(fromProgId, CLSID_ResultInfo);
    // The temporary pointer releases its object at the end of this statement, so the test holds no
    // result when it unregisters the library below.
    EXPECT_TRUE(createResultInfo());

    ASSERT_EQ(callEntryPoint("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(com::registry::defaultRegistry().keyExists(clsidKey));
    ComPtr<IPQXResultInfo> result;
    // Calls CoCreateInstance itself because createResultInfo expects S_OK, and here the failure is
    // the right outcome.
    EXPECT_EQ(CoCreateInstance(CLSID_ResultInfo, nullptr, CLSCTX_INPROC_SERVER, IPQXResultInfo::iid, result.putVoid()),
              REGDB_E_CLASSNOTREG);
}

// Each test gets a freshly registered library and one new result. SetUp registers before it
// creates, and TearDown releases before it unregisters. Tests may set result_ to null themselves
// to watch the library's object count drop.
class ResultInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with a null
        // result_. TearDown still runs.
        ASSERT_EQ(callEntryPoint("DllRegisterServer"), S_OK);
        result_ = createResultInfo();
        ASSERT_TRUE(result_);
    }
    void TearDown() override
    {
        // Clearing a pointer that a test has already cleared does nothing, so this works after the
        // tests that release the result early.
        result_ = nullptr;
        EXPECT_EQ(callEntryPoint("DllUnregisterServer"), S_OK);
    }

    ComPtr<IPQXResultInfo> result_;
};

TEST_F(ResultInfoTest, ANewResultIsEmpty)
{
    // Starts from a failure code, and the line below from -1, so that a getter that returns S_OK
    // without writing its value is caught.
    HRESULT hr = E_FAIL;
    EXPECT_EQ(result_->get_HResult(&hr), S_OK);
    EXPECT_EQ(hr, S_OK);
    LONG line = -1;
    EXPECT_EQ(result_->get_Line(&line), S_OK);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Source, *result_), u"");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result_), u"");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result_), u"");
    ComPtr<IPQXResultInfo> inner;
    EXPECT_EQ(result_->get_InnerResultInfo(inner.put()), S_OK);
    EXPECT_FALSE(inner);
}

TEST_F(ResultInfoTest, PropertiesKeepWhatIsPut)
{
    const ComBstr source(u"libtolvark.so");
    // The length is given because a plain literal would end at the NUL and leave "bad". Three
    // characters, the NUL and the five of "table" make 9.
    const ComBstr description(std::u16string_view(u"bad\0table", 9));  // embedded NUL survives
    const ComBstr sourceFile(u"reportsource");
    ComPtr<IPQXResultInfo> inner = createResultInfo();
    ASSERT_TRUE(inner);

    EXPECT_EQ(result_->put_HResult(E_INVALIDARG), S_OK);
    EXPECT_EQ(result_->put_Source(source.get()), S_OK);
    EXPECT_EQ(result_->put_Description(description.get()), S_OK);
    EXPECT_EQ(result_->put_SourceFile(sourceFile.get()), S_OK);
    // A negative line is stored as it is, neither refused nor raised to 0.
    EXPECT_EQ(result_->put_Line(-1), S_OK);
    EXPECT_EQ(result_->put_InnerResultInfo(inner.get()), S_OK);

    HRESULT hr = S_OK;
    EXPECT_EQ(result_->get_HResult(&hr), S_OK);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Source, *result_), u"libtolvark.so");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result_), std::u16string(u"bad\0table", 9));
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result_), u"reportsource");
    LONG line = 0;
    EXPECT_EQ(result_->get_Line(&line), S_OK);
    EXPECT_EQ(line, -1);
    ComPtr<IPQXResultInfo> readInner;
    EXPECT_EQ(result_->get_InnerResultInfo(readInner.put()), S_OK);
    // Compares the pointers themselves: the getter hands back the inner result that was put, not a
    // copy of it.
    EXPECT_EQ(readInner, inner);

    // Null is a valid argument here and removes the inner result, unlike the E_INVALIDARG given
    // for a result that leads back to this one.
    EXPECT_EQ(result_->put_InnerResultInfo(nullptr), S_OK);
    EXPECT_EQ(result_->get_InnerResultInfo(readInner.put()), S_OK);
    EXPECT_FALSE(readInner);
}

TEST_F(ResultInfoTest, ErrorInfoFacesAreTheSameObjectWithTheSameFields)
{
    const auto read = result_.as<IErrorInfo>(IID_IErrorInfo);
    const auto create = result_.as<ICreateErrorInfo>(IID_ICreateErrorInfo);
    const auto support = result_.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    const auto dispatch = result_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(read && create && support && dispatch);
    // Taken once from the result's own interface, then compared with the identity reached from
    // each of the other four.
    const ComPtr<IUnknown> identity = identityOf(result_.get());
    EXPECT_EQ(identityOf(read.get()), identity);
    EXPECT_EQ(identityOf(create.get()), identity);
    EXPECT_EQ(identityOf(support.get()), identity);
    EXPECT_EQ(identityOf(dispatch.get()), identity);

    constexpr GUID someGuid = platform::com::guid("{0B7E5C1D-2A44-4F0E-9D31-6E8A5F2C7B90}");
    // The setters of ICreateErrorInfo take a non-const LPOLESTR, so the texts live in strings
    // whose data() is writable. They are plain NUL-terminated texts, not BSTRs.
    std::u16string description = u"Disk full";
    std::u16string source = u"Jet";
    std::u16string helpFile = u"jet.hlp";
    EXPECT_EQ(create->SetDescription(description.data()), S_OK);
    EXPECT_EQ(create->SetSource(source.data()), S_OK);
    EXPECT_EQ(create->SetGUID(someGuid), S_OK);
    EXPECT_EQ(create->SetHelpFile(helpFile.data()), S_OK);
    EXPECT_EQ(create->SetHelpContext(17), S_OK);

    // What was written through ICreateErrorInfo is read through the result's own interface. The
    // put_Description below goes the other way, with GetDescription reading it, so both sides must
    // use one stored field.
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result_), u"Disk full");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Source, *result_), u"Jet");
    ComBstr text;
    EXPECT_EQ(read->GetHelpFile(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"jet.hlp");
    const ComBstr newDescription(u"Disk really full");
    EXPECT_EQ(result_->put_Description(newDescription.get()), S_OK);
    EXPECT_EQ(read->GetDescription(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"Disk really full");
    GUID guid{};
    EXPECT_EQ(read->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, someGuid);
    DWORD context = 0;
    EXPECT_EQ(read->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 17u);

    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXResultInfo::iid), S_OK);
    // S_FALSE is a success code, so SUCCEEDED could not tell this answer from the one above. The
    // exact value has to be compared.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IErrorInfo), S_FALSE);
}

TEST_F(ResultInfoTest, LateBoundClientsReadAndWriteTheProperties)
{
    const auto dispatch = result_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    // Written in lower case on purpose: the name must be found whatever its case, as late-bound
    // clients expect.
    std::u16string name = u"description";
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);

    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    ComBstr text(u"The table is not valid.");
    // The VARIANT only borrows the BSTR, which text still owns. It must not be passed to
    // VariantClear, or the string would be freed twice.
    value.bstrVal = text.get();
    EXPECT_EQ(platform::com::invoke(dispatch.get(), id, DISPATCH_PROPERTYPUT, {&value, 1}, nullptr), S_OK);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result_), u"The table is not valid.");

    // Put through the interface and read back through IDispatch, the reverse of the description
    // above. The LONG arrives as VT_I4.
    EXPECT_EQ(result_->put_Line(311), S_OK);
    std::u16string lineName = u"Line";
    names[0] = lineName.data();
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    VARIANT line;
    VariantInit(&line);
    EXPECT_EQ(platform::com::invoke(dispatch.get(), id, DISPATCH_PROPERTYGET, {}, &line), S_OK);
    EXPECT_EQ(line.vt, VT_I4);
    EXPECT_EQ(line.lVal, 311);
    VariantClear(&line);
}

// Results hold their inner result by reference count, so a closed chain would never reach zero.
// put_InnerResultInfo has to follow the offered result's chain and refuse it when the chain
// arrives back at the object being written.
TEST_F(ResultInfoTest, AnInnerResultLeadingBackToTheResultIsRefusedSoNoResultKeepsItselfAlive)
{
    ComPtr<IPQXResultInfo> middle = createResultInfo();
    ComPtr<IPQXResultInfo> innermost = createResultInfo();
    ASSERT_TRUE(middle && innermost);
    EXPECT_EQ(result_->put_InnerResultInfo(result_.get()), E_INVALIDARG);
    ASSERT_EQ(result_->put_InnerResultInfo(middle.get()), S_OK);
    ASSERT_EQ(middle->put_InnerResultInfo(innermost.get()), S_OK);
    // The chain is now result_, middle, innermost. Accepting result_ here would close a loop of
    // three; accepting middle on the next line would close a loop of two that leaves result_
    // outside.
    EXPECT_EQ(innermost->put_InnerResultInfo(result_.get()), E_INVALIDARG);
    EXPECT_EQ(innermost->put_InnerResultInfo(middle.get()), E_INVALIDARG);

    ComPtr<IPQXResultInfo> inner;
    EXPECT_EQ(innermost->get_InnerResultInfo(inner.put()), S_OK);
    EXPECT_FALSE(inner) << "a refused inner result is not kept";
    // With the test's three pointers dropped, only references inside the chain could keep a result
    // alive. S_OK from DllCanUnloadNow then shows that none did.
    result_ = nullptr;
    middle = nullptr;
    innermost = nullptr;
    EXPECT_EQ(callEntryPoint("DllCanUnloadNow"), S_OK) << "every result of the chain was freed";
}

TEST_F(ResultInfoTest, TheReplyObjectIsHeldAsGivenReplacedAndCleared)
{
    ComPtr<IUnknown> reply;
    EXPECT_EQ(result_->get_ReplyObject(reply.put()), S_OK);
    EXPECT_FALSE(reply) << "a new result has no reply";
    EXPECT_EQ(result_->get_ReplyObject(nullptr), E_POINTER);

    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    // Two different classes, both held as plain IUnknown: the property takes an object of whatever
    // class, and the two replies can be told apart after the replacement.
    ASSERT_EQ(CoCreateInstance(CLSID_GroupPath, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, first.putVoid()), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_PropertyBag, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, second.putVoid()), S_OK);
    ASSERT_EQ(result_->put_ReplyObject(first.get()), S_OK);
    EXPECT_EQ(result_->get_ReplyObject(reply.put()), S_OK);
    EXPECT_EQ(identityOf(reply.get()), identityOf(first.get())) << "the very object, not a copy";

    ASSERT_EQ(result_->put_ReplyObject(second.get()), S_OK);
    EXPECT_EQ(result_->get_ReplyObject(reply.put()), S_OK);
    EXPECT_EQ(identityOf(reply.get()), identityOf(second.get()));

    // Null clears the reply and is not an error, whereas a null out pointer to the getter gives
    // E_POINTER.
    ASSERT_EQ(result_->put_ReplyObject(nullptr), S_OK);
    EXPECT_EQ(result_->get_ReplyObject(reply.put()), S_OK);
    EXPECT_FALSE(reply);

    // The status travels beside the reply: a positive one is kept as it is.
    EXPECT_EQ(result_->put_HResult(1), S_OK);
    HRESULT status = S_OK;
    EXPECT_EQ(result_->get_HResult(&status), S_OK);
    EXPECT_EQ(status, 1);
}

TEST_F(ResultInfoTest, LateBoundClientsSetAndReadTheReplyObjectAndItGoesWithTheResult)
{
    auto dispatch = result_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    std::u16string name = u"ReplyObject";
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 7) << "numbered after the result's earlier properties";

    ComPtr<IDispatch> reply;
    ASSERT_EQ(CoCreateInstance(CLSID_GroupPath, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reply.putVoid()), S_OK);
    // Script clients use PROPERTYPUTREF for an object assignment with Set and PROPERTYPUT for a
    // plain one, so both have to reach the same setter.
    for (const WORD put : {WORD{DISPATCH_PROPERTYPUTREF}, WORD{DISPATCH_PROPERTYPUT}}) {
        // Cleared in each round, so the second put cannot pass on the reply left by the first.
        ASSERT_EQ(result_->put_ReplyObject(nullptr), S_OK);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_DISPATCH;
        // The pointer is lent without AddRef, so value is never cleared. The VARIANT named read
        // owns a reference and must be cleared, or the unload check at the end would fail.
        value.pdispVal = reply.get();
        EXPECT_EQ(platform::com::invoke(dispatch.get(), id, put, {&value, 1}, nullptr), S_OK);
        VARIANT read;
        VariantInit(&read);
        EXPECT_EQ(platform::com::invoke(dispatch.get(), id, DISPATCH_PROPERTYGET, {}, &read), S_OK);
        // A VT_DISPATCH goes in but VT_UNKNOWN comes out, so the objects are compared by identity
        // and not by pointer.
        EXPECT_EQ(read.vt, VT_UNKNOWN);
        EXPECT_EQ(identityOf(read.punkVal), identityOf(reply.get()));
        VariantClear(&read);
    }

    reply = nullptr;
    // This is a second reference to the result itself. Left in place, it would keep both the
    // result and its reply alive after result_ is cleared.
    dispatch = nullptr;
    EXPECT_EQ(callEntryPoint("DllCanUnloadNow"), S_FALSE);
    result_ = nullptr;
    EXPECT_EQ(callEntryPoint("DllCanUnloadNow"), S_OK) << "the reply was released with its result";
}

TEST_F(ResultInfoTest, TheLibraryCanUnloadOnlyWhenNoObjectLives)
{
    // The result made in SetUp is the live object that blocks unloading here.
    EXPECT_EQ(callEntryPoint("DllCanUnloadNow"), S_FALSE);
    result_ = nullptr;
    EXPECT_EQ(callEntryPoint("DllCanUnloadNow"), S_OK);
}

}  // namespace
