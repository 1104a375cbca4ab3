// The report source's part in the report state: bringing the server's state in line with a
// request context's (log-ons, parameter values, record selection formula) through the held
// controllers, the public members that set log-ons and parameter values, and the prompting
// information a viewer asks for.
#include <cstdint>
#include <optional>

#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "tolvark/qxreportsource.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

// The same number is stored in the request and passed to send, so the two uses in
// sendCurrentValues have to stay together.
constexpr LONG setCurrentValuesRequest = 268;
// Raised with qxErrInternal by recordFilterText when the data-definition controller has no
// definition to read a filter from.
constexpr UINT noDataDefinitionMessage = 16951;

}  // namespace

// ---- Bringing the state in line ----

void QXReportSource::bringStateInLine(IPQXRequestContext* context)
{
    // No context means no wish about the state: the server keeps what it has. Export relies on
    // this, since it accepts a null context.
    if (context != nullptr) {
        // The smart pointer that read returns lives until the end of the full expression, so the
        // raw pointer stays valid for the whole call.
        bringStateInLine(read(*context, &IPQXRequestContext::get_ReportStateInfo).get());
    }
}

// Log-ons go first, then parameter values, then the formula. A part that the state leaves null is
// skipped and the server's own stays in force. A part that raises ends the call, and the parts
// before it remain applied.
void QXReportSource::bringStateInLine(IPQXReportStateInfo* state)
{
    if (state == nullptr) {
        return;
    }
    // Null and empty differ here: a collection without elements is still handed to the database
    // controller, while a null one makes no call.
    if (const Ptr<sa::IPQXConnectionInfos> logOns = read(*state, &IPQXReportStateInfo::get_DatabaseLogOnInfos)) {
        logOnDatabases(logOns.get());
    }
    if (const Ptr<sa::IPQXFields> fields = read(*state, &IPQXReportStateInfo::get_ParameterFields)) {
        setParameterFieldCurrentValues(fields.get());
    }
    // The view-time formula is the viewer's own filter: the server's state has no place for it.
    const ComBstr formula = readText(*state, &IPQXReportStateInfo::get_SelectionFormula);
    // A null string means that the context says nothing about the formula. A string that is
    // present but has no characters goes on to the comparison, so it can replace a filter that is
    // set.
    if (!formula.isNull()) {
        applySelectionFormula(formula);
    }
}

// Viewing requests come here through openViewing, often with the same formula. Comparing first
// keeps a repeat from adding another undoable action: once the definition shows the formula for
// page 1, the request for page 2 with the same text returns early.
void QXReportSource::applySelectionFormula(const ComBstr& formula)
{
    // Compared with case: a formula whose case changed selects other text.
    if (formula.view() == recordFilterText().view()) {
        return;
    }
    // A fresh filter carries the new text. Writing into the definition's own filter would change
    // the model before Modify has seen the difference.
    const Ptr<sa::IPQXFilter> filter = create<sa::IPQXFilter>(CLSID_Filter, u"Filter");
    call([&] { return filter->put_FormulaText(formula.get()); });
    const Ptr<IPQXDataDefController> dataDef = requireDataDefController();
    const Ptr<IPQXFilterController> filters = read(*dataDef, &IPQXDataDefController::get_RecordFilterController);
    if (!filters) {
        raiseCode(E_POINTER);
    }
    // Through the controller, so the change is an undoable filter action like a client's own.
    call([&] { return filters->Modify(filter.get()); });
}

// The caller's place is handed down to each read, so that an error names the code that asked for
// the text and not this helper.
ComBstr QXReportSource::recordFilterText(Where where)
{
    const Ptr<IPQXDataDefController> dataDef = requireDataDefController(where);
    const Ptr<sa::IPQXDataDefinition> definition = read(*dataDef, &IPQXDataDefController::get_DataDefinition, where);
    // A missing definition is an error, but a missing filter below is an ordinary state and gives
    // a null string.
    if (!definition) {
        raise(qxErrInternal, noDataDefinitionMessage, where);
    }
    const Ptr<sa::IPQXFilter> filter = read(*definition, &sa::IPQXDataDefinition::get_RecordFilter, where);
    return filter ? readText(*filter, &sa::IPQXFilter::get_FormulaText, where) : ComBstr();
}

// ---- Log-ons and parameter values ----

