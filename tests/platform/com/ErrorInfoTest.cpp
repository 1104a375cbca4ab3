// Tests of per-thread error information and the error object: set/get hand-over, thread
// isolation, release at thread exit, round trips through both interfaces and QueryInterface identity.
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// An IErrorInfo that only counts, to see exactly what the thread slot does with its references.
struct NoErrorText : IErrorInfo {
    // No test reads text from this object, so the getters can refuse and leave their
    // out-parameters untouched; only its address and its counters matter.
    HRESULT GetGUID(GUID*) override { return E_NOTIMPL; }
    HRESULT GetSource(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetHelpFile(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetHelpContext(DWORD*) override { return E_NOTIMPL; }
};
using CountingError = testsupport::CountingStandIn<IErrorInfo, NoErrorText>;

// The counters are static and the error slot belongs to the thread, so both outlive a single test.
// Each test therefore starts with zeroed counters and an empty slot.
class ErrorInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountingError::resetCounters();
        SetErrorInfo(0, nullptr);
    }
    // Drops whatever a test left in the slot before the next SetUp zeroes the counters, so that a
    // late release is not charged to the following test.
    void TearDown() override { SetErrorInfo(0, nullptr); }
};

// Follows one object's count: 1 from Create, 2 once the slot holds it, 1 after the test's own
// Release. GetErrorInfo then moves that last reference to the caller without another AddRef, and
// reset() brings it to 0.
TEST_F(ErrorInfo, GetHandsOverTheReferenceAndClearsTheSlot)
{
    CountingError* error = CountingError::Create();
    EXPECT_EQ(SetErrorInfo(0, error), S_OK);
    EXPECT_EQ(CountingError::addRefs, 1);
    error->Release();  // the slot keeps it alive
    EXPECT_EQ(CountingError::destroyed, 0);

    ComPtr<IErrorInfo> taken;
    EXPECT_EQ(GetErrorInfo(0, taken.put()), S_OK);
    EXPECT_EQ(taken.get(), error);

    // Starting from a non-null dummy value proves that an empty slot makes the call write null,
    // rather than leave the variable alone.
    IErrorInfo* again = reinterpret_cast<IErrorInfo*>(0x1);
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
    EXPECT_EQ(again, nullptr);

    taken.reset();
    EXPECT_EQ(CountingError::destroyed, 1);
    // The reference from Create is not counted in addRefs, hence the one added: 1 AddRef and 2
    // releases balance.
    EXPECT_EQ(CountingError::addRefs + 1, CountingError::releases);
}

// After each SetErrorInfo the test gives up its own reference, so the slot is the sole owner and
// any release by the slot shows at once as a destruction.
TEST_F(ErrorInfo, SetReleasesTheOldAndNullClears)
{
    CountingError* first = CountingError::Create();
    CountingError* second = CountingError::Create();
    SetErrorInfo(0, first);
    first->Release();
    SetErrorInfo(0, second);
    second->Release();
    EXPECT_EQ(CountingError::destroyed, 1);  // first went with its last reference
    // The slot holds the only reference to second here. Releasing the old pointer before taking
    // the new one would destroy the object in the middle of the call.
    SetErrorInfo(0, second);                 // the same object again keeps it alive
    EXPECT_EQ(CountingError::destroyed, 1);
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(CountingError::destroyed, 2);
    IErrorInfo* none = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
}

// A refused call must have no side effect on the counts or the slot, and a later valid call is
// used to show it.
TEST_F(ErrorInfo, BadArgumentsAreRefused)
{
    CountingError* error = CountingError::Create();
    // The first argument must be 0. The zero addRefs below shows that the refusal comes before the
    // object is touched.
    EXPECT_EQ(SetErrorInfo(1, error), E_INVALIDARG);
    EXPECT_EQ(CountingError::addRefs, 0);
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_POINTER);
    SetErrorInfo(0, error);
    IErrorInfo* out = reinterpret_cast<IErrorInfo*>(0x1);
    // The out-parameter is set to null even though the call fails, so a caller never keeps the
    // stale 0x1.
    EXPECT_EQ(GetErrorInfo(7, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetErrorInfo(0, &out), S_OK);  // the refused call left the slot alone
    // This returns the reference handed over from the slot, leaving the one from Create for the
    // next line to release.
    out->Release();
    error->Release();
    EXPECT_EQ(CountingError::destroyed, 1);
    EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
}

