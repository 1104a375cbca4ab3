// Tests of the data definition's ordered collections (fields, groups, sorts, filter items), all on
// one template: insert at a position or at the end, remove, move with the index it answers, find by
// identity, reserve room, bad indexes; deep and shallow copies and equality; the filter items' text
// as a formula.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::textOf;

// Runs one set of tests over four kinds of collection, each described by a small struct that names
// its interfaces and CLSID and knows how to make and change an item. The fixture's filled builds a
// collection and remembers its items, and order turns the collection's present content into a
// string of digits that the tests compare. Since those digits stand for object identity, a copied
// item shows up as a question mark. Item content is compared separately through equal and textOf.
// A test of its own at the end covers the text of the filter items, which the other kinds do not
// share.
ComPtr<sa::IPQXField> modelField(std::u16string_view name)
{
    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

// Per collection: how to make it, an item told apart by a name, and a change to an item in place.
struct FieldsKind {
    using Collection = sa::IPQXFields;
    using Item = sa::IPQXField;
    // A reference can be constexpr when the address of the object is constant, so this does not
    // need the value of the CLSID at compile time.
    static constexpr const CLSID& clsid = CLSID_Fields;
    static ComPtr<Item> make(std::u16string_view name) { return modelField(name); }
    static void change(Item* item)
    {
        // The setter for the kind belongs to the model field interface, not to the item interface
        // the collection uses, so the same object is asked for its other face. The change
        // therefore reaches every holder of that item.
        const auto field = ComPtr<Item>(item).as<sa::IPQXModelField>(sa::IPQXModelField::iid);
        ASSERT_EQ(field->put_Kind(7), S_OK);
    }
};

// A group has no name here, so the given one goes into its condition field, which is what tells
// two groups apart. A group options object is put in as well.
struct GroupsKind {
    using Collection = sa::IPQXGroups;
    using Item = sa::IPQXGroup;
    static constexpr const CLSID& clsid = CLSID_Groups;
    static ComPtr<Item> make(std::u16string_view name)
    {
        const auto group = create<sa::IPQXGroup>(CLSID_Group);
        EXPECT_EQ(group->put_ConditionField(modelField(name).get()), S_OK);
        EXPECT_EQ(group->put_GroupOptions(create<sa::IPQXGroupOptions>(CLSID_GroupOptions).get()), S_OK);
        return group;
    }
    // Puts in another field instead of renaming the one held. The name has to differ from the
    // one-letter names that filled gives, or the group would stay equal to its clone.
    static void change(Item* item) { ASSERT_EQ(item->put_ConditionField(modelField(u"{T.Changed}").get()), S_OK); }
};

// The name is carried by the sort field, so sorts made with different names differ in content.
struct SortsKind {
    using Collection = sa::IPQXSorts;
    using Item = sa::IPQXSort;
    static constexpr const CLSID& clsid = CLSID_Sorts;
    static ComPtr<Item> make(std::u16string_view name)
    {
        const auto sort = create<sa::IPQXSort>(CLSID_Sort);
        EXPECT_EQ(sort->put_SortField(modelField(name).get()), S_OK);
        return sort;
    }
    // Works as a change only while a new sort does not already have direction 1; otherwise the
    // deep copy test would find the clone still equal and fail.
    static void change(Item* item) { ASSERT_EQ(item->put_SortDirection(1), S_OK); }
};

// The name is stored as the operator's text, and put_Operator is expected to take arbitrary text
// such as "a". The item is made through its own interface and handed out through the general one
// that the collection holds.
struct FilterItemsKind {
    using Collection = sa::IPQXFilterItems;
    using Item = sa::IPQXFilterItem;
    static constexpr const CLSID& clsid = CLSID_FilterItems;
    static ComPtr<Item> make(std::u16string_view name)
    {
        const auto item = create<sa::IPQXOperatorFilterItem>(CLSID_OperatorFilterItem);
        EXPECT_EQ(item->put_Operator(ComBstr(name).get()), S_OK);
        return item.as<sa::IPQXFilterItem>(sa::IPQXFilterItem::iid);
    }
    static void change(Item* item)
    {
        const auto op = ComPtr<Item>(item).as<sa::IPQXOperatorFilterItem>(sa::IPQXOperatorFilterItem::iid);
        ASSERT_EQ(op->put_Operator(ComBstr(u"XOR").get()), S_OK);
    }
};

// The base class depends on the template parameter, so the tests have to reach the inherited
// members through this->; a bare name would not be looked up there.
template <typename Kind>
class DataDefModelOrderedTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    using Collection = typename Kind::Collection;
    using Item = typename Kind::Item;

    void TearDown() override
    {
        // A fixture's members are destroyed only after TearDown has returned. Releasing the
        // references here lets go of them before the base class tears down what it set up.
        collection_ = nullptr;
        items_.clear();
        ModelStandInFixture::TearDown();
    }

    // A collection of items "a", "b", ... appended in order; items_ keeps them.
    Collection* filled(int count)
    {
        // Replaces the collection but does not clear items_, so a test that fills twice has to
        // clear the items first or the digits no longer match. The pointer returned is borrowed
        // from collection_ and holds until the next fill or TearDown.
        collection_ = create<Collection>(Kind::clsid);
        for (int i = 0; i < count; ++i) {
            items_.push_back(Kind::make(std::u16string(1, static_cast<char16_t>(u'a' + i))));
            // -2 is neither a valid index nor the -1 that a refused insert answers, so an index
            // left unwritten is noticed.
            LONG at = -2;
            EXPECT_EQ(collection_->Insert(items_.back().get(), -1, &at), S_OK);
            EXPECT_EQ(at, i);
        }
        return collection_.get();
    }

    // The collection's items by their position in items_ ("0312"), '?' for one not among them.
    std::string order(Collection* collection) const
    {
        LONG count = 0;
        EXPECT_EQ(collection->get_Count(&count), S_OK);
        std::string result;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<Item> item;
            EXPECT_EQ(collection->get_Item(i, item.put()), S_OK);
            char found = '?';
            for (std::size_t k = 0; k < items_.size(); ++k) {
                // Compares interface pointers directly, which works because both sides have the
                // same interface type and the collection gives back the pointer it was given. An
                // equal clone has another address and stays '?'.
                if (items_[k].get() == item.get()) {
                    // One digit per item is enough for up to ten items; beyond index 9 the
                    // character would no longer be a digit.
                    found = static_cast<char>('0' + k);
                }
            }
            result += found;
        }
        return result;
    }

    ComPtr<Collection> collection_;
    // Holds a reference of its own to each item. A removed item thus stays alive, and its address
    // cannot be reused by a new object that order would then mistake for it.
    std::vector<ComPtr<Item>> items_;
};

