// Request snapshots: each value read through the interfaces a client of the request would use,
// objects by their late-bound names (Clone, Text, Count, Item, Name) so any model class is read
// the same way.
#include "reportserver/testing/RequestSnapshot.h"

#include <optional>
#include <span>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/Locale.h"
#include "platform/com/Utf.h"
#include "platform/com/VariantChange.h"
#include "platform/reportserver/RequestClassInterfaces.h"

namespace platform::reportserver {

namespace {

// Bags may hold bags; a bag that holds itself must not be read for ever.
constexpr int maxDepth = 8;

// Any failure of GetIDsOfNames counts as "no such member", so callers can probe for a name without
// telling a missing member from a failed lookup.
std::optional<DISPID> dispIdOf(IDispatch* object, std::u16string_view name)
{
    // GetIDsOfNames takes a non-const, null-terminated string; a string_view promises neither, so
    // the name is copied first.
    std::u16string copy(name);
    LPOLESTR names[] = {copy.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
        return std::nullopt;
    }
    return id;
}

// Calls a member by name; false when the object has no such member or the call fails.
bool callByName(IDispatch* object, std::u16string_view name, WORD flags, std::span<const VARIANT> args,
                com::ComVariant& result)
{
    const std::optional<DISPID> id = dispIdOf(object, name);
    return id && SUCCEEDED(com::invoke(object, *id, flags, args, result.receive()));
}

// Text of a value as the conversion to BSTR gives it, or "?" when it has none. VARIANT_ALPHABOOL
// makes a Boolean read as True or False instead of -1 or 0. Numbers and dates follow the user's
// locale, so their text can differ between machines.
std::string textOf(const VARIANT& value)
{
    com::ComVariant text;
    if (FAILED(VariantChangeTypeEx(text.receive(), &value, LOCALE_USER_DEFAULT, VARIANT_ALPHABOOL, VT_BSTR))) {
        return "?";
    }
    return com::utf16ToUtf8(com::bstrView(text.get().bstrVal));
}

// A property that reads as text; empty when there is none.
std::optional<std::string> textProperty(IDispatch* object, std::u16string_view name)
{
    com::ComVariant value;
    if (!callByName(object, name, DISPATCH_PROPERTYGET, {}, value)) {
        return std::nullopt;
    }
    return textOf(value.get());
}

// Declared ahead because the readers are mutually recursive: snapshotAt hands objects to
// snapshotObject, which hands bags to bagEntries, which comes back here for each value.
RequestValue snapshotAt(const VARIANT& value, int depth);

// The entries of a bag in index order, from 0. A bag whose count cannot be read gives an empty
// list.
std::vector<NamedValue> bagEntries(sa::IPQXPropertyBag* bag, int depth)
{
    std::vector<NamedValue> entries;
    LONG count = 0;
    if (FAILED(bag->get_Count(&count))) {
        return entries;
    }
    for (LONG index = 0; index < count; ++index) {
        com::ComBstr name;
        com::ComVariant value;
        if (FAILED(bag->get_Name(index, name.receive())) || FAILED(bag->get_ValueAt(index, value.receive()))) {
            // An unreadable entry still takes its place in the list, so the entries after it keep
            // their positions.
            entries.push_back({"?", {}});
            continue;
        }
        // This is the one place where depth grows, so it counts bags nested in bags and nothing
        // else.
        entries.push_back({name.toUtf8(), snapshotAt(value.get(), depth + 1)});
    }
    return entries;
}

// A short label for one item of a collection: a plain value's text, or an object's Name, else its
// Text, else "?". Items are not descended into, so a collection that contains itself cannot
// recurse here.
std::string itemName(const VARIANT& item)
{
    if ((item.vt != VT_DISPATCH && item.vt != VT_UNKNOWN) || item.punkVal == nullptr) {
        return textOf(item);
    }
    const auto object = com::ComPtr<IUnknown>(item.punkVal).as<IDispatch>(IID_IDispatch);
    if (!object) {
        return "?";
    }
    if (std::optional<std::string> name = textProperty(object.get(), u"Name")) {
        return *name;
    }
    return textProperty(object.get(), u"Text").value_or("?");
}

// The kind is set before anything is read, so a collection whose Count fails or is no number is
// still logged as a collection, with no item names.
void readCollection(IDispatch* object, RequestValue& value)
{
    value.kind = RequestValue::Kind::Collection;
    com::ComVariant count;
    if (!callByName(object, u"Count", DISPATCH_PROPERTYGET, {}, count) || FAILED(count.changeType(VT_I4))) {
        return;
    }
    value.count = count.get().lVal;
    for (LONG index = 0; index < value.count; ++index) {
        VARIANT argument{};
        argument.vt = VT_I4;
        // Items are asked for from index 0 up to count - 1.
        argument.lVal = index;
        com::ComVariant item;
        const VARIANT args[] = {argument};
        // Both flags are passed because Item may be implemented as a property or as a method. A
        // failing item is logged as "?", which keeps itemNames as long as count.
        value.itemNames.push_back(callByName(object, u"Item", DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, item)
                                      ? itemName(item.get())
                                      : std::string("?"));
    }
}

// Clone(True) and Text, when the object has them.
void readModelObject(IDispatch* object, RequestValue& value)
{
    VARIANT deep{};
    deep.vt = VT_BOOL;
    deep.boolVal = VARIANT_TRUE;
    const VARIANT args[] = {deep};
    com::ComVariant clone;
    if (callByName(object, u"Clone", DISPATCH_METHOD, args, clone) &&
        (clone.type() == VT_DISPATCH || clone.type() == VT_UNKNOWN) && clone.get().punkVal != nullptr) {
        // Holding the clone rather than the original is what keeps the logged state apart from
        // later changes to the object.
        value.clone = com::ComPtr<IUnknown>(clone.get().punkVal).as<IDispatch>(IID_IDispatch);
    }
    if (std::optional<std::string> text = textProperty(object, u"Text")) {
        value.text = *text;
    }
}

// Sorts an object by what it answers to, in this order: property bag, collection (Count and Item),
// model object (Clone), and otherwise a plain Object. A null pointer gives the default value.
RequestValue snapshotObject(IUnknown* unknown, int depth)
{
    RequestValue value;
    if (unknown == nullptr) {
        return value;
    }
    value.kind = RequestValue::Kind::Object;
    const com::ComPtr<IUnknown> held(unknown);
    // The bag interface is tried before the late-bound names because it gives every entry's name
    // and value, while the collection path keeps only item labels.
    if (const auto bag = held.as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid)) {
        value.kind = RequestValue::Kind::PropertyBag;
        // A value starts at depth 0, so bags at depths 0 to 7 are read and one at depth 8 is
        // logged as a bag without entries. A bag holding itself thus ends after eight levels.
        if (depth < maxDepth) {
            value.entries = bagEntries(bag.get(), depth);
        }
        return value;
    }
    const auto object = held.as<IDispatch>(IID_IDispatch);
    if (!object) {
        return value;
    }
    // Looked up apart from the kind: a collection that also has Clone stays a Collection but gets
    // its clone and text as well.
    const bool hasClone = dispIdOf(object.get(), u"Clone").has_value();
    if (dispIdOf(object.get(), u"Count") && dispIdOf(object.get(), u"Item")) {
        readCollection(object.get(), value);
    } else if (hasClone) {
        value.kind = RequestValue::Kind::ModelObject;
    }
    if (hasClone) {
        readModelObject(object.get(), value);
    }
    return value;
}

RequestValue snapshotAt(const VARIANT& value, int depth)
{
    com::ComVariant direct;
    // Follows a VT_BYREF value to what it points at, so the switch below sees only direct types.
    if (FAILED(VariantCopyInd(direct.receive(), &value))) {
        return {RequestValue::Kind::Scalar, "?", {}, {}, 0, {}};
    }
    const VARIANT& read = direct.get();
    switch (read.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return {};
        case VT_UNKNOWN:
        case VT_DISPATCH:
            // punkVal serves both cases, since IDispatch derives from IUnknown and the two
            // pointers share the VARIANT's storage.
            return snapshotObject(read.punkVal, depth);
        default:
            // VT_ARRAY is a flag combined with the element type, so no single case label could
            // match it. The elements are not read.
            if ((read.vt & VT_ARRAY) != 0) {
                return {RequestValue::Kind::Scalar, "<array>", {}, {}, 0, {}};
            }
            return {RequestValue::Kind::Scalar, textOf(read), {}, {}, 0, {}};
    }
}

}  // namespace

