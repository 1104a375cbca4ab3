// The request-context family of the controller library's interfaces: the value objects that tell
// the report source which view of a report a request is about (the report state, subreport,
// totaller node, page, position, text or group to find). They nest: a page request context holds
// a request context, a drill-down or find-text context holds a page request context, a request
// context holds a subreport context, a totaller node id and the report state. Each dual interface
// lists its properties in slot order (DISPIDs 1, 2, ...), then the value frame's four members.
// The report state the request context holds is declared with its own family (ReportState.h).
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tolvark/interfaces/ReportState.h"
#include "tolvark/interfaces/ValueObjects.h"

// Which way a find-text request searches. Other values are stored as given.
enum QxSearchModeEnum : LONG {
    // These numbers cross the interface as a plain LONG through SearchDirection, so renumbering
    // them would change the meaning of a 0 or 1 that existing callers pass. A zeroed LONG reads as
    // forward.
    qxSearchModeForward = 0,
    qxSearchModeBackward = 1,
};

// Callers reach these methods by vtable position, so the declaration order is binary contract.
// Three property pairs fill the first six own slots and Clone is the seventh; a pair inserted
// before Clone would take slots seven and eight, and an already built caller of Clone would land
// in the new getter.
struct IPQXTotallerNodeID : IDispatch {
    static constexpr IID iid = platform::com::guid("{D0898EF9-8908-11D4-9C4A-00A0C9A41661}");
    // By COM convention an object getter hands out a counted reference that the caller releases,
    // while the setter's argument stays the caller's own reference.
    virtual HRESULT get_GroupPath(sa::IPQXGroupPath** value) = 0;
    virtual HRESULT put_GroupPath(sa::IPQXGroupPath* value) = 0;
    // The caller frees the returned string with SysFreeString. A null BSTR counts as an empty
    // string, so both forms have to be accepted. The path object and the two strings have separate
    // setters, and no call here derives one from another.
    virtual HRESULT get_GroupName(BSTR* value) = 0;
    virtual HRESULT put_GroupName(BSTR value) = 0;
    virtual HRESULT get_GroupNamePath(BSTR* value) = 0;
    virtual HRESULT put_GroupNamePath(BSTR value) = 0;
    // The last four members recur in each interface of this family instead of sitting in a shared
    // base, because Clone, CopyTo and Equals take the interface's own pointer type.
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXTotallerNodeID** clone) = 0;
    virtual HRESULT CopyTo(IPQXTotallerNodeID* target, VARIANT_BOOL DeepCopy) = 0;
    // The answer is in *result, not in the HRESULT: a success code only says that the comparison
    // ran. VARIANT_TRUE is -1, so test against VARIANT_FALSE rather than comparing with 1.
    virtual HRESULT Equals(IPQXTotallerNodeID* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    // Protected and non-virtual: deleting through an interface pointer doesn't compile, which
    // leaves Release as the way to end an object's life, and the destructor itself adds no vtable
    // slot.
    ~IPQXTotallerNodeID() = default;
};

// Page and position are direct properties here, unlike in the drill-down context, which takes its
// page from a nested page request context.
struct IPQXSubreportRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{5DD790A1-F3D8-4416-B14D-BC7A147E6BFA}");
    virtual HRESULT get_SubreportName(BSTR* value) = 0;
    virtual HRESULT put_SubreportName(BSTR value) = 0;
    virtual HRESULT get_PageNumber(LONG* value) = 0;
    virtual HRESULT put_PageNumber(LONG value) = 0;
    virtual HRESULT get_XPosition(LONG* value) = 0;
    virtual HRESULT put_XPosition(LONG value) = 0;
    virtual HRESULT get_YPosition(LONG* value) = 0;
    virtual HRESULT put_YPosition(LONG value) = 0;
    virtual HRESULT get_TotallerNodeID(IPQXTotallerNodeID** value) = 0;
    virtual HRESULT put_TotallerNodeID(IPQXTotallerNodeID* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXSubreportRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXSubreportRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXSubreportRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXSubreportRequestContext() = default;
};

// The hub of the nesting: the totaller, page and find-group contexts hold one directly, the
// drill-down and find-text contexts reach it through their page context.
struct IPQXRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{537DA0EF-4C93-4FA9-8E9A-E9EC5DF40B2B}");
    virtual HRESULT get_SubreportRequestContext(IPQXSubreportRequestContext** value) = 0;
    virtual HRESULT put_SubreportRequestContext(IPQXSubreportRequestContext* value) = 0;
    // Separate from the node id inside the subreport context, so one request can carry two; code
    // that reads or changes one has to pick the right level.
    virtual HRESULT get_TotallerNodeID(IPQXTotallerNodeID** value) = 0;
    virtual HRESULT put_TotallerNodeID(IPQXTotallerNodeID* value) = 0;
    virtual HRESULT get_ReportStateInfo(IPQXReportStateInfo** value) = 0;
    virtual HRESULT put_ReportStateInfo(IPQXReportStateInfo* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXRequestContext() = default;
};

