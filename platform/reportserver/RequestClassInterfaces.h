// The request classes a controller or an action makes by CLSID, each with the properties of its
// arguments, and the reading side every request class offers besides (its class name and the
// setters called on it, in order), which the test agent logs and tests read. Model objects go into
// a request as the action's own deep clones; the request holds what it is given.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

inline constexpr CLSID CLSID_AddElementRequest = platform::com::guid("{46241067-10DA-4E78-8736-99070476004C}");
inline constexpr CLSID CLSID_RemoveElementRequest = platform::com::guid("{62A772D8-6C1C-4257-8823-4FA55DE7AF77}");
inline constexpr CLSID CLSID_MoveElementRequest = platform::com::guid("{53920F7E-6897-4FF0-BEFF-8479587E4EE1}");
inline constexpr CLSID CLSID_ElementRequest = platform::com::guid("{07030DA3-28D4-4D58-ABED-D81DCFC9ED69}");
inline constexpr CLSID CLSID_ReplaceFieldRequest = platform::com::guid("{6497EA8D-D5E1-4861-A328-0307FCB52392}");
inline constexpr CLSID CLSID_FilterTextRequest = platform::com::guid("{AAD31E8B-AEB0-4E9C-874F-2E17CD6CAED3}");
inline constexpr CLSID CLSID_ConnectionInfoRequest = platform::com::guid("{70C0370A-64FA-48DC-A6C8-3A6229FC3EC8}");
inline constexpr CLSID CLSID_ModifyAliasRequest = platform::com::guid("{CC91BA47-BA47-4D4F-AF17-A6B95C3AF847}");
inline constexpr CLSID CLSID_GenericRequest = platform::com::guid("{A2C51C5F-FC27-4DD9-8A23-A3693761CC61}");
inline constexpr CLSID CLSID_FetchReportViewingRequest = platform::com::guid("{51236F5A-BEB8-4772-8146-33978E179997}");
inline constexpr CLSID CLSID_FetchReportPartRequest = platform::com::guid("{4A72385B-8817-4280-ACE6-09093450B679}");
inline constexpr CLSID CLSID_SearchReportRecordRequest = platform::com::guid("{BEBA4E46-48F4-4F2C-A4AD-13D7673D498D}");
inline constexpr CLSID CLSID_FormulaCheckRequest = platform::com::guid("{659C32F9-CF0E-4FFF-9DDB-E2565CF1DABF}");
inline constexpr CLSID CLSID_AddChartObjectRequest = platform::com::guid("{3166BE21-DD0B-40F5-81C8-A02ACA1CF2BC}");
inline constexpr CLSID CLSID_RowsetRequest = platform::com::guid("{7DC38298-F945-411D-BD63-7A61813ED653}");
inline constexpr CLSID CLSID_RefreshRequest = platform::com::guid("{97BD132E-3D43-43FE-AF5D-9E17402ABE5D}");
inline constexpr CLSID CLSID_SQLStatementReply = platform::com::guid("{6B1D0E42-93A7-4C85-B2F1-0D8E4A7C3B19}");
inline constexpr CLSID CLSID_FetchReportObjectInfoRequest =
    platform::com::guid("{60350074-9422-489A-8CC1-4D86BD9CA82F}");

// Adds one element at an index (-1 appends).
struct ISAAddElementRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{AB941BD7-411D-11D3-9D7B-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_Element(IDispatch** element) = 0;
    virtual HRESULT put_Element(IDispatch* element) = 0;
    virtual HRESULT get_Index(LONG* index) = 0;
    virtual HRESULT put_Index(LONG index) = 0;

protected:
    ~ISAAddElementRequest() = default;
};

// Removes one element: the data-definition actions name it, the database actions give its index.
struct ISARemoveElementRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{F321EB7D-4122-11D3-9D7C-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_Element(IDispatch** element) = 0;
    virtual HRESULT put_Element(IDispatch* element) = 0;
    virtual HRESULT get_Index(LONG* index) = 0;
    virtual HRESULT put_Index(LONG index) = 0;

protected:
    ~ISARemoveElementRequest() = default;
};

// Moves one element from one index to another.
struct ISAMoveElementRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{F321EB79-4122-11D3-9D7C-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_Element(IDispatch** element) = 0;
    virtual HRESULT put_Element(IDispatch* element) = 0;
    virtual HRESULT get_FromIndex(LONG* from) = 0;
    virtual HRESULT put_FromIndex(LONG from) = 0;
    virtual HRESULT get_ToIndex(LONG* to) = 0;
    virtual HRESULT put_ToIndex(LONG to) = 0;

protected:
    ~ISAMoveElementRequest() = default;
};

