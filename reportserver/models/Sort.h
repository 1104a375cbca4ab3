// Sort: a sort of the data definition as a stand-in: the field sorted on and the direction. A Top N
// sort is a class of its own (TopNSort): a sort and a Top N sort are never equal.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// "<field name> ascending", "... descending", "... direction <n>" for the others (the Top N
// directions 4 to 7 among them); "?" for a field that cannot tell its name.
std::u16string sortText(sa::IPQXField* field, LONG direction);

struct SortState {
    com::ComPtr<sa::IPQXField> sortField;
    LONG direction = 0;

    HRESULT detach(bool deep);
    // The same field by name, without regard to case, and the same direction.
    HRESULT equals(const SortState& other, bool& equal) const;
    std::u16string text() const { return sortText(sortField.get(), direction); }
    // The field as an object element, the direction as a child element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Sort final : public ModelObject<Sort, sa::IPQXSort, SortState> {
public:
    static constexpr com::ClassRegistration registration{CLSID_Sort, "Sort Class", "ReportServer.Sort", {}, "Both", {},
                                                         {}};

    static const com::DispatchTable<Sort>& dispatchTable();

    HRESULT get_SortField(sa::IPQXField** field) override;
    HRESULT put_SortField(sa::IPQXField* field) override;
    // Any number is kept; which directions a sort may have is the controller's check.
    HRESULT get_SortDirection(LONG* direction) override;
    HRESULT put_SortDirection(LONG direction) override;

private:
    friend com::ClassAccess;
    Sort() = default;
    ~Sort() override = default;
};

}  // namespace platform::reportserver
