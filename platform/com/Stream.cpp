// The memory stream: a byte vector shared by a stream and its clones, each with its own seek
// pointer, all guarded by one lock so any thread may use any of them.
#include "platform/com/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

using platform::com::guid;

const IID IID_ISequentialStream = guid("{0C733A30-2A1C-11CE-ADE5-00AA0044773A}");
const IID IID_IStream = guid("{0000000C-0000-0000-C000-000000000046}");

namespace platform::com {
namespace {

// Lets memoryStreamBytes recognise our own streams through QueryInterface, which also works when
// the caller holds the stream through any of its interfaces. Never published.
struct IMemoryStreamAccess : IUnknown {
    static constexpr IID iid = guid("{4DAEF43C-A0E3-490B-BBDA-B934EA9EF2C6}");
    virtual HRESULT copyBytes(std::vector<std::byte>* bytes) = 0;

protected:
    ~IMemoryStreamAccess() = default;
};

// The bytes a stream and its clones share. The seek pointers live in the stream objects but are
// guarded by this same lock, so one lock orders every access.
struct SharedBytes {
    std::mutex mutex;
    std::vector<std::byte> bytes;
};

// CopyTo moves data in slices so it never holds the lock while the destination writes (the
// destination may be a clone sharing that lock) and never needs a copy of the whole stream.
constexpr std::uint64_t copySlice = 64 * 1024;

class MemoryStream final : public ComObject<MemoryStream, IStream, IMemoryStreamAccess> {
public:
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead != nullptr) {
            *pcbRead = 0;
        }
        if (pv == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        const std::lock_guard lock(shared_->mutex);
        const ULONG count = static_cast<ULONG>(std::min<std::uint64_t>(cb, remainingLocked()));
        if (count > 0) {
            std::memcpy(pv, shared_->bytes.data() + position_, count);
            position_ += count;
        }
        if (pcbRead != nullptr) {
            *pcbRead = count;
        }
        return S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten != nullptr) {
            *pcbWritten = 0;
        }
        if (pv == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        if (cb == 0) {
            return S_OK;
        }
        const std::lock_guard lock(shared_->mutex);
        std::vector<std::byte>& bytes = shared_->bytes;
        // The seek pointer may lie past the end; the gap is filled with zeros by the resize.
        if (position_ > bytes.max_size() - cb) {
            return STG_E_MEDIUMFULL;
        }
        const std::uint64_t end = position_ + cb;
        if (end > bytes.size()) {
            if (HRESULT hr = resizeLocked(end); FAILED(hr)) {
                return hr;
            }
        }
        std::memcpy(bytes.data() + position_, pv, cb);
        position_ = end;
        if (pcbWritten != nullptr) {
            *pcbWritten = cb;
        }
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        const std::lock_guard lock(shared_->mutex);
        std::uint64_t base = 0;
        switch (dwOrigin) {
            case STREAM_SEEK_SET:
                break;
            case STREAM_SEEK_CUR:
                base = position_;
                break;
            case STREAM_SEEK_END:
                base = shared_->bytes.size();
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        const std::int64_t move = dlibMove.QuadPart;
        std::uint64_t target = 0;
        if (move < 0) {
            // Negated in unsigned arithmetic, so the most negative move cannot overflow.
            const std::uint64_t back = std::uint64_t{0} - static_cast<std::uint64_t>(move);
            if (back > base) {
                return STG_E_INVALIDFUNCTION;
            }
            target = base - back;
        } else {
            // Positions must stay representable as a signed offset for the next relative seek.
            constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            if (static_cast<std::uint64_t>(move) > limit - base) {
                return STG_E_INVALIDFUNCTION;
            }
            target = base + static_cast<std::uint64_t>(move);
        }
        position_ = target;
        if (plibNewPosition != nullptr) {
            plibNewPosition->QuadPart = target;
        }
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER libNewSize) override
    {
        const std::lock_guard lock(shared_->mutex);
        return resizeLocked(libNewSize.QuadPart);
    }

    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        std::uint64_t totalRead = 0;
        std::uint64_t totalWritten = 0;
        const auto report = [&](HRESULT hr) {
            if (pcbRead != nullptr) {
                pcbRead->QuadPart = totalRead;
            }
            if (pcbWritten != nullptr) {
                pcbWritten->QuadPart = totalWritten;
            }
            return hr;
        };
        if (pstm == nullptr) {
            return report(STG_E_INVALIDPOINTER);
        }
        try {
            // What is left when the call begins is all it copies: into a clone of this stream,
            // each slice written would otherwise leave more to copy, without end.
            std::uint64_t wanted = 0;
            {
                const std::lock_guard lock(shared_->mutex);
                wanted = std::min(cb.QuadPart, remainingLocked());
            }
            std::vector<std::byte> slice;
            while (totalRead < wanted) {
                {
                    const std::lock_guard lock(shared_->mutex);
                    const std::uint64_t count = std::min({wanted - totalRead, remainingLocked(), copySlice});
                    slice.clear();
                    if (count > 0) {
                        const auto first = shared_->bytes.begin() + static_cast<std::ptrdiff_t>(position_);
                        slice.assign(first, first + static_cast<std::ptrdiff_t>(count));
                        position_ += count;
                    }
                }
                if (slice.empty()) {
                    break;
                }
                totalRead += slice.size();
                ULONG written = 0;
                const HRESULT hr = pstm->Write(slice.data(), static_cast<ULONG>(slice.size()), &written);
                totalWritten += written;
                if (FAILED(hr)) {
                    return report(hr);
                }
                if (written < slice.size()) {
                    return report(STG_E_MEDIUMFULL);
                }
            }
        } catch (const std::bad_alloc&) {
            return report(E_OUTOFMEMORY);
        }
        return report(S_OK);
    }

