// Tests of the data definition's sorts and Top N sorts: their texts, the Top N sort's own fields,
// comparisons (a sort and a Top N sort are never equal) and clones that clone the sorted field.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "tests/reportserver/DataDefModelTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::databaseField;
using platform::reportserver::test::equal;
using platform::reportserver::test::nameOf;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

class DataDefModelSortTest : public platform::reportserver::test::ModelStandInFixture {};

// Any direction can be passed in, not just 0 and 1: the tests also store 5 and expect it back in
// the text. The database field is a new object on each call, so two sorts built with the same name
// share no field.
ComPtr<sa::IPQXSort> sortOn(std::u16string_view fieldName, LONG direction)
{
    auto sort = create<sa::IPQXSort>(CLSID_Sort);
    EXPECT_EQ(sort->put_SortField(databaseField(fieldName).get()), S_OK);
    EXPECT_EQ(sort->put_SortDirection(direction), S_OK);
    return sort;
}

ComPtr<sa::IPQXTopNSort> topN(std::u16string_view fieldName, LONG direction, LONG count, std::u16string_view others)
{
    auto sort = create<sa::IPQXTopNSort>(CLSID_TopNSort);
    EXPECT_EQ(sort->put_SortField(databaseField(fieldName).get()), S_OK);
    EXPECT_EQ(sort->put_SortDirection(direction), S_OK);
    EXPECT_EQ(sort->put_NIndividualGroups(count), S_OK);
    EXPECT_EQ(sort->put_OthersGroupName(ComBstr(others).get()), S_OK);
    return sort;
}

// Lets a Top N sort go through the same calls as a plain one. QueryInterface adds a reference
// which the returned pointer owns, so the result stays valid on its own, even when the argument
// was a temporary.
ComPtr<sa::IPQXSort> asSort(IUnknown* object)
{
    ComPtr<sa::IPQXSort> sort;
    EXPECT_EQ(object->QueryInterface(sa::IPQXSort::iid, sort.putVoid()), S_OK);
    return sort;
}

TEST_F(DataDefModelSortTest, ASortSaysItsFieldAndDirection)
{
    const auto fresh = create<sa::IPQXSort>(CLSID_Sort);
    // Starts at -1 so that the expected 0 must have been written by the getter.
    LONG direction = -1;
    ASSERT_EQ(fresh->get_SortDirection(&direction), S_OK);
    EXPECT_EQ(direction, 0);
    ComPtr<sa::IPQXField> field;
    ASSERT_EQ(fresh->get_SortField(field.put()), S_OK);
    EXPECT_FALSE(field);
    // The text is the field's name, a space and the direction. Without a field the name part is
    // empty and the space stays, hence the leading blank.
    EXPECT_EQ(textOf(fresh.get()), u" ascending");

    EXPECT_EQ(textOf(sortOn(u"{T.Netto}", 0).get()), u"{T.Netto} ascending");
    EXPECT_EQ(textOf(sortOn(u"{T.Netto}", 1).get()), u"{T.Netto} descending");
    // Directions 0 and 1 have words of their own; 4 and 5 fall back to "direction" and the number.
    // A Top N sort writes the same beginning and adds its count and the quoted others group, as
    // the next check shows.
    EXPECT_EQ(textOf(sortOn(u"{T.Netto}", 5).get()), u"{T.Netto} direction 5");
    EXPECT_EQ(textOf(topN(u"Sum ({T.Netto}, {T.Kode})", 4, 5, u"Lainnya").get()),
              u"Sum ({T.Netto}, {T.Kode}) direction 4, top 5, others \"Lainnya\"");
}

TEST_F(DataDefModelSortTest, ATopNSortKeepsItsCountAndOthersGroupBesideWhatEverySortHas)
{
    const auto fresh = create<sa::IPQXTopNSort>(CLSID_TopNSort);
    LONG count = -1;
    ASSERT_EQ(fresh->get_NIndividualGroups(&count), S_OK);
    EXPECT_EQ(count, 0) << "unset";
    ComBstr others;
    ASSERT_EQ(fresh->get_OthersGroupName(others.receive()), S_OK);
    EXPECT_EQ(others.view(), u"");

    const auto sort = topN(u"{T.Netto}", 6, 3, u"Lainnya");
    ASSERT_EQ(sort->get_NIndividualGroups(&count), S_OK);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(sort->get_OthersGroupName(others.receive()), S_OK);
    EXPECT_EQ(others.view(), u"Lainnya");
    LONG direction = -1;
    ASSERT_EQ(sort->get_SortDirection(&direction), S_OK);
    EXPECT_EQ(direction, 6);

    // The same object seen through the plain sort interface: the field put through the Top N
    // interface must be found here too, so both interfaces have to work on one state.
    const auto plain = asSort(sort.get());
    ComPtr<sa::IPQXField> field;
    ASSERT_EQ(plain->get_SortField(field.put()), S_OK);
    EXPECT_EQ(nameOf(field.get()), u"{T.Netto}") << "reached through the sort interface as well";
    EXPECT_EQ(sort->get_NIndividualGroups(nullptr), E_POINTER);
}

