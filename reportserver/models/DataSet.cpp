// DataSet: its accessors, table look-up, text and dispatch table. The meta data and the row store
// may be of any implementation: they are copied out under the lock and asked after it is released.
#include "reportserver/models/DataSet.h"

#include <new>
#include <string>
#include <utility>

#include "reportserver/models/ModelObject.h"
#include "reportserver/models/TextReading.h"

namespace platform::reportserver {

namespace {

// Holds a data set's two parts and answers questions about them. The accessors go through two
// helpers, handOut and replace, that do the locked pointer work for either interface type.
// HasTable and get_Text first take their own counted references under mutex_ and then call the
// parts through those, so a put on another thread cannot free an object in use. A part that was
// never set, or was set to null, is no error: it yields no tables, rows or columns.
template <typename Interface>
HRESULT handOut(std::mutex& mutex, const com::ComPtr<Interface>& held, Interface** out)
{
    if (out == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex);
    *out = com::ComPtr(held).detach();
    return S_OK;
}

// Takes a null value too, which clears the part; handOut then gives out null with S_OK.
template <typename Interface>
HRESULT replace(std::mutex& mutex, com::ComPtr<Interface>& held, Interface* value)
{
    // Declared outside the locked block so that it outlives the lock; after the swap it carries
    // the old object.
    com::ComPtr<Interface> incoming(value);
    {
        const std::lock_guard lock(mutex);
        held.swap(incoming);
    }
    // The old object is released here, with no lock held.
    return S_OK;
}

}  // namespace

const com::DispatchTable<DataSet>& DataSet::dispatchTable()
{
    static const com::DispatchTable<DataSet> table{
        com::property(u"MetaData", 1, &DataSet::get_MetaData, &DataSet::put_MetaData),
        com::property(u"Rowset", 2, &DataSet::get_Rowset, &DataSet::put_Rowset),
        com::method(u"HasTable", 3, &DataSet::HasTable, com::boolValue),
        com::property(u"Text", 1004, &DataSet::get_Text),
    };
    return table;
}

HRESULT DataSet::get_MetaData(sa::IPQXDataSetMetaData** metaData)
{
    return handOut(mutex_, metaData_, metaData);
}

HRESULT DataSet::put_MetaData(sa::IPQXDataSetMetaData* metaData)
{
    return replace(mutex_, metaData_, metaData);
}

HRESULT DataSet::get_Rowset(sa::IPQXDataSetRowset** rowset)
{
    return handOut(mutex_, rowset_, rowset);
}

HRESULT DataSet::put_Rowset(sa::IPQXDataSetRowset* rowset)
{
    return replace(mutex_, rowset_, rowset);
}

HRESULT DataSet::HasTable(BSTR alias, VARIANT_BOOL* hasTable)
{
    // The result is set to VARIANT_FALSE before anything can fail, so each early return below
    // leaves a defined answer.
    if (hasTable == nullptr) {
        return E_POINTER;
    }
    *hasTable = VARIANT_FALSE;
    com::ComPtr<sa::IPQXDataSetMetaData> metaData;
    {
        const std::lock_guard lock(mutex_);
        metaData = metaData_;
    }
    // Without meta data there is nothing to search, and the answer is a plain no rather than an
    // error.
    if (!metaData) {
        return S_OK;
    }
    try {
        com::ComPtr<sa::IPQXDataSetFieldDefinitions> definitions;
        // Two cases share this exit: a failed call passes on its error, while success with a null
        // list counts as no definitions and returns S_OK with VARIANT_FALSE.
        if (HRESULT hr = metaData->get_FieldDefinitions(definitions.put()); FAILED(hr) || !definitions) {
            return FAILED(hr) ? hr : S_OK;
        }
        LONG count = 0;
        if (HRESULT hr = definitions->get_Count(&count); FAILED(hr)) {
            return hr;
        }
        const std::u16string_view wanted = com::bstrView(alias);
        // The count is read once and the items are fetched one at a time, so the first item or
        // table name that cannot be read ends the search with its error, even if a later one would
        // match. With table names Orders and Customers and the alias Customers, i = 0 fails the
        // comparison, i = 1 matches and the loop stops there.
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<sa::IPQXDataSetFieldDefinition> definition;
            if (HRESULT hr = definitions->get_Item(i, definition.put()); FAILED(hr)) {
                return hr;
            }
            std::u16string tableName;
            if (HRESULT hr = readTextOf(definition.get(), &sa::IPQXDataSetFieldDefinition::get_TableName, tableName);
                FAILED(hr)) {
                return hr;
            }
            if (sameNameNoCase(tableName, wanted)) {
                *hasTable = VARIANT_TRUE;
                return S_OK;
            }
        }
        // Reached when no definition matched, an empty list included.
        return S_OK;
    } catch (const std::bad_alloc&) {
        // The strings built in the search may throw, and an exception must not leave a COM method,
        // so it becomes an HRESULT.
        return E_OUTOFMEMORY;
    }
}

// Gathers the two counts first and builds the string last, so a failing part returns its error
// with the text still null. With 12 records and 3 field definitions the text is "DataSet: 12 rows,
// 3 columns"; with neither part set both numbers are 0.
HRESULT DataSet::get_Text(BSTR* text)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    *text = nullptr;
    com::ComPtr<sa::IPQXDataSetMetaData> metaData;
    com::ComPtr<sa::IPQXDataSetRowset> rowset;
    {
        // Both parts are copied under one lock, so the text describes the pair as it stood at a
        // single moment.
        const std::lock_guard lock(mutex_);
        metaData = metaData_;
        rowset = rowset_;
    }
    // A part that is missing counts none.
    LONG rows = 0;
    if (rowset) {
        if (HRESULT hr = rowset->get_RecordCount(&rows); FAILED(hr)) {
            return hr;
        }
    }
    LONG columns = 0;
    if (metaData) {
        com::ComPtr<sa::IPQXDataSetFieldDefinitions> definitions;
        if (HRESULT hr = metaData->get_FieldDefinitions(definitions.put()); FAILED(hr)) {
            return hr;
        }
        if (definitions) {
            if (HRESULT hr = definitions->get_Count(&columns); FAILED(hr)) {
                return hr;
            }
        }
    }
    try {
        return copyText(u"DataSet: " + numberText(rows) + u" rows, " + numberText(columns) + u" columns", text);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
