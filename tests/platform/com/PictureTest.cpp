// Tests of the PNG picture: header checks, size in HIMETRIC, handles, identity across IPicture,
// IPictureDisp and IDispatch, the unsupported painting members, SaveAsFile and late-bound reads.
#include "platform/com/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::ComPtr;
using platform::com::createPngPicture;
using platform::com::createPngPictureOnStaticBytes;
using platform::com::pixelsToHimetric;
using testsupport::countOf;
using testsupport::identityOf;

using Bytes = std::vector<std::byte>;

// PNG stores its integers with the highest byte first: 0x01020304 is appended as 01 02 03 04.
void appendBigEndian(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::byte>((value >> shift) & 0xFFu));
    }
}

// The CRC that PNG chunks use, worked out bit by bit without a table. It starts from all ones and
// is inverted at the end, so empty input gives 0.
std::uint32_t crc32(std::span<const std::byte> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::byte byte : bytes) {
        crc ^= std::to_integer<std::uint32_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit leaves first, so the polynomial is in its bit-reversed form and the
            // register shifts right.
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

// The checksum that closes a zlib stream. a is 1 plus the sum of the bytes, b the sum of all the
// values a takes. Two zero bytes leave a at 1 and bring b to 2, which gives 0x00020001.
std::uint32_t adler32(std::span<const std::byte> bytes)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::byte byte : bytes) {
        // Reducing at each byte keeps both sums below 65521, so they cannot overflow and b fits
        // the upper 16 bits.
        a = (a + std::to_integer<std::uint32_t>(byte)) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// A chunk: length, type, data, then the CRC over type and data. A wrong crcDelta spoils the CRC.
void appendChunk(Bytes& png, std::string_view type, const Bytes& data, std::uint32_t crcDelta = 0)
{
    // The length counts the data alone, without the type or the CRC.
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed;
    for (char c : type) {
        typed.push_back(static_cast<std::byte>(c));
    }
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    // The delta is added after the CRC is worked out, so a spoilt chunk is correct in all its
    // other bytes.
    appendBigEndian(png, crc32(typed) + crcDelta);
}

Bytes signature()
{
    return Bytes{std::byte{0x89}, std::byte{'P'},  std::byte{'N'},  std::byte{'G'},
                 std::byte{0x0D}, std::byte{0x0A}, std::byte{0x1A}, std::byte{0x0A}};
}

// 8-bit greyscale, no interlace.
Bytes ihdrData(std::uint32_t width, std::uint32_t height)
{
    Bytes data;
    appendBigEndian(data, width);
    appendBigEndian(data, height);
    // Bit depth, colour type, compression, filter and interlace, one byte each, which brings the
    // header data to 13 bytes.
    data.insert(data.end(), {std::byte{8}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0}});
    return data;
}

// The image data of an all-black greyscale image: each row a filter byte and one byte per pixel,
// in a zlib stream of one stored (uncompressed) deflate block.
Bytes idatData(std::uint32_t width, std::uint32_t height)
{
    // The added 1 is the filter byte of each row; zero means no filter. A 255 x 200 image takes
    // 200 * 256 = 51200 bytes, within the one block allowed below.
    const Bytes raw(static_cast<std::size_t>(height) * (1 + width), std::byte{0});
    EXPECT_LE(raw.size(), 0xFFFFu) << "one stored block holds at most 65535 bytes";
    const auto length = static_cast<std::uint16_t>(raw.size());
    Bytes data{std::byte{0x78}, std::byte{0x01}, std::byte{0x01}};  // zlib header; final stored block
    // Deflate stores the block length with the low byte first, unlike the PNG fields around it,
    // and follows it with its complement. For a 1 x 1 image the length is 2, so the four bytes are
    // 02 00 FD FF.
    data.push_back(static_cast<std::byte>(length & 0xFF));
    data.push_back(static_cast<std::byte>(length >> 8));
    data.push_back(static_cast<std::byte>(~length & 0xFF));
    data.push_back(static_cast<std::byte>((~length >> 8) & 0xFF));
    data.insert(data.end(), raw.begin(), raw.end());
    // Taken over the uncompressed rows, not the block, and written with the high byte first.
    appendBigEndian(data, adler32(raw));
    return data;
}

// A complete, valid PNG file of width x height pixels.
Bytes makePng(std::uint32_t width, std::uint32_t height)
{
    Bytes png = signature();
    appendChunk(png, "IHDR", ihdrData(width, height));
    appendChunk(png, "IDAT", idatData(width, height));
    appendChunk(png, "IEND", {});
    return png;
}