using CollectionKinds = ::testing::Types<FieldsKind, GroupsKind, SortsKind, FilterItemsKind>;
TYPED_TEST_SUITE(DataDefModelOrderedTest, CollectionKinds);

TYPED_TEST(DataDefModelOrderedTest, InsertAppendsAtMinusOneOrPutsTheItemBeforeAnIndexAndAnswersWhere)
{
    auto* collection = this->filled(2);  // 0 1
    const auto third = TypeParam::make(u"c");
    const auto fourth = TypeParam::make(u"d");
    // Both are registered before they are inserted so that order can name them: the third item
    // becomes digit 2 and the fourth digit 3.
    this->items_.push_back(third);
    this->items_.push_back(fourth);
    LONG at = -2;
    // The index names the place the new item takes, and the rest move up: "01" becomes "201".
    ASSERT_EQ(collection->Insert(third.get(), 0, &at), S_OK);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(this->order(collection), "201");
    ASSERT_EQ(collection->Insert(fourth.get(), 3, &at), S_OK) << "Count appends as well";
    EXPECT_EQ(at, 3);
    EXPECT_EQ(this->order(collection), "2013");

    // With four items the accepted indexes run from -1 to 4, so -2 and 5 are the first ones
    // refused on either side.
    for (const LONG bad : {LONG{-2}, LONG{5}}) {
        SCOPED_TRACE(bad);
        // Set to 99 before the call so that the -1 below must have been written by the refused
        // insert itself.
        at = 99;
        EXPECT_EQ(collection->Insert(third.get(), bad, &at), DISP_E_BADINDEX);
        EXPECT_EQ(at, -1);
        EXPECT_EQ(this->order(collection), "2013") << "a refused insert changes nothing";
    }
    EXPECT_EQ(collection->Insert(nullptr, -1, &at), E_POINTER);
    EXPECT_EQ(collection->Insert(third.get(), -1, nullptr), E_POINTER);
}

