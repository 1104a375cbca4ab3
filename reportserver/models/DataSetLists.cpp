// The data set's lists and its record. A record keeps its values as VARIANTs it owns; the lists
// keep counted references. Each object guards its content with its own mutex and never calls out
// while holding it.
#include "reportserver/models/DataSetLists.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/com/Variant.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

namespace {

// Add, Count and Item over counted references to items of one interface.
template <typename Derived, typename Interface, typename Item>
class ItemList : public com::ComClass<Derived, Interface> {
public:
    HRESULT Add(Item* item) override
    {
        if (item == nullptr) {
            return E_POINTER;
        }
        try {
            com::ComPtr<Item> held(item);
            const std::lock_guard lock(mutex_);
            items_.push_back(std::move(held));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        const std::lock_guard lock(mutex_);
        *count = static_cast<LONG>(items_.size());
        return S_OK;
    }

    HRESULT get_Item(LONG index, Item** item) override
    {
        if (item == nullptr) {
            return E_POINTER;
        }
        *item = nullptr;
        com::ComPtr<Item> found;
        {
            const std::lock_guard lock(mutex_);
            if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
                return DISP_E_BADINDEX;
            }
            found = items_[static_cast<std::size_t>(index)];
        }
        *item = found.detach();
        return S_OK;
    }

protected:
    ItemList() = default;
    ~ItemList() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::vector<com::ComPtr<Item>> items_;
};

class FieldDefinitions final
    : public ItemList<FieldDefinitions, sa::IPQXDataSetFieldDefinitions, sa::IPQXDataSetFieldDefinition> {
public:
    static const com::DispatchTable<FieldDefinitions>& dispatchTable()
    {
        static const com::DispatchTable<FieldDefinitions> table{
            com::property(u"Count", 1, &FieldDefinitions::get_Count),
            com::propertyGet(u"Item", DISPID_VALUE, &FieldDefinitions::get_Item),
            com::method(u"Add", 2, &FieldDefinitions::Add),
            com::method(u"Reserve", 3, &FieldDefinitions::Reserve),
        };
        return table;
    }

    HRESULT Reserve(LONG count) override
    {
        if (count < 0) {
            return E_INVALIDARG;
        }
        try {
            const std::lock_guard lock(mutex_);
            items_.reserve(static_cast<std::size_t>(count));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::length_error&) {
            return E_OUTOFMEMORY;
        }
    }

private:
    friend com::ClassAccess;
    FieldDefinitions() = default;
    ~FieldDefinitions() override = default;
};

class Batches final : public ItemList<Batches, sa::IPQXDataSetBatches, sa::IPQXDataSetBatch> {
public:
    static const com::DispatchTable<Batches>& dispatchTable()
    {
        static const com::DispatchTable<Batches> table{
            com::property(u"Count", 1, &Batches::get_Count),
            com::propertyGet(u"Item", DISPID_VALUE, &Batches::get_Item),
            com::method(u"Add", 2, &Batches::Add),
        };
        return table;
    }

private:
    friend com::ClassAccess;
    Batches() = default;
    ~Batches() override = default;
};

class Record final : public com::ComClass<Record, sa::IPQXRecord> {
public:
    static const com::DispatchTable<Record>& dispatchTable()
    {
        static const com::DispatchTable<Record> table{
            com::property(u"Count", 1, &Record::get_Count, &Record::put_Count),
            com::property(u"Value", DISPID_VALUE, &Record::get_Value, &Record::put_Value),
            com::method(u"Clear", 2, &Record::Clear),
        };
        return table;
    }

    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        const std::lock_guard lock(mutex_);
        *count = static_cast<LONG>(values_.size());
        return S_OK;
    }

