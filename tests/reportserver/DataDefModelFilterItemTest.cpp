// Tests of the items of a data definition's filters: a field range written as selection-formula
// text for each operation and kind of value, an operator, a bracketed list of items; what takes
// part in their comparison, and clones that clone the field, the values and the listed items.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/OleDate.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "tests/reportserver/DataDefModelTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::databaseField;
using platform::reportserver::test::equal;
using platform::reportserver::test::expectCopied;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// Builds filter items as COM objects, then checks the formula text they produce, their equality
// and their clones. range(), operatorItem() and list() make the three kinds, and asItem() gives
// the common item interface that lists hold and that cloning and copying go through. A field range
// keeps its operands in a value collection and a list keeps its items in an item collection. Both
// collections are reached through a getter and changed in place, so the tests use object identity
// to tell whether a clone shares them. A list's text and equality are built from those of its
// items.
class DataDefModelFilterItemTest : public platform::reportserver::test::ModelStandInFixture {};

// An OLE date is a plain double, so it is wrapped in AsDate to make the variant a date and not a
// number. The time defaults to midnight, which matters to the text: a value at midnight is written
// as a Date, one with a time as a DateTime.
ComVariant dateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    DATE date = 0;
    EXPECT_TRUE(platform::com::dateFromCalendar({year, month, day, hour, minute, second, 0}, &date));
    return ComVariant(platform::com::AsDate{date});
}

// Adds the values to the collection a new item already holds instead of putting one of its own, so
// it depends on that collection not being null. Values keep the order given, which is also the
// order in which they are written and compared.
ComPtr<sa::IPQXFieldRangeFilterItem> range(sa::IPQXField* field, LONG operation, const std::vector<ComVariant>& values)
{
    auto item = create<sa::IPQXFieldRangeFilterItem>(CLSID_FieldRangeFilterItem);
    EXPECT_EQ(item->put_RangeField(field), S_OK);
    EXPECT_EQ(item->put_Operation(operation), S_OK);
    ComPtr<sa::IPQXValues> held;
    EXPECT_EQ(item->get_Values(held.put()), S_OK);
    for (const ComVariant& value : values) {
        EXPECT_EQ(held->Add(value.get()), S_OK);
    }
    return item;
}

// Makes the field from its name. The temporary field is released when the statement ends, so the
// item must hold its own reference to it.
ComPtr<sa::IPQXFieldRangeFilterItem> range(std::u16string_view fieldName, LONG operation,
                                           const std::vector<ComVariant>& values)
{
    return range(databaseField(fieldName).get(), operation, values);
}

// Returns the common item interface instead of the operator one, because that is what lists take.
// A test that needs the operator's own members has to query for them.
ComPtr<sa::IPQXFilterItem> operatorItem(std::u16string_view text)
{
    const auto item = create<sa::IPQXOperatorFilterItem>(CLSID_OperatorFilterItem);
    EXPECT_EQ(item->put_Operator(ComBstr(text).get()), S_OK);
    return item.as<sa::IPQXFilterItem>(sa::IPQXFilterItem::iid);
}

// Gets the common item interface of a range or list, so that they can be put in a list, cloned or
// compared with another kind of item.
ComPtr<sa::IPQXFilterItem> asItem(IUnknown* object)
{
    ComPtr<sa::IPQXFilterItem> item;
    EXPECT_EQ(object->QueryInterface(sa::IPQXFilterItem::iid, item.putVoid()), S_OK);
    return item;
}

// Inserting at -1 appends, so the list keeps the order of the vector. The call also reports a
// position, which is not looked at here.
ComPtr<sa::IPQXFieldRangeListFilterItem> list(const std::vector<ComPtr<sa::IPQXFilterItem>>& items)
{
    auto made = create<sa::IPQXFieldRangeListFilterItem>(CLSID_FieldRangeListFilterItem);
    ComPtr<sa::IPQXFilterItems> held;
    EXPECT_EQ(made->get_Items(held.put()), S_OK);
    for (const auto& item : items) {
        LONG at = -2;
        EXPECT_EQ(held->Insert(item.get(), -1, &at), S_OK);
    }
    return made;
}

