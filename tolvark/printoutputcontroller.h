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
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "tolvark/interfaces/PrintOutputController.h"

namespace tolvark {

class CPrintOutputController final
    : public Controller<CPrintOutputController, IPQXPrintOutputController,
                        platform::com::Events<DIID__IPQXPrintOutputControllerEvents>, platform::com::ObjectWithSite> {
public:
    static constexpr CLSID clsid = CLSID_PrintOutputController;
    static constexpr std::string_view unitName = "printoutputcontroller";

    static const platform::com::DispatchTable<CPrintOutputController>& dispatchTable();

    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT Advise(IUnknown* source) override;
    HRESULT Unadvise(IUnknown* source) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;
    HRESULT get_UndoManager(IUnknown** manager) override;
    HRESULT put_UndoManager(IUnknown* manager) override;
    // Without a site: E_UNEXPECTED with error information (there is no one to ask for a report).
    HRESULT Export(LONG exportFormat, LONG reserved, IPQXByteArray** byteArray) override;

private:
    friend platform::com::ClassAccess;
    CPrintOutputController() = default;
    ~CPrintOutputController() override = default;

    ControllerUtil server_{criticalSection(), unitName, LocaleID};
};

}  // namespace tolvark
