// CDatabaseController: lets a report client read and change the database part of a report on the
// server (tables, table links, aliases, field headings) as undoable changes. It keeps a local copy
// of the report's database model; each change is checked here, becomes one of the table actions
// (tolvark/action_table.h) and runs as a unit on the client's undo manager through the remote
// agent. The actions commit through the hooks below: they fire the controller's events and change
// the local copy, and the direct ones send their own request with the client's server
// transactions suspended around it.
//
// Locking: every member runs in the lock-free frame; the local copy is read and changed under the
// lock in short steps, and events fire with no lock held (a sink may run a whole cascade of
// changes of its own inside OnRemoving).
//
// The members live in one file per part: databasecontroller.cpp (the local copy, transactions,
// tables, aliases, headings, bulk filling), _links.cpp (table links and smart linking), _local.cpp
// (the hooks the actions call), _conninfo.cpp (connection informations, log-on, SQL reachability),
// _location.cpp (table locations) and _datasource.cpp (data sources from data sets and recordsets).
#pragma once

#include <initializer_list>
#include <source_location>
#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Site.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/rccontrollerutil.h"
#include "shared/lib/sabstr.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark {

// The table action of ResetData and UpdateData (tolvark/action_table.h), which changes only the
// local copy.
template <bool SendsItself>
class CTableActionT;
using CTableDirectAction = CTableActionT<false>;

