// Tests of the cube model's objects: the five classes made by CLSID and ProgID through the built
// library, what a new object holds, names kept as given, the fields and summaries held, the
// date-time flags of a hierarchy and a dimension read live from their levels, and a hierarchy's
// date-time options answered S_OK when on and S_FALSE when off.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace cube_model_object_test {
namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::create;
using platform::reportserver::test::ModelStandInFixture;
using platform::reportserver::test::sameObject;

class CubeModelObjectTest : public ModelStandInFixture {
protected:
    // A hierarchy with one level per option given, in order.
    static ComPtr<cube::ICubeHierarchy> hierarchyWith(const std::vector<LONG>& options)
    {
        // The collection fetched here is the hierarchy's own, so levels added to it belong to the
        // hierarchy that is returned. Options {0, dateTimeMonth} give a plain level at index 0 and
        // a month level at index 1; an empty list gives a hierarchy without levels.
        auto hierarchy = create<cube::ICubeHierarchy>(CLSID_CubeHierarchy);
        ComPtr<cube::ICubeHierarchyLevels> levels;
        EXPECT_EQ(hierarchy->get_Levels(levels.put()), S_OK);
        for (LONG option : options) {
            auto level = create<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel);
            EXPECT_EQ(level->put_DateTimeOption(option), S_OK);
            EXPECT_EQ(levels->Add(level.get()), S_OK);
        }
        return hierarchy;
    }

    template <typename Object>
    static bool isDateTime(Object* object)
    {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that succeeds without
        // writing the flag is caught by the check below.
        VARIANT_BOOL flag = 7;
        EXPECT_EQ(object->get_IsDateTime(&flag), S_OK);
        EXPECT_TRUE(flag == VARIANT_TRUE || flag == VARIANT_FALSE) << "a proper Boolean";
        return flag == VARIANT_TRUE;
    }

    // Works for the objects that have get_Name. The text is compared with its full length, so a
    // name with a null character inside it comes back whole.
    template <typename Object>
    static std::u16string nameOf(Object* object)
    {
        ComBstr name;
        EXPECT_EQ(object->get_Name(name.receive()), S_OK);
        return name.toU16String();
    }
};

TEST_F(CubeModelObjectTest, EachClassIsMadeByClsidAndByProgIdAndAnswersItsInterfaceAndIDispatch)
{
    struct Class {
        CLSID clsid;
        const char16_t* progId;
        IID iid;
    };
    const Class classes[] = {
        {CLSID_CubeDefinition, u"ReportServer.CubeDefinition", cube::ICubeDefinition::iid},
        {CLSID_CubeDimension, u"ReportServer.CubeDimension", cube::ICubeDimension::iid},
        {CLSID_CubeHierarchy, u"ReportServer.CubeHierarchy", cube::ICubeHierarchy::iid},
        {CLSID_CubeHierarchyLevel, u"ReportServer.CubeHierarchyLevel", cube::ICubeHierarchyLevel::iid},
        {CLSID_CubeMeasure, u"ReportServer.CubeMeasure", cube::ICubeMeasure::iid},
    };
    // The ProgID has to resolve to the same CLSID that the object is then created from, which ties
    // the two ways of naming the class together.
    for (const Class& c : classes) {
        CLSID fromProgId{};
        EXPECT_EQ(CLSIDFromProgID(c.progId, &fromProgId), S_OK);
        EXPECT_EQ(fromProgId, c.clsid);
        ComPtr<IUnknown> object;
        // ASSERT is needed because the object is used on the next lines. A failure here ends the
        // whole test, so the classes after it in the table are not tried.
        ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, 23, c.iid, object.putVoid()), S_OK);
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(object->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
    }
}

