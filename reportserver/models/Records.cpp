// Records: the dispatch table and the data-set view's AddNew.
#include "reportserver/models/Records.h"

#include "reportserver/models/Record.h"

namespace platform::reportserver {

const com::DispatchTable<Records>& Records::dispatchTable()
{
    static const com::DispatchTable<Records> table{
        com::property(u"Count", 1, &Records::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &Records::get_Item),
        com::method(u"AddNew", 2, &Records::AddNew),
        com::method(u"Add", 3, &Records::Add),
    };
    return table;
}

// The record is appended before it is handed out, so a caller never receives one that the list
// refused; on failure *record stays null and `made` releases the new record.
HRESULT Records::AddNew(sa::IPQXRecord** record)
{
    if (record == nullptr) {
        return E_POINTER;
    }
    *record = nullptr;
    com::ComPtr<sa::IPQXRecord> made;
    if (HRESULT hr = Record::Create(nullptr, sa::IPQXRecord::iid, made.putVoid()); FAILED(hr)) {
        return hr;
    }
    // The list gets the same object as the caller, so values the caller sets afterwards show up in
    // the list.
    if (HRESULT hr = Add(made.get()); FAILED(hr)) {
        return hr;
    }
    *record = made.detach();
    return S_OK;
}

}  // namespace platform::reportserver