void QXReportSource::logOnDatabases(sa::IPQXConnectionInfos* infos)
{
    // Raises when the source holds no database controller. setParameterFieldCurrentValues uses
    // held instead, because it can do without one.
    const Ptr<IPQXDatabaseController> database = requireDatabaseController();
    call([&] { return database->SetConnectionInfos(infos); });
}

void QXReportSource::setParameterFieldCurrentValues(sa::IPQXFields* fields)
{
    const Ptr<IPQXDataDefController> dataDef = requireDataDefController();
    Ptr<sa::IPQXDatabase> database;
    // The model stays null in two cases, no database controller or a controller without a
    // database, and both lead to sendCurrentValues.
    if (const Ptr<IPQXDatabaseController> databaseController = held(databaseController_)) {
        database = read(*databaseController, &IPQXDatabaseController::get_Database);
    }
    // Without a local database model there is no controller copy to change: the values go to the
    // server as they are.
    if (database) {
        setCurrentValuesThroughController(*dataDef, *fields);
    } else {
        sendCurrentValues(*fields);
    }
}

void QXReportSource::setCurrentValuesThroughController(IPQXDataDefController& dataDef, sa::IPQXFields& fields)
{
    const Ptr<IPQXParameterFieldController> parameters =
        read(dataDef, &IPQXDataDefController::get_ParameterFieldController);
    if (!parameters) {
        raiseCode(E_POINTER);
    }
    // Read once, outside the try block: without a count there is nothing to loop over, so a
    // failure here is raised at once.
    const LONG count = readValue(fields, &sa::IPQXFields::get_Count);
    // Every field gets its values even when one fails; the first failure is the answer, with its
    // own error information.
    std::optional<_com_error> first;
    for (LONG index = 0; index < count; ++index) {
        // With three fields of which the second fails, the first and third are still set and the
        // second's error is thrown after the loop. If the third fails too, its error is dropped.
        try {
            Ptr<sa::IPQXField> item;
            call([&] { return fields.get_Item(index, item.put()); });
            // The collection hands out plain fields. One that is not a parameter field counts as
            // that field's failure and does not stop the others.
            const Ptr<sa::IPQXParameterField> field = item.as<sa::IPQXParameterField>(sa::IPQXParameterField::iid);
            if (!field) {
                raiseCode(E_NOINTERFACE);
            }
            // The report name goes with the field name, so parameters of the same name in a report
            // and its subreport stay apart.
            const ComBstr reportName = readText(*field, &sa::IPQXParameterField::get_ReportName);
            // get_Name belongs to the base interface. The cast makes the object's type agree with
            // the getter's class.
            const ComBstr name = readText(static_cast<sa::IPQXField&>(*field), &sa::IPQXField::get_Name);
            const Ptr<sa::IPQXValues> values = read(*field, &sa::IPQXParameterField::get_CurrentValues);
            call([&] { return parameters->SetCurrentValues(reportName.get(), name.get(), values.get()); });
        } catch (const _com_error& error) {
            if (!first) {
                // The copy holds its own reference to the error information, so a later failure
                // cannot replace it.
                first = error;
            }
        }
    }
    if (first) {
        throw *first;
    }
}

// Makes one request for each field, in collection order. Unlike the controller path, a raise ends
// the loop at once, and the fields sent before it stay sent.
void QXReportSource::sendCurrentValues(sa::IPQXFields& fields)
{
    const LONG count = readValue(fields, &sa::IPQXFields::get_Count);
    for (LONG index = 0; index < count; ++index) {
        Ptr<sa::IPQXField> field;
        call([&] { return fields.get_Item(index, field.put()); });
        const Ptr<ISAElementRequest> request = create<ISAElementRequest>(CLSID_ElementRequest, u"ElementRequest");
        call([&] { return request->put_RequestCommandId(setCurrentValuesRequest); });
        call([&] { return request->put_Element(field.get()); });
        send(setCurrentValuesRequest, request.get());
    }
}

HRESULT QXReportSource::LogOnDatabases(sa::IPQXConnectionInfos* DatabaseLogOnInfos)
{
    // The null test belongs to the public member: bringStateInLine has already tested the
    // collection when it calls logOnDatabases directly.
    if (DatabaseLogOnInfos == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        logOnDatabases(DatabaseLogOnInfos);
        return S_OK;
    });
}

HRESULT QXReportSource::SetParameterFieldCurrentValues(sa::IPQXFields* ParameterFields)
{
    if (ParameterFields == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        setParameterFieldCurrentValues(ParameterFields);
        return S_OK;
    });
}

