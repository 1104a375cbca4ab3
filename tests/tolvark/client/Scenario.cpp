// The table of tolvark_client's scenarios.
#include "tests/tolvark/client/Scenario.h"

#include <algorithm>
#include <array>

namespace tolvark::client {

namespace {

// Maps each scenario name to a summary for the usage text and to the function that runs it. The
// program looks its single argument up here and calls the function of the row it gets; when no row
// matches, it walks the same table to print the usage. The rows are constant and live as long as
// the program, so the span and the pointers handed out stay valid. The array's size is deduced
// from the rows, which is why each one spells out Scenario and why adding a row needs no count
// changed. Row order is the order of the usage text.
constexpr std::array table{
    Scenario{"kit", "the class kit's classes by ProgID: icons by name and by vtable, ResultInfo", &kitScenario},
    Scenario{"valueobjects", "the value classes by ProgID: filled, cloned, saved and loaded through IDispatch",
             &valueObjectsScenario},
    Scenario{"valueclone",
             "a value object by CoCreateInstance: cloned deep, compared, changed apart, asked for IMarshal",
             &valueCloneScenario},
    Scenario{"undo",
             "the probe's names controller with a fake agent and the undo manager: add, veto, undo, redo, direct",
             &undoScenario},
    Scenario{"reportsource",
             "the report source with a fake agent: a page late-bound, the last page, a failing page, an export "
             "through the export controller and a site",
             &reportSourceScenario},
    Scenario{"customfunction",
             "the custom-function controller with a fake agent and the undo manager: a modify late-bound, undo, "
             "redo, a vetoed modify",
             &customFunctionScenario},
    Scenario{"database",
             "the database controller with a fake agent, two transactions and a grouping undo manager: a table "
             "added late-bound, smart linking, a table removed with its links and undone",
             &databaseScenario},
    Scenario{"datasource",
             "the database controller's log-ons, a recordset as the report's data source and a table location "
             "undone, with a fake agent and the undo manager",
             &dataSourceScenario},
    Scenario{"datadef",
             "the data-definition controller with a fake agent and the undo manager: an update refused by a sink "
             "and undone, the update again, all undone and redone",
             &dataDefScenario},
    Scenario{"fieldcontrollers",
             "the data-definition controller's group controller late-bound, with a fake agent and the undo "
             "manager: a group with its sort added, undone and redone, a group whose sort a sink refuses",
             &fieldControllersScenario},
    Scenario{"datadeflisteners",
             "the data-definition controller listening to the database controller through one site, with a fake "
             "agent and a grouping undo manager: a table removal a sink refuses, the removal with its uses, all "
             "undone and redone",
             &dataDefListenersScenario},
    Scenario{"clientfixes",
             "what a client once met: an XML document by ProgID, node counts given by reference, PDF against RTF "
             "options, an in-place edit given to Modify, a definition's and a database's reset undone",
             &clientFixesScenario},
    Scenario{"reportdef",
             "the report-definition controller with a fake agent, a report of two charts and an undo manager "
             "holding the client's unit: a style with no definition, refused by a sink, applied, none; the charts",
             &reportDefScenario},
    Scenario{"reportdefedits",
             "the report-definition controller's object and section controllers over a report of two groups: an "
             "object added, refused by a sink, undone, redone and modified; a section's height and name set; a "
             "section with an object added",
             &reportDefEditsScenario},
    Scenario{"reportdefcombined",
             "the report-definition controller's data-definition controller over a report of two groups: a group "
             "refused by a sink, added with its areas and sort, undone and redone; the subreport controller's "
             "names, database and a table moved; the server-side controller's style and chart",
             &reportDefCombinedScenario},
    Scenario{"rowset",
             "the rowset controller over a fake server of 250,000 records, keys by 1 and by 3: a cursor keeping 4 "
             "batches walked to the end, to the last row and past it; a site, a negative row, the SQL",
             &rowsetScenario},
    Scenario{"directory",
             "the connection directory manager with a service context and a fake directory server: roots and "
             "children on the agent's thread, tables and fields, a refresh, a failing answer, a partial properties "
             "answer, Close",
             &directoryScenario},
    Scenario{"search",
             "the search and rowset controllers over a fake server of 100,000 records: a search cursor over the "
             "keys that are multiples of 7 walked to its end",
             &searchScenario},
    Scenario{"drill",
             "the cube controllers: a default cube over a data definition grouped by a text and a date, measures "
             "added twice, and a cell drilled through a rowset controller on a fake server of 20,000 records",
             &drillScenario},
};

}  // namespace

// Gives a read-only view of the table without copying it. The usage text iterates over it, so a
// new row appears there with no further change, printed as its name padded to 12 columns and then
// its summary; a longer name such as "datadeflisteners" just pushes its summary to the right.
std::span<const Scenario> scenarios()
{
    return table;
}

// The returned pointer refers to the table's own row, so the caller must not free it and may keep
// it for the life of the program. A null result has to be checked before run is called; main
// answers it with the usage text and exit code 2.
const Scenario* findScenario(std::string_view name)
{
    // Compares whole names with case counting, row by row from the top: "undo" finds its row,
    // while "Undo" or "und" finds none. Names therefore have to be unique, since a second row with
    // the same name would be listed in the usage text but never be reached from here.
    const auto found = std::find_if(table.begin(), table.end(), [&](const Scenario& s) { return s.name == name; });
    // The end iterator refers to no row, so it is tested before being dereferenced. Taking the
    // address of the dereferenced iterator yields a plain pointer whatever type the library gives
    // array iterators.
    return found != table.end() ? &*found : nullptr;
}

}  // namespace tolvark::client
