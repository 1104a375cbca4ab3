// Tests of the parameter field's prompting properties: what a new field has, each property read
// back and its bad values refused, equality over every property, deep and shallow copies of the
// objects it holds, and XML.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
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

using Parameter = sa::IPQXParameterField;

// Each number goes in as a VT_I4 value in the order given. The order matters to the callers,
// because lists with the same numbers in another order do not compare equal.
ComPtr<sa::IPQXValues> valuesOf(std::initializer_list<std::int32_t> numbers)
{
    const auto values = create<sa::IPQXValues>(CLSID_Values);
    for (const std::int32_t number : numbers) {
        EXPECT_EQ(values->Add(ComVariant(number).get()), S_OK);
    }
    return values;
}

// The field is built through its database interface and handed out as the general field interface,
// the type that the tests read a browse field back as. The returned pointer owns a reference, so a
// call like browseField(u"Shift").get() keeps the field alive until the end of that statement.
ComPtr<sa::IPQXField> browseField(const char16_t* name)
{
    const auto field = create<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

// A parameter with every property away from what a new one has.
ComPtr<Parameter> fullParameter()
{
    // A property left at its new value here would weaken the tests that use this: a getter that
    // gives back the default, or a load that skips the property, would go unnoticed. A property
    // added to the interface therefore needs a line here and a row in the equality test.
    const auto field = create<Parameter>(CLSID_ParameterField);
    EXPECT_EQ(field->put_Name(ComBstr(u"{?Shift}").get()), S_OK);
    EXPECT_EQ(field->put_ReportName(ComBstr(u"Sub").get()), S_OK);
    EXPECT_EQ(field->put_ValueKind(4), S_OK);
    EXPECT_EQ(field->put_CurrentValues(valuesOf({1}).get()), S_OK);
    EXPECT_EQ(field->put_ParameterType(1), S_OK);
    EXPECT_EQ(field->put_Length(20), S_OK);
    EXPECT_EQ(field->put_ValueRangeKind(2), S_OK);
    EXPECT_EQ(field->put_AllowMultiValue(VARIANT_TRUE), S_OK);
    EXPECT_EQ(field->put_AllowNullValue(VARIANT_TRUE), S_OK);
    EXPECT_EQ(field->put_BrowseField(browseField(u"Shift").get()), S_OK);
    // The bounds are numbers, not texts, so that the equality test can swap the number 1 for the
    // text "1" and change nothing but the type.
    EXPECT_EQ(field->put_MinimumValue(ComVariant(std::int32_t{1}).get()), S_OK);
    EXPECT_EQ(field->put_MaximumValue(ComVariant(std::int32_t{3}).get()), S_OK);
    EXPECT_EQ(field->put_DefaultValues(valuesOf({1, 2, 3}).get()), S_OK);
    EXPECT_EQ(field->put_DefaultValueSortOrder(3), S_OK);
    EXPECT_EQ(field->put_DefaultValueSortMethod(1), S_OK);
    EXPECT_EQ(field->put_InUse(VARIANT_TRUE), S_OK);
    return field;
}

// Takes the getter as a member pointer, so one helper reads whichever LONG property is asked for.
// The start value -99 is none of the numbers the tests expect, so a getter that returns S_OK
// without writing its result shows up in those comparisons.
LONG longOf(Parameter* field, HRESULT (Parameter::*get)(LONG*))
{
    LONG value = -99;
    EXPECT_EQ((field->*get)(&value), S_OK);
    return value;
}

// The start value 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that leaves
// its output alone fails the check below. A getter that answers with a C++ true, stored as 1,
// fails it as well.
bool flagOf(Parameter* field, HRESULT (Parameter::*get)(VARIANT_BOOL*))
{
    VARIANT_BOOL value = 7;
    EXPECT_EQ((field->*get)(&value), S_OK);
    EXPECT_TRUE(value == VARIANT_TRUE || value == VARIANT_FALSE);
    return value == VARIANT_TRUE;
}

// The document is made after the base fixture is set up and dropped before that is torn down, so
// it exists wholly within the base's lifetime. Keep the two methods mirrored when adding a step.
class DataDefModelParameterTest : public platform::reportserver::test::ModelStandInFixture,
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

TEST_F(DataDefModelParameterTest, ANewParameterHasNoValuesNoBoundsNoBrowseFieldAndZeroEverywhere)
{
    const auto field = create<Parameter>(CLSID_ParameterField);
    // The listed getters share one signature, which is what lets auto deduce a single list type. A
    // getter with another output type needs a loop of its own, like the flags below.
    for (const auto get : {&Parameter::get_ParameterType, &Parameter::get_Length, &Parameter::get_ValueRangeKind,
                           &Parameter::get_DefaultValueSortOrder, &Parameter::get_DefaultValueSortMethod}) {
        EXPECT_EQ(longOf(field.get(), get), 0);
    }
    for (const auto get : {&Parameter::get_AllowMultiValue, &Parameter::get_AllowNullValue, &Parameter::get_InUse}) {
        EXPECT_FALSE(flagOf(field.get(), get));
    }
    // An object property that was not set answers S_OK with a null pointer, so callers have to
    // test the pointer and not the result code.
    ComPtr<sa::IPQXField> browse;
    EXPECT_EQ(field->get_BrowseField(browse.put()), S_OK);
    EXPECT_EQ(browse, nullptr);
    ComPtr<sa::IPQXValues> defaults;
    EXPECT_EQ(field->get_DefaultValues(defaults.put()), S_OK);
    EXPECT_EQ(defaults, nullptr);
    // An unset bound reads as VT_EMPTY, which keeps "no bound" apart from a bound of zero.
    ComVariant minimum;
    EXPECT_EQ(field->get_MinimumValue(minimum.receive()), S_OK);
    EXPECT_EQ(minimum.type(), VT_EMPTY);
    EXPECT_EQ(field->get_Length(nullptr), E_POINTER);
    EXPECT_EQ(field->get_InUse(nullptr), E_POINTER);
}

TEST_F(DataDefModelParameterTest, EveryPropertyReadsBackAsPutAndValuesOutOfRangeAreRefused)
{
    const auto field = fullParameter();
    EXPECT_EQ(longOf(field.get(), &Parameter::get_ParameterType), 1);
    EXPECT_EQ(longOf(field.get(), &Parameter::get_Length), 20);
    EXPECT_EQ(longOf(field.get(), &Parameter::get_ValueRangeKind), 2);
    EXPECT_EQ(longOf(field.get(), &Parameter::get_DefaultValueSortOrder), 3);
    EXPECT_EQ(longOf(field.get(), &Parameter::get_DefaultValueSortMethod), 1);
    EXPECT_TRUE(flagOf(field.get(), &Parameter::get_AllowMultiValue));
    EXPECT_TRUE(flagOf(field.get(), &Parameter::get_AllowNullValue));
    EXPECT_TRUE(flagOf(field.get(), &Parameter::get_InUse));
    ComVariant maximum;
    ASSERT_EQ(field->get_MaximumValue(maximum.receive()), S_OK);
    EXPECT_EQ(maximum.type(), VT_I4);
    EXPECT_EQ(maximum.get().lVal, 3);

    // Each row pairs a setter with its getter, so the loop can check both that a bad value is
    // refused and that the stored one stays.
    struct BadRow {
        const char* property;
        HRESULT (Parameter::*put)(LONG);
        HRESULT (Parameter::*get)(LONG*);
        LONG bad;
    };
    // The upper bad values sit one past the largest value these tests put with success: 2 passes
    // and 3 fails for ParameterType and ValueRangeKind, 4 passes and 5 fails for
    // DefaultValueSortOrder, 1 passes and 2 fails for DefaultValueSortMethod. Length is tried only
    // below zero.
    const BadRow rows[] = {
        {"ParameterType", &Parameter::put_ParameterType, &Parameter::get_ParameterType, 3},
        {"ParameterType", &Parameter::put_ParameterType, &Parameter::get_ParameterType, -1},
        {"Length", &Parameter::put_Length, &Parameter::get_Length, -1},
        {"ValueRangeKind", &Parameter::put_ValueRangeKind, &Parameter::get_ValueRangeKind, 3},
        {"DefaultValueSortOrder", &Parameter::put_DefaultValueSortOrder, &Parameter::get_DefaultValueSortOrder, 5},
        {"DefaultValueSortMethod", &Parameter::put_DefaultValueSortMethod, &Parameter::get_DefaultValueSortMethod, 2},
    };
    for (const BadRow& row : rows) {
        SCOPED_TRACE(row.property);
        // Read before the refused call and compared after it: Length, for example, has to be 20
        // both times although -1 was put in between.
        const LONG before = longOf(field.get(), row.get);
        EXPECT_EQ((field.get()->*row.put)(row.bad), E_INVALIDARG);
        EXPECT_EQ(longOf(field.get(), row.get), before);
    }
    const auto object = create<sa::IPQXValues>(CLSID_Values);
    // The VARIANT borrows the pointer without adding a reference, so it must not be cleared;
    // VariantClear would release a reference that belongs to the ComPtr.
    VARIANT asObject;
    VariantInit(&asObject);
    asObject.vt = VT_UNKNOWN;
    asObject.punkVal = object.get();
    EXPECT_EQ(field->put_MinimumValue(asObject), E_INVALIDARG);
}

TEST_F(DataDefModelParameterTest, EveryPropertyCountsForEquality)
{
    using Change = std::function<void(Parameter*)>;
    // An ASSERT inside a change leaves just that lambda, not the test, so after a failed put the
    // loop still goes on to the equality checks.
    struct ChangeRow {
        const char* property;
        Change change;
    };
    // Every row moves one property away from what fullParameter set. Some differences are
    // deliberately small: "{?shift}" differs in the case of one letter, so the parameter's name
    // counts with case, and the minimum goes from the number 1 to the text "1", so the type counts
    // too.
    const ChangeRow rows[] = {
        {"Name", [](Parameter* f) { ASSERT_EQ(f->put_Name(ComBstr(u"{?shift}").get()), S_OK); }},
        {"ReportName", [](Parameter* f) { ASSERT_EQ(f->put_ReportName(ComBstr(u"").get()), S_OK); }},
        {"ValueKind", [](Parameter* f) { ASSERT_EQ(f->put_ValueKind(11), S_OK); }},
        {"CurrentValues", [](Parameter* f) { ASSERT_EQ(f->put_CurrentValues(valuesOf({2}).get()), S_OK); }},
        {"ParameterType", [](Parameter* f) { ASSERT_EQ(f->put_ParameterType(2), S_OK); }},
        {"Length", [](Parameter* f) { ASSERT_EQ(f->put_Length(21), S_OK); }},
        {"ValueRangeKind", [](Parameter* f) { ASSERT_EQ(f->put_ValueRangeKind(1), S_OK); }},
        {"AllowMultiValue", [](Parameter* f) { ASSERT_EQ(f->put_AllowMultiValue(VARIANT_FALSE), S_OK); }},
        {"AllowNullValue", [](Parameter* f) { ASSERT_EQ(f->put_AllowNullValue(VARIANT_FALSE), S_OK); }},
        {"BrowseField", [](Parameter* f) { ASSERT_EQ(f->put_BrowseField(browseField(u"Regu").get()), S_OK); }},
        {"no BrowseField", [](Parameter* f) { ASSERT_EQ(f->put_BrowseField(nullptr), S_OK); }},
        {"MinimumValue", [](Parameter* f) { ASSERT_EQ(f->put_MinimumValue(ComVariant(u"1").get()), S_OK); }},
        {"MaximumValue", [](Parameter* f) { ASSERT_EQ(f->put_MaximumValue(ComVariant().get()), S_OK); }},
        {"DefaultValues",
         [](Parameter* f) {
             // The same three numbers as in fullParameter with the last two swapped, so equality
             // has to look at the order and not just at the contents.
             ASSERT_EQ(f->put_DefaultValues(valuesOf({1, 3, 2}).get()), S_OK);
         }},
        {"DefaultValueSortOrder", [](Parameter* f) { ASSERT_EQ(f->put_DefaultValueSortOrder(4), S_OK); }},
        {"DefaultValueSortMethod", [](Parameter* f) { ASSERT_EQ(f->put_DefaultValueSortMethod(0), S_OK); }},
        {"InUse", [](Parameter* f) { ASSERT_EQ(f->put_InUse(VARIANT_FALSE), S_OK); }},
    };
    const auto field = fullParameter();
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.property);
        ComPtr<sa::IPQXField> cloned;
        // A fresh deep clone for each row keeps one row's change away from the original and from
        // the next row. It is checked as equal first, so the inequality afterwards can come from
        // nothing but the change.
        ASSERT_EQ(field->Clone(VARIANT_TRUE, cloned.put()), S_OK);
        const auto changed = cloned.as<Parameter>(Parameter::iid);
        ASSERT_TRUE(equal(changed.get(), field.get()));
        row.change(changed.get());
        // Compared from both sides, because an object that checks just its own set properties
        // could give different answers depending on which one is asked.
        EXPECT_FALSE(equal(changed.get(), field.get()));
        EXPECT_FALSE(equal(field.get(), changed.get()));
    }
}

