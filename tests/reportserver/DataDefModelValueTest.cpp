// Tests of a parameter's values: the discrete and range value objects (plain values only, bound
// types, texts, equality) and the value collection holding plain values and value objects side by
// side: insert, remove, clear, deep and shallow copies, equality and XML.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// The three bound types a range value accepts. The range test checks that the neighbours on both
// sides, -1 and 3, are refused.
constexpr LONG noBound = 0;
constexpr LONG exclusive = 1;
constexpr LONG inclusive = 2;

ComPtr<sa::IPQXDiscreteValue> discrete(const ComVariant& value)
{
    const auto made = create<sa::IPQXDiscreteValue>(CLSID_DiscreteValue);
    EXPECT_EQ(made->put_Value(value.get()), S_OK);
    return made;
}

// Each bound is followed by its type, so a call reads from left to right like the range it makes:
// 1, inclusive, 5, exclusive is shown as "[1 .. 5)".
ComPtr<sa::IPQXRangeValue> range(const ComVariant& begin, LONG lower, const ComVariant& end, LONG upper)
{
    const auto made = create<sa::IPQXRangeValue>(CLSID_RangeValue);
    EXPECT_EQ(made->put_BeginValue(begin.get()), S_OK);
    EXPECT_EQ(made->put_EndValue(end.get()), S_OK);
    EXPECT_EQ(made->put_LowerBoundType(lower), S_OK);
    EXPECT_EQ(made->put_UpperBoundType(upper), S_OK);
    return made;
}

// The object as a VARIANT argument (the caller's reference stays the caller's).
VARIANT objectArgument(IUnknown* object)
{
    // No reference is added, so the result must not be cleared and the object must outlive the
    // call it is passed to. A temporary such as discrete(...).get() is fine inside one statement,
    // because the temporary is destroyed only at the statement's end.
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UNKNOWN;
    value.punkVal = object;
    return value;
}

// The returned ComVariant owns what it received. If get_Item fails, the failure is recorded and
// the caller goes on with whatever the variant then holds, so tests that need an object check its
// type first.
ComVariant itemAt(sa::IPQXValues* values, LONG index)
{
    ComVariant value;
    EXPECT_EQ(values->get_Item(index, value.receive()), S_OK);
    return value;
}

// Adds an XML document to the base fixture for the save and load test. The base is set up first
// and torn down last, so the document never outlasts it.
class DataDefModelValueTest : public platform::reportserver::test::ModelStandInFixture,
                              protected platform::reportserver::test::ModelXmlDocument {
protected:
    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }
};

TEST_F(DataDefModelValueTest, ADiscreteValueHoldsAPlainValueAndComparesByTypeAndText)
{
    const auto value = discrete(ComVariant(std::int32_t{5}));
    ComVariant read;
    ASSERT_EQ(value->get_Value(read.receive()), S_OK);
    EXPECT_EQ(read.type(), VT_I4);
    EXPECT_EQ(read.get().lVal, 5);
    EXPECT_EQ(textOf(value.get()), u"5");
    EXPECT_TRUE(equal(value.get(), discrete(ComVariant(std::int32_t{5})).get()));
    EXPECT_FALSE(equal(value.get(), discrete(ComVariant(u"5")).get())) << "another type is another value";
    EXPECT_FALSE(equal(value.get(), discrete(ComVariant(std::int32_t{6})).get()));

    // A model field is a valid COM object but not a plain value. The value has to refuse it before
    // touching what it holds, which is why the text is read again below.
    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_EQ(value->put_Value(objectArgument(field.get())), E_INVALIDARG);
    EXPECT_EQ(textOf(value.get()), u"5") << "a refused value changes nothing";
    const auto copy = cloneOf(value.get(), true);
    EXPECT_TRUE(equal(copy.get(), value.get()));
}

