// tolvark_client against the libraries as regsvr registers them into a registry of the test's own:
// each scenario runs in its own client process and must print its lines. A new scenario adds a row
// to the table below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ComClient.h"

namespace {

struct ScenarioRun {
    std::string scenario;
    // Whole lines the run must print, in any order; it may print more.
    std::vector<std::string> lines;
};

// Names the case by its scenario in test output, instead of the bytes of the struct.
void PrintTo(const ScenarioRun& run, std::ostream* out)
{
    *out << run.scenario;
}

const ScenarioRun scenarioRuns[] = {
    {"kit",
     {
         "icon.create=0x00000000",
         "icon.names=0x00000000",
         "icon.invoke=0x00000000",
         "icon.invoke.picture=set",
         "icon.badindex=0x8002000B",
         "icon.description=Index 0 is out of range: the icons are numbered 1 to 111.",
         "resultinfo.create=0x00000000",
         "resultinfo.description=The kit reached the report server.",
         "icon.unload.alive=0x00000001",
         "resultinfo.unload.alive=0x00000001",
         "icon.unload=0x00000000",
         "resultinfo.unload=0x00000000",
     }},
    {"valueclone",
     {
         "page.create=0x00000000",
         "request.create=0x00000000",
         "clone=0x00000000",
         "clone.equal=1",
         "clone.nested.own=1",
         "changed.equal=0",
         "original.page=7",
         "original.marshal=0x00000000",
         "original.marshal.freethreaded=1",
         "original.marshal.identity=1",
         "original.marshal.again=1",
         "clone.marshal=0x00000000",
         "clone.marshal.freethreaded=1",
         "clone.marshal.identity=1",
         "clone.marshal.again=1",
         "unload.alive=0x00000001",
         "unload=0x00000000",
     }},
    {"valueobjects",
     {
         "RequestContext.classname=OmbrelReports.RequestContext",
         "RequestContext.roundtrip=1",
         "SubreportRequestContext.classname=OmbrelReports.SubreportRequestContext",
         "SubreportRequestContext.roundtrip=1",
         "TotallerNodeID.classname=OmbrelReports.TotallerNodeID",
         "TotallerNodeID.roundtrip=1",
         "TotallerRequestContext.classname=OmbrelReports.TotallerRequestContext",
         "TotallerRequestContext.roundtrip=1",
         "PageRequestContext.classname=OmbrelReports.PageRequestContext",
         "PageRequestContext.roundtrip=1",
         "DrillDownRequestContext.classname=OmbrelReports.DrillDownRequestContext",
         "DrillDownRequestContext.roundtrip=1",
         "FindTextRequestContext.classname=OmbrelReports.FindTextRequestContext",
         "FindTextRequestContext.roundtrip=1",
         "FindGroupRequestContext.classname=OmbrelReports.FindGroupRequestContext",
         "FindGroupRequestContext.roundtrip=1",
         "ReportPartFetchOptions.classname=OmbrelReports.ReportPartFetchOptions",
         "ReportPartFetchOptions.roundtrip=1",
         "ReportPartRequestContext.classname=OmbrelReports.ReportPartRequestContext",
         "ReportPartRequestContext.roundtrip=1",
         "DrillReportPartRequestContext.classname=OmbrelReports.DrillReportPartRequestContext",
         "DrillReportPartRequestContext.roundtrip=1",
         "ReportPartNavigationRequestContext.classname=OmbrelReports.ReportPartNavigationRequestContext",
         "ReportPartNavigationRequestContext.roundtrip=1",
         "ReportPartNavigationResult.classname=OmbrelReports.ReportPartNavigationResult",
         "ReportPartNavigationResult.roundtrip=1",
         "ReportStateInfo.classname=OmbrelReports.ReportStateInfo",
         "ReportStateInfo.roundtrip=1",
         "PromptingRequestInfo.classname=OmbrelReports.PromptingRequestInfo",
         "PromptingRequestInfo.roundtrip=1",
         "ExportOptions.classname=OmbrelReports.ExportOptions",
         "ExportOptions.roundtrip=1",
         "PDFExportFormatOptions.classname=OmbrelReports.PDFExportFormatOptions",
         "PDFExportFormatOptions.roundtrip=1",
         "RTFWordExportFormatOptions.classname=OmbrelReports.RTFWordExportFormatOptions",
         "RTFWordExportFormatOptions.roundtrip=1",
         "ExcelExportFormatOptions.classname=OmbrelReports.ExcelExportFormatOptions",
         "ExcelExportFormatOptions.roundtrip=1",
         // The nested contexts under their element names, the direction as a short, in save order.
         "findtext.xml=<?xml version=\"1.0\" encoding=\"UTF-8\"?><Context version=\"2\">"
         "<PageRequestContext xsi:type=\"OmbrelReports.PageRequestContext\" version=\"2\">"
         "<RequestContext xsi:type=\"OmbrelReports.RequestContext\" version=\"2\">"
         "<SubreportContext xsi:type=\"OmbrelReports.SubreportRequestContext\" version=\"2\">"
         "<TotallerNode/><SubreportName></SubreportName><xPos>0</xPos><yPos>0</yPos><PageNumber>1</PageNumber>"
         "</SubreportContext><TotallerNodeID/><ReportStateInfo/></RequestContext><PageNumber>1</PageNumber>"
         "</PageRequestContext><Text></Text><SearchMode>1</SearchMode></Context>",
     }},
    {"undo",
     {
         "names.create=0x00000000",
         "manager.create=0x00000000",
         "agent.put=0x00000000",
         "manager.put=0x00000000",
         "advise=0x00000000",
         "add.hr=0x00000000",
         "count.add=1",
         // The sink's veto is the caller's error, with the sink's own error object.
         "veto.hr=0x80004005",
         "veto.description=The client refuses this name.",
         "count.veto=1",
         "undo.hr=0x00000000",
         "count.undo=0",
         "redo.hr=0x00000000",
         "count.redo=1",
         "direct.hr=0x00000000",
         "count.direct=2",
         // The vetoed add sent nothing; undo and redo went through the agent, the direct add by itself.
         "agent.ids=901,902,901,901",
         // Suspended (count, end both, ready), sent (ready, send), resumed (ready, count, begin the
         // missing two): the client finds its two transactions open again.
         "direct.log=GetOpenTransactionCount,EndTransaction,EndTransaction,Prepare,Prepare,ExecuteRequest:901,"
         "Prepare,GetOpenTransactionCount,BeginTransaction,BeginTransaction",
         "transactions=2",
         "items=A,C",
         "events=Adding(-1,A),Added(0,A),Adding(-1,B),Removing(0,A),Removed(0,A),Adding(0,A),Added(0,A),"
         "Adding(-1,C),Added(1,C)",
         // Emptying the manager lets go of the units, which held the controller.
         "discard.hr=0x00000000",
         "probe.alive=0x00000001",
         "probe.unload=0x00000000",
     }},
    {"reportsource",
     {
         "source.create=0x00000000",
         "agent.put=0x00000000",
         // The page late-bound: the bytes of the server's byte array, as VT_ARRAY|VT_UI1.
         "getpage.hr=0x00000000",
         "getpage.vt=8209",
         "getpage.bytes=262144",
         "lastpage.hr=0x00000000",
         "lastpage=42",
         // A status above 0 fails the call with E_FAIL and the server's error as the error information.
         "status1.hr=0x80004005",
         "status1.description=The page is not ready yet.",
         "controller.create=0x00000000",
         "site.set=0x00000000",
         "export.hr=0x00000000",
         "export.size=17",
         // The controller's export options reached the agent through the site's report source.
         "export.format=5",
         "export.options=OmbrelReports.PDFExportFormatOptions",
         "agent.ids=128,131,128,134",
     }},
    {"customfunction",
     {
         "create=0x00000000",
         "agent.put=0x00000000",
         "manager.put=0x00000000",
         "advise=0x00000000",
         "getfunctions=0x00000000",
         "functions.count=1",
         // The old function named in other letter case, the new one keeping its name.
         "modify=0x00000000",
         "events=OnChanging,OnChanged",
         // The events carry Reserved 0, the index and the controller's own item.
         "event.reserved=0",
         "event.index=0",
         "event.item=kept item",
         // The read once, then the change; the copy handed out before it stays as it was.
         "sent=275,276",
         "text=new",
         "copy.text=old",
         // Undo sends 276 with the old function's clone, whatever the client did to its object since.
         "undo=0x00000000",
         "undo.text=old",
         "undo.sent=276",
         "redo=0x00000000",
         "redo.text=new",
         "redo.sent=276",
         // The sink's veto is the caller's error, with the sink's own error object; nothing is sent
         // or changed, and nothing is filed.
         "veto=0x80040201",
         "veto.description=refused by sink",
         "veto.events=OnChanging",
         "veto.sent=",
         "veto.text=new",
         "undo.count=1",
         // Emptying the manager lets go of the unit, which held the controller.
         "discard=0x00000000",
         "tolvark.alive=0x00000001",
         "tolvark.unload=0x00000000",
     }},
    {"database",
     {
         "create=0x00000000",
         "manager.grouping=0x00000000",
         "begin.events=BeginTransaction,BeginTransaction",
         "database.put=0x00000000",
         "addtable=0x00000000",
         "addtable.events=Adding(2,-1,C),Added(2,2,C)",
         // Each consecutive pair shares ID; the tree grown from A takes A-B, then B-C.
         "smartlinks=A-B,B-C",
         // B's two links go first, inside the client's transactions, then B itself.
         "removetable=0x00000000",
         "tables=A,C",
         "links=",
         // One undo brings back B and both links: the removal was one group.
         "undo=0x00000000",
         "undo.tables=A,B,C",
         "undo.links=A-B,B-C",
         "sent=109,111,111,112,112,110,109,111,111",
         "transactions=2",
     }},
    {"datasource",
     {
         "create=0x00000000",
         // A and B log on to one server as one user.
         "logons=1",
         // The new password reaches each table through its own action.
         "setlogons.sent=152,152",
         "datasource=0x00000000",
         "datasource.sent=272",
         "dataset.rows=3",
         "datasource.events=OnDataSourceChanging,OnDataSourceChanged",
         "location=0x00000000",
         "location.name=B2",
         "location.undo=0x00000000",
         "location.undo.name=B",
         "discard=0x00000000",
     }},
    {"datadef",
     {
         "create=0x00000000",
         // The sink refuses the second group: the update stops there, with the sink's own error.
         "update.hr=0x80040201",
         "veto.description=refused by sink",
         // Each item its own unit: two parameters and the first group went out before the refusal.
         "sent=139,139,118",
         "undo.sent=119,140,140",
         "update2.hr=0x00000000",
         // Parameters, groups, result fields, then the record filter's whole text.
         "sent2=139,139,118,118,114,114,114,126",
         "undoall.count=8",
         "redoall.count=8",
         "redo.equal=1",
         "discard=0x00000000",
         "unload=0x00000000",
     }},
    {"clientfixes",
     {
         "dom.create=0x00000000",
         // The context kept the caller's values, not the caller's array, which is gone by then.
         "byref.saved=3,4",
         // Options of two kinds are never equal.
         "pdf.equals.rtf=0",
         // The client's copy was edited, not the controller's: the undo puts the old body back.
         "customfunction.body=new",
         "customfunction.undo.body=old",
         // The summary's group comes back before the summary.
         "datadef.reset=0x00000000",
         "datadef.reset.undo=0x00000000",
         // One undo brings the tables back with their links.
         "database.reset=0x00000000",
         "database.reset.undo=0x00000000",
         "database.reset.undo.tables=A,B",
         "database.reset.undo.links=0",
     }},
    {"fieldcontrollers",
     {
         "create=0x00000000",
         "groupcontroller=0x00000000",
         // A group on a sortable field brings its sort: two units, the group's first.
         "add=0x00000000",
         "add.sent=118,122",
         "undo.sent=123,119",
         "undo.groups=0",
         "redo.sent=118,122",
         // The refused sort is the caller's error, with the sink's own text; the group stays.
         "veto.hr=0x80040201",
         "veto.description=refused by sink",
         "groups=2",
         "sorts=1",
         "discard=0x00000000",
         "unload=0x00000000",
     }},
    {"reportdef",
     {
         "create=0x00000000",
         // Nothing can be styled before the controller has a report definition: nothing is sent.
         "nodefinition.hr=0x80004003",
         "nodefinition.sent=",
         // The sink's refusal is the caller's error; nothing is sent and the client's unit stays.
         "veto.hr=0x80040201",
         "veto.description=refused by sink",
         "veto.sent=",
         "veto.undo.count=1",
         // A style is sent with its number and empties the undo history the server's change outdates.
         "style.events=OnChanging,OnChanged",
         "style.sent=150",
         "style.option=3",
         "style.undo.count=0",
         "style.value=3",
         // No style (255) is the report's own business: nothing is sent.
         "none.sent=",
         "none.value=255",
         // The two charts, handed out as copies rather than the report's own objects.
         "charts=2",
         "charts.copies=1",
         "discard=0x00000000",
         "tolvark.unload=0x00000000",
     }},
    {"reportdefedits",
     {
         "create=0x00000000",
         "objectcontroller=0x00000000",
         "sectioncontroller=0x00000000",
         // An object added by name: heard before and after, one request carrying the whole change.
         "add.hr=0x00000000",
         "add.events=OnAdding,OnAdded",
         "add.kind=5",
         "add.sent=220",
         "add.keys=InsDelGeneric_HostName,InsDelGeneric_Index,InsDelGeneric_Object",
         "add.name=Text1",
         // The sink's refusal is the caller's error: nothing is sent and the section keeps one object.
         "veto.hr=0x80040201",
         "veto.description=refused by sink",
         "veto.sent=",
         "veto.objects=1",
         // Undo sends the opposite request and takes the object away; redo puts it back.
         "undo.hr=0x00000000",
         "undo.sent=221",
         "undo.events=OnRemoving,OnRemoved",
         "undo.objects=0",
         "redo.hr=0x00000000",
         "redo.sent=220",
         "redo.objects=1",
         "modify.hr=0x00000000",
         "modify.sent=219",
         "height.hr=0x00000000",
         "height.sent=216",
         // A renamed section is found again by undo under its new name.
         "rename.hr=0x00000000",
         "rename.sent=216",
         "rename.name=Body",
         "rename.undo.hr=0x00000000",
         "rename.undo.name=Details",
         // The section added is a copy: the caller's keeps its object.
         "addsection.hr=0x00000000",
         "addsection.caller.objects=1",
         "discard=0x00000000",
         "tolvark.unload=0x00000000",
     }},
    {"reportdefcombined",
     {
         "create=0x00000000",
         "datadefcontroller=0x00000000",
         "groupcontroller=0x00000000",
         // The data-definition sink's refusal of the group stops the change before anything is sent.
         "veto.hr=0x80040201",
         "veto.description=refused by sink",
         "veto.sent=",
         "veto.areas=9",
         // A group comes with its header and footer areas, then its sort; undo takes them back last
         // first, redo brings them again.
         "add.hr=0x00000000",
         "add.sent=264,122",
         "add.areas=11",
         "undo.sent=123,265",
         "undo.areas=9",
         "redo.sent=264,122",
         "redo.areas=11",
         // The names and a subreport's database are fetched once until the caches are emptied;
         // the table's move, its undo and redo each reach the server.
         "subreport.create=0x00000000",
         "location.hr=0x00000000",
         "location.name=B2",
         "location.undo.name=B",
         "update.hr=0x00000000",
         "subreport.sent=251,252,250,250,250,252",
         // The server-side controller: no style without a report definition, nothing sent; a chart
         // is the server's change, which outdates the client's undo history.
         "server.create=0x00000000",
         "server.nodefinition.hr=0x80004003",
         "server.nodefinition.sent=",
         "chart.hr=0x00000000",
         "chart.sent=165",
         "chart.events=OnAdded",
         "chart.undo.count=0",
         "tolvark.unload=0x00000000",
     }},
};

// The rowset controller walking a large report, a suite of its own.
const ScenarioRun rowsetRuns[] = {
    {"rowset",
     {
         // Keys by 1: one request per batch of 100, four batches kept, the last row and the
         // move past the end found.
         "c1.create=0x00000000",
         "c1.cursor=0x00000000",
         "c1.rows=250000",
         "c1.ordered=1",
         "c1.requests108=2500",
         "c1.held=4",
         "c1.last=249999",
         "c1.moveToEnd=0x00000001",
         // Keys by 3: the rows come from the keys the batches end with, as many requests.
         "c3.create=0x00000000",
         "c3.cursor=0x00000000",
         "c3.rows=250000",
         "c3.ordered=1",
         "c3.requests108=2500",
         "c3.held=4",
         "c3.last=249999",
         "c3.moveToEnd=0x00000001",
         "site.hr=0x00000000",
         "negative.hr=0x80070057",
         "sql.hr=0x80004021",
         "tolvark.unload=0x00000000",
     }},
};

// The search controller walking a search over a large report, a suite of its own.
const ScenarioRun searchRuns[] = {
    {"search",
     {
         "rowset.create=0x00000000",
         "search.create=0x00000000",
         "cursor=0x00000000",
         // One key in seven matches: 143 batches of 100, the last one short, end the search.
         "matches=14286",
         "expected=14286",
         "ordered=1",
         "requests138=143",
         "rowcount=14286",
         "eof=1",
         // The search asked for the record key after the fields; the caller's list shows it last.
         "keylast=1",
         "tolvark.unload=0x00000000",
     }},
};

// The cube controllers: a default cube, and a cell drilled through to its records.
const ScenarioRun drillRuns[] = {
    {"drill",
     {
         "cubedef.create=0x00000000",
         "drill.create=0x00000000",
         "rowset.create=0x00000000",
         "default=0x00000000",
         "measure1=0x00000000",
         "measure2=0x00000000",
         // The default cube's measure, then the same sum twice more under names made unique.
         "measures=Sum of Qty|Sum of Qty1|Sum of Qty2",
         "dimensions=Customer|Shipped",
         "provider=0x00000000",
         "rowset=0x00000000",
         // The quote in the customer's name doubled; the date levels the default cube turned on.
         "formula=({Orders.Customer} = \"O\"\"Neil\") AND (Year( {Orders.Shipped} ) = 2024) AND "
         "(Truncate((Month ({Orders.Shipped}) + 2) /3) = 1) AND (Month( {Orders.Shipped} ) = 3)",
         "rows=500",
         "expected=500",
         "searched=1",
         // A month name the locale does not have restricts nothing it could name: refused, unsent.
         "unmatched=0x80070057",
         "unmatched.searches=0",
         "tolvark.unload=0x00000000",
     }},
};

// The data-definition controller listening to the database controller, a suite of its own.
const ScenarioRun listenerRuns[] = {
    {"datadeflisteners",
     {
         "database.create=0x00000000",
         "datadef.create=0x00000000",
         "manager.grouping=0x00000000",
         "database.site=0x00000000",
         "datadef.site=0x00000000",
         // The sink's refusal of the group vetoes the table's removal; its text is the chain's
         // innermost, and nothing went out or changed.
         "veto.hr=0x80040201",
         "veto.innermost=refused by sink",
         "veto.heard=1",
         "veto.sent=",
         "veto.groups=1",
         "veto.results=2",
         "veto.tables=A,B",
         // B's uses go first, the group before the result field, then B itself: one group unit.
         "cascade.hr=0x00000000",
         "cascade.sent=119,115,110",
         "cascade.groups=0",
         "cascade.results=1",
         "cascade.tables=A",
         "undo.count=1",
         "undo.sent=109,114,118",
         "undo.groups=1",
         "undo.results=2",
         "undo.tables=A,B",
         "redo.count=1",
         "redo.sent=119,115,110",
         "redo.groups=0",
         "redo.tables=A",
         // Taking the site back drops the controllers' connections to each other: nothing keeps
         // either alive once the client lets go.
         "datadef.unsite=0x00000000",
         "database.unsite=0x00000000",
         "unload=0x00000000",
     }},
};

// The connection directory manager, a suite of its own.
const ScenarioRun directoryRuns[] = {
    {"directory",
     {
         "create=0x00000000",
         "initialize=0x00000000",
         "open=0x00000000",
         "roots=2",
         "children=3",
         // The asynchronous answers came on the agent's own thread.
         "otherThread=1",
         "tables=3",
         "fields=4",
         // Emptied before fetched again: each child once.
         "refreshed=3",
         // An answer the manager could not apply still reaches the client, as a failure.
         "failed=1",
         "partial.status=0x00041001",
         "close.log=ExecuteRequest:136,Close",
         "afterclose.hr=0x80042026",
         "tolvark.unload=0x00000000",
     }},
};

struct ClientRun {
    int exitCode = -1;
    std::vector<std::string> lines;
};

// One registry for the whole program, with every library a scenario may create from.
class TolvarkClientEnvironment {
public:
    static TolvarkClientEnvironment& get()
    {
        static TolvarkClientEnvironment environment;
        return environment;
    }

