// The PNG picture object: checks the PNG header once, then answers IPicture from what it read and
// IPictureDisp through a dispatch table.
#include "platform/com/Picture.h"

#include <array>
#include <atomic>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"

using platform::com::guid;

// Turns a PNG byte buffer into a COM object that reports a size and hands the bytes back. Both
// public creation functions go through makePicture, which validates before it constructs, so an
// existing picture has a positive HIMETRIC size and a byte count that fits a LONG. Bytes, size and
// handle are fixed at construction; the one thing that changes afterwards is an atomic flag.
// Automation calls arrive through a table that reuses the IPicture getters where the signatures
// suit and goes through small disp* adapters elsewhere.
const IID IID_IPicture = guid("{7BF80980-BF32-101A-8BBB-00AA00300CAB}");
const IID IID_IPictureDisp = guid("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");

namespace platform::com {
namespace {

constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t ihdrDataLength = 13;
// Signature, then the IHDR chunk: length, type, data, CRC.
constexpr std::size_t headerLength = pngSignature.size() + 4 + 4 + ihdrDataLength + 4;

// Does no bounds check: the caller must ensure that offset + 4 lies within bytes. The bytes 00 00
// 01 00 give 256.
std::uint32_t readBigEndian(std::span<const std::byte> bytes, std::size_t offset) noexcept
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | std::to_integer<std::uint32_t>(bytes[offset + i]);
    }
    return value;
}