TYPED_TEST(DataDefModelOrderedTest, MoveTakesTheItemOutAndPutsItInAtToAndAnswersWhereItNowStands)
{
    struct MoveRow {
        LONG from;
        LONG to;
        HRESULT result;
        LONG movedTo;
        const char* order;
    };
    // The target index counts in the list after the item was taken out. From 0123, moving 1 to 2
    // leaves 023 and then gives 0213; moving 2 to 1 leaves 013 and gives 0213 too. An accepted
    // move thus answers the index asked for. Unlike Insert, Move takes neither -1 nor the count as
    // the end, so 4 is refused here.
    const MoveRow rows[] = {
        {0, 3, S_OK, 3, "1230"},
        {3, 0, S_OK, 0, "3012"},
        {1, 2, S_OK, 2, "0213"},
        {2, 1, S_OK, 1, "0213"},
        {2, 2, S_OK, 2, "0123"},
        {-1, 0, DISP_E_BADINDEX, -1, "0123"},
        {0, 4, DISP_E_BADINDEX, -1, "0123"},
        {4, 0, DISP_E_BADINDEX, -1, "0123"},
        {0, -1, DISP_E_BADINDEX, -1, "0123"},
    };
    for (const MoveRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.from << " -> " << row.to);
        // Each row needs a fresh 0123, and filled appends to items_, so the items of the row
        // before have to go first.
        this->items_.clear();
        auto* collection = this->filled(4);
        LONG movedTo = 99;
        EXPECT_EQ(collection->Move(row.from, row.to, &movedTo), row.result);
        EXPECT_EQ(movedTo, row.movedTo);
        EXPECT_EQ(this->order(collection), row.order);
    }
    // Uses the collection left from the last row; both indexes are valid, so the null pointer is
    // what gets refused.
    EXPECT_EQ(this->collection_->Move(0, 1, nullptr), E_POINTER);
}

TYPED_TEST(DataDefModelOrderedTest, RemoveTakesOutTheItemAtAnIndexAndIndexOfFindsAnItemByIdentity)
{
    auto* collection = this->filled(3);
    LONG index = -2;
    for (LONG i = 0; i < 3; ++i) {
        ASSERT_EQ(collection->IndexOf(this->items_[i].get(), &index), S_OK);
        EXPECT_EQ(index, i);
    }
    const auto lookalike = cloneOf(this->items_[1].get(), true);
    // Not being found is a success with index -1, not an error, so callers have to look at the
    // index.
    ASSERT_EQ(collection->IndexOf(lookalike.get(), &index), S_OK);
    EXPECT_EQ(index, -1) << "an equal item that is another object is not in the collection";

    // Later items close the gap: after 1 is gone, item 2 stands at index 1. The removed item is
    // still held by items_, so it can be looked up again and must give -1.
    ASSERT_EQ(collection->Remove(1), S_OK);
    EXPECT_EQ(this->order(collection), "02");
    ASSERT_EQ(collection->IndexOf(this->items_[2].get(), &index), S_OK);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(collection->IndexOf(this->items_[1].get(), &index), S_OK);
    EXPECT_EQ(index, -1);

    // Two items are left, so 2 is the first index past the end. -1 does not mean the last item
    // here, as it means the end for Insert.
    EXPECT_EQ(collection->Remove(2), DISP_E_BADINDEX);
    EXPECT_EQ(collection->Remove(-1), DISP_E_BADINDEX);
    EXPECT_EQ(this->order(collection), "02");
    ComPtr<typename TypeParam::Item> none;
    EXPECT_EQ(collection->get_Item(2, none.put()), DISP_E_BADINDEX);
    EXPECT_EQ(collection->IndexOf(nullptr, &index), E_POINTER);
    EXPECT_EQ(collection->IndexOf(this->items_[0].get(), nullptr), E_POINTER);
}

