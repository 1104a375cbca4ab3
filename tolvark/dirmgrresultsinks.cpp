// The directory manager's result sinks: each hands its result on to its handler, then lets go of
// what the handler no longer needs.
#include "tolvark/dirmgrresultsinks.h"

namespace tolvark {

// The members are read without the sink's lock: they are set at construction and only dropped
// after delivery, which happens once, on one thread.

void FetchConnectionDirectoryResultSink::deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept
{
    manager.onRootFetched(result, client_.get());
}

void FetchChildrenResultSink::deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept
{
    manager.onChildrenFetched(result, parent_.get(), client_.get());
    releaseMember(parent_);
}

void FetchTablesResultSink::deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept
{
    manager.onTablesFetched(result, item_.get(), client_.get());
    releaseMember(item_);
}

void GetFieldsResultSink::deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept
{
    manager.onFieldsFetched(result, items_.get(), client_.get());
    releaseMember(items_);
}

void FetchItemPropertiesResultSink::deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept
{
    manager.onPropertiesFetched(result, properties_.get(), client_.get(), item_.get());
}

}  // namespace tolvark
