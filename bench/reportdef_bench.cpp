// What the report-definition rules cost over their bare work, in process:
//   tokenize summaries  TokenIterator, set up as the summary parser sets it up (a quote, its escape
//                       and five delimiters), reading every token of 1 MiB of summary texts.
//     bare              the same texts scanned once, each unit tested against the delimiters.
//   walk objects        the controller's forward walk with the visitor counting the objects that
//                       show a field, over a report of 10,000 report objects (10 areas of 10
//                       sections of 100 objects: field objects, every other one showing the field,
//                       and texts).
//     bare              a nested loop over the same areas, sections and objects making the same
//                       model calls (items, field-object and BLOB-field interfaces, data sources,
//                       the comparison without case).
//   add object and undo AddReportObject of a named text object through the controller (checks,
//                       action, the quiet fake agent, the undo manager) into a report of 10,000
//                       named report objects, and the undo that takes it away again.
//     bare              one FindNamedElement walk over that report for a name it lacks: the checks
//                       and appliers may walk the report a few times, never once per object.
//   remove table cascade the database controller's OnRemoving of a table of 50 fields, handed to the
//                       controller over the walked report, on which nothing depends: for each field
//                       the walk for dependent charts and the data definition's look-ups, then the
//                       contained controller's own handler.
//     bare              50 forward walks over that report with a visitor that does nothing: one
//                       chart walk per field, never more.
// The report's model objects come from libreportserver.so, registered into a registry file of the
// benchmark's own; the controller is linked in. The closing lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/QuietAgent.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/LocaleText.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefvisitors.h"
#include "tolvark/tokeniterator.h"

namespace {

using bench::fail;

constexpr std::size_t summaryBytes = std::size_t{1} << 20;
constexpr char16_t delimiters[] = {u'(', u'{', u'}', u')', u','};

// Summary texts as a report holds them, one or two fields, some names quoted, cycled up to 1 MiB
// of UTF-16.
const std::vector<std::u16string>& summaryTexts()
{
    static const std::vector<std::u16string> texts = [] {
        const std::u16string shapes[] = {
            u"Sum ({Orders.Amount})",
            u"Maximum ({Orders.Amount}, {Customer.Region})",
            u"DistinctCount ({\"Order Lines\".Product})",
            u"Average ({Penimbangan.Berat1})",
            u"PopulationStdDev ({Orders.Freight}, {Orders.\"Ship, Country\"})",
            u"Count ({Customer.CustomerName})",
        };
        std::vector<std::u16string> made;
        std::size_t bytes = 0;
        for (std::size_t i = 0; bytes < summaryBytes; ++i) {
            made.push_back(shapes[i % std::size(shapes)]);
            bytes += made.back().size() * sizeof(char16_t);
        }
        return made;
    }();
    return texts;
}

std::size_t summaryUnits()
{
    std::size_t units = 0;
    for (const std::u16string& text : summaryTexts()) {
        units += text.size();
    }
    return units;
}

void BM_TokenizeSummaries(benchmark::State& state)
{
    const std::vector<std::u16string>& texts = summaryTexts();
    tolvark::TokenIterator tokens;
    tokens.SetQuote(u"\"");
    tokens.SetEscape(u"\"\"");
    for (const char16_t delimiter : delimiters) {
        tokens.AddDelimiter(std::u16string_view(&delimiter, 1));
    }
    std::u16string token;
    unsigned char isDelimiter = 0;
    std::size_t delimiterTokens = 0;
    for (auto _ : state) {
        delimiterTokens = 0;
        for (const std::u16string& text : texts) {
            tokens.SetText(text);
            while (tokens.Next(token, isDelimiter)) {
                delimiterTokens += isDelimiter;
            }
        }
        benchmark::DoNotOptimize(delimiterTokens);
    }
    if (delimiterTokens == 0) {
        fail("the tokenizer found no delimiter");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * summaryUnits() * sizeof(char16_t)));
}

