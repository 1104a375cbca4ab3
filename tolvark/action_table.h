// The database controller's undoable actions on tables, table links, table aliases and field
// headings. Each turns one change of the controller's local copy of the report's database into a
// unit on the client's undo manager: it fires the controller's before-change event (a veto point),
// sends its request where the action sends one itself, changes the local copy and fires the
// after-change events. Undo runs the opposite step.
//
//   action                      kind  requests (add, remove)  sends
//   CTableAction (add/remove)   2     109, 110                itself, with the client's server
//                                                             transactions suspended around it
//   CTableDirectAction          2     109, 110                nothing: local copy only (UpdateData
//                                                             sends its request itself, ResetData
//                                                             runs it through the agent)
//   CTableLinkAction            3     111, 112                through the agent that runs it
//   CModifyTableLinkAction      3     113 both ways           through the agent that runs it
//   CModifyAliasAction          2/4   201 both ways           itself, transactions suspended
//
// A remove action is its add action with the add flag cleared, so each of its mappings swaps. The
// add step of a sending table action takes the server's copy of the table from its reply: the table
// filed locally (and sent again on a redo) is the server's. A reply without a table leaves the held
// table as it is.
//
// Made only through the creators below, which give the action its controller and the controller's
// language. What the actions ask of CDatabaseController (each throws _com_error; the events fire
// with no lock of the controller held):
//
//     VetoResult fireAdding / fireRemoving / fireChanging (kind, index, element)
//     void notifyAdded / notifyRemoved / notifyChanged (kind, index, element)
//     void notifyAliasChanged(kind, index, element, BSTR oldText, BSTR newText)
//     LONG insertTable(LONG index, sa::IPQXTable*)      // -1 appends; the index used
//     void removeTableAt(LONG index)
//     ComPtr<sa::IPQXTable> tableAt(LONG index)
//     LONG insertLink(LONG index, sa::IPQXTableLink*)
//     void removeLinkAt(LONG index)
//     ComPtr<sa::IPQXTableLink> linkAt(LONG index)
//     void replaceLink(LONG index, sa::IPQXTableLink* content)  // copied into the link there
//     void ApplyAliasLocally(LONG tableIndex, BSTR newAlias)
//     void ApplyFieldHeadingLocally(sa::IPQXDatabaseField* field, BSTR heading)
//     ComPtr<IPQXResultInfo> sendOutsideTransactions(ISARequestAction* action, RequestDirection direction)
//     ControllerUtil& server()                        // whether an agent is set, before a step that sends
#pragma once

#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "shared/lib/addremoveelementactionimpl.h"
#include "shared/lib/controllerrequestactionbase.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/modifyelementactionimpl.h"
#include "shared/lib/reversiblerequestaction.h"

