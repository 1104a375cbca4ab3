// MemoryRecordset: the recordset, its Fields and each Field share one content and one position,
// so that a Field taken once reads whichever row the recordset stands on.
#include "reportserver/testing/MemoryRecordset.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "platform/com/Bstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"

namespace platform::reportserver::testing {

namespace {

// Held through a shared_ptr by the recordset, each Fields and each Field, so the rows live until
// the last of them is released, even when the caller lets go of the recordset first. The content
// is filled in once, before the recordset exists, and only position changes afterwards.
struct Shared {
    MemoryRecordsetContent content;
    // 0..rows: the current row; rows.size() is past the last one (EOF).
    std::size_t position = 0;

    // With 3 rows, positions 0 to 2 have a current row and 3 has none. Without rows, position 0
    // already equals the size, so a new empty recordset starts at EOF.
    bool hasCurrent() const { return position < content.rows.size(); }
};

// One column seen through the shared position. It stores no value of its own, so get_Value looks
// up the row at each call, while name, type and size can be read even at EOF.
class MemoryField final : public com::ComClass<MemoryField, ado::Field> {
public:
    static const com::DispatchTable<MemoryField>& dispatchTable()
    {
        // Built on the first call and shared by all instances. Value has DISPID_VALUE, which makes
        // it the default property for late-bound callers.
        static const com::DispatchTable<MemoryField> table{
            com::property(u"Name", 1, &MemoryField::get_Name),
            com::property(u"Type", 2, &MemoryField::get_Type),
            com::property(u"DefinedSize", 3, &MemoryField::get_DefinedSize),
            com::property(u"Value", DISPID_VALUE, &MemoryField::get_Value),
        };
        return table;
    }

    HRESULT get_Name(BSTR* name) override
    {
        if (name == nullptr) {
            return E_POINTER;
        }
        // SysAllocStringLen copies by length, so the caller owns the returned string and must free
        // it with SysFreeString.
        const std::u16string& text = column().name;
        *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *name == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    HRESULT get_Type(LONG* type) override
    {
        if (type == nullptr) {
            return E_POINTER;
        }
        *type = column().type;
        return S_OK;
    }
    HRESULT get_DefinedSize(LONG* size) override
    {
        if (size == nullptr) {
            return E_POINTER;
        }
        *size = column().definedSize;
        return S_OK;
    }
    HRESULT get_Value(VARIANT* value) override
    {
        if (value == nullptr) {
            return E_POINTER;
        }
        // VariantCopy clears its destination first, so an uninitialised variant must be made Empty
        // before it. It also leaves the caller a valid Empty value when there is no current row.
        // The old content is overwritten and not freed, so pass a variant that owns nothing.
        VariantInit(value);
        if (!shared_->hasCurrent()) {
            return ado::E_NOCURRENTRECORD;
        }
        const MemoryRow& row = shared_->content.rows[shared_->position];
        // A row may be shorter than the column list: with 3 columns and a row of 2 values, the
        // third field reads as Empty with S_OK.
        return index_ < row.size() ? VariantCopy(value, &row[index_].get()) : S_OK;
    }

private:
    friend com::ClassAccess;
    MemoryField(std::shared_ptr<Shared> shared, std::size_t index) : shared_(std::move(shared)), index_(index) {}
    ~MemoryField() override = default;

    // Indexes without a check. That holds because get_Item, which creates the fields, has checked
    // the index, and the columns do not change afterwards.
    const MemoryColumn& column() const { return shared_->content.columns[index_]; }

    std::shared_ptr<Shared> shared_;
    std::size_t index_;
};

// Hands out fields by number and is itself stateless apart from the shared content. Item is the
// default member, through DISPID_VALUE.
class MemoryFields final : public com::ComClass<MemoryFields, ado::Fields> {
public:
    static const com::DispatchTable<MemoryFields>& dispatchTable()
    {
        static const com::DispatchTable<MemoryFields> table{
            com::property(u"Count", 1, &MemoryFields::get_Count),
            com::propertyGet(u"Item", DISPID_VALUE, &MemoryFields::get_Item),
        };
        return table;
    }

    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = static_cast<LONG>(shared_->content.columns.size());
        return S_OK;
    }
    // Makes a new Field on every call, so two calls with the same index give separate objects that
    // read the same cell.
    HRESULT get_Item(LONG index, ado::Field** field) override
    {
        if (field == nullptr) {
            return E_POINTER;
        }
        *field = nullptr;
        // Indexes count from 0: with 4 columns, 0 to 3 are accepted, while -1 and 4 give
        // DISP_E_BADINDEX and leave the output null.
        if (index < 0 || static_cast<std::size_t>(index) >= shared_->content.columns.size()) {
            return DISP_E_BADINDEX;
        }
        return MemoryField::Create(nullptr, com::iidOf<ado::Field>(), reinterpret_cast<void**>(field), shared_,
                                   static_cast<std::size_t>(index));
    }

private:
    friend com::ClassAccess;
    explicit MemoryFields(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    ~MemoryFields() override = default;

    std::shared_ptr<Shared> shared_;
};

// A forward-only walk with a restart. It stands on the first row as soon as it is created, so a
// reader can loop until EOF without calling MoveFirst.
class MemoryRecordset final : public com::ComClass<MemoryRecordset, ado::Recordset> {
public:
    static const com::DispatchTable<MemoryRecordset>& dispatchTable()
    {
        static const com::DispatchTable<MemoryRecordset> table{
            com::property(u"Fields", 1, &MemoryRecordset::get_Fields),
            com::property(u"RecordCount", 2, &MemoryRecordset::get_RecordCount),
            com::property(u"BOF", 3, &MemoryRecordset::get_BOF, com::boolValue),
            com::property(u"EOF", 4, &MemoryRecordset::get_EOF, com::boolValue),
            com::method(u"MoveFirst", 5, &MemoryRecordset::MoveFirst),
            com::method(u"MoveNext", 6, &MemoryRecordset::MoveNext),
        };
        return table;
    }

