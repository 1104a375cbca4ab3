// Tests of the data definition and its filters: the seven parts a definition holds, deep and
// shallow copies and equality over all of them, its text; a filter's items and the formula text
// they make, or the text put for a filter without items; both read back from XML.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// Builds data definitions and filters from small helpers, then checks them as wholes: cloned,
// copied, compared, written as text, and saved to XML and loaded again. Most tests of the
// definition start from fullDefinition, which fills each part, and use partsOf to reach the live
// objects inside. Two questions are kept apart: equal asks about content, sameObject about
// identity, and the difference between deep and shallow copies lies in the second. The filter
// tests reuse the definition's fixture because they need its XML document as well.
ComPtr<sa::IPQXField> modelField(std::u16string_view name)
{
    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

// Hands the operator out through the general filter item interface, the type that a filter's
// collection takes. A test that wants to change the operator later has to ask for the specific
// interface again.
ComPtr<sa::IPQXFilterItem> operatorItem(std::u16string_view op)
{
    const auto item = create<sa::IPQXOperatorFilterItem>(CLSID_OperatorFilterItem);
    EXPECT_EQ(item->put_Operator(ComBstr(op).get()), S_OK);
    return item.as<sa::IPQXFilterItem>(sa::IPQXFilterItem::iid);
}

// Gives the collection the filter itself holds, not a copy, so inserting into it or removing from
// it changes the filter's formula.
ComPtr<sa::IPQXFilterItems> itemsOf(sa::IPQXFilter* filter)
{
    ComPtr<sa::IPQXFilterItems> items;
    EXPECT_EQ(filter->get_Items(items.put()), S_OK);
    return items;
}

// Adds at the end through the filter's live collection, so nothing has to be put back into the
// filter. The answered index is required by Insert but not used here.
void append(sa::IPQXFilter* filter, const ComPtr<sa::IPQXFilterItem>& item)
{
    LONG at = -1;
    EXPECT_EQ(itemsOf(filter)->Insert(item.get(), -1, &at), S_OK);
}

// Reads the formula in effect: the joined texts of the items when there are some, otherwise the
// text that was put.
std::u16string formulaOf(sa::IPQXFilter* filter)
{
    ComBstr text;
    EXPECT_EQ(filter->get_FormulaText(text.receive()), S_OK);
    return text.toU16String();
}

// Makes a filter without items, the case in which the put text serves as the formula.
ComPtr<sa::IPQXFilter> filterWithText(std::u16string_view text)
{
    const auto filter = create<sa::IPQXFilter>(CLSID_Filter);
    EXPECT_EQ(filter->put_FormulaText(ComBstr(text).get()), S_OK);
    return filter;
}

// The five collections of a definition, read in the interface's order.
struct Parts {
    ComPtr<sa::IPQXFields> resultFields;
    ComPtr<sa::IPQXGroups> groups;
    ComPtr<sa::IPQXSorts> sorts;
    ComPtr<sa::IPQXFields> formulaFields;
    ComPtr<sa::IPQXFields> parameterFields;
    // The two filters may be null: a new definition has none until one is put, unlike the
    // collections above, which exist from the start.
    ComPtr<sa::IPQXFilter> recordFilter;
    ComPtr<sa::IPQXFilter> groupFilter;
};

// The struct holds references to the objects the definition has at that moment. Changes made
// through them reach the definition, but a filter put afterwards, or a CopyTo into the definition,
// is not seen until the parts are read again.
Parts partsOf(sa::IPQXDataDefinition* definition)
{
    Parts parts;
    EXPECT_EQ(definition->get_ResultFields(parts.resultFields.put()), S_OK);
    EXPECT_EQ(definition->get_Groups(parts.groups.put()), S_OK);
    EXPECT_EQ(definition->get_Sorts(parts.sorts.put()), S_OK);
    EXPECT_EQ(definition->get_FormulaFields(parts.formulaFields.put()), S_OK);
    EXPECT_EQ(definition->get_ParameterFields(parts.parameterFields.put()), S_OK);
    EXPECT_EQ(definition->get_RecordFilter(parts.recordFilter.put()), S_OK);
    EXPECT_EQ(definition->get_GroupFilter(parts.groupFilter.put()), S_OK);
    return parts;
}

// A definition with something in every part.
ComPtr<sa::IPQXDataDefinition> fullDefinition()
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    // The collections belong to the definition and are filled in place through this struct, so
    // none of them is put back. The filters are still null at this point and are put further down.
    const Parts parts = partsOf(definition.get());
    LONG at = -1;
    // Two result fields are needed because one of the equality rows swaps them and another removes
    // index 1.
    EXPECT_EQ(parts.resultFields->Insert(modelField(u"{T.Netto}").get(), -1, &at), S_OK);
    EXPECT_EQ(parts.resultFields->Insert(modelField(u"{T.Tara}").get(), -1, &at), S_OK);
    const auto group = create<sa::IPQXGroup>(CLSID_Group);
    EXPECT_EQ(group->put_ConditionField(modelField(u"{T.NoPol}").get()), S_OK);
    EXPECT_EQ(group->put_GroupOptions(create<sa::IPQXGroupOptions>(CLSID_GroupOptions).get()), S_OK);
    EXPECT_EQ(parts.groups->Insert(group.get(), -1, &at), S_OK);
    const auto sort = create<sa::IPQXSort>(CLSID_Sort);
    EXPECT_EQ(sort->put_SortField(modelField(u"{T.Tanggal}").get()), S_OK);
    EXPECT_EQ(parts.sorts->Insert(sort.get(), -1, &at), S_OK);
    const auto formula = create<sa::IPQXFormulaField>(CLSID_FormulaField);
    EXPECT_EQ(formula->put_Name(ComBstr(u"Bruto").get()), S_OK);
    EXPECT_EQ(formula->put_FormulaText(ComBstr(u"{T.Netto} + {T.Tara}").get()), S_OK);
    // Formula fields and parameter fields go into collections of the general field type, so each
    // is passed through its IPQXField interface.
    EXPECT_EQ(parts.formulaFields->Insert(formula.as<sa::IPQXField>(sa::IPQXField::iid).get(), -1, &at), S_OK);
    const auto parameter = create<sa::IPQXParameterField>(CLSID_ParameterField);
    EXPECT_EQ(parameter->put_Name(ComBstr(u"{?Shift}").get()), S_OK);
    EXPECT_EQ(parts.parameterFields->Insert(parameter.as<sa::IPQXField>(sa::IPQXField::iid).get(), -1, &at), S_OK);
    // The record filter gets its formula from an item and the group filter from a text, so
    // cloning, equality and XML are exercised on both forms.
    const auto record = create<sa::IPQXFilter>(CLSID_Filter);
    append(record.get(), operatorItem(u"NOT"));
    EXPECT_EQ(definition->put_RecordFilter(record.get()), S_OK);
    EXPECT_EQ(definition->put_GroupFilter(filterWithText(u"{T.Netto} > 0").get()), S_OK);
    return definition;
}

