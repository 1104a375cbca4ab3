// What the rowset and search benchmarks both need: a metadata of named whole-number fields, made
// through the registry as a client makes it.
#pragma once

#include <initializer_list>

#include "bench/BenchSupport.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

namespace bench {

inline platform::com::ComPtr<sa::IPQXRowsetMetaData> metaDataOf(std::initializer_list<const char16_t*> names)
{
    const auto metaData = createByClsid<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData, "a metadata");
    platform::com::ComPtr<sa::IPQXFields> fields;
    check(metaData->get_Fields(fields.put()), "the metadata has no fields");
    for (const char16_t* name : names) {
        const auto field = createByClsid<sa::IPQXModelField>(CLSID_Field, "a field");
        check(field->put_Name(platform::com::ComBstr(name).get()), "a field cannot be named");
        check(field->put_ValueKind(3), "a field cannot take its kind");
        check(fields->Add(field.get()), "a field cannot be added");
    }
    return metaData;
}

}  // namespace bench