struct IPQXTotallerRequestContext : IDispatch {
    // This IID differs from the totaller node id's only in the last digit of its first group (EFF
    // against EF9), and others below are as close, so compare whole values when copying one.
    static constexpr IID iid = platform::com::guid("{D0898EFF-8908-11D4-9C4A-00A0C9A41661}");
    virtual HRESULT get_RequestContext(IPQXRequestContext** value) = 0;
    virtual HRESULT put_RequestContext(IPQXRequestContext* value) = 0;
    virtual HRESULT get_StartingChildNumber(LONG* value) = 0;
    virtual HRESULT put_StartingChildNumber(LONG value) = 0;
    virtual HRESULT get_NumberLevelsPastRoot(LONG* value) = 0;
    virtual HRESULT put_NumberLevelsPastRoot(LONG value) = 0;
    // The signature doesn't fix the content's type, so a reader checks vt before using a member
    // and clears the returned VARIANT with VariantClear.
    virtual HRESULT get_MaxNodeCounts(VARIANT* value) = 0;
    // Passed by value, yet strings, arrays or objects inside still belong to the caller; an
    // implementation that keeps the value needs its own VariantCopy.
    virtual HRESULT put_MaxNodeCounts(VARIANT value) = 0;
    virtual HRESULT get_RootGroupPath(sa::IPQXGroupPath** value) = 0;
    virtual HRESULT put_RootGroupPath(sa::IPQXGroupPath* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXTotallerRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXTotallerRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXTotallerRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXTotallerRequestContext() = default;
};

struct IPQXPageRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{D0898F05-8908-11D4-9C4A-00A0C9A41661}");
    virtual HRESULT get_RequestContext(IPQXRequestContext** value) = 0;
    virtual HRESULT put_RequestContext(IPQXRequestContext* value) = 0;
    virtual HRESULT get_PageNumber(LONG* value) = 0;
    virtual HRESULT put_PageNumber(LONG value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXPageRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXPageRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXPageRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXPageRequestContext() = default;
};

// The position alone doesn't name a page: the page number is read through get_PageRequestContext
// and then get_PageNumber.
struct IPQXDrillDownRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{D0898F14-8908-11D4-9C4A-00A0C9A41661}");
    virtual HRESULT get_PageRequestContext(IPQXPageRequestContext** value) = 0;
    virtual HRESULT put_PageRequestContext(IPQXPageRequestContext* value) = 0;
    virtual HRESULT get_XPosition(LONG* value) = 0;
    virtual HRESULT put_XPosition(LONG value) = 0;
    virtual HRESULT get_YPosition(LONG* value) = 0;
    virtual HRESULT put_YPosition(LONG value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXDrillDownRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXDrillDownRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXDrillDownRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXDrillDownRequestContext() = default;
};

// The deepest chain in the family: the report state is reached by get_PageRequestContext,
// get_RequestContext and get_ReportStateInfo, and each of the three returned pointers needs its
// own release.
struct IPQXFindTextRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{D0898F17-8908-11D4-9C4A-00A0C9A41661}");
    virtual HRESULT get_PageRequestContext(IPQXPageRequestContext** value) = 0;
    virtual HRESULT put_PageRequestContext(IPQXPageRequestContext* value) = 0;
    virtual HRESULT get_Text(BSTR* value) = 0;
    virtual HRESULT put_Text(BSTR value) = 0;
    virtual HRESULT get_SearchDirection(LONG* value) = 0;  // a QxSearchModeEnum
    // Takes a LONG, to which the unscoped enum converts implicitly; going back from the getter's
    // LONG to the enum needs a cast.
    virtual HRESULT put_SearchDirection(LONG value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXFindTextRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXFindTextRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXFindTextRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXFindTextRequestContext() = default;
};

// Holds the request context directly, with no page context between, so a group search carries no
// page number of its own.
struct IPQXFindGroupRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{D0898F1A-8908-11D4-9C4A-00A0C9A41661}");
    virtual HRESULT get_RequestContext(IPQXRequestContext** value) = 0;
    virtual HRESULT put_RequestContext(IPQXRequestContext* value) = 0;
    // The group to find, distinct from the group path of the totaller node id that the nested
    // request context may hold; setting one leaves the other to its own setter.
    virtual HRESULT get_GroupPath(sa::IPQXGroupPath** value) = 0;
    virtual HRESULT put_GroupPath(sa::IPQXGroupPath* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXFindGroupRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXFindGroupRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXFindGroupRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXFindGroupRequestContext() = default;
};
