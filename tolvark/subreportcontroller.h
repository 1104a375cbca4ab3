// CSubreportController: lets a report client reach the subreports of the report its remote agent is
// bound to. The list of subreport names (request 251) and each subreport's database (request 252,
// by name) are read from the server on first use and kept; UpdateData drops kept databases so that
// the next read asks again. SetTableLocation finds the subreport's own table by the alias of the
// table the client names and runs a CSetSubreportTableLocationAction as a unit on the client's
// undo manager through the agent, which sends request 250 each way and lets the action copy the
// table's new name and connection information into the kept table.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/rccontrollerutil.h"
#include "tolvark/interfaces/SubreportController.h"

namespace tolvark {

class CSubreportController final : public RCControllerUtil<CSubreportController, IPQXSubreportController,
                                                           platform::com::Events<DIID__IPQXSubreportControllerEvents>> {
public:
    static constexpr CLSID clsid = CLSID_SubreportController;
    static constexpr std::string_view unitName = "subreportcontroller";

    static const platform::com::DispatchTable<CSubreportController>& dispatchTable();

    // A reply to 251 or 252 without the list or the database is E_NOINTERFACE, and nothing is kept.
    HRESULT QuerySubreportNames(sa::IPQXStrings** names) override;
    HRESULT GetSubreportDatabase(BSTR SubreportName, sa::IPQXDatabase** database) override;
    HRESULT SetTableLocation(BSTR SubreportName, sa::IPQXTable* CurTable, sa::IPQXTable* NewTable) override;
    HRESULT UpdateData(BSTR SubreportName) override;

private:
    friend platform::com::ClassAccess;
    CSubreportController() = default;
    ~CSubreportController() override = default;

    // The kept database of the subreport, read from the server by the first caller. Throws.
    platform::com::ComPtr<sa::IPQXDatabase> subreportDatabase(BSTR name);
    // The subreport's own table of currentTable's alias. Throws the rules' errors.
    platform::com::ComPtr<sa::IPQXTable> subreportTable(BSTR name, sa::IPQXTable* currentTable);
    // The reply object of the result under I; E_NOINTERFACE when it has none.
    template <typename I>
    platform::com::ComPtr<I> replyAs(IPQXResultInfo* result);

    // Guarded by the critical section.
    platform::com::ComPtr<sa::IPQXStrings> names_;
    std::map<std::u16string, platform::com::ComPtr<sa::IPQXDatabase>, std::less<>> databases_;
};

}  // namespace tolvark
