// Byte streams: ISequentialStream and IStream, the interfaces through which components hand
// pictures and other blobs to each other, and a growable in-memory stream behind them.
//
// LARGE_INTEGER and ULARGE_INTEGER are single-member structs holding the 64-bit value in QuadPart.
// They have the size and alignment of the published unions (8 bytes) and pass by value like a plain
// 64-bit integer; the 32-bit halves are left out because nothing here reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

struct LARGE_INTEGER {
    std::int64_t QuadPart;
};
struct ULARGE_INTEGER {
    std::uint64_t QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);

// 100-nanosecond intervals since 1601-01-01, split in two 32-bit halves.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// What Stat reports. pwcsName, when set, is task memory the caller frees with CoTaskMemFree.
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};
static_assert(sizeof(STATSTG) == 80, "the published 64-bit STATSTG layout");

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// Stat flags.
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STATFLAG_NOOPEN = 2;

// Storage element types (STATSTG::type).
inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STGTY_LOCKBYTES = 3;
inline constexpr DWORD STGTY_PROPERTY = 4;

// Access modes (STATSTG::grfMode).
inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;

// Commit flags and region lock types.
inline constexpr DWORD STGC_DEFAULT = 0;
inline constexpr DWORD LOCK_WRITE = 1;
inline constexpr DWORD LOCK_EXCLUSIVE = 2;
inline constexpr DWORD LOCK_ONLYONCE = 4;

PLATFORM_COM_API extern const IID IID_ISequentialStream;
PLATFORM_COM_API extern const IID IID_IStream;

struct ISequentialStream : IUnknown {
    // Fewer bytes than asked (even none) with S_OK means the end was reached. The count pointers may be null.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
    virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT Clone(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};

using LPSTREAM = IStream*;

namespace platform::com {
template <typename Interface>
struct InterfaceId;
template <>
struct InterfaceId<ISequentialStream> {
    static const IID& get() noexcept { return IID_ISequentialStream; }
};
template <>
struct InterfaceId<IStream> {
    static const IID& get() noexcept { return IID_IStream; }
};

// A new memory stream holding a copy of initial, its seek pointer at 0. It grows as it is written
// or sized, is safe to use from several threads, and its clones share its bytes with a seek pointer
// of their own. Stat reports no name (pwcsName stays null, so there is nothing to free), the type
// STGTY_STREAM, the size and STGM_READWRITE. Region locks are not supported (STG_E_INVALIDFUNCTION);
// Commit and Revert succeed and do nothing, as the stream is never transacted.
PLATFORM_COM_API HRESULT createMemoryStream(std::span<const std::byte> initial, IStream** stream) noexcept;

// A copy of the bytes a memory stream (or one of its clones) holds now. E_POINTER for a null
// stream or out-parameter, E_INVALIDARG for a stream not made by createMemoryStream.
PLATFORM_COM_API HRESULT memoryStreamBytes(IStream* stream, std::vector<std::byte>* bytes) noexcept;

}  // namespace platform::com
