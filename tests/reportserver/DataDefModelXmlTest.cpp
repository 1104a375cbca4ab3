// Tests of the data-definition items' XML persistence: each saves what it holds, the objects it
// holds as elements of their own, and reads back into an object equal to the saved one, replacing
// what that object held.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "tests/reportserver/DataDefModelTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::create;
using platform::reportserver::test::databaseField;
using platform::reportserver::test::dateOptions;
using platform::reportserver::test::equal;
using platform::reportserver::test::groupOn;
using platform::reportserver::test::namedGroups;
using platform::reportserver::test::textOf;

// Checks that the data-definition items survive being written to XML and read again. One helper
// does the round trip: it saves an item, loads the document into a second object of the same class
// that may already hold other content, and compares the two by equality and by text. The other
// tests look at the XML itself, or load a short hand-written document and read the values back.
// The tests share the document owned by the fixture's second base, so a new one has to be started
// between two saves.
class DataDefModelXmlTest : public platform::reportserver::test::ModelStandInFixture,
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

    // Saves the object, reads the document into a new object of its class and answers whether the
    // two are equal with the same text; the new object first gets content of its own to replace.
    template <typename Interface>
    void expectRoundTrip(const ComPtr<Interface>& saved, const CLSID& clsid,
                         const std::function<void(Interface*)>& scribble)
    {
        save(saved.get());
        const auto read = create<Interface>(clsid);
        scribble(read.get());
        // A failed ASSERT leaves this helper but not the test that called it; the SCOPED_TRACE of
        // the calling block then says which item failed.
        ASSERT_EQ(load(read.get()), S_OK);
        EXPECT_TRUE(equal(read.get(), saved.get()));
        EXPECT_EQ(textOf(read.get()), textOf(saved.get()));
        // Leaves a new document behind, so a block can call the helper twice in a row, as the
        // range list block does.
        newDocument();
    }
};

TEST_F(DataDefModelXmlTest, EveryItemReadsBackEqualToWhatItSaved)
{
    {
        SCOPED_TRACE("formula");
        auto formula = create<sa::IPQXFormulaField>(CLSID_FormulaField);
        ASSERT_EQ(formula->put_Name(ComBstr(u"{@Bruto}").get()), S_OK);
        ASSERT_EQ(formula->put_FormulaText(ComBstr(u"{T.Netto} + {T.Tara}").get()), S_OK);
        ASSERT_EQ(formula->put_Syntax(2), S_OK);
        ASSERT_EQ(formula->put_ValueKind(7), S_OK);
        ASSERT_EQ(formula->put_CanGroup(VARIANT_TRUE), S_OK);
        ASSERT_EQ(formula->put_EvaluationTime(2), S_OK);
        ASSERT_EQ(formula->put_IsArray(VARIANT_TRUE), S_OK);
        // Interface has to be named in the call, because it can't be deduced from a lambda passed
        // for a std::function parameter. The Syntax of -1 put into the new object must give way to
        // the saved 2.
        expectRoundTrip<sa::IPQXFormulaField>(formula, CLSID_FormulaField,
                                              [](auto* f) { EXPECT_EQ(f->put_Syntax(-1), S_OK); });
    }
    {
        SCOPED_TRACE("summary");
        auto summary = create<sa::IPQXSummaryField>(CLSID_SummaryField);
        ASSERT_EQ(summary->put_Operation(9), S_OK);
        ASSERT_EQ(summary->put_SummarizedField(databaseField(u"{T.Kode}", 11).get()), S_OK);
        ASSERT_EQ(summary->put_Group(groupOn(u"{T.Tanggal}", dateOptions(2)).get()), S_OK);
        // The new object starts with {T.X} as its summarized field, so a load that kept existing
        // content would not compare equal to the saved {T.Kode}.
        expectRoundTrip<sa::IPQXSummaryField>(summary, CLSID_SummaryField, [](auto* s) {
            EXPECT_EQ(s->put_SummarizedField(databaseField(u"{T.X}").get()), S_OK);
        });
    }
    {
        SCOPED_TRACE("group name");
        auto groupName = create<sa::IPQXGroupNameField>(CLSID_GroupNameField);
        ASSERT_EQ(groupName->put_Group(groupOn(u"{T.Shift}", namedGroups({u"Pagi", u"Malam"})).get()), S_OK);
        expectRoundTrip<sa::IPQXGroupNameField>(groupName, CLSID_GroupNameField, [](auto*) {});
    }
    {
        SCOPED_TRACE("group without options");
        // The saved group has no options while the new one gets date options first. The two are
        // equal afterwards only if loading also takes away what the document doesn't mention.
        expectRoundTrip<sa::IPQXGroup>(groupOn(u"{T.G}", nullptr), CLSID_Group,
                                       [](auto* g) { EXPECT_EQ(g->put_GroupOptions(dateOptions(1).get()), S_OK); });
    }
    {
        SCOPED_TRACE("Top N sort");
        auto sort = create<sa::IPQXTopNSort>(CLSID_TopNSort);
        ASSERT_EQ(sort->put_SortField(databaseField(u"{T.Netto}").get()), S_OK);
        ASSERT_EQ(sort->put_SortDirection(5), S_OK);
        ASSERT_EQ(sort->put_NIndividualGroups(3), S_OK);
        ASSERT_EQ(sort->put_OthersGroupName(ComBstr(u"Lainnya").get()), S_OK);
        expectRoundTrip<sa::IPQXTopNSort>(sort, CLSID_TopNSort, [](auto*) {});
    }
    {
        SCOPED_TRACE("sort");
        auto sort = create<sa::IPQXSort>(CLSID_Sort);
        ASSERT_EQ(sort->put_SortField(databaseField(u"{T.Netto}").get()), S_OK);
        ASSERT_EQ(sort->put_SortDirection(1), S_OK);
        expectRoundTrip<sa::IPQXSort>(sort, CLSID_Sort, [](auto* s) { EXPECT_EQ(s->put_SortDirection(0), S_OK); });
    }
    {
        SCOPED_TRACE("field range list");
        auto range = create<sa::IPQXFieldRangeFilterItem>(CLSID_FieldRangeFilterItem);
        ASSERT_EQ(range->put_RangeField(databaseField(u"{T.Kode}", 11).get()), S_OK);
        ASSERT_EQ(range->put_Operation(9), S_OK);
        ComPtr<sa::IPQXValues> values;
        ASSERT_EQ(range->get_Values(values.put()), S_OK);
        ASSERT_EQ(values->Add(ComVariant(u"B").get()), S_OK);
        ASSERT_EQ(values->Add(ComVariant(u"D").get()), S_OK);
        auto op = create<sa::IPQXOperatorFilterItem>(CLSID_OperatorFilterItem);
        ASSERT_EQ(op->put_Operator(ComBstr(u"OR").get()), S_OK);
        auto list = create<sa::IPQXFieldRangeListFilterItem>(CLSID_FieldRangeListFilterItem);
        ComPtr<sa::IPQXFilterItems> items;
        ASSERT_EQ(list->get_Items(items.put()), S_OK);
        LONG at = 0;
        // An index of -1 appends: the range goes in first and the operator second, and the text
        // checked below shows them in that order, with OR after the range.
        ASSERT_EQ(items->Insert(range.as<sa::IPQXFilterItem>(sa::IPQXFilterItem::iid).get(), -1, &at), S_OK);
        ASSERT_EQ(items->Insert(op.as<sa::IPQXFilterItem>(sa::IPQXFilterItem::iid).get(), -1, &at), S_OK);
        EXPECT_EQ(textOf(list.get()), u"({T.Kode} in [\"B\", \"D\"] OR)");
        expectRoundTrip<sa::IPQXFieldRangeListFilterItem>(list, CLSID_FieldRangeListFilterItem, [](auto*) {});
        // The same range is saved again by itself, outside the list. Its Operation of 9 has to
        // replace the 1 that the new object is given.
        expectRoundTrip<sa::IPQXFieldRangeFilterItem>(range, CLSID_FieldRangeFilterItem,
                                                      [](auto* r) { EXPECT_EQ(r->put_Operation(1), S_OK); });
    }
}