// The CRC every PNG chunk carries over its type and data (reflected polynomial 0xEDB88320).
std::uint32_t pngCrc(std::span<const std::byte> bytes) noexcept
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::byte byte : bytes) {
        crc ^= std::to_integer<std::uint32_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

struct PngSize {
    LONG widthHimetric;
    LONG heightHimetric;
};

// Example: 96 pixels give (96 * 635 + 12) / 24 = 2540, one inch; 1 pixel gives 647 / 24 = 26.
std::optional<LONG> himetricOf(std::uint32_t pixels) noexcept
{
    // Zero and values beyond 2^31 - 1 are not valid PNG dimensions.
    if (pixels == 0 || pixels > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    const std::int64_t himetric = pixelsToHimetric(pixels);
    // A pixel is more than 26 units, so a valid PNG dimension above about 81 million pixels no
    // longer fits a 32-bit LONG. The product is computed in 64 bits, so this comparison sees the
    // true value.
    if (himetric > std::numeric_limits<LONG>::max()) {
        return std::nullopt;
    }
    return static_cast<LONG>(himetric);
}

// The picture's size from the signature and the IHDR chunk, which must come first.
std::optional<PngSize> readPngSize(std::span<const std::byte> png) noexcept
{
    // The header takes 8 + 4 + 4 + 13 + 4 = 33 bytes. Checking that first keeps every fixed-offset
    // read below within the span.
    if (png.size() < headerLength) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < pngSignature.size(); ++i) {
        if (std::to_integer<std::uint8_t>(png[i]) != pngSignature[i]) {
            return std::nullopt;
        }
    }
    // The offsets come to 8 for the length, 12 for the type, 16 for the data and 29 for the CRC.
    constexpr std::size_t lengthAt = pngSignature.size();
    constexpr std::size_t typeAt = lengthAt + 4;
    constexpr std::size_t dataAt = typeAt + 4;
    constexpr std::size_t crcAt = dataAt + ihdrDataLength;
    constexpr std::uint32_t ihdr = 0x49484452u;  // "IHDR"
    if (readBigEndian(png, lengthAt) != ihdrDataLength || readBigEndian(png, typeAt) != ihdr) {
        return std::nullopt;
    }
    // The CRC covers 17 bytes, type and data but not the length field, which was compared
    // separately above.
    if (pngCrc(png.subspan(typeAt, 4 + ihdrDataLength)) != readBigEndian(png, crcAt)) {
        return std::nullopt;
    }
    // Width is at offset 16 and height at 20. The remaining five data bytes count towards the CRC
    // but are not interpreted.
    const std::optional<LONG> width = himetricOf(readBigEndian(png, dataAt));
    const std::optional<LONG> height = himetricOf(readBigEndian(png, dataAt + 4));
    if (!width || !height) {
        return std::nullopt;
    }
    return PngSize{*width, *height};
}

// Handles only need to tell pictures apart; 0 means "no picture", so it is skipped on wrap-around.
OLE_HANDLE nextHandle() noexcept
{
    static std::atomic<OLE_HANDLE> last{0};
    OLE_HANDLE handle = 0;
    do {
        // fetch_add returns the old number, hence the + 1. After 0xFFFFFFFF the sum wraps to 0 and
        // the loop takes 1 instead. Relaxed order is enough, as only the number itself matters.
        handle = last.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (handle == 0);
    return handle;
}

class PngPicture final : public ComObject<PngPicture, IPicture, DispatchImpl<PngPicture, IPictureDisp>> {
public:
    static const DispatchTable<PngPicture>& dispatchTable()
    {
        // One table serves all pictures, built on the first call. hPal appears twice under the
        // same DISPID, once for reading and once for writing.
        static const DispatchTable<PngPicture> table{
            propertyGet(u"Handle", DISPID_PICT_HANDLE, &PngPicture::dispHandle),
            propertyGet(u"hPal", DISPID_PICT_HPAL, &PngPicture::dispHPal),
            propertyPut(u"hPal", DISPID_PICT_HPAL, &PngPicture::dispSetHPal),
            propertyGet(u"Type", DISPID_PICT_TYPE, &PngPicture::get_Type),
            propertyGet(u"Width", DISPID_PICT_WIDTH, &PngPicture::get_Width),
            propertyGet(u"Height", DISPID_PICT_HEIGHT, &PngPicture::get_Height),
            method(u"Render", DISPID_PICT_RENDER, &PngPicture::dispRender),
        };
        return table;
    }

    HRESULT get_Handle(OLE_HANDLE* pHandle) override { return give(pHandle, handle_); }
    HRESULT get_hPal(OLE_HANDLE* phPal) override { return give(phPal, OLE_HANDLE{0}); }
    HRESULT get_Type(SHORT* pType) override { return give(pType, PICTYPE_BITMAP); }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) override { return give(pWidth, size_.widthHimetric); }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) override { return give(pHeight, size_.heightHimetric); }

    HRESULT Render(HDC, LONG, LONG, LONG, LONG, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC, OLE_XSIZE_HIMETRIC,
                   OLE_YSIZE_HIMETRIC, LPCRECT) override
    {
        return E_NOTIMPL;
    }
    HRESULT set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT get_CurDC(HDC* phDC) override
    {
        // The output is cleared even though the call fails, so a caller that ignores the result
        // finds null rather than an uninitialised value.
        if (phDC != nullptr) {
            *phDC = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT SelectPicture(HDC, HDC* phDCOut, OLE_HANDLE* phBmpOut) override
    {
        if (phDCOut != nullptr) {
            *phDCOut = nullptr;
        }
        if (phBmpOut != nullptr) {
            *phBmpOut = 0;
        }
        return E_NOTIMPL;
    }

    HRESULT get_KeepOriginalFormat(BOOL* pKeep) override
    {
        return give(pKeep, keepOriginalFormat_.load(std::memory_order_relaxed) ? TRUE : FALSE);
    }
    HRESULT put_KeepOriginalFormat(BOOL keep) override
    {
        keepOriginalFormat_.store(keep != FALSE, std::memory_order_relaxed);
        return S_OK;
    }
    // Nothing derived from the bytes is cached, so there is nothing to refresh.
    HRESULT PictureChanged() override { return S_OK; }

    HRESULT SaveAsFile(LPSTREAM pStream, BOOL, LONG* pCbSize) override
    {
        // Zeroed before anything can fail, so every error path reports 0 bytes; the real count is
        // stored only after a complete write.
        if (pCbSize != nullptr) {
            *pCbSize = 0;
        }
        if (pStream == nullptr) {
            return E_POINTER;
        }
        // createPng* refuse anything larger, so both counts fit.
        const auto size = static_cast<ULONG>(bytes_.size());
        ULONG written = 0;
        if (HRESULT hr = pStream->Write(bytes_.data(), size, &written); FAILED(hr)) {
            return hr;
        }
        // A stream may report success after taking only part of the data; that counts as a full
        // medium, since a truncated PNG is no use.
        if (written != size) {
            return STG_E_MEDIUMFULL;
        }
        if (pCbSize != nullptr) {
            *pCbSize = static_cast<LONG>(size);
        }
        return S_OK;
    }

    HRESULT get_Attributes(DWORD* pDwAttr) override { return give(pDwAttr, DWORD{0}); }

private:
    // The constructor is private, so pictures are made through the base's Create, which needs this
    // access.
    friend class ComObject<PngPicture, IPicture, DispatchImpl<PngPicture, IPictureDisp>>;
    // The initialiser of bytes_ tests the member owned_, not the parameter, which has already been
    // moved from. A validated PNG is never empty, so an empty owned_ can only mean that no copy
    // was made.
    PngPicture(std::vector<std::byte> owned, std::span<const std::byte> bytes, PngSize size)
        : owned_(std::move(owned)), bytes_(owned_.empty() ? bytes : std::span<const std::byte>(owned_)), size_(size)
    {
    }
    ~PngPicture() override = default;

    // Shared by the getters and the disp* adapters, so a null output pointer gives E_POINTER
    // everywhere.
    template <typename T>
    static HRESULT give(T* out, T value) noexcept
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = value;
        return S_OK;
    }

    // Automation clients read handles as signed 32-bit numbers.
    HRESULT dispHandle(LONG* handle) { return give(handle, static_cast<LONG>(handle_)); }
    HRESULT dispHPal(LONG* hPal) { return give(hPal, LONG{0}); }
    HRESULT dispSetHPal(LONG hPal) { return set_hPal(static_cast<OLE_HANDLE>(hPal)); }
    // The device context and bounds rectangle arrive as numbers that cannot be used here.
    HRESULT dispRender(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, VARIANT) { return E_NOTIMPL; }

    const std::vector<std::byte> owned_;  // empty when the picture refers to bytes of process lifetime
    // Must stay declared after owned_, because members are initialised in declaration order and
    // this view may point into that vector. owned_ is const, so its buffer cannot move under the
    // view.
    const std::span<const std::byte> bytes_;
    const PngSize size_;
    const OLE_HANDLE handle_ = nextHandle();
    // Atomic so that threads may read and set it without a lock; relaxed, as no other data depends
    // on it.
    std::atomic<bool> keepOriginalFormat_{false};
};

HRESULT makePicture(std::span<const std::byte> png, bool copy, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    const std::optional<PngSize> size = readPngSize(png);
    // SaveAsFile reports the byte count as a LONG.
    if (!size || png.size() > static_cast<std::size_t>(std::numeric_limits<LONG>::max())) {
        return E_INVALIDARG;
    }
    std::vector<std::byte> owned;
    if (copy) {
        // The function is noexcept, so an escaping allocation failure would end the process; it
        // becomes a result code here.
        try {
            owned.assign(png.begin(), png.end());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    // png is passed even when it was copied; the constructor then prefers the copy.
    return PngPicture::Create(nullptr, riid, ppv, std::move(owned), png, *size);
}

}  // namespace

HRESULT createPngPicture(std::span<const std::byte> png, REFIID riid, void** ppv) noexcept
{
    return makePicture(png, true, riid, ppv);
}

// With copy false the vector stays empty, which makes the picture keep a view of the caller's
// bytes.
HRESULT createPngPictureOnStaticBytes(std::span<const std::byte> png, REFIID riid, void** ppv) noexcept
{
    return makePicture(png, false, riid, ppv);
}

}  // namespace platform::com
