// Scenario "database": the database controller as a client process meets it. The controller and a
// grouping undo manager are made by ProgID; the controller gets a fake remote agent of the client's
// own with two transactions begun through the controller, a local copy holding A (ID whole
// number, Name text) and B (ID whole number, Qty whole number), the manager and a sink on its
// events. Then: AddTable of C (ID whole number, Price real) through IDispatch by name,
// DoSmartLinking, RemoveTable("B") and one undo, which brings B back with its two links. The lines
// give each result, the tables and links after each step, the requests sent and the transactions
// still open at the end.
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/databasecontroller/DatabaseEvents.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark::client {

namespace {

using namespace databasemodel;
using platform::reportserver::FakeRemoteAgent;

// The local copy as the controller reports it.
ComPtr<sa::IPQXDatabase> localCopy(IPQXDatabaseController* controller)
{
    ComPtr<sa::IPQXDatabase> database;
    controller->get_Database(database.put());
    return database;
}

void printCopy(IPQXDatabaseController* controller, std::string_view tablesLine, std::string_view linksLine)
{
    const ComPtr<sa::IPQXDatabase> database = localCopy(controller);
    printLine(tablesLine, tableAliases(database.get()));
    printLine(linksLine, linkTexts(database.get()));
}

void runSteps(IPQXDatabaseController* controller, IOleUndoManager* manager, FakeRemoteAgent& agent,
              const DatabaseSink& sink)
{
    printResult("begin1", controller->BeginTransaction());
    printResult("begin2", controller->BeginTransaction());
    printLine("begin.events", joinedTexts(sink.heard()));
    const ComPtr<sa::IPQXDatabase> database =
        newDatabase({newTable(u"A", {{u"ID", wholeNumber}, {u"Name", text}}),
                     newTable(u"B", {{u"ID", wholeNumber}, {u"Qty", wholeNumber}})});
    printResult("database.put", controller->put_Database(database.get()));
    agent.clearLog();
    const std::size_t heard = sink.heard().size();

    const ComPtr<sa::IPQXTable> c = newTable(u"C", {{u"ID", wholeNumber}, {u"Price", realNumber}});
    VARIANT table;
    table.vt = VT_DISPATCH;
    table.pdispVal = c.get();
    printResult("addtable", callByName(controller, u"AddTable", DISPATCH_METHOD, std::span<const VARIANT>(&table, 1)));
    printLine("addtable.sent", joined(agent.sentIds()));
    printLine("addtable.events", joinedTexts(sink.heardFrom(heard)));

    printResult("smartlinking", controller->DoSmartLinking());
    printLine("smartlinks", linkTexts(localCopy(controller).get()));

    printResult("removetable", controller->RemoveTable(ComBstr(u"B").get()));
    printCopy(controller, "tables", "links");

    printResult("undo", undoOne(manager));
    printCopy(controller, "undo.tables", "undo.links");
    printLine("sent", joined(agent.sentIds()));
    printLine("transactions", std::to_string(agent.openTransactions()));
}

}  // namespace

int databaseScenario()
{
    ComPtr<IPQXDatabaseController> controller;
    printResult("create",
                createByProgId(u"OmbrelReports.DatabaseController", IPQXDatabaseController::iid, controller.putVoid()));
    ComPtr<IOleUndoManager> manager;
    printResult("manager.create", createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid()));
    ComPtr<IUnknown> grouping;
    printResult("manager.grouping",
                manager ? manager->QueryInterface(ISAUndoManagerGroup::iid, grouping.putVoid()) : E_POINTER);
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ComPtr<IDispatch> sinkDispatch;
    DatabaseSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    if (!controller || !manager || !agent || !sinkDispatch) {
        return 1;
    }
    const DatabaseSink& sink = static_cast<DatabaseSink&>(*sinkDispatch);

    runBound(*controller, agent->asAgent(), *manager, DIID__IPQXDatabaseControllerEvents, sinkDispatch.get(),
             [&] { runSteps(controller.get(), manager.get(), *agent, sink); });
    return 0;
}

}  // namespace tolvark::client