// ---- Prompting ----

ComPtr<sa::IPQXPropertyBag> QXReportSource::promptBag(IPQXPromptingRequestInfo* info)
{
    // Without request information the controllers get a null bag, not one filled with default
    // flags.
    if (info == nullptr) {
        return {};
    }
    const Ptr<sa::IPQXPropertyBag> bag =
        create<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", u"PQXPropertyBag");
    // The flags travel as longs (VARIANT_TRUE is -1); the controllers read any non-zero as true.
    const auto flag = [&](std::u16string_view name, HRESULT (IPQXPromptingRequestInfo::*getter)(VARIANT_BOOL*)) {
        // Widening keeps the sign: a 16-bit -1 becomes a 32-bit -1, and 0 stays 0.
        putBagValue(*bag, name, ComVariant(static_cast<std::int32_t>(readValue(*info, getter))).get());
    };
    flag(u"All", &IPQXPromptingRequestInfo::get_All);
    flag(u"IncludeOndemandSubreport", &IPQXPromptingRequestInfo::get_IncludeOndemandSubreport);
    const ComBstr reportName = readText(*info, &IPQXPromptingRequestInfo::get_ReportName);
    putBagValue(*bag, u"ReportName", ComVariant(reportName.view()).get());
    return bag;
}

ComPtr<sa::IPQXConnectionInfos> QXReportSource::promptDatabaseLogOnInfos(IPQXPromptingRequestInfo* info)
{
    // Asked for before the bag is built, so a source without a database controller raises before
    // anything is created.
    const Ptr<IPQXDatabaseController> database = requireDatabaseController();
    const Ptr<sa::IPQXPropertyBag> bag = promptBag(info);
    Ptr<sa::IPQXConnectionInfos> infos;
    call([&] { return database->GetConnectionInfos(bag.get(), infos.put()); });
    // The caller's own copy, so its edits do not reach the controller's model. None stays none.
    Ptr<sa::IPQXConnectionInfos> clone;
    if (infos) {
        call([&] { return infos->Clone(VARIANT_TRUE, clone.put()); });
    }
    return clone;
}

ComPtr<sa::IPQXFields> QXReportSource::promptParameterFields(IPQXPromptingRequestInfo* info)
{
    const Ptr<IPQXDataDefController> dataDef = requireDataDefController();
    const Ptr<IPQXParameterFieldController> parameters =
        read(*dataDef, &IPQXDataDefController::get_ParameterFieldController);
    if (!parameters) {
        raiseCode(E_POINTER);
    }
    // Filled anew for this call from the caller's flags and report name; no bag is kept between
    // calls.
    const Ptr<sa::IPQXPropertyBag> bag = promptBag(info);
    Ptr<sa::IPQXFields> fields;
    call([&] { return parameters->GetPromptParameterFields(bag.get(), fields.put()); });
    Ptr<sa::IPQXFields> clone;
    // The clone gives the caller fields to edit without touching the controller's. If the
    // controller returned none, the result stays null and is no error.
    if (fields) {
        call([&] { return fields->Clone(VARIANT_TRUE, clone.put()); });
    }
    return clone;
}

HRESULT QXReportSource::GetPromptParameterFields(IPQXPromptingRequestInfo* PromptingRequestInfo,
                                                 sa::IPQXFields** ParameterFields)
{
    if (ParameterFields == nullptr) {
        return E_POINTER;
    }
    *ParameterFields = nullptr;
    // The out pointer was cleared before the frame, so a raise inside leaves the caller with null
    // and not with a stale pointer.
    return lockFreeFrame([&] { return promptParameterFields(PromptingRequestInfo).copyTo(ParameterFields); });
}

HRESULT QXReportSource::GetPromptDatabaseLogOnInfos(IPQXPromptingRequestInfo* PromptingRequestInfo,
                                                    sa::IPQXConnectionInfos** DatabaseLogOnInfos)
{
    if (DatabaseLogOnInfos == nullptr) {
        return E_POINTER;
    }
    *DatabaseLogOnInfos = nullptr;
    // Both the controller's collection and the clone are held by smart pointers until copyTo has
    // run, so a raise on the way leaks neither.
    return lockFreeFrame([&] { return promptDatabaseLogOnInfos(PromptingRequestInfo).copyTo(DatabaseLogOnInfos); });
}

}  // namespace tolvark