TYPED_TEST(DataDefModelOrderedTest, ReserveMakesRoomWithoutChangingTheItems)
{
    auto* collection = this->filled(2);
    // Room has no getter in this test, so what is checked is the result code and that the two
    // items stay as they were. A negative amount is refused, while zero is accepted.
    EXPECT_EQ(collection->Reserve(1000), S_OK);
    EXPECT_EQ(collection->Reserve(0), S_OK) << "less than Count changes nothing";
    EXPECT_EQ(collection->Reserve(-1), E_INVALIDARG);
    EXPECT_EQ(this->order(collection), "01");
}

TYPED_TEST(DataDefModelOrderedTest, ADeepCopyClonesTheItemsAndAShallowOneSharesThem)
{
    auto* collection = this->filled(3);
    const auto deep = cloneOf(collection, true);
    const auto shallow = cloneOf(collection, false);
    EXPECT_EQ(this->order(shallow.get()), "012") << "a shallow clone holds the very items";
    EXPECT_EQ(this->order(deep.get()), "???") << "a deep clone holds items of its own";
    EXPECT_TRUE(equal(deep.get(), collection));
    EXPECT_EQ(textOf(deep.get()), textOf(collection));

    // The item is changed in place. The shallow clone holds that very object and follows the
    // change, while the deep clone compares its own unchanged item and becomes unequal.
    TypeParam::change(this->items_[1].get());
    EXPECT_TRUE(equal(shallow.get(), collection));
    EXPECT_FALSE(equal(deep.get(), collection)) << "the deep clone kept the item as it was";

    const auto target = create<typename TypeParam::Collection>(TypeParam::clsid);
    ASSERT_EQ(deep->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(target.get(), deep.get()));
    EXPECT_EQ(this->order(target.get()), "???");
}

TYPED_TEST(DataDefModelOrderedTest, EqualCollectionsHoldEqualItemsInTheSameOrder)
{
    auto* collection = this->filled(3);
    const auto reordered = cloneOf(collection, true);
    LONG movedTo = -1;
    // Takes the clone from 012 to 120: the same items in another order, which must already count
    // as unequal. Moving from 2 back to 0 restores 012 and with it equality.
    ASSERT_EQ(reordered->Move(0, 2, &movedTo), S_OK);
    EXPECT_FALSE(equal(reordered.get(), collection));
    ASSERT_EQ(reordered->Move(2, 0, &movedTo), S_OK);
    EXPECT_TRUE(equal(reordered.get(), collection));
    // Now a shorter collection whose two items equal the first two of the other; a common
    // beginning is not enough for equality.
    ASSERT_EQ(reordered->Remove(2), S_OK);
    EXPECT_FALSE(equal(reordered.get(), collection));
    EXPECT_FALSE(equal(create<typename TypeParam::Collection>(TypeParam::clsid).get(), collection));
}

class DataDefModelFilterItemsTextTest : public platform::reportserver::test::ModelStandInFixture {};

TEST_F(DataDefModelFilterItemsTextTest, TheItemsTextsJoinedBySingleBlanksAreTheFormulaAndNoItemsNone)
{
    const auto items = create<sa::IPQXFilterItems>(CLSID_FilterItems);
    EXPECT_EQ(textOf(items.get()), u"");
    std::u16string expected;
    for (const char16_t* op : {u"(", u"NOT", u")"}) {
        const auto item = FilterItemsKind::make(op);
        LONG at = -1;
        ASSERT_EQ(items->Insert(item.get(), -1, &at), S_OK);
        // Built from the text each item reports and not from the operators above, so the test
        // fixes the joining rule alone. The blank goes before each item except the first, which
        // leaves none at either end.
        expected += (expected.empty() ? u"" : u" ") + textOf(item.get());
    }
    EXPECT_EQ(textOf(items.get()), expected);
    // Guards against a list separator: the joined text has to remain a formula, not an enumeration
    // of items.
    EXPECT_EQ(expected.find(u";"), std::u16string::npos);
}

}  // namespace
