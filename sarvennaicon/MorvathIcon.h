// MorvathIcon: the icon library's one creatable class. GetIcon(Index) hands out the picture
// numbered Index (1 to 111) of the library's icon set; the class keeps no state of its own.
#pragma once

#include "platform/com/ComClass.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Picture.h"
#include "platform/com/ServerModule.h"

inline constexpr GUID LIBID_SarvennaIcon = platform::com::guid("{6844C6B3-9526-4C26-8A6D-CE176F405D45}");
inline constexpr CLSID CLSID_MorvathIcon = platform::com::guid("{DEE4BC3A-DBDD-40F9-9C7C-83AA286BC89D}");
inline constexpr DISPID DISPID_MorvathIcon_GetIcon = 0x60030000;

// The class's default interface: dual, so both vtable and late-bound callers reach GetIcon.
struct _MorvathIcon : IDispatch {
    static constexpr IID iid = platform::com::guid("{686261C5-A032-474A-8AB3-6E1BB2EDD6A5}");

    virtual HRESULT GetIcon(short Index, IPictureDisp** result) = 0;

protected:
    ~_MorvathIcon() = default;
};

namespace sarvennaicon {

class MorvathIcon final : public platform::com::ComClass<MorvathIcon, _MorvathIcon> {
public:
    static const platform::com::DispatchTable<MorvathIcon>& dispatchTable();

    HRESULT GetIcon(short Index, IPictureDisp** result) override;

private:
    friend platform::com::ClassAccess;
    MorvathIcon();
    ~MorvathIcon() override;

    platform::com::ModuleLock lock_;  // a live object keeps the library loaded
};

}  // namespace sarvennaicon
