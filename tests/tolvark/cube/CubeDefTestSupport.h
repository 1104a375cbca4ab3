// What the cube-definition controller's tests share: the report server's classes the controller
// makes by CLSID (the cube model, summary and group-name fields) and those the tests build data
// definitions from, served in process from the built library; builders of fields, groups and data
// definitions; reads of a cube as text; and a fixture with a new controller over an empty cube
// and a recording sink on its events.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/interfaces/CubeControllers.h"
#include "tolvark/sacubedefcontroller.h"

namespace cubedeftest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using Names = std::vector<std::string>;
namespace cube_events = tolvark::dispid::cube_events;

// Value kinds the tests use.
inline constexpr LONG numberKind = 7;
inline constexpr LONG booleanKind = 8;
// A dimension on a field of this kind gets a date-time hierarchy with several levels, where one on
// a text field gets a single level; the look-up tests count on both.
inline constexpr LONG dateKind = 9;
inline constexpr LONG timeKind = 10;
inline constexpr LONG textKind = 11;
inline constexpr LONG memoKind = 12;
inline constexpr LONG dateTimeKind = 15;

// Takes the code from the controller's own exception class, so it follows that mapping wherever it
// goes. The message tests write out the 0x80040000 base instead and so check the mapping itself.
inline constexpr HRESULT cubeError(UINT messageId)
{
    return tolvark::CubeDefControllerException::hresultOf(messageId);
}

// Every class the controller and the tests make, served from the built library.
class CubeServerClasses : public testsupport::ServedClasses {
public:
    // The list has to cover what the controller makes as well as what the builders below make. A
    // test that calls create with a further CLSID should add it here.
    CubeServerClasses()
        : ServedClasses(REPORTSERVER_LIBRARY,
                        {CLSID_CubeDefinition, CLSID_CubeDimension, CLSID_CubeHierarchy, CLSID_CubeHierarchyLevel,
                         CLSID_CubeMeasure, CLSID_SummaryField, CLSID_GroupNameField, CLSID_DatabaseField,
                         CLSID_FormulaField, CLSID_Field, CLSID_Fields, CLSID_Group, CLSID_Groups, CLSID_GroupOptions,
                         CLSID_SpecifiedGroupOptions, CLSID_Strings, CLSID_DataDefinition})
    {
    }
};

template <typename I>
ComPtr<I> create(REFCLSID clsid)
{
    ComPtr<I> made;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, made.putVoid()), S_OK);
    return made;
}

// Goes through a BSTR, so the text takes the same conversion as the names nameOf reads from the
// model.
inline std::string utf8(std::u16string_view text)
{
    return ComBstr(text).toUtf8();
}

