// Builders of small report layouts for the report-definition controller's tests: the report
// server's model objects made by CLSID (served from its built library while what layoutClasses() gives
// lives), areas of sections of report objects in one expression, and the names of what a
// collection holds, read back in one call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "tests/support/LibraryClasses.h"

namespace reportdef_test {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The model's classes the layouts are made of.
inline testsupport::ServedClasses layoutClasses()
{
    // The caller has to keep the returned object in a variable for as long as it makes layouts,
    // because a discarded result is destroyed at the end of its statement and the serving ends
    // with it. Each CLSID the builders below pass to layoutMade is in this list, so a builder for
    // a further class needs its CLSID added here.
    return testsupport::ServedClasses(REPORTSERVER_LIBRARY, {CLSID_DataDefinition,
                                                             CLSID_ReportDefinition,
                                                             CLSID_Areas,
                                                             CLSID_Area,
                                                             CLSID_Sections,
                                                             CLSID_Section,
                                                             CLSID_ReportObjects,
                                                             CLSID_ReportObject,
                                                             CLSID_FieldObject,
                                                             CLSID_BlobFieldObject,
                                                             CLSID_FieldHeadingObject,
                                                             CLSID_TextObject,
                                                             CLSID_DrawingObject,
                                                             CLSID_ChartObject,
                                                             CLSID_ChartDefinition,
                                                             CLSID_ObjectFormat,
                                                             CLSID_SectionFormat,
                                                             CLSID_AreaFormat,
                                                             CLSID_PictureFormat,
                                                             CLSID_SummaryField,
                                                             CLSID_Fields,
                                                             CLSID_Field,
                                                             CLSID_FormulaField,
                                                             CLSID_Group,
                                                             CLSID_Groups,
                                                             CLSID_GroupOptions,
                                                             CLSID_Sorts,
                                                             CLSID_Filter,
                                                             CLSID_Database,
                                                             CLSID_Tables});
}

// Creates the object directly under I, with no second query. EXPECT_EQ is used here and in all the
// builders because the ASSERT macros need a function that returns void; a failure is therefore
// recorded and the function still runs to its return.
template <typename I>
ComPtr<I> layoutMade(const CLSID& clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK);
    return object;
}

// Brings the specialised builders' objects to the one interface that layoutSection's list takes.
// The result is another reference to the same COM object, so it stays alive when the builder's own
// typed pointer goes out of scope.
template <typename I>
ComPtr<sa::IPQXReportObject> layoutAsObject(const ComPtr<I>& object)
{
    ComPtr<sa::IPQXReportObject> plain;
    EXPECT_EQ(object->QueryInterface(sa::IPQXReportObject::iid, plain.putVoid()), S_OK);
    return plain;
}

// A report object of a class, named, at a place; kind for the classes that take more than one.
inline ComPtr<sa::IPQXReportObject> layoutObject(const CLSID& clsid, std::u16string_view name, LONG kind = -1)
{
    auto object = layoutMade<sa::IPQXReportObject>(clsid);
    EXPECT_EQ(object->put_Name(ComBstr(name).get()), S_OK);
    // The default of -1 means that put_Kind isn't called and the object keeps the kind its class
    // gave it. Zero is a real kind here: passing 0 does call put_Kind(0).
    if (kind >= 0) {
        EXPECT_EQ(object->put_Kind(kind), S_OK);
    }
    return object;
}

// Works through IPQXFieldObject because the data source is set there, then hands the object back
// as a plain report object. layoutDataSource reads the same value back from that plain pointer.
inline ComPtr<sa::IPQXReportObject> layoutField(std::u16string_view name, std::u16string_view dataSource)
{
    auto field = layoutMade<sa::IPQXFieldObject>(CLSID_FieldObject);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    // The temporary ComBstr lives until the end of the full expression, so the string behind get()
    // stays valid for the whole call.
    EXPECT_EQ(field->put_DataSource(ComBstr(dataSource).get()), S_OK);
    return layoutAsObject(field);
}