class DataDefModelDefinitionTest : public platform::reportserver::test::ModelStandInFixture,
                                   protected platform::reportserver::test::ModelXmlDocument {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the XML document is made, and TearDown goes the
        // opposite way, so the document exists only while the base setup does.
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }
};

TEST_F(DataDefModelDefinitionTest, ANewDefinitionHoldsFiveEmptyCollectionsOfItsOwnAndNoFilters)
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    const Parts parts = partsOf(definition.get());
    // The pointers are borrowed from parts, which has to stay alive while they are compared. Three
    // of the collections share one interface type, so getters that were mixed up would still
    // compile; the comparison by identity catches them.
    IUnknown* const collections[] = {parts.resultFields.get(), parts.groups.get(), parts.sorts.get(),
                                     parts.formulaFields.get(), parts.parameterFields.get()};
    for (std::size_t i = 0; i < std::size(collections); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(collections[i], nullptr);
        // Compares each collection with those before it, so the five give ten pairs, each looked
        // at once.
        for (std::size_t k = 0; k < i; ++k) {
            EXPECT_FALSE(sameObject(collections[i], collections[k])) << "each part is a collection of its own";
        }
    }
    EXPECT_EQ(parts.recordFilter, nullptr);
    EXPECT_EQ(parts.groupFilter, nullptr);
    // A second read must give the same object. A getter that made a new collection per call would
    // lose what callers insert into it.
    EXPECT_TRUE(sameObject(partsOf(definition.get()).groups.get(), parts.groups.get())) << "the collection held";
    EXPECT_EQ(textOf(definition.get()), u"data definition: no record filter");
    EXPECT_EQ(definition->get_Groups(nullptr), E_POINTER);
}

TEST_F(DataDefModelDefinitionTest, TheTextCountsTheCollectionsThatHaveItemsBeforeTheFilters)
{
    const auto definition = fullDefinition();
    const Parts parts = partsOf(definition.get());
    // The word is singular for a count of one and plural for two. The record filter contributes
    // its own text, while the group filter appears as its formula behind a label.
    EXPECT_EQ(textOf(definition.get()),
              u"data definition: 2 result fields, 1 group, 1 sort, 1 formula field, 1 parameter field | " +
                  textOf(parts.recordFilter.get()) + u" | group filter: {T.Netto} > 0");
}

