// Tests of the three model collection stand-ins (fields, connection informations, report-part
// identifiers), one typed suite over all of them: the items held are the objects added, deep and
// shallow clones and copies, comparison by content in order, and concurrent use.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// Each kind makes an item known by one name, renames it, and says what text such an item gives.
struct FieldsKind {
    using Collection = sa::IPQXFields;
    using Item = sa::IPQXField;
    static const CLSID& clsid() { return CLSID_Fields; }
    // Created through IPQXModelField, which has the setters used here, and handed out as the plain
    // Item interface that the collection works with. The kind must stay 3, because text() spells
    // it out.
    static ComPtr<Item> item(std::u16string_view name)
    {
        const auto field = create<sa::IPQXModelField>(CLSID_Field);
        rename(field.get(), name);
        EXPECT_EQ(field->put_Kind(3), S_OK);
        return field.template as<Item>(Item::iid);
    }
    static void rename(Item* item, std::u16string_view name)
    {
        // The name is set through IPQXModelField, so the item is asked for that interface first.
        const auto field = ComPtr<Item>(item).as<sa::IPQXModelField>(sa::IPQXModelField::iid);
        // A failed ASSERT leaves only this function. The calling test goes on with the old name
        // and fails at its next comparison.
        ASSERT_TRUE(field);
        EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    }
    static std::u16string text(std::u16string_view name) { return std::u16string(name) + u" (kind 3)"; }
};

// The varying name is the server name. Kind and database are the same for each item, so two items
// differ exactly when their names do.
struct ConnectionInfosKind {
    using Collection = sa::IPQXConnectionInfos;
    using Item = sa::IPQXConnectionInfo;
    static const CLSID& clsid() { return CLSID_ConnectionInfos; }
    static ComPtr<Item> item(std::u16string_view name)
    {
        auto info = create<Item>(CLSID_ConnectionInfo);
        EXPECT_EQ(info->put_Kind(1), S_OK);
        EXPECT_EQ(info->put_DatabaseName(ComBstr(u"dbVurno").get()), S_OK);
        rename(info.get(), name);
        return info;
    }
    static void rename(Item* item, std::u16string_view name)
    {
        EXPECT_EQ(item->put_ServerName(ComBstr(name).get()), S_OK);
    }
    static std::u16string text(std::u16string_view name)
    {
        // Must agree with what item() sets. The name A gives "kind 1 server=A database=dbVurno
        // user=", with nothing after the last equals sign because item() sets no user.
        return u"kind 1 server=" + std::u16string(name) + u" database=dbVurno user=";
    }
};

// The varying name is the object name within one fixed report, so a rename leaves the report name
// alone.
struct ReportPartIDsKind {
    using Collection = sa::IPQXReportPartIDs;
    using Item = sa::IPQXReportPart;
    static const CLSID& clsid() { return CLSID_ReportPartIDs; }
    static ComPtr<Item> item(std::u16string_view name)
    {
        auto part = create<Item>(CLSID_ReportPartID);
        EXPECT_EQ(part->put_ReportName(ComBstr(u"Harian.rpt").get()), S_OK);
        rename(part.get(), name);
        return part;
    }
    static void rename(Item* item, std::u16string_view name)
    {
        EXPECT_EQ(item->put_ObjectName(ComBstr(name).get()), S_OK);
    }
    // The name A gives "Harian.rpt!A []". The brackets are empty because item() sets nothing
    // beyond the report and object names.
    static std::u16string text(std::u16string_view name) { return u"Harian.rpt!" + std::u16string(name) + u" []"; }
};

// Runs each test against one Kind, which supplies the two interface types, the class id, and
// item(), rename() and text(). A further kind needs all six and a place in CollectionKinds. The
// tests reach the helpers through this-> because the base class depends on the template parameter.
template <typename Kind>
class ModelStandInCollectionTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    using Collection = typename Kind::Collection;
    using Item = typename Kind::Item;

    ComPtr<Collection> collectionOf(std::initializer_list<std::u16string_view> names)
    {
        ComPtr<Collection> collection = create<Collection>(Kind::clsid());
        for (std::u16string_view name : names) {
            // The pointer returned by item() is released at the end of this statement. From then
            // on only the collection's own reference keeps the item alive.
            EXPECT_EQ(collection->Add(Kind::item(name).get()), S_OK);
        }
        return collection;
    }
    static LONG countOf(Collection* collection)
    {
        // No collection can have -1 items, so a getter that reports success without writing is not
        // mistaken for an empty collection.
        LONG count = -1;
        EXPECT_EQ(collection->get_Count(&count), S_OK);
        return count;
    }
    static ComPtr<Item> itemAt(Collection* collection, LONG index)
    {
        ComPtr<Item> item;
        EXPECT_EQ(collection->get_Item(index, item.put()), S_OK);
        return item;
    }
};