// Hands out the item's own collection, not a copy. Adding through the result changes the item, and
// comparing two results shows whether two items share one collection.
ComPtr<sa::IPQXValues> valuesOf(sa::IPQXFieldRangeFilterItem* item)
{
    ComPtr<sa::IPQXValues> values;
    EXPECT_EQ(item->get_Values(values.put()), S_OK);
    return values;
}

// Gives each operation number the count of values it is meant for and compares the whole text,
// spaces and brackets included.
TEST_F(DataDefModelFilterItemTest, AFieldRangeIsWrittenAsTheSelectionFormulaWritesItsOperation)
{
    struct Case {
        LONG operation;
        std::vector<ComVariant> values;
        const char16_t* text;
    };
    // Most negative forms wrap the positive one: 7 with 1 and 9 gives {T.F} in 1 to 9, and 8 puts
    // not ( ) around it. Square brackets follow the operation, not the number of values, so 10
    // with a single value still writes [1] while 18 writes its value bare. Row 5 uses a value too
    // large for 32 bits. Numbers without a form, 25 and -1, are written out with whatever values
    // they have, separated by commas.
    const Case cases[] = {
        {0, {}, u"{T.F} is any value"},
        {1, {ComVariant(5)}, u"{T.F} = 5"},
        {2, {ComVariant(5)}, u"{T.F} <> 5"},
        {3, {ComVariant(2.5)}, u"{T.F} < 2.5"},
        {4, {ComVariant(-3)}, u"{T.F} <= -3"},
        {5, {ComVariant(std::int64_t{10000000000})}, u"{T.F} > 10000000000"},
        {6, {ComVariant(0)}, u"{T.F} >= 0"},
        {7, {ComVariant(1), ComVariant(9)}, u"{T.F} in 1 to 9"},
        {8, {ComVariant(1), ComVariant(9)}, u"not ({T.F} in 1 to 9)"},
        {9, {ComVariant(1), ComVariant(2), ComVariant(3)}, u"{T.F} in [1, 2, 3]"},
        {10, {ComVariant(1)}, u"not ({T.F} in [1])"},
        {11, {}, u"{T.F} is null"},
        {12, {}, u"{T.F} is not null"},
        {13, {ComVariant(u"{?Periode}")}, u"{T.F} in {?Periode}"},
        {14, {ComVariant(u"{?Periode}")}, u"not ({T.F} in {?Periode})"},
        {15, {}, u"{T.F} = true"},
        {16, {}, u"{T.F} = false"},
        {17, {ComVariant(u"B 12")}, u"{T.F} startswith \"B 12\""},
        {18, {ComVariant(u"B")}, u"not ({T.F} startswith \"B\")"},
        {19, {ComVariant(u"B"), ComVariant(u"D")}, u"{T.F} startswith [\"B\", \"D\"]"},
        {20, {ComVariant(u"B")}, u"not ({T.F} startswith [\"B\"])"},
        {21, {ComVariant(u"PT*")}, u"{T.F} like \"PT*\""},
        {22, {ComVariant(u"PT*")}, u"not ({T.F} like \"PT*\")"},
        {23, {ComVariant(u"PT*"), ComVariant(u"CV*")}, u"{T.F} like [\"PT*\", \"CV*\"]"},
        {24, {ComVariant(u"PT*")}, u"not ({T.F} like [\"PT*\"])"},
        {25, {ComVariant(1), ComVariant(2)}, u"{T.F} operation 25 1, 2"},
        {-1, {}, u"{T.F} operation -1"},
    };
    // One field serves all rows, since writing the text does not change it.
    const auto field = databaseField(u"{T.F}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(textOf(range(field.get(), c.operation, c.values).get()), c.text);
    }
}

