// Tests of the property bag as requests and controllers use it: made by its ProgID from the
// registered library, filled and read by name and by index, copied shallow and deep with model
// objects among its values, and reached late-bound.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::ModelStandInFixture;
using platform::reportserver::test::sameObject;
using testsupport::variantOf;

// Gives each test a new, empty bag. The put and get helpers come in pairs: the static ones take
// any bag, for copies and nested bags, and the others pass on bag_.
class PropertyBagTest : public ModelStandInFixture {
protected:
    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        bag_ = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use bag_
        // without checking it for null.
        ASSERT_TRUE(bag_);
    }
    void TearDown() override
    {
        // Released before the base TearDown, because the base fixture checks that every object was
        // freed and this reference would count as one still alive.
        bag_ = nullptr;
        ModelStandInFixture::TearDown();
    }

    // The key is a named local, so its BSTR stays valid for the whole call.
    static HRESULT put(sa::IPQXPropertyBag* bag, std::u16string_view name, const ComVariant& value)
    {
        const ComBstr key(name);
        return bag->put_Value(key.get(), value.get());
    }
    HRESULT put(std::u16string_view name, const ComVariant& value) { return put(bag_.get(), name, value); }

    // Checks the result code and returns the value whatever the code was, which is why some tests
    // call it with S_FALSE and drop the result: the code is all they want checked.
    static ComVariant get(sa::IPQXPropertyBag* bag, std::u16string_view name, HRESULT expected = S_OK)
    {
        const ComBstr key(name);
        ComVariant value;
        EXPECT_EQ(bag->get_Value(key.get(), value.receive()), expected);
        return value;
    }
    ComVariant get(std::u16string_view name, HRESULT expected = S_OK) { return get(bag_.get(), name, expected); }

    // The names in order.
    static std::vector<std::u16string> names(sa::IPQXPropertyBag* bag)
    {
        // Starts below zero, so if get_Count fails without writing it, the loop does not run and
        // the result is an empty list.
        LONG count = -1;
        EXPECT_EQ(bag->get_Count(&count), S_OK);
        std::vector<std::u16string> found;
        for (LONG i = 0; i < count; ++i) {
            ComBstr name;
            EXPECT_EQ(bag->get_Name(i, name.receive()), S_OK);
            found.push_back(name.toU16String());
        }
        return found;
    }

    // Converts the flag explicitly because VARIANT_TRUE is -1, not the 1 a C++ bool would become.
    // If the copy fails the pointer stays null, so callers assert on it before use.
    static ComPtr<sa::IPQXPropertyBag> copyOf(sa::IPQXPropertyBag* bag, bool deep)
    {
        ComPtr<sa::IPQXPropertyBag> copy;
        EXPECT_EQ(bag->Copy(deep ? VARIANT_TRUE : VARIANT_FALSE, copy.put()), S_OK);
        return copy;
    }

    ComPtr<sa::IPQXPropertyBag> bag_;
};

TEST_F(PropertyBagTest, IsMadeByItsProgIdAndAnswersItsInterfaces)
{
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"ReportServer.PropertyBag", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_PropertyBag);
    // Goes through IUnknown for each interface and compares identity, so an interface answered by
    // some separate object would fail even though QueryInterface succeeded.
    for (const IID& iid : {sa::IPQXPropertyBag::iid, IID_IDispatch, IID_ISupportErrorInfo}) {
        ComPtr<IUnknown> face;
        ASSERT_EQ(bag_->QueryInterface(iid, face.putVoid()), S_OK);
        EXPECT_TRUE(sameObject(face.get(), bag_.get()));
    }
    EXPECT_EQ(testsupport::query<ISupportErrorInfo>(bag_)->InterfaceSupportsErrorInfo(sa::IPQXPropertyBag::iid), S_OK);
}

