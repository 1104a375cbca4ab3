// What the tests of the layout's edits share: a controller on the fake remote agent and an undo
// manager, with a data definition over the standard one-table database (T: ID, Name, Amount, Day;
// tests/tolvark/datadef/DataDefSupport.h) and a report of the 2n + 5 areas of its n groups, each
// area holding one section; a sink on each of the controller's two event interfaces, whose events
// are written down as texts when they arrive ("Adding(5)" for the report definition,
// "Data.Removing(1,0,Name)" for the contained data-definition controller); property bags written in
// one expression; and the layout read back as names.
//
// The report's areas, for groups on Name and Amount (groupFields {u"Name", u"Amount"}):
//   ReportHeader PageHeader GroupHeader1 GroupHeader2 Detail GroupFooter2 GroupFooter1 PageFooter
//   ReportFooter
// and their sections "<area>Section", but the detail's, "Details" (height 250).
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComVariant.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tests/tolvark/reportdef/ReportLayoutSupport.h"

namespace reportedittest {

using datadeftest::Texts;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeRemoteAgent;

// The report-definition events' DISPIDs, as a client knows them.
namespace reportevent {
inline constexpr DISPID changed = 1;
inline constexpr DISPID added = 2;
inline constexpr DISPID removed = 3;
inline constexpr DISPID changing = 4;
inline constexpr DISPID adding = 5;
inline constexpr DISPID removing = 6;
}  // namespace reportevent

// The events of both sinks as texts, in the order they arrived.
class EditEventTexts {
public:
    void attachReport(testsupport::RecordingSink& sink)
    {
        sink.onInvoke(
            [this](testsupport::RecordingSink&, const testsupport::SinkCall& call) { record(describe(call)); });
    }
    void attachData(testsupport::RecordingSink& sink)
    {
        sink.onInvoke([this](testsupport::RecordingSink&, const testsupport::SinkCall& call) {
            record("Data." + datadeftest::EventTexts::describe(call));
        });
    }
    Texts heard() const
    {
        const std::lock_guard lock(mutex_);
        return heard_;
    }
    void clear()
    {
        const std::lock_guard lock(mutex_);
        heard_.clear();
    }

    // "Adding(5)": the event and the kind it carries.
    static std::string describe(const testsupport::SinkCall& call)
    {
        static constexpr const char* names[] = {
            "", "Changed", "Added", "Removed", "Changing", "Adding", "Removing", "BeginTransaction", "EndTransaction"};
        std::string line =
            call.dispId >= 1 && call.dispId <= 8 ? names[call.dispId] : "Event" + std::to_string(call.dispId);
        if (!call.args.empty() && call.args[0].get().vt == VT_I4) {
            line += "(" + std::to_string(call.args[0].get().lVal) + ")";
        }
        return line;
    }

private:
    void record(std::string line)
    {
        const std::lock_guard lock(mutex_);
        heard_.push_back(std::move(line));
    }

    mutable std::mutex mutex_;
    Texts heard_;
};

// A property bag of these names and values, in order.
inline ComPtr<sa::IPQXPropertyBag> bagOf(const std::vector<std::pair<std::u16string, ComVariant>>& entries)
{
    const auto bag = reportlayouttest::make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    for (const auto& [name, value] : entries) {
        EXPECT_EQ(bag->put_Value(ComBstr(name).get(), value.get()), S_OK);
    }
    return bag;
}
inline ComVariant objectValue(IUnknown* object)
{
    return testsupport::variantOf(object);
}

// A collection's names in order, joined by ",".
template <typename Collection, typename Item>
std::string namesIn(Collection* collection)
{
    std::string names;
    LONG count = 0;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<Item> item;
        EXPECT_EQ(collection->get_Item(i, item.put()), S_OK);
        ComBstr name;
        if (item) {
            EXPECT_EQ(item->get_Name(name.receive()), S_OK);
        }
        names += (i == 0 ? "" : ",") + (item ? name.toUtf8() : std::string("(none)"));
    }
    return names;
}