TEST_F(DataDefModelXmlTest, PlainValuesAreSavedAsElementsOfTheirNames)
{
    auto dated = create<sa::IPQXDateGroupOptions>(CLSID_DateGroupOptions);
    ASSERT_EQ(dated->put_DateCondition(3), S_OK);
    // The expected string is the whole document, so an additional element or attribute would fail
    // the test as much as a missing one.
    EXPECT_EQ(save(dated.get()), u"<Saved version=\"2\"><DateCondition>3</DateCondition></Saved>");

    newDocument();
    auto op = create<sa::IPQXOperatorFilterItem>(CLSID_OperatorFilterItem);
    ASSERT_EQ(op->put_Operator(ComBstr(u"AND").get()), S_OK);
    EXPECT_EQ(save(op.get()), u"<Saved version=\"2\"><Operator>AND</Operator></Saved>");

    newDocument();
    // Plain group options have no value to write, which leaves the root element empty but still
    // carrying its version.
    const auto plain = create<sa::IPQXGroupOptions>(CLSID_GroupOptions);
    EXPECT_EQ(save(plain.get()), u"<Saved version=\"2\"/>");
}

TEST_F(DataDefModelXmlTest, AFormulaWithoutSyntaxOrValueKindReadsAsANewOne)
{
    // The document leaves out Syntax and ValueKind, and its root has no version either; loading
    // must still succeed.
    parse(u"<Saved><Name>{@Bruto}</Name><FormulaText>1</FormulaText></Saved>");
    const auto read = create<sa::IPQXFormulaField>(CLSID_FormulaField);
    // 2 and 7 differ from the values expected after the load, 1 and 255. That tells a load which
    // resets missing values from one that leaves the object's old values alone.
    ASSERT_EQ(read->put_Syntax(2), S_OK);
    ASSERT_EQ(read->put_ValueKind(7), S_OK);
    ASSERT_EQ(load(read.get()), S_OK);
    LONG syntax = 0;
    LONG kind = 0;
    ASSERT_EQ(read->get_Syntax(&syntax), S_OK);
    ASSERT_EQ(read->get_ValueKind(&kind), S_OK);
    EXPECT_EQ(syntax, 1);
    EXPECT_EQ(kind, 255);
    EXPECT_EQ(textOf(read.get()), u"{@Bruto} = 1");
}

}  // namespace