void BM_TokenizeSummariesBare(benchmark::State& state)
{
    const std::vector<std::u16string>& texts = summaryTexts();
    std::size_t delimiterUnits = 0;
    for (auto _ : state) {
        delimiterUnits = 0;
        for (const std::u16string& text : texts) {
            for (const char16_t unit : text) {
                for (const char16_t delimiter : delimiters) {
                    if (unit == delimiter) {
                        ++delimiterUnits;
                        break;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(delimiterUnits);
    }
    if (delimiterUnits == 0) {
        fail("the scan found no delimiter");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * summaryUnits() * sizeof(char16_t)));
}

BENCHMARK(BM_TokenizeSummaries);
BENCHMARK(BM_TokenizeSummariesBare);

// ---- Walking the report objects ----

using platform::com::ComBstr;
using platform::com::ComPtr;

constexpr LONG walkAreas = 10;
constexpr LONG walkSectionsPerArea = 10;
constexpr LONG walkObjectsPerSection = 100;
constexpr LONG walkObjects = walkAreas * walkSectionsPerArea * walkObjectsPerSection;
constexpr std::u16string_view countedField = u"{Orders.Amount}";

template <typename Item, typename Collection>
ComPtr<Item> itemOf(Collection* collection, LONG index)
{
    ComPtr<Item> item;
    bench::check(collection->get_Item(index, item.put()), "an item cannot be read");
    return item;
}

// A report of walkAreas areas of walkSectionsPerArea sections of walkObjectsPerSection objects: field
// objects, every other one showing the counted field, and texts. Named, every element bears a name
// of its own ("Area3", "Section3_4", "Object3_4_17") and every section is tall enough for a text.
ComPtr<sa::IPQXReportDefinition> makeReport(bool named)
{
    const auto setName = [&](auto& element, const std::string& name) {
        if (named) {
            const std::u16string wide(name.begin(), name.end());
            bench::check(element->put_Name(ComBstr(wide).get()), "a name");
        }
    };
    auto definition = bench::createByClsid<sa::IPQXReportDefinition>(CLSID_ReportDefinition, "a report definition");
    ComPtr<sa::IPQXAreas> areas;
    bench::check(definition->get_Areas(areas.put()), "the areas");
    for (LONG a = 0; a < walkAreas; ++a) {
        auto area = bench::createByClsid<sa::IPQXArea>(CLSID_Area, "an area");
        setName(area, "Area" + std::to_string(a));
        ComPtr<sa::IPQXSections> sections;
        bench::check(area->get_Sections(sections.put()), "the sections");
        for (LONG s = 0; s < walkSectionsPerArea; ++s) {
            auto section = bench::createByClsid<sa::IPQXSection>(CLSID_Section, "a section");
            setName(section, "Section" + std::to_string(a) + "_" + std::to_string(s));
            bench::check(section->put_Height(1440), "a height");
            ComPtr<sa::IPQXReportObjects> objects;
            bench::check(section->get_ReportObjects(objects.put()), "the report objects");
            for (LONG o = 0; o < walkObjectsPerSection; ++o) {
                ComPtr<sa::IPQXReportObject> object;
                if (o % 4 == 3) {
                    object = bench::createByClsid<sa::IPQXReportObject>(CLSID_TextObject, "a text");
                } else {
                    auto field = bench::createByClsid<sa::IPQXFieldObject>(CLSID_FieldObject, "a field object");
                    const ComBstr name(o % 2 == 0 ? countedField : std::u16string_view(u"{Orders.Region}"));
                    bench::check(field->put_DataSource(name.get()), "a data source");
                    bench::check(field->QueryInterface(sa::IPQXReportObject::iid, object.putVoid()), "a report object");
                }
                setName(object, "Object" + std::to_string(a) + "_" + std::to_string(s) + "_" + std::to_string(o));
                bench::check(objects->Add(object.get()), "an object added");
            }
            bench::check(sections->Add(section.get()), "a section added");
        }
        bench::check(areas->Add(area.get()), "an area added");
    }
    return definition;
}

// The report the walks run over, made once.
const ComPtr<sa::IPQXReportDefinition>& walkedReport()
{
    static const ComPtr<sa::IPQXReportDefinition> report = makeReport(false);
    return report;
}

// The field objects of the report showing the counted field.
constexpr LONG countedObjects = walkObjects / 2;

void BM_WalkObjects(benchmark::State& state)
{
    const auto controller =
        bench::make<tolvark::CReportDefController2, IPQXReportDefController2>("the report-definition controller");
    bench::check(controller->put_ReportDefinition(walkedReport().get()), "the report held");
    auto& core = *static_cast<tolvark::CReportDefController2*>(controller.get());
    LONG uses = 0;
    for (auto _ : state) {
        tolvark::CForeach_CountUseCount count(countedField);
        core.ForeachReportObject(count);
        uses = count.count();
    }
    // After the loop: GCC drops the copy above when the asm barrier sits on it inside the loop.
    benchmark::DoNotOptimize(uses);
    if (uses != countedObjects) {
        bench::fail("the walk counted the wrong objects");
    }
    state.SetItemsProcessed(state.iterations() * walkObjects);
}

void BM_WalkObjectsBare(benchmark::State& state)
{
    const ComPtr<sa::IPQXReportDefinition>& report = walkedReport();
    LONG uses = 0;
    for (auto _ : state) {
        uses = 0;
        ComPtr<sa::IPQXAreas> areas;
        bench::check(report->get_Areas(areas.put()), "the areas");
        const LONG areaCount = bench::countOf(areas.get());
        for (LONG a = 0; a < areaCount; ++a) {
            const auto area = itemOf<sa::IPQXArea>(areas.get(), a);
            ComPtr<sa::IPQXSections> sections;
            bench::check(area->get_Sections(sections.put()), "the sections");
            const LONG sectionCount = bench::countOf(sections.get());
            for (LONG s = 0; s < sectionCount; ++s) {
                const auto section = itemOf<sa::IPQXSection>(sections.get(), s);
                ComPtr<sa::IPQXReportObjects> objects;
                bench::check(section->get_ReportObjects(objects.put()), "the report objects");
                const LONG objectCount = bench::countOf(objects.get());
                for (LONG o = 0; o < objectCount; ++o) {
                    const auto object = itemOf<sa::IPQXReportObject>(objects.get(), o);
                    ComBstr name;
                    ComPtr<sa::IPQXFieldObject> field;
                    ComPtr<sa::IPQXBlobFieldObject> blob;
                    if (object->QueryInterface(sa::IPQXFieldObject::iid, field.putVoid()) == S_OK) {
                        bench::check(field->get_DataSource(name.receive()), "a data source");
                    } else if (object->QueryInterface(sa::IPQXBlobFieldObject::iid, blob.putVoid()) == S_OK) {
                        bench::check(blob->get_DataSource(name.receive()), "a data source");
                    } else {
                        continue;
                    }
                    if (platform::com::compareNoCase(name.view(), countedField) == 0) {
                        ++uses;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(uses);
    }
    if (uses != countedObjects) {
        bench::fail("the loop counted the wrong objects");
    }
    state.SetItemsProcessed(state.iterations() * walkObjects);
}

BENCHMARK(BM_WalkObjects);
BENCHMARK(BM_WalkObjectsBare);

// ---- Adding a report object and taking it back ----

// The controller over a named report, with the quiet agent and an undo manager, and the text object
// a client adds to the report's last section.
struct EditFixture {
    EditFixture()
    {
        controller =
            bench::make<tolvark::CReportDefController2, IPQXReportDefController2>("the report-definition controller");
        bench::check(controller->put_ReportDefinition(report.get()), "the report held");
        bench::check(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()),
                     "the undo manager cannot be made");
        bench::check(controller->put_RemoteAgent(agent->asAgent()), "put_RemoteAgent failed");
        bench::check(controller->put_UndoManager(manager.get()), "put_UndoManager failed");
        bench::check(report->FindSectionByName(ComBstr(u"Section9_9").get(), section.put()), "the last section");
        text = bench::createByClsid<sa::IPQXReportObject>(CLSID_TextObject, "a text");
        bench::check(text->put_Name(ComBstr(u"Added").get()), "a name");
        bench::check(text->put_Kind(2), "a kind");
        bench::check(text->put_Width(1440), "a width");
        bench::check(text->put_Height(200), "a height");
    }
    ~EditFixture()
    {
        manager->DiscardFrom(nullptr);
        controller->put_RemoteAgent(nullptr);
        controller->put_UndoManager(nullptr);
    }
    tolvark::CReportDefController2& core() { return *static_cast<tolvark::CReportDefController2*>(controller.get()); }

    ComPtr<sa::IPQXReportDefinition> report = makeReport(true);
    ComPtr<platform::reportserver::FakeRemoteAgent> agent = bench::quietAgent();
    ComPtr<IPQXReportDefController2> controller;
    ComPtr<IOleUndoManager> manager;
    ComPtr<sa::IPQXSection> section;
    ComPtr<sa::IPQXReportObject> text;
};

LONG objectCount(sa::IPQXSection* section)
{
    ComPtr<sa::IPQXReportObjects> objects;
    bench::check(section->get_ReportObjects(objects.put()), "the report objects");
    return bench::countOf(objects.get());
}

void BM_AddObjectAndUndo(benchmark::State& state)
{
    EditFixture fixture;
    tolvark::CReportDefController2& core = fixture.core();
    IOleUndoManager* manager = fixture.manager.get();
    // Once outside the loop, to be sure the step measured adds the object.
    core.AddReportObject(fixture.section.get(), -1, fixture.text.get());
    if (objectCount(fixture.section.get()) != walkObjectsPerSection + 1) {
        bench::fail("AddReportObject added nothing");
    }
    bench::check(manager->UndoTo(nullptr), "UndoTo failed");
    for (auto _ : state) {
        try {
            core.AddReportObject(fixture.section.get(), -1, fixture.text.get());
        } catch (const _com_error&) {
            bench::fail("AddReportObject failed");
        }
        bench::check(manager->UndoTo(nullptr), "UndoTo failed");
    }
    if (objectCount(fixture.section.get()) != walkObjectsPerSection) {
        bench::fail("the undo did not take the object away");
    }
}

void BM_AddObjectAndUndoBare(benchmark::State& state)
{
    EditFixture fixture;
    tolvark::CReportDefController2& core = fixture.core();
    const SABstr missing(u"Added");
    bool found = false;
    for (auto _ : state) {
        found = static_cast<bool>(core.FindNamedElement(missing));
    }
    benchmark::DoNotOptimize(found);
    if (found) {
        bench::fail("the walk found a name the report lacks");
    }
}

BENCHMARK(BM_AddObjectAndUndo);
BENCHMARK(BM_AddObjectAndUndoBare);

// ---- Removing a table on which nothing depends ----

constexpr LONG removedTableFields = 50;

// A table "B" of removedTableFields database fields ("F0" to "F49") that nothing in the report or
// the data definition uses.
ComPtr<IDispatch> makeRemovedTable()
{
    auto table = bench::createByClsid<sa::IPQXTable>(CLSID_Table, "a table");
    bench::check(table->put_Alias(ComBstr(u"B").get()), "an alias");
    bench::check(table->put_Name(ComBstr(u"B").get()), "a name");
    ComPtr<sa::IPQXFields> fields;
    bench::check(table->get_Fields(fields.put()), "the fields");
    for (LONG f = 0; f < removedTableFields; ++f) {
        auto field = bench::createByClsid<sa::IPQXDatabaseField>(CLSID_DatabaseField, "a database field");
        const std::string name = "F" + std::to_string(f);
        bench::check(field->put_Name(ComBstr(std::u16string(name.begin(), name.end())).get()), "a field name");
        bench::check(field->put_TableAlias(ComBstr(u"B").get()), "a table alias");
        ComPtr<sa::IPQXField> plain;
        bench::check(field->QueryInterface(sa::IPQXField::iid, plain.putVoid()), "a field");
        bench::check(fields->Add(plain.get()), "a field added");
    }
    ComPtr<IDispatch> dispatch;
    bench::check(table->QueryInterface(IID_IDispatch, dispatch.putVoid()), "the table's dispatch");
    return dispatch;
}

// Does nothing with what it visits: the walk alone.
class CForeach_Nothing final : public tolvark::CReportDefController2::CForeachAction {
public:
    bool visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject*, LONG) override
    {
        ++visited;
        return true;
    }
    LONG visited = 0;
};

void BM_RemoveTableCascade(benchmark::State& state)
{
    const auto controller =
        bench::make<tolvark::CReportDefController2, IPQXReportDefController2>("the report-definition controller");
    bench::check(controller->put_ReportDefinition(walkedReport().get()), "the report held");
    const auto definition = bench::createByClsid<sa::IPQXDataDefinition>(CLSID_DataDefinition, "a data definition");
    bench::check(controller->put_DataDefinition(definition.get()), "the data definition held");
    auto& core = *static_cast<tolvark::CReportDefController2*>(controller.get());
    const ComPtr<IDispatch> table = makeRemovedTable();
    constexpr LONG tableType = 2;
    LONG code = 0;
    for (auto _ : state) {
        VARIANT info;
        VariantInit(&info);
        bench::check(core.OnDatabaseRemoving(tableType, 0, table.get(), &code, &info), "OnDatabaseRemoving failed");
        VariantClear(&info);
        if (code != 0) {
            bench::fail("the table's removal was refused");
        }
    }
    CForeach_Nothing left;
    core.ForeachReportObject(left);
    if (left.visited != walkObjects) {
        bench::fail("the removal took report objects away");
    }
}

void BM_RemoveTableCascadeBare(benchmark::State& state)
{
    const auto controller =
        bench::make<tolvark::CReportDefController2, IPQXReportDefController2>("the report-definition controller");
    bench::check(controller->put_ReportDefinition(walkedReport().get()), "the report held");
    auto& core = *static_cast<tolvark::CReportDefController2*>(controller.get());
    LONG visited = 0;
    for (auto _ : state) {
        CForeach_Nothing nothing;
        for (LONG f = 0; f < removedTableFields; ++f) {
            core.ForeachReportObject(nothing);
        }
        visited = nothing.visited;
    }
    benchmark::DoNotOptimize(visited);
    if (visited != removedTableFields * walkObjects) {
        bench::fail("the walks missed objects");
    }
}

BENCHMARK(BM_RemoveTableCascade);
BENCHMARK(BM_RemoveTableCascadeBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "reportdef_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nthe rules / bare work\n");
        bench::printRatio("tokenize summaries", reporter.time("BM_TokenizeSummaries"),
                          reporter.time("BM_TokenizeSummariesBare"), 4);
        bench::printRatio("walk objects", reporter.time("BM_WalkObjects"), reporter.time("BM_WalkObjectsBare"), 1.3);
        bench::printRatio("add object and undo", reporter.time("BM_AddObjectAndUndo"),
                          reporter.time("BM_AddObjectAndUndoBare"), 5);
        bench::printRatio("remove table cascade", reporter.time("BM_RemoveTableCascade"),
                          reporter.time("BM_RemoveTableCascadeBare"), 1.5);
    });
}
