// Helpers of the error tests: the report server's ResultInfo made creatable by CLSID from the real
// library (or made to fail, as when it is not installed), a reply stand-in that offers a results
// list, and short ways to build and read error objects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "shared/lib/sa_error.h"
#include "tests/support/LibraryClasses.h"

namespace sa_error::test {

using platform::com::ComBstr;
using platform::com::ComObject;
using platform::com::ComPtr;

// Registers a class object for ResultInfo in this process for the helper's lifetime; the newest
// registration hides older ones, so one test can hide ResultInfo while the fixture provides it.
class ClassObjectRegistration {
public:
    ClassObjectRegistration(const ComPtr<IUnknown>& classObject)
    {
        EXPECT_EQ(platform::com::registerClassObject(CLSID_ResultInfo, classObject, &cookie_), S_OK);
    }
    ~ClassObjectRegistration() { platform::com::revokeClassObject(cookie_); }
    ClassObjectRegistration(const ClassObjectRegistration&) = delete;
    ClassObjectRegistration& operator=(const ClassObjectRegistration&) = delete;

private:
    DWORD cookie_ = 0;
};

// The class object of the built libreportserver.so, loaded as CoCreateInstance loads it.
inline ComPtr<IUnknown> reportServerClassObject()
{
    return testsupport::libraryClassObject(REPORTSERVER_LIBRARY, CLSID_ResultInfo);
}

// A class object whose creation fails as for a class that is not registered.
class UnavailableClass final : public ComObject<UnavailableClass, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

inline ComPtr<IUnknown> unavailableClassObject()
{
    ComPtr<IUnknown> classObject;
    EXPECT_EQ(UnavailableClass::Create(nullptr, IID_IUnknown, classObject.putVoid()), S_OK);
    return classObject;
}

// A reply of a finished request: a result of its own plus the results of its steps.
class ReplyWithResults final : public ComObject<ReplyWithResults, IPQXResultInfo, IPQXResultInfoList> {
public:
    ReplyWithResults(HRESULT hr, std::u16string description, std::vector<ComPtr<IPQXResultInfo>> items)
        : hr_(hr), description_(std::move(description)), items_(std::move(items))
    {
    }

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT get_HResult(HRESULT* hr) override
    {
        *hr = hr_;
        return S_OK;
    }
    HRESULT put_HResult(HRESULT) override { return E_NOTIMPL; }
    HRESULT get_Source(BSTR* source) override { return empty(source); }
    HRESULT put_Source(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Description(BSTR* description) override
    {
        *description = SysAllocString(description_.c_str());
        return S_OK;
    }
    HRESULT put_Description(BSTR) override { return E_NOTIMPL; }
    HRESULT get_SourceFile(BSTR* sourceFile) override { return empty(sourceFile); }
    HRESULT put_SourceFile(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Line(LONG* line) override
    {
        *line = -1;
        return S_OK;
    }
    HRESULT put_Line(LONG) override { return E_NOTIMPL; }
    HRESULT get_InnerResultInfo(IPQXResultInfo** inner) override
    {
        *inner = nullptr;
        return S_OK;
    }
    HRESULT put_InnerResultInfo(IPQXResultInfo*) override { return E_NOTIMPL; }
    HRESULT get_ReplyObject(IUnknown** reply) override
    {
        *reply = nullptr;
        return S_OK;
    }
    HRESULT put_ReplyObject(IUnknown*) override { return E_NOTIMPL; }

    HRESULT get_Count(LONG* count) override
    {
        *count = static_cast<LONG>(items_.size());
        return S_OK;
    }
    HRESULT get_Item(LONG index, IPQXResultInfo** item) override
    {
        if (index < 0 || index >= static_cast<LONG>(items_.size())) {
            return DISP_E_BADINDEX;
        }
        return items_[static_cast<std::size_t>(index)].copyTo(item);
    }

private:
    static HRESULT empty(BSTR* out)
    {
        *out = nullptr;
        return S_OK;
    }

    HRESULT hr_;
    std::u16string description_;
    std::vector<ComPtr<IPQXResultInfo>> items_;
};

// Every error test runs with ResultInfo available and no error information left on the thread.
class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override { SetErrorInfo(0, nullptr); }
    void TearDown() override { SetErrorInfo(0, nullptr); }

    ClassObjectRegistration resultInfo_{reportServerClassObject()};
};

template <typename Raise>
_com_error raised(Raise&& raise)
{
    try {
        std::forward<Raise>(raise)();
    } catch (const _com_error& error) {
        return error;
    }
    ADD_FAILURE() << "nothing was raised";
    return _com_error(S_OK);
}

inline ComPtr<IPQXResultInfo> resultOf(IUnknown* error)
{
    ComPtr<IPQXResultInfo> result;
    if (error != nullptr) {
        error->QueryInterface(IPQXResultInfo::iid, result.putVoid());
    }
    return result;
}

inline ComPtr<IErrorInfo> takeThreadError()
{
    ComPtr<IErrorInfo> error;
    GetErrorInfo(0, error.put());
    return error;
}

inline std::u16string textOf(HRESULT (IPQXResultInfo::*getter)(BSTR*), IPQXResultInfo& result)
{
    ComBstr text;
    EXPECT_EQ((result.*getter)(text.receive()), S_OK);
    return text.toU16String();
}

inline HRESULT codeOf(IPQXResultInfo& result)
{
    HRESULT hr = S_OK;
    EXPECT_EQ(result.get_HResult(&hr), S_OK);
    return hr;
}

inline LONG lineOf(IPQXResultInfo& result)
{
    LONG line = 0;
    EXPECT_EQ(result.get_Line(&line), S_OK);
    return line;
}

inline ComPtr<IPQXResultInfo> innerOf(IPQXResultInfo& result)
{
    ComPtr<IPQXResultInfo> inner;
    EXPECT_EQ(result.get_InnerResultInfo(inner.put()), S_OK);
    return inner;
}

// The error the last call left on the thread (taken, so cleared): its code, description and unit;
// a plain error object gives its description alone.
struct Reported {
    HRESULT hr = S_OK;
    std::u16string description;
    std::u16string sourceFile;
};

inline Reported takeReported()
{
    Reported reported;
    const ComPtr<IErrorInfo> error = takeThreadError();
    if (const ComPtr<IPQXResultInfo> result = resultOf(error.get())) {
        reported.hr = codeOf(*result);
        reported.description = textOf(&IPQXResultInfo::get_Description, *result);
        reported.sourceFile = textOf(&IPQXResultInfo::get_SourceFile, *result);
    } else if (error) {
        ComBstr description;
        error->GetDescription(description.receive());
        reported.description = std::u16string(description.view());
    }
    return reported;
}

inline ComPtr<IUnknown> identityOf(IUnknown* object)
{
    ComPtr<IUnknown> identity;
    if (object != nullptr) {
        object->QueryInterface(IID_IUnknown, identity.putVoid());
    }
    return identity;
}

// A ResultInfo with the given fields, created as a client creates one.
inline ComPtr<IPQXResultInfo> newResult(HRESULT hr, std::u16string_view description,
                                        std::u16string_view sourceFile = {}, LONG line = 0)
{
    ComPtr<IPQXResultInfo> result;
    EXPECT_EQ(CoCreateInstance(CLSID_ResultInfo, nullptr, CLSCTX_INPROC_SERVER, IPQXResultInfo::iid, result.putVoid()),
              S_OK);
    if (result) {
        result->put_HResult(hr);
        result->put_Description(ComBstr(description).get());
        result->put_SourceFile(ComBstr(sourceFile).get());
        result->put_Line(line);
    }
    return result;
}

// The platform's plain error object, as a component of another kind leaves it.
inline ComPtr<IErrorInfo> plainError(std::u16string source, std::u16string description)
{
    ComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(create.put()), S_OK);
    create->SetSource(source.data());
    create->SetDescription(description.data());
    return create.as<IErrorInfo>(IID_IErrorInfo);
}

}  // namespace sa_error::test
