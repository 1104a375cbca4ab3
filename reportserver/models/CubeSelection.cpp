// CubeSelection: the member list under the selection's lock.
#include "reportserver/models/CubeSelection.h"

#include <new>

#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

// Keeps an ordered list of cube members that callers append to and read back by index. Add puts a
// member at the end, without looking for duplicates, and refuses null, so get_Member finds no null
// entry in the list. All three methods take mutex_ around their use of members_.
CubeSelection::CubeSelection() : moduleLock_(reportServerModule()) {}

CubeSelection::~CubeSelection() = default;

const com::DispatchTable<CubeSelection>& CubeSelection::dispatchTable()
{
    static const com::DispatchTable<CubeSelection> table{
        com::property(u"Count", 1, &CubeSelection::get_Count),
        com::propertyGet(u"Member", 2, &CubeSelection::get_Member),
        com::method(u"Add", 3, &CubeSelection::Add),
    };
    return table;
}

HRESULT CubeSelection::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(members_.size());
    return S_OK;
}

HRESULT CubeSelection::get_Member(LONG index, olap::ICubeMember** member)
{
    if (member == nullptr) {
        return E_POINTER;
    }
    *member = nullptr;
    // Held through the copy below, because an Add on another thread may reallocate the vector
    // while the entry is being read.
    const std::lock_guard lock(mutex_);
    // An empty selection refuses every index; with three members, 0 to 2 pass and 3 is refused.
    if (index < 0 || static_cast<std::size_t>(index) >= members_.size()) {
        return E_INVALIDARG;
    }
    return members_[static_cast<std::size_t>(index)].copyTo(member);
}

HRESULT CubeSelection::Add(olap::ICubeMember* member)
{
    if (member == nullptr) {
        return E_POINTER;
    }
    try {
        const std::lock_guard lock(mutex_);
        members_.emplace_back(member);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
