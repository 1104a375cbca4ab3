// The XML persistence of the value objects: writers and readers over the DOM, the persistence
// context, the nesting bound and the object factory's allow-list.
#include "shared/lib/xml_util.h"
#include "shared/lib/variantutil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/OleDate.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantChange.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/xml_tagmaps.h"

namespace _xml_util {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

constexpr std::string_view unit = "xml_util";

// ---- raising ----------------------------------------------------------------------------------

[[noreturn]] void raise(HRESULT hr, std::source_location where = std::source_location::current())
{
    // Each helper takes the source location as a default argument, which is evaluated where the
    // helper is called, so the error names the failing step and not this function. A new wrapper
    // must take and pass on the location in the same way, or every error will point at the
    // wrapper.
    sa_error::ThrowErrorId(sa_error::userDefaultLangId, hr, 0, unit, nullptr, where);
}

// One outgoing call; a failure is raised here with what the callee left as the inner error.
template <typename Call>
HRESULT check(Call&& call, std::source_location where = std::source_location::current())
{
    return sa_error::Call(unit, std::forward<Call>(call), where);
}

// A failure that a call already returned: raised with what that call left as the inner error.
[[noreturn]] void raiseReturned(HRESULT hr, std::source_location where = std::source_location::current())
{
    // For calls that cannot go through check because some failure codes are tolerated: the caller
    // looks at the code first and comes here with the rest, as readObject does after CreateObject.
    sa_error::RethrowWithLocation(unit, sa_error::ComErrorFromHResult(hr), where);
}

void checkResult(HRESULT hr, std::source_location where = std::source_location::current())
{
    // Success codes other than S_OK, such as S_FALSE, pass without an error.
    if (FAILED(hr)) {
        raise(hr, where);
    }
}

// ---- text -------------------------------------------------------------------------------------

std::u16string widen(std::string_view text)
{
    // Each char becomes one UTF-16 unit with no decoding, so this is right for ASCII only. The
    // callers pass numbers and dates they have just formatted; text from elsewhere must not come
    // through here.
    return std::u16string(text.begin(), text.end());
}

// A held BSTR for a DOM or context call.
ComBstr bstrOf(std::u16string_view text)
{
    return ComBstr(text);
}

SABstr textOf(const VARIANT& value)
{
    return value.vt == VT_BSTR ? SABstr::fromBstr(value.bstrVal) : SABstr();
}

// ---- nesting ----------------------------------------------------------------------------------

// How deep the objects being saved or loaded on this thread are nested, and which objects are
// being loaded: the bound and the cycle check live here, not in each class.
thread_local int nestingDepth = 0;
// These are plain pointers without a reference. Each entry stays valid because readObject holds
// the matching identity in a ComPtr declared before its BeingRead, which is therefore destroyed
// after the entry is popped.
thread_local std::vector<IUnknown*> objectsBeingRead;

// One level for the lifetime of a local variable. Saving and loading share the counter, so a load
// started from within a save on the same thread adds to the same depth.
class NestingLevel {
public:
    NestingLevel()
    {
        // The test comes before the increment because the destructor does not run for a
        // constructor that throws; counting first would leave the depth one too high on this
        // thread for good.
        if (nestingDepth >= maxNestingDepth) {
            raise(E_INVALIDARG);
        }
        ++nestingDepth;
    }
    ~NestingLevel() { --nestingDepth; }
    // A copy would count down a second time for a single count up.
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// Marks an object as being loaded for one scope. The destructor pops the last entry whatever it
// is, which is right only while these are locals destroyed in reverse order of creation.
class BeingRead {
public:
    explicit BeingRead(IUnknown* identity) { objectsBeingRead.push_back(identity); }
    ~BeingRead() { objectsBeingRead.pop_back(); }
    BeingRead(const BeingRead&) = delete;
    BeingRead& operator=(const BeingRead&) = delete;
};

// The object as IUnknown, its identity, which contexts compare objects by.
ComPtr<IUnknown> identityOf(IUnknown* object)
{
    // COM promises the same pointer for IID_IUnknown on every query of one object, while its other
    // interface pointers may differ. Pointers must therefore pass through here before they are
    // compared. A null object gives a null identity.
    ComPtr<IUnknown> identity;
    if (object != nullptr) {
        check([&] { return object->QueryInterface(IID_IUnknown, identity.putVoid()); });
    }
    return identity;
}

// ---- VARIANT types ----------------------------------------------------------------------------

struct TypeName {
    std::u16string_view name;
    // The one type a name is read back as. Several written types share a name, so the width of an
    // integer is not kept: a VT_I2 of 5 is written as Integer and comes back as a VT_I4 of 5.
    VARTYPE readAs;
};

// Not an exact mirror of typeNameOf. DateTime stands only here, because writeVariant marks dates
// through typeAttribute before it asks for a name; an element that names DateTime as its variant
// type is still read as a date.
constexpr TypeName typeNames[] = {
    {u"Nothing", VT_EMPTY}, {u"Null", VT_NULL},       {u"Integer", VT_I4},  {u"Double", VT_R8},
    {u"Currency", VT_CY},   {u"DateTime", VT_DATE},   {u"String", VT_BSTR}, {u"Object", VT_UNKNOWN},
    {u"Boolean", VT_BOOL},  {u"Decimal", VT_DECIMAL},
};

// The written name of a type; empty for a type that has none.
std::u16string_view typeNameOf(VARTYPE type) noexcept
{
    switch (type) {
        case VT_EMPTY:
            return u"Nothing";
        case VT_NULL:
            return u"Null";
        case VT_I2:
        case VT_I4:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
            return u"Integer";
        case VT_R4:
        case VT_R8:
            return u"Double";
        case VT_CY:
            return u"Currency";
        case VT_BSTR:
            return u"String";
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return u"Object";
        case VT_BOOL:
            return u"Boolean";
        case VT_DECIMAL:
            return u"Decimal";
        default:
            // The empty name is the signal for a type that cannot be persisted, VT_I8 for example;
            // writeVariant raises on it before it has written anything to the element.
            return {};
    }
}

bool isIntegerType(VARTYPE type) noexcept
{
    return typeNameOf(type) == u"Integer";
}

// The type a name reads as; the array form is VT_ARRAY|VT_I4.
VARTYPE typeFromName(std::u16string_view name)
{
    // The array name is tested apart because it is not in typeNames and stands for a combination
    // of flags. The members' own type comes later, from arrayElementType.
    if (equalAsciiNoCase(name, arrayTypeName)) {
        return VT_ARRAY | VT_I4;
    }
    for (const TypeName& entry : typeNames) {
        if (equalAsciiNoCase(name, entry.name)) {
            return entry.readAs;
        }
    }
    // An unknown name raises instead of reading as an empty value, so a document with a type this
    // code does not know fails to load and loses nothing silently.
    raise(E_UNEXPECTED);
}

// The shortest text that reads back as the very same double.
std::u16string doubleText(double value)
{
    // to_chars would write NaN and the infinities as words that the numeric conversion on reading
    // does not take for numbers, so they are refused while saving.
    if (!std::isfinite(value)) {
        raise(E_INVALIDARG);
    }
    // The longest shortest form of a double takes 24 characters, as in -2.2250738585072014e-308,
    // so the buffer has room to spare.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) {
        raise(E_UNEXPECTED);
    }
    return widen(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

// The persisted text of a value (not a date, object or array), with persistLcid.
std::u16string valueText(const VARIANT& value)
{
    switch (value.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return {};
        case VT_R4:
            // The float is widened first, so the text shows the exact value it holds: 0.1f is
            // written as 0.10000000149011612. It reads back as a Double of that same value.
            return doubleText(value.fltVal);
        case VT_R8:
            return doubleText(value.dblVal);
        default:
            break;
    }
    ComVariant text;
    // The fixed locale keeps the text independent of the user's settings, such as a decimal comma.
    // The readers must convert with the same persistLcid.
    checkResult(VariantChangeTypeEx(text.receive(), &value, persistLcid, 0, VT_BSTR));
    return std::u16string(platform::com::bstrView(text.get().bstrVal));
}

std::u16string dateText(DATE date)
{
    platform::com::CalendarTime time;
    // A date outside the calendar's range is refused here, before any text exists, so writeVariant
    // leaves the element untouched.
    if (!platform::com::calendarFromDate(date, &time)) {
        raise(E_INVALIDARG);
    }
    char buffer[64];
    // The casts give each variadic argument the type its conversion expects, whatever the width of
    // the field. A change to dateFormat must keep the number, order and types of these arguments.
    std::snprintf(buffer, sizeof buffer, dateFormat, time.year, static_cast<unsigned>(time.month),
                  static_cast<unsigned>(time.day), static_cast<unsigned>(time.hour), static_cast<unsigned>(time.minute),
                  static_cast<unsigned>(time.second), static_cast<unsigned>(time.millisecond));
    return widen(buffer);
}

// Writes a one-dimensional array as attributes on the element and one child for each member. With
// lower bound 1 and members 7, 8 and 9, the lower bound attribute is 1 and three items follow; the
// upper bound is not stored, as it follows from the count. An empty array has an upper bound one
// below the lower, so the loop does not run.
void writeIntegerArray(IXmlDomElement* element, SAFEARRAY* array, VARTYPE elementType)
{
    LONG lower = 0;
    LONG upper = -1;
    checkResult(SafeArrayGetLBound(array, 1, &lower));
    checkResult(SafeArrayGetUBound(array, 1, &upper));
    setAttribute(element, variantTypeAttribute, arrayTypeName);
    setAttribute(element, lowerBoundAttribute, std::u16string_view(widen(std::to_string(lower))));
    // The type is left out for VT_I4, which arrayElementType assumes when the attribute is
    // missing. Others are stored as their VARTYPE number, 2 for VT_I2.
    if (elementType != VT_I4) {
        setAttribute(element, arrayElementTypeAttribute, std::u16string_view(widen(std::to_string(elementType))));
    }
    // Counted in 64 bits: an upper bound of LONG_MAX must not wrap the index.
    for (std::int64_t at = lower; at <= upper; ++at) {
        LONG index = static_cast<LONG>(at);
        VARIANT member;
        VariantInit(&member);
        // SafeArrayGetElement copies only the member's bytes, so the type has to be set by hand
        // for valueText to pick the right conversion.
        member.vt = elementType;
        // Every integer member starts at the same place in the union, whatever its size.
        checkResult(SafeArrayGetElement(array, &index, &member.llVal));
        writeSimpleElement(element, arrayItemElement, member);
    }
}

// The members' type an array element names; VT_I4 when it names none.
VARTYPE arrayElementType(IXmlDomElement* element)
{
    const std::optional<SABstr> name = readAttribute(element, arrayElementTypeAttribute);
    if (!name) {
        return VT_I4;
    }
    ComVariant number(name->view());
    checkResult(number.changeType(VT_I4, persistLcid));
    const LONG type = number.get().lVal;
    // The range is tested before the narrowing cast: 65539 would otherwise become 3, which is
    // VT_I4, and pass. Only integer types are let through, because the members are stored straight
    // from the number's place in the VARIANT.
    if (type < 0 || type > 0xFFFF || !isIntegerType(static_cast<VARTYPE>(type))) {
        raise(E_UNEXPECTED);
    }
    return static_cast<VARTYPE>(type);
}

// Reads what writeIntegerArray writes. The members are gathered in a vector first, since the array
// needs its size when it is created, and a member that fails to convert then leaves no array to
// free. The value must hold nothing on entry, because it is overwritten without being cleared;
// readVariant clears it beforehand.
void readIntegerArray(IXmlDomElement* element, VARIANT* value)
{
    LONG lower = 0;
    if (const std::optional<SABstr> bound = readAttribute(element, lowerBoundAttribute)) {
        ComVariant number(bound->view());
        checkResult(number.changeType(VT_I4, persistLcid));
        lower = number.get().lVal;
    }
    const VARTYPE type = arrayElementType(element);
    std::vector<ComVariant> members;
    ComPtr<IXmlDomNode> child;
    check([&] { return element->get_firstChild(child.put()); });
    while (child) {
        // Nodes that are not elements, such as white space or comments between the items, are
        // passed over; an element with another name raises.
        ComPtr<IXmlDomElement> item = child.as<IXmlDomElement>(IID_IXmlDomElement);
        if (item) {
            ComBstr name;
            check([&] { return item->get_tagName(name.receive()); });
            if (name.view() != arrayItemElement) {
                raise(E_UNEXPECTED);
            }
            // An item without text comes back as VT_EMPTY, which converts to 0, so it still takes
            // its place and the later indexes do not shift.
            ComVariant number = elementText(item.get());
            checkResult(number.changeType(type, persistLcid));
            members.push_back(std::move(number));
        }
        ComPtr<IXmlDomNode> next;
        check([&] { return child->get_nextSibling(next.put()); });
        child = std::move(next);
    }
    // Every index must be a LONG: an array whose last index passes LONG_MAX could be neither
    // saved again nor walked.
    if (static_cast<std::int64_t>(lower) + static_cast<std::int64_t>(members.size()) - 1 >
        std::numeric_limits<LONG>::max()) {
        // With lower bound 2147483647 one member ends exactly on LONG_MAX and passes; two would
        // end on 2147483648 and raise. The sum is made in 64 bits so that it cannot wrap before
        // the comparison.
        raise(E_INVALIDARG);
    }
    SAFEARRAY* array = SafeArrayCreateVector(type, lower, static_cast<ULONG>(members.size()));
    if (array == nullptr) {
        raise(E_OUTOFMEMORY);
    }
    LONG index = lower;
    for (ComVariant& member : members) {
        // Every integer member starts at the same place in the union, whatever its size.
        if (const HRESULT hr = SafeArrayPutElement(array, &index, const_cast<LONGLONG*>(&member.get().llVal));
            FAILED(hr)) {
            // Until the end of the function nothing owns the array, so it must be destroyed before
            // the error leaves.
            SafeArrayDestroy(array);
            raise(hr);
        }
        // After a last member at LONG_MAX there is no next index; the guard keeps the increment
        // from overflowing.
        if (index < std::numeric_limits<LONG>::max()) {
            ++index;
        }
    }
    // The value is set only when the array is complete, so a failure above leaves it as it was.
    // The type names the members' real type, VT_ARRAY|VT_I2 for instance, and not always VT_I4.
    value->vt = static_cast<VARTYPE>(VT_ARRAY | type);
    value->parray = array;
}

// ---- the allow-list ---------------------------------------------------------------------------

struct AllowedClass {
    // An owned copy, so the text a class was registered with need not outlive the call.
    std::u16string name;
    XmlObjectCreateFunction create;
};

struct AllowList {
    // Guards classes; every function that touches the vector takes it first.
    std::mutex mutex;
    std::vector<AllowedClass> classes;
};

// Built on first use, so classes may register from their own static initialisers.
AllowList& allowList()
{
    // A registration calls this from its constructor, so the list is complete before a static
    // registration is. Static objects are destroyed in reverse order, and the registration's
    // destructor can therefore still use the list at exit.
    static AllowList list;
    return list;
}

XmlObjectCreateFunction findAllowed(std::u16string_view name)
{
    AllowList& list = allowList();
    const std::lock_guard lock(list.mutex);
    for (const AllowedClass& entry : list.classes) {
        if (equalAsciiNoCase(entry.name, name)) {
            // The function pointer is returned by value and the lock is released on return, so the
            // creator runs without the lock and may itself read or register classes without
            // blocking.
            return entry.create;
        }
    }
    return nullptr;
}

constexpr std::u16string_view modelPrefix = u"OmbrelReports.";

struct ModelClass {
    std::u16string_view name;
    CLSID clsid;
};

// The names stand without the prefix, which findModelClass strips before it compares.
constexpr ModelClass modelClasses[] = {
    {u"ConnectionInfo", platform::com::guid("{4D635BBC-BA5C-4AB8-9529-84064F62173C}")},
    {u"ConnectionInfos", platform::com::guid("{09475D1E-7707-420D-8628-FC88CB5C77F1}")},
    {u"PropertyBag", platform::com::guid("{76C63C71-7D74-47D6-8915-BED0EF8FB456}")},
};

const ModelClass* findModelClass(std::u16string_view name) noexcept
{
    if (!name.starts_with(modelPrefix)) {
        return nullptr;
    }
    name.remove_prefix(modelPrefix.size());
    for (const ModelClass& model : modelClasses) {
        if (equalAsciiNoCase(name, model.name)) {
            // The pointer leads into the constant table, so it stays valid and must not be freed.
            return &model;
        }
    }
    return nullptr;
}

}  // namespace

// ---- the persistence context ------------------------------------------------------------------

XmlContext::XmlContext(IUnknown* options) : options_(options)
{
    // With null options the object stands for no context at all: the lookups below find nothing,
    // the setters do nothing, and only version reports an error.
    if (options == nullptr) {
        return;
    }
    const HRESULT hr = options->QueryInterface(IID_ISPersistXmlContext, context_.putVoid());
    // Options that do not offer the context interface are allowed and count as no context. Any
    // other failure is raised, because reading on without the context would lose shared objects.
    if (hr == E_NOINTERFACE) {
        context_.reset();
    } else if (FAILED(hr)) {
        raise(hr);
    }
}

LONG XmlContext::flags() const
{
    // Without a context no flag is set, so the writers skip nothing and write every element in
    // full.
    LONG flags = 0;
    if (context_) {
        check([&] { return context_->GetFlags(&flags); });
    }
    return flags;
}

LONG XmlContext::objectId(IUnknown* object) const
{
    LONG id = 0;
    // A failed lookup and a missing context both give 0, which writeObject takes as an object
    // without a number and saves without an id attribute.
    if (!context_ || FAILED(context_->GetObjectId(object, &id))) {
        return 0;
    }
    return id;
}

ComPtr<IUnknown> XmlContext::objectFromId(LONG id) const
{
    ComPtr<IUnknown> object;
    // A number the context does not know is not an error: the null result makes readObject create
    // the object from its element.
    if (context_ && FAILED(context_->GetObjectFromId(id, object.put()))) {
        object.reset();
    }
    return object;
}

ComPtr<IUnknown> XmlContext::objectFromContentId(LONG contentId) const
{
    ComPtr<IUnknown> object;
    if (context_ && FAILED(context_->GetObjectFromContentId(contentId, object.put()))) {
        object.reset();
    }
    return object;
}

std::optional<LONG> XmlContext::contentId(IUnknown* object) const
{
    LONG contentId = 0;
    // Failure is kept apart from a number of 0 or less; writeObject accepts only a positive one as
    // a reference to content written elsewhere.
    if (!context_ || FAILED(context_->GetContentId(object, &contentId))) {
        return std::nullopt;
    }
    return contentId;
}

void XmlContext::addObject(LONG id, IUnknown* object) const
{
    // Unlike the lookups, a failure here is raised: an object that was not recorded could not be
    // found by later elements that refer to its number.
    if (context_) {
        check([&] { return context_->AddObject(id, object); });
    }
}

void XmlContext::setContentObject(LONG id, IUnknown* object) const
{
    if (context_) {
        check([&] { return context_->SetContentObject(id, object); });
    }
}

ComPtr<ISPersistXmlCreator> XmlContext::creator() const
{
    ComPtr<ISPersistXmlCreator> creator;
    // Null without a context, in which case readObject falls back on createObject.
    if (context_) {
        check([&] { return context_->GetCreator(creator.put()); });
    }
    return creator;
}

void XmlContext::setVersion(const SABstr& version) const
{
    if (context_) {
        // Held in a local so that the string lives until the call has returned.
        const ComBstr text = version.toComBstr();
        check([&] { return context_->SetVersion(text.get()); });
    }
}

// Hands the code back instead of raising, since the callers differ: savePreamble takes a failure
// to mean that no version is kept, elementVersion raises it. The output is reset first, so it
// never shows an old version after a failure.
HRESULT XmlContext::version(SABstr* version) const
{
    *version = SABstr();
    if (!context_) {
        return E_NOINTERFACE;
    }
    ComBstr text;
    const HRESULT hr = context_->GetVersion(text.receive());
    if (SUCCEEDED(hr)) {
        *version = SABstr::fromBstr(text.get());
    }
    return hr;
}

// ---- DOM primitives ---------------------------------------------------------------------------

ComPtr<IXmlDomElement> elementOf(IXmlDomNode* node)
{
    ComPtr<IXmlDomElement> element;
    if (node != nullptr) {
        const HRESULT hr = node->QueryInterface(IID_IXmlDomElement, element.putVoid());
        // A node of another kind is an expected answer and gives null, as a null node does; other
        // failures are raised.
        if (hr == E_NOINTERFACE) {
            element.reset();
        } else if (FAILED(hr)) {
            raise(hr);
        }
    }
    return element;
}

ComPtr<IXmlDomElement> findChildElement(IXmlDomElement* parent, std::u16string_view name)
{
    // Our own document model compares the names in place; only an element of another
    // implementation is walked node by node.
    ComPtr<IXmlDomElement> found;
    // E_INVALIDARG is the one code that leads to the walk below. Any other failure is raised, and
    // a success with nothing found returns null without a walk.
    if (const HRESULT hr = platform::com::findChildElementByName(parent, name, found.put()); hr != E_INVALIDARG) {
        checkResult(hr);
        return found;
    }
    ComPtr<IXmlDomNode> child;
    check([&] { return parent->get_firstChild(child.put()); });
    while (child) {
        if (ComPtr<IXmlDomElement> element = child.as<IXmlDomElement>(IID_IXmlDomElement)) {
            ComBstr tagName;
            check([&] { return element->get_tagName(tagName.receive()); });
            // Only direct children count, the name must match with its case, and the first match
            // in document order wins.
            if (tagName.view() == name) {
                return element;
            }
        }
        ComPtr<IXmlDomNode> next;
        check([&] { return child->get_nextSibling(next.put()); });
        child = std::move(next);
    }
    return nullptr;
}

ComVariant elementText(IXmlDomElement* element)
{
    if (element == nullptr) {
        return ComVariant();  // read as a missing element is: empty
    }
    // Nearly every value is one piece: its text is handed on as it came, and only pieces after
    // the first are joined in a string.
    ComBstr first;
    std::u16string joined;
    int pieces = 0;
    ComPtr<IXmlDomNode> child;
    check([&] { return element->get_firstChild(child.put()); });
    while (child) {
        // A writer may split a text into several pieces (CDATA around "]]>", a reference): they
        // are one value.
        if (ComPtr<IXmlDomText> piece = child.as<IXmlDomText>(IID_IXmlDomText)) {
            // Only the element's own text children are joined; text inside child elements is not
            // part of the value.
            ComBstr data;
            check([&] { return piece->get_data(data.receive()); });
            if (pieces == 0) {
                first = std::move(data);
            } else {
                if (pieces == 1) {
                    // The join starts when a second piece turns up. The pieces "a]]" and ">b" make
                    // joined "a]]" here and "a]]>b" after the append; with a single piece the
                    // string stays unused.
                    joined = first.view();
                }
                joined += data.view();
            }
            ++pieces;
        }
        ComPtr<IXmlDomNode> next;
        check([&] { return child->get_nextSibling(next.put()); });
        child = std::move(next);
    }
    if (pieces == 0) {
        // No text node at all gives VT_EMPTY and not an empty string, so callers convert it to the
        // zero value of the type they need.
        return ComVariant();
    }
    if (pieces > 1) {
        return ComVariant(std::u16string_view(joined));
    }
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    // The string changes owner without a copy: detached from the ComBstr, carried by the plain
    // VARIANT, then taken over by the returned value. Nothing that can throw may be put between
    // these steps, or the string would leak.
    text.bstrVal = first.detach();
    ComVariant value;
    value.attach(&text);
    return value;
}

namespace {

ComPtr<IXmlDomDocument> ownerOf(IXmlDomElement* element)
{
    ComPtr<IXmlDomDocument> document;
    check([&] { return element->get_ownerDocument(document.put()); });
    // A call that succeeds without giving a document is an error too, so the callers use the
    // result without a test.
    if (!document) {
        raise(E_UNEXPECTED);
    }
    return document;
}

ComPtr<IXmlDomElement> newElement(IXmlDomDocument* document, std::u16string_view name)
{
    ComPtr<IXmlDomElement> element;
    const ComBstr tagName = bstrOf(name);
    check([&] { return document->createElement(tagName.get(), element.put()); });
    return element;
}

// A child holding a text, appended once complete, so a text that cannot be written leaves no
// half-made element behind.
void appendTextElement(IXmlDomElement* parent, std::u16string_view name, std::u16string_view text)
{
    const ComPtr<IXmlDomDocument> document = ownerOf(parent);
    const ComPtr<IXmlDomElement> element = newElement(document.get(), name);
    ComPtr<IXmlDomText> node;
    const ComBstr data = bstrOf(text);
    check([&] { return document->createTextNode(data.get(), node.put()); });
    check([&] { return element->appendChild(node.get(), nullptr); });
    check([&] { return parent->appendChild(element.get(), nullptr); });
}

}  // namespace

ComPtr<IXmlDomElement> appendChildElement(IXmlDomElement* parent, std::u16string_view name)
{
    const ComPtr<IXmlDomElement> element = newElement(ownerOf(parent).get(), name);
    // The new element joins its parent while still empty, and the caller fills it in place. For a
    // plain text use appendTextElement, which attaches the element last.
    check([&] { return parent->appendChild(element.get(), nullptr); });
    return element;
}

namespace {

// A text node of the element's document, not yet appended: making it checks the text.
ComPtr<IXmlDomText> newText(IXmlDomElement* element, std::u16string_view text)
{
    const ComPtr<IXmlDomDocument> document = ownerOf(element);
    ComPtr<IXmlDomText> node;
    const ComBstr data = bstrOf(text);
    check([&] { return document->createTextNode(data.get(), node.put()); });
    return node;
}

// The type attribute and the text of a value, set only once the text is known to be writable.
void writeTypedText(IXmlDomElement* element, std::u16string_view attribute, std::u16string_view typeName,
                    std::u16string_view text)
{
    const ComPtr<IXmlDomText> node = newText(element, text);
    setAttribute(element, attribute, typeName);
    check([&] { return element->appendChild(node.get(), nullptr); });
}

}  // namespace

void appendText(IXmlDomElement* element, std::u16string_view text)
{
    const ComPtr<IXmlDomText> node = newText(element, text);
    check([&] { return element->appendChild(node.get(), nullptr); });
}

void writeSimpleElement(IXmlDomElement* parent, std::u16string_view name, const VARIANT& value)
{
    // Empty and null values still produce an element, with an empty text.
    appendTextElement(parent, name, valueText(value));
}

void setAttribute(IXmlDomElement* element, std::u16string_view name, const VARIANT& value)
{
    const ComBstr attributeName = bstrOf(name);
    check([&] { return element->setAttribute(attributeName.get(), value); });
}

void setAttribute(IXmlDomElement* element, std::u16string_view name, std::u16string_view text)
{
    // The temporary variant lives until the whole call is over, so the attribute's text is valid
    // throughout.
    setAttribute(element, name, ComVariant(text).get());
}

std::optional<SABstr> readAttribute(IXmlDomElement* element, std::u16string_view name)
{
    const ComBstr attributeName = bstrOf(name);
    ComVariant value;
    check([&] { return element->getAttribute(attributeName.get(), value.receive()); });
    // A missing attribute does not come back as a string and gives none. One that is present but
    // empty gives a string, and callers such as arrayElementType treat the two differently.
    if (value.type() != VT_BSTR) {
        return std::nullopt;
    }
    return textOf(value.get());
}

// ---- named child elements by type -------------------------------------------------------------

namespace {

// The child's text converted to the type, or VT_EMPTY converted when there is no child or text.
ComVariant childValue(IXmlDomElement* parent, std::u16string_view name, VARTYPE type)
{
    // Starts as VT_EMPTY, so a missing child, a child without text and a plain zero value all read
    // alike: 0 for the number types, an empty string for VT_BSTR. Text that does not convert, such
    // as abc for a number, raises.
    ComVariant value;
    if (const ComPtr<IXmlDomElement> child = findChildElement(parent, name)) {
        value = elementText(child.get());
    }
    if (value.type() != type) {
        checkResult(value.changeType(type, persistLcid));
    }
    return value;
}

}  // namespace

void writeString(IXmlDomElement* parent, std::u16string_view name, const SABstr& value, const XmlContext& context)
{
    // Nothing is lost by skipping, because readString gives an empty string for a missing element.
    if (value.empty() && context.hasFlag(persistXmlSkipEmpty)) {
        return;
    }
    appendTextElement(parent, name, value.view());
}

void writeString(IXmlDomElement* parent, std::u16string_view name, BSTR value, const XmlContext& context)
{
    writeString(parent, name, SABstr::fromBstr(value), context);
}

void readString(IXmlDomElement* parent, std::u16string_view name, SABstr* value)
{
    *value = textOf(childValue(parent, name, VT_BSTR).get());
    // Callers get an empty string and never a null one, whatever the element held.
    if (value->isNull()) {
        *value = SABstr(u"");
    }
}

// The caller owns the string before and after the call, so on entry it must be null or a valid
// BSTR, never an uninitialised pointer.
void readString(IXmlDomElement* parent, std::u16string_view name, BSTR* value)
{
    ComVariant text = childValue(parent, name, VT_BSTR);
    VARIANT owned;
    text.detach(&owned);
    // The old string is freed only now, when the new one is in hand; if the reading raises, the
    // caller keeps the old value.
    SysFreeString(*value);
    *value = owned.bstrVal;
}

void writeLong(IXmlDomElement* parent, std::u16string_view name, LONG value)
{
    writeSimpleElement(parent, name, ComVariant(static_cast<std::int32_t>(value)).get());
}

void readLong(IXmlDomElement* parent, std::u16string_view name, LONG* value)
{
    *value = childValue(parent, name, VT_I4).get().lVal;
}

void writeShort(IXmlDomElement* parent, std::u16string_view name, short value)
{
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I2;
    number.iVal = value;
    writeSimpleElement(parent, name, number);
}

// The text is converted to 16 bits, so 40000 raises as an overflow instead of wrapping to a
// negative number.
void readShort(IXmlDomElement* parent, std::u16string_view name, short* value)
{
    *value = childValue(parent, name, VT_I2).get().iVal;
}

void writeBool(IXmlDomElement* parent, std::u16string_view name, VARIANT_BOOL value)
{
    // Every value but VARIANT_FALSE counts as true, so a stray 1 is written like the proper -1.
    appendTextElement(parent, name, value != VARIANT_FALSE ? u"true" : u"false");
}

void readBool(IXmlDomElement* parent, std::u16string_view name, VARIANT_BOOL* value)
{
    bool isTrue = false;
    if (const ComPtr<IXmlDomElement> child = findChildElement(parent, name)) {
        const ComVariant text = elementText(child.get());
        // Only the word true, in upper or lower case, sets the value. A missing element, an empty
        // one or a text such as 1 reads as false without an error.
        isTrue = text.type() == VT_BSTR && equalAsciiNoCase(platform::com::bstrView(text.get().bstrVal), u"true");
    }
    *value = isTrue ? VARIANT_TRUE : VARIANT_FALSE;
}

void writeEnumTagElement(IXmlDomElement* parent, std::u16string_view name, const CEnumXmlTag& map, LONG value)
{
    appendTextElement(parent, name, writeEnumTag(map, value));
}

// A missing element is looked up as an empty text, so the fallback applies only in a map without a
// default tag. With CReportStyleEnumTagMap, for example, a missing element gives that map's
// default of 255 and the fallback is ignored.
void readEnumTagElement(IXmlDomElement* parent, std::u16string_view name, const CEnumXmlTag& map, LONG fallback,
                        LONG* value)
{
    SABstr text;
    if (const ComPtr<IXmlDomElement> child = findChildElement(parent, name)) {
        text = textOf(elementText(child.get()).get());
    }
    *value = readEnumTag(map, text.view(), fallback);
}

void writeVariantElement(IXmlDomElement* parent, std::u16string_view name, const VARIANT& value,
                         const XmlContext& context)
{
    // The element is made even for an empty value, which is then marked Nothing;
    // persistXmlSkipEmpty is not consulted here.
    const ComPtr<IXmlDomElement> element = appendChildElement(parent, name);
    writeVariant(element.get(), value, context);
}

void readVariantElement(IXmlDomElement* parent, std::u16string_view name, VARIANT* value, ISPersistXmlCreator* creator,
                        const XmlContext& context)
{
    // Clearing comes first, so a missing element leaves VT_EMPTY. The caller must pass an
    // initialised VARIANT, since its old content is released.
    VariantClear(value);
    if (const ComPtr<IXmlDomElement> child = findChildElement(parent, name)) {
        readVariant(child.get(), value, creator, context);
    }
}

void writeObjectElement(IXmlDomElement* parent, std::u16string_view name, ISPersistXml* object,
                        const XmlContext& context)
{
    // Without the flag a null object leaves an element that has no type attribute, and readObject
    // turns that back into null.
    if (object == nullptr && context.hasFlag(persistXmlSkipEmpty)) {
        return;
    }
    const ComPtr<IXmlDomElement> element = appendChildElement(parent, name);
    writeObject(element.get(), object, context);
}

ComPtr<ISPersistXml> readObjectElement(IXmlDomElement* parent, std::u16string_view name, ISPersistXmlCreator* creator,
                                       const XmlContext& context)
{
    const ComPtr<IXmlDomElement> child = findChildElement(parent, name);
    return child ? readObject(child.get(), creator, context) : nullptr;
}

// ---- version mark -----------------------------------------------------------------------------

void savePreamble(IXmlDomElement* element, const XmlContext& context, std::u16string_view version)
{
    if (element == nullptr) {
        raise(E_INVALIDARG);
    }
    if (version.empty()) {
        return;
    }
    // Set when the context already keeps a different version. This element then carries its own
    // mark, while the kept one stays in force for the rest of the document. If the outermost
    // object saves A, a nested A writes nothing; a nested B writes B and the context still keeps
    // A.
    bool contextKeepsVersion = false;
    if (context.present() && context.hasFlag(persistXmlHoldsVersion)) {
        SABstr kept;
        if (SUCCEEDED(context.version(&kept)) && !kept.empty()) {
            if (equalAsciiNoCase(kept.view(), version)) {
                return;  // written once, on the outermost element
            }
            contextKeepsVersion = true;
        }
    }
    setAttribute(element, versionAttribute, version);
    if (context.present() && !contextKeepsVersion) {
        context.setVersion(SABstr(version));
    }
}

// The element's own mark comes first, then the version the context keeps, then currentVersion. The
// first element read fixes the kept version, and a later element with another mark uses its own
// without changing it.
SABstr elementVersion(IXmlDomElement* element, const XmlContext& context)
{
    SABstr own;
    const ComBstr attributeName = bstrOf(versionAttribute);
    ComVariant attribute;
    // A failure to read the attribute counts as no mark, and so does a null element.
    if (element != nullptr && SUCCEEDED(element->getAttribute(attributeName.get(), attribute.receive()))) {
        own = textOf(attribute.get());
    }
    if (!context.present()) {
        // With no context there is nowhere to keep a version, so an unmarked element gives an
        // empty one and currentVersion is not filled in.
        return own.empty() ? SABstr() : own;
    }
    SABstr kept;
    checkResult(context.version(&kept));
    if (kept.empty()) {
        const SABstr result = own.empty() ? SABstr(currentVersion) : own;
        context.setVersion(result);
        return result;
    }
    return own.empty() ? kept : own;
}

// ---- values and objects -----------------------------------------------------------------------

void writeVariant(IXmlDomElement* element, const VARIANT& value, const XmlContext& context)
{
    // A value passed by reference is written as the value it refers to.
    ComVariant plain;
    checkResult(VariantCopyInd(plain.receive(), &value));
    const VARIANT& v = plain.get();

    // Dates go first because typeNameOf has no name for them. They are marked through
    // typeAttribute, not variantTypeAttribute, and readVariant looks there second.
    if (v.vt == VT_DATE) {
        writeTypedText(element, typeAttribute, dateTimeType, dateText(v.date));
        return;
    }
    if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) {
        setAttribute(element, variantTypeAttribute, u"Object");
        ComPtr<ISPersistXml> persist;
        // IDispatch derives from IUnknown, so punkVal serves both types. A null object, or one
        // without ISPersistXml, leaves only the Object mark and reads back as an empty value.
        if (v.punkVal != nullptr && SUCCEEDED(v.punkVal->QueryInterface(IID_ISPersistXml, persist.putVoid()))) {
            writeObject(element, persist.get(), context);
        }
        return;
    }
    if ((v.vt & VT_ARRAY) != 0) {
        const VARTYPE memberType = static_cast<VARTYPE>(v.vt & ~VT_ARRAY);
        // Checked before anything is written: members of an integer type, an array that exists,
        // and one dimension, since writeIntegerArray stores a single lower bound.
        if (!isIntegerType(memberType) || v.parray == nullptr || SafeArrayGetDim(v.parray) != 1) {
            raise(E_UNEXPECTED);
        }
        writeIntegerArray(element, v.parray, memberType);
        return;
    }
    const std::u16string_view name = typeNameOf(v.vt);
    if (name.empty()) {
        raise(E_UNEXPECTED);
    }
    writeTypedText(element, variantTypeAttribute, name, valueText(v));
}

void readVariant(IXmlDomElement* element, VARIANT* value, ISPersistXmlCreator* creator, const XmlContext& context)
{
    VariantClear(value);
    // An element with neither mark reads as VT_NULL, while one marked Nothing reads as VT_EMPTY.
    VARTYPE type = VT_NULL;
    // The variant type must be looked at first: a saved object carries both attributes, Object
    // here and its class name in typeAttribute, and the second test is meant for dates alone.
    if (const std::optional<SABstr> name = readAttribute(element, variantTypeAttribute)) {
        type = typeFromName(name->view());
    } else if (const std::optional<SABstr> xsiType = readAttribute(element, typeAttribute);
               xsiType && equalAsciiNoCase(xsiType->view(), dateTimeType)) {
        type = VT_DATE;
    }

    switch (type) {
        case VT_DATE: {
            const ComVariant text = elementText(element);
            // A date element without text leaves the value empty and is not an error; text that
            // gives no valid date raises.
            if (text.type() != VT_BSTR) {
                return;
            }
            DATE date = 0;
            if (!platform::com::dateFromCalendar(
                    variantutil::ReadIsoDateParts(platform::com::bstrView(text.get().bstrVal)), &date)) {
                raise(E_INVALIDARG);
            }
            value->vt = VT_DATE;
            value->date = date;
            return;
        }
        case VT_UNKNOWN: {
            const ComPtr<ISPersistXml> object = readObject(element, creator, context);
            if (object) {
                ComPtr<IUnknown> unknown = identityOf(object.get());
                value->vt = VT_UNKNOWN;
                // The reference passes to the value, whose owner releases it through VariantClear.
                // When readObject finds no object the value stays VT_EMPTY.
                value->punkVal = unknown.detach();
            }
            return;
        }
        // The one case for all integer arrays, as typeFromName gives this type whatever the
        // members are.
        case VT_ARRAY | VT_I4:
            readIntegerArray(element, value);
            return;
        case VT_EMPTY:
        case VT_NULL:
            value->vt = type;
            return;
        default: {
            ComVariant text = elementText(element);
            // Strings already have the right type and skip the conversion. Without text the
            // conversion starts from VT_EMPTY, giving an empty string for String and 0 for
            // Integer.
            if (text.type() != type) {
                checkResult(text.changeType(type, persistLcid));
            }
            text.detach(value);
            return;
        }
    }
}

// Marks the element with the class name and, when the context numbers the object, its id, then
// lets the object write its own content. Null arguments write nothing.
void writeObject(IXmlDomElement* element, ISPersistXml* object, const XmlContext& context)
{
    if (element == nullptr || object == nullptr) {
        return;
    }
    // Stays in force during SaveXml, so objects that write their children through this function
    // are counted level by level, and an endless chain ends in an error instead of a stack
    // overflow.
    const NestingLevel level;
    ComBstr className;
    check([&] { return object->GetXmlClassName(className.receive()); });
    setAttribute(element, typeAttribute, className.view());

    if (context.present()) {
        const ComPtr<IUnknown> identity = identityOf(object);
        if (const LONG id = context.objectId(identity.get()); id != 0) {
            setAttribute(element, idAttribute, ComVariant(static_cast<std::int32_t>(id)).get());
            if (context.hasFlag(persistXmlContentIds)) {
                if (const std::optional<LONG> contentId = context.contentId(identity.get());
                    contentId && *contentId > 0) {
                    // The content stands under that number elsewhere in the document.
                    setAttribute(element, contentIdAttribute, ComVariant(static_cast<std::int32_t>(*contentId)).get());
                    // The element ends with its type, id and content id; SaveXml is not called
                    // again for content that already has a number.
                    return;
                }
            }
            // Done before SaveXml, so the context knows this object while its nested objects are
            // being written.
            context.setContentObject(id, identity.get());
        }
    }
    check([&] { return object->SaveXml(element, 1, context.options()); });
}

namespace {

// A number attribute read with the user's locale; none when the element has no such attribute.
std::optional<LONG> numberAttribute(IXmlDomElement* element, std::u16string_view name)
{
    const std::optional<SABstr> text = readAttribute(element, name);
    if (!text) {
        return std::nullopt;
    }
    ComVariant number(text->view());
    // An attribute that is present but holds no number raises; it is not treated as missing.
    checkResult(number.changeType(VT_I4, LOCALE_USER_DEFAULT));
    return number.get().lVal;
}

// An object the context gives for a number, as ISPersistXml; one still being read is a cycle.
ComPtr<ISPersistXml> knownObject(const ComPtr<IUnknown>& found)
{
    if (!found) {
        return nullptr;
    }
    const ComPtr<IUnknown> identity = identityOf(found.get());
    // An object is recorded in the context before its LoadXml runs, so a nested element with the
    // same number finds it half loaded. Raising here keeps that unfinished object from being
    // handed out.
    if (std::find(objectsBeingRead.begin(), objectsBeingRead.end(), identity.get()) != objectsBeingRead.end()) {
        raise(E_INVALIDARG);
    }
    return found.as<ISPersistXml>(IID_ISPersistXml);
}

}  // namespace

// Looks for an object already known by id, then by content id, and otherwise creates one, records
// it and loads it from the element. A known object is returned as it is, and the element's content
// is not read again.
ComPtr<ISPersistXml> readObject(IXmlDomElement* element, ISPersistXmlCreator* creator, const XmlContext& context)
{
    if (element == nullptr) {
        return nullptr;
    }
    const NestingLevel level;
    std::optional<LONG> id;
    if (context.present()) {
        id = numberAttribute(element, idAttribute);
        if (id) {
            if (ComPtr<ISPersistXml> known = knownObject(context.objectFromId(*id))) {
                return known;
            }
        }
        if (const std::optional<LONG> contentId = numberAttribute(element, contentIdAttribute)) {
            if (ComPtr<ISPersistXml> known = knownObject(context.objectFromContentId(*contentId))) {
                return known;
            }
        }
    }

    const std::optional<SABstr> typeName = readAttribute(element, typeAttribute);
    // This is how a null object comes back: its element was written without a type.
    if (!typeName || typeName->isNull()) {
        return nullptr;
    }
    // Read before the object exists because the creator is given the version; the call may also
    // fix the version the context keeps for the elements that follow.
    const SABstr version = elementVersion(element, context);
    ComPtr<ISPersistXmlCreator> maker(creator);
    // The creator passed in has priority over the one of the context.
    if (!maker) {
        maker = context.creator();
    }
    const ComBstr type = typeName->toComBstr();
    ComPtr<ISPersistXml> object;
    if (maker) {
        const ComBstr versionText = version.toComBstr();
        // Clears the thread's error object, so that a failure below is not reported with the
        // message of some earlier call.
        SetErrorInfo(0, nullptr);
        const HRESULT hr = maker->CreateObject(type.get(), versionText.get(), IID_ISPersistXml, object.putVoid());
        // CLASS_E_CLASSNOTAVAILABLE means only that this creator does not know the class, and
        // createObject is tried next. Any other failure ends the load.
        if (FAILED(hr) && hr != CLASS_E_CLASSNOTAVAILABLE) {
            raiseReturned(hr);
        }
        if (FAILED(hr)) {
            object.reset();
        }
    }
    // Also reached when there is no creator, or when one reports success without giving an object.
    if (!object) {
        createObject(type.get(), IID_ISPersistXml, object.putVoid());
    }

    const ComPtr<IUnknown> identity = identityOf(object.get());
    if (context.present()) {
        // Recording must come before LoadXml, or knownObject could not recognise a reference back
        // to this object. An element without an id is recorded under 0.
        context.addObject(id.value_or(0), identity.get());
        context.setContentObject(id.value_or(0), identity.get());
    }
    // Declared after identity, so the entry is popped before the reference that keeps its pointer
    // valid is released, also when LoadXml raises.
    const BeingRead reading(identity.get());
    check([&] { return object->LoadXml(element, context.options()); });
    return object;
}

// ---- the object factory -----------------------------------------------------------------------

bool registerXmlClass(std::u16string_view className, XmlObjectCreateFunction create)
{
    if (className.empty() || create == nullptr) {
        return false;
    }
    AllowList& list = allowList();
    const std::lock_guard lock(list.mutex);
    // Search and insertion happen under one lock, so two threads cannot both add a name. The first
    // registration wins: after Chart, an attempt to add CHART returns false and changes nothing.
    for (const AllowedClass& entry : list.classes) {
        if (equalAsciiNoCase(entry.name, className)) {
            return false;
        }
    }
    list.classes.push_back({std::u16string(className), create});
    return true;
}

void unregisterXmlClass(std::u16string_view className)
{
    AllowList& list = allowList();
    const std::lock_guard lock(list.mutex);
    // A name that is not in the list is ignored. A creator that findAllowed has already returned
    // may still be called after this, so its code must remain loaded.
    std::erase_if(list.classes,
                  [className](const AllowedClass& entry) { return equalAsciiNoCase(entry.name, className); });
}

XmlClassRegistration::XmlClassRegistration(std::u16string_view className, XmlObjectCreateFunction create)
    : className_(className), registered_(registerXmlClass(className, create))
{
}

XmlClassRegistration::~XmlClassRegistration()
{
    // Only the registration that added the name removes it; one refused as a duplicate must not
    // take away the entry of the first.
    if (registered_) {
        unregisterXmlClass(className_);
    }
}

void createObject(const OLECHAR* typeName, REFIID iid, void** object)
{
    *object = nullptr;
    if (typeName == nullptr) {
        raise(E_INVALIDARG);
    }
    const std::u16string_view name(typeName);
    // The fixed model classes are tried before the allow-list, so a class registered under one of
    // their full names is never reached. The type name itself is not passed to COM: only the class
    // ids of the table are.
    if (const ModelClass* model = findModelClass(name)) {
        check([&] { return CoCreateInstance(model->clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object); });
        return;
    }
    const XmlObjectCreateFunction create = findAllowed(name);
    if (create == nullptr) {
        // The same code a creator uses for an unknown class, but here it is final: readObject has
        // nothing left to try, and the load fails.
        raise(CLASS_E_CLASSNOTAVAILABLE);
    }
    check([&] { return create(iid, object); });
}

}  // namespace _xml_util