TEST_F(DataDefModelParameterTest, ADeepCloneClonesBothValueListsAndTheBrowseFieldAndAShallowOneSharesThem)
{
    const auto field = fullParameter();
    const auto copyOf = [&](bool deep) {
        ComPtr<sa::IPQXField> cloned;
        EXPECT_EQ(field->Clone(deep ? VARIANT_TRUE : VARIANT_FALSE, cloned.put()), S_OK);
        return cloned.as<Parameter>(Parameter::iid);
    };
    // Collects the three held objects in a fixed order: current values, default values, browse
    // field. They are taken as IUnknown so that lists and a field fit in one vector, and index i
    // means the same property for the original and both copies.
    const auto held = [](Parameter* f) {
        ComPtr<sa::IPQXValues> current;
        ComPtr<sa::IPQXValues> defaults;
        ComPtr<sa::IPQXField> browse;
        EXPECT_EQ(f->get_CurrentValues(current.put()), S_OK);
        EXPECT_EQ(f->get_DefaultValues(defaults.put()), S_OK);
        EXPECT_EQ(f->get_BrowseField(browse.put()), S_OK);
        return std::vector<ComPtr<IUnknown>>{current.as<IUnknown>(IID_IUnknown), defaults.as<IUnknown>(IID_IUnknown),
                                             browse.as<IUnknown>(IID_IUnknown)};
    };
    const auto original = held(field.get());
    const auto deep = copyOf(true);
    const auto shallow = copyOf(false);
    const auto deepHeld = held(deep.get());
    const auto shallowHeld = held(shallow.get());
    for (std::size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        // Checked first because a deep clone that lost an object would otherwise pass the next
        // line: null is not the same object either.
        ASSERT_NE(deepHeld[i], nullptr);
        EXPECT_FALSE(sameObject(deepHeld[i].get(), original[i].get()));
        EXPECT_TRUE(sameObject(shallowHeld[i].get(), original[i].get()));
    }
    EXPECT_TRUE(equal(deep.get(), field.get()));

    ComPtr<sa::IPQXValues> defaults;
    ASSERT_EQ(field->get_DefaultValues(defaults.put()), S_OK);
    // The original's list shrinks from 1, 2, 3 to 2, 3. The deep clone keeps its own three values
    // and is no longer equal, while the shallow clone holds this very list and shrinks with it.
    ASSERT_EQ(defaults->Remove(0), S_OK);
    EXPECT_FALSE(equal(deep.get(), field.get()));
    EXPECT_TRUE(equal(shallow.get(), field.get()));
}

TEST_F(DataDefModelParameterTest, EveryPropertyReadsBackFromXml)
{
    const auto field = fullParameter();
    save(field.get());
    const auto read = create<Parameter>(CLSID_ParameterField);
    // The target starts with a length that differs from the saved 20, so the last check shows that
    // loading overwrites a property already set and does not merely fill in unset ones.
    ASSERT_EQ(read->put_Length(99), S_OK);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), field.get()));
    EXPECT_EQ(textOf(read.get()), textOf(field.get()));
    EXPECT_EQ(longOf(read.get(), &Parameter::get_Length), 20);
}

}  // namespace