TEST_F(PropertyBagTest, NamesAreFoundWithoutCase)
{
    struct Case {
        std::u16string put;
        std::u16string asked;
    };
    // Covers ASCII, accented letters and two cases that simple lower-casing misses. "Straße" has 6
    // characters and "STRASSE" 7, so comparing lengths first would already reject the pair. The
    // last Greek letter is asked for as final sigma, which must match the same capital as the
    // ordinary sigma earlier in the word.
    const Case cases[] = {
        {u"ReportName", u"reportname"}, {u"ReportName", u"REPORTNAME"},
        {u"Ärger", u"äRGER"},           {u"Straße", u"STRASSE"},  // full folding, not one character at a time
        {u"ΣΊΣΥΦΟΣ", u"σίσυφος"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asked.begin(), c.asked.end()));
        ASSERT_EQ(put(c.put, variantOf(LONG{7})), S_OK);
        const ComVariant value = get(c.asked);
        EXPECT_EQ(value.type(), VT_I4);
        EXPECT_EQ(value.get().lVal, 7);
        const ComBstr key(c.asked);
        // Removes by the asked spelling, so Remove is shown to fold names as get_Value does. It
        // also empties the bag, so the next case cannot find an entry left by this one.
        EXPECT_EQ(bag_->Remove(key.get()), S_OK);
        EXPECT_TRUE(names(bag_.get()).empty());
    }
    // A name that merely begins with the stored one, or is the beginning of it, must not match.
    ASSERT_EQ(put(u"Index", variantOf(LONG{1})), S_OK);
    get(u"Indexes", S_FALSE);
    get(u"Inde", S_FALSE);
}

TEST_F(PropertyBagTest, NamesKeepTheOrderFirstSetAndAPutAgainReplacesInPlace)
{
    ASSERT_EQ(put(u"SubreportOnly", testsupport::boolVariant(false)), S_OK);
    ASSERT_EQ(put(u"All", testsupport::boolVariant(true)), S_OK);
    ASSERT_EQ(put(u"ReportName", variantOf(u"Sales")), S_OK);
    // Matches "All" without case and changes the value's type as well, from a boolean to a string.
    // The put has to replace the whole VARIANT at index 1 and add no fourth entry.
    ASSERT_EQ(put(u"ALL", variantOf(u"every one")), S_OK);

    EXPECT_EQ(names(bag_.get()), (std::vector<std::u16string>{u"SubreportOnly", u"All", u"ReportName"}))
        << "the name keeps its place and its first spelling";
    ComVariant at;
    ASSERT_EQ(bag_->get_ValueAt(1, at.receive()), S_OK);
    EXPECT_EQ(at.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(at.get().bstrVal), u"every one");
    ASSERT_EQ(bag_->get_ValueAt(2, at.receive()), S_OK);
    EXPECT_EQ(platform::com::bstrView(at.get().bstrVal), u"Sales");
}

