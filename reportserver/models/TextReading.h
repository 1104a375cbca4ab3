// How the database stand-ins read a text property of another object and compare names: a text
// read through its getter into a string (the BSTR freed on every path), and names compared
// without regard to case under the neutral locale, so "ID" matches "id" whatever the user's
// language.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/Hresult.h"
#include "platform/com/Locale.h"
#include "platform/com/LocaleText.h"

namespace platform::reportserver {

template <typename Object, typename Interface>
HRESULT readTextOf(Object* object, HRESULT (Interface::*get)(BSTR*), std::u16string& text)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    BSTR read = nullptr;
    const HRESULT hr = (static_cast<Interface*>(object)->*get)(&read);
    if (SUCCEEDED(hr)) {
        text.assign(com::bstrView(read));
    }
    SysFreeString(read);
    return hr;
}

inline bool sameNameNoCase(std::u16string_view a, std::u16string_view b)
{
    return com::compareNoCase(a, b, LOCALE_NEUTRAL) == 0;
}

}  // namespace platform::reportserver
