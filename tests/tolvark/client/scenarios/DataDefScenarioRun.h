// How the data-definition scenarios run alike: the controller made by its ProgID, an undo manager,
// the fake agent and the scenario's Sink advised on the controller's events; the report's database
// and a new, empty data definition put; the scenario's steps; then everything let go, as a
// container lets go, and the library asked whether it may be unloaded (line "unload").
#pragma once

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark::client {

// steps(controller, manager, agent, sink) runs while the controller is bound. 1 when the set-up
// failed (line "setup=failed"), else 0.
template <typename Sink, typename Steps>
int runDataDefScenario(const platform::com::ComPtr<sa::IPQXDatabase>& reportDatabase, Steps&& steps)
{
    using platform::com::ComPtr;
    using platform::reportserver::FakeRemoteAgent;
    ComPtr<IPQXDataDefController> controller;
    printResult("create",
                createByProgId(u"OmbrelReports.DataDefController", IPQXDataDefController::iid, controller.putVoid()));
    ComPtr<IOleUndoManager> manager;
    printResult("manager.create", createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid()));
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ComPtr<IDispatch> sinkDispatch;
    Sink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    ComPtr<sa::IPQXDataDefinition> definition;
    CoCreateInstance(CLSID_DataDefinition, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXDataDefinition::iid,
                     definition.putVoid());
    if (!controller || !manager || !agent || !sinkDispatch || !reportDatabase || !definition) {
        printLine("setup", "failed");
        return 1;
    }
    Sink& sink = static_cast<Sink&>(*sinkDispatch);
    const LoadedServer tolvarkLibrary(controller.get());

    printResult("database.put", controller->put_Database(reportDatabase.get()));
    printResult("definition.put", controller->put_DataDefinition(definition.get()));
    runBound(*controller, agent->asAgent(), *manager, DIID__IPQXDataDefControllerEvents, sinkDispatch.get(),
             [&] { steps(controller.get(), manager.get(), *agent, sink); });
    controller->put_DataDefinition(nullptr);
    controller->put_Database(nullptr);
    controller.reset();
    manager.reset();
    printResult("unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
