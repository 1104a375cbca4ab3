// The database controller's data sources: a client's data set or recordset made the report's data,
// for the whole report (AddDataSource) or in place of one table (SetDataSource).
#include "tolvark/databasecontroller.h"

#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/AdoRecordset.h"
#include "shared/lib/adoconvert.h"
#include "tolvark/action_table.h"
#include "tolvark/databasecontroller_parts.h"

namespace tolvark {

namespace {

using database_parts::tableNotFoundMessage;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
namespace events = dispid::database_events;

constexpr LONG addDataSourceRequest = 200;
constexpr LONG setDataSourceRequest = 272;

constexpr UINT noTablesMessage = 17083;
constexpr UINT dataSourceUnsupportedMessage = 17084;
constexpr UINT tableNotInDataSourceMessage = 17085;

// An alias left empty counts as not given: a late-bound client passes "" for an optional text.
bool given(BSTR alias) noexcept
{
    return !platform::com::bstrView(alias).empty();
}

}  // namespace

ComPtr<sa::IPQXDataSet> CDatabaseController::ConvertDataSource(IDispatch* dataSource)
{
    if (dataSource == nullptr) {
        raise(E_POINTER, 0);
    }
    // A data set is already what the server takes: it travels as it is, not copied.
    ComPtr<sa::IPQXDataSet> dataSet;
    if (SUCCEEDED(dataSource->QueryInterface(sa::IPQXDataSet::iid, dataSet.putVoid())) && dataSet) {
        return dataSet;
    }
    ComPtr<ado::Recordset> recordset;
    if (SUCCEEDED(dataSource->QueryInterface(ado::Recordset::iid, recordset.putVoid())) && recordset) {
        const LCID localeId = locked([&] { return LocaleID; });
        dataSet = adoconvert::ConvertRecordsetToDataSet(recordset.get(), localeId);
        if (!dataSet) {
            raise(E_UNEXPECTED, 0);
        }
        return dataSet;
    }
    fail(E_INVALIDARG, dataSourceUnsupportedMessage);
}

// ---- AddDataSource ----

HRESULT CDatabaseController::AddDataSource(IDispatch* DataSource)
{
    if (HRESULT hr = checkPointer(DataSource); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        addDataSource(DataSource);
        return S_OK;
    });
}

void CDatabaseController::addDataSource(IDispatch* dataSource)
{
    const ComPtr<sa::IPQXDataSet> dataSet = ConvertDataSource(dataSource);
    const ComPtr<IPQXResultInfo> result = server().SendRequest(addDataSourceRequest, 0, dataSet.get());

    // The reply is checked whole before the local copy is touched: a reply that is no database
    // (or lacks one of its collections) must not leave the report half replaced.
    ComPtr<IUnknown> reply;
    if (result) {
        call([&] { return result->get_ReplyObject(reply.put()); });
    }
    ComPtr<sa::IPQXDatabase> replied;
    if (!reply || FAILED(reply->QueryInterface(sa::IPQXDatabase::iid, replied.putVoid())) || !replied) {
        raise(E_NOINTERFACE, 0);
    }
    ComPtr<sa::IPQXTables> newTables;
    ComPtr<sa::IPQXTableLinks> newLinks;
    call([&] { return replied->get_Tables(newTables.put()); });
    call([&] { return replied->get_TableLinks(newLinks.put()); });
    if (!newTables || !newLinks) {
        raise(E_NOINTERFACE, 0);
    }

    // A report that had no local copy yet gets one to hold the server's tables.
    // The model objects are called with no lock of the controller held (the reference was copied
    // under it).
    const ComPtr<sa::IPQXDatabase> local = database(true);
    ComPtr<sa::IPQXTables> oldTables;
    call([&] { return local->get_Tables(oldTables.put()); });
    call([&] { return local->put_Tables(newTables.get()); });
    const HRESULT linksPut = local->put_TableLinks(newLinks.get());
    if (FAILED(linksPut)) {
        // Both collections change or neither does.
        if (oldTables) {
            static_cast<void>(local->put_Tables(oldTables.get()));
        }
        call([&] { return linksPut; });
    }

    // The items are taken before the first event: a sink may change the local copy while it hears.
    std::vector<ComPtr<sa::IPQXTable>> addedTables;
    LONG count = 0;
    call([&] { return newTables->get_Count(&count); });
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTable> table;
        call([&] { return newTables->get_Item(i, table.put()); });
        addedTables.push_back(table);
    }
    std::vector<ComPtr<sa::IPQXTableLink>> addedLinks;
    count = 0;
    call([&] { return newLinks->get_Count(&count); });
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTableLink> link;
        call([&] { return newLinks->get_Item(i, link.put()); });
        addedLinks.push_back(link);
    }
    for (std::size_t i = 0; i < addedTables.size(); ++i) {
        notifyAdded(databaseItemTable, static_cast<LONG>(i), addedTables[i].get());
    }
    for (std::size_t i = 0; i < addedLinks.size(); ++i) {
        notifyAdded(databaseItemTableLink, static_cast<LONG>(i), addedLinks[i].get());
    }
}

// ---- SetDataSource ----

HRESULT CDatabaseController::SetDataSource(IDispatch* DataSource, BSTR OldTableAlias, BSTR NewTableAlias)
{
    if (HRESULT hr = checkPointer(DataSource); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        setDataSource(DataSource, OldTableAlias, NewTableAlias);
        return S_OK;
    });
}

void CDatabaseController::setDataSource(IDispatch* dataSource, BSTR oldAlias, BSTR newAlias)
{
    // Either one table is pointed elsewhere (both aliases) or the whole report is (neither).
    const bool oneTable = given(oldAlias);
    if (oneTable != given(newAlias)) {
        raise(E_INVALIDARG, 0);
    }
    if (tableCount() == 0) {
        fail(E_INVALIDARG, noTablesMessage);
    }
    if (oneTable && findTable(oldAlias) < 0) {
        fail(qxErrTableNotFound, tableNotFoundMessage, {SABstr::fromBstr(oldAlias)});
    }

    raiseVeto(fireBefore(events::OnDataSourceChanging, oldAlias, newAlias, dataSource));

    const ComPtr<sa::IPQXDataSet> dataSet = ConvertDataSource(dataSource);
    if (oneTable) {
        VARIANT_BOOL hasTable = VARIANT_FALSE;
        call([&] { return dataSet->HasTable(newAlias, &hasTable); });
        if (hasTable == VARIANT_FALSE) {
            fail(qxErrTableNotFound, tableNotInDataSourceMessage, {SABstr::fromBstr(newAlias)});
        }
    }

    ComPtr<sa::IPQXPropertyBag> bag =
        createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", unitName);
    // The server reads an absent alias as "", never as a missing entry.
    const ComVariant oldText(platform::com::bstrView(oldAlias));
    const ComVariant newText(platform::com::bstrView(newAlias));
    const ComVariant object(static_cast<IDispatch*>(dataSet.get()));
    const ComBstr oldKey(u"OldTableAlias");
    const ComBstr newKey(u"NewTableAlias");
    const ComBstr objectKey(u"DataSourceObj");
    call([&] { return bag->put_Value(oldKey.get(), oldText.get()); });
    call([&] { return bag->put_Value(newKey.get(), newText.get()); });
    call([&] { return bag->put_Value(objectKey.get(), object.get()); });
    server().SendRequest(setDataSourceRequest, 0, bag.get());

    // The report's tables stay as they are: the server alone reads its rows from the new source.
    checkFired(fire(events::OnDataSourceChanged, oldAlias, newAlias, dataSource));
}

}  // namespace tolvark