TEST_F(ErrorInfo, AnotherThreadDoesNotSeeThisThreadsError)
{
    CountingError* error = CountingError::Create();
    SetErrorInfo(0, error);
    error->Release();
    // E_FAIL is a value the test does not expect, so S_FALSE can only come from the call made in
    // the thread.
    HRESULT seenThere = E_FAIL;
    IErrorInfo* there = nullptr;
    // join() also orders the thread's writes to seenThere and there before the reads below.
    std::thread([&] { seenThere = GetErrorInfo(0, &there); }).join();
    EXPECT_EQ(seenThere, S_FALSE);
    EXPECT_EQ(there, nullptr);
    ComPtr<IErrorInfo> here;
    EXPECT_EQ(GetErrorInfo(0, here.put()), S_OK);
    EXPECT_EQ(here.get(), error);
}

// The test keeps the reference from Create while the thread runs, so the object survives the
// thread's exit and the slot's single AddRef and Release can be counted apart from its
// destruction.
TEST_F(ErrorInfo, ThreadExitReleasesTheSlot)
{
    CountingError* error = CountingError::Create();
    // The thread ends without clearing its slot, so the release counted below can only come from
    // the cleanup at thread exit, which is over when join() returns.
    std::thread([error] { SetErrorInfo(0, error); }).join();
    EXPECT_EQ(CountingError::addRefs, 1);
    EXPECT_EQ(CountingError::releases, 1);
    EXPECT_EQ(CountingError::destroyed, 0);
    error->Release();
    EXPECT_EQ(CountingError::destroyed, 1);
}

// One row of inputs with the strings expected back. The expected strings are separate because an
// input may be null, and a string view cannot be built from a null pointer.
struct Fields {
    GUID guid;
    const char16_t* source;
    const char16_t* description;
    const char16_t* helpFile;
    DWORD helpContext;
    std::u16string_view expectedSource;
    std::u16string_view expectedDescription;
    std::u16string_view expectedHelpFile;
};

TEST_F(ErrorInfo, CreatedObjectRoundTripsThroughBothInterfaces)
{
    // The rows cover ordinary values, null strings with zero numbers, and extremes: a GUID with
    // all bits set, the largest DWORD, and U+1D11E, which takes two UTF-16 units and so shows
    // whether lengths are counted in units.
    const Fields rows[] = {
        {platform::com::guid("{1CF2B120-547D-101B-8E65-08002B2BD119}"), u"Vurno.Timbang", u"Port tidak terbuka",
         u"/usr/share/help/vurno.chm", 1234, u"Vurno.Timbang", u"Port tidak terbuka", u"/usr/share/help/vurno.chm"},
        {GUID_NULL, nullptr, nullptr, nullptr, 0, u"", u"", u""},
        {platform::com::guid("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"), u"", u"stra\u00DFe \U0001D11E", u"h",
         0xFFFFFFFFu, u"", u"stra\u00DFe \U0001D11E", u"h"},
    };
    for (const Fields& row : rows) {
        ComPtr<ICreateErrorInfo> create;
        ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
        ASSERT_TRUE(create);
        EXPECT_EQ(create->SetGUID(row.guid), S_OK);
        // The setters take a non-const LPOLESTR, so the const of the literals has to be cast away.
        EXPECT_EQ(create->SetSource(const_cast<LPOLESTR>(row.source)), S_OK);
        EXPECT_EQ(create->SetDescription(const_cast<LPOLESTR>(row.description)), S_OK);
        EXPECT_EQ(create->SetHelpFile(const_cast<LPOLESTR>(row.helpFile)), S_OK);
        EXPECT_EQ(create->SetHelpContext(row.helpContext), S_OK);

        // Values go in through ICreateErrorInfo and are read back through IErrorInfo, so the query
        // must lead to the same object's data.
        auto info = create.as<IErrorInfo>(IID_IErrorInfo);
        ASSERT_TRUE(info);
        GUID guid{};
        EXPECT_EQ(info->GetGUID(&guid), S_OK);
        EXPECT_EQ(guid, row.guid);
        ComBstr source;
        ComBstr description;
        ComBstr helpFile;
        DWORD helpContext = 0;
        EXPECT_EQ(info->GetSource(source.receive()), S_OK);
        EXPECT_EQ(info->GetDescription(description.receive()), S_OK);
        EXPECT_EQ(info->GetHelpFile(helpFile.receive()), S_OK);
        EXPECT_EQ(info->GetHelpContext(&helpContext), S_OK);
        EXPECT_EQ(source.view(), row.expectedSource);
        EXPECT_EQ(description.view(), row.expectedDescription);
        EXPECT_EQ(helpFile.view(), row.expectedHelpFile);
        EXPECT_EQ(helpContext, row.helpContext);

        // Through the thread slot, as a caller would read it.
        SetErrorInfo(0, info.get());
        ComPtr<IErrorInfo> taken;
        ASSERT_EQ(GetErrorInfo(0, taken.put()), S_OK);
        // Equal pointers show that the slot gives back the very object it was given, not a copy.
        EXPECT_EQ(taken, info);
    }
}