RequestValue snapshotValue(const VARIANT& value)
{
    return snapshotAt(value, 0);
}

void snapshotRequest(IUnknown* request, std::string& requestClass, std::vector<NamedValue>& arguments)
{
    // Both results are cleared first, so a null request or an early return leaves nothing from an
    // earlier call.
    requestClass.clear();
    arguments.clear();
    if (request == nullptr) {
        return;
    }
    const com::ComPtr<IUnknown> held(request);
    if (const auto log = held.as<ISARequestLog>(ISARequestLog::iid)) {
        com::ComBstr name;
        requestClass = SUCCEEDED(log->get_ClassName(name.receive())) ? name.toUtf8() : std::string("?");
        LONG count = 0;
        // The class name is already set here and stays, even if the setters cannot be counted.
        if (FAILED(log->get_SetterCount(&count))) {
            return;
        }
        for (LONG index = 0; index < count; ++index) {
            com::ComBstr setter;
            com::ComVariant value;
            if (FAILED(log->GetSetter(index, setter.receive(), value.receive()))) {
                arguments.push_back({"?", {}});
                continue;
            }
            arguments.push_back({setter.toUtf8(), snapshotValue(value.get())});
        }
        return;
    }
    if (const auto bag = held.as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid)) {
        requestClass = "PropertyBag";
        // Starting at depth 0 puts the bag's values at depth 1, the same as for a bag read through
        // snapshotValue.
        arguments = bagEntries(bag.get(), 0);
        return;
    }
    requestClass = "?";
}

}  // namespace platform::reportserver
