// How the data-definition items (summaries, groups, sorts, filter items) refer to the fields and
// groups they hold: compared the way the controllers compare them, by name without regard to case
// (fieldutil), and named in the items' names and texts.
#pragma once

#include <string>

#include "platform/com/Hresult.h"
#include "platform/reportserver/ModelInterfaces.h"

namespace platform::reportserver {

// fieldutil's IsSameField and IsSameGroup, with a failing call to a field, group or options
// answered as its HRESULT (and the thread's error information) instead of raised.
HRESULT sameField(sa::IPQXField* a, sa::IPQXField* b, bool& equal) noexcept;
HRESULT sameGroup(sa::IPQXGroup* a, sa::IPQXGroup* b, bool& equal) noexcept;

// The field's name; empty for no field or a field without a name.
HRESULT fieldName(sa::IPQXField* field, std::u16string& name) noexcept;
// The name of the group's condition field; empty for no group or a group without one.
HRESULT conditionFieldName(sa::IPQXGroup* group, std::u16string& name) noexcept;

// The same for a one-line text, which cannot fail: "?" for a field or group that cannot tell.
std::u16string fieldNameText(sa::IPQXField* field);
std::u16string conditionFieldNameText(sa::IPQXGroup* group);

}  // namespace platform::reportserver
