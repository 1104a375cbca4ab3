// The value helpers of the rowset controller and its browse store: a field's position, a column of
// a rowset's first batch read into a value collection, and the sorted list a browse shows.
#include "tolvark/sarowsethelper.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/LocaleText.h"
#include "platform/com/VariantChange.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/variantutil.h"

namespace sarowsethelper {

using platform::com::ComPtr;
using platform::com::ComVariant;
using tolvark::createModelObject;

namespace {

constexpr std::string_view unit = "sarowsethelper";

// Numbers compared by value. Beyond the types the model calls numeric, the 64-bit and machine-word
// integers, currency and decimals are numbers too: compared as texts they would sort "10" before "9".
bool isNumber(VARTYPE type)
{
    switch (type) {
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
        case VT_CY:
        case VT_DECIMAL:
            return true;
        default:
            return variantutil::IsNumericVarType(type);
    }
}

// The value as a long double, whose 64-bit mantissa holds every 64-bit integer exactly, so two
// whole numbers compare exactly whatever their types; empty when it does not convert.
std::optional<long double> numberOf(const VARIANT& value)
{
    switch (value.vt) {
        case VT_I1:
            return static_cast<signed char>(value.cVal);
        case VT_UI1:
            return value.bVal;
        case VT_I2:
            return value.iVal;
        case VT_UI2:
            return value.uiVal;
        case VT_I4:
            return value.lVal;
        case VT_UI4:
            return value.ulVal;
        case VT_I8:
            return value.llVal;
        case VT_UI8:
            return value.ullVal;
        case VT_INT:
            return value.intVal;
        case VT_UINT:
            return value.uintVal;
        case VT_R4:
            return value.fltVal;
        case VT_R8:
            return value.dblVal;
        case VT_CY:
            return static_cast<long double>(value.cyVal.int64) / 10000.0L;
        default: {
            double real = 0;
            if (FAILED(variantutil::VariantToDouble(value, &real))) {
                return std::nullopt;
            }
            return real;
        }
    }
}

template <typename T>
int signOf(T a, T b)
{
    return (b < a) - (a < b);
}

// The value's text, or empty when it has none (a conversion that fails).
std::optional<ComVariant> textOf(const VARIANT& value)
{
    ComVariant text;
    if (FAILED(VariantChangeType(text.receive(), &value, 0, VT_BSTR)) || text.type() != VT_BSTR) {
        return std::nullopt;
    }
    return text;
}

std::u16string_view viewOf(const ComVariant& text)
{
    const BSTR bstr = text.get().bstrVal;
    return bstr == nullptr ? std::u16string_view() : std::u16string_view(bstr, SysStringLen(bstr));
}

}  // namespace

HRESULT ReadItemValue(const VARIANT& item, VARIANT* value)
{
    VariantInit(value);
    if (item.vt == VT_DISPATCH || item.vt == VT_UNKNOWN) {
        IUnknown* object = item.vt == VT_DISPATCH ? item.pdispVal : item.punkVal;
        ComPtr<sa::IPQXDiscreteValue> discrete;
        if (object == nullptr || FAILED(object->QueryInterface(sa::IPQXDiscreteValue::iid, discrete.putVoid()))) {
            return E_NOINTERFACE;
        }
        return discrete->get_Value(value);
    }
    return VariantCopy(value, &item);
}

ComPtr<sa::IPQXValues> NewValues(std::string_view sourceUnit)
{
    return createModelObject<sa::IPQXValues>(CLSID_Values, u"Values", sourceUnit);
}

void AddValueItem(sa::IPQXValues* values, const VARIANT& value, std::string_view sourceUnit)
{
    const auto item = createModelObject<sa::IPQXDiscreteValue>(CLSID_DiscreteValue, u"DiscreteValue", sourceUnit);
    sa_error::Call(sourceUnit, [&] { return item->put_Value(value); });
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_DISPATCH;
    held.pdispVal = item.get();  // Add takes its own reference
    sa_error::Call(sourceUnit, [&] { return values->Add(held); });
}

LONG FieldPosition(sa::IPQXRowsetMetaData* holder, sa::IPQXField* field)
{
    if (holder == nullptr || field == nullptr) {
        return -1;
    }
    ComPtr<sa::IPQXFields> fields;
    if (FAILED(holder->get_Fields(fields.put())) || !fields) {
        return -1;
    }
    LONG count = 0;
    if (FAILED(fields->get_Count(&count))) {
        return -1;
    }
    // Identity is the objects' IUnknown, whatever interface each was handed out as.
    const ComPtr<IUnknown> wanted = ComPtr<sa::IPQXField>(field).as<IUnknown>(IID_IUnknown);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXField> item;
        if (SUCCEEDED(fields->get_Item(i, item.put())) && item && item.as<IUnknown>(IID_IUnknown) == wanted) {
            return i;
        }
    }
    return -1;
}

