// The undoable actions that change where and how a report reaches its data:
//
//   action                     request  what changes                          events (kind, index)
//   CSetTableConnInfoAction    152      one table's connection information    1, -1, the table
//   CUpdateConnInfoAction      152      one connection information of the     1, -1, that information
//                                       report (a server log-on), or none
//   CSetTableLocationAction    250      where a table of the report points:   2, -1, the local table
//                                       its name and connection information
//   CSetSubreportTableLocationAction
//                              250      the same for a subreport's table      none
//
// The two connection-information actions are submitted to the agent, which sends their request;
// their commit fires OnChanging (a veto point), changes the object and fires OnChanged. Every
// connection information they hold is their own deep clone, taken when the target is set, so that
// a later edit of the caller's object changes neither the request nor what undo puts back.
//
// The table-location action sends its request itself (forward: current -> new; reverse: swapped)
// between the veto and the change of the local table, and copies the reply's table (or the table
// the step points at) into the local one. CSetTableLocationActionBase holds what every
// table-location action shares, over the controller type: the report name (empty for the main
// report), the current table as given, deep clones of both tables taken at set-up (the current table
// is usually the controller's own local object, which the step itself changes) and the request
// build. A subreport's table-location action derives from it and adds only its commit: the agent
// sends its request, and the step copies the name and connection information of the new clone
// (forward) or the current clone (reverse) into the subreport's table it was given, with no event:
// the subreport controller has none.
#pragma once

#include <string_view>
#include <utility>

#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/baserequestaction.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/reversiblerequestaction.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

class CDatabaseController;
class CSubreportController;

// The element kind of a connection information in the database controller's events.
inline constexpr LONG databaseItemConnInfo = 1;

inline constexpr LONG connectionInfoRequestId = 152;
inline constexpr LONG tableLocationRequestId = 250;

// Sets one table's connection information. The table is the controller's local object (held); the
// new and the old connection information are deep clones. Undo puts the old one back, or none
// when the table had none.
class CSetTableConnInfoAction final
    : public CReversibleRequestAction<CSetTableConnInfoAction,
                                      CBaseRequestAction<CSetTableConnInfoAction, CDatabaseController>> {
public:
    static constexpr std::string_view unitName = "action_settableconninfo";

    // Both required (E_POINTER).
    HRESULT SetTarget(sa::IPQXTable* table, sa::IPQXConnectionInfo* newInfo);

    // ISARequestAction: a veto is handed back as the sink's code with its error published.
private:
    friend platform::com::ClassAccess;
    friend CReversibleRequestAction;
    CSetTableConnInfoAction();
    ~CSetTableConnInfoAction() override;

    platform::com::VetoResult commit(bool reverse);
    platform::com::ComPtr<ISARequest> createRequest(bool reverse);

    platform::com::ComPtr<sa::IPQXTable> table_;
    platform::com::ComPtr<sa::IPQXConnectionInfo> new_;
    platform::com::ComPtr<sa::IPQXConnectionInfo> old_;  // null when the table had none
};

// Updates one connection information of the report (an entry of the server's log-ons), or, with no
// target, only tells the server of the new one. The target is the report's object (held); new and
// old are deep clones.
class CUpdateConnInfoAction final
    : public CReversibleRequestAction<CUpdateConnInfoAction,
                                      CBaseRequestAction<CUpdateConnInfoAction, CDatabaseController>> {
public:
    static constexpr std::string_view unitName = "action_settableconninfo";

    // current may be null; newInfo is required (E_POINTER).
    HRESULT SetTarget(sa::IPQXConnectionInfo* current, sa::IPQXConnectionInfo* newInfo);

private:
    friend platform::com::ClassAccess;
    friend CReversibleRequestAction;
    CUpdateConnInfoAction();
    ~CUpdateConnInfoAction() override;

    platform::com::VetoResult commit(bool reverse);
    platform::com::ComPtr<ISARequest> createRequest(bool reverse);

    platform::com::ComPtr<sa::IPQXConnectionInfo> target_;  // null: the server's alone
    platform::com::ComPtr<sa::IPQXConnectionInfo> new_;
    platform::com::ComPtr<sa::IPQXConnectionInfo> old_;
};

// What every table-location action shares; Controller is the controller the action changes,
// Derived the concrete action (it supplies the step, commit(reverse)).
template <typename Derived, typename Controller>
class CSetTableLocationActionBase : public CReversibleRequestAction<Derived, CBaseRequestAction<Derived, Controller>> {
public:
    static constexpr std::string_view unitName = "action_settableconninfo";

    // Both tables required (E_POINTER). Keeps the report name, the current table as given, and
    // deep clones of both tables.
    HRESULT SetParameters(BSTR reportName, sa::IPQXTable* currentTable, sa::IPQXTable* newTable);

    // Request 250: a GenericRequest whose PropertyBag holds "ReportName", "CurrentTable" and
    // "NewTable" (the two tables swapped in reverse).
    platform::com::ComPtr<ISARequest> createRequest(bool reverse);

protected:
    CSetTableLocationActionBase() = default;
    ~CSetTableLocationActionBase() override = default;
    // The table a step makes the target look like: the new clone forward, the current clone back.
    platform::com::ComPtr<sa::IPQXTable> stepTable(bool reverse) const { return reverse ? currentClone_ : newClone_; }
    // Makes target point where source does: source's name, then its connection information copied
    // deeply into target's (a clone of it when target has none). Going forward a source without one
    // leaves target's as it is; going back it means target had none before the change, so the one
    // the change brought goes again.
    void copyLocation(sa::IPQXTable* source, sa::IPQXTable* target, bool reverse);

