// Tests of the data definition's formula, summary and group-name fields: what a new one holds, the
// names a summary and a group name are given from what they hold, a summary's value kind, which
// properties take part in the comparison, and clones and copies that clone the held objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "tests/reportserver/DataDefModelTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::databaseField;
using platform::reportserver::test::dateOptions;
using platform::reportserver::test::equal;
using platform::reportserver::test::expectCopied;
using platform::reportserver::test::groupOn;
using platform::reportserver::test::nameOf;
using platform::reportserver::test::plainOptions;
using platform::reportserver::test::realKind;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textKind;
using platform::reportserver::test::textOf;
using platform::reportserver::test::valueKindOf;
using platform::reportserver::test::wholeNumberKind;
using testsupport::callByName;

// Builds fields as COM objects by class id, sets them up through their property setters and reads
// them back through getters and the shared test helpers. formula() and summary() return filled
// objects, and asField() turns one into the general field interface through which cloning is done.
// A summary or group name holds pointers to other objects, so the tests change or replace those
// objects and then look at the name, the equality or the object identity that results.
// expectHeld() uses identity to tell a deep copy from a shallow one. Objects are built inside the
// tests, so no test relies on one left by another.
class DataDefModelFieldTest : public platform::reportserver::test::ModelStandInFixture {};

// The setters are checked with EXPECT because gtest's ASSERT macros need a function returning
// void. A setter that fails is recorded and the test goes on with a half-filled formula. The other
// properties keep their starting values, so two calls with the same arguments must give equal
// formulas; the comparison test is built on that.
ComPtr<sa::IPQXFormulaField> formula(std::u16string_view name, std::u16string_view text)
{
    auto made = create<sa::IPQXFormulaField>(CLSID_FormulaField);
    EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(made->put_FormulaText(ComBstr(text).get()), S_OK);
    return made;
}

// A null field or group is a valid argument and its setter must still return S_OK, since the group
// defaults to null and some tests leave out the field. Callers often pass the pointer of a
// temporary that is released when the statement ends, so the summary has to hold its own
// references for later reads to work.
ComPtr<sa::IPQXSummaryField> summary(LONG operation, sa::IPQXField* field, sa::IPQXGroup* group = nullptr)
{
    auto made = create<sa::IPQXSummaryField>(CLSID_SummaryField);
    EXPECT_EQ(made->put_Operation(operation), S_OK);
    EXPECT_EQ(made->put_SummarizedField(field), S_OK);
    EXPECT_EQ(made->put_Group(group), S_OK);
    return made;
}

// Asks the object for the general field interface by QueryInterface, so it works for a formula, a
// summary and a group name alike. The result owns the reference that the query adds. A failure is
// recorded here, but the caller still gets the pointer back.
ComPtr<sa::IPQXField> asField(IUnknown* object)
{
    ComPtr<sa::IPQXField> field;
    EXPECT_EQ(object->QueryInterface(sa::IPQXField::iid, field.putVoid()), S_OK);
    return field;
}

