// Name lookups of a report definition.
#include "platform/reportrt/Definition.h"

#include <algorithm>

namespace platform::reportrt {

QString Definition::slotName(int slot) const
{
    // Slots count the query's fields first, then the computed ones: with 3 query fields, slot 4 is
    // computed[1]. The slot must be valid, as neither index is checked.
    if (slot < queryFields.size())
        return queryFields[slot];
    return computed[static_cast<size_t>(slot - queryFields.size())].name;
}

int Definition::slotOf(const QString& name) const
{
    const QString n = name.trimmed();
    for (qsizetype i = 0; i < queryFields.size(); ++i)
        if (queryFields[i].compare(n, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    // A computed field's slot is offset by the number of query fields, the reverse of slotName.
    for (size_t i = 0; i < computed.size(); ++i)
        if (computed[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return static_cast<int>(queryFields.size() + i);
    return -1;
}

bool Definition::declares(int position) const
{
    // The binary search relies on parameters being in ascending order.
    return std::binary_search(parameters.begin(), parameters.end(), position);
}

QSizeF Definition::pageSizeMm() const
{
    // The page size is held upright, so A4 landscape turns 210 x 297 into 297 x 210.
    const QSizeF portrait = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

}  // namespace platform::reportrt
