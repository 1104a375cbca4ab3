// What the parts of the cube-definition controller share: reading the cube model (its collections,
// items and names, each failing call raised at the caller's line in the controller's unit) and
// the rule that makes a default name unique.
#pragma once

#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/LocaleText.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "shared/lib/sa_error.h"

namespace tolvark::cube_def {

using platform::com::ComBstr;
using platform::com::ComPtr;
using Where = std::source_location;

inline constexpr std::string_view unit = "sacubedefcontroller";

// The messages of the controller's own errors.
inline constexpr UINT fieldNotMeasureMessage = 16932;
inline constexpr UINT measureMissingMessage = 16933;
inline constexpr UINT fieldNotLevelMessage = 16934;
inline constexpr UINT dimensionMissingMessage = 16935;
inline constexpr UINT levelMissingMessage = 16936;
inline constexpr UINT hierarchyMissingMessage = 16937;
inline constexpr UINT measureNameUsedMessage = 16938;
inline constexpr UINT levelNameUsedMessage = 16939;
inline constexpr UINT dimensionNameUsedMessage = 16940;
inline constexpr UINT badIndexMessage = 16942;
inline constexpr UINT operationNotSupportedMessage = 16945;

// The texts of default names.
inline constexpr UINT allLevelNameText = 4108;

// A getter of an object, its result raised at the caller's line when it fails.
template <typename Result, typename Object, typename Getter>
ComPtr<Result> objectOf(Object& object, Getter getter, Where where = Where::current())
{
    ComPtr<Result> result;
    sa_error::Call(
        unit, [&] { return (object.*getter)(result.put()); }, where);
    return result;
}

// A collection's item at index.
template <typename Item, typename Collection>
ComPtr<Item> itemAt(Collection& collection, LONG index, Where where = Where::current())
{
    ComPtr<Item> item;
    sa_error::Call(
        unit, [&] { return collection.get_Item(index, item.put()); }, where);
    return item;
}

template <typename Named>
ComBstr nameOf(Named& object, Where where = Where::current())
{
    ComBstr name;
    sa_error::Call(
        unit, [&] { return object.get_Name(name.receive()); }, where);
    return name;
}

inline bool equalNoCase(std::u16string_view a, std::u16string_view b)
{
    return platform::com::compareNoCase(a, b) == 0;
}

// The same object, by identity.
bool sameObject(IUnknown* a, IUnknown* b);

// base, or base followed by 1, 2 ... : the first candidate that none of the names equals without
// regard to case. Every name is checked again after each change, so a name taken further on is
// never handed out twice.
std::u16string uniqueName(std::u16string_view base, std::span<const ComBstr> names);

// What a run of additions (a default cube) knows of the cube: the names of its measures and of its
// dimensions, and each measure's summarized field (by name, as fields are told apart) with its
// operation, all folded as compareNoCase folds them. Read from the cube once and kept up to date by
// the run, so that an addition does not walk every measure or dimension again: a default cube of
// hundreds of measures would cost their square. A run uses one only while no listener is
// connected, since a listener may edit the cube between two additions.
struct CubeCatalog {
    struct Names {
        std::unordered_set<std::u16string> folded;

        bool has(std::u16string_view name) const;
        void enter(std::u16string_view name);
    };

    Names measureNames;
    Names dimensionNames;
    std::unordered_set<std::u16string> measured;

    // The key of measuring the field (the same field as fieldutil::IsSameField tells it: by its
    // name without regard to case) with the operation.
    static std::u16string measuredKey(sa::IPQXField* field, LONG operation);
};

// uniqueName among the names a catalog holds.
std::u16string uniqueName(std::u16string_view base, const CubeCatalog::Names& names);

}  // namespace tolvark::cube_def
