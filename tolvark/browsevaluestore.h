// CBrowseValueStore: the rowset controller's cache of browsed values. The values of every browsed
// field are the columns of one rowset (record j of the batch holds each browsed field's j-th
// value, in the order the fields were browsed), so a field is fetched from the server once and
// read many times; every browsed table keeps the rowset of its records under the table's identity.
// The store sends nothing: the controller fetches and hands the reply's rowset over.
//
// Every operation holds the store's own lock from start to end. The controller calls Reset and
// SetBatchSize while holding its lock, so the controller's is always taken first; the store never
// calls the controller.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

namespace tolvark {

class CBrowseValueStore {
public:
    // SetBatchSize(100); a failure leaves the store without a values rowset.
    CBrowseValueStore();
    virtual ~CBrowseValueStore();
    CBrowseValueStore(const CBrowseValueStore&) = delete;
    CBrowseValueStore& operator=(const CBrowseValueStore&) = delete;

    // The values rowset's batch size; 0 without one.
    virtual LONG GetBatchSize();
    // Drops every field column (the tables stay) for a new empty rowset of batch size n. A failed
    // creation keeps the old rowset and is returned.
    virtual HRESULT SetBatchSize(LONG n);
    virtual bool HasTable(sa::IPQXTable* table);
    // Appends the fields to the columns and the reply's values to the rows; every row gets a cell
    // per merged field, empty where the reply had fewer records.
    virtual HRESULT MergeFieldValues(sa::IPQXFields* fields, sa::IPQXRowset* reply);
    virtual HRESULT SetTableValues(sa::IPQXTable* table, sa::IPQXRowset* rowset);
    // At most limit values of the field's column, sorted without duplicates when convert is set.
    virtual HRESULT GetFieldValues(LCID lcid, sa::IPQXField* field, bool convert, LONG limit, sa::IPQXValues** values);
    // Copies of the table's first min(limit, records held) records; a table never browsed: E_FAIL.
    virtual HRESULT GetTableValues(sa::IPQXTable* table, LONG limit, sa::IPQXRecords** records);
    // Drops the field columns (the batch size stays) and the tables.
    virtual void Reset();

    bool HasFieldColumn(sa::IPQXField* field);

    // What a fetch left in the store: the records (values) the server gave and how many rows were
    // asked for (the batch size then). Fewer given than asked means the server has no more, so
    // only a limit above `asked` needs a new fetch.
    struct HeldValues {
        LONG records = 0;
        LONG asked = 0;
    };
    // For the field's column or the table's entry; none when the store holds neither.
    std::optional<HeldValues> HeldFieldValues(sa::IPQXField* field);
    std::optional<HeldValues> HeldTableRecords(sa::IPQXTable* table);

private:
    struct HeldTable {
        platform::com::ComPtr<sa::IPQXRowset> rowset;
        HeldValues held;
    };

    std::recursive_mutex mutex_;
    platform::com::ComPtr<sa::IPQXRowset> values_;
    // The values rowset's records (its one batch holds these objects themselves) and, per column,
    // what its fetch gave: the rows below a column's count are padding, not values.
    std::vector<platform::com::ComPtr<sa::IPQXRecord>> rows_;
    std::vector<HeldValues> columnCounts_;
    // By the table's alias.
    std::map<std::u16string, HeldTable> tables_;
};

}  // namespace tolvark
