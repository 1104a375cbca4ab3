// The data-definition controller listening to its neighbours: the database controller's table
// events keep the data definition free of fields that are gone and in step with a table's
// parameters; an alias change refreshes the formula texts, which name tables by alias; the rowset
// controller's refresh keeps the parameters' current values across a server-side clear. A
// controller of its own connects to the neighbours its site offers; a contained one is told the
// events by its container, which calls the same handlers.
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ErrorInfo.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "shared/lib/veto.h"
#include "tolvark/action_datadef_addremove.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RowsetController.h"
#include "tolvark/listenertables.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

constexpr LONG tableType = 2;  // the database events' DatabaseType of a table
constexpr LONG fieldType = 4;  // ... and of a field
constexpr LONG formulaTextsRequest = 203;

// The parameter fields of a table that carries them (a stored procedure's); null for any other.
ComPtr<sa::IPQXFields> tableParameters(IUnknown* object)
{
    const ComPtr<sa::IPQXParameterTable> table = as<sa::IPQXParameterTable>(object);
    ComPtr<sa::IPQXFields> parameters;
    if (table) {
        ThrowIfFailed(unitName, table->get_ParameterFields(parameters.put()));
    }
    return parameters;
}

ComPtr<sa::IPQXField> itemOf(sa::IPQXFields* fields, LONG index)
{
    ComPtr<sa::IPQXField> field;
    ThrowIfFailed(unitName, fields->get_Item(index, field.put()));
    return field;
}

// A property bag of the prompting request's options.
ComPtr<sa::IPQXPropertyBag> promptBag(std::initializer_list<std::pair<std::u16string_view, ComVariant>> entries)
{
    const ComPtr<sa::IPQXPropertyBag> bag =
        createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", unitName);
    for (const auto& [name, value] : entries) {
        ThrowIfFailed(unitName, bag->put_Value(ComBstr(name).get(), value.get()));
    }
    return bag;
}

}  // namespace

// ---- Connecting to the neighbours ----

HRESULT CDataDefController::SetSite(IUnknown* site)
{
    // The old neighbours are left before the new site is kept, so that no event of theirs arrives
    // once the controller belongs elsewhere.
    sinks_.unadviseAll();
    const HRESULT hr = platform::com::ObjectWithSite::SetSite(site);
    if (FAILED(hr) || site == nullptr || contained_.load()) {
        return hr;
    }
    connectSinks();
    return hr;
}

void CDataDefController::connectSinks()
{
    // A site that offers a neighbour or not is the host's choice: one it lacks, or refuses events
    // from, is no failure of the site's setting.
    ComPtr<IPQXDatabaseController> database;
    if (SUCCEEDED(queryService(IPQXDatabaseController::iid, IPQXDatabaseController::iid, database.putVoid())) &&
        database) {
        try {
            sinks_.advise(database.get(), DIID__IPQXDatabaseControllerEvents,
                          databaseListenerTable<CDataDefController>());
        } catch (const _com_error&) {
        }
    }
    ComPtr<IPQXRowsetController> rowset;
    if (SUCCEEDED(queryService(IPQXRowsetController::iid, IPQXRowsetController::iid, rowset.putVoid())) && rowset) {
        try {
            sinks_.advise(rowset.get(), DIID__IPQXRowsetControllerEvents, rowsetListenerTable<CDataDefController>());
        } catch (const _com_error&) {
        }
    }
}

// ---- Formula texts ----

