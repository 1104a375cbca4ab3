// CRowsetCursorRecord: the record a cursor shows its current row through. The cursor owns one for
// its whole life and re-points it at every move (the inner record: the open batch's reader's
// record, none when there is no current row). It may also hold one value of its own, the cursor's
// special value, at a position of the caller's field list that the server's records lack: indexes
// at and above that position are mapped around it. Both the rowset cursor and the search result
// cursor use it. Its Clone is a plain Record of the model. It shows the caller's fields only: the
// record key the server appends to every record stays inside.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "shared/lib/controller.h"
#include "shared/lib/ipqxobject.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark {

class CRowsetCursorRecord final : public Controller<CRowsetCursorRecord, sa::IPQXRecord, IPQXObject> {
public:
    static constexpr std::string_view unitName = "rowsetcursor";
    static constexpr CLSID clsid = CLSID_RowsetCursorRecord;
    static const platform::com::DispatchTable<CRowsetCursorRecord>& dispatchTable();

    // A new record without a current row or special value; failures are raised.
    static platform::com::ComPtr<CRowsetCursorRecord> createNew();

    // The cursor's operations; no lock: one caller at a time.
    void setInner(platform::com::ComPtr<sa::IPQXRecord> inner) noexcept { inner_ = std::move(inner); }
    const platform::com::ComPtr<sa::IPQXRecord>& inner() const noexcept { return inner_; }
    // The special value at index (a failed copy is held as VT_ERROR with its code).
    void setSpecial(const VARIANT& value, LONG index);
    void dropSpecial() noexcept;
    // How many of the inner record's values are the caller's fields: the server appends the
    // record key after them, which the record does not show. -1: every value.
    void setShownValues(LONG count) noexcept { shownValues_ = count; }
    bool hasSpecial() const noexcept { return hasSpecial_; }
    LONG specialIndex() const noexcept { return specialIndex_; }

    // sa::IPQXRecord.
    HRESULT Clone(sa::IPQXRecord** clone) override;
    HRESULT CopyTo(sa::IPQXRecord* target, VARIANT_BOOL deepCopy) override;
    HRESULT Equals(sa::IPQXRecord* other, VARIANT_BOOL* equal) override;
    HRESULT get_ClassText(BSTR* text) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Value(LONG index, VARIANT* value) override;
    HRESULT put_Value(LONG index, VARIANT value) override;
    HRESULT put_Count(LONG count) override;
    HRESULT Append(VARIANT value) override;
    HRESULT Reserve(LONG capacity) override;
    HRESULT InsertValue(LONG index, VARIANT value) override;
    HRESULT RemoveValue(LONG index) override;
    HRESULT Clear() override;
    HRESULT get_Capacity(LONG* capacity) override;
    HRESULT PeekValue(LONG index, VARIANT* value) override;
    HRESULT CopyCompare(sa::IPQXRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* flag, LONG mode) override;
    HRESULT GetSelf(void** self) override;

    // IPQXObject, forwarded to the record's own operations.
    HRESULT Clone(VARIANT_BOOL deepClone, IPQXObject** clone) override;
    HRESULT CopyTo(IPQXObject* target, VARIANT_BOOL deepCopy) override;
    HRESULT Equals(IPQXObject* other, VARIANT_BOOL* result) override;

private:
    friend platform::com::ClassAccess;
    CRowsetCursorRecord() = default;
    ~CRowsetCursorRecord() override = default;

    // Where index lands: the special value, or an index of the inner record.
    struct Slot {
        bool special = false;
        LONG inner = 0;
    };
    // The slot of an index of 0..count-1; empty (DISP_E_BADINDEX) outside it or without a row.
    HRESULT slotOf(LONG index, Slot& slot) const;
    LONG innerCount() const;

    platform::com::ComPtr<sa::IPQXRecord> inner_;
    platform::com::ComVariant special_;
    bool hasSpecial_ = false;
    LONG specialIndex_ = -1;
    LONG shownValues_ = -1;
};

}  // namespace tolvark
