// The text of an error message by id, in the caller's language, for the errors Tolvark raises.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Locale.h"

namespace sa_error {

// Always stores a new BSTR (owned by the caller) in *out: "Unknown Error" when no module has the id.
void LoadErrorMessage(LANGID langId, UINT id, BSTR* out);

}  // namespace sa_error