class CDatabaseController final : public RCControllerUtil<CDatabaseController, IPQXDatabaseController,
                                                          platform::com::Events<DIID__IPQXDatabaseControllerEvents>,
                                                          platform::com::ObjectWithSite> {
public:
    static constexpr CLSID clsid = CLSID_DatabaseController;
    static constexpr std::string_view unitName = "databasecontroller";

    static const platform::com::DispatchTable<CDatabaseController>& dispatchTable();

    // IPQXDatabaseController (the five shared members come from RCControllerUtil).
    HRESULT get_Database(sa::IPQXDatabase** database) override;
    HRESULT put_Database(sa::IPQXDatabase* database) override;
    HRESULT BeginTransaction() override;
    HRESULT EndTransaction() override;
    HRESULT AddTable(sa::IPQXTable* Table, VARIANT RelatedTableLinks) override;
    HRESULT RemoveTable(BSTR TableAlias) override;
    HRESULT ModifyTableConnectionInfo(BSTR TableAlias, sa::IPQXConnectionInfo* NewConnectionInfo) override;
    HRESULT SetTableLocation(sa::IPQXTable* CurTable, sa::IPQXTable* NewTable) override;
    HRESULT AddTableLink(sa::IPQXTableLink* TableLink) override;
    HRESULT RemoveTableLink(sa::IPQXTableLink* TableLink) override;
    HRESULT ModifyTableLink(sa::IPQXTableLink* OldTableLink, sa::IPQXTableLink* NewTableLink) override;
    HRESULT DoSmartLinking() override;
    HRESULT CanExecuteSQL(VARIANT_BOOL* canExecute) override;
    HRESULT AddDataSource(IDispatch* DataSource) override;
    HRESULT ModifyTableAlias(sa::IPQXTable* Table, BSTR NewTableAlias) override;
    HRESULT ModifyFieldHeading(sa::IPQXField* DBField, BSTR NewFieldHeadingText) override;
    HRESULT ResetData(VARIANT_BOOL bClientOnly) override;
    HRESULT UpdateData(sa::IPQXDatabase* pDatabase, VARIANT_BOOL bClientOnly) override;
    HRESULT GetConnectionInfos(sa::IPQXPropertyBag* PromptProperties, sa::IPQXConnectionInfos** infos) override;
    HRESULT SetConnectionInfos(sa::IPQXConnectionInfos* infos) override;
    HRESULT SetDataSource(IDispatch* DataSource, BSTR OldTableAlias, BSTR NewTableAlias) override;
    HRESULT logon(BSTR UserName, BSTR Password) override;

    // ---- What the table actions call. Each throws _com_error; none holds the lock on return. ----

    // The events, fired with no lock held. kind is what changed (databaseItemTable, ...TableLink,
    // ...Field of action_table.h). The before-change ones hand back a sink's veto for the action to
    // raise.
    platform::com::VetoResult fireAdding(LONG kind, LONG index, IDispatch* element);
    platform::com::VetoResult fireRemoving(LONG kind, LONG index, IDispatch* element);
    platform::com::VetoResult fireChanging(LONG kind, LONG index, IDispatch* element);
    void notifyAdded(LONG kind, LONG index, IDispatch* element);
    void notifyRemoved(LONG kind, LONG index, IDispatch* element);
    void notifyChanged(LONG kind, LONG index, IDispatch* element);
    void notifyAliasChanged(LONG kind, LONG index, IDispatch* element, BSTR oldText, BSTR newText);

    // The local copy's collections. An insert at -1 appends and gives the index used; the element
    // is stored as it is (the actions hand in their own clones). Reads give the object itself.
    LONG insertTable(LONG index, sa::IPQXTable* table);
    void removeTableAt(LONG index);
    platform::com::ComPtr<sa::IPQXTable> tableAt(LONG index);
    LONG insertLink(LONG index, sa::IPQXTableLink* link);
    void removeLinkAt(LONG index);
    platform::com::ComPtr<sa::IPQXTableLink> linkAt(LONG index);
    // Copies content deeply into the link at index.
    void replaceLink(LONG index, sa::IPQXTableLink* content);

    // Renames the table at tableIndex: its alias, the table alias of each of its fields that
    // carries one, and in every link the end (or both ends of a self-link) that named it.
    void ApplyAliasLocally(LONG tableIndex, BSTR newAlias);
    // Sets the heading on a field of the local copy.
    void ApplyFieldHeadingLocally(sa::IPQXDatabaseField* field, BSTR heading);

    // The sends an action makes itself: its step's request (built from the action in direction)
    // with the client's server transactions suspended around it; and a ready request as it is.
    // Each hands out the result for its reply object.
    platform::com::ComPtr<IPQXResultInfo> sendOutsideTransactions(ISARequestAction* action, RequestDirection direction);
    platform::com::ComPtr<IPQXResultInfo> sendActionRequest(ISARequest* request);

    // The local table of that alias (the object itself), or null when the report has none.
    platform::com::ComPtr<sa::IPQXTable> tableByAlias(BSTR alias);

    // ---- Services of the controller to its own parts and to the controllers that contain it ----

    // Whether two connection informations are one log-on (tolvark/connectioninfomatch.h).
    static bool MatchConnectionInfo(sa::IPQXConnectionInfo* first, sa::IPQXConnectionInfo* second, bool strict);
    // A data source as the server's data set: a data set as it is, a recordset converted in the
    // controller's LocaleID; anything else is refused (E_INVALIDARG, 17084). Throws _com_error.
    platform::com::ComPtr<sa::IPQXDataSet> ConvertDataSource(IDispatch* dataSource);

private:
    friend platform::com::ClassAccess;
    CDatabaseController() = default;
    ~CDatabaseController() override = default;

    // The local copy. With create, an empty one is made first when there is none; otherwise null
    // stands for none, which every read below takes as an empty copy.
    platform::com::ComPtr<sa::IPQXDatabase> database(bool create = false);
    // Its collections; null when there is no local copy (and create is false).
    platform::com::ComPtr<sa::IPQXTables> tables(bool create = false);
    platform::com::ComPtr<sa::IPQXTableLinks> links(bool create = false);
    LONG tableCount();
    LONG linkCount();
    // The index of the table of that alias (the collection's own find); -1 when absent.
    LONG findTable(BSTR alias);
    // The index of the link between the two aliases (the collection's own find); -1 when absent.
    LONG findLink(BSTR sourceAlias, BSTR targetAlias);

    // Raises a rule of the controller: hr with message messageId, its inserts filled in.
    [[noreturn]] void fail(HRESULT hr, UINT messageId, std::initializer_list<SABstr> inserts = {},
                           std::source_location where = std::source_location::current());

    // The members' bodies, for the members that call one another; each throws _com_error.
    void addTable(sa::IPQXTable* table, const VARIANT& relatedLinks);
    void removeTable(BSTR alias);
    void addTableLink(sa::IPQXTableLink* link);
    void removeTableLink(sa::IPQXTableLink* link);
    void modifyTableLink(sa::IPQXTableLink* oldLink, sa::IPQXTableLink* newLink);
    void validateLink(sa::IPQXTableLink* link);
    void doSmartLinking();
    void resetData(bool clientOnly);
    void updateData(sa::IPQXDatabase* source, bool clientOnly);
    void commitAndSend(CTableDirectAction& action, bool clientOnly);

    // Connection informations (_conninfo.cpp). The host-service flag is read anew each time; a
    // failure to read it counts as clear.
    bool hostFlag();
    platform::com::ComPtr<sa::IPQXConnectionInfos> getConnectionInfos(sa::IPQXPropertyBag* promptProperties);
    void setConnectionInfos(sa::IPQXConnectionInfos* infos);
    void modifyTableConnectionInfo(BSTR alias, sa::IPQXConnectionInfo* newInfo);
    void logOn(BSTR userName, BSTR password);
    bool canExecuteSQL();
    // The server's log-ons, fetched once (request 212) and kept; null until then.
    platform::com::ComPtr<sa::IPQXConnectionInfos> serverLogons();

    // Table locations (_location.cpp).
    void setTableLocation(sa::IPQXTable* currentTable, sa::IPQXTable* newTable);

    // Data sources (_datasource.cpp).
    void addDataSource(IDispatch* dataSource);
    void setDataSource(IDispatch* dataSource, BSTR oldAlias, BSTR newAlias);

    platform::com::ComPtr<sa::IPQXDatabase> database_;             // guarded by the critical section
    platform::com::ComPtr<sa::IPQXConnectionInfos> serverLogons_;  // guarded by the critical section
};

}  // namespace tolvark