HRESULT ReadFieldValues(sa::IPQXRowset* rowset, LONG fieldIndex, LONG maximum, sa::IPQXValues** values) noexcept
{
    if (values == nullptr) {
        return E_POINTER;
    }
    *values = nullptr;
    if (rowset == nullptr || fieldIndex < 0 || maximum < 1) {
        return E_INVALIDARG;
    }
    try {
        ComPtr<sa::IPQXValues> read = NewValues(unit);
        LONG batchSize = 0;
        sa_error::Call(unit, [&] { return rowset->get_BatchSize(&batchSize); });
        // A batch size of 0 or less means one batch holds every record.
        const LONG rounds = batchSize > 0 && batchSize < maximum ? batchSize : maximum;
        ComPtr<sa::IPQXRecordBatches> batches;
        sa_error::Call(unit, [&] { return rowset->get_Batches(batches.put()); });
        LONG batchCount = 0;
        sa_error::Call(unit, [&] { return batches->get_Count(&batchCount); });
        if (batchCount > 0) {
            ComPtr<sa::IPQXRecordBatch> batch;
            sa_error::Call(unit, [&] { return batches->get_Item(0, batch.put()); });
            ComPtr<sa::IPQXRecordReader> reader;
            sa_error::Call(unit, [&] { return batch->CreateReader(reader.put()); });
            ComPtr<sa::IPQXRecord> record;
            sa_error::Call(unit, [&] { return reader->get_CurrentRecord(record.put()); });
            bool current = sa_error::Call(unit, [&] { return reader->MoveFirst(); }) == S_OK;
            for (LONG round = 0; current && round < rounds; ++round) {
                ComVariant value;
                // A record without that column ends the column: every later round would read it again.
                if (FAILED(record->get_Value(fieldIndex, value.receive()))) {
                    break;
                }
                AddValueItem(read.get(), value.get(), unit);
                current = sa_error::Call(unit, [&] { return reader->MoveNext(); }) == S_OK;
            }
        }
        *values = read.detach();
        return S_OK;
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    }
}

HRESULT SortValues(LCID localeId, sa::IPQXValues* values, sa::IPQXValues** sorted) noexcept
{
    if (sorted == nullptr) {
        return E_POINTER;
    }
    *sorted = nullptr;
    if (values == nullptr) {
        return E_POINTER;
    }
    try {
        struct Held {
            ComVariant item;
            ComVariant value;
        };
        std::vector<Held> held;
        LONG count = 0;
        sa_error::Call(unit, [&] { return values->get_Count(&count); });
        held.reserve(static_cast<std::size_t>(count));
        for (LONG i = 0; i < count; ++i) {
            Held next;
            sa_error::Call(unit, [&] { return values->get_Item(i, next.item.receive()); });
            if (FAILED(ReadItemValue(next.item.get(), next.value.receive()))) {
                continue;  // an item that offers no value is left out
            }
            // The first place where the new value sorts before the held one; an equal one is dropped.
            auto place = held.begin();
            int order = 1;
            for (; place != held.end(); ++place) {
                order = CompareValues(localeId, next.value.get(), place->value.get());
                if (order <= 0) {
                    break;
                }
            }
            if (place != held.end() && order == 0) {
                continue;
            }
            held.insert(place, std::move(next));
        }
        ComPtr<sa::IPQXValues> result = NewValues(unit);
        sa_error::Call(unit, [&] { return result->Reserve(static_cast<LONG>(held.size())); });
        for (const Held& value : held) {
            sa_error::Call(unit, [&] { return result->Add(value.item.get()); });
        }
        *sorted = result.detach();
        return S_OK;
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    }
}

int CompareValues(LCID localeId, const VARIANT& a, const VARIANT& b)
{
    if (a.vt == VT_EMPTY) {
        return b.vt == VT_EMPTY ? 0 : 1;  // empty values sort last
    }
    if (b.vt == VT_EMPTY) {
        return -1;
    }
    if (isNumber(a.vt) && isNumber(b.vt)) {
        // Compared with <, never by a difference, which overflows for far-apart values.
        const std::optional<long double> x = numberOf(a);
        const std::optional<long double> y = numberOf(b);
        if (x && y) {
            return signOf(*x, *y);
        }
    } else if (a.vt == VT_DATE && b.vt == VT_DATE) {
        return signOf(a.date, b.date);
    }
    const std::optional<ComVariant> x = textOf(a);
    const std::optional<ComVariant> y = textOf(b);
    if (x && y) {
        return platform::com::compareText(viewOf(*x), viewOf(*y), localeId);
    }
    if (x) {
        return -1;
    }
    return y ? 1 : 0;
}

}  // namespace sarowsethelper
