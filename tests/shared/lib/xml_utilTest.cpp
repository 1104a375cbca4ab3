// XML persistence of the value objects: VARIANTs, texts and numbers written and read back, the
// version mark, objects shared through a persistence context, creators, the factory's allow-list
// and the bounds on nesting. A small persistable class and a scriptable context and creator stand
// in for the value classes and for whoever starts a save or a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/OleDate.h"
#include "platform/com/PersistXml.h"
#include "platform/com/SafeArray.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/variantutil.h"
#include "shared/lib/xml_tagmaps.h"
#include "shared/lib/xml_util.h"

namespace {

using platform::com::ClassAccess;
using platform::com::ComBstr;
using platform::com::ComClass;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ComVariant;

// ---- a persistable class ----------------------------------------------------------------------

constexpr std::u16string_view nodeClassName = u"Tests.Node";

// Name, Count, Value and Child, saved and loaded through _xml_util as a value class does.
class CTestNode final : public ComClass<CTestNode, ISPersistXml> {
public:
    // Counts constructions, not live objects: the constructor adds one and nothing subtracts.
    // Being static, it outlives a test, so the fixture zeroes it, and tests zero it again just
    // before a load so that only the objects made by the load are counted.
    static inline int created = 0;
    // Drops the outer object from Create so that the signature is the plain (interface ID, out
    // pointer) form that a class registration takes. The scripted creator uses it too, so every
    // way of making a node passes through the same counter.
    static HRESULT create(REFIID iid, void** object) { return Create(nullptr, iid, object); }

    SABstr name;
    LONG count = 0;
    ComVariant value;
    // An owning reference. A node that is made its own child keeps itself alive, so the test that
    // builds such a loop has to set this back to null afterwards.
    ComPtr<ISPersistXml> child;
    // Counts calls of LoadXml. It tells an object that was found again (0 or 1) from one whose
    // content was read a second time.
    int loads = 0;

    // The array is allocated with CoTaskMemAlloc because the caller receives it and frees it with
    // CoTaskMemFree. When the allocation fails, *iids is null and *count is left untouched.
    HRESULT GetInterfaceIDs(ULONG* count, IID** iids) override
    {
        if (count == nullptr || iids == nullptr) {
            return E_POINTER;
        }
        *iids = static_cast<IID*>(CoTaskMemAlloc(sizeof(IID)));
        if (*iids == nullptr) {
            return E_OUTOFMEMORY;
        }
        (*iids)[0] = IID_ISPersistXml;
        *count = 1;
        return S_OK;
    }
    // detach hands the string over, so the caller frees it. The text is the constant that the
    // fixture registers the class under; if the two differed, a saved node would name a class that
    // the factory refuses.
    HRESULT GetXmlClassName(BSTR* className) override
    {
        if (className == nullptr) {
            return E_POINTER;
        }
        *className = ComBstr(nodeClassName).detach();
        return S_OK;
    }
    // The order of the calls is the order of the children in the document, and the tests compare
    // whole texts, so moving a line here changes expected strings. Value is written before Child,
    // which decides where an object held by both gets its content.
    HRESULT SaveXml(IXmlDomNode* node, LONG, IUnknown* options) override
    {
        return guarded([&] {
            // Each call wraps the options anew. Nested objects receive the same context through
            // the helpers, and that is how numbers and the version mark are shared by one whole
            // save.
            const _xml_util::XmlContext context(options);
            const ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            _xml_util::savePreamble(element.get(), context);
            _xml_util::writeString(element.get(), u"Name", name, context);
            _xml_util::writeLong(element.get(), u"Count", count);
            _xml_util::writeVariantElement(element.get(), u"Value", value.get(), context);
            _xml_util::writeObjectElement(element.get(), u"Child", child.get(), context);
        });
    }
    // Fields are found by element name, so a missing one is reset to empty or zero rather than
    // keeping its old value. If a helper raises part of the way through, the fields read before it
    // keep their new values.
    HRESULT LoadXml(IXmlDomNode* node, IUnknown* options) override
    {
        // Counted before the guarded body, so a load that fails is counted as well.
        ++loads;
        return guarded([&] {
            const _xml_util::XmlContext context(options);
            const ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            _xml_util::readString(element.get(), u"Name", &name);
            _xml_util::readLong(element.get(), u"Count", &count);
            // The null is the creator argument: a nested object has no creator of its own here and
            // relies on the one in the context, if there is one, or on the factory.
            _xml_util::readVariantElement(element.get(), u"Value", value.receive(), nullptr, context);
            child = _xml_util::readObjectElement(element.get(), u"Child", nullptr, context);
        });
    }
    HRESULT GetXmlFlag(LONG* flag) override
    {
        if (flag != nullptr) {
            *flag = 1;
        }
        return S_OK;
    }

private:
    // Construction and destruction are private, so a node can't be put on the stack or deleted
    // directly. The friend gives the platform's class support the access it needs to make and
    // destroy it by reference count.
    friend ClassAccess;
    CTestNode() { ++created; }
    ~CTestNode() override = default;

    // Runs a method's body and turns a raised _com_error into the HRESULT that a COM method has to
    // return. The helpers report failure by throwing, so without this an exception would cross the
    // interface boundary. Other exception types are not caught here.
    template <typename Body>
    static HRESULT guarded(Body&& body)
    {
        try {
            body();
            return S_OK;
        } catch (const _com_error& error) {
            return sa_error::ErrorToHResult(error);
        }
    }
};

// An unchecked downcast: use it only on objects that CTestNode::create made. The result is
// borrowed and adds no reference, so the pointer it came from must outlive it.
CTestNode& nodeOf(ISPersistXml* object)
{
    return *static_cast<CTestNode*>(object);
}

ComPtr<ISPersistXml> newNode(std::u16string_view name = u"", LONG count = 0)
{
    ComPtr<ISPersistXml> node;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can be used
    // only in functions that return void.
    EXPECT_EQ(CTestNode::create(IID_ISPersistXml, node.putVoid()), S_OK);
    nodeOf(node.get()).name = SABstr(name);
    nodeOf(node.get()).count = count;
    return node;
}

// An object that answers nothing but IUnknown.
class CPlainObject final : public ComObject<CPlainObject, IUnknown> {
private:
    friend ClassAccess;
    CPlainObject() = default;
    ~CPlainObject() override = default;
};

// Serves two tests: as a value that has no way to persist itself, and as options that are not a
// persistence context.
ComPtr<IUnknown> plainObject()
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(CPlainObject::Create(nullptr, IID_IUnknown, object.putVoid()), S_OK);
    return object;
}

// ---- a scriptable context and creator ---------------------------------------------------------

class CFakeContext final : public ComClass<CFakeContext, ISPersistXmlContext> {
public:
    // Handed out unchanged by GetFlags. Tests combine the persistXml bits here to choose the
    // behaviour of a save.
    LONG flags = 0;
    bool numbersObjects = false;            // GetObjectId gives each object a number
    std::optional<std::u16string> version;  // none: GetVersion gives a null text
    HRESULT versionResult = S_OK;
    ComPtr<ISPersistXmlCreator> creator;
    // Each working operation adds its own name before it does anything else, so a call is recorded
    // whatever it then answers. The reserved operations add nothing.
    std::vector<std::string> calls;  // the operations called, in order

    // What a load has been told.
    std::map<LONG, ComPtr<IUnknown>> objectsById;
    // Both maps hold counted references, so an object entered here lives until the test clears the
    // map or the context goes away. The two number spaces are separate: the same number may name
    // different objects in each.
    std::map<LONG, ComPtr<IUnknown>> contentById;

    // The reserved operations do no work. They are there to hold their numbered places in the
    // interface, which the slot test at the end checks.
    HRESULT Reserved1() override { return E_NOTIMPL; }
    // Answers 0 when the context does not number objects. Otherwise an object gets its number at
    // the first request and the same number at each later one.
    HRESULT GetObjectId(IUnknown* object, LONG* id) override
    {
        calls.push_back("GetObjectId");
        *id = 0;
        if (numbersObjects) {
            // The new number is worked out before the insertion: an empty map gives 1, a map with
            // one entry gives 2. If the object is already present, try_emplace leaves the entry
            // alone and the computed number is dropped. In the shared object test the parent thus
            // becomes 1 and the shared node 2.
            auto [entry, added] = ids_.try_emplace(object, static_cast<LONG>(ids_.size() + 1));
            *id = entry->second;
        }
        return S_OK;
    }
    HRESULT GetObjectFromId(LONG id, IUnknown** object) override
    {
        calls.push_back("GetObjectFromId");
        return lookup(objectsById, id, object);
    }
    // A second object added under the same number replaces the first; no error is raised.
    HRESULT AddObject(LONG id, IUnknown* object) override
    {
        calls.push_back("AddObject");
        objectsById[id] = ComPtr<IUnknown>(object);
        return S_OK;
    }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT GetFlags(LONG* value) override
    {
        calls.push_back("GetFlags");
        *value = flags;
        return S_OK;
    }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT GetCreator(ISPersistXmlCreator** out) override
    {
        calls.push_back("GetCreator");
        return creator.copyTo(out);
    }
    // Answers 0 for an object whose content has not been recorded. After SetContentObject(2,
    // object) the answer for that object is 2, which lets a save write a reference in place of the
    // content.
    HRESULT GetContentId(IUnknown* object, LONG* contentId) override
    {
        calls.push_back("GetContentId");
        const auto found = contentIds_.find(object);
        *contentId = found == contentIds_.end() ? 0 : found->second;
        return S_OK;
    }
    HRESULT GetObjectFromContentId(LONG contentId, IUnknown** object) override
    {
        calls.push_back("GetObjectFromContentId");
        return lookup(contentById, contentId, object);
    }
    // Fills both directions at once, object to number for the save and number to object for the
    // load. The counted reference in contentById keeps the object alive, so the bare pointer used
    // as a key in contentIds_ stays valid.
    HRESULT SetContentObject(LONG id, IUnknown* object) override
    {
        calls.push_back("SetContentObject");
        contentIds_[object] = id;
        contentById[id] = ComPtr<IUnknown>(object);
        return S_OK;
    }
    // Gives out the version even when versionResult is a failure. The test of a failing read
    // depends on this: the text would match, so only the result code can tell the reader to
    // disregard it. The caller owns the string.
    HRESULT GetVersion(BSTR* out) override
    {
        calls.push_back("GetVersion");
        *out = version ? ComBstr(*version).detach() : nullptr;
        return versionResult;
    }
    HRESULT SetVersion(BSTR value) override
    {
        calls.push_back("SetVersion");
        version = std::u16string(platform::com::bstrView(value));
        return S_OK;
    }

