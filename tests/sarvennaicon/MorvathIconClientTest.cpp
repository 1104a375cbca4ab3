// The icon library as a client sees it: registered with regsvr into a temporary registry, created
// by CLSID and ProgID, pictures fetched through the vtable and through IDispatch, errors read back
// through the thread's error information, and unregistered again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Picture.h"
#include "platform/com/Registry.h"
#include "platform/com/TaskMemory.h"
#include "sarvennaicon/IconSet.h"
#include "sarvennaicon/MorvathIcon.h"
#include "tests/platform/com/FailingAllocation.h"
#include "tests/support/ComClient.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

int regsvr(std::vector<std::string> args)
{
    args.insert(args.begin(), REGSVR_PROGRAM);
    return testsupport::runProgram(std::move(args));
}

// One registry file for the whole program: the process store is opened once, on first use.
class MorvathIconClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registry().emplace("morvath");
        ASSERT_TRUE(registry()->isValid());
        ASSERT_EQ(regsvr({SARVENNAICON_LIBRARY}), 0);
    }
    static void TearDownTestSuite() { registry().reset(); }
    static std::optional<testsupport::TemporaryRegistry>& registry()
    {
        static std::optional<testsupport::TemporaryRegistry> registry;
        return registry;
    }
    static const std::filesystem::path& folder() { return registry()->folder(); }

    static ComPtr<_MorvathIcon> create()
    {
        ComPtr<_MorvathIcon> icon;
        EXPECT_EQ(CoCreateInstance(CLSID_MorvathIcon, nullptr, CLSCTX_INPROC_SERVER, _MorvathIcon::iid, icon.putVoid()),
                  S_OK);
        return icon;
    }
};

TEST_F(MorvathIconClientTest, CreatedByClsidAndByProgId)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"SarvennaIcon.MorvathIcon", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MorvathIcon);
    char16_t* progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_MorvathIcon, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"SarvennaIcon.MorvathIcon");
    CoTaskMemFree(progId);

    ComPtr<_MorvathIcon> byClsid = create();
    ComPtr<IDispatch> byProgId;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, byProgId.putVoid()), S_OK);
    ASSERT_TRUE(byClsid);
    EXPECT_NE(static_cast<void*>(byClsid.get()), static_cast<void*>(byProgId.get())) << "two objects";

    ComPtr<ISupportErrorInfo> support = byClsid.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(_MorvathIcon::iid), S_OK);
}

TEST_F(MorvathIconClientTest, TheSameNumberGivesTheSamePicture)
{
    ComPtr<_MorvathIcon> icon = create();
    ComPtr<IPictureDisp> first;
    ComPtr<IPictureDisp> again;
    ComPtr<IPictureDisp> other;
    ASSERT_EQ(icon->GetIcon(1, first.put()), S_OK);
    ASSERT_EQ(icon->GetIcon(1, again.put()), S_OK);
    ASSERT_EQ(icon->GetIcon(111, other.put()), S_OK);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Another object of the class hands out the same picture too: the set belongs to the library.
    ComPtr<IPictureDisp> fromAnother;
    ASSERT_EQ(create()->GetIcon(1, fromAnother.put()), S_OK);
    EXPECT_EQ(first, fromAnother);

    ComPtr<IPicture> picture = first.as<IPicture>(IID_IPicture);
    ASSERT_TRUE(picture);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    ASSERT_EQ(picture->get_Width(&width), S_OK);
    ASSERT_EQ(picture->get_Height(&height), S_OK);
    EXPECT_EQ(width, 847) << "32 pixels at 96 dpi";
    EXPECT_EQ(height, 847);
}

