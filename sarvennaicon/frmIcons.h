// frmIcons: the library's one set of pictures, never shown. Made on the first request for an icon,
// once even when the first requests arrive on several threads together, and kept for the life of
// the process, so every request for one number hands out the same picture object.
#pragma once

#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/com/Picture.h"

namespace sarvennaicon {

class frmIcons {
public:
    // The one instance, made on first use. Fails (and is tried again on the next call) only when a
    // picture cannot be made, which the build's check of the icon files rules out.
    static HRESULT instance(const frmIcons** form);

    // The picture numbered index (from 1), with a new reference for the caller; DISP_E_BADINDEX
    // and a null picture for a number outside the set.
    HRESULT imlDllIcon(int index, IPictureDisp** picture) const;
    int count() const { return static_cast<int>(pictures_.size()); }

    // The caption of the window the set stands for.
    static constexpr const char* caption = " Daftar Icon";

private:
    frmIcons() = default;
    HRESULT load();

    std::vector<platform::com::ComPtr<IPictureDisp>> pictures_;
};

}  // namespace sarvennaicon