TEST_F(DataDefModelValueTest, ARangeValueShowsEachBoundByItsTypeAndComparesAllFourParts)
{
    struct RangeRow {
        LONG lower;
        LONG upper;
        const char16_t* text;
    };
    // An inclusive bound is written with a square bracket and an exclusive one with a round
    // bracket. With noBound both the bracket and the number disappear, although the value is still
    // stored: begin is 1 in every row, yet ".. 5]" does not show it.
    const RangeRow rows[] = {
        {inclusive, inclusive, u"[1 .. 5]"}, {exclusive, inclusive, u"(1 .. 5]"}, {inclusive, exclusive, u"[1 .. 5)"},
        {noBound, inclusive, u".. 5]"},      {exclusive, noBound, u"(1 .."},      {noBound, noBound, u".."},
    };
    for (const RangeRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.lower << "/" << row.upper);
        const auto value = range(ComVariant(std::int32_t{1}), row.lower, ComVariant(std::int32_t{5}), row.upper);
        EXPECT_EQ(textOf(value.get()), row.text);
    }

    // Each of the four comparisons below changes one part of this range: begin, end, lower type,
    // upper type. An equality that forgot a part would fail exactly one of them.
    const auto base = range(ComVariant(std::int32_t{1}), inclusive, ComVariant(std::int32_t{5}), inclusive);
    EXPECT_TRUE(equal(base.get(), cloneOf(base.get(), true).get()));
    EXPECT_FALSE(
        equal(base.get(), range(ComVariant(std::int32_t{2}), inclusive, ComVariant(std::int32_t{5}), inclusive).get()));
    EXPECT_FALSE(
        equal(base.get(), range(ComVariant(std::int32_t{1}), inclusive, ComVariant(std::int32_t{6}), inclusive).get()));
    EXPECT_FALSE(
        equal(base.get(), range(ComVariant(std::int32_t{1}), exclusive, ComVariant(std::int32_t{5}), inclusive).get()));
    EXPECT_FALSE(
        equal(base.get(), range(ComVariant(std::int32_t{1}), inclusive, ComVariant(std::int32_t{5}), noBound).get()));

    const auto fresh = create<sa::IPQXRangeValue>(CLSID_RangeValue);
    LONG type = -1;
    ASSERT_EQ(fresh->get_LowerBoundType(&type), S_OK);
    EXPECT_EQ(type, noBound);
    // Both setters are tried with the numbers just outside 0 to 2. The upper type is read
    // afterwards to show that the refused calls left it at noBound.
    for (const LONG bad : {LONG{-1}, LONG{3}}) {
        EXPECT_EQ(fresh->put_LowerBoundType(bad), E_INVALIDARG);
        EXPECT_EQ(fresh->put_UpperBoundType(bad), E_INVALIDARG);
    }
    ASSERT_EQ(fresh->get_UpperBoundType(&type), S_OK);
    EXPECT_EQ(type, noBound);
    // A range value is accepted as an entry of a value list, but not as a bound of another range:
    // bounds take plain values only.
    EXPECT_EQ(fresh->put_BeginValue(objectArgument(base.get())), E_INVALIDARG);
}