TEST_F(CubeModelObjectTest, ANewObjectHoldsEmptyNamesNoObjectsNoOptionsAndNoLevelAll)
{
    const auto level = create<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel);
    EXPECT_EQ(nameOf(level.get()), u"");
    ComPtr<sa::IPQXField> field;
    EXPECT_EQ(level->get_Field(field.put()), S_OK);
    EXPECT_FALSE(field);
    // The start value differs from the expected 0, so the 0 must come from the call.
    LONG option = -1;
    EXPECT_EQ(level->get_DateTimeOption(&option), S_OK);
    EXPECT_EQ(option, 0);

    const auto measure = create<cube::ICubeMeasure>(CLSID_CubeMeasure);
    EXPECT_EQ(nameOf(measure.get()), u"");
    ComPtr<sa::IPQXSummaryField> summary;
    EXPECT_EQ(measure->get_SummaryField(summary.put()), S_OK);
    EXPECT_FALSE(summary);

    const auto dimension = create<cube::ICubeDimension>(CLSID_CubeDimension);
    EXPECT_EQ(nameOf(dimension.get()), u"");

    const auto hierarchy = create<cube::ICubeHierarchy>(CLSID_CubeHierarchy);
    VARIANT_BOOL hasAll = 7;
    EXPECT_EQ(hierarchy->get_HasLevelAll(&hasAll), S_OK);
    EXPECT_EQ(hasAll, VARIANT_FALSE);
    ComBstr allName;
    EXPECT_EQ(hierarchy->get_AllLevelName(allName.receive()), S_OK);
    EXPECT_EQ(allName.toU16String(), u"");
    // The bit starts at 1 and doubles, 1, 2, 4 and so on, until it has passed dateTimeSecond, so
    // each option is asked about singly.
    for (LONG bit = cube::dateTimeYear; bit <= cube::dateTimeSecond; bit <<= 1) {
        EXPECT_EQ(hierarchy->HasDateTimeOption(bit), S_FALSE) << "option " << bit;
    }
}

TEST_F(CubeModelObjectTest, EachOwnerMakesItsCollectionsWithItAndHandsOutTheSameOnesEveryTime)
{
    // Each getter is called twice into separate pointers, and the two results are compared by
    // identity. Had a getter built a collection per call, items added through one pointer would be
    // missing from the next.
    const auto definition = create<cube::ICubeDefinition>(CLSID_CubeDefinition);
    ComPtr<cube::ICubeDimensions> dimensions;
    ComPtr<cube::ICubeDimensions> dimensionsAgain;
    ComPtr<cube::ICubeMeasures> measures;
    ComPtr<cube::ICubeMeasures> measuresAgain;
    ASSERT_EQ(definition->get_Dimensions(dimensions.put()), S_OK);
    ASSERT_EQ(definition->get_Dimensions(dimensionsAgain.put()), S_OK);
    ASSERT_EQ(definition->get_Measures(measures.put()), S_OK);
    ASSERT_EQ(definition->get_Measures(measuresAgain.put()), S_OK);
    // Requiring real collections first means that the identity checks below can't succeed by
    // comparing null with null.
    ASSERT_TRUE(dimensions && measures);
    EXPECT_TRUE(sameObject(dimensions.get(), dimensionsAgain.get()));
    EXPECT_TRUE(sameObject(measures.get(), measuresAgain.get()));
    EXPECT_FALSE(sameObject(dimensions.get(), measures.get()));

    const auto dimension = create<cube::ICubeDimension>(CLSID_CubeDimension);
    ComPtr<cube::ICubeHierarchies> hierarchies;
    ComPtr<cube::ICubeHierarchies> hierarchiesAgain;
    ASSERT_EQ(dimension->get_Hierarchies(hierarchies.put()), S_OK);
    ASSERT_EQ(dimension->get_Hierarchies(hierarchiesAgain.put()), S_OK);
    ASSERT_TRUE(hierarchies);
    EXPECT_TRUE(sameObject(hierarchies.get(), hierarchiesAgain.get()));

    const auto hierarchy = create<cube::ICubeHierarchy>(CLSID_CubeHierarchy);
    ComPtr<cube::ICubeHierarchyLevels> levels;
    ComPtr<cube::ICubeHierarchyLevels> levelsAgain;
    ASSERT_EQ(hierarchy->get_Levels(levels.put()), S_OK);
    ASSERT_EQ(hierarchy->get_Levels(levelsAgain.put()), S_OK);
    ASSERT_TRUE(levels);
    EXPECT_TRUE(sameObject(levels.get(), levelsAgain.get()));

    // Two objects of one class have collections of their own.
    ComPtr<cube::ICubeMeasures> otherMeasures;
    // The definition is a temporary that is released at the end of this statement, while its
    // measures stay usable through the reference taken here.
    ASSERT_EQ(create<cube::ICubeDefinition>(CLSID_CubeDefinition)->get_Measures(otherMeasures.put()), S_OK);
    EXPECT_FALSE(sameObject(measures.get(), otherMeasures.get()));

    EXPECT_EQ(definition->get_Dimensions(nullptr), E_POINTER);
    EXPECT_EQ(definition->get_Measures(nullptr), E_POINTER);
    EXPECT_EQ(dimension->get_Hierarchies(nullptr), E_POINTER);
    EXPECT_EQ(hierarchy->get_Levels(nullptr), E_POINTER);
}