    // Placeholders until the record takes the rowset's slots.
    HRESULT Clone(sa::IPQXRecord**) override { return E_NOTIMPL; }
    HRESULT CopyTo(sa::IPQXRecord*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(sa::IPQXRecord*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_ClassText(BSTR*) override { return E_NOTIMPL; }
    HRESULT Append(VARIANT) override { return E_NOTIMPL; }
    HRESULT Reserve(LONG) override { return E_NOTIMPL; }
    HRESULT InsertValue(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT RemoveValue(LONG) override { return E_NOTIMPL; }
    HRESULT get_Capacity(LONG*) override { return E_NOTIMPL; }
    HRESULT PeekValue(LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT CopyCompare(sa::IPQXRecord*, VARIANT_BOOL, VARIANT_BOOL*, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelf(void**) override { return E_NOTIMPL; }

    HRESULT get_Value(LONG index, VARIANT* value) override
    {
        if (value == nullptr) {
            return E_POINTER;
        }
        VariantInit(value);
        const std::lock_guard lock(mutex_);
        if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) {
            return DISP_E_BADINDEX;
        }
        return VariantCopy(value, &values_[static_cast<std::size_t>(index)]);
    }

    HRESULT put_Value(LONG index, VARIANT value) override
    {
        // Copied before the lock: a copy of an object value calls out (AddRef).
        VARIANT copy;
        VariantInit(&copy);
        if (HRESULT hr = VariantCopy(&copy, &value); FAILED(hr)) {
            return hr;
        }
        VARIANT old;
        VariantInit(&old);
        HRESULT hr = S_OK;
        {
            const std::lock_guard lock(mutex_);
            if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) {
                hr = DISP_E_BADINDEX;
                old = copy;
            } else {
                old = values_[static_cast<std::size_t>(index)];
                values_[static_cast<std::size_t>(index)] = copy;
            }
        }
        VariantClear(&old);
        return hr;
    }

    HRESULT Clear() override
    {
        std::vector<VARIANT> old;
        {
            const std::lock_guard lock(mutex_);
            old.swap(values_);
        }
        clearAll(old);
        return S_OK;
    }

    HRESULT put_Count(LONG count) override
    {
        if (count < 0) {
            return E_INVALIDARG;
        }
        std::vector<VARIANT> dropped;
        try {
            VARIANT empty;
            VariantInit(&empty);
            const std::lock_guard lock(mutex_);
            const auto wanted = static_cast<std::size_t>(count);
            if (wanted < values_.size()) {
                dropped.assign(values_.begin() + static_cast<std::ptrdiff_t>(wanted), values_.end());
                values_.resize(wanted);
            } else {
                values_.resize(wanted, empty);
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::length_error&) {
            return E_OUTOFMEMORY;
        }
        clearAll(dropped);
        return S_OK;
    }

private:
    friend com::ClassAccess;
    Record() = default;
    ~Record() override { clearAll(values_); }

    static void clearAll(std::vector<VARIANT>& values) noexcept
    {
        for (VARIANT& value : values) {
            VariantClear(&value);
        }
    }

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::vector<VARIANT> values_;
};

class Records final : public com::ComClass<Records, sa::IPQXDataSetRecords> {
public:
    static const com::DispatchTable<Records>& dispatchTable()
    {
        static const com::DispatchTable<Records> table{
            com::property(u"Count", 1, &Records::get_Count),
            com::propertyGet(u"Item", DISPID_VALUE, &Records::get_Item),
            com::method(u"AddNew", 2, &Records::AddNew),
        };
        return table;
    }

    HRESULT AddNew(sa::IPQXRecord** record) override
    {
        if (record == nullptr) {
            return E_POINTER;
        }
        *record = nullptr;
        com::ComPtr<sa::IPQXRecord> made;
        if (HRESULT hr = makeDataSetRecord(made.put()); FAILED(hr)) {
            return hr;
        }
        try {
            const std::lock_guard lock(mutex_);
            items_.push_back(made);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        *record = made.detach();
        return S_OK;
    }

    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        const std::lock_guard lock(mutex_);
        *count = static_cast<LONG>(items_.size());
        return S_OK;
    }

    HRESULT get_Item(LONG index, sa::IPQXRecord** record) override
    {
        if (record == nullptr) {
            return E_POINTER;
        }
        *record = nullptr;
        com::ComPtr<sa::IPQXRecord> found;
        {
            const std::lock_guard lock(mutex_);
            if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
                return DISP_E_BADINDEX;
            }
            found = items_[static_cast<std::size_t>(index)];
        }
        *record = found.detach();
        return S_OK;
    }

private:
    friend com::ClassAccess;
    Records() = default;
    ~Records() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::vector<com::ComPtr<sa::IPQXRecord>> items_;
};

}  // namespace

HRESULT makeDataSetFieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions) noexcept
{
    return FieldDefinitions::Create(nullptr, com::iidOf<sa::IPQXDataSetFieldDefinitions>(),
                                    reinterpret_cast<void**>(definitions));
}

HRESULT makeDataSetBatches(sa::IPQXDataSetBatches** batches) noexcept
{
    return Batches::Create(nullptr, com::iidOf<sa::IPQXDataSetBatches>(), reinterpret_cast<void**>(batches));
}

HRESULT makeDataSetRecords(sa::IPQXDataSetRecords** records) noexcept
{
    return Records::Create(nullptr, com::iidOf<sa::IPQXDataSetRecords>(), reinterpret_cast<void**>(records));
}

HRESULT makeDataSetRecord(sa::IPQXRecord** record) noexcept
{
    return Record::Create(nullptr, com::iidOf<sa::IPQXRecord>(), reinterpret_cast<void**>(record));
}

}  // namespace platform::reportserver
