// Pictures: IPicture and its dispatch interface IPictureDisp, the form in which components hand
// images to their clients, and a picture object made from the bytes of a PNG file.
//
// Nothing is painted here (there is no device context on this platform): a picture knows its
// type, its size and its original bytes, and can save those bytes to a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Stream.h"
#include "platform/com/Unknown.h"

using SHORT = std::int16_t;

// A handle as automation clients see it: a 32-bit number, never a pointer.
using OLE_HANDLE = std::uint32_t;
// Positions and sizes in HIMETRIC units (0.01 mm).
using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

// A device context: opaque, only passed through (and refused) by the picture methods here.
using HDC = void*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPCRECT = const RECT*;

// Picture types (get_Type).
inline constexpr SHORT PICTYPE_UNINITIALIZED = -1;
inline constexpr SHORT PICTYPE_NONE = 0;
inline constexpr SHORT PICTYPE_BITMAP = 1;
inline constexpr SHORT PICTYPE_METAFILE = 2;
inline constexpr SHORT PICTYPE_ICON = 3;
inline constexpr SHORT PICTYPE_ENHMETAFILE = 4;

// Picture attributes (get_Attributes).
inline constexpr DWORD PICTURE_SCALABLE = 0x1;
inline constexpr DWORD PICTURE_TRANSPARENT = 0x2;

// The members of IPictureDisp.
inline constexpr DISPID DISPID_PICT_HANDLE = 0;
inline constexpr DISPID DISPID_PICT_HPAL = 2;
inline constexpr DISPID DISPID_PICT_TYPE = 3;
inline constexpr DISPID DISPID_PICT_WIDTH = 4;
inline constexpr DISPID DISPID_PICT_HEIGHT = 5;
inline constexpr DISPID DISPID_PICT_RENDER = 6;

PLATFORM_COM_API extern const IID IID_IPicture;
PLATFORM_COM_API extern const IID IID_IPictureDisp;

struct IPicture : IUnknown {
    virtual HRESULT get_Handle(OLE_HANDLE* pHandle) = 0;
    virtual HRESULT get_hPal(OLE_HANDLE* phPal) = 0;
    virtual HRESULT get_Type(SHORT* pType) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) = 0;
    virtual HRESULT Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                           OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) = 0;
    virtual HRESULT set_hPal(OLE_HANDLE hPal) = 0;
    virtual HRESULT get_CurDC(HDC* phDC) = 0;
    virtual HRESULT SelectPicture(HDC hDCIn, HDC* phDCOut, OLE_HANDLE* phBmpOut) = 0;
    virtual HRESULT get_KeepOriginalFormat(BOOL* pKeep) = 0;
    virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
    virtual HRESULT PictureChanged() = 0;
    virtual HRESULT SaveAsFile(LPSTREAM pStream, BOOL fSaveMemCopy, LONG* pCbSize) = 0;
    virtual HRESULT get_Attributes(DWORD* pDwAttr) = 0;

protected:
    ~IPicture() = default;
};

// A dispatch interface: no methods of its own, its members (DISPID_PICT_*) are reached through Invoke.
struct IPictureDisp : IDispatch {
protected:
    ~IPictureDisp() = default;
};

namespace platform::com {
template <typename Interface>
struct InterfaceId;
template <>
struct InterfaceId<IPicture> {
    static const IID& get() noexcept { return IID_IPicture; }
};
template <>
struct InterfaceId<IPictureDisp> {
    static const IID& get() noexcept { return IID_IPictureDisp; }
};

// A picture of the PNG image in png; *ppv gets its riid interface (IPicture, IPictureDisp,
// IDispatch or IUnknown, all of one object). The bytes are copied.
//
// The bytes must start with the PNG signature followed by an intact IHDR chunk (length 13, CRC
// correct) with a width and height from 1 to 2^31 - 1 pixels whose HIMETRIC size fits a LONG;
// anything else is E_INVALIDARG and *ppv stays null. The image data itself is not decoded.
//
// The picture is a bitmap (PICTYPE_BITMAP) whose width and height are the pixel counts at 96 dots
// per inch, in HIMETRIC rounded to the nearest unit; its handle is a non-zero number unique to this
// picture in the process and its palette 0. Render, SelectPicture, get_CurDC and set_hPal are
// E_NOTIMPL, as nothing is painted here; it has no attributes (get_Attributes gives 0, as it is
// neither drawn scaled nor transparently). SaveAsFile writes the PNG bytes as they were given,
// whatever KeepOriginalFormat says, since they are the only form the picture has.
PLATFORM_COM_API HRESULT createPngPicture(std::span<const std::byte> png, REFIID riid, void** ppv) noexcept;

// As createPngPicture, but the picture refers to png instead of copying it: for PNG data embedded
// in a library, which lives as long as the process. png must never change or go away.
PLATFORM_COM_API HRESULT createPngPictureOnStaticBytes(std::span<const std::byte> png, REFIID riid,
                                                       void** ppv) noexcept;

// A size in pixels at 96 dots per inch as HIMETRIC, rounded to the nearest unit (half away from zero).
constexpr std::int64_t pixelsToHimetric(std::int64_t pixels) noexcept
{
    // 2540 / 96 reduces to 635 / 24.
    const std::int64_t scaled = pixels * 635;
    return scaled >= 0 ? (scaled + 12) / 24 : -((-scaled + 12) / 24);
}

}  // namespace platform::com
