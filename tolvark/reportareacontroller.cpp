// The area sub-controller: the property's number becomes its name for the owner.
#include "tolvark/reportareacontroller.h"

#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_layoutparts.h"

namespace tolvark {

const platform::com::DispatchTable<CReportAreaController>& CReportAreaController::dispatchTable()
{
    using namespace platform::com;
    using C = CReportAreaController;
    namespace id = dispid::report_area_controller;
    static const DispatchTable<C> table{
        method(u"SetProperty", id::SetProperty, &C::SetProperty),
    };
    return table;
}

HRESULT CReportAreaController::SetProperty(sa::IPQXArea* Area, LONG Property, VARIANT PropertyValue)
{
    // By number: qxReportAreaPropertyName, qxReportAreaPropertyFormat.
    static constexpr const char16_t* names[] = {u"Name", u"Format"};
    const char16_t* const name = layout::propertyName(Property, names);
    return ownerFrame([&](CReportDefController2& owner) {
        if (name == nullptr) {
            return reportError(E_INVALIDARG);  // in the owner's language
        }
        owner.SetAreaProperty(Area, SABstr(name), PropertyValue);
        return S_OK;
    });
}

}  // namespace tolvark
