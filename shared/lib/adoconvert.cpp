// adoconvert: the type mapping and the copy of a recordset's rows into a data set.
#include "shared/lib/adoconvert.h"

#include <algorithm>
#include <new>
#include <source_location>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/VariantChange.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sa_error.h"

namespace adoconvert {
namespace {

using platform::com::ComPtr;
using platform::com::ComVariant;
using tolvark::createModelObject;

constexpr std::string_view unitName = "adoconvert";
// The most characters a text column is given room for.
constexpr LONG maxTextCharacters = 65534;
// The least room a variant column is given, also when its size is not known.
constexpr LONG minVariantLength = 16;

// An outgoing call to the recordset or a model object; a failure is raised at the caller's line.
template <typename Call>
void call(Call&& outgoing, std::source_location where = std::source_location::current())
{
    sa_error::Call(unitName, std::forward<Call>(outgoing), where);
}

[[noreturn]] void raise(HRESULT hr, std::source_location where = std::source_location::current())
{
    sa_error::ThrowErrorId(sa_error::userDefaultLangId, hr, 0, unitName, nullptr, where);
}

// A supported column: its field, taken once, the definition its values go under and the type
// they are stored as.
struct Column {
    ComPtr<ado::Field> field;
    LONG definition = 0;
    VARTYPE type = VT_EMPTY;
};

AdoFieldMapping mapped(LONG valueType, LONG length)
{
    return AdoFieldMapping{valueType, length, true};
}

// Reads the columns, adds a definition for each supported one and returns those columns.
std::vector<Column> defineColumns(ado::Fields* fields, sa::IPQXDataSetFieldDefinitions* definitions)
{
    LONG count = 0;
    call([&] { return fields->get_Count(&count); });
    call([&] { return definitions->Reserve(count); });
    const platform::com::ComBstr tableName(recordsetName);
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(std::max<LONG>(count, 0)));
    for (LONG index = 0; index < count; ++index) {
        ComPtr<ado::Field> field;
        call([&] { return fields->get_Item(index, field.put()); });
        platform::com::ComBstr name;
        LONG type = 0;
        LONG size = 0;
        call([&] { return field->get_Name(name.receive()); });
        call([&] { return field->get_Type(&type); });
        call([&] { return field->get_DefinedSize(&size); });
        const AdoFieldMapping mapping = MapAdoFieldType(type, size);
        if (!mapping.supported) {
            continue;
        }
        const auto definition = createModelObject<sa::IPQXDataSetFieldDefinition>(CLSID_DataSetFieldDefinition,
                                                                                  u"DataSetFieldDefinition", unitName);
        call([&] { return definition->put_Name(name.get()); });
        call([&] { return definition->put_ValueType(mapping.valueType); });
        call([&] { return definition->put_Length(mapping.length); });
        call([&] { return definition->put_TableName(tableName.get()); });
        call([&] { return definitions->Add(definition.get()); });
        columns.push_back(Column{std::move(field), static_cast<LONG>(columns.size()),
                                 fieldutil::GetVarTypeFromValueKind(mapping.valueType)});
    }
    return columns;
}

// Copies the current row's values of the columns into the record.
void copyRow(const std::vector<Column>& columns, sa::IPQXRecord* record, LCID lcid)
{
    call([&] { return record->put_Count(static_cast<LONG>(columns.size())); });
    for (const Column& column : columns) {
        ComVariant value;
        call([&] { return column.field->get_Value(value.receive()); });
        // A missing value stays missing: converting it would invent one or fail.
        if (value.type() == column.type || value.type() == VT_NULL || value.type() == VT_EMPTY) {
            call([&] { return record->put_Value(column.definition, value.get()); });
            continue;
        }
        ComVariant converted;
        call([&] { return VariantChangeTypeEx(converted.receive(), &value.get(), lcid, 0, column.type); });
        call([&] { return record->put_Value(column.definition, converted.get()); });
    }
}

bool isTrue(VARIANT_BOOL flag)
{
    return flag != VARIANT_FALSE;
}

ComPtr<sa::IPQXDataSet> convert(ado::Recordset* recordset, LCID lcid)
{
    if (recordset == nullptr) {
        raise(E_POINTER);
    }
    const platform::com::ComBstr name(recordsetName);
    const auto metaData =
        createModelObject<sa::IPQXDataSetMetaData>(CLSID_DataSetMetaData, u"DataSetMetaData", unitName);
    call([&] { return metaData->put_Name(name.get()); });
    call([&] { return metaData->put_SourceName(name.get()); });
    ComPtr<sa::IPQXDataSetFieldDefinitions> definitions;
    call([&] { return metaData->get_FieldDefinitions(definitions.put()); });
    if (!definitions) {
        raise(E_POINTER);
    }

    ComPtr<ado::Fields> fields;
    call([&] { return recordset->get_Fields(fields.put()); });
    if (!fields) {
        raise(E_POINTER);
    }
    const std::vector<Column> columns = defineColumns(fields.get(), definitions.get());

    const auto rowset = createModelObject<sa::IPQXDataSetRowset>(CLSID_DataSetRowset, u"DataSetRowset", unitName);
    LONG recordCount = 0;
    call([&] { return recordset->get_RecordCount(&recordCount); });
    // -1 lets the row store choose its batch size; a count the source does not know stays -1.
    call([&] { return rowset->Init(std::max<LONG>(recordCount, -1), -1); });
    call([&] { return rowset->put_FieldDefinitions(definitions.get()); });
    LONG batchSize = 0;
    call([&] { return rowset->get_BatchSize(&batchSize); });
    // Checked before anything else is asked of the row store: a size below 1 would divide by
    // zero or never start a batch.
    if (batchSize < 1) {
        raise(E_UNEXPECTED);
    }
    ComPtr<sa::IPQXDataSetBatches> batches;
    call([&] { return rowset->get_Batches(batches.put()); });
    if (!batches) {
        raise(E_POINTER);
    }

    VARIANT_BOOL bof = VARIANT_FALSE;
    VARIANT_BOOL eof = VARIANT_FALSE;
    call([&] { return recordset->get_BOF(&bof); });
    call([&] { return recordset->get_EOF(&eof); });
    LONG copied = 0;
    // A recordset without rows stands before and after its end at once; moving it would fail.
    if (!(isTrue(bof) && isTrue(eof))) {
        call([&] { return recordset->MoveFirst(); });
        call([&] { return recordset->get_EOF(&eof); });
        ComPtr<sa::IPQXDataSetRecords> records;
        while (!isTrue(eof)) {
            if (copied % batchSize == 0) {
                const auto batch =
                    createModelObject<sa::IPQXDataSetBatch>(CLSID_DataSetBatch, u"DataSetBatch", unitName);
                call([&] { return batch->put_FirstRow(copied); });
                call([&] { return batch->put_Size(batchSize); });
                call([&] { return batches->Add(batch.get()); });
                records = nullptr;
                call([&] { return batch->get_Records(records.put()); });
                if (!records) {
                    raise(E_POINTER);
                }
            }
            ComPtr<sa::IPQXRecord> record;
            call([&] { return records->AddNew(record.put()); });
            if (!record) {
                raise(E_POINTER);
            }
            copyRow(columns, record.get(), lcid);
            ++copied;
            call([&] { return recordset->MoveNext(); });
            call([&] { return recordset->get_EOF(&eof); });
        }
    }
    // The rows copied are the count, whatever the source said before.
    call([&] { return rowset->put_RecordCount(copied); });

    const ComPtr<sa::IPQXDataSet> dataSet = createModelObject<sa::IPQXDataSet>(CLSID_DataSet, u"DataSet", unitName);
    call([&] { return dataSet->put_MetaData(metaData.get()); });
    call([&] { return dataSet->put_Rowset(rowset.get()); });
    return dataSet;
}

}  // namespace