void CDataDefController::RefreshFormulaTexts()
{
    ComPtr<IUnknown> held;
    ThrowIfFailed(unitName, get_RemoteAgent(held.put()));
    const ComPtr<ISARemoteAgent> agent = as<ISARemoteAgent>(held.get());
    if (!agent) {
        fail(qxErrInternal, remoteAgentNotSetMessage);
    }
    // Straight to the server: the texts are read, nothing of the client's is to be made ready.
    ComPtr<IPQXResultInfo> result;
    ThrowIfFailed(unitName, agent->ExecuteRequest(formulaTextsRequest, 0, nullptr, requestSendMode, result.put()));
    if (!result) {
        raise(E_POINTER, 0);
    }
    HRESULT status = E_FAIL;
    if (FAILED(result->get_HResult(&status)) || status < 0) {
        sa_error::ThrowErrorObject(result.get());
    }
    ComPtr<IUnknown> reply;
    ThrowIfFailed(unitName, result->get_ReplyObject(reply.put()));
    const ComPtr<sa::IPQXPropertyBag> texts = as<sa::IPQXPropertyBag>(reply.get());
    if (!texts) {
        return;
    }
    const ComPtr<sa::IPQXFields> formulas = formulaFields();
    const LCID lcid = localeId();
    const LONG count = countOf(texts, unitName);
    for (LONG i = 0; i < count; ++i) {
        ComBstr name;
        ThrowIfFailed(unitName, texts->get_Name(i, name.receive()));
        ComVariant value;
        ThrowIfFailed(unitName, texts->get_ValueAt(i, value.receive()));
        if (value.get().vt != VT_BSTR) {
            continue;
        }
        LONG at = -1;
        // A formula the server knows and the client does not is none of the client's business.
        if (FAILED(formulas->FindByName(name.get(), lcid, &at)) || at < 0) {
            continue;
        }
        const ComPtr<sa::IPQXFormulaField> formula = as<sa::IPQXFormulaField>(itemOf(formulas.get(), at).get());
        if (formula) {
            ThrowIfFailed(unitName, formula->put_FormulaText(value.get().bstrVal));
        }
    }
}

// ---- The database controller's events ----

HRESULT CDataDefController::OnDatabaseTableAdded(LONG DatabaseType, LONG, IDispatch* ObjectAdded)
{
    if (DatabaseType != tableType) {
        return S_OK;
    }
    // A table's parameters belong to the report as soon as the table does; a parameter that cannot
    // be added leaves the table added all the same.
    static_cast<void>(lockFreeFrame([&] {
        const ComPtr<sa::IPQXFields> parameters = tableParameters(ObjectAdded);
        const LONG count = countOf(parameters, unitName);
        if (count == 0) {
            return S_OK;
        }
        const ComPtr<CAddParameterFieldAction> action = newAddParameterFieldAction(*this, localeId());
        for (LONG i = 0; i < count; ++i) {
            const ComPtr<sa::IPQXParameterField> parameter =
                as<sa::IPQXParameterField>(itemOf(parameters.get(), i).get());
            if (!parameter) {
                continue;
            }
            ThrowIfFailed(unitName, action->SetAddTarget(-1, parameter.get()));
            SubmitAction(unitOf(action), true);
        }
        return S_OK;
    }));
    return S_OK;
}

HRESULT CDataDefController::OnDatabaseRemoving(LONG DatabaseType, LONG, IDispatch* ObjectToRemove, LONG* ErrorCode,
                                               VARIANT* ErrorInfo)
{
    if (ErrorCode != nullptr) {
        *ErrorCode = 0;
    }
    if (ErrorInfo != nullptr) {
        VariantClear(ErrorInfo);
    }
    if (DatabaseType != tableType) {
        return S_OK;
    }
    const HRESULT hr = lockFreeFrame([&] {
        if (const ComPtr<sa::IPQXTable> table = as<sa::IPQXTable>(ObjectToRemove)) {
            ComPtr<sa::IPQXFields> fields;
            ThrowIfFailed(unitName, table->get_Fields(fields.put()));
            const LONG count = countOf(fields, unitName);
            for (LONG i = 0; i < count; ++i) {
                RemoveFieldUses(itemOf(fields.get(), i).get());
            }
        }
        const ComPtr<sa::IPQXFields> parameters = tableParameters(ObjectToRemove);
        ComPtr<CRemoveParameterFieldAction> removal;
        for (LONG i = countOf(parameters, unitName) - 1; i >= 0; --i) {
            const ComPtr<sa::IPQXField> field = itemOf(parameters.get(), i);
            const ComPtr<sa::IPQXParameterField> parameter = as<sa::IPQXParameterField>(field.get());
            if (!parameter) {
                continue;
            }
            RemoveFieldUses(field.get(), false);
            const LONG at = FindParameterField(0, field.get());
            if (at < 0) {
                continue;
            }
            if (!removal) {
                removal = newRemoveParameterFieldAction(*this, localeId());
            }
            ThrowIfFailed(unitName, removal->SetRemoveTarget(at));
            SubmitAction(unitOf(removal), true);
        }
        return S_OK;
    });
    if (FAILED(hr)) {
        // The failure refuses the table's removal: the source raises it with its error object.
        refuseInOutArguments(hr, ErrorCode, ErrorInfo);
    }
    return S_OK;
}

