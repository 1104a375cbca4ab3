// Values: plain values are copied whole; value objects are held as the objects given, compared and
// described by themselves, and cloned for a deep copy. Every call to a value object is made with
// no lock held (on a snapshot, or before the value goes in).
#include "reportserver/models/Values.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelCollection.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/PlainValue.h"

namespace platform::reportserver {

namespace {

// The type must match exactly, so an array of objects or an object by reference does not count,
// and neither does a null object pointer. Reading punkVal suits both types, because the pointers
// share the union and IDispatch derives from IUnknown.
bool isObjectValue(const VARIANT& value)
{
    return (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal != nullptr;
}

// The result of the query is dropped on purpose: a null pointer is the answer for a plain value
// and for an object of another kind. Callers test the pointer to find out which kind they have.
template <typename Face>
com::ComPtr<Face> valueObject(const VARIANT& value)
{
    com::ComPtr<Face> face;
    if (isObjectValue(value)) {
        value.punkVal->QueryInterface(Face::iid, face.putVoid());
    }
    return face;
}

// The value as the collection keeps it: a copy of a plain value, or the value object itself as
// VT_DISPATCH. Anything else (an array, a value by reference, another object) is E_INVALIDARG.
HRESULT heldValue(const VARIANT& value, com::ComVariant& held)
{
    if (isPlainValue(value)) {
        return held.copyFrom(value);
    }
    // One of the two interfaces is enough. The pointers made for the test are released at once.
    if (!isObjectValue(value) ||
        (!valueObject<sa::IPQXDiscreteValue>(value) && !valueObject<sa::IPQXRangeValue>(value))) {
        return E_INVALIDARG;
    }
    // A raw VARIANT receives the queried pointer, and its type is set only once the query
    // succeeds. Attaching then hands that one reference to the held value, so the raw VARIANT must
    // not be cleared afterwards.
    VARIANT object;
    VariantInit(&object);
    // An object given as VT_UNKNOWN is kept as VT_DISPATCH, so it must answer IDispatch as well as
    // one of the value interfaces.
    if (HRESULT hr = value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object.pdispVal));
        FAILED(hr)) {
        return E_INVALIDARG;
    }
    object.vt = VT_DISPATCH;
    held.attach(&object);
    return S_OK;
}

// A plain value beside a discrete value object: the object's own value compared.
HRESULT plainEqualsDiscrete(const VARIANT& plain, sa::IPQXDiscreteValue* discrete, bool& equal)
{
    com::ComVariant inner;
    if (HRESULT hr = discrete->get_Value(inner.receive()); FAILED(hr)) {
        return hr;
    }
    equal = plainValuesEqual(plain, inner.get());
    return S_OK;
}

// Two plain values are compared directly, and a plain value beside a discrete object is compared
// with the object's inner value. Two objects of the same kind are compared through nestedEqual.
// Other pairs are unequal with S_OK: a plain 5 equals a discrete object holding 5, but not a range
// from 1 to 9.
HRESULT valuesEqual(const VARIANT& a, const VARIANT& b, bool& equal)
{
    equal = false;
    const bool objectA = isObjectValue(a);
    const bool objectB = isObjectValue(b);
    if (!objectA && !objectB) {
        equal = plainValuesEqual(a, b);
        return S_OK;
    }
    const auto discreteA = valueObject<sa::IPQXDiscreteValue>(a);
    const auto discreteB = valueObject<sa::IPQXDiscreteValue>(b);
    if (!objectA) {
        return discreteB ? plainEqualsDiscrete(a, discreteB.get(), equal) : S_OK;
    }
    if (!objectB) {
        return discreteA ? plainEqualsDiscrete(b, discreteA.get(), equal) : S_OK;
    }
    if (discreteA && discreteB) {
        return nestedEqual(discreteA.get(), discreteB.get(), equal);
    }
    const auto rangeA = valueObject<sa::IPQXRangeValue>(a);
    const auto rangeB = valueObject<sa::IPQXRangeValue>(b);
    if (rangeA && rangeB) {
        return nestedEqual(rangeA.get(), rangeB.get(), equal);
    }
    return S_OK;
}

std::u16string valueText(const VARIANT& value)
{
    if (const auto discrete = valueObject<sa::IPQXDiscreteValue>(value)) {
        return nestedText(discrete.get());
    }
    if (const auto range = valueObject<sa::IPQXRangeValue>(value)) {
        return nestedText(range.get());
    }
    // The question mark stands for an object that is neither discrete nor range, which heldValue
    // does not let into the collection.
    return isObjectValue(value) ? u"?" : plainValueText(value);
}

template <typename Face>
HRESULT cloneAs(Face* object, com::ComVariant& value)
{
    com::ComPtr<Face> clone;
    if (HRESULT hr = object->Clone(VARIANT_TRUE, clone.put()); FAILED(hr)) {
        return hr;
    }
    VARIANT cloned;
    VariantInit(&cloned);
    // This VARIANT only borrows the pointer: no reference is added, and it is never cleared. The
    // smart pointer still owns the clone, while heldValue queries a reference of its own. Going
    // through heldValue puts a clone under the same rules as an added value.
    cloned.vt = VT_UNKNOWN;
    cloned.punkVal = clone.get();
    com::ComVariant replaced;
    if (HRESULT hr = heldValue(cloned, replaced); FAILED(hr)) {
        return hr;
    }
    // The old value is replaced only after every step has succeeded, so a failed clone leaves it
    // in place.
    value = std::move(replaced);
    return S_OK;
}

}  // namespace

