// The database controller's table locations: pointing a table of the report at another table.
#include "tolvark/databasecontroller.h"

#include "platform/com/ComBstr.h"
#include "shared/lib/submitaction.h"
#include "tolvark/action_settableconninfo.h"
#include "tolvark/databasecontroller_parts.h"

namespace tolvark {

using namespace database_parts;
using platform::com::ComBstr;
using platform::com::ComPtr;

HRESULT CDatabaseController::SetTableLocation(sa::IPQXTable* CurTable, sa::IPQXTable* NewTable)
{
    // Null is turned away before the frame, so setTableLocation can use both pointers without
    // testing them.
    if (HRESULT hr = checkPointer(CurTable); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(NewTable); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        setTableLocation(CurTable, NewTable);
        return S_OK;
    });
}

// Checks what can be checked locally before an action is made. The current table counts only by
// its alias, which must be one findTable knows; the new table only has to have a name.
void CDatabaseController::setTableLocation(sa::IPQXTable* currentTable, sa::IPQXTable* newTable)
{
    ComBstr alias;
    call([&] { return currentTable->get_Alias(alias.receive()); });
    // Tested before the lookup so that an empty alias gets its own message and not the one for a
    // table not found.
    if (alias.view().empty()) {
        fail(qxErrInvalidTableAlias, aliasEmptyMessage);
    }
    if (findTable(alias.get()) < 0) {
        fail(qxErrTableNotFound, tableNotFoundMessage, {SABstr(alias.view())});
    }
    ComBstr name;
    call([&] { return newTable->get_Name(name.receive()); });
    if (name.view().empty()) {
        fail(qxErrInvalidTable, tableNameMissingMessage);
    }
    // The main report's own tables: its location record names no report.
    const ComPtr<CSetTableLocationAction> action = newSetTableLocationAction(*this, locked([&] { return LocaleID; }));
    call([&] { return action->SetParameters(nullptr, currentTable, newTable); });
    // Submitted with direct set to true, unlike the link changes, which pass false.
    submit(unitOf(action), SubmitOptions{.direct = true});
}

}  // namespace tolvark
