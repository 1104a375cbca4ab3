// CPrintOutputController: exports the report that its site serves. It keeps no report of its own:
// each Export asks the site's service provider for the report source, builds export options for
// the format (with that format's options class, left at its defaults) and has the report source
// export, handing back the byte array the report source answers with.
#pragma once

#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Site.h"
#include "shared/lib/rccontrollerutil.h"
#include "tolvark/interfaces/PrintOutputController.h"

namespace tolvark {

class CPrintOutputController final
    : public RCControllerUtil<CPrintOutputController, IPQXPrintOutputController,
                              platform::com::Events<DIID__IPQXPrintOutputControllerEvents>,
                              platform::com::ObjectWithSite> {
public:
    static constexpr CLSID clsid = CLSID_PrintOutputController;
    static constexpr std::string_view unitName = "printoutputcontroller";

    static const platform::com::DispatchTable<CPrintOutputController>& dispatchTable();

    // Without a site: E_UNEXPECTED with error information (there is no one to ask for a report).
    HRESULT Export(LONG exportFormat, LONG reserved, IPQXByteArray** byteArray) override;

private:
    friend platform::com::ClassAccess;
    CPrintOutputController() = default;
    ~CPrintOutputController() override = default;
};

}  // namespace tolvark