HRESULT ValuesState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    // Values are replaced in place and in order. If the third clone fails, the first two are
    // already copies and the rest are still shared, so a failure means the whole copy has failed.
    for (com::ComVariant& value : values) {
        if (const auto discrete = valueObject<sa::IPQXDiscreteValue>(value.get())) {
            if (HRESULT hr = cloneAs(discrete.get(), value); FAILED(hr)) {
                return hr;
            }
        } else if (const auto range = valueObject<sa::IPQXRangeValue>(value.get())) {
            if (HRESULT hr = cloneAs(range.get(), value); FAILED(hr)) {
                return hr;
            }
        }
    }
    return S_OK;
}

HRESULT ValuesState::equals(const ValuesState& other, bool& equal) const
{
    // Two empty collections are equal. Otherwise the loop stops at the first unequal pair, and the
    // size check keeps the index valid in both lists.
    equal = values.size() == other.values.size();
    for (std::size_t i = 0; equal && i < values.size(); ++i) {
        if (HRESULT hr = valuesEqual(values[i].get(), other.values[i].get(), equal); FAILED(hr)) {
            equal = false;
            return hr;
        }
    }
    return S_OK;
}

std::u16string ValuesState::text() const
{
    if (values.empty()) {
        return u"(empty)";
    }
    std::u16string joined;
    for (const com::ComVariant& value : values) {
        if (!joined.empty()) {
            joined += itemSeparator;
        }
        joined += valueText(value.get());
    }
    return joined;
}

void ValuesState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    for (const com::ComVariant& value : values) {
        _xml_util::writeVariantElement(element, itemElement, value.get(), context);
    }
}

// A value object reads back as an object of the stand-ins' own classes; an object of another kind
// is E_INVALIDARG, as Add would answer.
void ValuesState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // Values are appended in document order, so the state is expected to be empty at the start.
    // Each one passes through heldValue, which gives a loaded object the same VT_DISPATCH form as
    // an added one.
    for (const com::ComPtr<IXmlDomElement>& child : childElements(element, itemElement)) {
        com::ComVariant read;
        _xml_util::readVariant(child.get(), read.receive(), nullptr, context);
        com::ComVariant value;
        if (HRESULT hr = heldValue(read.get(), value); FAILED(hr)) {
            // There is no return value to carry the error, so it leaves as an exception that the
            // caller must turn back into an HRESULT.
            throw _com_error(hr);
        }
        values.push_back(std::move(value));
    }
}

