// GetIcon and the class's dispatch table.
#include "sarvennaicon/MorvathIcon.h"

#include <string>

#include "platform/com/ErrorInfo.h"
#include "platform/com/Utf.h"
#include "sarvennaicon/SarvennaIconModule.h"
#include "sarvennaicon/frmIcons.h"

namespace sarvennaicon {

MorvathIcon::MorvathIcon() : lock_(module()) {}

MorvathIcon::~MorvathIcon() = default;

const platform::com::DispatchTable<MorvathIcon>& MorvathIcon::dispatchTable()
{
    static const platform::com::DispatchTable<MorvathIcon> table{
        platform::com::method(u"GetIcon", DISPID_MorvathIcon_GetIcon, &MorvathIcon::GetIcon),
    };
    return table;
}

HRESULT MorvathIcon::GetIcon(short Index, IPictureDisp** result)
{
    if (result == nullptr) {
        return platform::com::reportError(E_POINTER, _MorvathIcon::iid, u"SarvennaIcon.MorvathIcon",
                                          u"GetIcon needs a place for the picture.");
    }
    *result = nullptr;
    const frmIcons* form = nullptr;
    if (HRESULT hr = frmIcons::instance(&form); FAILED(hr)) {
        return platform::com::reportError(hr, _MorvathIcon::iid, u"SarvennaIcon.MorvathIcon",
                                          u"The icon set could not be loaded.");
    }
    if (HRESULT hr = form->imlDllIcon(Index, result); FAILED(hr)) {
        const std::u16string text = u"Index " + platform::com::utf8ToUtf16(std::to_string(Index)) +
                                    u" is out of range: the icons are numbered 1 to " +
                                    platform::com::utf8ToUtf16(std::to_string(form->count())) + u".";
        return platform::com::reportError(hr, _MorvathIcon::iid, u"SarvennaIcon.MorvathIcon", text);
    }
    return S_OK;
}

HRESULT MorvathIcon::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == _MorvathIcon::iid ? S_OK : S_FALSE;
}

}  // namespace sarvennaicon