namespace tolvark {

class CDatabaseController;

// The element kinds the database controller's events carry first.
inline constexpr LONG databaseItemTable = 2;
inline constexpr LONG databaseItemTableLink = 3;
inline constexpr LONG databaseItemField = 4;

inline constexpr LONG addTableRequestId = 109;
inline constexpr LONG removeTableRequestId = 110;
inline constexpr LONG addTableLinkRequestId = 111;
inline constexpr LONG removeTableLinkRequestId = 112;
inline constexpr LONG modifyTableLinkRequestId = 113;
inline constexpr LONG modifyAliasRequestId = 201;
// The ModifyAliasRequest's option: what the texts rename.
inline constexpr LONG modifyAliasTableOption = 1;
inline constexpr LONG modifyAliasHeadingOption = 2;

// Adds a table at an index or removes the one at an index. SendsItself: each step sends its own
// request (outside the client's transactions) between the veto and the change of the local copy;
// otherwise only the local copy changes.
template <bool SendsItself>
class CTableActionT final : public CAddRemoveElementActionImpl<CTableActionT<SendsItself>, sa::IPQXTable,
                                                               CDatabaseController, databaseItemTable> {
public:
    static constexpr std::string_view unitName = "action_table";
    // The server finds the table to remove by its index.
    static constexpr bool removesByIndex = true;

    LONG insertElement(LONG index, sa::IPQXTable* table);
    void removeElement(LONG index);
    platform::com::ComPtr<sa::IPQXTable> getElement(LONG index);

    // The step's request (forward or reverse) sent through the controller, transactions suspended.
    void sendChange(RequestDirection direction) requires SendsItself;
    // A step that cannot reach the server fails before any event.
    void readyToSend(RequestDirection direction) requires SendsItself;

private:
    friend platform::com::ClassAccess;
    explicit CTableActionT(bool add);
    ~CTableActionT() override;
};

using CTableAction = CTableActionT<true>;
using CTableDirectAction = CTableActionT<false>;

// Adds a table link at an index or removes the one at an index; the agent sends its request.
class CTableLinkAction final : public CAddRemoveElementActionImpl<CTableLinkAction, sa::IPQXTableLink,
                                                                  CDatabaseController, databaseItemTableLink> {
public:
    static constexpr std::string_view unitName = "action_table";
    static constexpr bool removesByIndex = true;

    LONG insertElement(LONG index, sa::IPQXTableLink* link);
    void removeElement(LONG index);
    platform::com::ComPtr<sa::IPQXTableLink> getElement(LONG index);

private:
    friend platform::com::ClassAccess;
    explicit CTableLinkAction(bool add);
    ~CTableLinkAction() override;
};

// Replaces the content of the table link at an index (request 113 carrying the link put in). Its
// events carry the table-link kind, so listeners that refresh on links hear it.
class CModifyTableLinkAction final : public CModifyElementActionImpl<CModifyTableLinkAction, sa::IPQXTableLink,
                                                                     CDatabaseController, databaseItemTableLink> {
public:
    static constexpr std::string_view unitName = "action_table";

    void replaceElement(LONG index, sa::IPQXTableLink* content);
    platform::com::ComPtr<sa::IPQXTableLink> getElement(LONG index);

private:
    friend platform::com::ClassAccess;
    CModifyTableLinkAction();
    ~CModifyTableLinkAction() override;
};

// Renames a table (option 1) or changes a database field's heading (option 2): request 201 with the
// text put in and the other one, sent by the action itself outside the client's transactions. The
// table and field are the controller's local objects. A veto, a failed build or a failed send ends
// the step with its code and its error published; the local copy stays as it was.
class CModifyAliasAction final
    : public CReversibleRequestAction<
          CModifyAliasAction,
          CControllerRequestActionBase<CModifyAliasAction, CDatabaseController, databaseItemTable>> {
public:
    static constexpr std::string_view unitName = "action_table";

    HRESULT SetTableAlias(sa::IPQXTable* table, LONG tableIndex, BSTR newAlias, BSTR oldAlias);
    HRESULT SetFieldHeading(sa::IPQXTable* table, LONG tableIndex, sa::IPQXDatabaseField* field, LONG fieldIndex,
                            BSTR newHeading, BSTR oldHeading);

private:
    friend platform::com::ClassAccess;
    friend CReversibleRequestAction;
    CModifyAliasAction();
    ~CModifyAliasAction() override;

    // One step; the veto when a sink refused it (nothing changed then), else an empty result.
    platform::com::VetoResult commit(bool reverse);
    platform::com::ComPtr<ISARequest> createRequest(bool reverse);

    platform::com::ComPtr<sa::IPQXTable> table_;
    platform::com::ComPtr<sa::IPQXDatabaseField> field_;       // null for a table alias
    platform::com::ComPtr<sa::IPQXDatabaseField> fieldClone_;  // the field as its requests name it
    LONG tableIndex_ = -1;
    LONG fieldIndex_ = -1;
    platform::com::ComBstr newText_;
    platform::com::ComBstr oldText_;
};

// The creators: a new action holding controller, raising its errors in localeId (the controller's
// LocaleID). A failure to make one is raised.
platform::com::ComPtr<CTableAction> newAddTableAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CTableAction> newRemoveTableAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CTableDirectAction> newAddTableDirectAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CTableDirectAction> newRemoveTableDirectAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CTableLinkAction> newAddTableLinkAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CTableLinkAction> newRemoveTableLinkAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CModifyTableLinkAction> newModifyTableLinkAction(CDatabaseController& controller, LCID localeId);
platform::com::ComPtr<CModifyAliasAction> newModifyAliasAction(CDatabaseController& controller, LCID localeId);

extern template class CTableActionT<true>;
extern template class CTableActionT<false>;

}  // namespace tolvark
