// Byte arrays for fake replies: the bytes go in through a SAFEARRAY, as any client puts them.
#include "reportserver/testing/ByteArrays.h"

#include <algorithm>

#include "platform/com/Activation.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace platform::reportserver {

// Copies the bytes into a one-dimensional VT_UI1 SAFEARRAY and passes it to a newly created byte
// array through put_Bytes, with the text overload only reinterpreting its characters and calling
// the span overload; any failed step returns an empty pointer instead of a half-filled object.
com::ComPtr<IPQXByteArray> makeByteArray(std::span<const std::uint8_t> bytes)
{
    com::ComPtr<IPQXByteArray> made;
    if (FAILED(CoCreateInstance(CLSID_ByteArray, nullptr, CLSCTX_INPROC_SERVER, IPQXByteArray::iid, made.putVoid()))) {
        return {};
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (array == nullptr) {
        return {};
    }
    com::ComVariant value;
    VARIANT* slot = value.receive();
    slot->vt = VT_ARRAY | VT_UI1;
    slot->parray = array;  // owned by value from here on
    // Empty input skips the copy but still goes through put_Bytes, with a vector of zero elements.
    if (!bytes.empty()) {
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(array, &data))) {
            return {};
        }
        std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
        // Ends the lock that SafeArrayAccessData took; an array still locked cannot be destroyed.
        SafeArrayUnaccessData(array);
    }
    if (FAILED(made->put_Bytes(value.get()))) {
        return {};
    }
    return made;
}

com::ComPtr<IPQXByteArray> makeByteArray(std::string_view text)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    return makeByteArray(std::span<const std::uint8_t>(first, text.size()));
}

}  // namespace platform::reportserver