class ReportDefEditFixture : public reportlayouttest::ReportLayoutFixture {
public:
    void SetUp() override
    {
        ReportLayoutFixture::SetUp();
        ASSERT_TRUE(agent_);
        ASSERT_TRUE(controller_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
        reportSink_ = testsupport::makeSink(DIID__IPQXReportDefController2Events);
        dataSink_ = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
        ASSERT_TRUE(reportSink_ && dataSink_);
        events_.attachReport(*reportSink_);
        events_.attachData(*dataSink_);
        reportCookie_ = testsupport::advise(controller_.get(), DIID__IPQXReportDefController2Events, reportSink_.get());
        dataCookie_ = testsupport::advise(dataController(), DIID__IPQXDataDefControllerEvents, dataSink_.get());
    }
    void TearDown() override
    {
        // The units hold the controller, which holds the manager: emptied as a container does.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        if (reportCookie_ != 0) {
            testsupport::unadvise(controller_.get(), DIID__IPQXReportDefController2Events, reportCookie_);
        }
        if (dataCookie_ != 0) {
            testsupport::unadvise(dataController(), DIID__IPQXDataDefControllerEvents, dataCookie_);
        }
        for (const auto& sink : {reportSink_, dataSink_}) {
            if (sink) {
                sink->onInvoke({});
            }
        }
        ReportLayoutFixture::TearDown();
    }

    // The contained data-definition controller as a COM object (for its connection point).
    IUnknown* dataController() { return static_cast<IPQXDataDefController*>(&core().dataDefController()); }

    // A data definition over the standard database with these result fields and groups (on these
    // fields, in order), given to the controller.
    ComPtr<sa::IPQXDataDefinition> holdEditData(const std::vector<std::u16string>& resultFields,
                                                const std::vector<std::u16string>& groupFields)
    {
        database_ = datadeftest::newStandardDatabase();
        EXPECT_EQ(core().dataDefController().put_Database(database_.get()), S_OK);
        datadeftest::DefinitionLayout layout;
        for (const auto& name : resultFields) {
            layout.resultFields.push_back(own(name));
        }
        for (const auto& name : groupFields) {
            layout.groups.push_back(datadeftest::newGroup(own(name).get()));
        }
        data_ = datadeftest::newDefinition(layout);
        EXPECT_EQ(controller_->put_DataDefinition(data_.get()), S_OK);
        return data_;
    }
    // The database's own field of that name.
    ComPtr<sa::IPQXField> own(std::u16string_view name) const
    {
        return datadeftest::databaseFieldOf(database_.get(), name);
    }

    // The report of the 2n + 5 areas of groupCount groups (see the header comment), given to the
    // controller; then forgets what the agent and the sinks saw.
    ComPtr<sa::IPQXReportDefinition> holdEditReport(LONG groupCount)
    {
        std::vector<ComPtr<sa::IPQXArea>> areas;
        const auto add = [&](std::u16string name, LONG kind) {
            const std::u16string sectionName = kind == sa::areaDetail ? u"Details" : name + u"Section";
            const auto section = reportlayouttest::sectionOf(sectionName, kind);
            if (kind == sa::areaDetail) {
                EXPECT_EQ(section->put_Height(250), S_OK);
            }
            areas.push_back(reportlayouttest::areaOf(name, kind, {section}));
        };
        add(u"ReportHeader", sa::areaReportHeader);
        add(u"PageHeader", sa::areaPageHeader);
        for (LONG g = 1; g <= groupCount; ++g) {
            add(u"GroupHeader" + numberText(g), sa::areaGroupHeader);
        }
        add(u"Detail", sa::areaDetail);
        for (LONG g = groupCount; g >= 1; --g) {
            add(u"GroupFooter" + numberText(g), sa::areaGroupFooter);
        }
        add(u"PageFooter", sa::areaPageFooter);
        add(u"ReportFooter", sa::areaReportFooter);
        report_ = holdReport(areas);
        forget();
        return report_;
    }

