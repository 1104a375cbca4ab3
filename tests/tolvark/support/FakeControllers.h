// Stand-ins for the controllers a report source is handed (database, data definition with its
// parameter-field and record-filter sub-controllers, rowset), for the tests of the report source
// and of what stands on it. Each interface has a base answering E_NOTIMPL for every member (so a
// test overrides only what it needs, and a member the interface gains later needs one line
// here); the recording fakes on those bases log every call they take, with its arguments, in one
// log they may share, answer what a test sets up and fail the calls a test picks.
//
//     FakeControllers fakes = FakeControllers::make();          // one shared log, sub-controllers wired
//     fakes.database->setHasDatabase(true);
//     fakes.dataDef->setDataDefinition(definition);              // a DataDefinition made by CLSID
//     fakes.log->failAt("SetCurrentValues", 2, E_INVALIDARG);     // the second call from now fails
//     source->put_DataDefController(fakes.dataDef.get());
//     ... exercise the report source ...
//     EXPECT_EQ(fakes.log->logText(), "DataDefinition() | SetCurrentValues(, Region, 1; 2)");
//
// A failing call sets error information whose description is "<Member> failed (<hr>)", so a test
// can tell which failure a caller published; a call that succeeds clears the thread's error
// information, so a caller that reads it too late finds nothing. A hook set for a member runs on
// each of its calls after it is logged, with no lock of the fakes held (to call back into the
// caller, from this thread or another). Built into the library tolvark_fake_controllers
// (tests/tolvark/support); a test program links it.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Hresult.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark::test {

using platform::com::ComPtr;

// One call a fake took.
struct ControllerCall {
    std::string member;                  // "SetCurrentValues"
    std::vector<std::string> arguments;  // each as describeArgument gives it
    ComPtr<IUnknown> object;             // the call's object argument, held as given (or empty)
    HRESULT hr = S_OK;                   // what the call answered

    // "SetCurrentValues(Sub, Region, 1; 2)", "Refresh()".
    std::string text() const;
};

// The calls of one or more fakes, in the order taken, and the failures a test has set up. Every
// operation may be called from any thread.
class ControllerLog {
public:
    // The n-th call of the member from now on (1 for the next) fails with hr.
    void failAt(std::string_view member, int n, HRESULT hr);
    // Every call of the member from now on fails with hr.
    void failAlways(std::string_view member, HRESULT hr);
    void clearFailures();
    // Runs hook on every call of the member from now on, after the call is logged and before it
    // answers, outside the log's lock. Hooks of one member run in the order set.
    void onCall(std::string_view member, std::function<void(const ControllerCall&)> hook);
    void clearHooks();

    std::vector<ControllerCall> calls() const;
    // The calls of one member, in order.
    std::vector<ControllerCall> callsOf(std::string_view member) const;
    // The call texts joined by " | "; "" for none.
    std::string logText() const;
    void clear();

    // For the fakes: logs the call and returns what it answers (S_OK, or the failure set up for
    // it, with its error information set).
    HRESULT record(std::string member, std::vector<std::string> arguments, IUnknown* object = nullptr);

private:
    struct Failure {
        int remaining = 0;  // calls to let pass first; -1 for every call
        HRESULT hr = S_OK;
    };
    mutable std::mutex mutex_;
    std::vector<ControllerCall> calls_;
    std::multimap<std::string, Failure, std::less<>> failures_;
    std::multimap<std::string, std::shared_ptr<const std::function<void(const ControllerCall&)>>, std::less<>> hooks_;
};

// How a fake writes an argument: a text as it is ("null" for a null BSTR), a property bag as
// "{Name:I4=1,Other:BSTR=text}", a filter as its formula text, an object with a Text property as
// that text, any other object as "<object>", a null object as "null".
std::string describeArgument(BSTR text);
std::string describeArgument(IUnknown* object);

// ---- Bases: every member answers E_NOTIMPL ----

