// Scenario "clientfixes": what a client once met and no longer meets, each through CoCreateInstance.
//   dom                an XML document made by its ProgID;
//   byref              a totaller context's node counts set through the vtable from the caller's
//                      array by reference; the caller then changes and frees its array, the context
//                      is cloned and the clone saved into that document and loaded into a new
//                      context, whose counts are printed;
//   pdf.equals.rtf     PDF format options compared with RTF options of the same page range;
//   customfunction     a function handed out by GetCustomFunctions, edited in place and given to
//                      Modify as the new one; after the undo a fresh read shows the old body;
//   datadef            a definition holding a group and a summary of that group, filled through
//                      UpdateData and reset (not client only); everything undone;
//   database           a local copy of two linked tables reset (not client only) and undone once:
//                      the links that name a table the copy no longer has are counted.
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/PersistXml.h"
#include "platform/com/SafeArray.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/client/scenarios/DataDefScenarioRun.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/interfaces/CustomFunctionController.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;

// Undoes (or redoes) the top unit until none is left; the first failure, else S_OK.
HRESULT unwindAll(IOleUndoManager* manager)
{
    for (;;) {
        ComPtr<IEnumOleUndoUnits> units;
        ComPtr<IOleUndoUnit> top;
        ULONG fetched = 0;
        if (FAILED(manager->EnumUndoable(units.put())) || !units || units->Next(1, top.put(), &fetched) != S_OK) {
            return S_OK;
        }
        if (const HRESULT hr = manager->UndoTo(top.get()); FAILED(hr)) {
            return hr;
        }
    }
}

// The elements of a one-dimensional array of longs, "3,4"; "?" for anything else.
std::string longsOf(const VARIANT& value)
{
    if (value.vt != (VT_ARRAY | VT_I4) || value.parray == nullptr) {
        return "?";
    }
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    std::vector<LONG> items;
    for (LONG i = lower; i <= upper; ++i) {
        LONG item = 0;
        SafeArrayGetElement(value.parray, &i, &item);
        items.push_back(item);
    }
    return joined(items);
}

void valueObjectLines()
{
    ComPtr<IXmlDomDocument> document;
    printResult("dom.create", createByProgId(u"ReportServer.XmlDocument", IXmlDomDocument::iid, document.putVoid()));

    ComPtr<IPQXTotallerRequestContext> context;
    createByProgId(u"OmbrelReports.TotallerRequestContext", IPQXTotallerRequestContext::iid, context.putVoid());
    ComPtr<IDispatch> clone;
    if (context) {
        SAFEARRAY* callers = SafeArrayCreateVector(VT_I4, 0, 2);
        for (LONG i = 0; i < 2 && callers != nullptr; ++i) {
            LONG item = 3 + i;
            SafeArrayPutElement(callers, &i, &item);
        }
        VARIANT byReference;
        byReference.vt = VT_ARRAY | VT_I4 | VT_BYREF;
        byReference.pparray = &callers;
        printResult("byref.put", context->put_MaxNodeCounts(byReference));
        // The caller's variable moves on and its array goes: the context keeps what it was given.
        SafeArrayDestroy(callers);
        callers = SafeArrayCreateVector(VT_I4, 0, 1);
        SafeArrayDestroy(callers);
        callers = nullptr;
        VARIANT result;
        VariantInit(&result);
        if (SUCCEEDED(callByName(context.get(), u"Clone", DISPATCH_METHOD, {}, &result)) && result.vt == VT_DISPATCH) {
            clone = ComPtr<IDispatch>(result.pdispVal);
        }
        VariantClear(&result);
    }
    ComPtr<ISPersistXml> saver;
    ComPtr<IPQXTotallerRequestContext> reloaded;
    ComPtr<ISPersistXml> loader;
    ComPtr<IXmlDomElement> element;
    ComBstr tag(u"Context");
    createByProgId(u"OmbrelReports.TotallerRequestContext", IPQXTotallerRequestContext::iid, reloaded.putVoid());
    if (!document || !clone || !reloaded || FAILED(clone->QueryInterface(ISPersistXml::iid, saver.putVoid())) ||
        FAILED(reloaded->QueryInterface(ISPersistXml::iid, loader.putVoid())) ||
        FAILED(document->createElement(tag.get(), element.put())) ||
        FAILED(document->appendChild(element.get(), nullptr)) || FAILED(saver->SaveXml(element.get(), 0, nullptr)) ||
        FAILED(loader->LoadXml(element.get(), nullptr))) {
        printLine("byref.saved", "failed");
    } else {
        VARIANT counts;
        VariantInit(&counts);
        reloaded->get_MaxNodeCounts(&counts);
        printLine("byref.saved", longsOf(counts));
        VariantClear(&counts);
    }

    ComPtr<IDispatch> pdf;
    ComPtr<IDispatch> rtf;
    createByProgId(u"OmbrelReports.PDFExportFormatOptions", IID_IDispatch, pdf.putVoid());
    createByProgId(u"OmbrelReports.RTFWordExportFormatOptions", IID_IDispatch, rtf.putVoid());
    VARIANT other;
    other.vt = VT_DISPATCH;
    other.pdispVal = rtf.get();
    VARIANT equal;
    VariantInit(&equal);
    const bool compared =
        pdf && rtf &&
        SUCCEEDED(callByName(pdf.get(), u"Equals", DISPATCH_METHOD, std::span<const VARIANT>(&other, 1), &equal)) &&
        equal.vt == VT_BOOL;
    printLine("pdf.equals.rtf", compared ? (equal.boolVal == VARIANT_TRUE ? "1" : "0") : "?");
}