using CollectionKinds = ::testing::Types<FieldsKind, ConnectionInfosKind, ReportPartIDsKind>;
// Each TYPED_TEST below is instantiated once for every type in the list, so a single failure may
// show up under three suite names.
TYPED_TEST_SUITE(ModelStandInCollectionTest, CollectionKinds);

TYPED_TEST(ModelStandInCollectionTest, ANewCollectionIsEmpty)
{
    const auto collection = this->collectionOf({});
    EXPECT_EQ(this->countOf(collection.get()), 0);
    EXPECT_EQ(textOf(collection.get()), u"(empty)");
    ComPtr<typename TypeParam::Item> item;
    // On an empty collection even index 0 is out of range.
    EXPECT_EQ(collection->get_Item(0, item.put()), DISP_E_BADINDEX);
    EXPECT_EQ(collection->Add(nullptr), E_POINTER);
    EXPECT_EQ(collection->get_Count(nullptr), E_POINTER);
}

TYPED_TEST(ModelStandInCollectionTest, TheCollectionHoldsTheItemsAddedInOrder)
{
    const auto collection = this->collectionOf({});
    const auto first = TypeParam::item(u"A");
    const auto second = TypeParam::item(u"B");
    ASSERT_EQ(collection->Add(first.get()), S_OK);
    ASSERT_EQ(collection->Add(second.get()), S_OK);
    ASSERT_EQ(this->countOf(collection.get()), 2);
    EXPECT_TRUE(sameObject(this->itemAt(collection.get(), 0).get(), first.get()));
    EXPECT_TRUE(sameObject(this->itemAt(collection.get(), 1).get(), second.get()));
    ComPtr<typename TypeParam::Item> item;
    // With two items the valid indexes are 0 and 1. This tries the first one past the end, and the
    // next line the one below the start.
    EXPECT_EQ(collection->get_Item(2, item.put()), DISP_E_BADINDEX);
    EXPECT_EQ(collection->get_Item(-1, item.put()), DISP_E_BADINDEX);
    EXPECT_EQ(textOf(collection.get()), TypeParam::text(u"A") + u"; " + TypeParam::text(u"B"));

    // Renamed through the caller's pointer after the Add. The collection's text can show C only if
    // it holds this very object and reads its name at the time of the call.
    TypeParam::rename(first.get(), u"C");
    EXPECT_EQ(textOf(collection.get()), TypeParam::text(u"C") + u"; " + TypeParam::text(u"B"))
        << "the collection holds the item itself, not a copy";
}

TYPED_TEST(ModelStandInCollectionTest, ADeepCloneHoldsNewEqualItemsThatChangeOnTheirOwn)
{
    const auto collection = this->collectionOf({u"A", u"B"});
    const auto clone = cloneOf(collection.get(), true);
    ASSERT_TRUE(clone);
    EXPECT_FALSE(sameObject(clone.get(), collection.get()));
    ASSERT_EQ(this->countOf(clone.get()), 2);
    for (LONG i = 0; i < 2; ++i) {
        // Checked item by item, since equal text alone would not tell a deep clone from one that
        // shares its items.
        EXPECT_FALSE(sameObject(this->itemAt(clone.get(), i).get(), this->itemAt(collection.get(), i).get()));
    }
    EXPECT_TRUE(equal(clone.get(), collection.get()));

    // The change is made to the source, so the clone's text must stay as it was, and the equality
    // found above must be lost.
    TypeParam::rename(this->itemAt(collection.get(), 1).get(), u"Z");
    EXPECT_FALSE(equal(clone.get(), collection.get()));
    EXPECT_EQ(textOf(clone.get()), TypeParam::text(u"A") + u"; " + TypeParam::text(u"B"));
}

TYPED_TEST(ModelStandInCollectionTest, AShallowCloneSharesTheItems)
{
    const auto collection = this->collectionOf({u"A", u"B"});
    const auto clone = cloneOf(collection.get(), false);
    ASSERT_TRUE(clone);
    EXPECT_FALSE(sameObject(clone.get(), collection.get()));
    for (LONG i = 0; i < 2; ++i) {
        EXPECT_TRUE(sameObject(this->itemAt(clone.get(), i).get(), this->itemAt(collection.get(), i).get()));
    }
    // The opposite of the deep case: a rename through the source shows in the clone as well,
    // because both lists refer to the same item.
    TypeParam::rename(this->itemAt(collection.get(), 1).get(), u"Z");
    EXPECT_EQ(textOf(clone.get()), TypeParam::text(u"A") + u"; " + TypeParam::text(u"Z"));
    // Only the items are shared. Adding a third one to the clone must leave the source at two.
    EXPECT_EQ(clone->Add(TypeParam::item(u"C").get()), S_OK);
    EXPECT_EQ(this->countOf(collection.get()), 2) << "the list itself is the clone's own";
}