TEST_F(DataDefModelDefinitionTest, ADeepCloneClonesAllSevenPartsAndAShallowOneSharesThem)
{
    const auto definition = fullDefinition();
    const Parts original = partsOf(definition.get());
    const auto deep = cloneOf(definition.get(), true);
    const auto shallow = cloneOf(definition.get(), false);
    const Parts deepParts = partsOf(deep.get());
    const Parts shallowParts = partsOf(shallow.get());
    const Parts* const all[] = {&original, &deepParts, &shallowParts};
    // Index 0 is the original, 1 the deep clone and 2 the shallow one. Each list names the parts
    // in the same order, so one index i stands for the same part in all three.
    std::vector<IUnknown*> held[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const Parts& p = *all[k];
        // Plain pointers are enough because the three Parts objects above keep the references for
        // the whole test.
        held[k] = {p.resultFields.get(),    p.groups.get(),       p.sorts.get(),      p.formulaFields.get(),
                   p.parameterFields.get(), p.recordFilter.get(), p.groupFilter.get()};
    }
    for (std::size_t i = 0; i < held[0].size(); ++i) {
        SCOPED_TRACE(i);
        // Checked first because a null part would also differ from the original's object and so
        // pass for a clone of its own.
        ASSERT_NE(held[1][i], nullptr);
        EXPECT_FALSE(sameObject(held[1][i], held[0][i])) << "the deep clone's part is its own";
        EXPECT_TRUE(sameObject(held[2][i], held[0][i])) << "the shallow clone's part is the original's";
    }
    EXPECT_TRUE(equal(deep.get(), definition.get()));
    EXPECT_EQ(textOf(deep.get()), textOf(definition.get()));

    // An item of the original changed in place: the deep clone kept its own.
    ComPtr<sa::IPQXSort> sort;
    // This sort is the object the definition holds, and the shallow clone reaches it through the
    // shared collection. Both see the new direction and stay equal to each other, while the deep
    // clone falls behind.
    ASSERT_EQ(original.sorts->get_Item(0, sort.put()), S_OK);
    ASSERT_EQ(sort->put_SortDirection(1), S_OK);
    EXPECT_FALSE(equal(deep.get(), definition.get()));
    EXPECT_TRUE(equal(shallow.get(), definition.get()));

    ComPtr<IDispatch> viewing;
    // Asked for after the sort was changed, so the viewing definition must show the present
    // content. It comes as IDispatch and is queried for the definition interface; its sorts are
    // another object, which makes it a copy and not a view of the same parts.
    ASSERT_EQ(definition->get_ViewingDataDefinition(viewing.put()), S_OK);
    const auto viewed = viewing.as<sa::IPQXDataDefinition>(sa::IPQXDataDefinition::iid);
    EXPECT_TRUE(equal(viewed.get(), definition.get()));
    EXPECT_FALSE(sameObject(partsOf(viewed.get()).sorts.get(), original.sorts.get()));
}

