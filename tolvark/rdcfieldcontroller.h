// RdcFieldController: what the report-definition controller's six field controllers share. Each
// serves the same interface as the contained data-definition controller's field controller of its
// kind and sends every member one of two ways:
//
//   combined  while the report-definition controller holds a report definition, its own edit,
//             which keeps the layout in step (a group comes with its areas); without one, the
//             contained controller's field controller, as a plain data-definition controller would;
//   passed    always the contained controller's field controller: the member does not touch the
//             layout.
//
// A failure of either road comes back unchanged, with the error information its maker left.
// Errors of the frame itself are reported as the report-definition controller's.
#pragma once

#include <string_view>
#include <utility>

#include "platform/com/ComPtr.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

// Dual is the field controller's interface; containedGetter the contained controller's getter of
// its field controller of that kind.
template <typename Derived, typename Dual, HRESULT (IPQXDataDefController::*containedGetter)(Dual**)>
class RdcFieldController : public ControllerFacade<CReportDefController2, Derived, Dual> {
public:
    static constexpr std::string_view unitName = CReportDefController2::unitName;

protected:
    RdcFieldController() = default;
    ~RdcFieldController() override = default;

    // edit: the report-definition controller's member of the same arguments; plain: the field
    // controller's member.
    template <typename... EditParams, typename... PlainParams, typename... Args>
    HRESULT combined(HRESULT (CReportDefController2::*edit)(EditParams...), HRESULT (Dual::*plain)(PlainParams...),
                     Args&&... args) noexcept
    {
        return this->ownerFrame([&](CReportDefController2& owner) {
            if (owner.reportDefinition()) {
                return (owner.*edit)(std::forward<Args>(args)...);
            }
            return withContained(owner,
                                 [&](Dual& contained) { return (contained.*plain)(std::forward<Args>(args)...); });
        });
    }

    template <typename... PlainParams, typename... Args>
    HRESULT passed(HRESULT (Dual::*plain)(PlainParams...), Args&&... args) noexcept
    {
        return this->ownerFrame([&](CReportDefController2& owner) {
            return withContained(owner,
                                 [&](Dual& contained) { return (contained.*plain)(std::forward<Args>(args)...); });
        });
    }

    // body(the contained controller's field controller of this kind); a failure of its getter is
    // the answer.
    template <typename Body>
    static HRESULT withContained(CReportDefController2& owner, Body&& body)
    {
        platform::com::ComPtr<Dual> contained;
        IPQXDataDefController& dataDef = owner.dataDefController();
        if (const HRESULT hr = (dataDef.*containedGetter)(contained.put()); FAILED(hr)) {
            return hr;
        }
        return std::forward<Body>(body)(*contained);
    }
};

}  // namespace tolvark