TEST_F(CubeModelObjectTest, NamesAreKeptExactlyAsGiven)
{
    // The explicit length 3 keeps the null character and the "B" after it; built from the literal
    // alone, the view would end after "A". The other names cover outer spaces, quotes, a non-ASCII
    // dash and unusual case, none of which may be trimmed or normalised.
    const std::u16string_view names[] = {
        u"Sum of Qty", u"  O'Neil \"Jr\" ", u"Pelanggan – Jakarta", u"sum OF qty", std::u16string_view(u"A\0B", 3), u"",
    };
    const auto level = create<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel);
    const auto dimension = create<cube::ICubeDimension>(CLSID_CubeDimension);
    const auto measure = create<cube::ICubeMeasure>(CLSID_CubeMeasure);
    const auto hierarchy = create<cube::ICubeHierarchy>(CLSID_CubeHierarchy);
    // The same four objects take the names in turn, so each name must fully replace the one before
    // it. The empty name comes last and has to clear a name that was not empty.
    for (std::u16string_view name : names) {
        const ComBstr given(name);
        EXPECT_EQ(level->put_Name(given.get()), S_OK);
        EXPECT_EQ(dimension->put_Name(given.get()), S_OK);
        EXPECT_EQ(measure->put_Name(given.get()), S_OK);
        EXPECT_EQ(hierarchy->put_AllLevelName(given.get()), S_OK);
        EXPECT_EQ(nameOf(level.get()), name);
        EXPECT_EQ(nameOf(dimension.get()), name);
        EXPECT_EQ(nameOf(measure.get()), name);
        ComBstr allName;
        EXPECT_EQ(hierarchy->get_AllLevelName(allName.receive()), S_OK);
        EXPECT_EQ(allName.toU16String(), name);
    }
    // A null name is the empty name.
    EXPECT_EQ(measure->put_Name(ComBstr(u"x").get()), S_OK);
    // The "x" put just before makes this meaningful: on a new measure the name would be empty
    // already, whether or not null had any effect.
    EXPECT_EQ(measure->put_Name(nullptr), S_OK);
    EXPECT_EQ(nameOf(measure.get()), u"");
    EXPECT_EQ(measure->get_Name(nullptr), E_POINTER);
}