    // ---- The layout read back ----
    ComPtr<sa::IPQXAreas> areas() const
    {
        ComPtr<sa::IPQXAreas> held;
        EXPECT_EQ(report_->get_Areas(held.put()), S_OK);
        return held;
    }
    std::string areaNames() const { return namesIn<sa::IPQXAreas, sa::IPQXArea>(areas().get()); }
    ComPtr<sa::IPQXArea> area(std::u16string_view name) const
    {
        const auto all = areas();
        LONG index = -1;
        EXPECT_EQ(all->FindByName(ComBstr(name).get(), &index), S_OK);
        ComPtr<sa::IPQXArea> found;
        if (index >= 0) {
            EXPECT_EQ(all->get_Item(index, found.put()), S_OK);
        }
        return found;
    }
    ComPtr<sa::IPQXSection> section(std::u16string_view name) const
    {
        ComPtr<sa::IPQXSection> found;
        EXPECT_EQ(report_->FindSectionByName(ComBstr(name).get(), found.put()), S_OK);
        return found;
    }
    std::string sectionNames(std::u16string_view areaName) const
    {
        const auto held = area(areaName);
        if (!held) {
            return "(no area)";
        }
        ComPtr<sa::IPQXSections> sections;
        EXPECT_EQ(held->get_Sections(sections.put()), S_OK);
        return namesIn<sa::IPQXSections, sa::IPQXSection>(sections.get());
    }
    std::string objectNames(std::u16string_view sectionName) const
    {
        const auto held = section(sectionName);
        if (!held) {
            return "(no section)";
        }
        ComPtr<sa::IPQXReportObjects> objects;
        EXPECT_EQ(held->get_ReportObjects(objects.put()), S_OK);
        return namesIn<sa::IPQXReportObjects, sa::IPQXReportObject>(objects.get());
    }
    std::string resultFieldNames() const { return datadeftest::resultFieldTexts(data_.get()); }
    std::string groupNames() const { return datadeftest::groupTexts(data_.get()); }

    // ---- What the agent, the sinks and the undo manager saw ----
    void forget()
    {
        agent_->clearLog();
        events_.clear();
    }
    Texts heard() const { return events_.heard(); }
    std::string heardText() const { return datadeftest::joined(heard(), ' '); }
    // The ForwardRequest and ReverseRequest calls (sent or not), in order.
    std::vector<AgentCall> actionRequests() const
    {
        std::vector<AgentCall> requests;
        for (const AgentCall& call : agent_->calls()) {
            if (call.operation == platform::reportserver::AgentOperation::ForwardRequest ||
                call.operation == platform::reportserver::AgentOperation::ReverseRequest) {
                requests.push_back(call);
            }
        }
        return requests;
    }
    std::size_t undoable() const { return datadeftest::unitsOn(*manager_); }
    HRESULT undo() const { return datadeftest::undoOne(*manager_); }
    HRESULT redo() const { return datadeftest::redoOne(*manager_); }

    // Public: tables of cases reach the fixture's parts through the test object.
    static std::u16string numberText(LONG number)
    {
        const std::string digits = std::to_string(number);
        return std::u16string(digits.begin(), digits.end());
    }

    datadeftest::ReportServerClasses dataClasses_;
    testsupport::ServedClasses editClasses_{REPORTSERVER_LIBRARY,
                                            {CLSID_PropertyBag, CLSID_GenericRequest, CLSID_ResultInfo, CLSID_Areas,
                                             CLSID_Sections, CLSID_ReportObjects, CLSID_Area, CLSID_Section}};
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IOleUndoManager> manager_;
    ComPtr<testsupport::RecordingSink> reportSink_;
    ComPtr<testsupport::RecordingSink> dataSink_;
    EditEventTexts events_;
    DWORD reportCookie_ = 0;
    DWORD dataCookie_ = 0;
    ComPtr<sa::IPQXDatabase> database_;
    ComPtr<sa::IPQXDataDefinition> data_;
    ComPtr<sa::IPQXReportDefinition> report_;
};

// The report most edit tests start from: groups on Name and Amount (nine areas); result fields ID
// and Name; in "Details" the text object "Old" (width 100) and "NameField" showing {T.Name}. With
// the objects, sections, areas and bags such tests make, and the layout's values read back.
class StandardEditFixture : public ReportDefEditFixture {
public:
    void SetUp() override
    {
        ReportDefEditFixture::SetUp();
        holdEditData({u"ID", u"Name"}, {u"Name", u"Amount"});
        holdEditReport(2);
        const auto old = textObject(u"Old");
        ASSERT_EQ(old->put_Width(100), S_OK);
        const auto details = objectsOf(u"Details");
        ASSERT_EQ(details->Add(old.get()), S_OK);
        ASSERT_EQ(details->Add(fieldObject(u"NameField", u"{T.Name}").get()), S_OK);
    }