std::string bodyOf(sa::IPQXCustomFunction* function)
{
    ComBstr body;
    return function != nullptr && SUCCEEDED(function->get_Text(body.receive())) ? body.toUtf8() : "?";
}

ComPtr<sa::IPQXCustomFunction> firstFunction(IPQXCustomFunctionController* controller)
{
    ComPtr<sa::IPQXCustomFunctions> functions;
    ComPtr<sa::IPQXCustomFunction> first;
    if (SUCCEEDED(controller->GetCustomFunctions(functions.put())) && functions) {
        functions->get_Item(0, first.put());
    }
    return first;
}

void customFunctionLines()
{
    ComPtr<IPQXCustomFunctionController> controller;
    createByProgId(u"OmbrelReports.CustomFunctionController", IPQXCustomFunctionController::iid, controller.putVoid());
    ComPtr<IOleUndoManager> manager;
    createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid());
    ComPtr<sa::IPQXCustomFunctions> reply;
    createByProgId(u"ReportServer.CustomFunctions", sa::IPQXCustomFunctions::iid, reply.putVoid());
    ComPtr<sa::IPQXCustomFunction> tax;
    createByProgId(u"ReportServer.CustomFunction", sa::IPQXCustomFunction::iid, tax.putVoid());
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    if (!controller || !manager || !reply || !tax || !agent) {
        printLine("customfunction", "setup failed");
        return;
    }
    tax->put_Name(ComBstr(u"Tax").get());
    tax->put_Syntax(1);
    tax->put_Text(ComBstr(u"old").get());
    reply->Add(tax.get());
    agent->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(S_OK, reply.get()));
    controller->put_RemoteAgent(agent->asAgent());
    controller->put_UndoManager(manager.get());

    // The client edits the function it was handed and gives it back as the new one.
    const ComPtr<sa::IPQXCustomFunction> handed = firstFunction(controller.get());
    if (handed) {
        handed->put_Text(ComBstr(u"new").get());
        VARIANT oldName;
        ComBstr name(u"Tax");
        oldName.vt = VT_BSTR;
        oldName.bstrVal = name.get();
        printResult("customfunction.modify", controller->Modify(oldName, handed.get()));
    }
    printLine("customfunction.body", bodyOf(firstFunction(controller.get()).get()));
    printResult("customfunction.undo", manager->UndoTo(nullptr));
    printLine("customfunction.undo.body", bodyOf(firstFunction(controller.get()).get()));

    manager->DiscardFrom(nullptr);
    controller->put_UndoManager(nullptr);
    controller->put_RemoteAgent(nullptr);
}

// The client's sink on the data-definition controller's events: it hears and lets everything be.
class QuietSink final : public ClientSink<QuietSink> {
public:
    QuietSink() : EventSink(DIID__IPQXDataDefControllerEvents) {}
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }

private:
    ~QuietSink() override = default;
};