// Does the same as layoutField through the blob interface, which is a separate one with its own
// put_DataSource; layoutDataSource therefore has to ask for both.
inline ComPtr<sa::IPQXReportObject> layoutBlobField(std::u16string_view name, std::u16string_view dataSource)
{
    auto blob = layoutMade<sa::IPQXBlobFieldObject>(CLSID_BlobFieldObject);
    EXPECT_EQ(blob->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(blob->put_DataSource(ComBstr(dataSource).get()), S_OK);
    return layoutAsObject(blob);
}

// The heading refers to its field by name only, so fieldObjectName should repeat the name given to
// layoutField. Nothing here checks that such a field exists, and the two can be made in either
// order. An empty text is still set explicitly.
inline ComPtr<sa::IPQXReportObject> layoutHeading(std::u16string_view name, std::u16string_view fieldObjectName,
                                                  std::u16string_view text = u"")
{
    auto heading = layoutMade<sa::IPQXFieldHeadingObject>(CLSID_FieldHeadingObject);
    EXPECT_EQ(heading->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(heading->put_FieldObjectName(ComBstr(fieldObjectName).get()), S_OK);
    EXPECT_EQ(heading->put_HeadingText(ComBstr(text).get()), S_OK);
    return layoutAsObject(heading);
}

// The end section is given by name because objects are made before the sections that hold them.
// Unlike in layoutObject, kind is always set, even when negative.
inline ComPtr<sa::IPQXReportObject> layoutDrawing(std::u16string_view name, LONG kind,
                                                  std::u16string_view endSectionName)
{
    auto drawing = layoutMade<sa::IPQXDrawingObject>(CLSID_DrawingObject);
    EXPECT_EQ(drawing->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(drawing->put_Kind(kind), S_OK);
    EXPECT_EQ(drawing->put_EndSectionName(ComBstr(endSectionName).get()), S_OK);
    return layoutAsObject(drawing);
}

// Layouts are built from the inside out, as in layoutDefinition({layoutArea(u"A", k,
// {layoutSection(u"S", k, {layoutField(u"F", u"D")})})}): the field is made first, then the
// section, the area and last the definition.
inline ComPtr<sa::IPQXSection> layoutSection(std::u16string_view name, LONG kind,
                                             const std::vector<ComPtr<sa::IPQXReportObject>>& objects)
{
    auto section = layoutMade<sa::IPQXSection>(CLSID_Section);
    EXPECT_EQ(section->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(section->put_Kind(kind), S_OK);
    ComPtr<sa::IPQXReportObjects> held;
    // The objects go into the collection the section itself hands out. Nothing is put back
    // afterwards, so this relies on the getter giving the section's own collection.
    EXPECT_EQ(section->get_ReportObjects(held.put()), S_OK);
    for (const auto& object : objects) {
        EXPECT_EQ(held->Add(object.get()), S_OK);
    }
    return section;
}

// Fills the area as layoutSection fills a section, adding the sections in list order to the
// collection the area hands out.
inline ComPtr<sa::IPQXArea> layoutArea(std::u16string_view name, LONG kind,
                                       const std::vector<ComPtr<sa::IPQXSection>>& sections)
{
    auto area = layoutMade<sa::IPQXArea>(CLSID_Area);
    EXPECT_EQ(area->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(area->put_Kind(kind), S_OK);
    ComPtr<sa::IPQXSections> held;
    EXPECT_EQ(area->get_Sections(held.put()), S_OK);
    for (const auto& section : sections) {
        EXPECT_EQ(held->Add(section.get()), S_OK);
    }
    return area;
}

// Sets nothing but the areas; an empty list gives a definition to which nothing was added.
inline ComPtr<sa::IPQXReportDefinition> layoutDefinition(const std::vector<ComPtr<sa::IPQXArea>>& areas)
{
    auto definition = layoutMade<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
    ComPtr<sa::IPQXAreas> held;
    EXPECT_EQ(definition->get_Areas(held.put()), S_OK);
    for (const auto& area : areas) {
        EXPECT_EQ(held->Add(area.get()), S_OK);
    }
    return definition;
}

// A formula field of the data definition, named plainly ("Margin" for "{@Margin}").
inline ComPtr<sa::IPQXField> layoutAddFormula(sa::IPQXDataDefinition* definition, std::u16string_view name,
                                              LONG valueKind)
{
    auto formula = layoutMade<sa::IPQXFormulaField>(CLSID_FormulaField);
    EXPECT_EQ(formula->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(formula->put_ValueKind(valueKind), S_OK);
    ComPtr<sa::IPQXFields> formulas;
    EXPECT_EQ(definition->get_FormulaFields(formulas.put()), S_OK);
    ComPtr<sa::IPQXField> field;
    // Name and value kind are set through the formula interface, but the collection takes
    // IPQXField. The pointer returned is to the very object that was added, so it can serve as the
    // condition of layoutAddGroup.
    EXPECT_EQ(formula->QueryInterface(sa::IPQXField::iid, field.putVoid()), S_OK);
    EXPECT_EQ(formulas->Add(field.get()), S_OK);
    return field;
}

// A group of the data definition on its own condition field, appended.
inline ComPtr<sa::IPQXGroup> layoutAddGroup(sa::IPQXDataDefinition* definition, sa::IPQXField* condition)
{
    auto group = layoutMade<sa::IPQXGroup>(CLSID_Group);
    EXPECT_EQ(group->put_ConditionField(condition), S_OK);
    ComPtr<sa::IPQXGroups> groups;
    EXPECT_EQ(definition->get_Groups(groups.put()), S_OK);
    LONG at = -1;
    // An index of -1 asks for the end, so groups stand in the order of the calls. The position
    // written to at is not used.
    EXPECT_EQ(groups->Insert(group.get(), -1, &at), S_OK);
    return group;
}

// Takes any interface that has get_Name. A null element gives "(none)", so that a comparison tells
// a missing element from one with an empty name.
template <typename I>
std::u16string layoutName(I* element)
{
    if (element == nullptr) {
        return u"(none)";
    }
    ComBstr name;
    EXPECT_EQ(element->get_Name(name.receive()), S_OK);
    return name.toU16String();
}

// The names of a collection's objects in order; "(none)" for no collection.
inline std::vector<std::u16string> layoutNames(sa::IPQXReportObjects* objects)
{
    // No collection gives one entry, "(none)", while an empty collection gives an empty list, so a
    // test can tell them apart.
    if (objects == nullptr) {
        return {u"(none)"};
    }
    LONG count = 0;
    EXPECT_EQ(objects->get_Count(&count), S_OK);
    std::vector<std::u16string> names;
    for (LONG i = 0; i < count; ++i) {
        // Declared inside the loop so that each pass starts from a null pointer. If item 1 of 3
        // came back null, the result would be {"A", "(none)", "C"}: the later names keep their
        // positions.
        ComPtr<sa::IPQXReportObject> object;
        EXPECT_EQ(objects->get_Item(i, object.put()), S_OK);
        names.push_back(layoutName(object.get()));
    }
    return names;
}

// Its result can go straight into layoutNames through get(), as the temporary pointer outlives
// that call. The section must not be null.
inline ComPtr<sa::IPQXReportObjects> layoutObjectsOf(sa::IPQXSection* section)
{
    ComPtr<sa::IPQXReportObjects> objects;
    EXPECT_EQ(section->get_ReportObjects(objects.put()), S_OK);
    return objects;
}

inline std::u16string layoutDataSource(sa::IPQXReportObject* object)
{
    ComBstr name;
    ComPtr<sa::IPQXFieldObject> field;
    ComPtr<sa::IPQXBlobFieldObject> blob;
    // The object's type is found by asking for each interface in turn; a refusal is a normal
    // answer here, so it is tested with if and not expected. An object with neither interface
    // leaves name untouched and records no failure.
    if (object->QueryInterface(sa::IPQXFieldObject::iid, field.putVoid()) == S_OK) {
        EXPECT_EQ(field->get_DataSource(name.receive()), S_OK);
    } else if (object->QueryInterface(sa::IPQXBlobFieldObject::iid, blob.putVoid()) == S_OK) {
        EXPECT_EQ(blob->get_DataSource(name.receive()), S_OK);
    }
    return name.toU16String();
}

}  // namespace reportdef_test