    static ComPtr<sa::IPQXReportObject> textObject(std::u16string_view name)
    {
        return reportlayouttest::reportObjectOf(CLSID_TextObject, name, sa::reportObjectText);
    }
    static ComPtr<sa::IPQXReportObject> fieldObject(std::u16string_view name, std::u16string_view source)
    {
        return reportlayouttest::reportObjectOf<sa::IPQXFieldObject>(CLSID_FieldObject, name, sa::reportObjectField,
                                                                     source)
            .as<sa::IPQXReportObject>(sa::IPQXReportObject::iid);
    }
    ComPtr<sa::IPQXReportObjects> objectsOf(std::u16string_view sectionName) const
    {
        ComPtr<sa::IPQXReportObjects> objects;
        EXPECT_EQ(section(sectionName)->get_ReportObjects(objects.put()), S_OK);
        return objects;
    }
    ComPtr<sa::IPQXReportObject> objectAt(std::u16string_view sectionName, LONG index) const
    {
        ComPtr<sa::IPQXReportObject> object;
        EXPECT_EQ(objectsOf(sectionName)->get_Item(index, object.put()), S_OK);
        return object;
    }
    ComPtr<sa::IPQXArea> copyOfArea(std::u16string_view name) const
    {
        ComPtr<sa::IPQXArea> copy;
        EXPECT_EQ(area(name)->Clone(VARIANT_TRUE, copy.put()), S_OK);
        return copy;
    }
    ComPtr<sa::IPQXAreas> pairOf(const ComPtr<sa::IPQXArea>& header, const ComPtr<sa::IPQXArea>& footer) const
    {
        const auto pair = reportlayouttest::make<sa::IPQXAreas>(CLSID_Areas);
        EXPECT_EQ(pair->Add(header.get()), S_OK);
        EXPECT_EQ(pair->Add(footer.get()), S_OK);
        return pair;
    }
    ComPtr<sa::IPQXPropertyBag> insertDelete(const char16_t* host, IUnknown* object, LONG index)
    {
        ComPtr<IDispatch> dispatch;
        if (object != nullptr) {
            EXPECT_EQ(object->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
        }
        return core().WriteInsertDeleteParameters(ComBstr(host).get(), -2, dispatch.get(), index);
    }
    // The bag of a new group on the field (the database's own; a field of its name that the
    // database lacks when it has none) at groupIndex, with its areas "<field>Header" and
    // "<field>Footer", each holding one empty section.
    ComPtr<sa::IPQXPropertyBag> pairBag(LONG groupIndex, std::u16string_view fieldName) const
    {
        ComPtr<sa::IPQXField> field = own(fieldName);
        if (!field) {
            field = datadeftest::newDatabaseField(fieldName);
        }
        const std::u16string header = std::u16string(fieldName) + u"Header";
        const std::u16string footer = std::u16string(fieldName) + u"Footer";
        const auto pair =
            pairOf(reportlayouttest::areaOf(header, sa::areaGroupHeader,
                                            {reportlayouttest::sectionOf(header + u"Section", sa::areaGroupHeader)}),
                   reportlayouttest::areaOf(footer, sa::areaGroupFooter,
                                            {reportlayouttest::sectionOf(footer + u"Section", sa::areaGroupFooter)}));
        return bagOf({{u"GroupIndex", ComVariant(groupIndex)},
                      {u"Group", objectValue(datadeftest::newGroup(field.get()).get())},
                      {u"AreaPair", objectValue(pair.get())}});
    }
    std::string sectionHeight(std::u16string_view name) const
    {
        const auto held = section(name);
        if (!held) {
            return "(no section)";
        }
        LONG height = 0;
        EXPECT_EQ(held->get_Height(&height), S_OK);
        return std::to_string(height);
    }
    std::string objectWidth(std::u16string_view sectionName, LONG index) const
    {
        LONG width = 0;
        EXPECT_EQ(objectAt(sectionName, index)->get_Width(&width), S_OK);
        return std::to_string(width);
    }
    void submit(IUnknown* action) { core().SubmitAction(action, false); }
};

}  // namespace reportedittest