TEST_F(DataDefModelSortTest, ATopNSortComparesEveryPropertyAndTheFieldByNameWithoutCase)
{
    using Change = std::function<void(sa::IPQXTopNSort*)>;
    // The expected answer is part of the row, since two rows must leave the sorts equal: the one
    // that changes nothing and the one that changes only the case of the field's name.
    struct Case {
        const char* what;
        Change change;
        bool equal;
    };
    // The changes apply to a sort on {T.Netto} with direction 4, count 3 and others group
    // "Lainnya". The last row differs from that in one letter's case and must still count, so the
    // group name is compared with case while the field's name is not.
    const Case cases[] = {
        {"nothing", [](sa::IPQXTopNSort*) {}, true},
        {"field name in other letters",
         [](auto* s) { EXPECT_EQ(s->put_SortField(databaseField(u"{t.netto}").get()), S_OK); }, true},
        {"field", [](auto* s) { EXPECT_EQ(s->put_SortField(databaseField(u"{T.Tara}").get()), S_OK); }, false},
        {"no field", [](auto* s) { EXPECT_EQ(s->put_SortField(nullptr), S_OK); }, false},
        {"direction", [](auto* s) { EXPECT_EQ(s->put_SortDirection(5), S_OK); }, false},
        {"count", [](auto* s) { EXPECT_EQ(s->put_NIndividualGroups(4), S_OK); }, false},
        {"others group", [](auto* s) { EXPECT_EQ(s->put_OthersGroupName(ComBstr(u"lainnya").get()), S_OK); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sorts are built anew for each row, and each has a field object of its own. The
        // unchanged row can thus be equal only if fields are compared by content and not by
        // identity.
        const auto a = topN(u"{T.Netto}", 4, 3, u"Lainnya");
        const auto b = topN(u"{T.Netto}", 4, 3, u"Lainnya");
        c.change(b.get());
        // The comparison goes through the plain sort interface on purpose: a difference only in
        // the Top N part, such as count 3 against 4, has to be seen there as well.
        EXPECT_EQ(equal(asSort(a.get()).get(), asSort(b.get()).get()), c.equal);
        EXPECT_EQ(equal(asSort(b.get()).get(), asSort(a.get()).get()), c.equal);
    }
}

TEST_F(DataDefModelSortTest, ASortComparesItsFieldByNameAndItsDirectionAndIsNeverATopNSort)
{
    EXPECT_TRUE(equal(sortOn(u"{T.Netto}", 1).get(), sortOn(u"{T.NETTO}", 1).get()));
    EXPECT_FALSE(equal(sortOn(u"{T.Netto}", 1).get(), sortOn(u"{T.Netto}", 0).get()));
    EXPECT_FALSE(equal(sortOn(u"{T.Netto}", 1).get(), sortOn(u"{T.Tara}", 1).get()));

    const auto plain = sortOn(u"{T.Netto}", 0);
    // Direction 0, count 0 and an empty others group are what a new Top N sort has, so nothing but
    // the kind of object sets it apart from the plain sort.
    const auto top = asSort(topN(u"{T.Netto}", 0, 0, u"").get());
    EXPECT_FALSE(equal(plain.get(), top.get())) << "the same field and direction, another kind";
    EXPECT_FALSE(equal(top.get(), plain.get()));
    // Copying needs a target of the source's own kind. It is refused in both directions, so a Top
    // N sort does not take over the shared part from a plain sort either.
    EXPECT_EQ(plain->CopyTo(top.get(), VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_EQ(top->CopyTo(plain.get(), VARIANT_TRUE), E_NOINTERFACE);
}

TEST_F(DataDefModelSortTest, ADeepCloneOrCopyClonesTheSortedFieldAShallowOneSharesIt)
{
    const ComPtr<sa::IPQXSort> sources[] = {sortOn(u"{T.Netto}", 1), asSort(topN(u"{T.Netto}", 4, 3, u"Lain").get())};
    for (const auto& source : sources) {
        for (bool deep : {true, false}) {
            // Tells the first element by its address in the array. This works because the loop
            // variable is a reference; a copy would have another address and every source would be
            // taken for a Top N sort.
            const bool plain = &source == sources;
            SCOPED_TRACE(std::string(plain ? "sort" : "Top N sort") + (deep ? ", deep" : ", shallow"));
            const auto clone = cloneOf(source.get(), deep);
            ASSERT_TRUE(clone);
            EXPECT_FALSE(sameObject(clone.get(), source.get()));
            EXPECT_TRUE(equal(clone.get(), source.get())) << "a Top N sort's clone is a Top N sort";
            ComPtr<sa::IPQXField> cloneField, sourceField;
            ASSERT_EQ(clone->get_SortField(cloneField.put()), S_OK);
            ASSERT_EQ(source->get_SortField(sourceField.put()), S_OK);
            // A shallow clone must hold the very same field object and a deep clone another one,
            // so the expected answer is the opposite of deep.
            EXPECT_EQ(sameObject(cloneField.get(), sourceField.get()), !deep);

            // The target has to be of the source's kind, or CopyTo answers E_NOINTERFACE. It
            // starts with another field and direction, so being equal afterwards can come only
            // from the copy.
            const auto target = plain ? sortOn(u"{T.X}", 0) : asSort(topN(u"{T.X}", 5, 1, u"").get());
            ASSERT_EQ(source->CopyTo(target.get(), deep ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
            EXPECT_TRUE(equal(target.get(), source.get()));
            ASSERT_EQ(target->get_SortField(cloneField.put()), S_OK);
            EXPECT_EQ(sameObject(cloneField.get(), sourceField.get()), !deep);
        }
    }
}

}  // namespace