TEST_F(MorvathIconClientTest, AnIndexOutsideTheSetFailsWithErrorInformationAndNoPicture)
{
    ComPtr<_MorvathIcon> icon = create();
    for (short index : {short(0), short(112), short(-1)}) {
        SCOPED_TRACE(index);
        IPictureDisp* picture = reinterpret_cast<IPictureDisp*>(0x1);
        EXPECT_EQ(icon->GetIcon(index, &picture), DISP_E_BADINDEX);
        EXPECT_EQ(picture, nullptr);
        ComPtr<IErrorInfo> error;
        ASSERT_EQ(GetErrorInfo(0, error.put()), S_OK);
        ComBstr description;
        ASSERT_EQ(error->GetDescription(description.receive()), S_OK);
        EXPECT_NE(description.toUtf8().find("out of range"), std::string::npos) << description.toUtf8();
        GUID guid{};
        ASSERT_EQ(error->GetGUID(&guid), S_OK);
        EXPECT_EQ(guid, _MorvathIcon::iid);
    }
    EXPECT_EQ(icon->GetIcon(1, nullptr), E_POINTER);
}

TEST_F(MorvathIconClientTest, GetIconThroughInvokeCoercesTheIndex)
{
    ComPtr<IDispatch> dispatch = create().as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    LPOLESTR name = const_cast<LPOLESTR>(u"geticon");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id), S_OK);
    EXPECT_EQ(id, DISPID_MorvathIcon_GetIcon);

    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 1;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(platform::com::invoke(dispatch.get(), id, DISPATCH_METHOD, {&index, 1}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ComPtr<IPictureDisp> direct;
    ASSERT_EQ(create()->GetIcon(1, direct.put()), S_OK);
    EXPECT_EQ(static_cast<void*>(result.pdispVal), static_cast<void*>(direct.get()));
    VariantClear(&result);

    index.lVal = 70000;  // does not fit the 16-bit index
    UINT argErr = 99;
    EXPECT_EQ(platform::com::invoke(dispatch.get(), id, DISPATCH_METHOD, {&index, 1}, &result, 0x400, nullptr, &argErr),
              DISP_E_OVERFLOW);
    EXPECT_EQ(argErr, 0u);

    index.lVal = 0;
    EXCEPINFO info{};
    EXPECT_EQ(platform::com::invoke(dispatch.get(), id, DISPATCH_METHOD, {&index, 1}, &result, 0x400, &info),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, DISP_E_BADINDEX);
    EXPECT_NE(std::u16string_view(platform::com::bstrView(info.bstrDescription)).find(u"out of range"),
              std::u16string_view::npos);
    EXPECT_EQ(result.vt, VT_EMPTY);
    platform::com::clearExcepInfo(&info);
}

// The picture a client gets is the embedded PNG file itself: SaveAsFile through the picture's
// IPicture writes exactly its bytes into the client's stream.
TEST_F(MorvathIconClientTest, SaveAsFileWritesTheEmbeddedPngBytes)
{
    ComPtr<_MorvathIcon> icon = create();
    const auto images = sarvennaicon::iconImages();
    for (short index : {short(1), short(57), short(111)}) {
        SCOPED_TRACE(index);
        ComPtr<IPictureDisp> disp;
        ASSERT_EQ(icon->GetIcon(index, disp.put()), S_OK);
        ComPtr<IPicture> picture = disp.as<IPicture>(IID_IPicture);
        ASSERT_TRUE(picture);
        ComPtr<IStream> stream;
        ASSERT_EQ(platform::com::createMemoryStream({}, stream.put()), S_OK);
        LONG written = 0;
        ASSERT_EQ(picture->SaveAsFile(stream.get(), TRUE, &written), S_OK);
        std::vector<std::byte> saved;
        ASSERT_EQ(platform::com::memoryStreamBytes(stream.get(), &saved), S_OK);
        const std::span<const std::byte> expected = images[static_cast<std::size_t>(index - 1)].png;
        EXPECT_EQ(static_cast<std::size_t>(written), expected.size());
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), expected.begin(), expected.end()))
            << "saved " << saved.size() << " bytes of a " << expected.size() << "-byte file";
    }
}

