// The value-class families' shared test steps; see the header.
#include "tests/tolvark/valueobjects/ValueObjectTestSupport.h"

#include <algorithm>

#include "platform/com/Activation.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComBstr.h"
#include "platform/com/Dispatch.h"
#include "shared/lib/variantutil.h"
#include "shared/lib/xml_util.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/TolvarkClasses.h"

namespace valueobjecttest {

using platform::com::ComBstr;
using testsupport::callByName;

// Looks the CLSID up in the library's object map and calls that entry's creator directly. An
// unknown CLSID, or an entry with no creator, records a non-fatal failure and gives an empty
// pointer, so callers test the result before they use it.
ComPtr<IUnknown> createByClsid(const CLSID& clsid)
{
    const auto entries = tolvark::objectMapEntries();
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.registration.clsid == clsid; });
    ComPtr<IUnknown> object;
    if (entry == entries.end() || entry->create == nullptr) {
        ADD_FAILURE() << "no creator in the class table";
        return object;
    }
    EXPECT_EQ(entry->create(nullptr, IID_IUnknown, object.putVoid()), S_OK);
    return object;
}

void put(IUnknown* object, std::u16string_view name, const ComVariant& value)
{
    // A failed set is recorded without ending the test, so later checks then run against whatever
    // value the object still has.
    EXPECT_EQ(callByName(object, name, DISPATCH_PROPERTYPUT, {value}), S_OK) << narrow(name);
}

ComVariant get(IUnknown* object, std::u16string_view name)
{
    ComVariant value;
    EXPECT_EQ(callByName(object, name, DISPATCH_PROPERTYGET, {}, &value), S_OK) << narrow(name);
    return value;
}

// Gives a borrowed pointer: no reference is added, so it must not outlive whatever keeps the
// object alive, often the variant itself. Null covers both a value of another type and an object
// type that holds nothing.
IUnknown* objectIn(const ComVariant& value)
{
    if (value.type() == VT_DISPATCH) {
        return value.get().pdispVal;
    }
    return value.type() == VT_UNKNOWN ? value.get().punkVal : nullptr;
}

void expectEmptyText(const ComVariant& value)
{
    // The type is settled before bstrVal is read, because the variant's members share one union.
    ASSERT_EQ(value.type(), VT_BSTR);
    // By COM convention a null BSTR can stand for an empty string, so the pointer is checked by
    // itself before the text is compared.
    EXPECT_NE(value.get().bstrVal, nullptr) << "an empty text, not the null string";
    EXPECT_EQ(platform::com::bstrView(value.get().bstrVal), u"");
}

std::string narrow(std::u16string_view name)
{
    // Each UTF-16 unit becomes one char, so names come through unchanged as long as they are
    // ASCII.
    return std::string(name.begin(), name.end());
}

DISPID dispidOf(IDispatch* dispatch, std::u16string_view name)
{
    // GetIDsOfNames takes pointers to writable, null-terminated strings; a string_view promises
    // neither, hence the copy.
    std::u16string text(name);
    LPOLESTR names = text.data();
    // A lookup that writes nothing leaves DISPID_UNKNOWN, which then fails the caller's comparison
    // with the expected number.
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << narrow(name);
    return id;
}

void expectMadeAsItsClass(IUnknown* object, const IID& iid, std::u16string_view progId)
{
    ComPtr<IUnknown> typed;
    // The three interface checks are non-fatal, so one run reports each interface that is refused.
    EXPECT_EQ(object->QueryInterface(iid, typed.putVoid()), S_OK);
    ComPtr<IUnknown> persist;
    EXPECT_EQ(object->QueryInterface(IID_ISPersistXml, persist.putVoid()), S_OK);
    ComPtr<IUnknown> value;
    EXPECT_EQ(object->QueryInterface(IID_IPQXObject, value.putVoid()), S_OK);
    const ComVariant className = get(object, u"ClassName");
    ASSERT_EQ(className.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(className.get().bstrVal), progId);
}

ComPtr<IPQXObject> generic(const ComPtr<IUnknown>& object)
{
    // Callers use the result at once without testing it, so the object passed in must answer
    // IPQXObject.
    return object.as<IPQXObject>(IID_IPQXObject);
}

bool equals(const ComPtr<IUnknown>& a, const ComPtr<IUnknown>& b)
{
    // Neither answer: a comparison that leaves the result unwritten is caught whichever was expected.
    constexpr VARIANT_BOOL unwritten = 2;
    VARIANT_BOOL result = unwritten;
    EXPECT_EQ(generic(a)->Equals(generic(b).get(), &result), S_OK);
    EXPECT_NE(result, unwritten) << "no answer written";
    // Any nonzero answer counts as equal, not just VARIANT_TRUE (-1). The marker 2 is excluded, so
    // a missing answer reads as unequal as well as being reported.
    return result != VARIANT_FALSE && result != unwritten;
}

