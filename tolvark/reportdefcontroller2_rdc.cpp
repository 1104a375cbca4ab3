// The report-definition controller's field controllers, which its data-definition controller
// hands out: each made on first request and the same object after that.
#include "tolvark/reportdefcontroller2.h"

#include "tolvark/rdcformulafieldcontroller.h"
#include "tolvark/rdcgroupcontroller.h"
#include "tolvark/rdcparameterfieldcontroller.h"
#include "tolvark/rdcresultfieldcontroller.h"
#include "tolvark/rdcsortcontroller.h"
#include "tolvark/rdcsummaryfieldcontroller.h"

namespace tolvark {

// Six getters with one shape: each passes its own member and the caller's out pointer to
// handOutSubController and returns that call's HRESULT unchanged. The getters check nothing
// themselves, so the out pointer arrives there as the caller gave it. Since each kind of
// controller has a member of its own, a getter must be paired with the member of its own
// interface, and a request for one kind passes none of the other members.
HRESULT CReportDefController2::get_ResultFieldController(IPQXResultFieldController** controller)
{
    return handOutSubController(resultFieldController_, controller);
}

HRESULT CReportDefController2::get_SummaryFieldController(IPQXSummaryFieldController** controller)
{
    return handOutSubController(summaryFieldController_, controller);
}

HRESULT CReportDefController2::get_GroupController(IPQXGroupController** controller)
{
    return handOutSubController(groupController_, controller);
}

HRESULT CReportDefController2::get_SortController(IPQXSortController** controller)
{
    return handOutSubController(sortController_, controller);
}

HRESULT CReportDefController2::get_ParameterFieldController(IPQXParameterFieldController** controller)
{
    return handOutSubController(parameterFieldController_, controller);
}

HRESULT CReportDefController2::get_FormulaFieldController(IPQXFormulaFieldController** controller)
{
    return handOutSubController(formulaFieldController_, controller);
}

}  // namespace tolvark
