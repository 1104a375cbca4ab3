// ResultInfo: the report server's rich error object. Besides what the plain error object holds
// (source, description, GUID, help file and context) it carries the result code, the source file
// and line where the error was raised and the inner result it was raised for, so a client can
// read the whole chain of an error that passed through several components.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Interfaces.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/ResultInfoInterfaces.h"

namespace platform::reportserver {

// IErrorInfo and ICreateErrorInfo are the error object's plumbing: error information is promised
// for IPQXResultInfo alone.
class ResultInfo final : public com::ComClass<ResultInfo, IPQXResultInfo, IErrorInfo, ICreateErrorInfo> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ResultInfo, "ResultInfo Class", "ReportServer.ResultInfo", {}, "Both", {}, {}};

    // Late-bound clients reach the properties by these names and DISPIDs.
    static const com::DispatchTable<ResultInfo>& dispatchTable();

    // IPQXResultInfo
    HRESULT get_HResult(HRESULT* hr) override;
    HRESULT put_HResult(HRESULT hr) override;
    HRESULT get_Source(BSTR* source) override;
    HRESULT put_Source(BSTR source) override;
    HRESULT get_Description(BSTR* description) override;
    HRESULT put_Description(BSTR description) override;
    HRESULT get_SourceFile(BSTR* sourceFile) override;
    HRESULT put_SourceFile(BSTR sourceFile) override;
    HRESULT get_Line(LONG* line) override;
    HRESULT put_Line(LONG line) override;
    HRESULT get_InnerResultInfo(IPQXResultInfo** inner) override;
    HRESULT put_InnerResultInfo(IPQXResultInfo* inner) override;
    HRESULT get_ReplyObject(IUnknown** reply) override;
    HRESULT put_ReplyObject(IUnknown* reply) override;

    // IErrorInfo: the source and description are the same fields as above.
    HRESULT GetGUID(GUID* guid) override;
    HRESULT GetSource(BSTR* source) override;
    HRESULT GetDescription(BSTR* description) override;
    HRESULT GetHelpFile(BSTR* helpFile) override;
    HRESULT GetHelpContext(DWORD* helpContext) override;

    // ICreateErrorInfo
    HRESULT SetGUID(REFGUID guid) override;
    HRESULT SetSource(LPOLESTR source) override;
    HRESULT SetDescription(LPOLESTR description) override;
    HRESULT SetHelpFile(LPOLESTR helpFile) override;
    HRESULT SetHelpContext(DWORD helpContext) override;

private:
    friend com::ClassAccess;
    ResultInfo();
    ~ResultInfo() override;

    // A plain field read or written under the lock; reading into a null pointer is E_POINTER.
    template <typename T>
    HRESULT readField(const T& field, T* out);
    template <typename T>
    HRESULT writeField(T& field, const T& value);
    HRESULT copyOut(const std::u16string& field, BSTR* out);
    // A BSTR may hold embedded NULs, the ICreateErrorInfo strings end at the first one.
    HRESULT copyIn(std::u16string& field, std::u16string_view text);
    // Whether this result is in the chain that starts at `inner`.
    bool chainReaches(IPQXResultInfo* inner);

    com::ModuleLock moduleLock_;
    // An error object may be handed to another thread, so its fields are guarded.
    mutable std::mutex mutex_;
    HRESULT hr_ = S_OK;
    std::u16string source_;
    std::u16string description_;
    std::u16string sourceFile_;
    LONG line_ = 0;
    com::ComPtr<IPQXResultInfo> inner_;
    com::ComPtr<IUnknown> reply_;
    GUID guid_{};
    std::u16string helpFile_;
    DWORD helpContext_ = 0;
};

}  // namespace platform::reportserver
