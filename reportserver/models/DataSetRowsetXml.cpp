// DataSetRowset::SaveToXML: the fetched records as a plain XML document, for a client that exports
// what it has seen. The document reads
//
//     <?xml version="1.0" encoding="UTF-8"?>
//     <Rowset GroupPath="..." TotalRecordCount="250" FirstRow="0" FirstColumn="0">
//       <Columns><Column Index="0" Name="Amount" Special="0"/>...</Columns>
//       <Row Number="0"><Value Type="3">12</Value>...</Row>
//     </Rowset>
//
// Columns are the metadata's fields (or, without metadata, one per value of the longest record),
// the special fields' left out unless asked; the window of rows and columns is taken over what
// remains. Row numbers count the records held, in batch order. The whole document is built first,
// so a failure writes nothing.
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/com/Utf.h"
#include "platform/com/VariantChange.h"
#include "reportserver/models/DataSetRowset.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

namespace {

// Turns the records a rowset holds into one XML string and delivers it to a file or a stream.
// SaveToXML takes the metadata and total under the lock, clones the records out of the batches,
// settles the columns, applies both windows while it builds the string, and calls writeTo last.
// The helpers report failure by throwing an HRESULT through check, which SaveToXML turns back into
// its return value. A column's place in the record is fixed before any column is filtered out, so
// its values are still found afterwards.
struct Column {
    LONG valueIndex = 0;  // where the column's value sits in a record
    std::u16string name;
    bool special = false;
};

void appendEscaped(std::string& out, std::u16string_view text)
{
    // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above and never match a case here. The quote is escaped because the same function fills
    // double-quoted attributes as well as element text.
    for (const char c : com::utf16ToUtf8(text)) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

void check(HRESULT hr)
{
    // Only failure codes throw; S_FALSE passes as success. The thrown HRESULT needs the catch in
    // SaveToXML, so a call from elsewhere needs one too.
    if (FAILED(hr)) {
        throw hr;
    }
}

// The metadata's fields as columns; a field of Kind 4 is special.
std::vector<Column> fieldColumns(sa::IPQXRowsetMetaData* metaData)
{
    std::vector<Column> columns;
    com::ComPtr<sa::IPQXFields> fields;
    check(metaData->get_Fields(fields.put()));
    LONG count = 0;
    // A null field collection leaves the count at 0 and gives no columns.
    if (fields) {
        check(fields->get_Count(&count));
    }
    for (LONG index = 0; index < count; ++index) {
        com::ComPtr<sa::IPQXField> field;
        check(fields->get_Item(index, field.put()));
        com::ComBstr name;
        check(field->get_Name(name.receive()));
        // The field's index doubles as the position of its value in a record, so the records must
        // hold their values in the order of the metadata's fields.
        Column column{index, name.toU16String(), false};
        com::ComPtr<sa::IPQXModelField> modelField;
        // A field without the model field interface is no error; it counts as an ordinary column.
        if (SUCCEEDED(field->QueryInterface(sa::IPQXModelField::iid, modelField.putVoid()))) {
            LONG kind = 0;
            check(modelField->get_Kind(&kind));
            column.special = kind == 4;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

std::string valueText(const VARIANT& value)
{
    // The type is written as the decimal VARIANT type: 3 for VT_I4, 8204 for an array of variants
    // (8192 + 12). It stays on the element even when no text follows.
    std::string out = "<Value Type=\"" + std::to_string(value.vt) + "\"";
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
        return out + "/>";
    }
    VARIANT text;
    // VariantChangeType needs an initialised target, as it clears what the target held before.
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) {
        return out + "/>";  // an object or array value has no text here
    }
    out += '>';
    appendEscaped(out, com::bstrView(text.bstrVal));
    VariantClear(&text);
    return out + "</Value>";
}

// Rows (within) follows the window: first index and count (-1: all that follow).
bool within(std::size_t index, LONG first, LONG count) noexcept
{
    // The first index must not be negative, or the cast makes it huge; SaveToXML checks this
    // beforehand. The subtraction below runs only once index >= start holds, so it cannot wrap.
    // With first 10 and count 5, indexes 10 to 14 are inside; with count 0, none is.
    const auto start = static_cast<std::size_t>(first);
    return index >= start && (count < 0 || index - start < static_cast<std::size_t>(count));
}

HRESULT writeTo(const VARIANT& destination, const std::string& document)
{
    if (destination.vt == VT_BSTR) {
        // The string is a file path, and an existing file is emptied on opening. Binary mode keeps
        // each line end as the single byte the document holds.
        std::ofstream file(com::utf16ToUtf8(com::bstrView(destination.bstrVal)), std::ios::binary | std::ios::trunc);
        if (!file) {
            return E_ACCESSDENIED;
        }
        file.write(document.data(), static_cast<std::streamsize>(document.size()));
        // Closing before the test matters: buffered bytes may reach the disk only now, and a
        // failed flush shows in the stream's state.
        file.close();
        return file ? S_OK : E_FAIL;
    }
    // IDispatch derives from IUnknown and both pointers share the VARIANT's union, so punkVal
    // serves either type.
    if ((destination.vt == VT_UNKNOWN || destination.vt == VT_DISPATCH) && destination.punkVal != nullptr) {
        com::ComPtr<IStream> stream;
        if (HRESULT hr = destination.punkVal->QueryInterface(IID_IStream, stream.putVoid()); FAILED(hr)) {
            return E_INVALIDARG;
        }
        ULONG written = 0;
        if (HRESULT hr = stream->Write(document.data(), static_cast<ULONG>(document.size()), &written); FAILED(hr)) {
            return hr;
        }
        // A stream may take fewer bytes than offered and still report success, so a short write is
        // turned into a failure here.
        return written == document.size() ? S_OK : E_FAIL;
    }
    return E_INVALIDARG;
}

}  // namespace

HRESULT DataSetRowset::SaveToXML(VARIANT destination, sa::IPQXGroupPath* groupPath, LONG startRow, LONG startColumn,
                                 LONG rowCount, LONG columnCount, VARIANT_BOOL withSpecialFields)
{
    if (startRow < 0 || startColumn < 0 || rowCount < -1 || columnCount < -1) {
        return E_INVALIDARG;
    }
    try {
        com::ComPtr<sa::IPQXRowsetMetaData> metaData;
        LONG total = 0;
        {
            // The lock covers only these two copies. The calls into metadata, batches and records
            // run without it, so they cannot block on this mutex; recordBatches_ needs no lock as
            // it is never replaced.
            const std::lock_guard lock(mutex_);
            metaData = metaData_;
            total = totalRecordCount_;
        }
        std::vector<Column> columns;
        // Tells metadata without fields from no metadata at all: the first gives rows without
        // values, the second falls back to columns made from the records.
        bool fromFields = false;
        if (metaData) {
            columns = fieldColumns(metaData.get());
            fromFields = true;
        }

        // The records held, batch by batch.
        std::vector<com::ComPtr<sa::IPQXRecord>> records;
        LONG batchCount = 0;
        check(recordBatches_->get_Count(&batchCount));
        for (LONG k = 0; k < batchCount; ++k) {
            com::ComPtr<sa::IPQXRecordBatch> batch;
            if (FAILED(recordBatches_->get_Item(k, batch.put())) || !batch) {
                continue;  // a batch without the rowset's face holds no records here
            }
            com::ComPtr<sa::IPQXRecordReader> reader;
            check(batch->CreateReader(reader.put()));
            // S_FALSE is a success code too, so the loop tests for S_OK itself; SUCCEEDED would
            // not end it at S_FALSE.
            for (HRESULT hr = reader->MoveFirst(); hr == S_OK; hr = reader->MoveNext()) {
                com::ComPtr<sa::IPQXRecord> current;
                com::ComPtr<sa::IPQXRecord> copy;
                check(reader->get_CurrentRecord(current.put()));
                // The list keeps clones, so moving the reader on cannot change a row already
                // gathered.
                check(current->Clone(copy.put()));
                records.push_back(std::move(copy));
            }
        }
        if (!fromFields) {
            // Needs all records gathered first. Value counts of 2, 4 and 3 give the columns
            // Column0 to Column3.
            LONG widest = 0;
            for (const auto& record : records) {
                LONG count = 0;
                check(record->get_Count(&count));
                widest = std::max(widest, count);
            }
            for (LONG index = 0; index < widest; ++index) {
                columns.push_back({index, u"Column" + numberText(index), false});
            }
        }
        std::vector<Column> shown;
        std::size_t visible = 0;
        for (const Column& column : columns) {
            if (column.special && withSpecialFields == VARIANT_FALSE) {
                continue;
            }
            // The counter moves only for columns that pass the filter above. With fields A, B
            // (special) and C, no special fields, startColumn 1 and columnCount 1, A is 0 and C is
            // 1, so C alone is shown, still with Index 2.
            if (within(visible++, startColumn, columnCount)) {
                shown.push_back(column);
            }
        }

        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rowset";
        if (groupPath != nullptr) {
            com::ComBstr text;
            check(groupPath->get_Text(text.receive()));
            document += " GroupPath=\"";
            appendEscaped(document, text.view());
            document += '"';
        }
        // The total is the rowset's own figure, not the number of rows written: it may be -1, or
        // 250 while 100 records are held.
        document += " TotalRecordCount=\"" + std::to_string(total) + "\" FirstRow=\"" + std::to_string(startRow) +
                    "\" FirstColumn=\"" + std::to_string(startColumn) + "\">\n  <Columns>";
        for (const Column& column : shown) {
            document += "<Column Index=\"" + std::to_string(column.valueIndex) + "\" Name=\"";
            appendEscaped(document, column.name);
            document += std::string("\" Special=\"") + (column.special ? "1" : "0") + "\"/>";
        }
        document += "</Columns>\n";
        for (std::size_t row = 0; row < records.size(); ++row) {
            // The number written is the place among all records held, so with startRow 10 the
            // first row reads Number 10.
            if (!within(row, startRow, rowCount)) {
                continue;
            }
            document += "  <Row Number=\"" + std::to_string(row) + "\">";
            for (const Column& column : shown) {
                VARIANT value;
                VariantInit(&value);
                const HRESULT hr = records[row]->get_Value(column.valueIndex, &value);
                // A value that cannot be read becomes an empty cell, so each row keeps one Value
                // per shown column and stays aligned with Columns.
                document += SUCCEEDED(hr) ? valueText(value) : std::string("<Value Type=\"0\"/>");
                VariantClear(&value);
            }
            document += "</Row>\n";
        }
        document += "</Rowset>\n";
        return writeTo(destination, document);
    } catch (HRESULT hr) {
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
