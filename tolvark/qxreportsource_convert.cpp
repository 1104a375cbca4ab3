// The report source's conversions of the server's replies: bytes into the caller's VARIANT, a page
// number given as text, and the values of a reply's property bag.
#include <span>

#include "platform/com/SafeArray.h"
#include "tolvark/qxreportsource.h"
#include "tolvark/qxreportsource_replies.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

// Destroys an array the source owns on every path; the ordinary path destroys it itself, so that
// a failing destroy is reported.
class OwnedArray {
public:
    // Takes ownership of the array. Null is accepted and leaves the destructor with nothing to do.
    explicit OwnedArray(SAFEARRAY* array) noexcept : array_(array) {}
    ~OwnedArray()
    {
        if (array_ != nullptr) {
            // The unlock has to come first: SafeArrayDestroy refuses a locked array with
            // DISP_E_ARRAYISLOCKED, and the memory would stay allocated.
            if (locked_) {
                SafeArrayUnaccessData(array_);
            }
            SafeArrayDestroy(array_);
        }
    }
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;

    SAFEARRAY* get() const noexcept { return array_; }
    // Only records the state and locks nothing itself. It is set right after SafeArrayAccessData
    // succeeds and reset after the matching unaccess, so the destructor unlocks just once.
    void setLocked(bool locked) noexcept { locked_ = locked; }
    SAFEARRAY* release() noexcept
    {
        SAFEARRAY* array = array_;
        array_ = nullptr;
        return array;
    }

private:
    SAFEARRAY* array_;
    bool locked_ = false;
};

}  // namespace

// A null reply, a failed QueryInterface and a success that yields null all raise E_FAIL, so
// callers can use the returned pointer without a check of their own.
ComPtr<IPQXByteArray> QXReportSource::byteArrayOf(IUnknown* reply, Where where)
{
    Ptr<IPQXByteArray> bytes;
    if (reply == nullptr || FAILED(reply->QueryInterface(IPQXByteArray::iid, bytes.putVoid())) || !bytes) {
        raiseCode(E_FAIL, where);
    }
    return bytes;
}

void QXReportSource::storeBytes(IUnknown* reply, VARIANT& out)
{
    const Ptr<IPQXByteArray> bytes = byteArrayOf(reply);
    SAFEARRAY* array = nullptr;
    call([&] { return bytes->GetBytes(&array); });
    OwnedArray owned(array);
    // The new bytes are fetched before the caller's old value is cleared, so a failed fetch leaves
    // out as it was. VariantClear reads vt, so out must arrive as an initialised VARIANT. If
    // clearing fails, owned still destroys the new array.
    call([&] { return VariantClear(&out); });
    out.vt = VT_ARRAY | VT_UI1;
    out.parray = owned.release();
}

LONG QXReportSource::pageNumberOf(IUnknown* reply)
{
    const Ptr<IPQXByteArray> bytes = byteArrayOf(reply);
    SAFEARRAY* array = nullptr;
    call([&] { return bytes->GetBytes(&array); });
    OwnedArray owned(array);
    LONG lower = 0;
    LONG upper = -1;
    call([&] { return SafeArrayGetLBound(owned.get(), 1, &lower); });
    call([&] { return SafeArrayGetUBound(owned.get(), 1, &upper); });
    void* data = nullptr;
    call([&] { return SafeArrayAccessData(owned.get(), &data); });
    owned.setLocked(true);
    // Both bounds are inclusive: 0 and 4 give five bytes, while an empty array's 0 and -1 give
    // none.
    const std::size_t size = upper >= lower ? static_cast<std::size_t>(upper - lower) + 1 : 0;
    LONG page = 0;
    const HRESULT parsed = reportsource::parsePageNumber({static_cast<const unsigned char*>(data), size}, &page);
    // The parse result is held back until the array is unlocked and destroyed, as the text must
    // stay locked while it is read and a bad number must not skip the cleanup.
    call([&] { return SafeArrayUnaccessData(owned.get()); });
    owned.setLocked(false);
    call([&] { return SafeArrayDestroy(owned.get()); });
    // The array is already destroyed, so the guard has to forget it or its destructor would
    // destroy it a second time.
    owned.release();
    if (FAILED(parsed)) {
        raiseCode(parsed);
    }
    return page;
}

