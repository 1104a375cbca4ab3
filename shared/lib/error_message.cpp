// Error-message texts: the message of an id, or a fixed English text when no module holds it.
#include "shared/lib/error_message.h"

#include <string>

#include "shared/lib/res_util.h"

namespace sa_error {

void LoadErrorMessage(LANGID langId, UINT id, BSTR* out)
{
    if (out == nullptr) {
        return;
    }
    std::u16string text;
    if (_res_util::LoadResStringToBuffer(langId, id, text) == 0) {
        text = u"Unknown Error";
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace sa_error
