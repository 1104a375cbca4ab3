// The handler tables of a controller that listens to the database controller's and the rowset
// controller's events: the data-definition controller, and the report-definition controller that
// contains one and hears the events in its place. Both name their handlers alike; each table is
// made once per controller class.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark {

// OnAdded, OnRemoving (whose veto travels in its by-reference arguments, not in a result) and
// OnAliasChanged.
template <typename C>
const platform::com::DispatchTable<C>& databaseListenerTable()
{
    using namespace platform::com;
    namespace id = dispid::database_events;
    static const DispatchTable<C> table{
        method(u"OnAdded", id::OnAdded, &C::OnDatabaseTableAdded),
        method(u"OnRemoving", id::OnRemoving, &C::OnDatabaseRemoving, noResult),
        method(u"OnAliasChanged", id::OnAliasChanged, &C::OnDatabaseAliasChanged),
    };
    return table;
}

template <typename C>
const platform::com::DispatchTable<C>& rowsetListenerTable()
{
    using namespace platform::com;
    namespace id = dispid::rowset_events;
    static const DispatchTable<C> table{
        method(u"OnCacheStatusChanged", id::OnCacheStatusChanged, &C::OnRowsetCacheStatusChanged),
        method(u"OnCacheStatusChanging", id::OnCacheStatusChanging, &C::OnRowsetCacheStatusChanging),
    };
    return table;
}

}  // namespace tolvark