template <typename Derived>
class DatabaseControllerBase : public platform::com::ComClass<Derived, IPQXDatabaseController> {
public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        namespace com = platform::com;
        namespace id = tolvark::dispid::database_controller;
        static const com::DispatchTable<Derived> table{
            com::property(u"Database", id::Database, &IPQXDatabaseController::get_Database),
            com::method(u"GetConnectionInfos", id::GetConnectionInfos, &IPQXDatabaseController::GetConnectionInfos,
                        com::defaults<nullptr>),
            com::method(u"SetConnectionInfos", id::SetConnectionInfos, &IPQXDatabaseController::SetConnectionInfos),
        };
        return table;
    }

    HRESULT get_RemoteAgent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_RemoteAgent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Database(sa::IPQXDatabase**) override { return E_NOTIMPL; }
    HRESULT put_Database(sa::IPQXDatabase*) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_LocaleID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_LocaleID(LONG) override { return E_NOTIMPL; }
    HRESULT get_UndoManager(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_UndoManager(IUnknown*) override { return E_NOTIMPL; }
    HRESULT BeginTransaction() override { return E_NOTIMPL; }
    HRESULT EndTransaction() override { return E_NOTIMPL; }
    HRESULT AddTable(sa::IPQXTable*, VARIANT) override { return E_NOTIMPL; }
    HRESULT RemoveTable(BSTR) override { return E_NOTIMPL; }
    HRESULT ModifyTableConnectionInfo(BSTR, sa::IPQXConnectionInfo*) override { return E_NOTIMPL; }
    HRESULT SetTableLocation(sa::IPQXTable*, sa::IPQXTable*) override { return E_NOTIMPL; }
    HRESULT AddTableLink(sa::IPQXTableLink*) override { return E_NOTIMPL; }
    HRESULT RemoveTableLink(sa::IPQXTableLink*) override { return E_NOTIMPL; }
    HRESULT ModifyTableLink(sa::IPQXTableLink*, sa::IPQXTableLink*) override { return E_NOTIMPL; }
    HRESULT DoSmartLinking() override { return E_NOTIMPL; }
    HRESULT CanExecuteSQL(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT AddDataSource(IDispatch*) override { return E_NOTIMPL; }
    HRESULT ModifyTableAlias(sa::IPQXTable*, BSTR) override { return E_NOTIMPL; }
    HRESULT ModifyFieldHeading(sa::IPQXField*, BSTR) override { return E_NOTIMPL; }
    HRESULT ResetData(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT UpdateData(sa::IPQXDatabase*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetConnectionInfos(sa::IPQXPropertyBag*, sa::IPQXConnectionInfos**) override { return E_NOTIMPL; }
    HRESULT SetConnectionInfos(sa::IPQXConnectionInfos*) override { return E_NOTIMPL; }
    HRESULT SetDataSource(IDispatch*, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT logon(BSTR, BSTR) override { return E_NOTIMPL; }

protected:
    DatabaseControllerBase() = default;
    ~DatabaseControllerBase() override = default;
};

template <typename Derived>
class DataDefControllerBase : public platform::com::ComClass<Derived, IPQXDataDefController> {
public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        namespace com = platform::com;
        namespace id = tolvark::dispid::datadef_controller;
        static const com::DispatchTable<Derived> table{
            com::property(u"DataDefinition", id::DataDefinition, &IPQXDataDefController::get_DataDefinition),
            com::property(u"ParameterFieldController", id::ParameterFieldController,
                          &IPQXDataDefController::get_ParameterFieldController),
            com::property(u"RecordFilterController", id::RecordFilterController,
                          &IPQXDataDefController::get_RecordFilterController),
        };
        return table;
    }

    HRESULT get_DataDefinition(sa::IPQXDataDefinition**) override { return E_NOTIMPL; }
    HRESULT get_ParameterFieldController(IPQXParameterFieldController**) override { return E_NOTIMPL; }
    HRESULT get_RecordFilterController(IPQXFilterController**) override { return E_NOTIMPL; }
    // The rest of the interface, which no report source calls.
    HRESULT get_RemoteAgent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_RemoteAgent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT put_DataDefinition(sa::IPQXDataDefinition*) override { return E_NOTIMPL; }
    HRESULT get_Database(sa::IPQXDatabase**) override { return E_NOTIMPL; }
    HRESULT put_Database(sa::IPQXDatabase*) override { return E_NOTIMPL; }
    HRESULT get_LocaleID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_LocaleID(LONG) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT BeginTransaction() override { return E_NOTIMPL; }
    HRESULT EndTransaction() override { return E_NOTIMPL; }
    HRESULT get_UndoManager(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_UndoManager(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ResultFieldController(IPQXResultFieldController**) override { return E_NOTIMPL; }
    HRESULT get_SummaryFieldController(IPQXSummaryFieldController**) override { return E_NOTIMPL; }
    HRESULT get_GroupController(IPQXGroupController**) override { return E_NOTIMPL; }
    HRESULT get_SortController(IPQXSortController**) override { return E_NOTIMPL; }
    HRESULT get_FormulaFieldController(IPQXFormulaFieldController**) override { return E_NOTIMPL; }
    HRESULT get_GroupFilterController(IPQXFilterController**) override { return E_NOTIMPL; }
    HRESULT ResetData(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT UpdateData(sa::IPQXDataDefinition*, VARIANT_BOOL) override { return E_NOTIMPL; }

protected:
    DataDefControllerBase() = default;
    ~DataDefControllerBase() override = default;
};

template <typename Derived>
class ParameterFieldControllerBase : public platform::com::ComClass<Derived, IPQXParameterFieldController> {
public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        namespace com = platform::com;
        namespace id = tolvark::dispid::parameter_field_controller;
        static const com::DispatchTable<Derived> table{
            com::method(u"GetPromptParameterFields", id::GetPromptParameterFields,
                        &IPQXParameterFieldController::GetPromptParameterFields, com::defaults<nullptr>),
            com::method(u"SetCurrentValues", id::SetCurrentValues, &IPQXParameterFieldController::SetCurrentValues),
        };
        return table;
    }

    HRESULT Add(sa::IPQXParameterField*, LONG*) override { return E_NOTIMPL; }
    HRESULT Remove(VARIANT) override { return E_NOTIMPL; }
    HRESULT Modify(VARIANT, sa::IPQXParameterField*) override { return E_NOTIMPL; }
    HRESULT IsValidType(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetPromptParameterFields(sa::IPQXPropertyBag*, sa::IPQXFields**) override { return E_NOTIMPL; }
    HRESULT SetCurrentValues(BSTR, BSTR, sa::IPQXValues*) override { return E_NOTIMPL; }

protected:
    ParameterFieldControllerBase() = default;
    ~ParameterFieldControllerBase() override = default;
};

template <typename Derived>
class FilterControllerBase : public platform::com::ComClass<Derived, IPQXFilterController> {
public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        namespace com = platform::com;
        static const com::DispatchTable<Derived> table{
            com::method(u"Modify", tolvark::dispid::filter_controller::Modify, &IPQXFilterController::Modify),
        };
        return table;
    }

    HRESULT AddItem(LONG, sa::IPQXFilterItem*, LONG*) override { return E_NOTIMPL; }
    HRESULT RemoveItem(LONG) override { return E_NOTIMPL; }
    HRESULT RemoveItemEx(LONG, VARIANT_BOOL, LONG*) override { return E_NOTIMPL; }
    HRESULT MoveItem(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT ModifyItem(LONG, sa::IPQXFilterItem*) override { return E_NOTIMPL; }
    HRESULT Modify(sa::IPQXFilter*) override { return E_NOTIMPL; }
    HRESULT CanFilterOn(sa::IPQXField*, VARIANT_BOOL*) override { return E_NOTIMPL; }

protected:
    FilterControllerBase() = default;
    ~FilterControllerBase() override = default;
};

template <typename Derived>
class RowsetControllerBase : public platform::com::ComClass<Derived, IPQXRowsetController,
                                                            platform::com::Events<DIID__IPQXRowsetControllerEvents>> {
public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        namespace com = platform::com;
        namespace id = tolvark::dispid::rowset_controller;
        using I = IPQXRowsetController;
        static const com::DispatchTable<Derived> table{
            com::method(u"GetRowset", id::GetRowset, &I::GetRowset),
            com::method(u"FetchRowsetBatchByRowN", id::FetchRowsetBatchByRowN, &I::FetchRowsetBatchByRowN),
            com::method(u"FindRowNByRecordKey", id::FindRowNByRecordKey, &I::FindRowNByRecordKey),
            com::method(u"GetSubTotallerNodes", id::GetSubTotallerNodes, &I::GetSubTotallerNodes),
            com::method(u"GetTotallerNode", id::GetTotallerNode, &I::GetTotallerNode),
            com::method(u"SetRowsetDirty", id::SetRowsetDirty, &I::SetRowsetDirty),
            com::method(u"SetTotallerDirty", id::SetTotallerDirty, &I::SetTotallerDirty),
            com::method(u"ClearClientCaches", id::ClearClientCaches, &I::ClearClientCaches),
            com::method(u"Refresh", id::Refresh, &I::Refresh),
            com::method(u"GetGroupPathDisplayText", id::GetGroupPathDisplayText, &I::GetGroupPathDisplayText),
            com::method(u"GetSQLStatement", id::GetSQLStatement, &I::GetSQLStatement),
            com::method(u"BrowseFieldValues", id::BrowseFieldValues, &I::BrowseFieldValues),
            com::method(u"BrowseTableValues", id::BrowseTableValues, &I::BrowseTableValues),
            com::method(u"GetSearchResult", id::GetSearchResult, &I::GetSearchResult),
            com::method(u"CanBrowseField", id::CanBrowseField, &I::CanBrowseField),
            com::method(u"SaveToXML", id::SaveToXML, &I::SaveToXML),
            com::property(u"RemoteAgent", id::RemoteAgent, &I::get_RemoteAgent, &I::put_RemoteAgent),
            com::method(u"Advise", id::Advise, &I::Advise),
            com::method(u"Unadvise", id::Unadvise, &I::Unadvise),
            com::property(u"RowsetBatchSize", id::RowsetBatchSize, &I::get_RowsetBatchSize, &I::put_RowsetBatchSize),
            com::property(u"MaxNumOfRecords", id::MaxNumOfRecords, &I::get_MaxNumOfRecords, &I::put_MaxNumOfRecords),
            com::property(u"DefaultNumOfBrowsingRecords", id::DefaultNumOfBrowsingRecords,
                          &I::get_DefaultNumOfBrowsingRecords, &I::put_DefaultNumOfBrowsingRecords),
            com::property(u"LocaleID", id::LocaleID, &I::get_LocaleID, &I::put_LocaleID),
            com::method(u"FillServerCache", id::FillServerCache, &I::FillServerCache),
            com::propertyGet(u"IsServerCacheFilled", id::IsServerCacheFilled, &I::get_IsServerCacheFilled),
            com::property(u"DataDefinition", id::DataDefinition, &I::get_DataDefinition, &I::put_DataDefinition),
            com::method(u"CreateCursor", id::CreateCursor, &I::CreateCursor),
            com::method(u"PutSpecialFieldValue", id::PutSpecialFieldValue, &I::PutSpecialFieldValue),
            com::method(u"GetSpecialFieldValue", id::GetSpecialFieldValue, &I::GetSpecialFieldValue),
            com::property(u"NumOfCachedBatches", id::NumOfCachedBatches, &I::get_NumOfCachedBatches,
                          &I::put_NumOfCachedBatches),
            com::method(u"GetFirstRecordKey", id::GetFirstRecordKey, &I::GetFirstRecordKey),
            com::property(u"RefreshOptions", id::RefreshOptions, &I::get_RefreshOptions, &I::put_RefreshOptions),
        };
        return table;
    }

    HRESULT GetRowset(sa::IPQXGroupPath*, sa::IPQXRowsetMetaData*, sa::IPQXRowset**) override { return E_NOTIMPL; }
    HRESULT FetchRowsetBatchByRowN(sa::IPQXGroupPath*, sa::IPQXRowset*, LONG) override { return E_NOTIMPL; }
    HRESULT FindRowNByRecordKey(IPQXRowsetCursor*, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT GetSubTotallerNodes(sa::IPQXGroupPath*, sa::IPQXTotallerNodes**) override { return E_NOTIMPL; }
    HRESULT GetTotallerNode(sa::IPQXGroupPath*, sa::IPQXTotallerNode**) override { return E_NOTIMPL; }
    HRESULT SetRowsetDirty(sa::IPQXGroupPath*) override { return E_NOTIMPL; }
    HRESULT SetTotallerDirty(sa::IPQXGroupPath*) override { return E_NOTIMPL; }
    HRESULT ClearClientCaches() override { return E_NOTIMPL; }
    HRESULT Refresh() override { return E_NOTIMPL; }
    HRESULT GetGroupPathDisplayText(sa::IPQXGroupPath*, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetSQLStatement(sa::IPQXGroupPath*, VARIANT*, BSTR*) override { return E_NOTIMPL; }
    HRESULT BrowseFieldValues(sa::IPQXField*, LONG, sa::IPQXValues**) override { return E_NOTIMPL; }
    HRESULT BrowseTableValues(sa::IPQXTable*, LONG, sa::IPQXRecords**) override { return E_NOTIMPL; }
    HRESULT GetSearchResult(sa::IPQXGroupPath*, sa::IPQXFilter*, sa::IPQXFields*, VARIANT_BOOL,
                            IPQXRowsetSearchResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT CanBrowseField(sa::IPQXField*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SaveToXML(VARIANT, sa::IPQXGroupPath*, sa::IPQXRowset*, LONG, LONG, LONG, LONG, VARIANT_BOOL) override
    {
        return E_NOTIMPL;
    }
    HRESULT get_RemoteAgent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_RemoteAgent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_RowsetBatchSize(LONG*) override { return E_NOTIMPL; }
    HRESULT put_RowsetBatchSize(LONG) override { return E_NOTIMPL; }
    HRESULT get_MaxNumOfRecords(LONG*) override { return E_NOTIMPL; }
    HRESULT put_MaxNumOfRecords(LONG) override { return E_NOTIMPL; }
    HRESULT get_DefaultNumOfBrowsingRecords(LONG*) override { return E_NOTIMPL; }
    HRESULT put_DefaultNumOfBrowsingRecords(LONG) override { return E_NOTIMPL; }
    HRESULT get_LocaleID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_LocaleID(LONG) override { return E_NOTIMPL; }
    HRESULT FillServerCache() override { return E_NOTIMPL; }
    HRESULT get_IsServerCacheFilled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_DataDefinition(sa::IPQXDataDefinition**) override { return E_NOTIMPL; }
    HRESULT put_DataDefinition(sa::IPQXDataDefinition*) override { return E_NOTIMPL; }
    HRESULT CreateCursor(sa::IPQXGroupPath*, sa::IPQXRowsetMetaData*, LONG, IPQXRowsetCursor**) override
    {
        return E_NOTIMPL;
    }
    HRESULT PutSpecialFieldValue(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetSpecialFieldValue(LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT put_NumOfCachedBatches(LONG) override { return E_NOTIMPL; }
    HRESULT get_NumOfCachedBatches(LONG*) override { return E_NOTIMPL; }
    HRESULT GetFirstRecordKey(sa::IPQXGroupPath*, LONG*) override { return E_NOTIMPL; }
    HRESULT put_RefreshOptions(LONG) override { return E_NOTIMPL; }
    HRESULT get_RefreshOptions(LONG*) override { return E_NOTIMPL; }

protected:
    RowsetControllerBase() = default;
    ~RowsetControllerBase() override = default;
};

// ---- Recording fakes ----

// Logs "Database()", "GetConnectionInfos(<bag>)", "SetConnectionInfos(<infos>)". Database answers
// a database object when setHasDatabase(true), else null; GetConnectionInfos answers the collection
// set (null unless set), handed out as it is.
class FakeDatabaseController final : public DatabaseControllerBase<FakeDatabaseController> {
public:
    static ComPtr<FakeDatabaseController> create(std::shared_ptr<ControllerLog> log = {});

    void setHasDatabase(bool has);
    void setConnectionInfos(ComPtr<sa::IPQXConnectionInfos> infos);
    const std::shared_ptr<ControllerLog>& log() const noexcept { return log_; }

    HRESULT get_Database(sa::IPQXDatabase** database) override;
    HRESULT GetConnectionInfos(sa::IPQXPropertyBag* PromptProperties, sa::IPQXConnectionInfos** infos) override;
    HRESULT SetConnectionInfos(sa::IPQXConnectionInfos* infos) override;

private:
    friend platform::com::ClassAccess;
    FakeDatabaseController() = default;
    ~FakeDatabaseController() override = default;

    std::shared_ptr<ControllerLog> log_;
    mutable std::mutex mutex_;
    ComPtr<sa::IPQXDatabase> database_;
    ComPtr<sa::IPQXConnectionInfos> infos_;
};

// Logs "DataDefinition()", "ParameterFieldController()", "RecordFilterController()"; each answers
// the object set (null unless set).
class FakeDataDefController final : public DataDefControllerBase<FakeDataDefController> {
public:
    static ComPtr<FakeDataDefController> create(std::shared_ptr<ControllerLog> log = {});

    void setDataDefinition(ComPtr<sa::IPQXDataDefinition> definition);
    void setParameterFieldController(ComPtr<IPQXParameterFieldController> controller);
    void setRecordFilterController(ComPtr<IPQXFilterController> controller);
    const std::shared_ptr<ControllerLog>& log() const noexcept { return log_; }

    HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) override;
    HRESULT get_ParameterFieldController(IPQXParameterFieldController** controller) override;
    HRESULT get_RecordFilterController(IPQXFilterController** controller) override;

private:
    friend platform::com::ClassAccess;
    FakeDataDefController() = default;
    ~FakeDataDefController() override = default;

    std::shared_ptr<ControllerLog> log_;
    mutable std::mutex mutex_;
    ComPtr<sa::IPQXDataDefinition> definition_;
    ComPtr<IPQXParameterFieldController> parameterFields_;
    ComPtr<IPQXFilterController> recordFilter_;
};

// Logs "GetPromptParameterFields(<bag>)" (answering the collection set, null unless set, as it
// is) and "SetCurrentValues(<report name>, <field name>, <values' text>)" (holding the values).
class FakeParameterFieldController final : public ParameterFieldControllerBase<FakeParameterFieldController> {
public:
    static ComPtr<FakeParameterFieldController> create(std::shared_ptr<ControllerLog> log = {});

    void setPromptParameterFields(ComPtr<sa::IPQXFields> fields);
    const std::shared_ptr<ControllerLog>& log() const noexcept { return log_; }

    HRESULT GetPromptParameterFields(sa::IPQXPropertyBag* PromptProperties, sa::IPQXFields** fields) override;
    HRESULT SetCurrentValues(BSTR ReportName, BSTR ParameterFieldName, sa::IPQXValues* Values) override;

private:
    friend platform::com::ClassAccess;
    FakeParameterFieldController() = default;
    ~FakeParameterFieldController() override = default;

    std::shared_ptr<ControllerLog> log_;
    mutable std::mutex mutex_;
    ComPtr<sa::IPQXFields> fields_;
};

// Logs "Modify(<the filter's formula text>)", holding the filter given.
class FakeFilterController final : public FilterControllerBase<FakeFilterController> {
public:
    static ComPtr<FakeFilterController> create(std::shared_ptr<ControllerLog> log = {});
    const std::shared_ptr<ControllerLog>& log() const noexcept { return log_; }

    HRESULT Modify(sa::IPQXFilter* NewFilter) override;

private:
    friend platform::com::ClassAccess;
    FakeFilterController() = default;
    ~FakeFilterController() override = default;

    std::shared_ptr<ControllerLog> log_;
};

// Logs "Refresh()" and "RefreshOptions()" (answering the options set, 1 unless set). Raises the
// cache-status events a test asks for, with a null group path.
class FakeRowsetController final : public RowsetControllerBase<FakeRowsetController> {
public:
    static ComPtr<FakeRowsetController> create(std::shared_ptr<ControllerLog> log = {});
    const std::shared_ptr<ControllerLog>& log() const noexcept { return log_; }

    void setRefreshOptions(LONG options) { refreshOptions_ = options; }
    HRESULT fireCacheStatusChanging(LONG eventType)
    {
        return fire(tolvark::dispid::rowset_events::OnCacheStatusChanging, eventType, static_cast<IDispatch*>(nullptr));
    }
    HRESULT fireCacheStatusChanged(LONG eventType)
    {
        return fire(tolvark::dispid::rowset_events::OnCacheStatusChanged, eventType, static_cast<IDispatch*>(nullptr));
    }

    HRESULT Refresh() override;
    HRESULT get_RefreshOptions(LONG* options) override;

private:
    friend platform::com::ClassAccess;
    FakeRowsetController() = default;
    ~FakeRowsetController() override = default;

    std::shared_ptr<ControllerLog> log_;
    std::atomic<LONG> refreshOptions_{1};
};

// One of each fake on one log, the data-definition fake handing out the parameter-field and
// record-filter fakes (no database and no data definition until a test sets them).
struct FakeControllers {
    std::shared_ptr<ControllerLog> log;
    ComPtr<FakeDatabaseController> database;
    ComPtr<FakeDataDefController> dataDef;
    ComPtr<FakeParameterFieldController> parameterFields;
    ComPtr<FakeFilterController> recordFilter;
    ComPtr<FakeRowsetController> rowset;

    static FakeControllers make();
};

}  // namespace tolvark::test
