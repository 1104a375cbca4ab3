// CustomFunctions: a report's custom-function collection as a stand-in, with the look-up by name
// that a controller resolves a function's name through.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "reportserver/models/ModelCollection.h"

namespace platform::reportserver {

// Functions compare themselves; a function is described by its Description, as its Text is the
// body.
struct CustomFunctionItems {
    using Item = sa::IPQXCustomFunction;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text);
};

class CustomFunctions final : public ModelCollection<CustomFunctions, sa::IPQXCustomFunctions, CustomFunctionItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CustomFunctions, "CustomFunctions Class", "ReportServer.CustomFunctions", {}, "Both", {}, {}};

    static const com::DispatchTable<CustomFunctions>& dispatchTable();

    HRESULT FindByName(BSTR name, LONG* index) override;

private:
    friend com::ClassAccess;
    CustomFunctions() = default;
    ~CustomFunctions() override = default;
};

}  // namespace platform::reportserver