TEST_F(DataDefModelValueTest, AValueListHoldsPlainValuesAndValueObjectsAsTheObjectsGiven)
{
    const auto values = create<sa::IPQXValues>(CLSID_Values);
    const auto single = discrete(ComVariant(u"B 1234 XY"));
    const auto span = range(ComVariant(std::int32_t{1}), inclusive, ComVariant(std::int32_t{5}), exclusive);
    // The entries are mixed on purpose: a plain number, a discrete value and a range. The list's
    // text joins the text of each entry with "; ", so the range keeps its brackets inside it.
    ASSERT_EQ(values->Add(ComVariant(std::int32_t{7}).get()), S_OK);
    ASSERT_EQ(values->Add(objectArgument(single.get())), S_OK);
    ASSERT_EQ(values->Add(objectArgument(span.get())), S_OK);
    EXPECT_EQ(textOf(values.get()), u"7; B 1234 XY; [1 .. 5)");

    const ComVariant held = itemAt(values.get(), 2);
    // The object went in as VT_UNKNOWN and comes out as VT_DISPATCH. This has to be an ASSERT,
    // since the next line reads pdispVal, which is meaningful only for that type.
    ASSERT_EQ(held.type(), VT_DISPATCH);
    EXPECT_TRUE(sameObject(held.get().pdispVal, span.get())) << "a value object is handed out itself";

    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_EQ(values->Add(objectArgument(field.get())), E_INVALIDARG) << "an object that is no value";
    EXPECT_EQ(values->Add(objectArgument(nullptr)), E_INVALIDARG);
    LONG count = 0;
    // The count is read after the refused additions, so it also shows that neither the field nor
    // the null object left an entry behind.
    ASSERT_EQ(values->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
}

TEST_F(DataDefModelValueTest, InsertRemoveAndClearWorkByIndexAndRefuseABadOne)
{
    const auto values = create<sa::IPQXValues>(CLSID_Values);
    LONG at = -2;
    // On an empty list index -1 is accepted and the value lands at 0. The last argument reports
    // where the value went, so its start value -2 must be overwritten.
    ASSERT_EQ(values->Insert(ComVariant(std::int32_t{2}).get(), -1, &at), S_OK);
    EXPECT_EQ(at, 0);
    ASSERT_EQ(values->Insert(ComVariant(std::int32_t{1}).get(), 0, &at), S_OK);
    EXPECT_EQ(at, 0);
    // An index equal to the count is allowed and appends: the list holds 1 and 2 at this point, so
    // 3 goes in at index 2.
    ASSERT_EQ(values->Insert(ComVariant(std::int32_t{3}).get(), 2, &at), S_OK);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(textOf(values.get()), u"1; 2; 3");
    // With three values, index 4 is one beyond the append position. The reported position becomes
    // -1, so a caller cannot mistake the one from an earlier insert for a result.
    EXPECT_EQ(values->Insert(ComVariant(std::int32_t{9}).get(), 4, &at), DISP_E_BADINDEX);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(values->Insert(ComVariant(std::int32_t{9}).get(), -2, &at), DISP_E_BADINDEX);
    EXPECT_EQ(values->Insert(ComVariant(std::int32_t{9}).get(), 0, nullptr), E_POINTER);

    ASSERT_EQ(values->Remove(1), S_OK);
    EXPECT_EQ(textOf(values.get()), u"1; 3");
    // Two values are left, so index 2 is refused: Remove needs an existing entry, while Insert
    // also takes the index just past the end.
    EXPECT_EQ(values->Remove(2), DISP_E_BADINDEX);
    EXPECT_EQ(values->Reserve(-1), E_INVALIDARG);
    // Reserving room adds no entries, as the unchanged text on the next line shows.
    EXPECT_EQ(values->Reserve(100), S_OK);
    EXPECT_EQ(textOf(values.get()), u"1; 3");
    ASSERT_EQ(values->Clear(), S_OK);
    EXPECT_EQ(textOf(values.get()), u"(empty)");
}

TEST_F(DataDefModelValueTest, ADeepCopyClonesTheValueObjectsAndAShallowOneSharesThem)
{
    const auto values = create<sa::IPQXValues>(CLSID_Values);
    const auto single = discrete(ComVariant(std::int32_t{4}));
    ASSERT_EQ(values->Add(objectArgument(single.get())), S_OK);
    ASSERT_EQ(values->Add(ComVariant(u"plain").get()), S_OK);

    const auto deep = cloneOf(values.get(), true);
    const auto shallow = cloneOf(values.get(), false);
    // The variant from itemAt is a temporary that owns the object, so its pointer may be used only
    // within this one statement.
    EXPECT_FALSE(sameObject(itemAt(deep.get(), 0).get().pdispVal, single.get()));
    EXPECT_TRUE(sameObject(itemAt(shallow.get(), 0).get().pdispVal, single.get()));
    EXPECT_TRUE(equal(deep.get(), values.get()));

    // Changes the original value object from 4 to 8. The original list and the shallow copy both
    // refer to it and show 8, while the deep copy has its own object and still says 4.
    ASSERT_EQ(single->put_Value(ComVariant(std::int32_t{8}).get()), S_OK);
    EXPECT_FALSE(equal(deep.get(), values.get())) << "the deep copy kept the value as it was";
    EXPECT_TRUE(equal(shallow.get(), values.get()));
}

TEST_F(DataDefModelValueTest, APlainValueEqualsADiscreteValueOfTheSameValueButNoRange)
{
    const auto plain = create<sa::IPQXValues>(CLSID_Values);
    ASSERT_EQ(plain->Add(ComVariant(std::int32_t{4}).get()), S_OK);
    const auto object = create<sa::IPQXValues>(CLSID_Values);
    ASSERT_EQ(object->Add(objectArgument(discrete(ComVariant(std::int32_t{4})).get())), S_OK);
    // The number 4 and a discrete value object holding 4 count as the same entry, whichever list
    // is asked. Code that compares lists can therefore not conclude that equal lists hold the same
    // kinds of entries.
    EXPECT_TRUE(equal(plain.get(), object.get()));
    EXPECT_TRUE(equal(object.get(), plain.get()));

    const auto other = create<sa::IPQXValues>(CLSID_Values);
    ASSERT_EQ(other->Add(objectArgument(discrete(ComVariant(std::int32_t{5})).get())), S_OK);
    EXPECT_FALSE(equal(plain.get(), other.get()));

    // A range from 4 to 4 with both ends inclusive covers nothing but 4, and still equals neither
    // form of the single value: ranges are not reduced to what they cover.
    const auto ranged = create<sa::IPQXValues>(CLSID_Values);
    ASSERT_EQ(ranged->Add(objectArgument(
                  range(ComVariant(std::int32_t{4}), inclusive, ComVariant(std::int32_t{4}), inclusive).get())),
              S_OK);
    EXPECT_FALSE(equal(plain.get(), ranged.get()));
    EXPECT_FALSE(equal(object.get(), ranged.get()));
}

TEST_F(DataDefModelValueTest, ValueObjectsReadBackFromXmlAsObjectsOfTheirOwn)
{
    const auto values = create<sa::IPQXValues>(CLSID_Values);
    // One entry of each kind, with three different value types: a floating-point number, a text
    // and whole numbers. The load has to restore both the kind and the type, because the equality
    // check looks at both.
    ASSERT_EQ(values->Add(ComVariant(2.5).get()), S_OK);
    ASSERT_EQ(values->Add(objectArgument(discrete(ComVariant(u"Pagi")).get())), S_OK);
    ASSERT_EQ(values->Add(objectArgument(
                  range(ComVariant(std::int32_t{1}), exclusive, ComVariant(std::int32_t{9}), inclusive).get())),
              S_OK);
    save(values.get());
    const auto read = create<sa::IPQXValues>(CLSID_Values);
    // Loading has to replace the contents and not add to them: if "old" stayed, the list would
    // have four entries and the comparison would fail.
    ASSERT_EQ(read->Add(ComVariant(u"old").get()), S_OK);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), values.get()));
    EXPECT_EQ(textOf(read.get()), textOf(values.get()));
    // Index 2 is the range, the last entry added. Asking it for the range interface shows that a
    // real range object was built on loading, and not just a value with the same text.
    const ComVariant object = itemAt(read.get(), 2);
    ASSERT_EQ(object.type(), VT_DISPATCH);
    ComPtr<sa::IPQXRangeValue> asRange;
    EXPECT_EQ(object.get().pdispVal->QueryInterface(sa::IPQXRangeValue::iid, asRange.putVoid()), S_OK);
}

}  // namespace