    // Each call makes a new Fields object, but all of them share this recordset's position, so it
    // does not matter which one a Field was taken from.
    HRESULT get_Fields(ado::Fields** fields) override
    {
        if (fields == nullptr) {
            return E_POINTER;
        }
        return MemoryFields::Create(nullptr, com::iidOf<ado::Fields>(), reinterpret_cast<void**>(fields), shared_);
    }
    // Gives -1 when the content is marked countUnknown, as ADO does when it cannot tell the count.
    // A caller then has to walk to EOF to learn it, and must not use the value as a loop bound.
    HRESULT get_RecordCount(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = shared_->content.countUnknown ? -1 : static_cast<LONG>(shared_->content.rows.size());
        return S_OK;
    }
    HRESULT get_BOF(VARIANT_BOOL* bof) override
    {
        if (bof == nullptr) {
            return E_POINTER;
        }
        // Positions never go before the first row, so BOF is true only without rows.
        *bof = shared_->content.rows.empty() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_EOF(VARIANT_BOOL* eof) override
    {
        if (eof == nullptr) {
            return E_POINTER;
        }
        *eof = shared_->hasCurrent() ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    // Works from EOF too, so the rows can be read again. Without rows it fails, as there is no
    // first row to stand on.
    HRESULT MoveFirst() override
    {
        if (shared_->content.rows.empty()) {
            return ado::E_NOCURRENTRECORD;
        }
        shared_->position = 0;
        return S_OK;
    }
    // With 3 rows, the call made on the last one succeeds and moves to position 3, which is EOF. A
    // further call fails and leaves the position there, so it never grows beyond the row count.
    HRESULT MoveNext() override
    {
        if (!shared_->hasCurrent()) {
            return ado::E_NOCURRENTRECORD;
        }
        ++shared_->position;
        return S_OK;
    }

private:
    friend com::ClassAccess;
    explicit MemoryRecordset(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    ~MemoryRecordset() override = default;

    std::shared_ptr<Shared> shared_;
};

}  // namespace

// Takes the content by value and moves it into the shared state, so a caller that moves its rows
// in avoids a copy. The recordset output is null on failure, and on success the caller owns the
// reference.
HRESULT makeMemoryRecordset(MemoryRecordsetContent content, ado::Recordset** recordset) noexcept
{
    if (recordset == nullptr) {
        return E_POINTER;
    }
    *recordset = nullptr;
    // The function is noexcept, so an allocation failure that escaped would end the process; it is
    // turned into an HRESULT here. A copy made for the content parameter happens in the caller,
    // outside this try.
    try {
        auto shared = std::make_shared<Shared>();
        shared->content = std::move(content);
        return MemoryRecordset::Create(nullptr, com::iidOf<ado::Recordset>(), reinterpret_cast<void**>(recordset),
                                       std::move(shared));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver::testing