// Each getter checks its pointer before writing. The last call asks for IID_IUnknown, which the
// object does support, so the null pointer is the only reason left to refuse.
TEST_F(ErrorInfo, GettersRefuseNullOutParameters)
{
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    auto info = create.as<IErrorInfo>(IID_IErrorInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetGUID(nullptr), E_POINTER);
    EXPECT_EQ(info->GetSource(nullptr), E_POINTER);
    EXPECT_EQ(info->GetDescription(nullptr), E_POINTER);
    EXPECT_EQ(info->GetHelpFile(nullptr), E_POINTER);
    EXPECT_EQ(info->GetHelpContext(nullptr), E_POINTER);
    EXPECT_EQ(info->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

// COM identifies an object by its IUnknown pointer: queries for it through different interfaces
// must give the same address, even where the interface pointers themselves differ.
TEST_F(ErrorInfo, QueryInterfaceKeepsIdentity)
{
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    auto info = create.as<IErrorInfo>(IID_IErrorInfo);
    ASSERT_TRUE(info);
    auto unknownFromCreate = create.as<IUnknown>(IID_IUnknown);
    auto unknownFromInfo = info.as<IUnknown>(IID_IUnknown);
    ASSERT_TRUE(unknownFromCreate);
    EXPECT_EQ(unknownFromCreate, unknownFromInfo);
    // Symmetric and transitive: each interface leads back to the other.
    EXPECT_EQ(info.as<ICreateErrorInfo>(IID_ICreateErrorInfo), create);
    EXPECT_EQ(unknownFromInfo.as<IErrorInfo>(IID_IErrorInfo), info);
    EXPECT_EQ(create.as<ICreateErrorInfo>(IID_ICreateErrorInfo), create);

    const IID refused[] = {IID_NULL, IID_IClassFactory, IID_ISupportErrorInfo};
    for (const IID& iid : refused) {
        // As with the error slot, a failed query must overwrite the dummy value with null.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(info->QueryInterface(iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
}

// Raw pointers are used so that no smart pointer changes the count behind the test. Creation gives
// 1 and the query 2, which is why the AddRef below returns 3.
TEST_F(ErrorInfo, ReferenceCountIsSharedByBothInterfaces)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(info->AddRef(), 3u);  // one count for both interfaces
    EXPECT_EQ(create->Release(), 2u);
    EXPECT_EQ(info->Release(), 1u);
    // The object's last reference goes here through info, although it was created through create;
    // neither pointer may be used afterwards.
    EXPECT_EQ(info->Release(), 0u);
}

// reportError hands its code back unchanged, so a failing method can report and return in one
// statement. The GUID, source and description it was given are then read from the slot.
TEST_F(ErrorInfo, ReportErrorSetsTheThreadsErrorAndReturnsTheCode)
{
    const IID iid = platform::com::guid("{6B1C1F0E-2D3A-4C5B-9E8F-0A1B2C3D4E5F}");
    EXPECT_EQ(platform::com::reportError(E_INVALIDARG, iid, u"Source", u"Bad value"), E_INVALIDARG);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_EQ(guid, iid);
    ComBstr text;
    info->GetDescription(text.receive());
    EXPECT_EQ(text.view(), u"Bad value");
    // The same ComBstr is filled a second time while it still holds the description, so view()
    // must now show the new string.
    info->GetSource(text.receive());
    EXPECT_EQ(text.view(), u"Source");
}

}  // namespace