// Signature, IHDR and IEND only: enough for sizes too large to give image data for.
Bytes headerOnlyPng(std::uint32_t width, std::uint32_t height)
{
    Bytes png = signature();
    appendChunk(png, "IHDR", ihdrData(width, height));
    appendChunk(png, "IEND", {});
    return png;
}

// A failed creation is reported here but still returns an empty pointer, so callers assert on the
// result before they use it.
template <typename I>
ComPtr<I> makePicture(const Bytes& png, REFIID iid)
{
    ComPtr<I> picture;
    EXPECT_EQ(createPngPicture(png, iid, picture.putVoid()), S_OK);
    return picture;
}

// Saves into a new, empty memory stream and returns what arrived, checking that the reported count
// matches. It uses EXPECT and not ASSERT because a fatal assertion returns without a value, which
// this function cannot do.
Bytes saved(IPicture* picture)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(platform::com::createMemoryStream({}, stream.put()), S_OK);
    LONG size = -1;
    EXPECT_EQ(picture->SaveAsFile(stream.get(), TRUE, &size), S_OK);
    Bytes bytes;
    EXPECT_EQ(platform::com::memoryStreamBytes(stream.get(), &bytes), S_OK);
    EXPECT_EQ(static_cast<std::size_t>(size), bytes.size());
    return bytes;
}

TEST(PictureTest, TheTestPngIsWellFormed)
{
    // Hand-checked facts of the smallest image, so the builder itself is trusted.
    const Bytes png = makePng(1, 1);
    // signature 8 + IHDR 25 + IDAT (12 + 2 + 5 + 2 + 4) + IEND 12
    EXPECT_EQ(png.size(), 8u + 25u + 25u + 12u);
    // The final chunk without data: four bytes of length, four of type and four of CRC.
    const Bytes iend(png.end() - 12, png.end());
    const Bytes expectedIend{std::byte{0},    std::byte{0},    std::byte{0},    std::byte{0},
                             std::byte{'I'},  std::byte{'E'},  std::byte{'N'},  std::byte{'D'},
                             std::byte{0xAE}, std::byte{0x42}, std::byte{0x60}, std::byte{0x82}};
    EXPECT_EQ(iend, expectedIend) << "the published CRC of an empty IEND chunk";
    EXPECT_EQ(adler32(Bytes{std::byte{0}, std::byte{0}}), 0x00020001u);
}

// A pixel size and the HIMETRIC size expected for it, with different widths and heights in some
// cases so that swapped axes would show.
struct SizeCase {
    std::uint32_t width;
    std::uint32_t height;
    LONG widthHimetric;
    LONG heightHimetric;
};

TEST(PictureTest, SizeIsThePixelCountAt96DotsPerInchInHimetric)
{
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch, so the size is pixels * 2540 /
    // 96, rounded to the nearest whole: 32 pixels give 846.67 and so 847.
    const SizeCase cases[] = {
        {1, 1, 26, 26},          // 26.46
        {16, 16, 423, 423},      // 423.33
        {32, 20, 847, 529},      // 846.67 and 529.17
        {96, 48, 2540, 1270},    // exactly an inch and a half
        {100, 3, 2646, 79},      // 2645.83 and 79.38
        {24, 120, 635, 3175},    // exact
        {255, 200, 6747, 5292},  // 6746.88 and 5291.67
        {300, 1, 7938, 26},      // 7937.5 rounds up
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ComPtr<IPicture> picture = makePicture<IPicture>(makePng(c.width, c.height), IID_IPicture);
        ASSERT_TRUE(picture);
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        EXPECT_EQ(picture->get_Width(&width), S_OK);
        EXPECT_EQ(picture->get_Height(&height), S_OK);
        EXPECT_EQ(width, c.widthHimetric);
        EXPECT_EQ(height, c.heightHimetric);
    }
    EXPECT_EQ(pixelsToHimetric(0), 0);
    // Negative counts mirror positive ones: -7937.5 becomes -7938, so the half moves away from
    // zero.
    EXPECT_EQ(pixelsToHimetric(-300), -7938);
}