TEST_F(CubeModelObjectTest, ALevelHoldsItsFieldAndAMeasureItsSummaryThemselves)
{
    const auto level = create<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel);
    const auto field = create<sa::IPQXField>(CLSID_Field);
    ASSERT_EQ(level->put_Field(field.get()), S_OK);
    ComPtr<sa::IPQXField> held;
    ASSERT_EQ(level->get_Field(held.put()), S_OK);
    // The interface pointers themselves are compared, so a copy of the field with equal content
    // would not pass.
    EXPECT_EQ(held.get(), field.get());
    // Null is accepted and clears the field. The getter then still answers S_OK, with a null
    // result, so callers must test the pointer and not only the HRESULT.
    EXPECT_EQ(level->put_Field(nullptr), S_OK);
    EXPECT_EQ(level->get_Field(held.put()), S_OK);
    EXPECT_FALSE(held);

    const auto measure = create<cube::ICubeMeasure>(CLSID_CubeMeasure);
    const auto summary = create<sa::IPQXSummaryField>(CLSID_SummaryField);
    ASSERT_EQ(measure->put_SummaryField(summary.get()), S_OK);
    ComPtr<sa::IPQXSummaryField> heldSummary;
    ASSERT_EQ(measure->get_SummaryField(heldSummary.put()), S_OK);
    EXPECT_EQ(heldSummary.get(), summary.get());
    EXPECT_EQ(measure->put_SummaryField(nullptr), S_OK);
    EXPECT_EQ(measure->get_SummaryField(heldSummary.put()), S_OK);
    EXPECT_FALSE(heldSummary);
    EXPECT_EQ(level->get_Field(nullptr), E_POINTER);
    EXPECT_EQ(measure->get_SummaryField(nullptr), E_POINTER);
}

TEST_F(CubeModelObjectTest, ALevelTakesNoOptionOrOneDateTimeBitAndRefusesAnyOtherValue)
{
    struct Case {
        LONG option;
        HRESULT expected;
    };
    // A level holds at most one option. 3 is 1 | 2 and 255 is eight bits at once, so both are
    // refused; 256 is a single bit but lies above the accepted range, and -1 has all bits set.
    const Case cases[] = {
        {0, S_OK},           {1, S_OK},          {2, S_OK},           {4, S_OK},   {8, S_OK},
        {16, S_OK},          {32, S_OK},         {64, S_OK},          {128, S_OK}, {3, E_INVALIDARG},
        {256, E_INVALIDARG}, {-1, E_INVALIDARG}, {255, E_INVALIDARG},
    };
    const auto level = create<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel);
    for (const Case& c : cases) {
        // Each round starts again from dateTimeMonth, so that a refused value can be seen to leave
        // the option as it was. After 3 is refused the level still holds 4, while after 8 is
        // accepted it holds 8.
        ASSERT_EQ(level->put_DateTimeOption(cube::dateTimeMonth), S_OK);
        EXPECT_EQ(level->put_DateTimeOption(c.option), c.expected) << "option " << c.option;
        LONG held = -1;
        EXPECT_EQ(level->get_DateTimeOption(&held), S_OK);
        EXPECT_EQ(held, c.expected == S_OK ? c.option : LONG{cube::dateTimeMonth}) << "option " << c.option;
    }
}