HRESULT CDataDefController::OnDatabaseAliasChanged(LONG DatabaseType, LONG, IDispatch*, BSTR, BSTR)
{
    // A formula names tables by alias; a field's heading is in none of them.
    if (DatabaseType == fieldType) {
        return S_OK;
    }
    return lockFreeFrame([&] {
        RefreshFormulaTexts();
        return S_OK;
    });
}

// ---- The rowset controller's events ----

namespace {

// The rowset controller a site offers; null without one.
ComPtr<IPQXRowsetController> rowsetOf(IUnknown* site)
{
    const ComPtr<IServiceProvider> services = as<IServiceProvider>(site);
    ComPtr<IPQXRowsetController> rowset;
    if (!services ||
        FAILED(services->QueryService(IPQXRowsetController::iid, IPQXRowsetController::iid, rowset.putVoid()))) {
        rowset.reset();
    }
    return rowset;
}

// The refresh options of the site's rowset controller; without one (a contained controller told
// the events by its container may have none) what a new rowset controller starts with.
LONG refreshOptionsOf(IPQXRowsetController* rowset)
{
    LONG options = refresh_options::clearParameterCurrentValues;
    if (rowset != nullptr) {
        ThrowIfFailed(unitName, rowset->get_RefreshOptions(&options));
    }
    return options;
}

}  // namespace

HRESULT CDataDefController::OnRowsetCacheStatusChanging(LONG EventType, VARIANT)
{
    if (EventType != cache_status::serverSideClear) {
        return S_OK;
    }
    return lockFreeFrame([&] {
        const ComPtr<IPQXRowsetController> rowset = rowsetOf(site().get());
        if ((refreshOptionsOf(rowset.get()) & refresh_options::clearParameterCurrentValues) != 0) {
            return S_OK;
        }
        // Fills the cache of every report's prompting fields while the server still has them;
        // the copies handed back are not needed.
        static_cast<void>(GetPromptParameterFields(
            promptBag({{u"IncludeOndemandSubreport", ComVariant(true)}, {u"Options", ComVariant(LONG{0})}}).get()));
        return S_OK;
    });
}

HRESULT CDataDefController::OnRowsetCacheStatusChanged(LONG EventType, VARIANT)
{
    if (EventType != cache_status::serverSideClear) {
        return S_OK;
    }
    return lockFreeFrame([&] {
        const ComPtr<IPQXRowsetController> rowset = rowsetOf(site().get());
        const bool resend = (refreshOptionsOf(rowset.get()) & refresh_options::clearParameterCurrentValues) == 0;

        // The fields whose values the server dropped: the cached subreports' and the report's own.
        std::vector<std::pair<ComBstr, ComPtr<sa::IPQXParameterField>>> fields = CachedSubreportParameterFields();
        const ComPtr<sa::IPQXFields> own = parameterFields();
        for (LONG i = 0, count = countOf(own, unitName); i < count; ++i) {
            if (ComPtr<sa::IPQXParameterField> field = as<sa::IPQXParameterField>(itemOf(own.get(), i).get())) {
                fields.emplace_back(ComBstr(), std::move(field));
            }
        }

        for (const auto& [report, field] : fields) {
            ComPtr<sa::IPQXValues> values;
            ThrowIfFailed(unitName, field->get_CurrentValues(values.put()));
            if (!values) {
                continue;
            }
            ComPtr<sa::IPQXValues> copy;
            ThrowIfFailed(unitName, values->Clone(VARIANT_TRUE, copy.put()));
            ComPtr<sa::IPQXValues> empty;
            ThrowIfFailed(unitName, values->Clone(VARIANT_TRUE, empty.put()));
            ThrowIfFailed(unitName, empty->Clear());
            ThrowIfFailed(unitName, field->put_CurrentValues(empty.get()));
            if (!resend || countOf(copy, unitName) == 0) {
                continue;
            }
            const ComBstr name = nameOf(field.get());
            try {
                SetCurrentValues(report.get(), name.get(), copy.get());
            } catch (...) {
                // The server did not take them: the client keeps what it had, so that the next
                // refresh can offer them again.
                static_cast<void>(field->put_CurrentValues(copy.get()));
                throw;
            }
        }
        return S_OK;
    });
}

}  // namespace tolvark