const com::DispatchTable<Values>& Values::dispatchTable()
{
    // Item has the id DISPID_VALUE and so is the default member. The other ids are fixed numbers
    // that late-bound callers may keep.
    static const com::DispatchTable<Values> table =
        modelTable(com::property(u"Count", 1, &Values::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &Values::get_Item), com::method(u"Add", 2, &Values::Add),
                   com::method(u"Insert", 3, &Values::Insert), com::method(u"Remove", 4, &Values::Remove),
                   com::method(u"Clear", 5, &Values::Clear), com::method(u"Reserve", 6, &Values::Reserve));
    return table;
}

HRESULT Values::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = locked([](const ValuesState& state) { return static_cast<LONG>(state.values.size()); });
    return S_OK;
}

HRESULT Values::get_Item(LONG index, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // The caller's VARIANT is treated as uninitialised: old contents are overwritten, not freed.
    // After a bad index it is left as VT_EMPTY.
    VariantInit(value);
    return locked([&](const ValuesState& state) {
        if (index < 0 || static_cast<std::size_t>(index) >= state.values.size()) {
            return DISP_E_BADINDEX;
        }
        // The caller owns the result and must clear it. A string is duplicated, but for a value
        // object only a reference is added, so a change made through it also shows in the
        // collection.
        return VariantCopy(value, &state.values[index].get());
    });
}

HRESULT Values::Add(VARIANT value)
{
    // Insert refuses a null result pointer, so the position is received here and dropped.
    LONG insertedAt = -1;
    return Insert(value, -1, &insertedAt);
}

HRESULT Values::Insert(VARIANT value, LONG index, LONG* insertedAt)
{
    if (insertedAt == nullptr) {
        return E_POINTER;
    }
    *insertedAt = -1;
    try {
        com::ComVariant held;
        // The value is checked before the lock is taken, because the check calls into the object.
        // A bad value with a bad index therefore answers E_INVALIDARG.
        if (HRESULT hr = heldValue(value, held); FAILED(hr)) {
            return hr;
        }
        return locked([&](ValuesState& state) {
            const auto count = static_cast<LONG>(state.values.size());
            if (index < -1 || index > count) {
                return DISP_E_BADINDEX;
            }
            // With three values, -1 and 3 both append at position 3, and 0 puts the value first;
            // -2 and 4 have already been refused. The position is reported only after the insert
            // has succeeded.
            const LONG at = index == -1 ? count : index;
            state.values.insert(state.values.begin() + at, std::move(held));
            *insertedAt = at;
            return S_OK;
        });
        // A value refused is released here, with no lock held.
    } catch (const std::bad_alloc&) {
        // Exceptions must not cross a COM method, so a failed allocation becomes a result code.
        return E_OUTOFMEMORY;
    }
}

HRESULT Values::Remove(LONG index)
{
    com::ComVariant removed;
    // The value is released after the lock, with `removed`: a value object's release may run anything.
    return locked([&](ValuesState& state) {
        if (index < 0 || static_cast<std::size_t>(index) >= state.values.size()) {
            return DISP_E_BADINDEX;
        }
        // Moving the value out first leaves the erase with no live object to release under the
        // lock. Later values then move down by one: after removing index 1 of three, the old index
        // 2 is index 1.
        removed = std::move(state.values[index]);
        state.values.erase(state.values.begin() + index);
        return S_OK;
    });
}

HRESULT Values::Clear()
{
    // The swap makes the work under the lock short whatever the number of values. The old values
    // are released when this vector goes out of scope, after the lock, so their release may call
    // back into the collection.
    std::vector<com::ComVariant> removed;
    locked([&](ValuesState& state) { removed.swap(state.values); });
    return S_OK;
}

HRESULT Values::Reserve(LONG count)
{
    if (count < 0) {
        return E_INVALIDARG;
    }
    try {
        // Only the capacity can grow; Count and the values stay as they are. Zero, or a count
        // below the present capacity, changes nothing.
        locked([&](ValuesState& state) { state.values.reserve(static_cast<std::size_t>(count)); });
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        // The vector throws this for a count above its maximum size, before it tries to allocate;
        // callers see the same code as for a failed allocation.
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
