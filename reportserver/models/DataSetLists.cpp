// The data set's lists: its field definitions and its batches (the record and the record list have
// files of their own). The lists keep counted references. Each object guards its content with its
// own mutex and never calls out while holding it.
#include "reportserver/models/DataSetLists.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/com/Variant.h"
#include "reportserver/ReportServerModule.h"
#include "reportserver/models/ItemList.h"
#include "reportserver/models/Record.h"
#include "reportserver/models/Records.h"

namespace platform::reportserver {

namespace {

// Supplies the list objects behind a data set and the functions that create them. FieldDefinitions
// takes its storage and basic calls from ItemList and adds Reserve; Batches is written out in full
// because it answers to two interfaces with different item types. Each entry of Batches pairs two
// pointers to one batch, found once when the batch is stored, so later reads only pick the pointer
// for the caller's view. The make functions at the end hand out each object through its interface,
// keeping the classes out of sight of callers.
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

    // Only sets storage aside: the count and the items stay as they are.
    HRESULT Reserve(LONG count) override
    {
        // Tested before the cast, since a negative LONG turned into size_t would become a huge
        // request.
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
            // The vector throws this when the count is above its maximum size; to the caller that
            // is the same as running out of memory.
            return E_OUTOFMEMORY;
        }
    }

private:
    friend com::ClassAccess;
    FieldDefinitions() = default;
    ~FieldDefinitions() override = default;
};

// A row store's batches, one list with the data set's view and the rowset's: a batch added through
// either is kept with both of its faces (a face it lacks reads as E_NOINTERFACE).
class Batches final
    : public com::ComClass<Batches, sa::IPQXDataSetBatches, com::DispatchImpl<Batches, sa::IPQXRecordBatches>> {
public:
    // Item and Add are overloaded for the two views, so the aliases pick the data set's version
    // for calls by name. PutItem exists only with the rowset's batch type.
    static const com::DispatchTable<Batches>& dispatchTable()
    {
        using DataSetItem = HRESULT (Batches::*)(LONG, sa::IPQXDataSetBatch**);
        using DataSetAdd = HRESULT (Batches::*)(sa::IPQXDataSetBatch*);
        static const com::DispatchTable<Batches> table{
            com::property(u"Count", 1, &Batches::get_Count),
            com::propertyGet(u"Item", DISPID_VALUE, static_cast<DataSetItem>(&Batches::get_Item)),
            com::method(u"Add", 2, static_cast<DataSetAdd>(&Batches::Add)),
            com::method(u"PutItem", 3, &Batches::PutItem),
        };
        return table;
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
    HRESULT get_Item(LONG index, sa::IPQXDataSetBatch** batch) override { return item(index, &Faces::dataSet, batch); }
    HRESULT get_Item(LONG index, sa::IPQXRecordBatch** batch) override { return item(index, &Faces::rowset, batch); }
    // -1 asks store to append; both overloads end in the same vector, so the order is that of the
    // Add calls whichever view they came through.
    HRESULT Add(sa::IPQXDataSetBatch* batch) override { return store(-1, batch); }
    HRESULT Add(sa::IPQXRecordBatch* batch) override { return store(-1, batch); }
    HRESULT PutItem(LONG index, sa::IPQXRecordBatch* batch) override
    {
        // Needed because store takes a negative index to mean append: without this test
        // PutItem(-1, batch) would grow the list instead of failing.
        if (index < 0) {
            return DISP_E_BADINDEX;
        }
        return store(index, batch);
    }

private:
    friend com::ClassAccess;
    Batches() = default;
    ~Batches() override = default;

    // Two counted references to one batch. Either may be null, though not both for a batch that
    // answers for the interface it was passed as.
    struct Faces {
        com::ComPtr<sa::IPQXDataSetBatch> dataSet;
        com::ComPtr<sa::IPQXRecordBatch> rowset;
    };

    // The member pointer face chooses which half of the entry to return, so one body serves both
    // get_Item overloads. Indexes start at 0: with 3 batches, 2 is the last valid one and 3 gives
    // DISP_E_BADINDEX.
    template <typename I>
    HRESULT item(LONG index, com::ComPtr<I> Faces::*face, I** out)
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        const std::lock_guard lock(mutex_);
        // The sign is tested first, which makes the cast to size_t sound.
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
            return DISP_E_BADINDEX;
        }
        const com::ComPtr<I>& found = items_[static_cast<std::size_t>(index)].*face;
        return found ? found.copyTo(out) : E_NOINTERFACE;
    }

    // Appends (index -1) or replaces the batch at index; the batch replaced is released after the
    // lock.
    template <typename I>
    HRESULT store(LONG index, I* batch)
    {
        if (batch == nullptr) {
            return E_POINTER;
        }
        // Lives outside the try block, and so outside the lock, because after a replacement it
        // holds the old batch's references.
        Faces faces;
        // The two results are ignored on purpose: a missing interface leaves that face null, and
        // item reports it when someone asks for it. The queries run before the lock is taken
        // because they call into the batch.
        batch->QueryInterface(sa::IPQXDataSetBatch::iid, faces.dataSet.putVoid());
        batch->QueryInterface(sa::IPQXRecordBatch::iid, faces.rowset.putVoid());
        try {
            const std::lock_guard lock(mutex_);
            if (index < 0) {
                items_.push_back(std::move(faces));
                return S_OK;
            }
            // Replacement never extends the list: with 3 batches, index 3 is refused and the new
            // references are dropped again.
            if (static_cast<std::size_t>(index) >= items_.size()) {
                return DISP_E_BADINDEX;
            }
            // A swap rather than an assignment, which would release the old batch while the mutex
            // is held.
            std::swap(items_[static_cast<std::size_t>(index)], faces);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::vector<Faces> items_;
};

}  // namespace

// Create writes an untyped pointer, so the interface id and the cast target must name the same
// interface; the three functions below depend on the same match.
HRESULT makeDataSetFieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions) noexcept
{
    return FieldDefinitions::Create(nullptr, com::iidOf<sa::IPQXDataSetFieldDefinitions>(),
                                    reinterpret_cast<void**>(definitions));
}

HRESULT makeDataSetBatches(sa::IPQXDataSetBatches** batches) noexcept
{
    return Batches::Create(nullptr, com::iidOf<sa::IPQXDataSetBatches>(), reinterpret_cast<void**>(batches));
}

// DataSetBatch::finalConstruct gets its list here and then queries it for sa::IPQXRecords, so the
// Records class must keep offering both interfaces.
HRESULT makeDataSetRecords(sa::IPQXDataSetRecords** records) noexcept
{
    return Records::Create(nullptr, com::iidOf<sa::IPQXDataSetRecords>(), reinterpret_cast<void**>(records));
}

HRESULT makeDataSetRecord(sa::IPQXRecord** record) noexcept
{
    return Record::Create(nullptr, com::iidOf<sa::IPQXRecord>(), reinterpret_cast<void**>(record));
}

}  // namespace platform::reportserver