// A group on Name, and the result fields ID and the sum of ID per Name group.
ComPtr<sa::IPQXDataDefinition> summaryOfAGroup()
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    const auto group = create<sa::IPQXGroup>(CLSID_Group);
    const auto summary = create<sa::IPQXSummaryField>(CLSID_SummaryField);
    if (!definition || !group || !summary) {
        return {};
    }
    group->put_ConditionField(databaseField(u"Name", text).get());
    summary->put_Operation(0);
    summary->put_SummarizedField(databaseField(u"ID", wholeNumber).get());
    summary->put_Group(group.get());
    ComPtr<sa::IPQXGroups> groups;
    ComPtr<sa::IPQXFields> results;
    ComPtr<sa::IPQXField> summaryField;
    LONG at = -1;
    if (SUCCEEDED(definition->get_Groups(groups.put())) && groups) {
        groups->Insert(group.get(), -1, &at);
    }
    if (SUCCEEDED(definition->get_ResultFields(results.put())) && results &&
        SUCCEEDED(summary->QueryInterface(sa::IPQXField::iid, summaryField.putVoid()))) {
        results->Insert(databaseField(u"ID", wholeNumber).get(), -1, &at);
        results->Insert(summaryField.get(), -1, &at);
    }
    return definition;
}

void dataDefLines()
{
    runDataDefScenario<QuietSink>(
        oneTableDatabase({{u"ID", wholeNumber}, {u"Name", text}}),
        [](IPQXDataDefController* controller, IOleUndoManager* manager, FakeRemoteAgent&, QuietSink&) {
            const ComPtr<sa::IPQXDataDefinition> source = summaryOfAGroup();
            printResult("datadef.update", source ? controller->UpdateData(source.get(), VARIANT_FALSE) : E_POINTER);
            printResult("datadef.reset", controller->ResetData(VARIANT_FALSE));
            printResult("datadef.reset.undo", unwindAll(manager));
        });
}

// How many of the copy's links name a table the copy does not hold.
int linksToMissingTables(sa::IPQXDatabase* database)
{
    const std::string aliases = "," + databasemodel::tableAliases(database) + ",";
    const ComPtr<sa::IPQXTableLinks> links = databasemodel::linksOf(database);
    LONG count = 0;
    int missing = 0;
    if (links && SUCCEEDED(links->get_Count(&count))) {
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXTableLink> link;
            ComBstr source;
            ComBstr target;
            links->get_Item(i, link.put());
            if (!link || FAILED(link->get_SourceTableAlias(source.receive())) ||
                FAILED(link->get_TargetTableAlias(target.receive())) ||
                aliases.find("," + source.toUtf8() + ",") == std::string::npos ||
                aliases.find("," + target.toUtf8() + ",") == std::string::npos) {
                ++missing;
            }
        }
    }
    return missing;
}

void databaseLines()
{
    ComPtr<IPQXDatabaseController> controller;
    createByProgId(u"OmbrelReports.DatabaseController", IPQXDatabaseController::iid, controller.putVoid());
    ComPtr<IOleUndoManager> manager;
    createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid());
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    if (!controller || !manager || !agent) {
        printLine("database", "setup failed");
        return;
    }
    controller->put_RemoteAgent(agent->asAgent());
    controller->put_UndoManager(manager.get());
    using databasemodel::newTable;
    const ComPtr<sa::IPQXDatabase> database = databasemodel::newDatabase(
        {newTable(u"A", {{u"ID", databasemodel::wholeNumber}}), newTable(u"B", {{u"ID", databasemodel::wholeNumber}})},
        {databasemodel::newLink(u"A", u"B", {u"ID"}, {u"ID"})});
    printResult("database.put", controller->put_Database(database.get()));
    printResult("database.reset", controller->ResetData(VARIANT_FALSE));
    printResult("database.reset.undo", undoOne(manager.get()));
    ComPtr<sa::IPQXDatabase> copy;
    controller->get_Database(copy.put());
    printLine("database.reset.undo.tables", databasemodel::tableAliases(copy.get()));
    printLine("database.reset.undo.links", std::to_string(linksToMissingTables(copy.get())));

    manager->DiscardFrom(nullptr);
    controller->put_UndoManager(nullptr);
    controller->put_RemoteAgent(nullptr);
}

}  // namespace

int clientFixesScenario()
{
    valueObjectLines();
    customFunctionLines();
    dataDefLines();
    databaseLines();
    return 0;
}

}  // namespace tolvark::client