TEST(PictureTest, IsABitmapWithoutPaletteOrAttributes)
{
    ComPtr<IPicture> picture = makePicture<IPicture>(makePng(4, 2), IID_IPicture);
    ASSERT_TRUE(picture);
    // This and the 99s below differ from the expected results, so a getter that returns S_OK
    // without writing would fail.
    SHORT type = PICTYPE_UNINITIALIZED;
    EXPECT_EQ(picture->get_Type(&type), S_OK);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    OLE_HANDLE palette = 99;
    EXPECT_EQ(picture->get_hPal(&palette), S_OK);
    EXPECT_EQ(palette, 0u);
    DWORD attributes = 99;
    EXPECT_EQ(picture->get_Attributes(&attributes), S_OK);
    EXPECT_EQ(attributes, 0u);
    EXPECT_EQ(picture->PictureChanged(), S_OK);
}

TEST(PictureTest, HandlesAreNonZeroStableAndUniquePerPicture)
{
    const Bytes png = makePng(2, 2);
    std::set<OLE_HANDLE> handles;
    // Keeps all the pictures alive to the end, so the handles compared belong to objects that
    // exist together. The test says nothing about reuse after a picture is destroyed.
    std::vector<ComPtr<IPicture>> pictures;
    for (int i = 0; i < 20; ++i) {
        // The same bytes each time: the handle belongs to the picture object, not to its content.
        pictures.push_back(makePicture<IPicture>(png, IID_IPicture));
        OLE_HANDLE first = 0;
        OLE_HANDLE again = 0;
        ASSERT_EQ(pictures.back()->get_Handle(&first), S_OK);
        ASSERT_EQ(pictures.back()->get_Handle(&again), S_OK);
        EXPECT_NE(first, 0u);
        EXPECT_EQ(first, again);
        handles.insert(first);
    }
    EXPECT_EQ(handles.size(), pictures.size());
}

// A label for the failure trace and bytes that creation must refuse.
struct BadPngCase {
    const char* name;
    Bytes bytes;
};

