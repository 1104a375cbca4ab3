// ipqxrecordutil: record copy and comparison over the model's record interface.
#include "shared/lib/ipqxrecordutil.h"

#include <source_location>
#include <string_view>
#include <utility>

#include "platform/com/ComVariant.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/variantutil.h"

namespace ipqxrecordutil {
namespace {

using platform::com::ComVariant;

// Copies and compares records through their interface alone, walking the values by index from
// zero. Calls to the records go through one wrapper that turns a failing result into an exception,
// so the loops carry no result checks of their own. Null arguments are raised in the same way
// before a record is touched.
constexpr std::string_view unitName = "ipqxrecordutil";

// An outgoing call to a record; a failure is raised at the caller's line.
template <typename Call>
void call(Call&& outgoing, std::source_location where = std::source_location::current())
{
    sa_error::Call(unitName, std::forward<Call>(outgoing), where);
}

void requirePointer(const void* pointer, std::source_location where = std::source_location::current())
{
    // The default argument is evaluated where this is called, so the error carries the line of the
    // check in CopyRecord or CompareRecords, not this one.
    if (pointer == nullptr) {
        sa_error::ThrowErrorId(sa_error::userDefaultLangId, E_POINTER, 0, unitName, nullptr, where);
    }
}

bool isEmptyOrNull(const VARIANT& value)
{
    return value.vt == VT_EMPTY || value.vt == VT_NULL;
}

}  // namespace

void CopyRecord(sa::IPQXRecord* source, sa::IPQXRecord* target)
{
    requirePointer(source);
    requirePointer(target);
    LONG count = 0;
    call([&] { return source->get_Count(&count); });
    // The source's count is read before this, so a source that cannot report it leaves the target
    // as it was; a failure further on leaves the target partly filled.
    call([&] { return target->Clear(); });
    call([&] { return target->put_Count(count); });
    for (LONG index = 0; index < count; ++index) {
        ComVariant value;
        call([&] { return source->get_Value(index, value.receive()); });
        call([&] { return target->put_Value(index, value.get()); });
    }
}

void CompareRecords(sa::IPQXRecord* a, sa::IPQXRecord* b, VARIANT_BOOL* equal)
{
    requirePointer(equal);
    *equal = VARIANT_TRUE;
    requirePointer(a);
    requirePointer(b);
    LONG countA = 0;
    LONG countB = 0;
    call([&] { return a->get_Count(&countA); });
    call([&] { return b->get_Count(&countB); });
    // Once the counts are known to match, countA bounds the reads from both records.
    if (countA != countB) {
        *equal = VARIANT_FALSE;
        return;
    }
    for (LONG index = 0; index < countA; ++index) {
        ComVariant valueA;
        ComVariant valueB;
        call([&] { return a->get_Value(index, valueA.receive()); });
        call([&] { return b->get_Value(index, valueB.receive()); });
        // A record leaves a value it never received empty and one read from a database null;
        // both mean "no value".
        const bool bothMissing = isEmptyOrNull(valueA.get()) && isEmptyOrNull(valueB.get());
        // Empty against null skips the comparison; empty against a number still goes to
        // VariantEqual, because only one side is missing.
        if (!bothMissing && !variantutil::VariantEqual(valueA.get(), valueB.get())) {
            *equal = VARIANT_FALSE;
            return;
        }
    }
}

}  // namespace ipqxrecordutil