TYPED_TEST(ModelStandInCollectionTest, CopyToFillsTheTargetItselfDeeplyOrSharingTheItems)
{
    const auto source = this->collectionOf({u"A", u"B"});
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        // A new target for each round, already holding an item. CopyTo has to replace the
        // contents; appending would leave "old" at the start of the text.
        const auto target = this->collectionOf({u"old"});
        // A second reference to the same object. The checks below go through it to show that
        // CopyTo filled the existing collection.
        const ComPtr<typename TypeParam::Collection> holder = target;
        ASSERT_EQ(source->CopyTo(target.get(), deep ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        EXPECT_EQ(textOf(holder.get()), TypeParam::text(u"A") + u"; " + TypeParam::text(u"B"));
        EXPECT_TRUE(equal(holder.get(), source.get()));
        // The two sides agree when a deep copy gives another object (false, false) and a shallow
        // one the same object (true, true).
        EXPECT_EQ(sameObject(this->itemAt(holder.get(), 0).get(), this->itemAt(source.get(), 0).get()), !deep);
    }
    // With source and target the same, clearing the target before reading the source would leave
    // no items at all.
    ASSERT_EQ(source->CopyTo(source.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(this->countOf(source.get()), 2) << "copying onto itself changes nothing";
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TYPED_TEST(ModelStandInCollectionTest, CollectionsAreEqualWhenTheirItemsAreEqualInOrder)
{
    struct Case {
        const char* what;
        // The views point into string literals, and the arrays behind the lists live as long as
        // cases because they are bound in its initializer. A list assigned to a Case later would
        // be left dangling.
        std::initializer_list<std::u16string_view> a;
        std::initializer_list<std::u16string_view> b;
        bool equal;
    };
    const Case cases[] = {
        {"both empty", {}, {}, true},
        {"equal items, other objects", {u"A", u"B"}, {u"A", u"B"}, true},
        {"another order", {u"A", u"B"}, {u"B", u"A"}, false},
        {"one item more", {u"A"}, {u"A", u"B"}, false},
        {"names differ in case", {u"A"}, {u"a"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = this->collectionOf(c.a);
        const auto b = this->collectionOf(c.b);
        EXPECT_EQ(equal(a.get(), b.get()), c.equal);
        // Asked both ways, so that "one item more" is tried with the shorter collection on either
        // side and a comparison that walks only its own items is caught.
        EXPECT_EQ(equal(b.get(), a.get()), c.equal);
    }
    const auto shared = TypeParam::item(u"A");
    const auto a = this->collectionOf({});
    const auto b = this->collectionOf({});
    ASSERT_EQ(a->Add(shared.get()), S_OK);
    ASSERT_EQ(b->Add(shared.get()), S_OK);
    EXPECT_TRUE(equal(a.get(), b.get())) << "the same item object";
}

// Two threads adding to, copying between and comparing the same two collections: every add is
// kept, and the two never wait for each other for ever (each operation holds one lock at a time).
TYPED_TEST(ModelStandInCollectionTest, TwoThreadsMayUseTheSameCollectionsAtOnce)
{
    const auto first = this->collectionOf({u"A"});
    const auto second = this->collectionOf({u"B"});
    // Only receives adds. The adds could not be counted in first or second, since each CopyTo
    // there replaces the whole contents.
    const auto shared = this->collectionOf({});
    constexpr int rounds = 200;
    auto work = [&](typename TypeParam::Collection* mine, typename TypeParam::Collection* other) {
        const auto item = TypeParam::item(u"X");
        for (int i = 0; i < rounds; ++i) {
            // The answer is not checked, as it depends on how far the other thread has come. Only
            // the success of the call is certain.
            VARIANT_BOOL same = VARIANT_FALSE;
            EXPECT_EQ(mine->Equals(other, &same), S_OK);
            // Even rounds copy deeply and odd rounds share the items, so both paths run against
            // the other thread.
            EXPECT_EQ(other->CopyTo(mine, i % 2 == 0 ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
            EXPECT_EQ(shared->Add(item.get()), S_OK);
            ComBstr text;
            EXPECT_EQ(mine->get_Text(text.receive()), S_OK);
        }
    };
    std::thread one(work, first.get(), second.get());
    // The arguments are swapped, so the threads use the two collections in opposite order. An
    // operation that held both locks at once could then deadlock.
    std::thread two(work, second.get(), first.get());
    one.join();
    two.join();
    // Each thread adds its one item 200 times, so 400 entries are expected. Adding the same object
    // again makes a new entry.
    EXPECT_EQ(this->countOf(shared.get()), 2 * rounds);
    // Which of A and B each collection ends up with depends on the interleaving, so one more copy
    // is made before they are compared.
    ASSERT_EQ(first->CopyTo(second.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(first.get(), second.get()));
}

}  // namespace