void expectChangedAloneComparesUnequal(const CLSID& clsid, std::u16string_view name, const ComVariant& value)
{
    ComPtr<IUnknown> plain = createByClsid(clsid);
    ComPtr<IUnknown> changed = createByClsid(clsid);
    ASSERT_TRUE(plain && changed);
    EXPECT_TRUE(equals(plain, changed)) << "two new objects";
    put(changed.get(), name, value);
    // Equals runs on the left object, so both directions are tried; a comparison that looks at one
    // side's properties alone could answer differently. The value passed in must differ from the
    // default, or these two lines fail.
    EXPECT_FALSE(equals(plain, changed));
    EXPECT_FALSE(equals(changed, plain));
    // Setting the same value on the other object shows that the value made the difference, not the
    // mere fact that a property was set.
    put(plain.get(), name, value);
    EXPECT_TRUE(equals(plain, changed)) << "the same value set on both";
}

namespace {
// Two readings of a property alike: the same type and value; objects alike when both are none or
// both are some (a getter may make its object on first use, a new one per object).
bool sameReading(const ComVariant& a, const ComVariant& b)
{
    // The branch is chosen by the first reading, yet each branch also compares the types, so an
    // object against a text gives false.
    if (a.type() == VT_DISPATCH || a.type() == VT_UNKNOWN) {
        return a.type() == b.type() && (objectIn(a) == nullptr) == (objectIn(b) == nullptr);
    }
    // For these two types the type is the whole value, so VariantEqual is not asked: null against
    // null is alike here, null against empty is not.
    if (a.type() == VT_EMPTY || a.type() == VT_NULL) {
        return a.type() == b.type();
    }
    return a.type() == b.type() && variantutil::VariantEqual(a.get(), b.get());
}
}  // namespace

void expectSetReadsBackAloneUnder(const CLSID& clsid, std::u16string_view name, const ComVariant& value,
                                  const std::vector<std::u16string_view>& names)
{
    // The plain object stays untouched and supplies the expected reading for the properties that
    // were not set.
    ComPtr<IUnknown> plain = createByClsid(clsid);
    ComPtr<IUnknown> changed = createByClsid(clsid);
    ASSERT_TRUE(plain && changed);
    put(changed.get(), name, value);
    for (std::u16string_view other : names) {
        SCOPED_TRACE("read as " + narrow(other));
        const ComVariant read = get(changed.get(), other);
        if (other == name) {
            // For an object the very pointer that was set must come back; sameReading would accept
            // any other object in its place.
            if (IUnknown* object = objectIn(value)) {
                EXPECT_EQ(objectIn(read), object) << "the object set";
            } else {
                EXPECT_TRUE(sameReading(read, value)) << "the value set";
            }
        } else {
            EXPECT_TRUE(sameReading(read, get(plain.get(), other))) << "untouched by the other property";
        }
    }
}

void expectClones(const ComPtr<IUnknown>& source, const IID& iid, const std::vector<std::u16string_view>& heldObjects)
{
    ASSERT_TRUE(source);
    for (const VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        ComPtr<IPQXObject> clone;
        ASSERT_EQ(generic(source)->Clone(deep, clone.put()), S_OK);
        ComPtr<IUnknown> copy = clone.as<IUnknown>(IID_IUnknown);
        // COM promises a stable identity for IUnknown pointers alone, so both sides are asked for
        // IUnknown before they are compared.
        EXPECT_NE(copy.get(), source.as<IUnknown>(IID_IUnknown).get());
        EXPECT_TRUE(equals(source, copy));
        EXPECT_TRUE(copy.as<IUnknown>(iid)) << "a clone of the same class";
        for (std::u16string_view name : heldObjects) {
            SCOPED_TRACE(narrow(name));
            const ComVariant own = get(source.get(), name);
            const ComVariant copied = get(copy.get(), name);
            // Checked first because null would satisfy the deep check against a held object, and
            // two nulls would satisfy the shallow one.
            ASSERT_NE(objectIn(copied), nullptr);
            if (deep) {
                EXPECT_NE(objectIn(copied), objectIn(own));
            } else {
                EXPECT_EQ(objectIn(copied), objectIn(own));
            }
        }
    }
}