    // Tells only whether the operation was called at least once; order and number of calls have to
    // be read from the list itself.
    bool called(std::string_view operation) const
    {
        return std::find(calls.begin(), calls.end(), operation) != calls.end();
    }

private:
    friend ClassAccess;
    CFakeContext() = default;
    ~CFakeContext() override = default;

    // An unknown number is not an error: the result is S_OK with a null object, so callers have to
    // test the pointer. The out pointer is cleared first, and an object that is found is handed
    // out with a reference of its own.
    static HRESULT lookup(const std::map<LONG, ComPtr<IUnknown>>& objects, LONG id, IUnknown** object)
    {
        const auto found = objects.find(id);
        *object = nullptr;
        return found == objects.end() ? S_OK : found->second.copyTo(object);
    }

    std::map<IUnknown*, LONG> ids_;  // not counted: the objects outlive the save
    std::map<IUnknown*, LONG> contentIds_;
};

ComPtr<CFakeContext> newContext(LONG flags = 0)
{
    ComPtr<ISPersistXmlContext> made;
    EXPECT_EQ(CFakeContext::Create(nullptr, IID_ISPersistXmlContext, made.putVoid()), S_OK);
    // The object is made through its interface, then cast back so that tests can reach the script
    // fields. The cast is valid because Create made exactly this class. The new pointer holds its
    // own reference, so the object survives when the first one lets go.
    ComPtr<CFakeContext> context(static_cast<CFakeContext*>(made.get()));
    context->flags = flags;
    return context;
}

// Records what it is asked for and then gives a scripted answer. The make answer builds a test
// node whatever type name was passed, so it shows that the creator was used, not that the name was
// right.
class CFakeCreator final : public ComClass<CFakeCreator, ISPersistXmlCreator> {
public:
    enum class Answer { make, refuse, fail };
    Answer answer = Answer::make;
    std::vector<std::u16string> types;
    std::vector<std::u16string> versions;

    HRESULT CreateObject(BSTR typeName, BSTR version, REFIID iid, void** object) override
    {
        *object = nullptr;
        // Recorded before the answer is chosen, so refused and failed requests show up in the
        // lists too.
        types.emplace_back(platform::com::bstrView(typeName));
        versions.emplace_back(platform::com::bstrView(version));
        switch (answer) {
            // Refusing and failing differ in effect: this code means the type is not made here and
            // lets the load go on to the factory, while the other failure ends the load.
            case Answer::refuse:
                return CLASS_E_CLASSNOTAVAILABLE;
            case Answer::fail:
                return E_ACCESSDENIED;
            default:
                return CTestNode::create(iid, object);
        }
    }

private:
    friend ClassAccess;
    CFakeCreator() = default;
    ~CFakeCreator() override = default;
};

ComPtr<CFakeCreator> newCreator(CFakeCreator::Answer answer)
{
    ComPtr<ISPersistXmlCreator> made;
    EXPECT_EQ(CFakeCreator::Create(nullptr, IID_ISPersistXmlCreator, made.putVoid()), S_OK);
    ComPtr<CFakeCreator> creator(static_cast<CFakeCreator*>(made.get()));
    creator->answer = answer;
    return creator;
}

// ---- documents --------------------------------------------------------------------------------

// A document with one element "R" to write into.
struct Sheet {
    ComPtr<IXmlDomDocument> document;
    ComPtr<IXmlDomElement> root;

    // The element has to be appended as well as created; until then it is not part of the document
    // and xml() would not show it.
    Sheet()
    {
        platform::com::createXmlDocument(document.put());
        document->createElement(ComBstr(u"R").get(), root.put());
        document->appendChild(root.get(), nullptr);
    }
    // Parses the text and keeps the document element as root, whatever its name. The document
    // member holds the tree beside it for as long as the sheet lives.
    explicit Sheet(std::u16string_view xml)
    {
        platform::com::createXmlDocument(document.put());
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(document->loadXml(ComBstr(xml).get(), &ok), S_OK);
        document->get_documentElement(root.put());
    }

    // Copies the text into a string of its own, so the result stays valid after the local BSTR is
    // freed.
    std::u16string xml() const
    {
        ComBstr text;
        EXPECT_EQ(document->get_xml(text.receive()), S_OK);
        return text.toU16String();
    }
    // The same content parsed afresh, so every test of a round trip crosses real XML text.
    Sheet reparsed() const { return Sheet(xml()); }
};

