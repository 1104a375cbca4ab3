// What the report-definition controller's data-definition edits share: an inner step's failure
// passed on with the place of the step that ran it, so that the error chain shows both.
#pragma once

#include <source_location>
#include <utility>

#include "shared/lib/sa_error.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark::dataedits {

template <typename Step>
auto rethrownHere(Step&& step, std::source_location where = std::source_location::current())
{
    try {
        return std::forward<Step>(step)();
    } catch (const _com_error& error) {
        sa_error::RethrowWithLocation(CReportDefController2::unitName, error, where);
    }
}

// An index clamped to a collection of count: below 0 or beyond the count means the count.
inline LONG clampedPosition(LONG index, LONG count) noexcept
{
    return index < 0 || index > count ? count : index;
}

}  // namespace tolvark::dataedits