TEST_F(PropertyBagTest, AnAbsentNameGivesSFalseAndEmpty)
{
    ASSERT_EQ(put(u"ReportName", variantOf(u"Sales")), S_OK);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;  // what a caller's variable held before: overwritten, not read
    value.lVal = 99;
    const ComBstr missing(u"DataContext");
    // S_FALSE is a success code, so a caller testing with SUCCEEDED() sees no difference from a
    // value that was found. It has to compare with S_OK or look for VT_EMPTY.
    EXPECT_EQ(bag_->get_Value(missing.get(), &value), S_FALSE);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(bag_->get_Value(nullptr, &value), S_FALSE) << "a null name is the empty one, which no entry has";
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST_F(PropertyBagTest, RemoveTakesOutOneNameAndKeepsTheOrderOfTheRest)
{
    // Each name is stored as its own value, and "b" below then removes "B", so the lookup in
    // Remove ignores case too.
    for (const char16_t* name : {u"A", u"B", u"C"}) {
        ASSERT_EQ(put(name, variantOf(name)), S_OK);
    }
    const ComBstr b(u"b");
    EXPECT_EQ(bag_->Remove(b.get()), S_OK);
    EXPECT_EQ(names(bag_.get()), (std::vector<std::u16string>{u"A", u"C"}));
    // Removing a name that is already gone, or a null one, is no error: it gives S_FALSE and
    // leaves the bag as it was.
    EXPECT_EQ(bag_->Remove(b.get()), S_FALSE);
    EXPECT_EQ(bag_->Remove(nullptr), S_FALSE);
    get(u"B", S_FALSE);
    ASSERT_EQ(put(u"B", variantOf(u"again")), S_OK);
    EXPECT_EQ(names(bag_.get()), (std::vector<std::u16string>{u"A", u"C", u"B"})) << "a name set again goes last";
}

TEST_F(PropertyBagTest, BadIndexesNullOutsAndMissingNamesAreRefused)
{
    ASSERT_EQ(put(u"Only", variantOf(LONG{1})), S_OK);
    ComBstr name;
    ComVariant value;
    // With one entry, index 0 is the only valid one: -1 is below the range, 1 is the first past
    // its end, and 1000 is far outside. The out values are checked too, because a refused call
    // must leave them null or empty.
    for (const LONG index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(bag_->get_Name(index, name.receive()), DISP_E_BADINDEX);
        EXPECT_TRUE(name.isNull());
        EXPECT_EQ(bag_->get_ValueAt(index, value.receive()), DISP_E_BADINDEX);
        EXPECT_EQ(value.type(), VT_EMPTY);
    }
    EXPECT_EQ(bag_->get_Count(nullptr), E_POINTER);
    // Index 0 is valid here and for the value below, so E_POINTER can come from nothing but the
    // null out argument.
    EXPECT_EQ(bag_->get_Name(0, nullptr), E_POINTER);
    EXPECT_EQ(bag_->get_ValueAt(0, nullptr), E_POINTER);
    const ComBstr only(u"Only");
    EXPECT_EQ(bag_->get_Value(only.get(), nullptr), E_POINTER);
    EXPECT_EQ(bag_->Copy(VARIANT_TRUE, nullptr), E_POINTER);

    const ComBstr empty(u"");
    // Writing is stricter than reading: a null or empty name is refused on a put, while get_Value
    // and Remove answer a null name with S_FALSE. This refusal is what keeps an empty name out of
    // the bag, and the name list afterwards shows that neither put left a trace.
    EXPECT_EQ(bag_->put_Value(nullptr, variantOf(LONG{2}).get()), E_INVALIDARG);
    EXPECT_EQ(bag_->put_Value(empty.get(), variantOf(LONG{2}).get()), E_INVALIDARG);
    EXPECT_EQ(names(bag_.get()), (std::vector<std::u16string>{u"Only"}));
}

TEST_F(PropertyBagTest, AValueGivenByReferenceIsKeptAsTheValueItPointedAt)
{
    LONG callerVariable = 5;
    VARIANT reference;
    VariantInit(&reference);
    // The VARIANT carries the address of a local variable. The bag has to read through it during
    // the put: a kept pointer would give 6 at the end instead of 5, and would dangle once the
    // caller's variable was gone.
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &callerVariable;
    const ComBstr name(u"Index");
    ASSERT_EQ(bag_->put_Value(name.get(), reference), S_OK);
    callerVariable = 6;
    const ComVariant value = get(u"Index");
    EXPECT_EQ(value.type(), VT_I4);
    EXPECT_EQ(value.get().lVal, 5);
}

TEST_F(PropertyBagTest, AShallowCopySharesObjectsAndADeepOneClonesModelObjects)
{
    const auto path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(path->Add(variantOf(u"Region").get()), S_OK);
    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    const ComBstr fieldName(u"Orders.Amount");
    ASSERT_EQ(field->put_Name(fieldName.get()), S_OK);
    // An object of no model class, which the bag cannot clone. It shows what a deep copy does when
    // cloning is not possible.
    const auto sink = testsupport::makeObject<testsupport::RecordingSink, IDispatch>(IID_IDispatch);

    ASSERT_EQ(put(u"GroupPath", variantOf(path.get())), S_OK);
    VARIANT unknown;
    VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    // Built by hand so that the value is stored as VT_UNKNOWN, where variantOf on an interface
    // pointer gives VT_DISPATCH. The temporary ComPtr takes a reference of its own and detach
    // hands it to the VARIANT; attach then passes it to fieldAsUnknown, which releases it. The
    // reference held by field is untouched.
    unknown.punkVal = ComPtr<IUnknown>(field.get()).detach();
    ComVariant fieldAsUnknown;
    fieldAsUnknown.attach(&unknown);
    ASSERT_EQ(put(u"Field", fieldAsUnknown), S_OK);
    ASSERT_EQ(put(u"NoClone", variantOf(sink.get())), S_OK);
    ASSERT_EQ(put(u"ReportName", variantOf(u"Sales")), S_OK);

    const ComPtr<sa::IPQXPropertyBag> shallow = copyOf(bag_.get(), false);
    const ComPtr<sa::IPQXPropertyBag> deep = copyOf(bag_.get(), true);
    ASSERT_TRUE(shallow && deep);
    // What holds for both kinds of copy: a new bag, the same names in the same order, equal plain
    // values, and the object that cannot be cloned shared.
    for (sa::IPQXPropertyBag* copy : {shallow.get(), deep.get()}) {
        EXPECT_FALSE(sameObject(copy, bag_.get())) << "a copy is a new bag";
        EXPECT_EQ(names(copy), names(bag_.get()));
        EXPECT_EQ(platform::com::bstrView(get(copy, u"ReportName").get().bstrVal), u"Sales");
        // The value is VT_DISPATCH, but reading punkVal is sound: IDispatch derives from IUnknown
        // and the two pointers share the same place in the union.
        EXPECT_TRUE(sameObject(get(copy, u"NoClone").get().punkVal, sink.get()))
            << "an object that cannot be cloned is shared";
    }

    // A shallow copy takes the pointers as they are, so a later change to the path is seen through
    // both bags.
    EXPECT_TRUE(sameObject(get(shallow.get(), u"GroupPath").get().punkVal, path.get()));
    EXPECT_TRUE(sameObject(get(shallow.get(), u"Field").get().punkVal, field.get()));

    const ComVariant deepPath = get(deep.get(), u"GroupPath");
    ASSERT_EQ(deepPath.type(), VT_DISPATCH);
    EXPECT_FALSE(sameObject(deepPath.get().punkVal, path.get()));
    // The clone is queried for its interface and compared by content. Together with the identity
    // check before it, this shows a different object with equal levels.
    const auto clonedPath = testsupport::query<sa::IPQXGroupPath>(deepPath.get().punkVal);
    ASSERT_TRUE(clonedPath);
    EXPECT_TRUE(equal(clonedPath.get(), path.get()));
    const ComVariant deepField = get(deep.get(), u"Field");
    EXPECT_EQ(deepField.type(), VT_UNKNOWN) << "a value keeps the type it was put with";
    EXPECT_FALSE(sameObject(deepField.get().punkVal, field.get()));
    const auto clonedField = testsupport::query<sa::IPQXModelField>(deepField.get().punkVal);
    ASSERT_TRUE(clonedField);
    EXPECT_TRUE(equal(clonedField.get(), field.get()));

    // The copies go their own way afterwards.
    ASSERT_EQ(put(u"ReportName", variantOf(u"Changed")), S_OK);
    // Gives the original path a second level, so it reads Region/2 while the clone still reads
    // Region. Equality that held a few lines earlier must now fail, which proves the clone shares
    // no levels with its source.
    ASSERT_EQ(path->Add(variantOf(LONG{2}).get()), S_OK);
    EXPECT_EQ(platform::com::bstrView(get(deep.get(), u"ReportName").get().bstrVal), u"Sales");
    EXPECT_FALSE(equal(clonedPath.get(), path.get()));
}

TEST_F(PropertyBagTest, ADeepCopyCopiesNestedBagsAndEndsOnABagThatHoldsItself)
{
    const auto inner = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    const auto path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(put(inner.get(), u"GroupPath", variantOf(path.get())), S_OK);
    ASSERT_EQ(put(u"Attributes", variantOf(inner.get())), S_OK);
    // The bag now holds a reference to itself, so dropping bag_ alone would not free it. A deep
    // copy that followed this entry without remembering where it had been would not end.
    ASSERT_EQ(put(u"Self", variantOf(bag_.get())), S_OK);

    const ComPtr<sa::IPQXPropertyBag> deep = copyOf(bag_.get(), true);
    ASSERT_TRUE(deep);
    // get returns a temporary that keeps the object alive until the end of the full expression. By
    // then query has returned a pointer with its own reference, so innerCopy stays valid.
    const auto innerCopy = testsupport::query<sa::IPQXPropertyBag>(get(deep.get(), u"Attributes").get().punkVal);
    ASSERT_TRUE(innerCopy);
    EXPECT_FALSE(sameObject(innerCopy.get(), inner.get()));
    EXPECT_FALSE(sameObject(get(innerCopy.get(), u"GroupPath").get().punkVal, path.get()));
    // The copy's "Self" entry leads to the original bag, not to the copy, because the original was
    // still being copied when the entry was reached. A deep copy can therefore keep its source
    // alive.
    EXPECT_TRUE(sameObject(get(deep.get(), u"Self").get().punkVal, bag_.get()))
        << "the bag met again while it is copied is shared";

    // Break the cycles the test made, so the fixture sees every object freed.
    const ComBstr self(u"Self");
    EXPECT_EQ(bag_->Remove(self.get()), S_OK);
    EXPECT_EQ(deep->Remove(self.get()), S_OK);
}

TEST_F(PropertyBagTest, LateBoundClientsPutReadAndCopyByName)
{
    using testsupport::callByName;
    // Value is a property with a parameter: the name comes first and the new value last.
    ASSERT_EQ(callByName(bag_.get(), u"Value", DISPATCH_PROPERTYPUT, {variantOf(u"ReportName"), variantOf(u"Sales")}),
              S_OK);
    const auto path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    // The member name is given in lower case and the object is set by reference: the bag has to
    // find its members without case and accept PROPERTYPUTREF as well as PROPERTYPUT. The count of
    // 2 below shows that both puts arrived.
    ASSERT_EQ(
        callByName(bag_.get(), u"value", DISPATCH_PROPERTYPUTREF, {variantOf(u"GroupPath"), variantOf(path.get())}),
        S_OK);
    ComVariant count;
    ASSERT_EQ(callByName(bag_.get(), u"Count", DISPATCH_PROPERTYGET, {}, &count), S_OK);
    EXPECT_EQ(count.get().lVal, 2);
    ComVariant name;
    ASSERT_EQ(callByName(bag_.get(), u"Name", DISPATCH_PROPERTYGET, {variantOf(LONG{1})}, &name), S_OK);
    EXPECT_EQ(platform::com::bstrView(name.get().bstrVal), u"GroupPath");
    ComVariant value;
    ASSERT_EQ(callByName(bag_.get(), u"Value", DISPATCH_PROPERTYGET, {variantOf(u"reportname")}, &value), S_OK);
    EXPECT_EQ(platform::com::bstrView(value.get().bstrVal), u"Sales");

    ComVariant copy;
    // Passes true for a deep copy. The different GroupPath object found in the result shows that
    // the flag got through the late-bound call, since a shallow copy would share it.
    ASSERT_EQ(callByName(bag_.get(), u"Copy", DISPATCH_METHOD, {testsupport::boolVariant(true)}, &copy), S_OK);
    ASSERT_EQ(copy.type(), VT_DISPATCH);
    const auto copied = testsupport::query<sa::IPQXPropertyBag>(copy.get().pdispVal);
    ASSERT_TRUE(copied);
    EXPECT_FALSE(sameObject(get(copied.get(), u"GroupPath").get().punkVal, path.get()));
    ASSERT_EQ(callByName(bag_.get(), u"Remove", DISPATCH_METHOD, {variantOf(u"REPORTNAME")}), S_OK);
    EXPECT_EQ(names(bag_.get()), (std::vector<std::u16string>{u"GroupPath"}));
}

TEST_F(PropertyBagTest, ItsTextNamesEveryValueInOrder)
{
    ComVariant text;
    ASSERT_EQ(testsupport::callByName(bag_.get(), u"Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    EXPECT_EQ(platform::com::bstrView(text.get().bstrVal), u"(empty)");

    const auto path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(path->Add(variantOf(u"Region").get()), S_OK);
    ASSERT_EQ(path->Add(variantOf(LONG{2}).get()), S_OK);
    const auto sink = testsupport::makeObject<testsupport::RecordingSink, IDispatch>(IID_IDispatch);
    ASSERT_EQ(put(u"ReportName", variantOf(u"Sales")), S_OK);
    ASSERT_EQ(put(u"Index", variantOf(LONG{-1})), S_OK);
    ASSERT_EQ(put(u"All", testsupport::boolVariant(true)), S_OK);
    ASSERT_EQ(put(u"GroupPath", variantOf(path.get())), S_OK);
    ASSERT_EQ(put(u"Sink", variantOf(sink.get())), S_OK);
    // The cast picks the interface overload and gives a typed null pointer. It is a value the bag
    // keeps under its name, unlike an absent name.
    ASSERT_EQ(put(u"Nothing", variantOf(static_cast<IUnknown*>(nullptr))), S_OK);
    ASSERT_EQ(testsupport::callByName(bag_.get(), u"Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    // Strings are quoted, numbers and booleans are bare, and objects stand in parentheses: the
    // path by its own text, an object without one as (object), a null one as (nothing). Entries
    // follow the order in which they were put, joined by "; ".
    EXPECT_EQ(platform::com::bstrView(text.get().bstrVal),
              u"ReportName=\"Sales\"; Index=-1; All=True; GroupPath=(Region/2); Sink=(object); Nothing=(nothing)");
}

// A bag that holds itself, or two that hold each other: the text ends, written "..." where the
// bag is met again.
TEST_F(PropertyBagTest, TheTextOfABagThatHoldsItselfEnds)
{
    // Makes two cycles at once: one directly through "Self", the other through the second bag and
    // its "Back" entry.
    const auto other = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    ASSERT_EQ(put(u"Self", variantOf(bag_.get())), S_OK);
    ASSERT_EQ(put(u"Other", variantOf(other.get())), S_OK);
    ASSERT_EQ(put(other.get(), u"Back", variantOf(bag_.get())), S_OK);
    ComVariant text;
    ASSERT_EQ(testsupport::callByName(bag_.get(), u"Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    // Bag_ counts as being written from the start, so "Self" becomes "..." at once. "Other" is new
    // and is opened, and its "Back" entry meets bag_ again one level down, giving "..." there too.
    EXPECT_EQ(platform::com::bstrView(text.get().bstrVal), u"Self=(...); Other=(Back=(...))");

    const ComBstr self(u"Self");
    const ComBstr back(u"Back");
    // Removing these two entries breaks both cycles. "Other" can stay, because the second bag no
    // longer refers back.
    EXPECT_EQ(bag_->Remove(self.get()), S_OK);
    EXPECT_EQ(other->Remove(back.get()), S_OK);
}

// Bags that each hold all the others, in a fixture that makes them and breaks their cycles after
// (so the fixture sees every object freed).
class PropertyBagWebTest : public PropertyBagTest {
protected:
    // Entry names by position: 0 gives "Ba", 1 gives "Bb", and 11 gives "Bl". Setting up, copying
    // and tearing down a web all use this one rule, so an entry's name tells which bag it was put
    // for.
    static std::u16string name(int i) { return u"B" + std::u16string(1, static_cast<char16_t>(u'a' + i)); }

    // Makes all the bags first, because each bag must be able to refer to those that come after
    // it. Then bag i gets an entry for every bag j, itself included, always in the order of j. A
    // web of 4 has 16 entries, one of 12 has 144.
    std::vector<ComPtr<sa::IPQXPropertyBag>> web(int count)
    {
        std::vector<ComPtr<sa::IPQXPropertyBag>> bags;
        for (int i = 0; i < count; ++i) {
            bags.push_back(create<sa::IPQXPropertyBag>(CLSID_PropertyBag));
            EXPECT_TRUE(bags.back());
        }
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j) {
                EXPECT_EQ(put(bags[i].get(), name(j), variantOf(bags[j].get())), S_OK);
            }
        }
        // The bags keep one another alive, so dropping the returned vector would free none of
        // them. This record lets TearDown reach them and break the cycles.
        made_.push_back(bags);
        return bags;
    }

    // A deep copy of a web: the copies its first bag holds, in order.
    std::vector<ComPtr<sa::IPQXPropertyBag>> copiedWeb(const std::vector<ComPtr<sa::IPQXPropertyBag>>& bags)
    {
        const ComPtr<sa::IPQXPropertyBag> deep = copyOf(bags[0].get(), true);
        EXPECT_TRUE(deep);
        // The first element is the deep copy itself. The others are taken from its entries
        // starting at 1, because its entry 0 leads back to the original first bag, which was still
        // being copied when it was met.
        std::vector<ComPtr<sa::IPQXPropertyBag>> copies{deep};
        for (std::size_t j = 1; deep && j < bags.size(); ++j) {
            copies.push_back(
                testsupport::query<sa::IPQXPropertyBag>(get(deep.get(), name(static_cast<int>(j))).get().punkVal));
        }
        // The copies hold one another and some of the originals too, so they need the same
        // breaking up as the web they came from.
        made_.push_back(copies);
        return copies;
    }

    // Takes every web entry out of every recorded bag before the base TearDown looks for objects
    // still alive. The results are ignored because an entry may already be missing, and null
    // pointers left by a failed creation or query are skipped. Made_ holds a reference to each bag
    // meanwhile, so a removal cannot free a bag that is still to be visited.
    void TearDown() override
    {
        for (const auto& bags : made_) {
            for (const auto& bag : bags) {
                for (std::size_t j = 0; bag && j < bags.size(); ++j) {
                    const ComBstr key(name(static_cast<int>(j)));
                    bag->Remove(key.get());
                }
            }
        }
        // Releases the last references the fixture holds to these bags, now that no web entry
        // keeps them alive.
        made_.clear();
        PropertyBagTest::TearDown();
    }

private:
    // One inner vector per web or copied web. TearDown works out the entry names from a vector's
    // size, so bags of different webs must not be mixed in one.
    std::vector<std::vector<ComPtr<sa::IPQXPropertyBag>>> made_;
};

// A deep copy copies each bag once, however many bags hold it: the copy of the third bag that the
// first bag's copy holds is the one the second bag's copy holds (copying every path anew would
// take factorial time and memory).
TEST_F(PropertyBagWebTest, EachBagOfADeepCopyIsCopiedOnce)
{
    const auto bags = web(4);
    const auto copies = copiedWeb(bags);
    ASSERT_EQ(copies.size(), bags.size());
    // Copying goes in depth: bag 0 leads to bag 1, that to bag 2, and that to bag 3. With four
    // bags the inner loop compares the pairs (1,2), (1,3) and (2,3); for the last bag only the
    // check against its original applies.
    for (std::size_t i = 1; i < copies.size(); ++i) {
        ASSERT_TRUE(copies[i]);
        EXPECT_FALSE(sameObject(copies[i].get(), bags[i].get())) << "a deep copy copies the bags it holds";
        // A bag still being copied where it is met again is shared there, so only the bags after
        // bag i are copies inside its copy.
        for (int j = static_cast<int>(i) + 1; j < 4; ++j) {
            ASSERT_TRUE(sameObject(get(copies[i].get(), name(j)).get().punkVal, copies[j].get()))
                << "bag " << j << " copied again inside the copy of bag " << i;
        }
    }
}

// Each bag is written once in a text: a bag met again, whether it holds the bag being written or
// is only held by a second bag, is written "..." there.
TEST_F(PropertyBagWebTest, EachBagIsWrittenOnceInAText)
{
    const auto bags = web(3);
    ComVariant text;
    ASSERT_EQ(testsupport::callByName(bags[0].get(), u"Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    // Ba is open from the start, so its own entry is "...". Bb is opened inside it, and Bc inside
    // Bb, where all three names are already known. Back in Ba, Bc is no longer open but has been
    // written, so it is "..." as well.
    EXPECT_EQ(platform::com::bstrView(text.get().bstrVal),
              u"Ba=(...); Bb=(Ba=(...); Bb=(...); Bc=(Ba=(...); Bb=(...); Bc=(...))); Bc=(...)");
}

// A dozen bags that each hold all the others (every path anew: hours and gigabytes) are compared,
// copied and written each bag or pair once, and a difference deep down is still found.
TEST_F(PropertyBagWebTest, ADozenBagsThatHoldOneAnotherAreComparedAndCopied)
{
    constexpr int count = 12;
    const auto bags = web(count);
    // A second web built separately with the same names and order. It shares no bag with the
    // first, so Equals has to compare by content and cannot stop at identity.
    const auto twins = web(count);
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_EQ(bags[0]->Equals(twins[0].get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    // The copied web is a mixture: inside the copy of a later bag, the entries for earlier bags
    // lead to the originals. The comparison must find such a web equal too.
    const auto copies = copiedWeb(bags);
    EXPECT_EQ(bags[0]->Equals(copies[0].get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);

    ComVariant text;
    ASSERT_EQ(testsupport::callByName(bags[0].get(), u"Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    // Each of the twelve written once, with its twelve names.
    EXPECT_LT(platform::com::bstrView(text.get().bstrVal).size(), std::size_t{count * count * 12});

    // Changes only the last twin, so the two first bags still have the same names and the
    // difference lies in a bag they hold. Treating a pair met again as equal keeps the comparison
    // short, but must not hide a mismatch found in that pair elsewhere.
    ASSERT_EQ(put(twins[count - 1].get(), u"Extra", variantOf(LONG{1})), S_OK);
    EXPECT_EQ(bags[0]->Equals(twins[0].get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE) << "a difference deep down is still found";
}

}  // namespace