    void registerLibraries()
    {
        if (registry_) {
            return;
        }
        registry_.emplace("tolvark-client");
        ASSERT_TRUE(registry_->isValid());
        // The probe build of libtolvark.so serves only classes of the tests' own, so it registers
        // beside the library without taking any of its classes.
        for (const char* library :
             {SARVENNAICON_LIBRARY, REPORTSERVER_LIBRARY, TOLVARK_LIBRARY, TOLVARK_PROBE_LIBRARY}) {
            ASSERT_EQ(testsupport::runProgram({REGSVR_PROGRAM, library}), 0) << library;
        }
    }
    void reset() { registry_.reset(); }

    ClientRun run(std::vector<std::string> args, const std::string& outputName)
    {
        args.insert(args.begin(), TOLVARK_CLIENT_PROGRAM);
        const std::filesystem::path output = registry_->folder() / outputName;
        ClientRun run;
        run.exitCode = testsupport::runProgram(args, {"COM_REGISTRY=" + registry_->file().string()}, output);
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);) {
            run.lines.push_back(line);
        }
        return run;
    }

private:
    std::optional<testsupport::TemporaryRegistry> registry_;
};

class TolvarkClientTest : public ::testing::TestWithParam<ScenarioRun> {
protected:
    static void SetUpTestSuite() { TolvarkClientEnvironment::get().registerLibraries(); }
    static void TearDownTestSuite() { TolvarkClientEnvironment::get().reset(); }
};

