// The picture set behind GetIcon.
#include "sarvennaicon/frmIcons.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "sarvennaicon/IconSet.h"

namespace sarvennaicon {

HRESULT frmIcons::instance(const frmIcons** form)
{
    // Acquire pairs with the release below: a thread that sees the pointer sees the whole set.
    static std::atomic<const frmIcons*> published{nullptr};
    if (const frmIcons* ready = published.load(std::memory_order_acquire)) {
        *form = ready;
        return S_OK;
    }
    // Not a function-local static: a failed load must be reported and tried again later. The
    // mutex makes concurrent first callers wait for one load.
    static std::mutex mutex;
    static std::unique_ptr<frmIcons> loaded;
    *form = nullptr;
    std::lock_guard guard(mutex);
    if (!loaded) {
        // GetIcon calls this, so running out of memory is a result code, never an exception.
        try {
            auto made = std::unique_ptr<frmIcons>(new frmIcons);
            if (HRESULT hr = made->load(); FAILED(hr)) {
                return hr;
            }
            loaded = std::move(made);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        published.store(loaded.get(), std::memory_order_release);
    }
    *form = loaded.get();
    return S_OK;
}

HRESULT frmIcons::load()
{
    const auto images = iconImages();
    pictures_.reserve(images.size());
    for (const IconImage& image : images) {
        platform::com::ComPtr<IPictureDisp> picture;
        if (HRESULT hr = platform::com::createPngPictureOnStaticBytes(image.png, IID_IPictureDisp, picture.putVoid());
            FAILED(hr)) {
            return hr;
        }
        pictures_.push_back(std::move(picture));
    }
    return S_OK;
}

HRESULT frmIcons::imlDllIcon(int index, IPictureDisp** picture) const
{
    *picture = nullptr;
    if (index < 1 || index > count()) {
        return DISP_E_BADINDEX;
    }
    return pictures_[static_cast<std::size_t>(index - 1)].copyTo(picture);
}

}  // namespace sarvennaicon