    platform::com::ComBstr reportName_;
    platform::com::ComPtr<sa::IPQXTable> currentTable_;  // as given: a subreport's action changes it
    platform::com::ComPtr<sa::IPQXTable> currentClone_;
    platform::com::ComPtr<sa::IPQXTable> newClone_;
};

// Points a table of the report at another table (request 250, sent by the action itself with the
// client's server transactions suspended). The local table is found by the current table's alias
// each step; E_INVALIDARG when the report no longer has it.
class CSetTableLocationAction final : public CSetTableLocationActionBase<CSetTableLocationAction, CDatabaseController> {
private:
    friend platform::com::ClassAccess;
    friend CReversibleRequestAction;
    CSetTableLocationAction();
    ~CSetTableLocationAction() override;

    platform::com::VetoResult commit(bool reverse);
};

// Points a subreport's table at another table. The current table given to SetParameters is the
// subreport's own table, which each step changes; the agent sends request 250 with "ReportName" =
// the subreport's name.
class CSetSubreportTableLocationAction final
    : public CSetTableLocationActionBase<CSetSubreportTableLocationAction, CSubreportController> {
private:
    friend platform::com::ClassAccess;
    friend CReversibleRequestAction;
    CSetSubreportTableLocationAction();
    ~CSetSubreportTableLocationAction() override;

    platform::com::VetoResult commit(bool reverse);
};

// The creators: a new action holding controller, raising its errors in localeId (the controller's
// LocaleID). A failure to make one is raised.
platform::com::ComPtr<CSetTableConnInfoAction> newSetTableConnInfoAction(CDatabaseController& controller,
                                                                         LCID localeId);
platform::com::ComPtr<CUpdateConnInfoAction> newUpdateConnInfoAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CSetTableLocationAction> newSetTableLocationAction(CDatabaseController& controller,
                                                                         LCID localeId);

// ---- CSetTableLocationActionBase: the template members ----

template <typename Derived, typename Controller>
HRESULT CSetTableLocationActionBase<Derived, Controller>::SetParameters(BSTR reportName, sa::IPQXTable* currentTable,
                                                                        sa::IPQXTable* newTable)
{
    if (HRESULT hr = this->checkPointer(currentTable); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = this->checkPointer(newTable); FAILED(hr)) {
        return hr;
    }
    return this->frame([&] {
        // Clones taken now: the current table is usually the controller's own object, which the
        // step itself changes, so only a clone still says where the table pointed before.
        platform::com::ComPtr<sa::IPQXTable> currentClone = deepClone(currentTable, this->unit());
        platform::com::ComPtr<sa::IPQXTable> newClone = deepClone(newTable, this->unit());
        if (!currentClone || !newClone) {
            sa_error::ThrowErrorText(this->langId(), E_UNEXPECTED, nullptr, this->unit());
        }
        reportName_ = platform::com::ComBstr(reportName);
        currentTable_ = platform::com::ComPtr<sa::IPQXTable>(currentTable);
        currentClone_ = std::move(currentClone);
        newClone_ = std::move(newClone);
        return S_OK;
    });
}

template <typename Derived, typename Controller>
void CSetTableLocationActionBase<Derived, Controller>::copyLocation(sa::IPQXTable* source, sa::IPQXTable* target,
                                                                    bool reverse)
{
    platform::com::ComBstr name;
    this->call([&] { return source->get_Name(name.receive()); });
    platform::com::ComPtr<sa::IPQXConnectionInfo> from;
    this->call([&] { return source->get_ConnectionInfo(from.put()); });
    const platform::com::ComPtr<sa::IPQXConnectionInfo> fresh = deepClone(from.get(), this->unit());
    this->call([&] { return target->put_Name(name.get()); });
    if (from) {
        platform::com::ComPtr<sa::IPQXConnectionInfo> to;
        this->call([&] { return target->get_ConnectionInfo(to.put()); });
        if (to) {
            this->call([&] { return from->CopyTo(to.get(), VARIANT_TRUE); });
        } else {
            this->call([&] { return target->put_ConnectionInfo(fresh.get()); });
        }
    } else if (reverse) {
        this->call([&] { return target->put_ConnectionInfo(nullptr); });
    }
}

template <typename Derived, typename Controller>
platform::com::ComPtr<ISARequest> CSetTableLocationActionBase<Derived, Controller>::createRequest(bool reverse)
{
    if (!currentClone_ || !newClone_) {
        // Never given its tables: there is no location to send.
        sa_error::ThrowErrorText(this->langId(), E_UNEXPECTED, nullptr, this->unit());
    }
    const auto bag = createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", this->unit());
    const auto put = [&](const char16_t* name, const platform::com::ComVariant& value) {
        const platform::com::ComBstr key(name);
        this->set([&] { return bag->put_Value(key.get(), value.get()); });
    };
    put(u"ReportName", platform::com::ComVariant(reportName_.view()));
    put(u"CurrentTable", platform::com::ComVariant(reverse ? newClone_.get() : currentClone_.get()));
    put(u"NewTable", platform::com::ComVariant(reverse ? currentClone_.get() : newClone_.get()));

    const auto request = createModelObject<ISAGenericRequest>(CLSID_GenericRequest, u"GenericRequest", this->unit());
    this->set([&] { return request->put_RequestCommandId(tableLocationRequestId); });
    this->set([&] { return request->put_PropertyBag(bag.get()); });
    return platform::com::ComPtr<ISARequest>(request.get());
}

}  // namespace tolvark
