// What the tests of the report-definition controller's layout edits add to the edit fixture
// (ReportDefEditSupport.h): a report whose detail area has two sections and whose other areas have
// short section names ("RH", "PH", "GH1", "GF1", "PF", "RF"), a data definition laid out with sorts and
// filters, builders of text, line and field objects and charts at a place, and the requests the
// agent was given read back as their ids and the values of the sets they carried.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/tolvark/reportdef/ReportDefEditSupport.h"

namespace layoutedittest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using reportlayouttest::face;

inline constexpr LONG wholeNumberKind = 7;
inline constexpr LONG textKind = 11;

// A report object of class clsid under I, named, of kind, at (left, top) and of that size.
template <typename I = sa::IPQXReportObject>
ComPtr<I> placedObject(REFCLSID clsid, std::u16string_view name, LONG kind, LONG top, LONG height, LONG left = 0,
                       LONG width = 1000)
{
    const ComPtr<I> made = reportlayouttest::reportObjectOf<I>(clsid, name, kind);
    EXPECT_EQ(made->put_Top(top), S_OK);
    EXPECT_EQ(made->put_Height(height), S_OK);
    EXPECT_EQ(made->put_Left(left), S_OK);
    EXPECT_EQ(made->put_Width(width), S_OK);
    return made;
}

inline ComPtr<sa::IPQXReportObject> textObject(std::u16string_view name, LONG top = 0, LONG height = 200)
{
    return placedObject(CLSID_TextObject, name, sa::reportObjectText, top, height);
}

// A line from its top in its own section to endY in the section named endSection.
inline ComPtr<sa::IPQXReportObject> lineObject(std::u16string_view name, LONG top, std::u16string_view endSection,
                                               LONG endY)
{
    const auto line = placedObject<sa::IPQXDrawingObject>(CLSID_DrawingObject, name, sa::reportObjectLine, top, 0);
    EXPECT_EQ(line->put_EndSectionName(ComBstr(endSection).get()), S_OK);
    EXPECT_EQ(line->put_EndX(0), S_OK);
    EXPECT_EQ(line->put_EndY(endY), S_OK);
    return face<sa::IPQXReportObject>(line.get());
}

// A field object showing "{T.<field>}" with the field's value kind.
inline ComPtr<sa::IPQXReportObject> fieldObject(std::u16string_view name, std::u16string_view field,
                                                LONG valueKind = wholeNumberKind, LONG top = 0, LONG left = 0)
{
    const auto object =
        placedObject<sa::IPQXFieldObject>(CLSID_FieldObject, name, sa::reportObjectField, top, 200, left, 1000);
    EXPECT_EQ(object->put_DataSource(ComBstr(u"{T." + std::u16string(field) + u"}").get()), S_OK);
    EXPECT_EQ(object->put_ValueType(valueKind), S_OK);
    return face<sa::IPQXReportObject>(object.get());
}

// A chart of ID by Amount placed in areas of that kind, of the group (none for the report's levels).
inline ComPtr<sa::IPQXChartObject> chartObject(std::u16string_view name, LONG placement, sa::IPQXGroup* group,
                                               sa::IPQXField* condition, sa::IPQXField* data)
{
    const auto chart = placedObject<sa::IPQXChartObject>(CLSID_ChartObject, name, sa::reportObjectChart, 0, 200);
    ComPtr<sa::IPQXChartDefinition> definition;
    EXPECT_EQ(chart->get_ChartDefinition(definition.put()), S_OK);
    EXPECT_EQ(definition->put_HasOwnSummaries(VARIANT_TRUE), S_OK);
    ComPtr<sa::IPQXFields> fields;
    EXPECT_EQ(definition->get_ConditionFields(fields.put()), S_OK);
    EXPECT_EQ(fields->Add(condition), S_OK);
    EXPECT_EQ(definition->get_DataFields(fields.put()), S_OK);
    EXPECT_EQ(fields->Add(data), S_OK);
    EXPECT_EQ(chart->put_PlacementKind(placement), S_OK);
    EXPECT_EQ(chart->put_Group(group), S_OK);
    return chart;
}

class LayoutEditFixture : public reportedittest::ReportDefEditFixture {
protected:
    // The report: with groups, a header and a footer area per group ("GroupHeader<i>" holding
    // "GH<i>", "GroupFooter<i>" holding "GF<i>"), in the order of a report's areas; the detail area
    // holds "Details" (250) and "Details2" (400).
    void holdStandardReport(LONG groups = 0)
    {
        using reportlayouttest::areaOf;
        const auto sectionOf = [](std::u16string_view name, LONG kind, LONG height) {
            const auto made = reportlayouttest::sectionOf(name, kind);
            EXPECT_EQ(made->put_Height(height), S_OK);
            return made;
        };
        std::vector<ComPtr<sa::IPQXArea>> areas{
            areaOf(u"ReportHeader", sa::areaReportHeader, {sectionOf(u"RH", sa::areaReportHeader, 500)}),
            areaOf(u"PageHeader", sa::areaPageHeader, {sectionOf(u"PH", sa::areaPageHeader, 300)})};
        for (LONG g = 1; g <= groups; ++g) {
            areas.push_back(areaOf(u"GroupHeader" + numberText(g), sa::areaGroupHeader,
                                   {sectionOf(u"GH" + numberText(g), sa::areaGroupHeader, 300)}));
        }
        areas.push_back(
            areaOf(u"Detail", sa::areaDetail,
                   {sectionOf(u"Details", sa::areaDetail, 250), sectionOf(u"Details2", sa::areaDetail, 400)}));
        for (LONG g = groups; g >= 1; --g) {
            areas.push_back(areaOf(u"GroupFooter" + numberText(g), sa::areaGroupFooter,
                                   {sectionOf(u"GF" + numberText(g), sa::areaGroupFooter, 300)}));
        }
        areas.push_back(areaOf(u"PageFooter", sa::areaPageFooter, {sectionOf(u"PF", sa::areaPageFooter, 300)}));
        areas.push_back(areaOf(u"ReportFooter", sa::areaReportFooter, {sectionOf(u"RF", sa::areaReportFooter, 300)}));
        report_ = holdReport(areas);
        forget();
    }