TEST(PictureTest, BytesThatAreNotAUsablePngAreRefused)
{
    Bytes badSignature = makePng(1, 1);
    badSignature[1] = std::byte{'p'};
    Bytes badCrc = signature();
    // The delta of 1 makes only the stored CRC wrong; type, length and data are those of a good
    // header.
    appendChunk(badCrc, "IHDR", ihdrData(1, 1), 1);
    Bytes idatFirst = signature();
    // Both chunks are valid in themselves, so only their order can cause the refusal.
    appendChunk(idatFirst, "IDAT", idatData(1, 1));
    appendChunk(idatFirst, "IHDR", ihdrData(1, 1));
    Bytes renamedHeader = signature();
    // appendChunk works out the CRC over the new type, so the chunk is intact and only its name is
    // wrong.
    appendChunk(renamedHeader, "IHDX", ihdrData(1, 1));
    Bytes shortHeader = signature();
    Bytes twelve = ihdrData(1, 1);
    // Length and CRC are made for the shortened data, so the chunk is consistent and fails only
    // because a header needs 13 bytes.
    twelve.pop_back();
    appendChunk(shortHeader, "IHDR", twelve);
    const Bytes whole = makePng(1, 1);

    // The signature and the header chunk take 8 + 25 = 33 bytes, so the cut at 32 loses the last
    // CRC byte. A height of 90,000,000 pixels would be 2,381,250,000 HIMETRIC, above the LONG
    // maximum of 2,147,483,647, although the pixel count itself fits.
    const BadPngCase cases[] = {
        {"empty", {}},
        {"signature only", signature()},
        {"header cut before its CRC", Bytes(whole.begin(), whole.begin() + 32)},
        {"bad signature", badSignature},
        {"header CRC wrong", badCrc},
        {"image data before the header", idatFirst},
        {"first chunk not IHDR", renamedHeader},
        {"header of 12 bytes", shortHeader},
        {"zero width", headerOnlyPng(0, 1)},
        {"zero height", headerOnlyPng(1, 0)},
        {"width beyond 2^31 - 1", headerOnlyPng(0x80000000u, 1)},
        {"height too large for HIMETRIC", headerOnlyPng(1, 90'000'000)},
    };
    for (const BadPngCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-null dummy, set again before the second call, so each creation function must clear
        // it by itself.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(createPngPicture(c.bytes, IID_IPicture, &out), E_INVALIDARG);
        EXPECT_EQ(out, nullptr);
        out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(createPngPictureOnStaticBytes(c.bytes, IID_IPicture, &out), E_INVALIDARG);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(PictureTest, TheLargestSizesThatFitAreAccepted)
{
    // 81164736 pixels is 2147483640 HIMETRIC, the last that fits a LONG.
    ComPtr<IPicture> picture = makePicture<IPicture>(headerOnlyPng(81'164'736, 1), IID_IPicture);
    ASSERT_TRUE(picture);
    OLE_XSIZE_HIMETRIC width = 0;
    EXPECT_EQ(picture->get_Width(&width), S_OK);
    EXPECT_EQ(width, 2147483640);
    void* out = reinterpret_cast<void*>(0x1);
    // One pixel more adds about 26.46 and passes the LONG maximum, so creation is refused as a
    // whole; no picture with a wrapped width comes out.
    EXPECT_EQ(createPngPicture(headerOnlyPng(81'164'737, 1), IID_IPicture, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
}

TEST(PictureTest, CreationRefusesANullOutParameterAndUnknownInterfaces)
{
    const Bytes png = makePng(1, 1);
    EXPECT_EQ(createPngPicture(png, IID_IPicture, nullptr), E_POINTER);
    void* out = reinterpret_cast<void*>(0x1);
    // The bytes are good here, so the answer concerns the interface alone, and the output must
    // still be cleared.
    EXPECT_EQ(createPngPicture(png, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(PictureTest, AllInterfacesAreOneObjectWithOneCount)
{
    ComPtr<IPictureDisp> disp = makePicture<IPictureDisp>(makePng(3, 3), IID_IPictureDisp);
    ASSERT_TRUE(disp);
    // Creation hands over exactly one reference, the one that disp now owns.
    EXPECT_EQ(countOf(disp.get()), 1u);

    ComPtr<IPicture> picture = disp.as<IPicture>(IID_IPicture);
    ComPtr<IDispatch> dispatch = disp.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(dispatch);
    EXPECT_EQ(dispatch.get(), static_cast<IDispatch*>(disp.get())) << "IDispatch is the IPictureDisp pointer";
    // COM identity: whichever interface is asked, the query for IUnknown must give the same
    // pointer. Two objects that merely forward to each other would fail here.
    IUnknown* identity = identityOf(disp.get());
    EXPECT_EQ(identityOf(picture.get()), identity);
    EXPECT_EQ(identityOf(dispatch.get()), identity);
    // The pointers from these two queries are temporaries, released at the end of their
    // statements. That is why the count below is 3 and not 5.
    EXPECT_EQ(picture.as<IPictureDisp>(IID_IPictureDisp).get(), disp.get());
    EXPECT_EQ(dispatch.as<IPicture>(IID_IPicture).get(), picture.get());
    EXPECT_EQ(countOf(disp.get()), 3u) << "disp, picture and dispatch; no query above leaked";

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(picture->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    dispatch.reset();
    picture.reset();
    // Released by hand to read the returned count, with the other two references already gone.
    EXPECT_EQ(disp->Release(), 0u) << "the last reference destroys the picture";
    // The reference was given back above, so the pointer must let go without a second Release on a
    // destroyed object.
    static_cast<void>(disp.detach());
}

TEST(PictureTest, PaintingMembersAreNotSupportedAndClearTheirOutParameters)
{
    ComPtr<IPicture> picture = makePicture<IPicture>(makePng(2, 2), IID_IPicture);
    ASSERT_TRUE(picture);
    const RECT bounds{0, 0, 10, 10};
    // 53 by 53 is the whole 2 x 2 pixel picture in HIMETRIC, 52.92 rounded. The arguments describe
    // a sensible painting request, and it is still refused.
    EXPECT_EQ(picture->Render(nullptr, 0, 0, 10, 10, 0, 0, 53, 53, &bounds), E_NOTIMPL);
    EXPECT_EQ(picture->set_hPal(5), E_NOTIMPL);
    HDC dc = reinterpret_cast<HDC>(0x1);
    EXPECT_EQ(picture->get_CurDC(&dc), E_NOTIMPL);
    EXPECT_EQ(dc, nullptr);
    HDC dcOut = reinterpret_cast<HDC>(0x1);
    OLE_HANDLE bitmap = 7;
    EXPECT_EQ(picture->SelectPicture(nullptr, &dcOut, &bitmap), E_NOTIMPL);
    EXPECT_EQ(dcOut, nullptr);
    EXPECT_EQ(bitmap, 0u);
    // Null outputs are accepted here: the call reports E_NOTIMPL, not E_POINTER, and must not
    // write through them.
    EXPECT_EQ(picture->SelectPicture(nullptr, nullptr, nullptr), E_NOTIMPL);
    OLE_HANDLE palette = 99;
    ASSERT_EQ(picture->get_hPal(&palette), S_OK);
    EXPECT_EQ(palette, 0u) << "a refused set_hPal leaves no palette";
}

TEST(PictureTest, GettersRefuseNullOutParameters)
{
    ComPtr<IPicture> picture = makePicture<IPicture>(makePng(2, 2), IID_IPicture);
    ASSERT_TRUE(picture);
    // Unlike the painting members, the getters have nothing to report without an output, so null
    // is an error of its own.
    EXPECT_EQ(picture->get_Handle(nullptr), E_POINTER);
    EXPECT_EQ(picture->get_hPal(nullptr), E_POINTER);
    EXPECT_EQ(picture->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(picture->get_Width(nullptr), E_POINTER);
    EXPECT_EQ(picture->get_Height(nullptr), E_POINTER);
    EXPECT_EQ(picture->get_KeepOriginalFormat(nullptr), E_POINTER);
    EXPECT_EQ(picture->get_Attributes(nullptr), E_POINTER);
}

TEST(PictureTest, KeepOriginalFormatIsRememberedAndSavingAlwaysWritesThePng)
{
    const Bytes png = makePng(5, 4);
    ComPtr<IPicture> picture = makePicture<IPicture>(png, IID_IPicture);
    ASSERT_TRUE(picture);
    // Neither TRUE nor FALSE, so the default has to be written by the getter.
    BOOL keep = -1;
    ASSERT_EQ(picture->get_KeepOriginalFormat(&keep), S_OK);
    EXPECT_EQ(keep, FALSE);
    EXPECT_EQ(saved(picture.get()), png);

    ASSERT_EQ(picture->put_KeepOriginalFormat(TRUE), S_OK);
    ASSERT_EQ(picture->get_KeepOriginalFormat(&keep), S_OK);
    EXPECT_EQ(keep, TRUE);
    // The flag is only stored; the saved bytes are the same with it on or off.
    EXPECT_EQ(saved(picture.get()), png);

    ASSERT_EQ(picture->put_KeepOriginalFormat(FALSE), S_OK);
    ASSERT_EQ(picture->get_KeepOriginalFormat(&keep), S_OK);
    EXPECT_EQ(keep, FALSE);
}

TEST(PictureTest, SaveAsFileWritesAtTheSeekPointerAndReportsTheCount)
{
    const Bytes png = makePng(3, 2);
    ComPtr<IPicture> picture = makePicture<IPicture>(png, IID_IPicture);
    ASSERT_TRUE(picture);
    const Bytes prefix{std::byte{0xAA}, std::byte{0xBB}};
    ComPtr<IStream> stream;
    ASSERT_EQ(platform::com::createMemoryStream(prefix, stream.put()), S_OK);
    // Moves past the prefix, so the first save is added behind it and does not overwrite it.
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, nullptr), S_OK);

    LONG size = -1;
    ASSERT_EQ(picture->SaveAsFile(stream.get(), FALSE, &size), S_OK);
    EXPECT_EQ(size, static_cast<LONG>(png.size()));
    // There is no seek in between: the first save must leave the pointer after its last byte for
    // the second copy to follow directly.
    ASSERT_EQ(picture->SaveAsFile(stream.get(), TRUE, nullptr), S_OK) << "the count is optional";

    Bytes expected = prefix;
    expected.insert(expected.end(), png.begin(), png.end());
    expected.insert(expected.end(), png.begin(), png.end());
    Bytes bytes;
    ASSERT_EQ(platform::com::memoryStreamBytes(stream.get(), &bytes), S_OK);
    EXPECT_EQ(bytes, expected);

    size = -1;
    // Even when the stream is refused the count is set to 0, so a caller does not read an old
    // value.
    EXPECT_EQ(picture->SaveAsFile(nullptr, FALSE, &size), E_POINTER);
    EXPECT_EQ(size, 0);
}

TEST(PictureTest, APictureCopiesItsBytesUnlessTheyAreStatic)
{
    Bytes copied = makePng(2, 3);
    const Bytes original = copied;
    ComPtr<IPicture> picture = makePicture<IPicture>(copied, IID_IPicture);
    ASSERT_TRUE(picture);
    // Overwrites the caller's bytes while the picture is alive; one that kept a reference to them
    // would now save zeros.
    copied.assign(copied.size(), std::byte{0});
    EXPECT_EQ(saved(picture.get()), original) << "the caller's buffer may go away after creation";

    // Static bytes are referred to, not copied: a change to them shows in what is saved.
    Bytes referred = makePng(2, 3);
    ComPtr<IPicture> onStatic;
    // The caller must keep the bytes alive as long as the picture. Here referred is declared first
    // and therefore destroyed after onStatic.
    ASSERT_EQ(createPngPictureOnStaticBytes(referred, IID_IPicture, onStatic.putVoid()), S_OK);
    OLE_YSIZE_HIMETRIC height = 0;
    ASSERT_EQ(onStatic->get_Height(&height), S_OK);
    EXPECT_EQ(height, 79);
    // Changes the last byte of the final CRC. The save still succeeds and gives back the changed
    // bytes, so they are not checked again after creation.
    referred.back() = std::byte{0x5A};
    EXPECT_EQ(saved(onStatic.get()), referred);
}

TEST(PictureTest, DispatchPropertiesReadTheSameValues)
{
    ComPtr<IPictureDisp> disp = makePicture<IPictureDisp>(makePng(32, 20), IID_IPictureDisp);
    ASSERT_TRUE(disp);
    OLE_HANDLE handle = 0;
    // Handles differ from picture to picture, so the expected value is read through IPicture and
    // not written into the table.
    ASSERT_EQ(disp.as<IPicture>(IID_IPicture)->get_Handle(&handle), S_OK);

    struct PropertyCase {
        const char16_t* name;
        DISPID id;
        VARTYPE vt;
        LONG value;
    };
    // The sizes are those of the 32 x 20 case above. Type comes back as a 16-bit integer and the
    // others as 32-bit ones.
    const PropertyCase cases[] = {
        {u"Handle", DISPID_PICT_HANDLE, VT_I4, static_cast<LONG>(handle)},
        {u"hPal", DISPID_PICT_HPAL, VT_I4, 0},
        {u"Type", DISPID_PICT_TYPE, VT_I2, PICTYPE_BITMAP},
        {u"Width", DISPID_PICT_WIDTH, VT_I4, 847},
        {u"Height", DISPID_PICT_HEIGHT, VT_I4, 529},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id);
        // LPOLESTR points to writable characters, so the literal is copied into a string first.
        std::u16string name = c.name;
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, c.id);

        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(platform::com::invoke(disp.get(), c.id, DISPATCH_PROPERTYGET, {}, &result), S_OK);
        ASSERT_EQ(result.vt, c.vt);
        // The value sits in a union: iVal is the member to read for VT_I2 and lVal for VT_I4.
        EXPECT_EQ(c.vt == VT_I2 ? LONG{result.iVal} : result.lVal, c.value);
        VariantClear(&result);
    }
}

TEST(PictureTest, DispatchRefusesPaintingAndWritesAndUnknownMembers)
{
    ComPtr<IPictureDisp> disp = makePicture<IPictureDisp>(makePng(1, 1), IID_IPictureDisp);
    ASSERT_TRUE(disp);
    UINT typeInfoCount = 99;
    EXPECT_EQ(disp->GetTypeInfoCount(&typeInfoCount), S_OK);
    // Zero says that the object offers no type information, so late-bound callers depend on
    // GetIDsOfNames and the fixed DISPIDs.
    EXPECT_EQ(typeInfoCount, 0u);

    // Written in lower case on purpose: the lookup must find the member without regard to case.
    std::u16string render = u"render";
    LPOLESTR names[] = {render.data()};
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, DISPID_PICT_RENDER);
    std::u16string unknown = u"Palette";
    names[0] = unknown.data();
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);

    // Render: hdc, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, bounds.
    std::vector<VARIANT> args(10);
    for (VARIANT& arg : args) {
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = 1;
    }
    EXPECT_EQ(platform::com::invoke(disp.get(), DISPID_PICT_RENDER, DISPATCH_METHOD, args, nullptr), E_NOTIMPL);

    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 3;
    // hPal does have a setter, so the call gets through and returns the E_NOTIMPL of set_hPal.
    // Width can only be read, so a write to it finds no member at all.
    EXPECT_EQ(platform::com::invoke(disp.get(), DISPID_PICT_HPAL, DISPATCH_PROPERTYPUT, {&value, 1}, nullptr),
              E_NOTIMPL);
    EXPECT_EQ(platform::com::invoke(disp.get(), DISPID_PICT_WIDTH, DISPATCH_PROPERTYPUT, {&value, 1}, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(platform::com::invoke(disp.get(), 1, DISPATCH_PROPERTYGET, {}, nullptr), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