TEST_F(DataDefModelDefinitionTest, EveryPartCountsForEquality)
{
    using Change = std::function<void(sa::IPQXDataDefinition*)>;
    struct ChangeRow {
        const char* part;
        Change change;
    };
    // Each row alters one part and leaves the others equal, so a comparison that skips that part
    // fails under its name. A part may be changed by a count, an order, a flag on an item, a
    // different text or a missing filter.
    const ChangeRow rows[] = {
        {"result fields", [](auto* d) { ASSERT_EQ(partsOf(d).resultFields->Remove(1), S_OK); }},
        {"result field order",
         [](auto* d) {
             // Swaps the two result fields while their number and content stay the same, so order
             // alone has to make the difference.
             LONG to = -1;
             ASSERT_EQ(partsOf(d).resultFields->Move(0, 1, &to), S_OK);
         }},
        {"groups", [](auto* d) { ASSERT_EQ(partsOf(d).groups->Remove(0), S_OK); }},
        {"sorts", [](auto* d) { ASSERT_EQ(partsOf(d).sorts->Remove(0), S_OK); }},
        {"formula fields", [](auto* d) { ASSERT_EQ(partsOf(d).formulaFields->Remove(0), S_OK); }},
        {"parameter fields",
         [](auto* d) {
             ComPtr<sa::IPQXField> field;
             ASSERT_EQ(partsOf(d).parameterFields->get_Item(0, field.put()), S_OK);
             // Changes a flag inside the parameter instead of removing it, so equality has to look
             // into the item and past its name.
             ASSERT_EQ(field.as<sa::IPQXParameterField>(sa::IPQXParameterField::iid)->put_InUse(VARIANT_TRUE), S_OK);
         }},
        {"record filter", [](auto* d) { append(partsOf(d).recordFilter.get(), operatorItem(u"(")); }},
        {"no record filter", [](auto* d) { ASSERT_EQ(d->put_RecordFilter(nullptr), S_OK); }},
        {"group filter", [](auto* d) { ASSERT_EQ(d->put_GroupFilter(filterWithText(u"{T.Netto} > 1").get()), S_OK); }},
        {"no group filter", [](auto* d) { ASSERT_EQ(d->put_GroupFilter(nullptr), S_OK); }},
    };
    const auto definition = fullDefinition();
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.part);
        // A deep clone per row keeps the rows independent. A shallow one would share its parts
        // with the definition, and a change in place would alter both sides and leave them equal.
        const auto changed = cloneOf(definition.get(), true);
        // Shows that the two are equal before the change, so the inequality below can come only
        // from the row.
        ASSERT_TRUE(equal(changed.get(), definition.get()));
        row.change(changed.get());
        EXPECT_FALSE(equal(changed.get(), definition.get()));
        // Asked in the other direction too, since a part missing on one side could be overlooked
        // when the comparison starts from that side.
        EXPECT_FALSE(equal(definition.get(), changed.get()));
    }
}

TEST_F(DataDefModelDefinitionTest, CopyToGivesTheTargetTheContentAndKeepsItTheSameObject)
{
    const auto definition = fullDefinition();
    const auto target = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    // Keeps the target's first collections alive, so that after the copy it can be seen whether
    // they were filled or replaced.
    const Parts before = partsOf(target.get());
    ASSERT_EQ(definition->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(target.get(), definition.get()));
    EXPECT_FALSE(sameObject(partsOf(target.get()).groups.get(), partsOf(definition.get()).groups.get()));
    LONG count = -1;
    // Zero groups here, while the target now has one, shows that CopyTo gives the target other
    // collections. A caller that held on to an earlier collection no longer sees the target's
    // content.
    ASSERT_EQ(before.groups->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0) << "the collection the target held before is left as it was";

    // Copies again into the same target, this time shallow: the cloned parts from before must give
    // way to the definition's own objects.
    ASSERT_EQ(definition->CopyTo(target.get(), VARIANT_FALSE), S_OK);
    EXPECT_TRUE(sameObject(partsOf(target.get()).groups.get(), partsOf(definition.get()).groups.get()));
    EXPECT_EQ(definition->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(DataDefModelDefinitionTest, TheWholeDefinitionReadsBackFromXmlEqualToWhatWasSaved)
{
    const auto definition = fullDefinition();
    save(definition.get());
    const auto read = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    // Gives the target a filter beforehand, so loading has to replace what is there. A filter that
    // merely stayed would leave the text "old" and make the two unequal.
    ASSERT_EQ(read->put_RecordFilter(filterWithText(u"old").get()), S_OK);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), definition.get()));
    EXPECT_EQ(textOf(read.get()), textOf(definition.get()));

    // A definition saved before the collections existed reads with empty ones.
    parse(
        u"<Saved><RecordFilter xsi:type=\"ReportServer.Filter\" "
        u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><FormulaText>{T.A} = 1</FormulaText>"
        u"</RecordFilter></Saved>");
    const auto old = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ASSERT_EQ(load(old.get()), S_OK);
    // The XML names only the record filter. The collections it does not mention must still exist
    // after loading, since callers insert into them without testing for null.
    const Parts parts = partsOf(old.get());
    ASSERT_NE(parts.resultFields, nullptr);
    ASSERT_NE(parts.groups, nullptr);
    ASSERT_NE(parts.parameterFields, nullptr);
    ASSERT_NE(parts.recordFilter, nullptr);
    EXPECT_EQ(formulaOf(parts.recordFilter.get()), u"{T.A} = 1");
    // A filter that was read with a formula text and no items still has a collection, so items can
    // be appended to it later.
    EXPECT_NE(itemsOf(parts.recordFilter.get()), nullptr);
}

// Adds nothing to the definition's fixture; the separate name groups the filter tests in a suite
// of their own while save and load stay available.
class DataDefModelFilterTest : public DataDefModelDefinitionTest {};