// Carries one element: the new state of a modified one, or a parameter field with its values.
struct ISAElementRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{F321EB85-4122-11D3-9D7C-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_Element(IDispatch** element) = 0;
    virtual HRESULT put_Element(IDispatch* element) = 0;
    // The name the element had before the change (a report object modified by name); null when unset.
    virtual HRESULT get_OldName(BSTR* name) = 0;
    virtual HRESULT put_OldName(BSTR name) = 0;

protected:
    ~ISAElementRequest() = default;
};

// Puts one field in the place of another.
struct ISAReplaceFieldRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{C362EC8C-5F26-11D3-9D9D-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_NewField(IDispatch** field) = 0;
    virtual HRESULT put_NewField(IDispatch* field) = 0;
    virtual HRESULT get_ReplacedField(IDispatch** field) = 0;
    virtual HRESULT put_ReplacedField(IDispatch* field) = 0;

protected:
    ~ISAReplaceFieldRequest() = default;
};

// A filter given as its formula text.
struct ISAFilterTextRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{F321EB87-4122-11D3-9D7C-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_Flag(VARIANT_BOOL* flag) = 0;
    virtual HRESULT put_Flag(VARIANT_BOOL flag) = 0;
    virtual HRESULT get_FilterText(BSTR* text) = 0;
    virtual HRESULT put_FilterText(BSTR text) = 0;

protected:
    ~ISAFilterTextRequest() = default;
};

// A table's (or every table's) connection information.
struct ISAConnectionInfoRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{46426F84-5068-4883-906F-CBB6CAF3ED92}");
    using Base = ISARequest;

    // Null unless the request sets one table's information.
    virtual HRESULT get_TableAlias(BSTR* alias) = 0;
    virtual HRESULT put_TableAlias(BSTR alias) = 0;
    virtual HRESULT get_ConnectionInfo(IDispatch** info) = 0;
    virtual HRESULT put_ConnectionInfo(IDispatch* info) = 0;

protected:
    ~ISAConnectionInfoRequest() = default;
};

// Renames a table alias (option 1) or a field heading (option 2, which also names the field).
struct ISAModifyAliasRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{C4D72996-3C66-11D4-8D15-00A0C9E71919}");
    using Base = ISARequest;

    virtual HRESULT get_TargetText(BSTR* text) = 0;
    virtual HRESULT put_TargetText(BSTR text) = 0;
    virtual HRESULT get_OtherText(BSTR* text) = 0;
    virtual HRESULT put_OtherText(BSTR text) = 0;
    virtual HRESULT get_Field(IDispatch** field) = 0;
    virtual HRESULT put_Field(IDispatch* field) = 0;

protected:
    ~ISAModifyAliasRequest() = default;
};

// Named values in a property bag.
struct ISAGenericRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{11228B1A-0DCC-4C8A-BBDC-893C6F32F582}");
    using Base = ISARequest;

    virtual HRESULT get_PropertyBag(sa::IPQXPropertyBag** bag) = 0;
    virtual HRESULT put_PropertyBag(sa::IPQXPropertyBag* bag) = 0;

protected:
    ~ISAGenericRequest() = default;
};

// A formula field for the server to check; the reply is the checked formula, with its value kind.
struct ISAFormulaCheckRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{3E7A9C41-52B8-4D0F-9A6E-1C84F2D7B530}");
    using Base = ISARequest;

    virtual HRESULT get_Formula(IDispatch** formula) = 0;
    virtual HRESULT put_Formula(IDispatch* formula) = 0;

protected:
    ~ISAFormulaCheckRequest() = default;
};

// A chart object to be added to the report on the server.
struct ISAAddChartObjectRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{FABA437E-A8C7-403E-BFA6-21DF9F64F702}");
    using Base = ISARequest;

    virtual HRESULT get_ChartObject(IDispatch** chart) = 0;
    virtual HRESULT put_ChartObject(IDispatch* chart) = 0;

protected:
    ~ISAAddChartObjectRequest() = default;
};

// A report object or section looked up by name on the server; the reply is the element found.
struct ISAFetchReportObjectInfoRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{09DF6F8D-415B-11D3-9D7E-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;

protected:
    ~ISAFetchReportObjectInfoRequest() = default;
};

// The reading side of every request class: which class it is and which setters were called on it,
// in order, with the values given (the id and option setters included).
struct ISARequestLog : IUnknown {
    static constexpr IID iid = platform::com::guid("{EF882F23-2CF1-4012-8C12-7F47A17B2F83}");