TEST_F(CubeModelObjectTest, AHierarchyIsDateTimeWhenOneOfItsLevelsHasAnOption)
{
    struct Case {
        std::vector<LONG> options;
        bool dateTime;
    };
    // One level with an option is enough, wherever it stands: the option is on the last level in
    // {0, dateTimeMonth} and on the first in {dateTimeSecond, 0}. Without levels the answer is
    // false.
    const Case cases[] = {
        {{}, false},
        {{0}, false},
        {{0, 0, 0}, false},
        {{cube::dateTimeYear}, true},
        {{0, cube::dateTimeMonth}, true},
        {{cube::dateTimeSecond, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDateTime(hierarchyWith(c.options).get()), c.dateTime) << c.options.size() << " levels";
    }
}

TEST_F(CubeModelObjectTest, AHierarchysDateTimeFlagFollowsItsLevelsAsTheyChange)
{
    const auto hierarchy = hierarchyWith({0, cube::dateTimeDay});
    ComPtr<cube::ICubeHierarchyLevels> levels;
    ASSERT_EQ(hierarchy->get_Levels(levels.put()), S_OK);
    ComPtr<cube::ICubeHierarchyLevel> dated;
    // Index 1 is the level created with dateTimeDay; level 0 has no option and stays that way, so
    // the hierarchy's flag depends on this one alone.
    ASSERT_EQ(levels->get_Item(1, dated.put()), S_OK);

    EXPECT_TRUE(isDateTime(hierarchy.get()));
    // The level is changed directly and the hierarchy is not told. Its flag must therefore be
    // worked out from the levels at the time of the call; a flag stored when the level was added
    // would be out of date here.
    ASSERT_EQ(dated->put_DateTimeOption(0), S_OK);
    EXPECT_FALSE(isDateTime(hierarchy.get()));
    ASSERT_EQ(dated->put_DateTimeOption(cube::dateTimeHour), S_OK);
    EXPECT_TRUE(isDateTime(hierarchy.get()));
    // The option is on again when the level is taken out, so the change to false comes from the
    // removal. The level itself lives on through dated with its hour option, but no longer counts.
    ASSERT_EQ(levels->Remove(1), S_OK);
    EXPECT_FALSE(isDateTime(hierarchy.get()));
    // The options turned on do not make a hierarchy date-time: only its levels do.
    ASSERT_EQ(hierarchy->AddDateTimeOptions(cube::dateTimeYear), S_OK);
    EXPECT_FALSE(isDateTime(hierarchy.get()));
    EXPECT_EQ(hierarchy->get_IsDateTime(nullptr), E_POINTER);
}

TEST_F(CubeModelObjectTest, ADimensionIsDateTimeWhenItsFirstHierarchyIs)
{
    struct Case {
        std::vector<std::vector<LONG>> hierarchies;  // each hierarchy's level options
        bool dateTime;
    };
    // Only the first hierarchy decides: {{0}, {dateTimeYear}} is false although its second
    // hierarchy is date-time, and the same two in the other order are true. The first case has no
    // hierarchy at all, the second has one hierarchy without levels.
    const Case cases[] = {
        {{}, false},
        {{{}}, false},
        {{{0, 0}}, false},
        {{{cube::dateTimeYear, cube::dateTimeQuarter}}, true},
        {{{0}, {cube::dateTimeYear}}, false},
        {{{cube::dateTimeYear}, {0}}, true},
    };
    for (const Case& c : cases) {
        const auto dimension = create<cube::ICubeDimension>(CLSID_CubeDimension);
        ComPtr<cube::ICubeHierarchies> hierarchies;
        ASSERT_EQ(dimension->get_Hierarchies(hierarchies.put()), S_OK);
        for (const std::vector<LONG>& options : c.hierarchies) {
            EXPECT_EQ(hierarchies->Add(hierarchyWith(options).get()), S_OK);
        }
        EXPECT_EQ(isDateTime(dimension.get()), c.dateTime) << c.hierarchies.size() << " hierarchies";
    }
}

// S_FALSE is a success code, so SUCCEEDED can't tell an option that is on from one that is off;
// the answer has to be compared with S_OK itself.
TEST_F(CubeModelObjectTest, DateTimeOptionsAreSetAndClearedBitByBitAndAnsweredOkWhenOnFalseWhenOff)
{
    const auto hierarchy = create<cube::ICubeHierarchy>(CLSID_CubeHierarchy);
    struct Step {
        enum { add, remove } action;
        LONG options;
        HRESULT expected;
        LONG onAfter;  // the options on afterwards
    };
    // The steps run in order on one hierarchy, and each builds on the state left before it. The
    // options on go 1, 3, 23, 23, 21 and stay at 21 through the steps that change nothing, then
    // become 4, 255 and 0. The values 256 and -1 are refused as a whole: -1 includes bits that are
    // on, yet none of them is cleared.
    const Step steps[] = {
        {Step::add, cube::dateTimeYear, S_OK, 1},
        {Step::add, cube::dateTimeQuarter, S_OK, 1 | 2},
        {Step::add, cube::dateTimeMonth | cube::dateTimeDay, S_OK, 1 | 2 | 4 | 16},
        {Step::add, cube::dateTimeYear, S_OK, 1 | 2 | 4 | 16},  // already on
        {Step::remove, cube::dateTimeQuarter, S_OK, 1 | 4 | 16},
        {Step::remove, cube::dateTimeHour, S_OK, 1 | 4 | 16},  // already off
        {Step::add, 0, S_OK, 1 | 4 | 16},
        {Step::add, 256, E_INVALIDARG, 1 | 4 | 16},
        {Step::remove, -1, E_INVALIDARG, 1 | 4 | 16},
        {Step::remove, cube::dateTimeYear | cube::dateTimeDay, S_OK, 4},
        {Step::add, 255, S_OK, 255},
        {Step::remove, 255, S_OK, 0},
    };
    for (const Step& step : steps) {
        const HRESULT hr = step.action == Step::add ? hierarchy->AddDateTimeOptions(step.options)
                                                    : hierarchy->RemoveDateTimeOptions(step.options);
        EXPECT_EQ(hr, step.expected) << "options " << step.options;
        // All the bits are checked after each step, so a step that disturbed an option it was not
        // given would show. With 21 on, bits 1, 4 and 16 answer S_OK and bit 2 answers S_FALSE.
        for (LONG bit = cube::dateTimeYear; bit <= cube::dateTimeSecond; bit <<= 1) {
            EXPECT_EQ(hierarchy->HasDateTimeOption(bit), (step.onAfter & bit) != 0 ? S_OK : S_FALSE)
                << "bit " << bit << " after options " << step.options;
        }
    }
    // No option at all is never on.
    EXPECT_EQ(hierarchy->HasDateTimeOption(0), S_FALSE);
}

TEST_F(CubeModelObjectTest, HasLevelAllKeepsATrueValueAsVariantTrue)
{
    const auto hierarchy = create<cube::ICubeHierarchy>(CLSID_CubeHierarchy);
    // 1 is true in C++ but is not VARIANT_TRUE, which is -1. It has to be read back as -1, so that
    // callers comparing with VARIANT_TRUE get the right answer.
    for (VARIANT_BOOL given : {VARIANT_TRUE, VARIANT_BOOL{1}, VARIANT_FALSE}) {
        EXPECT_EQ(hierarchy->put_HasLevelAll(given), S_OK);
        VARIANT_BOOL held = 7;
        EXPECT_EQ(hierarchy->get_HasLevelAll(&held), S_OK);
        EXPECT_EQ(held, given == VARIANT_FALSE ? VARIANT_FALSE : VARIANT_TRUE) << "given " << given;
    }
}

TEST_F(CubeModelObjectTest, PropertiesAreReachedByNameThroughIDispatch)
{
    // The year level makes IsDateTime true and the next line does the same for HasLevelAll, so one
    // expected value serves both properties in the loop.
    const auto hierarchy = hierarchyWith({cube::dateTimeYear});
    ASSERT_EQ(hierarchy->put_HasLevelAll(VARIANT_TRUE), S_OK);
    const auto dispatch = hierarchy.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    for (const char16_t* name : {u"HasLevelAll", u"IsDateTime"}) {
        DISPID id = 0;
        // GetIDsOfNames takes an array of non-const strings, hence the cast. The id it returns is
        // what Invoke needs, so the lookup must succeed first.
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        DISPPARAMS none{};
        ComVariant result;
        ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.receive(), nullptr, nullptr),
                  S_OK);
        // The type is checked before the value is read because boolVal is one member of the
        // VARIANT's union and has meaning only for VT_BOOL.
        ASSERT_EQ(result.type(), VT_BOOL) << "property " << std::u16string(name).size();
        EXPECT_EQ(result.get().boolVal, VARIANT_TRUE);
    }
}

}  // namespace
}  // namespace cube_model_object_test