// Uses operation 1 throughout, so whatever follows the equals sign is the literal made from the
// value.
TEST_F(DataDefModelFilterItemTest, EachKindOfValueIsWrittenAsAFormulaLiteral)
{
    struct Case {
        const char* what;
        ComVariant value;
        const char16_t* text;
    };
    // Quotes inside a text are doubled, so Toko "Jaya" becomes "Toko ""Jaya""". Braces alone do
    // not make a parameter: {?Kode} is written bare because of its question mark, while {T.G} is
    // quoted like other text. An element such as {?Kode}[2] also counts as a parameter, and the
    // space before it is dropped. An empty text gives a pair of quotes, but an empty variant gives
    // null.
    const Case cases[] = {
        {"text", ComVariant(u"Semen"), u"{T.F} = \"Semen\""},
        {"text with a quote", ComVariant(u"Toko \"Jaya\""), u"{T.F} = \"Toko \"\"Jaya\"\"\""},
        {"empty text", ComVariant(u""), u"{T.F} = \"\""},
        {"parameter", ComVariant(u"{?Kode}"), u"{T.F} = {?Kode}"},
        {"parameter element", ComVariant(u" {?Kode}[2]"), u"{T.F} = {?Kode}[2]"},
        {"text in braces", ComVariant(u"{T.G}"), u"{T.F} = \"{T.G}\""},
        {"date", dateTime(2026, 12, 13), u"{T.F} = Date (2026,12,13)"},
        {"date and time", dateTime(2026, 12, 13, 7, 5, 9), u"{T.F} = DateTime (2026,12,13,7,5,9)"},
        {"true", ComVariant(true), u"{T.F} = true"},
        {"false", ComVariant(false), u"{T.F} = false"},
        {"fraction", ComVariant(1234.125), u"{T.F} = 1234.125"},
        {"empty", ComVariant(), u"{T.F} = null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textOf(range(u"{T.F}", 1, {c.value}).get()), c.text);
    }
}

// Two new items are made to show that they do not share one starting collection. If they did,
// values added to one filter would turn up in the other.
TEST_F(DataDefModelFilterItemTest, ANewFieldRangeHoldsAnEmptyValueCollectionOfItsOwn)
{
    const auto a = create<sa::IPQXFieldRangeFilterItem>(CLSID_FieldRangeFilterItem);
    const auto b = create<sa::IPQXFieldRangeFilterItem>(CLSID_FieldRangeFilterItem);
    const auto values = valuesOf(a.get());
    ASSERT_TRUE(values) << "never null for a new item";
    // Starts at -1, so a count of 0 must have been written by the getter.
    LONG count = -1;
    ASSERT_EQ(values->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(sameObject(values.get(), valuesOf(b.get()).get()));
    LONG operation = -1;
    ASSERT_EQ(a->get_Operation(&operation), S_OK);
    EXPECT_EQ(operation, 0);
    ComPtr<sa::IPQXField> field;
    ASSERT_EQ(a->get_RangeField(field.put()), S_OK);
    EXPECT_FALSE(field);
    // The leading space stays because the field's place is simply left empty. Writing an
    // unfinished item must give a text, not fail.
    EXPECT_EQ(textOf(a.get()), u" is any value") << "no field to name";

    // A null collection may be put, although a new item does not start with one. Operation 1 then
    // wants a value and finds neither collection nor field, and the text is just the equals sign
    // with its spaces.
    ASSERT_EQ(a->put_Values(nullptr), S_OK);
    ASSERT_EQ(a->put_Operation(1), S_OK);
    EXPECT_EQ(textOf(a.get()), u" = ") << "no values at all";
}

// Compares one reference range with variants that differ in a single respect. The first is built
// again from scratch, so equality cannot depend on shared objects.
TEST_F(DataDefModelFilterItemTest, AFieldRangeComparesItsFieldByNameItsOperationAndItsValues)
{
    using Make = std::function<ComPtr<sa::IPQXFieldRangeFilterItem>()>;
    struct Case {
        const char* what;
        Make make;
        bool equal;
    };
    // Values are compared by position: 1 and 9 differ from 9 and 1, which as bounds of a range do
    // not mean the same.
    const Case cases[] = {
        {"the same, built again",
         [] {
             return range(u"{T.F}", 7, {ComVariant(1), ComVariant(9)});
         },
         true},
        {"field name in other letters",
         [] {
             return range(u"{T.f}", 7, {ComVariant(1), ComVariant(9)});
         },
         true},
        {"another field",
         [] {
             return range(u"{T.G}", 7, {ComVariant(1), ComVariant(9)});
         },
         false},
        {"operation",
         [] {
             return range(u"{T.F}", 8, {ComVariant(1), ComVariant(9)});
         },
         false},
        {"a value",
         [] {
             return range(u"{T.F}", 7, {ComVariant(1), ComVariant(8)});
         },
         false},
        {"values in another order",
         [] {
             return range(u"{T.F}", 7, {ComVariant(9), ComVariant(1)});
         },
         false},
        {"one value fewer", [] { return range(u"{T.F}", 7, {ComVariant(1)}); }, false},
    };
    const auto reference = range(u"{T.F}", 7, {ComVariant(1), ComVariant(9)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto other = c.make();
        // Both directions matter most for the row with one value fewer. A comparison that walked
        // just the first item's values would find the shorter one equal to the longer one in one
        // direction.
        EXPECT_EQ(equal(reference.get(), other.get()), c.equal);
        EXPECT_EQ(equal(other.get(), reference.get()), c.equal);
    }
}

// First compares identity in both modes, then changes a deep clone to show that the source does
// not follow, and last copies onto existing items.
TEST_F(DataDefModelFilterItemTest, ADeepCloneOfAFieldRangeClonesItsFieldAndValuesAShallowOneSharesThem)
{
    const auto source = range(u"{T.F}", 9, {ComVariant(1), ComVariant(2)});
    const auto sourceItem = asItem(source.get());
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        const auto clone = cloneOf(sourceItem.get(), deep);
        const auto cloneRange = clone.as<sa::IPQXFieldRangeFilterItem>(sa::IPQXFieldRangeFilterItem::iid);
        ASSERT_TRUE(cloneRange) << "a clone keeps the kind";
        EXPECT_TRUE(equal(clone.get(), sourceItem.get()));
        // The values and the field are checked separately, because a clone could copy one and
        // still share the other.
        EXPECT_EQ(sameObject(valuesOf(cloneRange.get()).get(), valuesOf(source.get()).get()), !deep);
        ComPtr<sa::IPQXField> cloneField, sourceField;
        ASSERT_EQ(cloneRange->get_RangeField(cloneField.put()), S_OK);
        ASSERT_EQ(source->get_RangeField(sourceField.put()), S_OK);
        EXPECT_EQ(sameObject(cloneField.get(), sourceField.get()), !deep);
    }

    const auto deepClone = cloneOf(sourceItem.get(), true);
    const auto deepRange = deepClone.as<sa::IPQXFieldRangeFilterItem>(sa::IPQXFieldRangeFilterItem::iid);
    // Adds to the clone's collection in place. If that were shared, the source would read [1, 2,
    // 3] as well.
    ASSERT_EQ(valuesOf(deepRange.get())->Add(ComVariant(3).get()), S_OK);
    EXPECT_EQ(textOf(source.get()), u"{T.F} in [1, 2]") << "the clone's values are its own";
    EXPECT_EQ(textOf(deepRange.get()), u"{T.F} in [1, 2, 3]");

    // The target starts with another field, another operation and the value 7. The copy has to
    // replace its values, not add to them, or it would hold three values and differ from the
    // source.
    const auto target = asItem(range(u"{T.X}", 1, {ComVariant(7)}).get());
    ASSERT_EQ(sourceItem->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(target.get(), sourceItem.get()));
    // Both items offer the common interface, so the call itself is accepted. The mismatch comes
    // out while copying, when the target turns out not to offer the field-range interface.
    EXPECT_EQ(sourceItem->CopyTo(operatorItem(u"AND").get(), VARIANT_TRUE), E_NOINTERFACE)
        << "a copy goes only to an item of the same kind";
}

// Case counts here, unlike in field names: AND and and are different operators, though {T.F} and
// {T.f} are the same field.
TEST_F(DataDefModelFilterItemTest, AnOperatorIsItsTextAndComparesCaseSensitively)
{
    const auto andItem = operatorItem(u"AND");
    EXPECT_EQ(textOf(andItem.get()), u"AND");
    const auto operatorFace = andItem.as<sa::IPQXOperatorFilterItem>(sa::IPQXOperatorFilterItem::iid);
    ComBstr text;
    ASSERT_EQ(operatorFace->get_Operator(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"AND");
    EXPECT_TRUE(equal(andItem.get(), operatorItem(u"AND").get()));
    EXPECT_FALSE(equal(andItem.get(), operatorItem(u"and").get())) << "a filter's formula compares so too";
    EXPECT_FALSE(equal(andItem.get(), operatorItem(u"OR").get()));
    // Comparing with a field range must simply give unequal, whichever of the two is asked.
    EXPECT_FALSE(equal(andItem.get(), asItem(range(u"{T.F}", 0, {}).get()).get())) << "another kind of item";
    EXPECT_FALSE(equal(asItem(range(u"{T.F}", 0, {}).get()).get(), andItem.get()));
    const auto clone = cloneOf(andItem.get(), true);
    EXPECT_TRUE(equal(clone.get(), andItem.get()));
    EXPECT_FALSE(sameObject(clone.get(), andItem.get()));
}

// Item texts are joined with single spaces inside round brackets, so an empty list is just the
// brackets.
TEST_F(DataDefModelFilterItemTest, AListIsItsItemsTextsInBracketsAndComparesItsItemsInOrder)
{
    const auto empty = create<sa::IPQXFieldRangeListFilterItem>(CLSID_FieldRangeListFilterItem);
    ComPtr<sa::IPQXFilterItems> held;
    ASSERT_EQ(empty->get_Items(held.put()), S_OK);
    ASSERT_TRUE(held) << "never null";
    EXPECT_EQ(textOf(empty.get()), u"()");

    // Mixes both other kinds in one list. The operator is an item of its own between the two
    // ranges, and the list adds nothing but spaces and brackets.
    const auto made = list({asItem(range(u"{T.F}", 1, {ComVariant(5)}).get()), operatorItem(u"OR"),
                            asItem(range(u"{T.G}", 5, {ComVariant(2)}).get())});
    EXPECT_EQ(textOf(made.get()), u"({T.F} = 5 OR {T.G} > 2)");
    // Items are compared by their own rules. The first range names its field in other letters and
    // the lists are still equal, while the next check changes just the operator and must fail.
    EXPECT_TRUE(equal(made.get(), list({asItem(range(u"{t.f}", 1, {ComVariant(5)}).get()), operatorItem(u"OR"),
                                        asItem(range(u"{T.G}", 5, {ComVariant(2)}).get())})
                                      .get()));
    EXPECT_FALSE(equal(made.get(), list({asItem(range(u"{T.F}", 1, {ComVariant(5)}).get()), operatorItem(u"AND"),
                                         asItem(range(u"{T.G}", 5, {ComVariant(2)}).get())})
                                       .get()));
    // This list matches the first item of the longer one and then ends, so the number of items has
    // to count too.
    EXPECT_FALSE(equal(made.get(), list({asItem(range(u"{T.F}", 1, {ComVariant(5)}).get())}).get()));
    EXPECT_FALSE(equal(made.get(), empty.get()));
}

// Keeps a pointer to the source's first item, so that after cloning both the collection and the
// item inside it can be checked for identity.
TEST_F(DataDefModelFilterItemTest, ADeepCloneOfAListClonesTheCollectionAndEveryItemInIt)
{
    const auto first = asItem(range(u"{T.F}", 1, {ComVariant(5)}).get());
    const auto source = list({first, operatorItem(u"AND")});
    const auto sourceItem = asItem(source.get());
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        const auto clone = cloneOf(sourceItem.get(), deep);
        const auto cloneList = clone.as<sa::IPQXFieldRangeListFilterItem>(sa::IPQXFieldRangeListFilterItem::iid);
        ASSERT_TRUE(cloneList);
        EXPECT_TRUE(equal(clone.get(), sourceItem.get()));
        ComPtr<sa::IPQXFilterItems> cloneItems, sourceItems;
        ASSERT_EQ(cloneList->get_Items(cloneItems.put()), S_OK);
        ASSERT_EQ(source->get_Items(sourceItems.put()), S_OK);
        EXPECT_EQ(sameObject(cloneItems.get(), sourceItems.get()), !deep);
        ComPtr<sa::IPQXFilterItem> clonedFirst;
        ASSERT_EQ(cloneItems->get_Item(0, clonedFirst.put()), S_OK);
        // A new collection is not enough for a deep clone. If it still held the source's items,
        // changing one through the clone would change the source's filter.
        EXPECT_EQ(sameObject(clonedFirst.get(), first.get()), !deep) << "a deep clone clones the items too";
    }

    const auto deepClone = cloneOf(sourceItem.get(), true);
    ComPtr<sa::IPQXFilterItems> deepItems;
    ASSERT_EQ(deepClone.as<sa::IPQXFieldRangeListFilterItem>(sa::IPQXFieldRangeListFilterItem::iid)
                  ->get_Items(deepItems.put()),
              S_OK);
    // Positions count from 0, so this takes out the AND and leaves the range. The source, written
    // afterwards, must still have both.
    ASSERT_EQ(deepItems->Remove(1), S_OK);
    EXPECT_EQ(textOf(deepClone.get()), u"({T.F} = 5)");
    EXPECT_EQ(textOf(source.get()), u"({T.F} = 5 AND)") << "the source keeps its items";
}

// Copies are made through the common interface, onto a target of the same kind whose content
// differs from the source's.
TEST_F(DataDefModelFilterItemTest, EachKindOfItemCopiesOntoAnItemOfItsKind)
{
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        expectCopied<sa::IPQXFilterItem>(operatorItem(u"OR").get(), operatorItem(u"AND").get(), deep, [](auto* item) {
            // The change is given the common interface, so it has to query for the operator
            // interface to reach the setter.
            const auto face =
                ComPtr<sa::IPQXFilterItem>(item).as<sa::IPQXOperatorFilterItem>(sa::IPQXOperatorFilterItem::iid);
            EXPECT_EQ(face->put_Operator(ComBstr(u"(").get()), S_OK);
        });
        expectCopied<sa::IPQXFilterItem>(asItem(range(u"{T.F}", 1, {ComVariant(5)}).get()).get(),
                                         asItem(range(u"{T.G}", 2, {}).get()).get(), deep, [](auto* item) {
                                             // Changes the operation, which is a plain number in
                                             // the item and not part of a shared object. It can
                                             // therefore be used after a shallow copy as well,
                                             // unlike a change to the values.
                                             const auto face =
                                                 ComPtr<sa::IPQXFilterItem>(item).as<sa::IPQXFieldRangeFilterItem>(
                                                     sa::IPQXFieldRangeFilterItem::iid);
                                             EXPECT_EQ(face->put_Operation(2), S_OK);
                                         });
    }
    // A list's items change in place, so only a deep copy is safe from a change to the source's.
    expectCopied<sa::IPQXFilterItem>(
        asItem(list({operatorItem(u"(")}).get()).get(), asItem(list({}).get()).get(), true, [](auto* item) {
            const auto face = ComPtr<sa::IPQXFilterItem>(item).as<sa::IPQXFieldRangeListFilterItem>(
                sa::IPQXFieldRangeListFilterItem::iid);
            // The source list was built with a single item, so removing position 0 empties it.
            ComPtr<sa::IPQXFilterItems> items;
            EXPECT_EQ(face->get_Items(items.put()), S_OK);
            EXPECT_EQ(items->Remove(0), S_OK);
        });
}

}  // namespace