ComPtr<sa::IPQXPropertyBag> QXReportSource::bagOf(IUnknown* reply, Where where)
{
    Ptr<sa::IPQXPropertyBag> bag;
    if (reply == nullptr || FAILED(reply->QueryInterface(sa::IPQXPropertyBag::iid, bag.putVoid())) || !bag) {
        raiseCode(E_FAIL, where);
    }
    return bag;
}

ComVariant QXReportSource::bagValue(sa::IPQXPropertyBag& bag, std::u16string_view name)
{
    const ComBstr key(name);
    ComVariant value;
    call([&] { return bag.get_Value(key.get(), value.receive()); });
    return value;
}

// An absent value reads as 0, so the caller can't tell it from a stored zero. Other types are
// converted in place: the text "12" becomes 12, and a value that won't convert raises.
LONG QXReportSource::bagLong(sa::IPQXPropertyBag& bag, std::u16string_view name)
{
    ComVariant value = bagValue(bag, name);
    if (value.type() == VT_EMPTY) {
        return 0;
    }
    call([&] { return value.changeType(VT_I4); });
    return value.get().lVal;
}

ComBstr QXReportSource::bagText(sa::IPQXPropertyBag& bag, std::u16string_view name)
{
    ComVariant value = bagValue(bag, name);
    if (value.type() == VT_EMPTY) {
        return {};
    }
    call([&] { return value.changeType(VT_BSTR); });
    // Present, even when empty: an allocated string, so that the caller can tell it from absent.
    return ComBstr(platform::com::bstrView(value.get().bstrVal));
}

ComPtr<sa::IPQXGroupPath> QXReportSource::bagGroupPath(sa::IPQXPropertyBag& bag, std::u16string_view name)
{
    const ComVariant value = bagValue(bag, name);
    if (value.type() == VT_EMPTY) {
        return {};
    }
    if (value.type() != VT_UNKNOWN && value.type() != VT_DISPATCH) {
        raiseCode(DISP_E_TYPEMISMATCH);
    }
    Ptr<sa::IPQXGroupPath> path;
    // An object value may still hold a null pointer, which gives a null path just as an absent
    // value does. IDispatch derives from IUnknown, so punkVal serves both accepted types.
    if (IUnknown* object = value.get().punkVal) {
        call([&] { return object->QueryInterface(sa::IPQXGroupPath::iid, path.putVoid()); });
    }
    return path;
}

void QXReportSource::putBagValue(sa::IPQXPropertyBag& bag, std::u16string_view name, const VARIANT& value)
{
    const ComBstr key(name);
    call([&] { return bag.put_Value(key.get(), value); });
}

// Each property is put on its own, so a failure partway leaves the earlier ones already changed in
// the node.
void QXReportSource::fillNodeFromReply(IPQXTotallerNodeID& node, IUnknown* reply)
{
    const Ptr<sa::IPQXPropertyBag> bag = bagOf(reply);
    // A name the reply lacks leaves the node's own value.
    if (const ComBstr name = bagText(*bag, u"GroupName"); !name.isNull()) {
        call([&] { return node.put_GroupName(name.get()); });
    }
    if (const Ptr<sa::IPQXGroupPath> path = bagGroupPath(*bag, u"GroupPath")) {
        call([&] { return node.put_GroupPath(path.get()); });
    }
    if (const ComBstr names = bagText(*bag, u"GroupNamePath"); !names.isNull()) {
        call([&] { return node.put_GroupNamePath(names.get()); });
    }
}

}  // namespace tolvark