    // The class name without "ReportServer.", such as "AddElementRequest".
    virtual HRESULT get_ClassName(BSTR* name) = 0;
    virtual HRESULT get_SetterCount(LONG* count) = 0;
    // The property name (such as "Element") and a copy of the value of the setter call at a
    // zero-based index; DISP_E_BADINDEX outside 0..SetterCount-1.
    virtual HRESULT GetSetter(LONG index, BSTR* name, VARIANT* value) = 0;

protected:
    ~ISARequestLog() = default;
};

// What a report viewer asks of a report: a page, the group tree, a page number, a search, a drill
// or an export. Which arguments a request carries depends on its command; the rest stay unset
// (0, null). The subreport arguments say which subreport (and where in it) the request is about.
struct ISAFetchReportViewingRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{A9A2476A-DC3C-48F7-BC8C-A1EA38FEC3B7}");
    using Base = ISARequest;

    // The data definition the report is viewed with.
    virtual HRESULT get_DataDefinition(IDispatch** definition) = 0;
    virtual HRESULT put_DataDefinition(IDispatch* definition) = 0;
    // The group (totaller node) the request is about.
    virtual HRESULT get_GroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_GroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT get_PageNumber(LONG* page) = 0;
    virtual HRESULT put_PageNumber(LONG page) = 0;
    // The group tree: where it starts, how many nodes each level may give, how deep and from which
    // child on.
    virtual HRESULT get_RootGroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_RootGroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT get_MaxNodeCounts(sa::IPQXGroupPath** counts) = 0;
    virtual HRESULT put_MaxNodeCounts(sa::IPQXGroupPath* counts) = 0;
    virtual HRESULT get_NumberLevelsPastRoot(LONG* levels) = 0;
    virtual HRESULT put_NumberLevelsPastRoot(LONG levels) = 0;
    virtual HRESULT get_StartingChildNumber(LONG* child) = 0;
    virtual HRESULT put_StartingChildNumber(LONG child) = 0;
    // 1 when the reply is a page number.
    virtual HRESULT get_PageFlag(LONG* flag) = 0;
    virtual HRESULT put_PageFlag(LONG flag) = 0;
    // A text search: the text and which way to go.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Text(BSTR text) = 0;
    virtual HRESULT get_SearchDirection(LONG* direction) = 0;
    virtual HRESULT put_SearchDirection(LONG direction) = 0;
    // A drill: the point on the page.
    virtual HRESULT get_XPosition(LONG* x) = 0;
    virtual HRESULT put_XPosition(LONG x) = 0;
    virtual HRESULT get_YPosition(LONG* y) = 0;
    virtual HRESULT put_YPosition(LONG y) = 0;
    // An export: the format and its options object.
    virtual HRESULT get_ExportFormatType(LONG* format) = 0;
    virtual HRESULT put_ExportFormatType(LONG format) = 0;
    virtual HRESULT get_FormatOptions(IDispatch** options) = 0;
    virtual HRESULT put_FormatOptions(IDispatch* options) = 0;
    virtual HRESULT get_SubreportPageNumber(LONG* page) = 0;
    virtual HRESULT put_SubreportPageNumber(LONG page) = 0;
    virtual HRESULT get_SubreportGroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_SubreportGroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT get_SubreportGroupName(BSTR* name) = 0;
    virtual HRESULT put_SubreportGroupName(BSTR name) = 0;
    virtual HRESULT get_SubreportName(BSTR* name) = 0;
    virtual HRESULT put_SubreportName(BSTR name) = 0;
    virtual HRESULT get_SubreportXPosition(LONG* x) = 0;
    virtual HRESULT put_SubreportXPosition(LONG x) = 0;
    virtual HRESULT get_SubreportYPosition(LONG* y) = 0;
    virtual HRESULT put_SubreportYPosition(LONG y) = 0;
    // A group search: the group to find, beside GroupPath (the group the context is at).
    virtual HRESULT get_TargetGroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_TargetGroupPath(sa::IPQXGroupPath* path) = 0;

protected:
    ~ISAFetchReportViewingRequest() = default;
};