AdoFieldMapping MapAdoFieldType(LONG adoType, LONG definedSize) noexcept
{
    switch (adoType) {
        case ado::adSmallInt:
            return mapped(2, 2);
        case ado::adInteger:
            return mapped(4, 4);
        case ado::adSingle:
        case ado::adDouble:
        case ado::adDecimal:
        case ado::adBigInt:
        case ado::adUnsignedBigInt:
        case ado::adNumeric:
        case ado::adVarNumeric:
            return mapped(6, 8);
        case ado::adCurrency:
            return mapped(7, 8);
        case ado::adDate:
        case ado::adFileTime:
        case ado::adDBTimeStamp:
            return mapped(15, 8);
        case ado::adBSTR:
        case ado::adChar:
        case ado::adWChar:
        case ado::adVarChar:
        case ado::adLongVarChar:
        case ado::adVarWChar:
        case ado::adLongVarWChar: {
            const LONG characters = definedSize < 0 ? maxTextCharacters : std::min(definedSize, maxTextCharacters);
            return mapped(11, 2 * characters + 2);
        }
        case ado::adError:
        case ado::adUnsignedInt:
            return mapped(5, 4);
        case ado::adBoolean:
            return mapped(8, 2);
        case ado::adVariant:
        case ado::adPropVariant:
            return mapped(11, std::max(definedSize, minVariantLength));
        case ado::adTinyInt:
            return mapped(0, 1);
        case ado::adUnsignedTinyInt:
            return mapped(1, 1);
        case ado::adUnsignedSmallInt:
            return mapped(3, 2);
        case ado::adGUID:
            return mapped(11, 102);
        case ado::adDBDate:
            return mapped(9, 8);
        case ado::adDBTime:
            return mapped(10, 8);
        default:
            return AdoFieldMapping{};
    }
}

ComPtr<sa::IPQXDataSet> ConvertRecordsetToDataSet(ado::Recordset* recordset, LCID lcid)
{
    try {
        return convert(recordset, lcid);
    } catch (const std::bad_alloc&) {
        raise(E_OUTOFMEMORY);
    }
}

}  // namespace adoconvert