    // Nothing is buffered or transacted: the bytes are the stream.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }

    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        if (pstatstg == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        if (grfStatFlag != STATFLAG_DEFAULT && grfStatFlag != STATFLAG_NONAME) {
            return STG_E_INVALIDFLAG;
        }
        *pstatstg = STATSTG{};
        pstatstg->type = STGTY_STREAM;
        pstatstg->grfMode = STGM_READWRITE;
        const std::lock_guard lock(shared_->mutex);
        pstatstg->cbSize.QuadPart = shared_->bytes.size();
        return S_OK;
    }

    HRESULT Clone(IStream** ppstm) override
    {
        if (ppstm == nullptr) {
            return STG_E_INVALIDPOINTER;
        }
        std::uint64_t position = 0;
        {
            const std::lock_guard lock(shared_->mutex);
            position = position_;
        }
        return Create(nullptr, IID_IStream, reinterpret_cast<void**>(ppstm), shared_, position);
    }

    HRESULT copyBytes(std::vector<std::byte>* bytes) override
    {
        const std::lock_guard lock(shared_->mutex);
        try {
            *bytes = shared_->bytes;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    friend class ComObject<MemoryStream, IStream, IMemoryStreamAccess>;
    MemoryStream(std::shared_ptr<SharedBytes> shared, std::uint64_t position)
        : shared_(std::move(shared)), position_(position)
    {
    }
    ~MemoryStream() override = default;

    // IStream inherits ISequentialStream, so both IIDs are answered by the one IStream pointer.
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        if (riid != IID_ISequentialStream) {
            return ComObject::queryOther(riid, ppv);
        }
        IStream* stream = this;
        stream->AddRef();
        *ppv = static_cast<ISequentialStream*>(stream);
        return S_OK;
    }

    std::uint64_t remainingLocked() const noexcept
    {
        const std::uint64_t size = shared_->bytes.size();
        return position_ < size ? size - position_ : 0;
    }

    HRESULT resizeLocked(std::uint64_t size) noexcept
    {
        if (size > shared_->bytes.max_size()) {
            return STG_E_MEDIUMFULL;
        }
        try {
            shared_->bytes.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        } catch (const std::length_error&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    std::shared_ptr<SharedBytes> shared_;
    std::uint64_t position_;  // guarded by shared_->mutex
};

}  // namespace

HRESULT createMemoryStream(std::span<const std::byte> initial, IStream** stream) noexcept
{
    if (stream == nullptr) {
        return E_POINTER;
    }
    *stream = nullptr;
    std::shared_ptr<SharedBytes> shared;
    try {
        shared = std::make_shared<SharedBytes>();
        shared->bytes.assign(initial.begin(), initial.end());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return MemoryStream::Create(nullptr, IID_IStream, reinterpret_cast<void**>(stream), std::move(shared),
                                std::uint64_t{0});
}

HRESULT memoryStreamBytes(IStream* stream, std::vector<std::byte>* bytes) noexcept
{
    if (stream == nullptr || bytes == nullptr) {
        return E_POINTER;
    }
    ComPtr<IMemoryStreamAccess> access;
    if (FAILED(stream->QueryInterface(IMemoryStreamAccess::iid, access.putVoid()))) {
        return E_INVALIDARG;
    }
    return access->copyBytes(bytes);
}

}  // namespace platform::com