// A database field of that name and value kind.
inline ComPtr<sa::IPQXField> databaseField(std::u16string_view name, LONG valueKind = numberKind)
{
    const auto field = create<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(field->put_ValueKind(valueKind), S_OK);
    // The setters belong to the specific interface, but the builders all return the general one,
    // so that different kinds of field fit into one table or one data definition.
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

inline ComPtr<sa::IPQXField> formulaField(std::u16string_view name, LONG valueKind = numberKind)
{
    const auto field = create<sa::IPQXFormulaField>(CLSID_FormulaField);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(field->put_ValueKind(valueKind), S_OK);
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

// A field that is neither a database, formula, summary nor group-name field (a parameter, say).
inline ComPtr<sa::IPQXField> plainField(std::u16string_view name, LONG valueKind = numberKind)
{
    // The controller accepts such a field neither as a measure nor as a level, which the refusal
    // tests rely on.
    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(field->put_ValueKind(valueKind), S_OK);
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

inline ComPtr<sa::IPQXField> summaryOf(sa::IPQXField* summarized, LONG operation, sa::IPQXGroup* group = nullptr)
{
    const auto summary = create<sa::IPQXSummaryField>(CLSID_SummaryField);
    EXPECT_EQ(summary->put_Operation(operation), S_OK);
    EXPECT_EQ(summary->put_SummarizedField(summarized), S_OK);
    // Without a group nothing is put at all, so the summary keeps the state the model gave it.
    if (group != nullptr) {
        EXPECT_EQ(summary->put_Group(group), S_OK);
    }
    return summary.as<sa::IPQXField>(sa::IPQXField::iid);
}

// A group on the field; with named groups its options are specified ranges, else plain options.
inline ComPtr<sa::IPQXGroup> groupOn(sa::IPQXField* condition, bool namedGroups = false)
{
    const auto group = create<sa::IPQXGroup>(CLSID_Group);
    EXPECT_EQ(group->put_ConditionField(condition), S_OK);
    if (namedGroups) {
        // One name is enough to make the list of named groups non-empty.
        const auto names = create<sa::IPQXStrings>(CLSID_Strings);
        EXPECT_EQ(names->Add(ComBstr(u"Top").get()), S_OK);
        const auto options = create<sa::IPQXSpecifiedGroupOptions>(CLSID_SpecifiedGroupOptions);
        EXPECT_EQ(options->put_NamedGroups(names.get()), S_OK);
        EXPECT_EQ(group->put_GroupOptions(options.get()), S_OK);
    } else {
        // Options are put in both branches, so a group built here has an options object either
        // way.
        EXPECT_EQ(group->put_GroupOptions(create<sa::IPQXGroupOptions>(CLSID_GroupOptions).get()), S_OK);
    }
    return group;
}

inline ComPtr<sa::IPQXField> groupNameOf(sa::IPQXGroup* group)
{
    const auto field = create<sa::IPQXGroupNameField>(CLSID_GroupNameField);
    // The group is all that is put. The field underneath can be reached through the group, as its
    // condition field.
    EXPECT_EQ(field->put_Group(group), S_OK);
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

// A data definition with these result fields and groups, in order.
inline ComPtr<sa::IPQXDataDefinition> dataDefinition(std::initializer_list<ComPtr<sa::IPQXField>> results,
                                                     std::initializer_list<ComPtr<sa::IPQXGroup>> groups = {})
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ComPtr<sa::IPQXFields> fields;
    // The collections are filled in place and never put back, so this relies on the definition
    // handing out the ones it holds and not copies.
    EXPECT_EQ(definition->get_ResultFields(fields.put()), S_OK);
    for (const auto& field : results) {
        EXPECT_EQ(fields->Add(field.get()), S_OK);
    }
    ComPtr<sa::IPQXGroups> held;
    EXPECT_EQ(definition->get_Groups(held.put()), S_OK);
    for (const auto& group : groups) {
        LONG at = -1;
        // Position -1 appends, which keeps the groups in the order of the list; a fixed index such
        // as 0 would reverse them.
        EXPECT_EQ(held->Insert(group.get(), -1, &at), S_OK);
    }
    return definition;
}

template <typename Named>
std::string nameOf(Named* object)
{
    ComBstr name;
    // A null object gives an empty name, so that a list or an event line can still be printed and
    // compared.
    if (object != nullptr) {
        EXPECT_EQ(object->get_Name(name.receive()), S_OK);
    }
    return name.toUtf8();
}

// Item stands first because the caller must name it, while Collection is deduced from the
// argument. A bad index records a failure and gives an empty pointer.
template <typename Item, typename Collection>
ComPtr<Item> itemOf(Collection* collection, LONG index)
{
    ComPtr<Item> item;
    EXPECT_EQ(collection->get_Item(index, item.put()), S_OK);
    return item;
}

template <typename Collection>
LONG countOf(Collection* collection)
{
    // Starts at -1, so a failed call that writes nothing is not mistaken for an empty collection,
    // and the loop in namesIn then does not run.
    LONG count = -1;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    return count;
}

inline ComPtr<cube::ICubeMeasures> measuresOf(cube::ICubeDefinition* definition)
{
    ComPtr<cube::ICubeMeasures> measures;
    EXPECT_EQ(definition->get_Measures(measures.put()), S_OK);
    return measures;
}

inline ComPtr<cube::ICubeDimensions> dimensionsOf(cube::ICubeDefinition* definition)
{
    ComPtr<cube::ICubeDimensions> dimensions;
    EXPECT_EQ(definition->get_Dimensions(dimensions.put()), S_OK);
    return dimensions;
}

inline ComPtr<cube::ICubeHierarchies> hierarchiesOf(cube::ICubeDimension* dimension)
{
    ComPtr<cube::ICubeHierarchies> hierarchies;
    EXPECT_EQ(dimension->get_Hierarchies(hierarchies.put()), S_OK);
    return hierarchies;
}

// The dimension's first hierarchy's levels (null when it has no hierarchy).
inline ComPtr<cube::ICubeHierarchyLevels> levelsOf(cube::ICubeDimension* dimension)
{
    const auto hierarchies = hierarchiesOf(dimension);
    // Asked first because reading item 0 of an empty collection would record a failure, although a
    // dimension without a hierarchy is a legitimate case.
    if (countOf(hierarchies.get()) == 0) {
        return {};
    }
    ComPtr<cube::ICubeHierarchyLevels> levels;
    EXPECT_EQ(itemOf<cube::ICubeHierarchy>(hierarchies.get(), 0)->get_Levels(levels.put()), S_OK);
    return levels;
}

template <typename Item, typename Collection>
Names namesIn(Collection* collection)
{
    Names names;
    // levelsOf gives null for a dimension without a hierarchy, which therefore reads as having no
    // level names.
    if (collection == nullptr) {
        return names;
    }
    for (LONG i = 0; i < countOf(collection); ++i) {
        names.push_back(nameOf(itemOf<Item>(collection, i).get()));
    }
    return names;
}

// A new hierarchy level, as a client makes one.
inline ComPtr<cube::ICubeHierarchyLevel> newLevel(std::u16string_view name, sa::IPQXField* field)
{
    const auto level = create<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel);
    EXPECT_EQ(level->put_Name(ComBstr(name).get()), S_OK);
    // With a null field the level stays without one. AddDimension refuses such a level, and the
    // look-up tests use one as a stranger that shares a name.
    if (field != nullptr) {
        EXPECT_EQ(level->put_Field(field), S_OK);
    }
    return level;
}

// The thread's error information after a failed call: its description ("" for none).
inline std::string takeErrorText()
{
    const ComPtr<IErrorInfo> error = sa_error::test::takeThreadError();
    if (!error) {
        return "";
    }
    ComBstr description;
    error->GetDescription(description.receive());
    return description.toUtf8();
}

// The name of a measure, dimension or level an event carries; "-" for none.
inline std::string eventObjectName(const VARIANT& value)
{
    // The type tag is checked before the pointer is read, as the members of a VARIANT share
    // storage; with any other type there is no object to name.
    IUnknown* object = value.vt == VT_DISPATCH ? value.pdispVal : value.vt == VT_UNKNOWN ? value.punkVal : nullptr;
    // The object's kind is found by asking for one interface after another, so the event's type
    // number is not needed here.
    if (const auto measure = testsupport::query<cube::ICubeMeasure>(object)) {
        return nameOf(measure.get());
    }
    if (const auto dimension = testsupport::query<cube::ICubeDimension>(object)) {
        return nameOf(dimension.get());
    }
    if (const auto level = testsupport::query<cube::ICubeHierarchyLevel>(object)) {
        return nameOf(level.get());
    }
    return "-";
}

// One event as a line: "OnAdded <type> <index> <name>".
inline std::string eventText(const testsupport::SinkCall& call)
{
    // The position is the dispatch id itself, with an empty entry at 0 so that the ids 1 to 8 need
    // no offset: 7 gives "OnRemoving".
    static constexpr const char* names[] = {"",           "OnChanged", "OnAdded",    "OnRemoved", "OnMoved",
                                            "OnChanging", "OnAdding",  "OnRemoving", "OnMoving"};
    // The range is checked before the array is read, and an unknown id becomes "?" so that it
    // still shows up in a comparison.
    std::string line = call.dispId >= 1 && call.dispId <= 8 ? names[call.dispId] : "?";
    // The first three arguments are type, index and object, so id 7 with 2, 1 and the dimension
    // Shipped reads "OnRemoving 2 1 Shipped". An event with fewer arguments is its name alone, and
    // further ones are not printed.
    if (call.args.size() >= 3) {
        line += " " + std::to_string(call.args[0].get().lVal) + " " + std::to_string(call.args[1].get().lVal) + " " +
                eventObjectName(call.args[2].get());
    }
    return line;
}

// Gives each test its own controller, empty cube and sink. The members make the objects when the
// fixture is constructed, and SetUp then joins them; a derived SetUp calls this one before it
// touches the controller.
class CubeDefControllerTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        // These were made during construction, where an ASSERT cannot be used, so they are checked
        // here before their first use.
        ASSERT_TRUE(controller_);
        ASSERT_TRUE(cube_);
        ASSERT_EQ(controller_->put_CubeDefinition(cube_.get()), S_OK);
        // Connected after the cube is put, so that the record begins with what is done to that
        // cube.
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXCubeDefControllerEvents, sink_.get());
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped at an ASSERT, and the cookie is then still 0
        // with nothing to disconnect.
        if (cookie_ != 0) {
            testsupport::unadvise(controller_.get(), DIID__IPQXCubeDefControllerEvents, cookie_);
        }
        ErrorTest::TearDown();
    }

    LONG addMeasure(sa::IPQXField* field, LONG operation = qxSummarySum)
    {
        LONG index = -1;
        // The text is fetched only if the check fails, so a passing call leaves the thread's error
        // information alone. The index returned is then -1 unless the call wrote it.
        EXPECT_EQ(controller_->AddMeasure(field, operation, &index), S_OK) << takeErrorText();
        return index;
    }
    // Lets a builder's result be passed without get(); the temporary lives until the call has
    // returned.
    LONG addDimension(const ComPtr<sa::IPQXField>& field) { return addDimension(field.get()); }
    LONG addDimension(sa::IPQXField* field)
    {
        LONG index = -1;
        EXPECT_EQ(controller_->AddDimensionByField(field, &index), S_OK) << takeErrorText();
        return index;
    }
    ComPtr<cube::ICubeMeasure> measureAt(LONG index)
    {
        // The collection is a temporary that lasts to the end of this statement, which is long
        // enough for its raw pointer to be used.
        return itemOf<cube::ICubeMeasure>(measuresOf(cube_.get()).get(), index);
    }
    ComPtr<cube::ICubeDimension> dimensionAt(LONG index)
    {
        return itemOf<cube::ICubeDimension>(dimensionsOf(cube_.get()).get(), index);
    }
    Names measureNames() { return namesIn<cube::ICubeMeasure>(measuresOf(cube_.get()).get()); }
    Names dimensionNames() { return namesIn<cube::ICubeDimension>(dimensionsOf(cube_.get()).get()); }
    Names levelNames(LONG dimension)
    {
        return namesIn<cube::ICubeHierarchyLevel>(levelsOf(dimensionAt(dimension).get()).get());
    }
    // The events recorded since the last call, one line each.
    Names takeEvents()
    {
        Names lines;
        const auto calls = sink_->calls();
        // The sink keeps its calls from the start, and seen_ marks where the last read ended: with
        // 5 calls recorded and seen_ at 3, the lines are made from calls 3 and 4.
        for (std::size_t i = seen_; i < calls.size(); ++i) {
            // The name is read from the object now and not when the event fired, so an object
            // renamed in between appears under its new name. A test that cares takes the events
            // before the rename.
            lines.push_back(eventText(calls[i]));
        }
        seen_ = calls.size();
        return lines;
    }

    // Declared first on purpose: members are made in this order, and create for cube_ needs its
    // class served by then. It is also destroyed last, after the pointers below have been
    // released.
    CubeServerClasses classes_;
    ComPtr<IPQXCubeDefController> controller_ =
        testsupport::makeObject<tolvark::CSACubeDefController, IPQXCubeDefController>();
    // The tests' own hold on the cube, through which they read the result without asking the
    // controller under test.
    ComPtr<cube::ICubeDefinition> cube_ = create<cube::ICubeDefinition>(CLSID_CubeDefinition);
    ComPtr<testsupport::RecordingSink> sink_ = testsupport::makeSink(DIID__IPQXCubeDefControllerEvents);
    DWORD cookie_ = 0;
    std::size_t seen_ = 0;
};

}  // namespace cubedeftest
