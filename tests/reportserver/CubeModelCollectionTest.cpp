// Tests of the cube model's four collections (dimensions and measures of a definition, hierarchies
// of a dimension, levels of a hierarchy), each taken from the owner that makes it, as the
// controllers take them: the objects held are the ones added, in order; bad indexes, null items
// and null out-pointers; Insert's positions; Remove; IndexOf by identity; concurrent adds.
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace cube_model_collection_test {
namespace {

using platform::com::ComPtr;
using platform::reportserver::test::create;
using platform::reportserver::test::ModelStandInFixture;

// Each kind names its collection and item interfaces, the item's class and how its owner hands the
// collection out. The owner is released on return: the collection outlives it on its own count.
template <typename C, typename I, const CLSID& itemClsid, typename Owner, const CLSID& ownerClsid,
          HRESULT (Owner::*collectionOf)(C**)>
struct CollectionKind {
    using Collection = C;
    using Item = I;
    static const CLSID& itemClass() { return itemClsid; }
    static ComPtr<Collection> make()
    {
        ComPtr<Collection> collection;
        EXPECT_EQ((create<Owner>(ownerClsid).get()->*collectionOf)(collection.put()), S_OK);
        return collection;
    }
};

using DimensionsKind =
    CollectionKind<cube::ICubeDimensions, cube::ICubeDimension, CLSID_CubeDimension, cube::ICubeDefinition,
                   CLSID_CubeDefinition, &cube::ICubeDefinition::get_Dimensions>;
using MeasuresKind = CollectionKind<cube::ICubeMeasures, cube::ICubeMeasure, CLSID_CubeMeasure, cube::ICubeDefinition,
                                    CLSID_CubeDefinition, &cube::ICubeDefinition::get_Measures>;
using HierarchiesKind =
    CollectionKind<cube::ICubeHierarchies, cube::ICubeHierarchy, CLSID_CubeHierarchy, cube::ICubeDimension,
                   CLSID_CubeDimension, &cube::ICubeDimension::get_Hierarchies>;
using LevelsKind = CollectionKind<cube::ICubeHierarchyLevels, cube::ICubeHierarchyLevel, CLSID_CubeHierarchyLevel,
                                  cube::ICubeHierarchy, CLSID_CubeHierarchy, &cube::ICubeHierarchy::get_Levels>;

template <typename K>
class CubeModelCollectionTest : public ModelStandInFixture {
protected:
    using Collection = typename K::Collection;
    using Item = typename K::Item;

    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        collection = K::make();
        ASSERT_TRUE(collection);
    }
    void TearDown() override
    {
        collection = {};
        ModelStandInFixture::TearDown();
    }

    static ComPtr<Item> newItem() { return create<Item>(K::itemClass()); }

    // n new items, added in order.
    std::vector<ComPtr<Item>> addItems(int n)
    {
        std::vector<ComPtr<Item>> added;
        for (int i = 0; i < n; ++i) {
            added.push_back(newItem());
            EXPECT_EQ(collection->Add(added.back().get()), S_OK);
        }
        return added;
    }

    LONG count()
    {
        LONG n = -1;
        EXPECT_EQ(collection->get_Count(&n), S_OK);
        return n;
    }

    // The items held, in order, as the pointers Item hands out.
    std::vector<Item*> items()
    {
        std::vector<Item*> held;
        for (LONG i = 0, n = count(); i < n; ++i) {
            ComPtr<Item> item;
            EXPECT_EQ(collection->get_Item(i, item.put()), S_OK);
            held.push_back(item.get());  // still held by the collection
        }
        return held;
    }

    static std::vector<Item*> pointers(const std::vector<ComPtr<Item>>& objects)
    {
        std::vector<Item*> raw;
        for (const ComPtr<Item>& object : objects) {
            raw.push_back(object.get());
        }
        return raw;
    }

    ComPtr<Collection> collection;
};

using AllCollections = ::testing::Types<DimensionsKind, MeasuresKind, HierarchiesKind, LevelsKind>;
TYPED_TEST_SUITE(CubeModelCollectionTest, AllCollections);

TYPED_TEST(CubeModelCollectionTest, AddHoldsTheObjectsGivenInOrder)
{
    EXPECT_EQ(this->count(), 0);
    const auto added = this->addItems(3);
    EXPECT_EQ(this->items(), this->pointers(added));
}

TYPED_TEST(CubeModelCollectionTest, AnIndexOutsideZeroToCountMinusOneIsBadIndexAndLeavesNull)
{
    this->addItems(2);
    const auto stale = this->newItem();
    for (LONG index :
         {LONG{-1}, LONG{2}, LONG{3}, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}) {
        typename TypeParam::Item* item = stale.get();  // a value the call must clear
        EXPECT_EQ(this->collection->get_Item(index, &item), DISP_E_BADINDEX) << "index " << index;
        EXPECT_EQ(item, nullptr) << "index " << index;
    }
}

TYPED_TEST(CubeModelCollectionTest, NullItemsAndOutPointersAreEPointerAndChangeNothing)
{
    this->addItems(1);
    EXPECT_EQ(this->collection->Add(nullptr), E_POINTER);
    EXPECT_EQ(this->collection->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(this->collection->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(this->count(), 1);
}

TYPED_TEST(CubeModelCollectionTest, ConcurrentAddsAreAllKept)
{
    constexpr int perThread = 200;
    const auto item = this->newItem();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                EXPECT_EQ(this->collection->Add(item.get()), S_OK);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(this->count(), 4 * perThread);
}

// The collections that declare Remove.
template <typename K>
class CubeModelRemoveTest : public CubeModelCollectionTest<K> {
};
using RemovableCollections = ::testing::Types<DimensionsKind, MeasuresKind, LevelsKind>;
TYPED_TEST_SUITE(CubeModelRemoveTest, RemovableCollections);

TYPED_TEST(CubeModelRemoveTest, RemoveTakesOutTheItemAtAnIndexAndRefusesAnIndexOutsideTheItems)
{
    struct Case {
        LONG index;
        HRESULT expected;
        std::vector<int> left;  // positions of the three items added that stay, in order
    };
    const Case cases[] = {
        {0, S_OK, {1, 2}},
        {1, S_OK, {0, 2}},
        {2, S_OK, {0, 1}},
        {-1, DISP_E_BADINDEX, {0, 1, 2}},
        {3, DISP_E_BADINDEX, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        this->collection = TypeParam::make();
        const auto added = this->addItems(3);
        EXPECT_EQ(this->collection->Remove(c.index), c.expected) << "index " << c.index;
        std::vector<typename TypeParam::Item*> expected;
        for (int position : c.left) {
            expected.push_back(added[position].get());
        }
        EXPECT_EQ(this->items(), expected) << "index " << c.index;
    }
}

TYPED_TEST(CubeModelRemoveTest, RemovingTheLastItemLeavesAnEmptyCollection)
{
    this->addItems(1);
    EXPECT_EQ(this->collection->Remove(0), S_OK);
    EXPECT_EQ(this->count(), 0);
    EXPECT_EQ(this->collection->Remove(0), DISP_E_BADINDEX);
}

// The collections that declare IndexOf.
template <typename K>
class CubeModelIndexOfTest : public CubeModelCollectionTest<K> {
};
using IndexedCollections = ::testing::Types<DimensionsKind, MeasuresKind>;
TYPED_TEST_SUITE(CubeModelIndexOfTest, IndexedCollections);

TYPED_TEST(CubeModelIndexOfTest, IndexOfFindsThisVeryObjectAndAnswersMinusOneForAnyOther)
{
    const auto added = this->addItems(3);
    for (LONG i = 0; i < 3; ++i) {
        LONG index = -2;
        EXPECT_EQ(this->collection->IndexOf(added[i].get(), &index), S_OK);
        EXPECT_EQ(index, i);
    }
    // An object of the same class with the same (empty) content is another object.
    LONG index = -2;
    EXPECT_EQ(this->collection->IndexOf(this->newItem().get(), &index), S_OK);
    EXPECT_EQ(index, -1);

    // Found where it stands now, after an item before it is removed.
    ASSERT_EQ(this->collection->Remove(0), S_OK);
    EXPECT_EQ(this->collection->IndexOf(added[2].get(), &index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(this->collection->IndexOf(added[0].get(), &index), S_OK);
    EXPECT_EQ(index, -1);
}

TYPED_TEST(CubeModelIndexOfTest, IndexOfWithANullItemOrOutPointerIsEPointer)
{
    const auto added = this->addItems(1);
    LONG index = 5;
    EXPECT_EQ(this->collection->IndexOf(nullptr, &index), E_POINTER);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(this->collection->IndexOf(added[0].get(), nullptr), E_POINTER);
}

// Insert, which the levels alone declare.
class CubeModelInsertTest : public CubeModelCollectionTest<LevelsKind> {};

TEST_F(CubeModelInsertTest, InsertPutsTheLevelBeforeTheOneAtIndexAndCountAppends)
{
    struct Case {
        LONG index;
        HRESULT expected;
        std::vector<int> order;  // 0 and 1 the levels there before, 2 the one inserted
    };
    const Case cases[] = {
        {0, S_OK, {2, 0, 1}},          {1, S_OK, {0, 2, 1}},
        {2, S_OK, {0, 1, 2}},          {3, DISP_E_BADINDEX, {0, 1}},
        {-1, DISP_E_BADINDEX, {0, 1}}, {std::numeric_limits<LONG>::max(), DISP_E_BADINDEX, {0, 1}},
    };
    for (const Case& c : cases) {
        collection = LevelsKind::make();
        auto levels = addItems(2);
        levels.push_back(newItem());
        EXPECT_EQ(collection->Insert(c.index, levels[2].get()), c.expected) << "index " << c.index;
        std::vector<cube::ICubeHierarchyLevel*> expected;
        for (int position : c.order) {
            expected.push_back(levels[position].get());
        }
        EXPECT_EQ(items(), expected) << "index " << c.index;
    }
}

TEST_F(CubeModelInsertTest, InsertIntoAnEmptyCollectionAtZeroAndANullLevelIsEPointer)
{
    const auto level = newItem();
    EXPECT_EQ(collection->Insert(0, nullptr), E_POINTER);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(collection->Insert(0, level.get()), S_OK);
    EXPECT_EQ(items(), std::vector<cube::ICubeHierarchyLevel*>{level.get()});
}

}  // namespace
}  // namespace cube_model_collection_test