// Reads one formula before anything is put on it, then fills a second. The syntax and grouping
// values put on the second differ from the starting ones, 2 against 1 and true against false, so a
// setter that did nothing would show.
TEST_F(DataDefModelFieldTest, ANewFormulaIsUncheckedInTheFirstSyntaxAndKeepsWhatIsPut)
{
    const auto fresh = create<sa::IPQXFormulaField>(CLSID_FormulaField);
    EXPECT_EQ(valueKindOf(fresh.get()), 255) << "a formula nobody has checked gives a kind not known yet";
    LONG syntax = 0;
    EXPECT_EQ(fresh->get_Syntax(&syntax), S_OK);
    EXPECT_EQ(syntax, 1);
    // Starts as the opposite of the expected answer, so a getter that returned S_OK without
    // writing its result would be caught. The syntax variable does the same by starting at 0 when
    // 1 is expected.
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(fresh->get_CanGroup(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // By COM convention a null BSTR and an empty one mean the same text, so comparing text could
    // not tell them apart. The test asks for null itself.
    ComBstr name;
    ASSERT_EQ(fresh->get_Name(name.receive()), S_OK);
    EXPECT_TRUE(name.isNull()) << "a field without a name has a null name";

    const auto made = formula(u"{@Bruto}", u"{T.Netto} + {T.Tara}");
    EXPECT_EQ(made->put_ValueKind(realKind), S_OK);
    EXPECT_EQ(made->put_Syntax(2), S_OK);
    EXPECT_EQ(made->put_CanGroup(VARIANT_TRUE), S_OK);
    EXPECT_EQ(made->put_EvaluationTime(3), S_OK);
    EXPECT_EQ(made->put_IsArray(VARIANT_TRUE), S_OK);
    EXPECT_EQ(nameOf(made.get()), u"{@Bruto}");
    EXPECT_EQ(valueKindOf(made.get()), realKind);
    ComBstr text;
    EXPECT_EQ(made->get_FormulaText(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"{T.Netto} + {T.Tara}");
    EXPECT_EQ(made->get_Syntax(&syntax), S_OK);
    EXPECT_EQ(syntax, 2);
    LONG time = 0;
    EXPECT_EQ(made->get_EvaluationTime(&time), S_OK);
    EXPECT_EQ(time, 3);
    // The flag still holds VARIANT_FALSE from the first formula, so a true value here must have
    // been written by this getter.
    EXPECT_EQ(made->get_IsArray(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // The text is put together from the name, an equals sign with a space on both sides, and the
    // formula text.
    EXPECT_EQ(textOf(made.get()), u"{@Bruto} = {T.Netto} + {T.Tara}");
    // A null output pointer must be answered with an error code, not written through.
    EXPECT_EQ(made->get_Syntax(nullptr), E_POINTER);
}

// Builds two identical formulas for each row, changes one property on the second and compares
// them. Since the pair starts equal, an unequal result can only come from that one change.
TEST_F(DataDefModelFieldTest, EveryPropertyOfAFormulaTakesPartInItsComparisonAndTheNameWithoutCase)
{
    using Change = std::function<void(sa::IPQXFormulaField*)>;
    struct Case {
        const char* what;
        Change change;
        bool equal;
    };
    // The first row changes nothing and is the control for the others. Case counts differently by
    // property: {@BRUTO} still equals {@Bruto} as a name, while the formula text {t.netto} differs
    // from {T.Netto}.
    const Case cases[] = {
        {"nothing", [](sa::IPQXFormulaField*) {}, true},
        {"name in other letters", [](auto* f) { EXPECT_EQ(f->put_Name(ComBstr(u"{@BRUTO}").get()), S_OK); }, true},
        {"name", [](auto* f) { EXPECT_EQ(f->put_Name(ComBstr(u"{@Tara}").get()), S_OK); }, false},
        {"text in other letters", [](auto* f) { EXPECT_EQ(f->put_FormulaText(ComBstr(u"{t.netto}").get()), S_OK); },
         false},
        {"syntax", [](auto* f) { EXPECT_EQ(f->put_Syntax(2), S_OK); }, false},
        {"value kind", [](auto* f) { EXPECT_EQ(f->put_ValueKind(realKind), S_OK); }, false},
        {"can group", [](auto* f) { EXPECT_EQ(f->put_CanGroup(VARIANT_TRUE), S_OK); }, false},
        {"evaluation time", [](auto* f) { EXPECT_EQ(f->put_EvaluationTime(1), S_OK); }, false},
        {"array", [](auto* f) { EXPECT_EQ(f->put_IsArray(VARIANT_TRUE), S_OK); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = formula(u"{@Bruto}", u"{T.Netto}");
        const auto b = formula(u"{@Bruto}", u"{T.Netto}");
        c.change(b.get());
        // Asked in both directions, because equality has to give the same answer whichever object
        // comes first.
        EXPECT_EQ(equal(a.get(), b.get()), c.equal);
        EXPECT_EQ(equal(b.get(), a.get()), c.equal);
    }
}

// The clone is made through the general field interface, by code that need not know it has a
// formula. The copy is made through the formula interface onto an object that already exists.
TEST_F(DataDefModelFieldTest, AFormulaClonesThroughTheFieldInterfaceAndCopiesOntoAnother)
{
    const auto source = formula(u"{@Bruto}", u"{T.Netto} + {T.Tara}");
    EXPECT_EQ(source->put_CanGroup(VARIANT_TRUE), S_OK);
    const ComPtr<sa::IPQXField> clone = cloneOf(asField(source.get()).get(), true);
    // Querying the clone for the formula interface proves its kind survived. A clone that offered
    // just the general field interface would give a null pointer here.
    const auto cloneAsFormula = clone.as<sa::IPQXFormulaField>(sa::IPQXFormulaField::iid);
    ASSERT_TRUE(cloneAsFormula) << "a clone of a formula is a formula";
    EXPECT_FALSE(sameObject(clone.get(), source.get()));
    EXPECT_TRUE(equal(cloneAsFormula.get(), source.get()));

    // The target starts with another name, another text and grouping left off, so it can equal the
    // source only if the copy overwrites all three.
    const auto target = formula(u"{@Other}", u"1");
    ASSERT_EQ(source->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(target.get(), source.get()));
    // Changing the source after the copy shows whether the target took the text over or still
    // reads it from the source.
    EXPECT_EQ(source->put_FormulaText(ComBstr(u"0").get()), S_OK);
    EXPECT_EQ(textOf(target.get()), u"{@Bruto} = {T.Netto} + {T.Tara}") << "a copy, not a link";
}

// Checks the name for the operation numbers 0 to 10, once without a group and once with one. A
// group adds a comma and its condition field's name inside the brackets.
TEST_F(DataDefModelFieldTest, ASummaryIsNamedByItsOperationItsFieldAndItsGroupsConditionField)
{
    struct Case {
        LONG operation;
        const char16_t* ungrouped;
        const char16_t* grouped;
    };
    // Operation 0 on {T.F} grouped on {T.G} gives the word Sum, then the bracketed pair ({T.F},
    // {T.G}). Numbers 0 to 9 have words of their own. 10 has none and falls back to the word
    // Operation with the number, so an unknown value still gives a readable name and no error.
    const Case cases[] = {
        {0, u"Sum ({T.F})", u"Sum ({T.F}, {T.G})"},
        {1, u"Average ({T.F})", u"Average ({T.F}, {T.G})"},
        {2, u"Variance ({T.F})", u"Variance ({T.F}, {T.G})"},
        {3, u"StdDev ({T.F})", u"StdDev ({T.F}, {T.G})"},
        {4, u"Maximum ({T.F})", u"Maximum ({T.F}, {T.G})"},
        {5, u"Minimum ({T.F})", u"Minimum ({T.F}, {T.G})"},
        {6, u"Count ({T.F})", u"Count ({T.F}, {T.G})"},
        {7, u"PopulationVariance ({T.F})", u"PopulationVariance ({T.F}, {T.G})"},
        {8, u"PopulationStdDev ({T.F})", u"PopulationStdDev ({T.F}, {T.G})"},
        {9, u"DistinctCount ({T.F})", u"DistinctCount ({T.F}, {T.G})"},
        {10, u"Operation 10 ({T.F})", u"Operation 10 ({T.F}, {T.G})"},
    };
    // One field and one group serve all the rows. The summaries only refer to them, and nothing in
    // the loop changes them.
    const auto field = databaseField(u"{T.F}");
    const auto group = groupOn(u"{T.G}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const auto whole = summary(c.operation, field.get());
        EXPECT_EQ(nameOf(whole.get()), c.ungrouped);
        EXPECT_EQ(textOf(whole.get()), c.ungrouped) << "the text is the name";
        const auto perGroup = summary(c.operation, field.get(), group.get());
        EXPECT_EQ(nameOf(perGroup.get()), c.grouped);
        EXPECT_EQ(textOf(perGroup.get()), c.grouped);
    }
}

// The name must not be stored when the field or group is put. It is worked out from the held
// objects at each read, so a rename further down shows at once.
TEST_F(DataDefModelFieldTest, ASummarysNameFollowsItsFieldAndGroupAndIsEmptyWhereTheyAreMissing)
{
    const auto field = databaseField(u"{T.F}");
    const auto group = groupOn(u"{T.G}");
    const auto made = summary(0, field.get(), group.get());
    // Renaming needs the database-field interface of the same object. The summary was given this
    // object before the rename and is not told about it.
    const auto fieldAsDatabaseField = field.as<sa::IPQXDatabaseField>(sa::IPQXDatabaseField::iid);
    ASSERT_EQ(fieldAsDatabaseField->put_Name(ComBstr(u"{T.Netto}").get()), S_OK);
    EXPECT_EQ(nameOf(made.get()), u"Sum ({T.Netto}, {T.G})") << "the name is made when it is read";

    // The summary still holds a group, but that group now has no condition field. The comma
    // therefore stays with nothing after it, whereas a summary with no group has no comma at all.
    ASSERT_EQ(group->put_ConditionField(nullptr), S_OK);
    EXPECT_EQ(nameOf(made.get()), u"Sum ({T.Netto}, )");
    EXPECT_EQ(nameOf(summary(4, nullptr).get()), u"Maximum ()");
    // Nothing is put on this one, so its name also shows that a new summary starts with operation
    // 0, Sum.
    const auto blank = create<sa::IPQXSummaryField>(CLSID_SummaryField);
    EXPECT_EQ(nameOf(blank.get()), u"Sum ()");
    EXPECT_EQ(blank->get_Name(nullptr), E_POINTER);
}

// The two counting operations, 6 and 9, give a whole number whatever they count. The other
// operations tried pass on the kind of the summarized field.
TEST_F(DataDefModelFieldTest, ACountIsAWholeNumberAndEveryOtherSummaryHasItsFieldsValueKind)
{
    const auto real = databaseField(u"{T.Netto}", realKind);
    const auto text = databaseField(u"{T.Nama}", textKind);
    struct Case {
        LONG operation;
        sa::IPQXField* field;
        LONG valueKind;
    };
    // Counting a text field gives a whole number, while the minimum of a text, operation 5, is
    // still a text. Without a field, a sum has no kind to pass on and gives 255, the kind not
    // known yet, but a count is still a whole number.
    const Case cases[] = {
        {0, real.get(), realKind},        {1, real.get(), realKind},
        {5, text.get(), textKind},        {6, real.get(), wholeNumberKind},
        {6, text.get(), wholeNumberKind}, {9, text.get(), wholeNumberKind},
        {8, real.get(), realKind},        {0, nullptr, 255},
        {6, nullptr, wholeNumberKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(valueKindOf(summary(c.operation, c.field).get()), c.valueKind);
    }
}

// Every row builds its own field and group, so equality cannot rest on sharing the same objects.
// It has to come from what they hold.
TEST_F(DataDefModelFieldTest, ASummaryComparesItsOperationItsFieldByNameAndItsGroup)
{
    using Make = std::function<ComPtr<sa::IPQXSummaryField>()>;
    // The row holds a function instead of a finished summary, so the objects are built inside the
    // loop, where a failing setter is reported under the row's name.
    struct Case {
        const char* what;
        Make make;
        bool equal;
    };
    // The last row groups on the same field {T.G} and differs just in the group's options, so
    // comparing groups by field name alone would wrongly pass them as equal. The row without a
    // group sets a null against a real group, which must be unequal in both directions.
    const Case cases[] = {
        {"the same, built again", [] { return summary(0, databaseField(u"{T.F}").get(), groupOn(u"{T.G}").get()); },
         true},
        {"field name in other letters",
         [] { return summary(0, databaseField(u"{t.f}").get(), groupOn(u"{T.G}").get()); }, true},
        {"operation", [] { return summary(1, databaseField(u"{T.F}").get(), groupOn(u"{T.G}").get()); }, false},
        {"field", [] { return summary(0, databaseField(u"{T.H}").get(), groupOn(u"{T.G}").get()); }, false},
        {"no group", [] { return summary(0, databaseField(u"{T.F}").get()); }, false},
        {"group on another field", [] { return summary(0, databaseField(u"{T.F}").get(), groupOn(u"{T.H}").get()); },
         false},
        {"group with other options",
         [] { return summary(0, databaseField(u"{T.F}").get(), groupOn(u"{T.G}", dateOptions(2)).get()); }, false},
    };
    const auto reference = summary(0, databaseField(u"{T.F}").get(), groupOn(u"{T.G}").get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto other = c.make();
        EXPECT_EQ(equal(reference.get(), other.get()), c.equal);
        EXPECT_EQ(equal(other.get(), reference.get()), c.equal);
    }
}

// What a clone or copy of a summary holds: its own field and group (deep) or the source's (shallow).
void expectHeld(sa::IPQXSummaryField* copy, sa::IPQXSummaryField* source, bool deep)
{
    ComPtr<sa::IPQXField> copyField;
    ComPtr<sa::IPQXField> sourceField;
    // ASSERT works here because the function returns void, but it leaves this function only; the
    // calling test goes on.
    ASSERT_EQ(copy->get_SummarizedField(copyField.put()), S_OK);
    ASSERT_EQ(source->get_SummarizedField(sourceField.put()), S_OK);
    ComPtr<sa::IPQXGroup> copyGroup;
    ComPtr<sa::IPQXGroup> sourceGroup;
    ASSERT_EQ(copy->get_Group(copyGroup.put()), S_OK);
    ASSERT_EQ(source->get_Group(sourceGroup.put()), S_OK);
    // The group is dereferenced further down, so a missing one must stop the check here. It also
    // rules out a copy that holds nothing.
    ASSERT_TRUE(copyField && copyGroup);
    // The same object is expected for a shallow copy and a different one for a deep copy, hence
    // the negated flag.
    EXPECT_EQ(sameObject(copyField.get(), sourceField.get()), !deep);
    EXPECT_EQ(sameObject(copyGroup.get(), sourceGroup.get()), !deep);
    EXPECT_EQ(nameOf(copyField.get()), u"{T.F}");
    EXPECT_TRUE(equal(copyGroup.get(), sourceGroup.get()));
    EXPECT_TRUE(equal(copy, source));

    // Looks one level further, from summary to group to options. A clone that copied the group but
    // went on sharing its options would pass the checks above and fail here.
    ComPtr<sa::IPQXGroupOptions> copyOptions;
    ComPtr<sa::IPQXGroupOptions> sourceOptions;
    ASSERT_EQ(copyGroup->get_GroupOptions(copyOptions.put()), S_OK);
    ASSERT_EQ(sourceGroup->get_GroupOptions(sourceOptions.put()), S_OK);
    EXPECT_EQ(sameObject(copyOptions.get(), sourceOptions.get()), !deep) << "a deep clone goes all the way down";
}

// Runs cloning and copying in both modes against one source. The source is never changed, so the
// second pass starts from the same state as the first.
TEST_F(DataDefModelFieldTest, ADeepCloneOrCopyOfASummaryClonesItsFieldAndGroupAShallowOneSharesThem)
{
    const auto source = summary(0, databaseField(u"{T.F}").get(), groupOn(u"{T.G}", dateOptions(3)).get());
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        const ComPtr<sa::IPQXField> clone = cloneOf(asField(source.get()).get(), deep);
        const auto cloneAsSummary = clone.as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid);
        ASSERT_TRUE(cloneAsSummary);
        expectHeld(cloneAsSummary.get(), source.get(), deep);

        // The target starts with another operation, another field and no group. The copy must
        // therefore replace what is there and also fill a place that was empty.
        const auto target = summary(6, databaseField(u"{T.X}").get());
        ASSERT_EQ(source->CopyTo(target.get(), deep ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        expectHeld(target.get(), source.get(), deep);
        // The target was built with 6 and must now hold the source's 0. Starting at -1 shows that
        // the getter really wrote the value.
        LONG operation = -1;
        EXPECT_EQ(target->get_Operation(&operation), S_OK);
        EXPECT_EQ(operation, 0);
    }
}

// Follows one group-name field from empty to grouped, then compares it with a second one whose
// group is replaced step by step, and last clones it.
TEST_F(DataDefModelFieldTest, AGroupNameIsNamedByItsGroupsConditionFieldAndIsAText)
{
    const auto made = create<sa::IPQXGroupNameField>(CLSID_GroupNameField);
    EXPECT_EQ(nameOf(made.get()), u"GroupName ()");
    const auto group = groupOn(u"{T.G}");
    ASSERT_EQ(made->put_Group(group.get()), S_OK);
    EXPECT_EQ(nameOf(made.get()), u"GroupName ({T.G})");
    EXPECT_EQ(textOf(made.get()), u"GroupName ({T.G})");
    EXPECT_EQ(valueKindOf(made.get()), textKind);
    // Identity is checked, not equality: the getter must give back the object that was put, with
    // no clone made on the way in.
    ComPtr<sa::IPQXGroup> held;
    ASSERT_EQ(made->get_Group(held.put()), S_OK);
    EXPECT_TRUE(sameObject(held.get(), group.get())) << "the group given is held itself";

    const auto other = create<sa::IPQXGroupNameField>(CLSID_GroupNameField);
    // The second field starts equal despite the other letter case, then gets a group with other
    // options, then none. Both changes must break the equality, so the group's options count and a
    // missing group is a difference.
    ASSERT_EQ(other->put_Group(groupOn(u"{t.g}").get()), S_OK);
    EXPECT_TRUE(equal(made.get(), other.get())) << "groups on the same field with equal options";
    ASSERT_EQ(other->put_Group(groupOn(u"{T.G}", dateOptions(1)).get()), S_OK);
    EXPECT_FALSE(equal(made.get(), other.get()));
    ASSERT_EQ(other->put_Group(nullptr), S_OK);
    EXPECT_FALSE(equal(made.get(), other.get()));

    // The deep clone must hold a group of its own that still compares equal to the first one.
    const ComPtr<sa::IPQXField> deep = cloneOf(asField(made.get()).get(), true);
    const auto deepAsGroupName = deep.as<sa::IPQXGroupNameField>(sa::IPQXGroupNameField::iid);
    ASSERT_TRUE(deepAsGroupName);
    ComPtr<sa::IPQXGroup> cloned;
    ASSERT_EQ(deepAsGroupName->get_Group(cloned.put()), S_OK);
    ASSERT_TRUE(cloned);
    EXPECT_FALSE(sameObject(cloned.get(), group.get()));
    EXPECT_TRUE(equal(deepAsGroupName.get(), made.get()));
}

// Uses the objects as a scripting client would, calling members by name with values passed as
// variants. This covers the names and the value conversions, which the typed calls in the other
// tests pass by.
TEST_F(DataDefModelFieldTest, ALateBoundClientBuildsASummaryAndAFormulaByTheirMemberNames)
{
    const auto made = create<sa::IPQXSummaryField>(CLSID_SummaryField);
    const auto field = databaseField(u"{T.Netto}", realKind);
    ASSERT_EQ(callByName(made.get(), u"Operation", DISPATCH_PROPERTYPUT, {ComVariant(6)}), S_OK);
    // An object is assigned by reference, so the call uses the put-by-reference flag where the
    // plain values use the ordinary put.
    ASSERT_EQ(
        callByName(made.get(), u"SummarizedField", DISPATCH_PROPERTYPUTREF, {testsupport::variantOf(field.get())}),
        S_OK);
    ComVariant name;
    ASSERT_EQ(callByName(made.get(), u"Name", DISPATCH_PROPERTYGET, {}, &name), S_OK);
    // The variant's type is checked first, because its string member may be read only when the
    // variant really holds a string.
    ASSERT_EQ(name.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(name.get().bstrVal), u"Count ({T.Netto})");
    ComVariant kind;
    ASSERT_EQ(callByName(made.get(), u"ValueKind", DISPATCH_PROPERTYGET, {}, &kind), S_OK);
    EXPECT_EQ(kind.get().lVal, wholeNumberKind);
    // Any failure code will do; what matters is that a derived name cannot be put.
    EXPECT_NE(callByName(made.get(), u"Name", DISPATCH_PROPERTYPUT, {ComVariant(u"x")}), S_OK)
        << "a summary's name is made, never set";

    const auto formulaField = create<sa::IPQXFormulaField>(CLSID_FormulaField);
    ASSERT_EQ(callByName(formulaField.get(), u"Name", DISPATCH_PROPERTYPUT, {ComVariant(u"{@Bruto}")}), S_OK);
    ASSERT_EQ(callByName(formulaField.get(), u"FormulaText", DISPATCH_PROPERTYPUT, {ComVariant(u"1 + 1")}), S_OK);
    // Put by name as a boolean variant and read back through the typed getter, which shows that
    // both ways reach the same property. VARIANT_TRUE is -1, not 1, so the exact value matters.
    ASSERT_EQ(callByName(formulaField.get(), u"CanGroup", DISPATCH_PROPERTYPUT, {ComVariant(true)}), S_OK);
    VARIANT_BOOL canGroup = VARIANT_FALSE;
    ASSERT_EQ(formulaField->get_CanGroup(&canGroup), S_OK);
    EXPECT_EQ(canGroup, VARIANT_TRUE);
    ComVariant text;
    ASSERT_EQ(callByName(formulaField.get(), u"Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    EXPECT_EQ(platform::com::bstrView(text.get().bstrVal), u"{@Bruto} = 1 + 1");
}

// The target starts without a group, so the group it ends up with must come from the copy.
TEST_F(DataDefModelFieldTest, AGroupNameCopiesOntoAnotherGroupName)
{
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        const auto source = create<sa::IPQXGroupNameField>(CLSID_GroupNameField);
        ASSERT_EQ(source->put_Group(groupOn(u"{T.G}").get()), S_OK);
        const auto target = create<sa::IPQXGroupNameField>(CLSID_GroupNameField);
        // The change handed over replaces the group pointer with null and leaves the group object
        // itself alone. That is why the same change can serve the shallow pass, where the two
        // fields share the group.
        expectCopied<sa::IPQXGroupNameField>(source.get(), target.get(), deep,
                                             [](auto* field) { EXPECT_EQ(field->put_Group(nullptr), S_OK); });
    }
}

}  // namespace
