// The report server's model objects as the controllers use them: made by class id (the one way
// every controller and converter makes one, so a failure always names what could not be made, in
// the caller's unit and at the caller's line), and their collections counted.
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

// The model's classes, like the request classes, may live in any kind of server.
inline constexpr DWORD modelClassContext = 0x17;

// Makes an object of class clsid under iid into *object. A failure, or a class that yields no object
// under iid, is raised in unit at `where` as "<system text> - <className>", chained to the error
// information the creation left; *object is then null.
void createModelObjectAs(REFCLSID clsid, REFIID iid, void** object, std::u16string_view className,
                         std::string_view unit, const std::source_location& where);

// A new object of class clsid under I (see createModelObjectAs).
template <typename I>
platform::com::ComPtr<I> createModelObject(REFCLSID clsid, std::u16string_view className, std::string_view unit,
                                           const std::source_location& where = std::source_location::current())
{
    platform::com::ComPtr<I> made;
    createModelObjectAs(clsid, platform::com::iidOf<I>(), made.putVoid(), className, unit, where);
    return made;
}

// A collection's count, 0 for none. A failing count is raised in unit at the caller's line, chained
// to what the collection left.
template <typename Collection>
LONG countOf(Collection* collection, std::string_view unit,
             const std::source_location& where = std::source_location::current())
{
    LONG count = 0;
    if (collection != nullptr) {
        sa_error::Call(
            unit, [&] { return collection->get_Count(&count); }, where);
    }
    return count;
}
template <typename Collection>
LONG countOf(const platform::com::ComPtr<Collection>& collection, std::string_view unit,
             const std::source_location& where = std::source_location::current())
{
    return countOf(collection.get(), unit, where);
}

}  // namespace tolvark