TEST_P(TolvarkClientTest, PrintsTheScenarioLines)
{
    const ScenarioRun& expected = GetParam();
    const ClientRun run = TolvarkClientEnvironment::get().run({expected.scenario}, expected.scenario + ".out");
    EXPECT_EQ(run.exitCode, 0);
    for (const std::string& line : expected.lines) {
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), line), run.lines.end()) << "missing: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TolvarkClientTest, ::testing::ValuesIn(scenarioRuns),
                         [](const ::testing::TestParamInfo<ScenarioRun>& info) { return info.param.scenario; });
INSTANTIATE_TEST_SUITE_P(RowsetClient, TolvarkClientTest, ::testing::ValuesIn(rowsetRuns),
                         [](const ::testing::TestParamInfo<ScenarioRun>& info) { return info.param.scenario; });
INSTANTIATE_TEST_SUITE_P(SearchClient, TolvarkClientTest, ::testing::ValuesIn(searchRuns),
                         [](const ::testing::TestParamInfo<ScenarioRun>& info) { return info.param.scenario; });
INSTANTIATE_TEST_SUITE_P(DrillClient, TolvarkClientTest, ::testing::ValuesIn(drillRuns),
                         [](const ::testing::TestParamInfo<ScenarioRun>& info) { return info.param.scenario; });