    // The data definition over the standard database, laid out as given, held by the controller
    // (no action runs). The database is made once, so the fields tField gave stay its own.
    void holdDataDefinition(const datadeftest::DefinitionLayout& layout = {})
    {
        holdDatabase();
        data_ = datadeftest::newDefinition(layout);
        ASSERT_EQ(controller_->put_DataDefinition(data_.get()), S_OK);
    }
    void holdResultFields(std::vector<ComPtr<sa::IPQXField>> fields)
    {
        datadeftest::DefinitionLayout layout;
        layout.resultFields = std::move(fields);
        holdDataDefinition(layout);
    }
    void holdDatabase()
    {
        if (!database_) {
            database_ = datadeftest::newStandardDatabase();
            ASSERT_EQ(core().dataDefController().put_Database(database_.get()), S_OK);
        }
    }
    ComPtr<sa::IPQXField> tField(std::u16string_view name)
    {
        holdDatabase();
        return own(name);
    }

    // Puts objects straight into the report's section, as a loaded report holds them (no action runs).
    void placeDirectly(std::u16string_view sectionName, const std::vector<ComPtr<sa::IPQXReportObject>>& objects)
    {
        ComPtr<sa::IPQXReportObjects> held;
        ASSERT_EQ(section(sectionName)->get_ReportObjects(held.put()), S_OK);
        for (const auto& placed : objects) {
            ASSERT_EQ(held->Add(placed.get()), S_OK);
        }
    }
    ComPtr<sa::IPQXReportObject> object(std::u16string_view name)
    {
        return core().FindReportObjectByName(SABstr(name));
    }
    // Where the line or box of that name ends: "Details@249".
    std::string endOf(std::u16string_view drawingName)
    {
        const auto drawing = object(drawingName).as<sa::IPQXDrawingObject>(sa::IPQXDrawingObject::iid);
        if (!drawing) {
            return "(no drawing)";
        }
        ComBstr end;
        LONG endY = -1;
        EXPECT_EQ(drawing->get_EndSectionName(end.receive()), S_OK);
        EXPECT_EQ(drawing->get_EndY(&endY), S_OK);
        return end.toUtf8() + "@" + std::to_string(endY);
    }
    LONG heightOf(std::u16string_view sectionName)
    {
        LONG height = -1;
        EXPECT_EQ(section(sectionName)->get_Height(&height), S_OK);
        return height;
    }
    // The names of a section's objects, as objectNames gives those of the report's.
    static std::string namesOf(sa::IPQXSection* held)
    {
        ComPtr<sa::IPQXReportObjects> objects;
        EXPECT_EQ(held->get_ReportObjects(objects.put()), S_OK);
        return reportedittest::namesIn<sa::IPQXReportObjects, sa::IPQXReportObject>(objects.get());
    }

    // The ids of the requests the agent was given, in order: "216,220"; unsent ones as -1.
    std::string requests() const
    {
        std::string text;
        for (const auto& call : agent_->calls()) {
            if (call.isSend()) {
                text += (text.empty() ? "" : ",") + std::to_string(call.id);
            }
        }
        return text;
    }
    // The set the send-th request carried (a GenericRequest's one argument); null for none.
    const platform::reportserver::RequestValue* sentSet(std::size_t send)
    {
        calls_ = agent_->calls();
        std::size_t seen = 0;
        for (const auto& call : calls_) {
            if (call.isSend() && seen++ == send) {
                return call.argument("PropertyBag");
            }
        }
        return nullptr;
    }
    // The names in that set, in order.
    std::vector<std::string> sentKeys(std::size_t send)
    {
        std::vector<std::string> names;
        if (const auto* set = sentSet(send)) {
            for (const auto& entry : set->entries) {
                names.push_back(entry.name);
            }
        }
        return names;
    }
    // One value of that set, described ("(none)" when it lacks the name).
    std::string sentValue(std::size_t send, std::string_view name)
    {
        if (const auto* set = sentSet(send)) {
            for (const auto& entry : set->entries) {
                if (entry.name == name) {
                    return entry.value.describe();
                }
            }
        }
        return "(none)";
    }

    std::vector<platform::reportserver::AgentCall> calls_;  // what sentSet last read
};

}  // namespace layoutedittest
