// The section sub-controller: each member passes its arguments on to the owner's layout edit.
#include "tolvark/reportsectioncontroller.h"

#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_layoutparts.h"

namespace tolvark {

// The table is a function-local static: built on the first call, then shared by every section
// controller for the life of the process.
const platform::com::DispatchTable<CReportSectionController>& CReportSectionController::dispatchTable()
{
    using namespace platform::com;
    using C = CReportSectionController;
    namespace id = dispid::report_section_controller;
    static const DispatchTable<C> table{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"SetProperty", id::SetProperty, &C::SetProperty),
    };
    return table;
}

// The client's order of section, area, index becomes area, index, section for the owner, so keep
// the three apart when either signature changes.
HRESULT CReportSectionController::Add(sa::IPQXSection* Section, sa::IPQXArea* Area, LONG IndexToAdd)
{
    return ownerFrame([&](CReportDefController2& owner) {
        owner.AddSection(Area, IndexToAdd, Section);
        return S_OK;
    });
}

HRESULT CReportSectionController::Remove(sa::IPQXSection* Section)
{
    return ownerFrame([&](CReportDefController2& owner) {
        owner.RemoveSection(Section);
        return S_OK;
    });
}

HRESULT CReportSectionController::SetProperty(sa::IPQXSection* Section, LONG Property, VARIANT PropertyValue)
{
    // By number: qxReportSectionPropertyName, ...Format, ...Height.
    static constexpr const char16_t* names[] = {u"Name", u"Format", u"Height"};
    // The name is looked up before the frame, but a number without one is refused inside it, so
    // SetSectionProperty never receives a null name.
    const char16_t* const name = layout::propertyName(Property, names);
    return ownerFrame([&](CReportDefController2& owner) {
        if (name == nullptr) {
            return reportError(E_INVALIDARG);  // in the owner's language
        }
        // The SABstr temporary lives until the end of this statement, which covers the whole call
        // to the owner.
        owner.SetSectionProperty(Section, SABstr(name), PropertyValue);
        return S_OK;
    });
}

}  // namespace tolvark