INSTANTIATE_TEST_SUITE_P(DataDefListenersClient, TolvarkClientTest, ::testing::ValuesIn(listenerRuns),
                         [](const ::testing::TestParamInfo<ScenarioRun>& info) { return info.param.scenario; });
INSTANTIATE_TEST_SUITE_P(DirectoryClient, TolvarkClientTest, ::testing::ValuesIn(directoryRuns),
                         [](const ::testing::TestParamInfo<ScenarioRun>& info) { return info.param.scenario; });

class TolvarkClientUsageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TolvarkClientEnvironment::get().registerLibraries(); }
    static void TearDownTestSuite() { TolvarkClientEnvironment::get().reset(); }
};

// A name without a scenario, or no name at all, is a usage error that runs nothing.
TEST_F(TolvarkClientUsageTest, AnUnknownOrMissingScenarioIsAUsageError)
{
    const std::vector<std::vector<std::string>> calls = {{"no-such-scenario"}, {}, {"kit", "extra"}};
    int n = 0;
    for (const std::vector<std::string>& args : calls) {
        SCOPED_TRACE(n);
        const ClientRun run = TolvarkClientEnvironment::get().run(args, "usage" + std::to_string(n++) + ".out");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.lines.empty()) << "a usage error prints no result lines";
    }
}

}  // namespace