// A late-bound caller may pass the index as text; it is coerced like any other number.
TEST_F(MorvathIconClientTest, GetIconThroughInvokeTakesAnIndexGivenAsText)
{
    ComPtr<IDispatch> dispatch = create().as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_BSTR;
    index.bstrVal = SysAllocString(u"3");
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(platform::com::invoke(dispatch.get(), DISPID_MorvathIcon_GetIcon, DISPATCH_METHOD, {&index, 1}, &result,
                                    0x0809),
              S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ComPtr<IPictureDisp> direct;
    ASSERT_EQ(create()->GetIcon(3, direct.put()), S_OK);
    EXPECT_EQ(static_cast<void*>(result.pdispVal), static_cast<void*>(direct.get()));
    VariantClear(&result);
    VariantClear(&index);

    index.vt = VT_BSTR;
    index.bstrVal = SysAllocString(u"three");
    UINT argErr = 99;
    EXPECT_EQ(platform::com::invoke(dispatch.get(), DISPID_MorvathIcon_GetIcon, DISPATCH_METHOD, {&index, 1}, &result,
                                    0x0809, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(result.vt, VT_EMPTY);
    VariantClear(&index);
}

// The index is not optional: a call without it, or with one too many, never reaches GetIcon.
TEST_F(MorvathIconClientTest, GetIconThroughInvokeNeedsExactlyOneArgument)
{
    ComPtr<IDispatch> dispatch = create().as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(platform::com::invoke(dispatch.get(), DISPID_MorvathIcon_GetIcon, DISPATCH_METHOD, {}, &result),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(result.vt, VT_EMPTY);

    VARIANT args[2];
    for (VARIANT& arg : args) {
        VariantInit(&arg);
        arg.vt = VT_I2;
        arg.iVal = 1;
    }
    EXPECT_EQ(platform::com::invoke(dispatch.get(), DISPID_MorvathIcon_GetIcon, DISPATCH_METHOD, args, &result),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(result.vt, VT_EMPTY);
}

// What regsvr leaves in the registry: the ProgID, the class with its library, threading model and
// the id of its (unregistered) type library.
TEST_F(MorvathIconClientTest, RegistrationWritesTheClassAndProgIdKeys)
{
    auto& store = com::registry::defaultRegistry();
    const auto text = [&](const std::string& key, const std::string& name) {
        com::registry::RegistryValue value;
        EXPECT_EQ(store.queryValue(key, name, value), com::registry::RegistryError::Ok) << key << " " << name;
        return value.text;
    };
    const std::string clsidText = "{DEE4BC3A-DBDD-40F9-9C7C-83AA286BC89D}";
    const std::string classKey = "HKEY_CLASSES_ROOT\\CLSID\\" + clsidText;

    EXPECT_EQ(text("HKEY_CLASSES_ROOT\\SarvennaIcon.MorvathIcon\\CLSID", ""), clsidText);
    EXPECT_EQ(text(classKey + "\\ProgID", ""), "SarvennaIcon.MorvathIcon");
    EXPECT_EQ(std::filesystem::path(text(classKey + "\\InprocServer32", "")),
              std::filesystem::canonical(SARVENNAICON_LIBRARY));
    EXPECT_EQ(text(classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(text(classKey + "\\TypeLib", ""), "{6844C6B3-9526-4C26-8A6D-CE176F405D45}");
    // Names are found whatever their case.
    EXPECT_EQ(text("hkey_classes_root\\sarvennaicon.morvathicon\\clsid", ""), clsidText);
}

// An icon outside the set while memory has run out: the same result code, and no exception
// leaves GetIcon (the error text is made without allocating).
TEST_F(MorvathIconClientTest, AnIndexOutsideTheSetFailsCleanlyWhenMemoryRunsOut)
{
    ComPtr<_MorvathIcon> icon = create();
    ComPtr<IPictureDisp> loaded;
    ASSERT_EQ(icon->GetIcon(1, loaded.put()), S_OK);  // the set exists before allocations fail
    HRESULT hr = S_OK;
    IPictureDisp* picture = reinterpret_cast<IPictureDisp*>(0x1);
    {
        testsupport::FailingAllocation failing;
        EXPECT_NO_THROW(hr = icon->GetIcon(0, &picture));
        EXPECT_GT(failing.refused(), 0u) << "the error path met a failing allocation";
    }
    EXPECT_EQ(hr, DISP_E_BADINDEX);
    EXPECT_EQ(picture, nullptr);
    SetErrorInfo(0, nullptr);
}

// Runs the test named `test` again in a fresh copy of this program, where the icon set has not
// been made yet. Answers true in that copy, which then runs the test's body; in this process it
// checks the copy's exit code and answers false.
bool runsInFreshProcess(const std::string& test)
{
    if (const char* child = std::getenv("MORVATH_FRESH_PROCESS"); child != nullptr && test == child) {
        return true;
    }
    const int code = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=MorvathIconClientTest." + test},
                                             {"MORVATH_FRESH_PROCESS=" + test});
    EXPECT_EQ(code, 0) << test << " failed in a fresh process";
    return false;
}

// Running out of memory while the set is first made is a result code, not an exception, leaves no
// half-made set behind and is tried again by the next request. Each allowance fails the making at
// a later step: the set itself, its list, then one of its pictures.
TEST_F(MorvathIconClientTest, AFirstLoadThatRunsOutOfMemoryFailsAndIsTriedAgain)
{
    if (!runsInFreshProcess("AFirstLoadThatRunsOutOfMemoryFailsAndIsTriedAgain")) {
        return;
    }
    ComPtr<_MorvathIcon> icon = create();
    for (std::size_t allowed : {0u, 1u, 2u}) {
        SCOPED_TRACE(allowed);
        HRESULT hr = S_OK;
        ComPtr<IPictureDisp> picture;
        {
            testsupport::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(hr = icon->GetIcon(1, picture.put()));
        }
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        EXPECT_FALSE(picture);
        SetErrorInfo(0, nullptr);
    }
    ComPtr<IPictureDisp> picture;
    EXPECT_EQ(icon->GetIcon(1, picture.put()), S_OK);
    EXPECT_TRUE(picture);
}

// The first requests of a process, on several threads at once, share one picture set.
TEST_F(MorvathIconClientTest, ConcurrentFirstRequestsShareOnePictureSet)
{
    if (!runsInFreshProcess("ConcurrentFirstRequestsShareOnePictureSet")) {
        return;
    }
    constexpr int threads = 8;
    std::vector<ComPtr<_MorvathIcon>> icons;
    for (int i = 0; i < threads; ++i) {
        icons.push_back(create());
    }
    std::vector<IPictureDisp*> seen(threads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < threads) {
            }
            ComPtr<IPictureDisp> picture;
            icons[i]->GetIcon(5, picture.put());
            seen[i] = picture.get();
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    for (IPictureDisp* picture : seen) {
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture, seen.front());
    }
}

TEST_F(MorvathIconClientTest, RegsvrUnregistersAndReportsFailures)
{
    auto& store = com::registry::defaultRegistry();
    const std::string classKey = "HKEY_CLASSES_ROOT\\CLSID\\{DEE4BC3A-DBDD-40F9-9C7C-83AA286BC89D}";
    EXPECT_TRUE(store.keyExists(classKey + "\\InprocServer32"));

    ASSERT_EQ(regsvr({"-u", SARVENNAICON_LIBRARY}), 0);
    EXPECT_FALSE(store.keyExists(classKey));
    EXPECT_FALSE(store.keyExists("HKEY_CLASSES_ROOT\\SarvennaIcon.MorvathIcon"));
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"SarvennaIcon.MorvathIcon", &clsid), CO_E_CLASSSTRING);

    EXPECT_EQ(regsvr({}), 1) << "no library named";
    EXPECT_EQ(regsvr({(folder() / "missing.so").string()}), 2);
    EXPECT_EQ(regsvr({COM_RUNTIME_LIBRARY}), 3) << "a library without the entry points";

    ASSERT_EQ(regsvr({SARVENNAICON_LIBRARY}), 0);
    EXPECT_TRUE(store.keyExists(classKey + "\\InprocServer32"));
}

}  // namespace
