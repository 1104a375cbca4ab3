// The report-state family of the controller library's interfaces: the state a report is viewed
// under (database log-on information, the record and view-time selection formulas, the parameter
// fields with their values) and what a prompting request asks the report source for. Each dual
// interface lists its properties in slot order, then the value frame's four members; the report
// state keeps one property after them, in the slot it was given when it was added.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "tolvark/interfaces/ValueObjects.h"

struct IPQXReportStateInfo : IDispatch {
    static constexpr IID iid = platform::com::guid("{8DA6F689-2A3D-43E4-8990-96CE868A81CF}");
    virtual HRESULT get_DatabaseLogOnInfos(sa::IPQXConnectionInfos** value) = 0;
    virtual HRESULT put_DatabaseLogOnInfos(sa::IPQXConnectionInfos* value) = 0;
    virtual HRESULT get_SelectionFormula(BSTR* value) = 0;
    virtual HRESULT put_SelectionFormula(BSTR value) = 0;
    virtual HRESULT get_ParameterFields(sa::IPQXFields** value) = 0;
    virtual HRESULT put_ParameterFields(sa::IPQXFields* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXReportStateInfo** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportStateInfo* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXReportStateInfo* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;
    // Added after the frame's members, so it keeps the slot it was given then.
    virtual HRESULT get_ViewTimeSelectionFormula(BSTR* value) = 0;
    virtual HRESULT put_ViewTimeSelectionFormula(BSTR value) = 0;

protected:
    ~IPQXReportStateInfo() = default;
};

struct IPQXPromptingRequestInfo : IDispatch {
    static constexpr IID iid = platform::com::guid("{CE0117BA-064B-46FF-A950-ED08D01F1013}");
    virtual HRESULT get_All(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_All(VARIANT_BOOL value) = 0;
    virtual HRESULT get_IncludeOndemandSubreport(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_IncludeOndemandSubreport(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ReportName(BSTR* value) = 0;
    virtual HRESULT put_ReportName(BSTR value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXPromptingRequestInfo** clone) = 0;
    virtual HRESULT CopyTo(IPQXPromptingRequestInfo* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXPromptingRequestInfo* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXPromptingRequestInfo() = default;
};
