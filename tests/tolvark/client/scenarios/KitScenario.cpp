// Scenario "kit": the classes built on the class kit, as a client meets them. The icon class by
// its ProgID, GetIcon(1) late-bound by name (GetIDsOfNames, then Invoke) and GetIcon(0) through the
// vtable with its error read back through GetErrorInfo; the report server's ResultInfo by its
// ProgID, used as the error object it is. Each library is asked whether it can unload while its
// objects live and after they are released.
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Picture.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "sarvennaicon/MorvathIcon.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

void callIconByName(_MorvathIcon* icon)
{
    ComPtr<IDispatch> dispatch;
    printResult("icon.dispatch", icon->QueryInterface(IID_IDispatch, dispatch.putVoid()));
    if (!dispatch) {
        return;
    }
    LPOLESTR name = const_cast<LPOLESTR>(u"GetIcon");
    DISPID id = DISPID_UNKNOWN;
    printResult("icon.names", dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I2;
    index.iVal = 1;
    VARIANT result;
    VariantInit(&result);
    printResult("icon.invoke", platform::com::invoke(dispatch.get(), id, DISPATCH_METHOD, {&index, 1}, &result));
    printLine("icon.invoke.picture", result.vt == VT_DISPATCH && result.pdispVal != nullptr ? "set" : "none");
    VariantClear(&result);
}

void callIconByVtable(_MorvathIcon* icon)
{
    ComPtr<IPictureDisp> picture;
    printResult("icon.badindex", icon->GetIcon(0, picture.put()));
    printLine("icon.description", takeErrorDescription());
}

// ResultInfo is an error object: what is put through its own interface reads back through IErrorInfo.
void useResultInfo(IPQXResultInfo* result)
{
    ComBstr written(u"The kit reached the report server.");
    printResult("resultinfo.put", result->put_Description(written.get()));
    ComPtr<IErrorInfo> info;
    printResult("resultinfo.errorinfo", result->QueryInterface(IID_IErrorInfo, info.putVoid()));
    ComBstr read;
    if (info && SUCCEEDED(info->GetDescription(read.receive()))) {
        printLine("resultinfo.description", read.toUtf8());
    }
}

}  // namespace

int kitScenario()
{
    ComPtr<_MorvathIcon> icon;
    printResult("icon.create", createByProgId(u"SarvennaIcon.MorvathIcon", _MorvathIcon::iid, icon.putVoid()));
    ComPtr<IPQXResultInfo> result;
    printResult("resultinfo.create", createByProgId(u"ReportServer.ResultInfo", IPQXResultInfo::iid, result.putVoid()));
    if (!icon || !result) {
        return 1;
    }
    const LoadedServer iconLibrary(icon.get());
    const LoadedServer reportServer(result.get());

    callIconByName(icon.get());
    callIconByVtable(icon.get());
    useResultInfo(result.get());

    printResult("icon.unload.alive", iconLibrary.canUnloadNow());
    printResult("resultinfo.unload.alive", reportServer.canUnloadNow());
    icon = nullptr;
    result = nullptr;
    printResult("icon.unload", iconLibrary.canUnloadNow());
    printResult("resultinfo.unload", reportServer.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
