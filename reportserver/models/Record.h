// Record: one row of values, the model's record as a stand-in (a data set's record, a record of a
// rowset batch). It owns its values as VARIANTs in one vector and nothing else, so a batch of many
// records costs little more than their values. Registered, so that a client makes one by CLSID.
#pragma once

#include <mutex>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

inline constexpr char recordProgId[] = "ReportServer.Record";

// The copy/compare core every record of this library answers with (its own and the reader's view):
// mode 0 copies self's values into other (deep: value objects cloned too), mode 1 compares them and
// sets *flag. Null other, or mode 1 without flag: E_POINTER; another mode: E_INVALIDARG.
HRESULT copyCompareRecord(sa::IPQXRecord* self, sa::IPQXRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* flag,
                          LONG mode) noexcept;
// The record's class text, its ProgID.
HRESULT recordClassText(BSTR* text) noexcept;
// The dispatch lines every record class shares, in the record interface's order.
template <typename Class>
com::DispatchTable<Class> recordTable()
{
    return com::DispatchTable<Class>{
        com::method(u"Clone", 1, &Class::Clone),
        com::method(u"CopyTo", 2, &Class::CopyTo),
        com::method(u"Equals", 3, &Class::Equals),
        com::property(u"ClassText", 4, &Class::get_ClassText),
        com::property(u"Count", 5, &Class::get_Count, &Class::put_Count),
        com::property(u"Value", DISPID_VALUE, &Class::get_Value, &Class::put_Value),
        com::method(u"Append", 6, &Class::Append),
        com::method(u"Reserve", 7, &Class::Reserve),
        com::method(u"InsertValue", 8, &Class::InsertValue),
        com::method(u"RemoveValue", 9, &Class::RemoveValue),
        com::method(u"Clear", 10, &Class::Clear),
        com::property(u"Capacity", 11, &Class::get_Capacity),
    };
}

class Record final : public com::ComClass<Record, sa::IPQXRecord> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Record, "Record Class", recordProgId, {}, "Both", {}, {}};

    static const com::DispatchTable<Record>& dispatchTable();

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

    // Takes these values in place of its own (which end up in values, for the caller to clear).
    void swapValues(std::vector<VARIANT>& values) noexcept;

private:
    friend com::ClassAccess;
    Record() = default;
    ~Record() override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::vector<VARIANT> values_;
};

// Clears every value of the vector (the vector keeps its size).
void clearValues(std::vector<VARIANT>& values) noexcept;

}  // namespace platform::reportserver