// Report parts: which ones (the first one's data context and every one's object name, joined by
// ";"), from where and how many, or the point a drill into one starts from.
struct ISAFetchReportPartRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{54F86611-7354-4374-B62A-89AEF3024A44}");
    using Base = ISARequest;

    virtual HRESULT get_ReportPartDataContext(BSTR* dataContext) = 0;
    virtual HRESULT put_ReportPartDataContext(BSTR dataContext) = 0;
    virtual HRESULT get_ReportPartObjectNames(BSTR* objectNames) = 0;
    virtual HRESULT put_ReportPartObjectNames(BSTR objectNames) = 0;
    virtual HRESULT get_BookmarkDataContext(BSTR* dataContext) = 0;
    virtual HRESULT put_BookmarkDataContext(BSTR dataContext) = 0;
    virtual HRESULT get_IsSearchForward(VARIANT_BOOL* forward) = 0;
    virtual HRESULT put_IsSearchForward(VARIANT_BOOL forward) = 0;
    virtual HRESULT get_PageNumber(LONG* page) = 0;
    virtual HRESULT put_PageNumber(LONG page) = 0;
    virtual HRESULT get_PageSize(LONG* size) = 0;
    virtual HRESULT put_PageSize(LONG size) = 0;
    virtual HRESULT get_XOffset(LONG* x) = 0;
    virtual HRESULT put_XOffset(LONG x) = 0;
    virtual HRESULT get_YOffset(LONG* y) = 0;
    virtual HRESULT put_YOffset(LONG y) = 0;

protected:
    ~ISAFetchReportPartRequest() = default;
};

// Where a record lies in the paged report: the group searched, the record's own group and key,
// and a formula the record must meet.
struct ISASearchReportRecordRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{27E534C8-C6AB-476D-930A-BA68AC213582}");
    using Base = ISARequest;

    virtual HRESULT get_GroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_GroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT get_RecordGroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_RecordGroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT get_RecordKey(LONG* key) = 0;
    virtual HRESULT put_RecordKey(LONG key) = 0;
    virtual HRESULT get_Formula(BSTR* formula) = 0;
    virtual HRESULT put_Formula(BSTR formula) = 0;

protected:
    ~ISASearchReportRecordRequest() = default;
};

// A request for records (108, 137, 138): the fields wanted, the group, how many records at most
// (RecordCount and MaxNumOfRecords, -1 for no limit), how many per batch, the keys the records
// lie between (exclusive start, inclusive end; -1 for none), the report's parameter fields and a
// search's filter text.
struct ISARowsetRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{F321EB6F-4122-11D3-9D7C-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_MetaData(sa::IPQXRowsetMetaData** metaData) = 0;
    virtual HRESULT put_MetaData(sa::IPQXRowsetMetaData* metaData) = 0;
    virtual HRESULT get_GroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_GroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT get_RecordCount(LONG* count) = 0;
    virtual HRESULT put_RecordCount(LONG count) = 0;
    virtual HRESULT get_MaxNumOfRecords(LONG* count) = 0;
    virtual HRESULT put_MaxNumOfRecords(LONG count) = 0;
    virtual HRESULT get_BatchSize(LONG* size) = 0;
    virtual HRESULT put_BatchSize(LONG size) = 0;
    virtual HRESULT get_StartKey(LONG* key) = 0;
    virtual HRESULT put_StartKey(LONG key) = 0;
    virtual HRESULT get_EndKey(LONG* key) = 0;
    virtual HRESULT put_EndKey(LONG key) = 0;
    virtual HRESULT get_ParameterFields(sa::IPQXFields** fields) = 0;
    virtual HRESULT put_ParameterFields(sa::IPQXFields* fields) = 0;
    virtual HRESULT get_FilterText(BSTR* text) = 0;
    virtual HRESULT put_FilterText(BSTR text) = 0;

protected:
    ~ISARowsetRequest() = default;
};

// The request of a refresh (163): how many records the server keeps at most.
struct ISARefreshRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{F321EB7F-4122-11D3-9D7C-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_MaxNumOfRecords(LONG* count) = 0;
    virtual HRESULT put_MaxNumOfRecords(LONG count) = 0;

protected:
    ~ISARefreshRequest() = default;
};

// The reply to a request for the report's SQL (169): the statement, the number of statements
// the report runs, and a second text (the statement's database part, asked for on request).
struct ISASQLStatementReply : IDispatch {
    static constexpr IID iid = platform::com::guid("{F321EB5D-4122-11D3-9D7C-00902741EE80}");

    virtual HRESULT get_Statement(BSTR* statement) = 0;
    virtual HRESULT put_Statement(BSTR statement) = 0;
    virtual HRESULT get_StatementCount(LONG* count) = 0;
    virtual HRESULT put_StatementCount(LONG count) = 0;
    virtual HRESULT get_SecondText(BSTR* text) = 0;
    virtual HRESULT put_SecondText(BSTR text) = 0;

protected:
    ~ISASQLStatementReply() = default;
};