ComPtr<IXmlDomElement> saved(const ComPtr<IUnknown>& object)
{
    ComPtr<IXmlDomElement> element = newDocumentElement(u"Saved");
    EXPECT_EQ(object.as<ISPersistXml>(IID_ISPersistXml)->SaveXml(element.get(), 0, nullptr), S_OK);
    return element;
}

ComPtr<IUnknown> loadedFrom(const CLSID& clsid, IXmlDomElement* element)
{
    ComPtr<IUnknown> object = createByClsid(clsid);
    if (object) {
        // A failed load is recorded and the object is still returned, so the caller's comparisons
        // can show what was left unloaded.
        EXPECT_EQ(object.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element, nullptr), S_OK);
    }
    return object;
}

std::u16string elementText(IXmlDomElement* parent, std::u16string_view name)
{
    const ComPtr<IXmlDomElement> child = _xml_util::findChildElement(parent, name);
    if (!child) {
        return u"(no element)";
    }
    const ComVariant value = _xml_util::elementText(child.get());
    return value.type() == VT_BSTR ? std::u16string(platform::com::bstrView(value.get().bstrVal)) : u"";
}

ComPtr<IUnknown> expectSavesAndLoadsBackEqual(const CLSID& clsid, const ComPtr<IUnknown>& source,
                                              const std::vector<std::u16string>& elements,
                                              const std::vector<std::u16string_view>& heldObjects)
{
    // The function returns a value, and the ASSERT macros work in void functions alone, so the
    // check is an expectation followed by a return.
    EXPECT_TRUE(source);
    if (!source) {
        return {};
    }
    ComPtr<IXmlDomElement> element = saved(source);
    // The comparison covers order as well as names, so two swapped elements fail.
    EXPECT_EQ(childNames(element.get()), elements);
    ComPtr<IUnknown> loaded = loadedFrom(clsid, element.get());
    EXPECT_TRUE(loaded);
    if (loaded) {
        EXPECT_TRUE(equals(source, loaded));
        EXPECT_TRUE(equals(loaded, source));
        // Holds only if the source was filled away from its defaults; a source left as new would
        // load correctly and still fail here.
        EXPECT_FALSE(equals(createByClsid(clsid), loaded)) << "the load did not leave the defaults";
        for (std::u16string_view name : heldObjects) {
            EXPECT_NE(objectIn(get(loaded.get(), name)), nullptr) << narrow(name);
        }
    }
    return loaded;
}

void expectEPointer(const std::function<HRESULT(IUnknown*)>& getNull, IUnknown* object, bool reported,
                    std::u16string_view unit)
{
    using namespace sa_error::test;
    // Clears the thread's error slot, so an error left by an earlier call is not taken for this
    // getter's.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(getNull(object), E_POINTER);
    ComPtr<IErrorInfo> error = takeThreadError();
    if (!reported) {
        EXPECT_FALSE(error) << "returned plainly";
        return;
    }
    ComPtr<IPQXResultInfo> result = resultOf(error.get());
    ASSERT_TRUE(result) << "reported";
    EXPECT_EQ(codeOf(*result), E_POINTER);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), unit);
}

void ValueObjectTest::SetUp()
{
    ErrorTest::SetUp();
    tolvark::registerXmlClasses();
}

void ValueObjectTest::TearDown()
{
    // Newest first, as a registration hides the older ones of its class.
    while (!registered_.empty()) {
        // The vector keeps registration order, so its back is the newest. A class already taken
        // away by revokeServerClass has been erased and is not revoked twice.
        platform::com::revokeClassObject(registered_.back().second);
        registered_.pop_back();
    }
    ErrorTest::TearDown();
}

void ValueObjectTest::registerServerClass(const CLSID& clsid)
{
    DWORD cookie = 0;
    EXPECT_EQ(platform::com::registerClassObject(clsid, testsupport::libraryClassObject(REPORTSERVER_LIBRARY, clsid),
                                                 &cookie),
              S_OK);
    registered_.emplace_back(clsid, cookie);
}

void ValueObjectTest::revokeServerClass(const CLSID& clsid)
{
    // Searching from the back finds the newest registration when a class was registered more than
    // once.
    const auto found = std::find_if(registered_.rbegin(), registered_.rend(),
                                    [&](const auto& registration) { return registration.first == clsid; });
    ASSERT_NE(found, registered_.rend()) << "not registered";
    platform::com::revokeClassObject(found->second);
    // erase needs a forward iterator, and a reverse iterator's base() lies one past its element.
    // With three entries and a match at index 1, found.base() is index 2 and next(found).base() is
    // index 1, the match itself.
    registered_.erase(std::next(found).base());
}

}  // namespace valueobjecttest