TEST_F(DataDefModelFilterTest, TheFormulaIsTheItemsTextsJoinedByBlanksOrTheTextPutWhenThereAreNoItems)
{
    const auto filter = create<sa::IPQXFilter>(CLSID_Filter);
    EXPECT_EQ(formulaOf(filter.get()), u"");
    // This text is covered, not lost, when items are added below; it is expected again once they
    // have been removed.
    ASSERT_EQ(filter->put_FormulaText(ComBstr(u"{T.Netto} > 0").get()), S_OK);
    EXPECT_EQ(formulaOf(filter.get()), u"{T.Netto} > 0");

    const auto open = operatorItem(u"(");
    const auto negation = operatorItem(u"NOT");
    append(filter.get(), open);
    append(filter.get(), negation);
    // Taken from the items' own texts, so the test depends on the joining by one blank and not on
    // how an operator words itself.
    const std::u16string joined = textOf(open.get()) + u" " + textOf(negation.get());
    EXPECT_EQ(formulaOf(filter.get()), joined);
    EXPECT_EQ(textOf(filter.get()), u"filter: " + joined);

    // A change to an item held is the filter's change at once.
    ASSERT_EQ(
        negation.as<sa::IPQXOperatorFilterItem>(sa::IPQXOperatorFilterItem::iid)->put_Operator(ComBstr(u"AND").get()),
        S_OK);
    // The expected text is built anew after the change, so a filter that had stored the joined
    // formula at the time of the insert would fail here.
    EXPECT_EQ(formulaOf(filter.get()), textOf(open.get()) + u" " + textOf(negation.get()));

    const auto items = itemsOf(filter.get());
    // Removes from the back, so index 0 is still valid for the second call.
    ASSERT_EQ(items->Remove(1), S_OK);
    ASSERT_EQ(items->Remove(0), S_OK);
    EXPECT_EQ(formulaOf(filter.get()), u"{T.Netto} > 0") << "without items the text put stands again";
    EXPECT_EQ(filter->get_FormulaText(nullptr), E_POINTER);
}

TEST_F(DataDefModelFilterTest, FiltersWithTheSameFormulaAreEqualHowEverItIsMade)
{
    const auto withItems = create<sa::IPQXFilter>(CLSID_Filter);
    append(withItems.get(), operatorItem(u"NOT"));
    const std::u16string formula = formulaOf(withItems.get());
    // Takes the formula the items made and puts it as plain text into a filter without items. The
    // two are built differently and share only the resulting formula, which is what equality goes
    // by.
    const auto withText = filterWithText(formula);
    EXPECT_TRUE(equal(withItems.get(), withText.get()));
    EXPECT_TRUE(equal(withText.get(), withItems.get()));

    std::u16string otherCase = formula;
    // A leading N becomes n, and another first character is replaced by N, so the text differs
    // from the formula in either case.
    otherCase[0] = static_cast<char16_t>(otherCase[0] == u'N' ? u'n' : u'N');
    EXPECT_FALSE(equal(withItems.get(), filterWithText(otherCase).get())) << "a change of case changes the formula";
}

TEST_F(DataDefModelFilterTest, ADeepCloneClonesTheItemsAndAShallowOneSharesThem)
{
    const auto filter = create<sa::IPQXFilter>(CLSID_Filter);
    append(filter.get(), operatorItem(u"NOT"));
    const auto deep = cloneOf(filter.get(), true);
    const auto shallow = cloneOf(filter.get(), false);
    // Identity is asked of the collection that holds the items. The shallow clone shares that
    // collection itself, not merely the items in it.
    EXPECT_FALSE(sameObject(itemsOf(deep.get()).get(), itemsOf(filter.get()).get()));
    EXPECT_TRUE(sameObject(itemsOf(shallow.get()).get(), itemsOf(filter.get()).get()));
    EXPECT_TRUE(equal(deep.get(), filter.get()));

    // Appended through the original, the item also appears in the shallow clone because the two
    // have one collection. The deep clone still holds just the first item and is no longer equal.
    append(filter.get(), operatorItem(u"("));
    EXPECT_FALSE(equal(deep.get(), filter.get()));
    EXPECT_TRUE(equal(shallow.get(), filter.get()));

    save(filter.get());
    // Starts with a put text and no items, so after loading the formula has to come from the items
    // read. Equality alone would also hold for a filter with the same formula as text, which is
    // why the count of 2 is checked too.
    const auto read = filterWithText(u"old");
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), filter.get()));
    LONG count = -1;
    ASSERT_EQ(itemsOf(read.get())->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
}

}  // namespace