// Widens byte by byte, which is right for ASCII only. It is used for the digits in generated
// element names.
std::u16string toU16(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// Used for trace messages. Each UTF-16 unit outside ASCII becomes a question mark, so a character
// made of a surrogate pair shows as two.
std::string narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

// Turns a raised error into a value that can be compared. A body that ends normally gives S_OK, so
// a test that expects a failure code also fails when nothing is raised. Exceptions of other types
// pass through to the test framework.
HRESULT raisedBy(const std::function<void()>& body)
{
    try {
        body();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

// Ties the class's entry on the allow-list to the lifetime of this object. As a fixture member it
// is made before each test body runs and removed after it, so no test depends on an entry left by
// another.
struct RegisteredNode {
    _xml_util::XmlClassRegistration registration{nodeClassName, &CTestNode::create};
};

class XmlPersistFixture : public ::testing::Test {
protected:
    void SetUp() override { CTestNode::created = 0; }
    RegisteredNode registered;
};

// ---- VARIANTs ---------------------------------------------------------------------------------

VARIANT typed(VARTYPE type, std::int64_t bits)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    // The members of the union start at the same address, so on a little-endian machine a small
    // integer stored here is also right when read through a narrower member: -1 sets all the bits,
    // and lVal reads -1 again. Types of another shape are passed 0 and then filled through their
    // own member.
    v.llVal = bits;
    return v;
}

// Starts from text because a double has no room for 29 significant digits. The locale is fixed so
// that the point is read as the decimal sign whatever the user's settings are.
ComVariant decimalOf(std::u16string_view text)
{
    ComVariant v(text);
    EXPECT_EQ(v.changeType(VT_DECIMAL, 0x0809), S_OK);
    return v;
}

// The value read back is kept apart from the value written because the format does not keep every
// type: a short -7 is written as "Integer" and comes back as a long -7.
struct VariantCase {
    const char* what;
    ComVariant written;
    std::u16string_view typeName;
    std::u16string_view text;  // empty: not checked
    ComVariant readBack;
};

std::vector<VariantCase> variantCases()
{
    VARIANT i2 = typed(VT_I2, 0);
    i2.iVal = -7;
    VARIANT ui1 = typed(VT_UI1, 0);
    ui1.bVal = 200;
    VARIANT r4 = typed(VT_R4, 0);
    // 0.1f is not one tenth. Widened to a double it is 0.10000000149011612, and that is both the
    // text and the value expected after the round trip.
    r4.fltVal = 0.1f;
    VARIANT cy = typed(VT_CY, 0);
    // CURRENCY is an integer that counts ten-thousandths, hence the four places after the point.
    cy.cyVal.int64 = 12345678901234;  // 1234567890.1234
    VARIANT null = typed(VT_NULL, 0);
    ComVariant cyValue;
    cyValue.copyFrom(cy);
    ComVariant nullValue;
    nullValue.copyFrom(null);
    ComVariant i2Value;
    i2Value.copyFrom(i2);
    ComVariant ui1Value;
    ui1Value.copyFrom(ui1);
    ComVariant r4Value;
    r4Value.copyFrom(r4);
    // The doubles sit at the edges: the largest, the smallest above zero, negative zero, and
    // 2^53+2, which lies where doubles are two apart. Their texts are the short forms that parse
    // back to the same bits. The lowest long is spelled -2147483647 - 1 because 2147483648 does
    // not fit a 32-bit literal before the minus sign is applied. The decimal
    // 79228162514264337593543950335 is 2^96 - 1, the largest there is.
    return {
        {"short", i2Value, u"Integer", u"-7", ComVariant(std::int32_t{-7})},
        {"byte", ui1Value, u"Integer", u"200", ComVariant(std::int32_t{200})},
        {"long", ComVariant(std::int32_t{-2147483647 - 1}), u"Integer", u"-2147483648",
         ComVariant(std::int32_t{-2147483647 - 1})},
        {"float", r4Value, u"Double", u"0.10000000149011612", ComVariant(static_cast<double>(0.1f))},
        {"a third", ComVariant(1.0 / 3.0), u"Double", u"0.3333333333333333", ComVariant(1.0 / 3.0)},
        {"tenth", ComVariant(0.1), u"Double", u"0.1", ComVariant(0.1)},
        {"largest", ComVariant(std::numeric_limits<double>::max()), u"Double", u"1.7976931348623157e+308",
         ComVariant(std::numeric_limits<double>::max())},
        {"smallest", ComVariant(std::numeric_limits<double>::denorm_min()), u"Double", u"5e-324",
         ComVariant(std::numeric_limits<double>::denorm_min())},
        {"2^53+2", ComVariant(9007199254740994.0), u"Double", u"9007199254740994", ComVariant(9007199254740994.0)},
        {"negative zero", ComVariant(-0.0), u"Double", u"-0", ComVariant(-0.0)},
        {"currency", cyValue, u"Currency", u"1234567890.1234", cyValue},
        {"decimal", decimalOf(u"79228162514264337593543950335"), u"Decimal", u"79228162514264337593543950335",
         decimalOf(u"79228162514264337593543950335")},
        {"small decimal", decimalOf(u"-0.0000000000000000000000000001"), u"Decimal", u"",
         decimalOf(u"-0.0000000000000000000000000001")},
        {"text", ComVariant(u"<&]]> a\r\nb "), u"String", u"<&]]> a\r\nb ", ComVariant(u"<&]]> a\r\nb ")},
        {"empty text", ComVariant(u""), u"String", u"", ComVariant(u"")},
        {"true", ComVariant(true), u"Boolean", u"True", ComVariant(true)},
        {"false", ComVariant(false), u"Boolean", u"False", ComVariant(false)},
        {"empty", ComVariant(), u"Nothing", u"", ComVariant()},
        {"null", nullValue, u"Null", u"", nullValue},
    };
}

// Equality for the round trip, stricter than comparing values: the types must agree as well, so a
// long 2 does not pass for a double 2.
bool sameBits(const VARIANT& a, const VARIANT& b)
{
    // Compared as bits because -0.0 == 0.0 is true: a lost sign would go unnoticed with the
    // ordinary comparison.
    if (a.vt == VT_R8 && b.vt == VT_R8) {
        return std::bit_cast<std::uint64_t>(a.dblVal) == std::bit_cast<std::uint64_t>(b.dblVal);
    }
    // These two types carry no value, so the type alone decides.
    if (a.vt == VT_EMPTY || a.vt == VT_NULL) {
        return a.vt == b.vt;
    }
    return a.vt == b.vt && variantutil::VariantEqual(a, b);
}

// Checks the written type name and text as well as the value that is read. A writer and a reader
// that agreed on the wrong text would pass a plain round trip.
TEST_F(XmlPersistFixture, XmlPersistVariantsComeBackWithTheirValue)
{
    const _xml_util::XmlContext none(nullptr);
    for (const VariantCase& c : variantCases()) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        _xml_util::writeVariant(sheet.root.get(), c.written.get(), none);
        const Sheet again = sheet.reparsed();
        EXPECT_EQ(_xml_util::readAttribute(again.root.get(), u"VariantType")->view(), c.typeName);
        if (!c.text.empty()) {
            const ComVariant text = _xml_util::elementText(again.root.get());
            // Fatal, because the next line reads bstrVal, which is meaningful only in a variant of
            // this type.
            ASSERT_EQ(text.type(), VT_BSTR);
            EXPECT_EQ(platform::com::bstrView(text.get().bstrVal), c.text);
        }
        ComVariant read;
        _xml_util::readVariant(again.root.get(), read.receive(), nullptr, none);
        EXPECT_TRUE(sameBits(read.get(), c.readBack.get())) << "read back as type " << read.type();
    }
}

TEST_F(XmlPersistFixture, XmlPersistDatesKeepEveryPart)
{
    const _xml_util::XmlContext none(nullptr);
    struct DateCase {
        platform::com::CalendarTime time;
        std::u16string_view text;
    };
    // Parts are written without leading zeros, with the milliseconds after the point. Years 100
    // and 9999 are the ends of the DATE range. 1899-12-29 at 6:00 lies before day zero
    // (1899-12-30), where the whole part is negative but the time still counts upward: the DATE is
    // -1.25, not -0.75.
    const DateCase cases[] = {
        {{2004, 3, 7, 14, 5, 9, 0}, u"2004-3-7T14:5:9.0"},
        {{2004, 3, 7, 14, 5, 9, 250}, u"2004-3-7T14:5:9.250"},
        {{100, 1, 1, 0, 0, 0, 0}, u"100-1-1T0:0:0.0"},
        {{9999, 12, 31, 23, 59, 59, 999}, u"9999-12-31T23:59:59.999"},
        {{1899, 12, 29, 6, 0, 0, 0}, u"1899-12-29T6:0:0.0"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        DATE date = 0;
        ASSERT_TRUE(platform::com::dateFromCalendar(c.time, &date));
        Sheet sheet;
        _xml_util::writeVariant(sheet.root.get(), ComVariant(platform::com::AsDate{date}).get(), none);
        const Sheet again = sheet.reparsed();
        // A date is marked with xsi:type, unlike the other simple values, which carry VariantType.
        EXPECT_EQ(again.xml(), u"<R xsi:type=\"dateTime\">" + std::u16string(c.text) + u"</R>");
        ComVariant read;
        _xml_util::readVariant(again.root.get(), read.receive(), nullptr, none);
        ASSERT_EQ(read.type(), VT_DATE);
        platform::com::CalendarTime back;
        ASSERT_TRUE(platform::com::calendarFromDate(read.get().date, &back));
        EXPECT_EQ(back, c.time);
    }

    // A date alone is midnight; "DateTime" as a type name reads the same text; no text, no value.
    struct ReadCase {
        std::u16string_view xml;
        std::optional<platform::com::CalendarTime> time;
    };
    // The number after the point is a count of milliseconds, not a decimal fraction: "1:2:3.4"
    // reads as 4 ms, not 400. Leading zeros are accepted although they are not written, and the
    // seconds may be left out.
    const ReadCase reads[] = {
        {u"<R xsi:type=\"dateTime\">2004-3-7</R>", platform::com::CalendarTime{2004, 3, 7, 0, 0, 0, 0}},
        {u"<R VariantType=\"DateTime\">2004-3-7T1:2:3.4</R>", platform::com::CalendarTime{2004, 3, 7, 1, 2, 3, 4}},
        {u"<R xsi:type=\"DATETIME\">2004-03-07T14:05</R>", platform::com::CalendarTime{2004, 3, 7, 14, 5, 0, 0}},
        {u"<R xsi:type=\"dateTime\"/>", std::nullopt},
    };
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(narrow(c.xml));
        const Sheet sheet(c.xml);
        ComVariant read;
        _xml_util::readVariant(sheet.root.get(), read.receive(), nullptr, none);
        if (!c.time) {
            EXPECT_EQ(read.type(), VT_EMPTY);
            continue;
        }
        ASSERT_EQ(read.type(), VT_DATE);
        platform::com::CalendarTime back;
        ASSERT_TRUE(platform::com::calendarFromDate(read.get().date, &back));
        EXPECT_EQ(back, *c.time);
    }
    // Month 13 has to raise; it must not roll over into January of the next year.
    EXPECT_EQ(raisedBy([&] {
                  const Sheet sheet(u"<R xsi:type=\"dateTime\">2004-13-7</R>");
                  ComVariant read;
                  _xml_util::readVariant(sheet.root.get(), read.receive(), nullptr, none);
              }),
              E_INVALIDARG);
}

// Builds a one-dimensional integer array whose first index is lower: with lower 3 and three values
// the indices are 3, 4 and 5. The variant returned owns the array.
ComVariant vector(VARTYPE type, LONG lower, std::initializer_list<LONG> values)
{
    SAFEARRAY* array = SafeArrayCreateVector(type, lower, static_cast<ULONG>(values.size()));
    LONG index = lower;
    for (LONG value : values) {
        VARIANT member = typed(VT_I4, value);
        // Converts in place, so that the union holds the value in the width of the member type
        // before it is copied into the array. VariantChangeType allows source and target to be the
        // same variant.
        VariantChangeType(&member, &member, 0, type);
        // SafeArrayPutElement takes a pointer to the raw value and copies as many bytes as a
        // member has. The address of llVal serves for each type because the union members share
        // it.
        SafeArrayPutElement(array, &index, &member.llVal);
        ++index;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = static_cast<VARTYPE>(VT_ARRAY | type);
    v.parray = array;
    ComVariant owned;
    // Moves the array into the owning variant instead of copying it, so it is destroyed once,
    // together with the value returned.
    owned.attach(&v);
    return owned;
}

TEST_F(XmlPersistFixture, XmlPersistIntegerArraysComeBackWithTheirMemberType)
{
    const _xml_util::XmlContext none(nullptr);
    Sheet sheet;
    _xml_util::writeVariant(sheet.root.get(), vector(VT_I4, 3, {5, -6, 2147483647}).get(), none);
    EXPECT_EQ(sheet.xml(),
              u"<R VariantType=\"Array\" LowerBound=\"3\"><Integer>5</Integer><Integer>-6</Integer>"
              u"<Integer>2147483647</Integer></R>");
    ComVariant read;
    // The reparsed sheet is a temporary that lives to the end of the full expression, so the raw
    // root pointer stays valid during the call but must not be kept beyond it.
    _xml_util::readVariant(sheet.reparsed().root.get(), read.receive(), nullptr, none);
    EXPECT_TRUE(variantutil::VariantEqual(read.get(), vector(VT_I4, 3, {5, -6, 2147483647}).get()));

    // Members of another integer type keep it: a short -1 is not a long -1 (as an unsigned
    // count it is 65535).
    const struct {
        // The attribute holds the VARTYPE number in decimal. Long members need no such mark, as
        // the first part of the test shows, so each type listed here is one other than VT_I4.
        VARTYPE type;
        std::u16string_view attribute;
    } others[] = {{VT_I2, u"2"}, {VT_UI1, u"17"}, {VT_UI4, u"19"}, {VT_I1, u"16"}, {VT_UI2, u"18"}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.type);
        Sheet sheet;
        _xml_util::writeVariant(sheet.root.get(), vector(other.type, 0, {1, 2}).get(), none);
        EXPECT_NE(sheet.xml().find(u"ElementType=\"" + std::u16string(other.attribute) + u"\""), std::u16string::npos);
        _xml_util::readVariant(sheet.reparsed().root.get(), read.receive(), nullptr, none);
        EXPECT_EQ(read.type(), VT_ARRAY | other.type);
        EXPECT_TRUE(variantutil::VariantEqual(read.get(), vector(other.type, 0, {1, 2}).get()));
    }
    Sheet minusOne;
    _xml_util::writeVariant(minusOne.root.get(), vector(VT_I2, 0, {-1}).get(), none);
    _xml_util::readVariant(minusOne.reparsed().root.get(), read.receive(), nullptr, none);
    EXPECT_TRUE(variantutil::VariantEqual(read.get(), vector(VT_I2, 0, {-1}).get()));
    // The counterpart of the check above: -1 fits both types, so only the member type can tell the
    // two arrays apart. Without it the check above could pass for an array that had turned into
    // longs.
    EXPECT_FALSE(variantutil::VariantEqual(read.get(), vector(VT_I4, 0, {-1}).get()));

    // An array without members has to come back as an array of no members, not as an empty
    // variant.
    Sheet empty;
    _xml_util::writeVariant(empty.root.get(), vector(VT_I4, 0, {}).get(), none);
    _xml_util::readVariant(empty.reparsed().root.get(), read.receive(), nullptr, none);
    EXPECT_TRUE(variantutil::VariantEqual(read.get(), vector(VT_I4, 0, {}).get()));
}

TEST_F(XmlPersistFixture, XmlPersistRefusesArraysThatDoNotFitTheirType)
{
    const _xml_util::XmlContext none(nullptr);
    // With lower bound 2147483646, three members would need the indices ...646, ...647 and ...648,
    // and the last does not fit a LONG. ElementType 65538 is 65536 + 2: cut to the 16 bits of a
    // VARTYPE it would pass for VT_I2, so the range has to be checked before narrowing. 256 is one
    // more than a byte holds, which is a failure of the value and so gives a different code.
    const struct {
        const char16_t* xml;
        HRESULT raised;
    } refused[] = {
        // The last index would pass LONG_MAX: such an array could not be saved again.
        {u"<R VariantType=\"Array\" LowerBound=\"2147483647\"><Integer>1</Integer><Integer>2</Integer></R>",
         E_INVALIDARG},
        {u"<R VariantType=\"Array\" LowerBound=\"2147483646\"><Integer>1</Integer><Integer>2</Integer>"
         u"<Integer>3</Integer></R>",
         E_INVALIDARG},
        {u"<R VariantType=\"Array\" ElementType=\"8\"><Integer>1</Integer></R>", E_UNEXPECTED},
        {u"<R VariantType=\"Array\" ElementType=\"20\"><Integer>1</Integer></R>", E_UNEXPECTED},
        {u"<R VariantType=\"Array\" ElementType=\"65538\"><Integer>1</Integer></R>", E_UNEXPECTED},
        {u"<R VariantType=\"Array\" ElementType=\"17\"><Integer>256</Integer></R>", DISP_E_OVERFLOW},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(narrow(c.xml));
        const Sheet sheet(c.xml);
        ComVariant read;
        EXPECT_EQ(raisedBy([&] { _xml_util::readVariant(sheet.root.get(), read.receive(), nullptr, none); }), c.raised);
    }
    // One member at LONG_MAX fits, and saves again.
    const Sheet last(u"<R VariantType=\"Array\" LowerBound=\"2147483647\"><Integer>7</Integer></R>");
    ComVariant read;
    _xml_util::readVariant(last.root.get(), read.receive(), nullptr, none);
    Sheet again;
    // The last index is lower + count - 1 = 2147483647 + 1 - 1, which is still in range. Code that
    // steps an index past the last member would overflow here.
    _xml_util::writeVariant(again.root.get(), read.get(), none);
    EXPECT_EQ(again.xml(), u"<R VariantType=\"Array\" LowerBound=\"2147483647\"><Integer>7</Integer></R>");
}

TEST_F(XmlPersistFixture, XmlPersistTypesWithoutANameFail)
{
    const _xml_util::XmlContext none(nullptr);
    // Each bound gives the number of elements first and then the lower index, so this is a matrix
    // of two by two, both indices starting at 0.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    VARIANT matrix = typed(static_cast<VARTYPE>(VT_ARRAY | VT_I4), 0);
    matrix.parray = SafeArrayCreate(VT_I4, 2, bounds);
    ComVariant owned;
    owned.attach(&matrix);
    VARIANT texts = typed(static_cast<VARTYPE>(VT_ARRAY | VT_BSTR), 0);
    texts.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
    ComVariant ownedTexts;
    ownedTexts.attach(&texts);

    // The pairs hold shallow copies of the two array variants. The arrays still belong to owned
    // and ownedTexts, which have to outlive this table, and nothing may clear the copies.
    const std::pair<const char*, VARIANT> unwritable[] = {
        {"VT_I8", typed(VT_I8, 1)},      {"VT_UI8", typed(VT_UI8, 1)}, {"VT_ERROR", typed(VT_ERROR, 0)},
        {"two dimensions", owned.get()}, {"texts", ownedTexts.get()},
    };
    for (const auto& [what, value] : unwritable) {
        SCOPED_TRACE(what);
        Sheet sheet;
        EXPECT_EQ(raisedBy([&] { _xml_util::writeVariant(sheet.root.get(), value, none); }), E_UNEXPECTED);
    }
    // Double is a type that can be written, so it is the value that is refused here: the code is
    // E_INVALIDARG, not the E_UNEXPECTED of a type without a name.
    for (const double notFinite : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Sheet sheet;
        EXPECT_EQ(raisedBy([&] { _xml_util::writeVariant(sheet.root.get(), ComVariant(notFinite).get(), none); }),
                  E_INVALIDARG);
    }
    const Sheet unknown(u"<R VariantType=\"Int64\">1</R>");
    ComVariant read;
    EXPECT_EQ(raisedBy([&] { _xml_util::readVariant(unknown.root.get(), read.receive(), nullptr, none); }),
              E_UNEXPECTED);
    // Type names are matched without regard to case; a value that does not convert raises.
    const Sheet lower(u"<R VariantType=\"dOUBLE\">2.5</R>");
    _xml_util::readVariant(lower.root.get(), read.receive(), nullptr, none);
    EXPECT_TRUE(sameBits(read.get(), ComVariant(2.5).get()));
    const Sheet bad(u"<R VariantType=\"Integer\">twelve</R>");
    EXPECT_EQ(raisedBy([&] { _xml_util::readVariant(bad.root.get(), read.receive(), nullptr, none); }),
              DISP_E_TYPEMISMATCH);
}

TEST_F(XmlPersistFixture, XmlPersistObjectThatCannotPersistItselfIsOnlyMarked)
{
    const _xml_util::XmlContext none(nullptr);
    Sheet sheet;
    const ComPtr<IUnknown> plain = plainObject();
    VARIANT object = typed(VT_UNKNOWN, 0);
    // The pointer is borrowed: plain holds the reference, and this bare VARIANT is never cleared,
    // so the object is released once.
    object.punkVal = plain.get();
    _xml_util::writeVariant(sheet.root.get(), object, none);
    EXPECT_EQ(sheet.xml(), u"<R VariantType=\"Object\"/>");
    // Starts with a number so that the empty result below can only come from the read.
    ComVariant read(std::int32_t{1});
    _xml_util::readVariant(sheet.reparsed().root.get(), read.receive(), nullptr, none);
    EXPECT_EQ(read.type(), VT_EMPTY);
}

// ---- texts and numbers ------------------------------------------------------------------------

TEST_F(XmlPersistFixture, XmlPersistTextsNumbersAndBooleans)
{
    const _xml_util::XmlContext none(nullptr);
    // Each text is at risk in its own way: markup characters and "]]>" need escaping, a parser
    // turns a bare carriage return into a line feed, blanks alone may be dropped as white space,
    // and the last is one character made of two UTF-16 units.
    const SABstr texts[] = {SABstr(u"<&]]>"), SABstr(u"line\r\nnext\r"), SABstr(u"  "), SABstr(u"\U0001F600")};
    Sheet sheet;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        _xml_util::writeString(sheet.root.get(), u"T" + toU16(std::to_string(i)), texts[i], none);
    }
    _xml_util::writeLong(sheet.root.get(), u"L", -123456);
    _xml_util::writeShort(sheet.root.get(), u"S", -32768);
    _xml_util::writeBool(sheet.root.get(), u"B", VARIANT_TRUE);
    _xml_util::writeBool(sheet.root.get(), u"F", VARIANT_FALSE);

    const Sheet again = sheet.reparsed();
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SABstr read;
        _xml_util::readString(again.root.get(), u"T" + toU16(std::to_string(i)), &read);
        EXPECT_EQ(read.view(), texts[i].view());
    }
    // The form for a raw BSTR starts from a string that is already allocated. Afterwards the
    // variable holds the new text, which still belongs to the caller and is freed below.
    BSTR owned = SysAllocString(u"old");
    _xml_util::readString(again.root.get(), u"T0", &owned);
    EXPECT_EQ(platform::com::bstrView(owned), u"<&]]>");
    SysFreeString(owned);
    LONG number = 0;
    _xml_util::readLong(again.root.get(), u"L", &number);
    EXPECT_EQ(number, -123456);
    short small = 0;
    _xml_util::readShort(again.root.get(), u"S", &small);
    EXPECT_EQ(small, -32768);
    // Starts as false, is read as true and then as false again, so each read has to change the
    // variable to pass.
    VARIANT_BOOL flag = VARIANT_FALSE;
    _xml_util::readBool(again.root.get(), u"B", &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    _xml_util::readBool(again.root.get(), u"F", &flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // Boolean elements use lower case, while a boolean VARIANT is written as "True" or "False".
    EXPECT_EQ(again.xml().find(u"<B>true</B><F>false</F>") != std::u16string::npos, true);
}

// Enumerations of the export options travel as tags; a value without one keeps its number.
TEST_F(XmlPersistFixture, XmlPersistEnumTagElements)
{
    // Two ways to treat a value without a tag: the export format map falls back to the number, so
    // 7 survives, while the chart style map writes "Unknown" for 42, which reads back as 100. The
    // second loses the original value.
    Sheet sheet;
    _xml_util::writeEnumTagElement(sheet.root.get(), u"Format", _xml_util::CReportExportFormatEnumTagMap, 5);
    _xml_util::writeEnumTagElement(sheet.root.get(), u"Other", _xml_util::CReportExportFormatEnumTagMap, 7);
    _xml_util::writeEnumTagElement(sheet.root.get(), u"Style", _xml_util::CChartStyleTypeEnumTagMap, 42);
    EXPECT_EQ(sheet.xml(), u"<R><Format>PDF</Format><Other>7</Other><Style>Unknown</Style></R>");

    const Sheet again = sheet.reparsed();
    LONG value = 0;
    // The argument before the target is the default. It is -1 here so that a tag that was not
    // recognised would show up instead of the expected number.
    _xml_util::readEnumTagElement(again.root.get(), u"Format", _xml_util::CReportExportFormatEnumTagMap, -1, &value);
    EXPECT_EQ(value, 5);
    _xml_util::readEnumTagElement(again.root.get(), u"Other", _xml_util::CReportExportFormatEnumTagMap, -1, &value);
    EXPECT_EQ(value, 7);
    _xml_util::readEnumTagElement(again.root.get(), u"Style", _xml_util::CChartStyleTypeEnumTagMap, -1, &value);
    EXPECT_EQ(value, 100);
    // The variable holds 100 from the read before, so 3 can only have come from the default. The
    // wrong-case tag further down takes the same way out.
    _xml_util::readEnumTagElement(again.root.get(), u"Missing", _xml_util::CReportExportFormatEnumTagMap, 3, &value);
    EXPECT_EQ(value, 3);
    const Sheet lower(u"<R><Format>pdf</Format></R>");
    _xml_util::readEnumTagElement(lower.root.get(), u"Format", _xml_util::CReportExportFormatEnumTagMap, 3, &value);
    EXPECT_EQ(value, 3) << "tags are case-sensitive";
}

// What XML 1.0 cannot carry fails the save instead of writing a document no reader accepts.
TEST_F(XmlPersistFixture, XmlPersistTextXmlCannotCarryFailsTheSave)
{
    const _xml_util::XmlContext none(nullptr);
    // A control character, the first half of a surrogate pair with no second half, and the
    // noncharacter U+FFFF. The lone half is built from a number because a string literal cannot
    // name a surrogate.
    for (const std::u16string& bad :
         {std::u16string(u"bell \u0007"), std::u16string(1, char16_t(0xD83D)) + u"x", std::u16string(u"\uFFFF")}) {
        Sheet sheet;
        EXPECT_EQ(raisedBy([&] { _xml_util::writeString(sheet.root.get(), u"Name", SABstr(bad), none); }),
                  E_INVALIDARG);
        EXPECT_EQ(raisedBy([&] {
                      _xml_util::writeVariant(sheet.root.get(), ComVariant(std::u16string_view(bad)).get(), none);
                  }),
                  E_INVALIDARG);
        // Both failed writes used the same sheet, so this one check covers the element added by
        // writeString and the content written by writeVariant.
        EXPECT_EQ(sheet.xml(), u"<R/>") << "no half-written element is left";

        const ComPtr<ISPersistXml> node = newNode(bad);
        // Through the interface the same failure arrives as a returned code, since SaveXml catches
        // what the helper raises.
        EXPECT_EQ(node->SaveXml(sheet.root.get(), 0, nullptr), E_INVALIDARG);
    }
}

TEST_F(XmlPersistFixture, XmlPersistTextJoinsTextAndCdata)
{
    // The name is spread over text, a CDATA section and a character reference, and is read as one
    // string: "a" + "<b>" + "c\r". The reference keeps its carriage return, which a bare one in
    // the text would lose.
    const Sheet sheet(u"<R><Name>a<![CDATA[<b>]]>c&#13;</Name><Flag>TRUE</Flag><Other>yes</Other></R>");
    SABstr name;
    _xml_util::readString(sheet.root.get(), u"Name", &name);
    EXPECT_EQ(name.view(), u"a<b>c\r");
    VARIANT_BOOL flag = VARIANT_FALSE;
    _xml_util::readBool(sheet.root.get(), u"Flag", &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // The flag is still true from the read before, so a text other than "true" has to set it to
    // false, not just leave it alone.
    _xml_util::readBool(sheet.root.get(), u"Other", &flag);
    EXPECT_EQ(flag, VARIANT_FALSE) << "only \"true\" is true";
}

TEST_F(XmlPersistFixture, XmlPersistMissingChildrenReadAsNothing)
{
    const Sheet sheet(u"<R><Empty/><Bad>1x</Bad><Big>40000</Big></R>");
    // The variables in this test start with a value that is not the expected one, so the zero or
    // empty result shows that the read wrote to them.
    LONG number = 9;
    _xml_util::readLong(sheet.root.get(), u"Missing", &number);
    EXPECT_EQ(number, 0);
    _xml_util::readLong(sheet.root.get(), u"Empty", &number);
    EXPECT_EQ(number, 0);
    short small = 9;
    _xml_util::readShort(sheet.root.get(), u"Missing", &small);
    EXPECT_EQ(small, 0);
    SABstr text(u"was");
    _xml_util::readString(sheet.root.get(), u"Missing", &text);
    EXPECT_TRUE(text.empty());
    VARIANT_BOOL flag = VARIANT_TRUE;
    _xml_util::readBool(sheet.root.get(), u"Missing", &flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    ComVariant value(std::int32_t{5});
    _xml_util::readVariantElement(sheet.root.get(), u"Missing", value.receive(), nullptr,
                                  _xml_util::XmlContext(nullptr));
    EXPECT_EQ(value.type(), VT_EMPTY);
    // No element at all reads as a missing one.
    EXPECT_EQ(_xml_util::elementText(_xml_util::findChildElement(sheet.root.get(), u"Missing").get()).type(), VT_EMPTY);

    // Missing or empty content reads as zero, but content that is present and wrong raises: "1x"
    // is not a number, and 40000 is a number above the short limit of 32767.
    EXPECT_EQ(raisedBy([&] { _xml_util::readLong(sheet.root.get(), u"Bad", &number); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(raisedBy([&] { _xml_util::readShort(sheet.root.get(), u"Big", &small); }), DISP_E_OVERFLOW);
}

// Without a context (or with one that does not skip), empty things are written as empty elements
// (an empty text as an element holding an empty text node, which reads back as an empty text);
// flag 0x1 leaves them out but still writes false and zeros.
TEST_F(XmlPersistFixture, XmlPersistSkipEmptyFlag)
{
    // Runs the same writes with and without the flag and then reads both documents in the same
    // way: a left-out element and an empty one must give the same result.
    struct FlagCase {
        LONG flags;
        std::u16string_view xml;
    };
    const FlagCase cases[] = {
        {0, u"<R><Null></Null><Empty></Empty><Object/><No>false</No><Zero>0</Zero><Short>0</Short></R>"},
        {persistXmlSkipEmpty, u"<R><No>false</No><Zero>0</Zero><Short>0</Short></R>"},
    };
    for (const FlagCase& c : cases) {
        const ComPtr<CFakeContext> fake = newContext(c.flags);
        const _xml_util::XmlContext context(static_cast<ISPersistXmlContext*>(fake.get()));
        Sheet sheet;
        _xml_util::writeString(sheet.root.get(), u"Null", SABstr(), context);
        // A plain nullptr could stand for either form of the text argument; the cast picks the one
        // for a raw BSTR.
        _xml_util::writeString(sheet.root.get(), u"Empty", static_cast<BSTR>(nullptr), context);
        _xml_util::writeObjectElement(sheet.root.get(), u"Object", nullptr, context);
        _xml_util::writeBool(sheet.root.get(), u"No", VARIANT_FALSE);
        _xml_util::writeLong(sheet.root.get(), u"Zero", 0);
        _xml_util::writeShort(sheet.root.get(), u"Short", 0);
        EXPECT_EQ(sheet.xml(), c.xml);

        const Sheet again = sheet.reparsed();
        SABstr text(u"was");
        _xml_util::readString(again.root.get(), u"Empty", &text);
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(_xml_util::readObjectElement(again.root.get(), u"Object", nullptr, context));
    }
}

// ---- the version mark -------------------------------------------------------------------------

TEST_F(XmlPersistFixture, XmlPersistPreambleWritesTheVersionOnce)
{
    struct PreambleCase {
        const char* what;
        LONG flags;
        std::optional<std::u16string> kept;
        // The mark is left out in one case only: the flag says that the context holds a version,
        // and the version it reports is this one. With the flag set and another version held, the
        // mark is written and the context keeps its "1". Without the flag, the context is told "2"
        // whatever it held.
        bool writesVersion;
        std::optional<std::u16string> keptAfter;
    };
    const PreambleCase cases[] = {
        {"the context keeps this version", persistXmlHoldsVersion, u"2", false, u"2"},
        {"the same, in other letters", persistXmlHoldsVersion, u"2", false, u"2"},
        {"a context without a version", 0, std::nullopt, true, u"2"},
        {"a context that would keep one but has none", persistXmlHoldsVersion, u"", true, u"2"},
        {"a context not asked for its version", 0, u"1", true, u"2"},
        {"a context keeping another version", persistXmlHoldsVersion, u"1", true, u"1"},
    };
    for (const PreambleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ComPtr<CFakeContext> fake = newContext(c.flags);
        fake->version = c.kept;
        Sheet sheet;
        _xml_util::savePreamble(sheet.root.get(), _xml_util::XmlContext(static_cast<ISPersistXmlContext*>(fake.get())));
        EXPECT_EQ(sheet.xml(), c.writesVersion ? u"<R version=\"2\"/>" : u"<R/>");
        EXPECT_EQ(fake->version, c.keptAfter);
    }
    // A failing read of the kept version counts as none.
    const ComPtr<CFakeContext> failing = newContext(persistXmlHoldsVersion);
    failing->version = u"2";
    // The context still hands out a matching "2" along with the failure. That the mark is written
    // shows that the result code was checked, not just the text.
    failing->versionResult = E_FAIL;
    Sheet sheet;
    _xml_util::savePreamble(sheet.root.get(), _xml_util::XmlContext(static_cast<ISPersistXmlContext*>(failing.get())));
    EXPECT_EQ(sheet.xml(), u"<R version=\"2\"/>");

    Sheet alone;
    _xml_util::savePreamble(alone.root.get(), _xml_util::XmlContext(nullptr));
    EXPECT_EQ(alone.xml(), u"<R version=\"2\"/>");
    EXPECT_EQ(raisedBy([] { _xml_util::savePreamble(nullptr, _xml_util::XmlContext(nullptr)); }), E_INVALIDARG);
}

TEST_F(XmlPersistFixture, XmlPersistVersionOfAnElement)
{
    const Sheet marked(u"<R version=\"3\"/>");
    const Sheet unmarked(u"<R/>");
    EXPECT_EQ(_xml_util::elementVersion(marked.root.get(), _xml_util::XmlContext(nullptr)).view(), u"3");
    EXPECT_TRUE(_xml_util::elementVersion(unmarked.root.get(), _xml_util::XmlContext(nullptr)).isNull());

    const ComPtr<CFakeContext> empty = newContext();
    const _xml_util::XmlContext emptyContext(static_cast<ISPersistXmlContext*>(empty.get()));
    // The first call finds a version neither on the element nor in the context, so it answers with
    // the current one and tells it to the context. The second call gives the same answer.
    EXPECT_EQ(_xml_util::elementVersion(unmarked.root.get(), emptyContext).view(), u"2");
    EXPECT_EQ(empty->version, u"2") << "a context without a version is told one";
    EXPECT_EQ(_xml_util::elementVersion(unmarked.root.get(), emptyContext).view(), u"2");
    // A version on the element is used for that element alone: the context still holds "2"
    // afterwards.
    EXPECT_EQ(_xml_util::elementVersion(marked.root.get(), emptyContext).view(), u"3") << "the element's own wins";
    EXPECT_EQ(empty->version, u"2");
}

// ---- objects ----------------------------------------------------------------------------------

TEST_F(XmlPersistFixture, XmlPersistObjectsRoundTripWithoutAContext)
{
    const ComPtr<ISPersistXml> parent = newNode(u"Induk", 3);
    nodeOf(parent.get()).value = ComVariant(2.75);
    nodeOf(parent.get()).child = newNode(u"Anak", 4);
    const _xml_util::XmlContext none(nullptr);
    Sheet sheet;
    _xml_util::writeObject(sheet.root.get(), parent.get(), none);
    // Without a context nothing can remember that the version was written, so the child carries it
    // as well. The missing grandchild is written as an empty element.
    EXPECT_EQ(
        sheet.xml(),
        u"<R xsi:type=\"Tests.Node\" version=\"2\"><Name>Induk</Name><Count>3</Count>"
        u"<Value VariantType=\"Double\">2.75</Value><Child xsi:type=\"Tests.Node\" version=\"2\"><Name>Anak</Name>"
        u"<Count>4</Count><Value VariantType=\"Nothing\"></Value><Child/></Child></R>");

    // The two nodes made for the save have been counted already; the reset leaves only those that
    // the load makes.
    CTestNode::created = 0;
    const ComPtr<ISPersistXml> read = _xml_util::readObject(sheet.reparsed().root.get(), nullptr, none);
    ASSERT_TRUE(read);
    EXPECT_EQ(CTestNode::created, 2);
    EXPECT_EQ(nodeOf(read.get()).name.view(), u"Induk");
    EXPECT_EQ(nodeOf(read.get()).count, 3);
    EXPECT_TRUE(sameBits(nodeOf(read.get()).value.get(), ComVariant(2.75).get()));
    ASSERT_TRUE(nodeOf(read.get()).child);
    EXPECT_EQ(nodeOf(nodeOf(read.get()).child.get()).name.view(), u"Anak");
    EXPECT_FALSE(nodeOf(nodeOf(read.get()).child.get()).child);

    // An element without a class name is no object.
    EXPECT_FALSE(_xml_util::readObject(Sheet(u"<R/>").root.get(), nullptr, none));
    EXPECT_FALSE(_xml_util::readObject(nullptr, nullptr, none));
}

// One object held twice: written once with its content, then by number alone, and read back as one.
TEST_F(XmlPersistFixture, XmlPersistSharedObjectIsWrittenOnceAndReadAsOne)
{
    const ComPtr<ISPersistXml> shared = newNode(u"Bersama", 8);
    const ComPtr<ISPersistXml> parent = newNode(u"Induk", 1);
    nodeOf(parent.get()).child = shared;
    // A borrowed pointer in a bare VARIANT; copyFrom gives the node's value its own reference. The
    // node now holds the shared object twice, as its value and as its child.
    VARIANT held = typed(VT_UNKNOWN, 0);
    held.punkVal = shared.get();
    nodeOf(parent.get()).value.copyFrom(held);

    // Content numbers allow the second mention to be a reference, and the version flag limits the
    // mark to the root element.
    const ComPtr<CFakeContext> saving = newContext(persistXmlContentIds | persistXmlHoldsVersion);
    saving->numbersObjects = true;
    Sheet sheet;
    _xml_util::writeObject(sheet.root.get(), parent.get(),
                           _xml_util::XmlContext(static_cast<ISPersistXmlContext*>(saving.get())));
    // SaveXml writes Value before Child, so the content stands in Value under id 2. Child then
    // carries the same id with a content-id and has no children of its own.
    EXPECT_EQ(sheet.xml(),
              u"<R xsi:type=\"Tests.Node\" id=\"1\" version=\"2\"><Name>Induk</Name><Count>1</Count>"
              u"<Value VariantType=\"Object\" xsi:type=\"Tests.Node\" id=\"2\"><Name>Bersama</Name><Count>8</Count>"
              u"<Value VariantType=\"Nothing\"></Value><Child/></Value>"
              u"<Child xsi:type=\"Tests.Node\" id=\"2\" content-id=\"2\"/></R>");
    nodeOf(parent.get()).value.clear();

    CTestNode::created = 0;
    // No flags are set for loading: the numbers in the document are enough to lead back to the
    // shared object.
    const ComPtr<CFakeContext> loading = newContext();
    const ComPtr<ISPersistXml> read = _xml_util::readObject(
        sheet.reparsed().root.get(), nullptr, _xml_util::XmlContext(static_cast<ISPersistXmlContext*>(loading.get())));
    ASSERT_TRUE(read);
    EXPECT_EQ(CTestNode::created, 2) << "the parent and the shared object, once";
    const CTestNode& parentRead = nodeOf(read.get());
    ASSERT_EQ(parentRead.value.type(), VT_UNKNOWN);
    // The variant holds an IUnknown pointer and the child an ISPersistXml pointer. Both are
    // brought to the same interface before they are compared, as COM does not promise equal
    // addresses across interfaces.
    EXPECT_EQ(ComPtr<IUnknown>(parentRead.value.get().punkVal).as<ISPersistXml>(IID_ISPersistXml).get(),
              parentRead.child.get());
    EXPECT_EQ(nodeOf(parentRead.child.get()).name.view(), u"Bersama");
    EXPECT_EQ(nodeOf(parentRead.child.get()).loads, 1);
    // The parent under 1 and the shared node under 2.
    EXPECT_EQ(loading->objectsById.size(), 2u);
}

TEST_F(XmlPersistFixture, XmlPersistObjectKnownToTheContextIsNotReadAgain)
{
    const ComPtr<ISPersistXml> known = newNode(u"Known", 1);
    const ComPtr<CFakeContext> context = newContext();
    // The element below names a different text for the same id. That the object keeps "Known" and
    // counts no load shows that the content was passed over.
    context->objectsById[5] = ComPtr<IUnknown>(known.get());
    const Sheet byId(u"<R xsi:type=\"Tests.Node\" id=\"5\"><Name>Other</Name></R>");
    const _xml_util::XmlContext wrapped(static_cast<ISPersistXmlContext*>(context.get()));
    EXPECT_EQ(_xml_util::readObject(byId.root.get(), nullptr, wrapped).get(), known.get());
    EXPECT_EQ(nodeOf(known.get()).loads, 0);
    EXPECT_EQ(nodeOf(known.get()).name.view(), u"Known");

    // With the first map empty, id 9 is unknown, so the object can be reached only through its
    // content number.
    context->objectsById.clear();
    context->contentById[7] = ComPtr<IUnknown>(known.get());
    const Sheet byContent(u"<R xsi:type=\"Tests.Node\" id=\"9\" content-id=\"7\"/>");
    EXPECT_EQ(_xml_util::readObject(byContent.root.get(), nullptr, wrapped).get(), known.get());
    EXPECT_EQ(nodeOf(known.get()).loads, 0);
    context->contentById.clear();
}

// Options that are not a context are passed on, but nothing of a context is called or assumed.
TEST_F(XmlPersistFixture, XmlPersistOptionsThatAreNoContext)
{
    const ComPtr<IUnknown> options = plainObject();
    const _xml_util::XmlContext context(options.get());
    // The wrapper keeps the options even though they are not a context, so an object that is saved
    // or loaded still receives them.
    EXPECT_FALSE(context.present());
    EXPECT_EQ(context.options(), options.get());
    const ComPtr<ISPersistXml> parent = newNode(u"P", 1);
    nodeOf(parent.get()).child = newNode(u"C", 2);
    Sheet sheet;
    _xml_util::writeObject(sheet.root.get(), parent.get(), context);
    Sheet plain;
    _xml_util::writeObject(plain.root.get(), parent.get(), _xml_util::XmlContext(nullptr));
    // Equal to a save without any options, so these options changed nothing in the document.
    EXPECT_EQ(sheet.xml(), plain.xml()) << "a version on every element, no numbers";
    const ComPtr<ISPersistXml> read = _xml_util::readObject(sheet.reparsed().root.get(), nullptr, context);
    ASSERT_TRUE(read);
    EXPECT_EQ(nodeOf(nodeOf(read.get()).child.get()).count, 2);
}

TEST_F(XmlPersistFixture, XmlPersistCreatorsAreAskedFirst)
{
    // The version is one that this code does not write itself, so finding "7" in the creator's
    // list shows that it was taken from the element.
    const Sheet sheet(u"<R xsi:type=\"Tests.Node\" version=\"7\"><Count>4</Count></R>");
    const _xml_util::XmlContext none(nullptr);

    const ComPtr<CFakeCreator> maker = newCreator(CFakeCreator::Answer::make);
    const ComPtr<ISPersistXml> made = _xml_util::readObject(sheet.root.get(), maker.get(), none);
    ASSERT_TRUE(made);
    EXPECT_EQ(maker->types, std::vector<std::u16string>{u"Tests.Node"});
    EXPECT_EQ(maker->versions, std::vector<std::u16string>{u"7"});
    EXPECT_EQ(nodeOf(made.get()).count, 4);

    // A creator that does not make the type leaves it to the factory.
    const ComPtr<CFakeCreator> refusing = newCreator(CFakeCreator::Answer::refuse);
    // The refusing creator makes nothing, so a count of one means that the factory made the object
    // after the refusal.
    CTestNode::created = 0;
    EXPECT_TRUE(_xml_util::readObject(sheet.root.get(), refusing.get(), none));
    EXPECT_EQ(CTestNode::created, 1);
    EXPECT_EQ(refusing->types.size(), 1u);

    // Any other failure of the creator is the load's failure; nothing else makes the object.
    const ComPtr<CFakeCreator> failing = newCreator(CFakeCreator::Answer::fail);
    CTestNode::created = 0;
    EXPECT_EQ(raisedBy([&] { _xml_util::readObject(sheet.root.get(), failing.get(), none); }), E_ACCESSDENIED);
    EXPECT_EQ(CTestNode::created, 0);

    // Without one given, the context's creator is asked.
    const ComPtr<CFakeContext> context = newContext();
    context->creator = ComPtr<ISPersistXmlCreator>(maker.get());
    EXPECT_TRUE(_xml_util::readObject(sheet.root.get(), nullptr,
                                      _xml_util::XmlContext(static_cast<ISPersistXmlContext*>(context.get()))));
    // Two in all: one from the first load in this test, where the creator was passed directly, and
    // one from this load through the context.
    EXPECT_EQ(maker->types.size(), 2u);
    EXPECT_TRUE(context->called("GetCreator"));
    context->objectsById.clear();
    context->contentById.clear();
    context->creator = nullptr;
}

TEST_F(XmlPersistFixture, XmlPersistFactoryMakesOnlyAllowedClasses)
{
    ComPtr<ISPersistXml> object;
    _xml_util::createObject(u"tests.NODE", IID_ISPersistXml, object.putVoid());
    EXPECT_TRUE(object) << "names are compared without regard to case";

    CTestNode::created = 0;
    // Close misses as well as strangers: a registered name with a suffix is not a match, and
    // neither is an empty name.
    for (const char16_t* refused : {u"Tests.Other", u"Tests.Node.2", u"OmbrelReports.PageRequestContext", u""}) {
        // Starts as a non-null marker, never followed, to show that a refusal clears the out
        // pointer and does not leave what was there.
        void* made = reinterpret_cast<void*>(1);
        EXPECT_EQ(raisedBy([&] { _xml_util::createObject(refused, IID_ISPersistXml, &made); }),
                  CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(made, nullptr);
    }
    EXPECT_EQ(CTestNode::created, 0);
    void* made = nullptr;
    // A missing name is an invalid argument, whereas an empty one is just a name that is not on
    // the list.
    EXPECT_EQ(raisedBy([&] { _xml_util::createObject(nullptr, IID_ISPersistXml, &made); }), E_INVALIDARG);
    // An element naming a class off the list fails the load before anything is made.
    EXPECT_EQ(raisedBy([] {
                  _xml_util::readObject(Sheet(u"<R xsi:type=\"Tests.Other\"/>").root.get(), nullptr,
                                        _xml_util::XmlContext(nullptr));
              }),
              CLASS_E_CLASSNOTAVAILABLE);

    // Names are compared without regard to case here too, so a second entry that differs only in
    // case is turned down with false and not raised as an error.
    EXPECT_FALSE(_xml_util::registerXmlClass(u"TESTS.node", &CTestNode::create)) << "already registered";
    EXPECT_FALSE(_xml_util::registerXmlClass(u"", &CTestNode::create));
    {
        // The entry lasts as long as this object. The same call that succeeds inside the block is
        // refused after it.
        const _xml_util::XmlClassRegistration other(u"Tests.Other", &CTestNode::create);
        EXPECT_TRUE(other.registered());
        _xml_util::createObject(u"Tests.Other", IID_ISPersistXml, object.putVoid());
        EXPECT_TRUE(object);
    }
    EXPECT_EQ(raisedBy([&] { _xml_util::createObject(u"Tests.Other", IID_ISPersistXml, object.putVoid()); }),
              CLASS_E_CLASSNOTAVAILABLE)
        << "a registration ends with its scope";
    // The class is allowed, so the code comes from the object itself, which does not offer the
    // requested interface.
    EXPECT_EQ(raisedBy([&] { _xml_util::createObject(u"Tests.Node", IID_IXmlDomNode, object.putVoid()); }),
              E_NOINTERFACE);
}

// The three model names are made by class ID, in process; the prefix must be exact.
TEST_F(XmlPersistFixture, XmlPersistFactoryMakesTheModelClassesByClassId)
{
    constexpr CLSID connectionInfos = platform::com::guid("{09475D1E-7707-420D-8628-FC88CB5C77F1}");
    ComPtr<IUnknown> factory;
    // A factory for the test node stands in for the model class. The node counter then shows that
    // the object was made through the class table under this class ID.
    ASSERT_EQ(platform::com::ClassFactory<CTestNode>::Create(nullptr, IID_IUnknown, factory.putVoid()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(platform::com::registerClassObject(connectionInfos, factory, &cookie), S_OK);
    CTestNode::created = 0;
    ComPtr<ISPersistXml> object;
    _xml_util::createObject(u"OmbrelReports.connectioninfos", IID_ISPersistXml, object.putVoid());
    EXPECT_TRUE(object);
    EXPECT_EQ(CTestNode::created, 1);
    // Only the prefix is compared exactly: "connectioninfos" was accepted above in lower case, but
    // a prefix in lower case is refused.
    EXPECT_EQ(raisedBy([&] {
                  _xml_util::createObject(u"ombrelreports.ConnectionInfos", IID_ISPersistXml, object.putVoid());
              }),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(raisedBy([&] { _xml_util::createObject(u"ConnectionInfo", IID_ISPersistXml, object.putVoid()); }),
              CLASS_E_CLASSNOTAVAILABLE);
    // The class table does not end with the test, so the entry has to be taken out by hand;
    // otherwise the name would still lead to the test node in later tests.
    EXPECT_EQ(platform::com::revokeClassObject(cookie), S_OK);
}

// ---- bounds -----------------------------------------------------------------------------------

ComPtr<ISPersistXml> chainOf(int depth)
{
    ComPtr<ISPersistXml> top = newNode(u"0");
    ISPersistXml* last = top.get();
    for (int level = 1; level < depth; ++level) {
        nodeOf(last).child = newNode();
        last = nodeOf(last).child.get();
    }
    return top;
}

// Opens the levels from the outside in and closes them in reverse order. For 2 the result is R,
// Child, end of Child, end of R. The text is built directly because writing an object tree this
// deep is what the bound forbids.
std::u16string nestedText(int depth)
{
    std::u16string text;
    for (int level = 0; level < depth; ++level) {
        text += level == 0 ? u"<R xsi:type=\"Tests.Node\">" : u"<Child xsi:type=\"Tests.Node\">";
    }
    for (int level = depth - 1; level >= 0; --level) {
        text += level == 0 ? u"</R>" : u"</Child>";
    }
    return text;
}

TEST_F(XmlPersistFixture, XmlPersistNestingIsBounded)
{
    const _xml_util::XmlContext none(nullptr);
    Sheet deepest;
    // Exactly at the bound is still allowed; the next two checks use one level more and have to
    // fail.
    _xml_util::writeObject(deepest.root.get(), chainOf(_xml_util::maxNestingDepth).get(), none);
    EXPECT_TRUE(_xml_util::readObject(Sheet(nestedText(_xml_util::maxNestingDepth)).root.get(), nullptr, none));

    Sheet tooDeep;
    EXPECT_EQ(raisedBy([&] {
                  _xml_util::writeObject(tooDeep.root.get(), chainOf(_xml_util::maxNestingDepth + 1).get(), none);
              }),
              E_INVALIDARG);
    // Set once for the two loads that follow, so the limit checked below is twice the bound. A
    // load of 10000 levels that failed only at the end would far exceed it.
    CTestNode::created = 0;
    EXPECT_EQ(raisedBy([&] {
                  _xml_util::readObject(Sheet(nestedText(_xml_util::maxNestingDepth + 1)).root.get(), nullptr, none);
              }),
              E_INVALIDARG);
    EXPECT_EQ(raisedBy([&] { _xml_util::readObject(Sheet(nestedText(10000)).root.get(), nullptr, none); }),
              E_INVALIDARG);
    EXPECT_LE(CTestNode::created, 2 * _xml_util::maxNestingDepth) << "the load stops at the bound";

    // An object holding itself would nest for ever.
    const ComPtr<ISPersistXml> loop = newNode(u"loop");
    // The node now holds a reference to itself. It has to be cut below, or the node would never be
    // released.
    nodeOf(loop.get()).child = loop;
    Sheet looped;
    EXPECT_EQ(raisedBy([&] { _xml_util::writeObject(looped.root.get(), loop.get(), none); }), E_INVALIDARG);
    nodeOf(loop.get()).child = nullptr;

    // The bound is counted afresh for the next save.
    Sheet again;
    // Runs after saves that ended by an exception. If leaving them did not take back the levels
    // they had counted, even three levels could fail here.
    _xml_util::writeObject(again.root.get(), chainOf(3).get(), none);
}

// An "id" naming an object still being read is a cycle, not a reference.
TEST_F(XmlPersistFixture, XmlPersistIdCycleFails)
{
    const ComPtr<CFakeContext> context = newContext();
    // The child carries the number of the parent it stands in. The parent is not finished at that
    // moment, so it must not be handed out as a known object.
    const Sheet sheet(u"<R xsi:type=\"Tests.Node\" id=\"1\"><Child xsi:type=\"Tests.Node\" id=\"1\"/></R>");
    EXPECT_EQ(raisedBy([&] {
                  _xml_util::readObject(sheet.root.get(), nullptr,
                                        _xml_util::XmlContext(static_cast<ISPersistXmlContext*>(context.get())));
              }),
              E_INVALIDARG);
    context->objectsById.clear();
    context->contentById.clear();

    // A second, later reference to an object already read is fine.
    const ComPtr<CFakeContext> fresh = newContext();
    // LoadXml reads Value before Child, so the object numbered 2 is complete when Child names it
    // again, although neither element has any content.
    const Sheet twice(
        u"<R xsi:type=\"Tests.Node\" id=\"1\"><Value VariantType=\"Object\" xsi:type=\"Tests.Node\" "
        u"id=\"2\"/><Child xsi:type=\"Tests.Node\" id=\"2\"/></R>");
    const ComPtr<ISPersistXml> read = _xml_util::readObject(
        twice.root.get(), nullptr, _xml_util::XmlContext(static_cast<ISPersistXmlContext*>(fresh.get())));
    ASSERT_TRUE(read);
    EXPECT_EQ(nodeOf(read.get()).child.get(),
              ComPtr<IUnknown>(nodeOf(read.get()).value.get().punkVal).as<ISPersistXml>(IID_ISPersistXml).get());
    fresh->objectsById.clear();
    fresh->contentById.clear();
}

// ---- the context's shape ----------------------------------------------------------------------

// The slot of a virtual member in its interface (Itanium C++ ABI: the pointer holds 1 + its byte
// offset in the table).
template <typename Member>
std::size_t slotOf(Member member)
{
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    // Stops the build where pointers to members have another size, since the copy below would then
    // read the wrong bytes.
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation representation;
    // Copied byte by byte because the language has no cast from a pointer to member to an integer.
    std::memcpy(&representation, &member, sizeof representation);
    return (representation.pointer - 1) / sizeof(void*);
}

TEST(XmlPersistInterfaces, ContextOperationsStandInTheirNumberedSlots)
{
    // Operation n follows the three of IUnknown.
    constexpr std::size_t first = 3;
    // Callers reach an operation by its place in the table, so inserting, removing or moving one
    // shifts those behind it. Operation 1 stands in slot 3 and operation 24, GetVersion, in slot
    // 26. Checking both sides of the reserved runs catches a placeholder that was added or
    // dropped.
    EXPECT_EQ(slotOf(&ISPersistXmlContext::Reserved1), first + 0);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::GetObjectId), first + 1);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::GetObjectFromId), first + 2);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::AddObject), first + 3);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::Reserved16), first + 15);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::GetFlags), first + 16);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::GetCreator), first + 19);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::GetContentId), first + 20);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::GetObjectFromContentId), first + 21);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::SetContentObject), first + 22);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::GetVersion), first + 23);
    EXPECT_EQ(slotOf(&ISPersistXmlContext::SetVersion), first + 24);
    EXPECT_EQ(slotOf(&ISPersistXml::GetInterfaceIDs), first + 0);
    EXPECT_EQ(slotOf(&ISPersistXml::GetXmlFlag), first + 4);
    EXPECT_EQ(slotOf(&ISPersistXmlCreator::CreateObject), first + 0);
}

}  // namespace
