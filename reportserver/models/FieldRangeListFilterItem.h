// FieldRangeListFilterItem: a bracketed list of field ranges and operators, one item of a filter,
// as a stand-in; its text is the items' texts in brackets, "({T.F} = 5 OR {T.G} > 2)".
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct FieldRangeListFilterItemState {
    com::ComPtr<sa::IPQXFilterItems> items;  // never null once the item is made

    HRESULT detach(bool deep);
    HRESULT equals(const FieldRangeListFilterItemState& other, bool& equal) const;
    std::u16string text() const;
    // The items as an object element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class FieldRangeListFilterItem final
    : public ModelObject<FieldRangeListFilterItem, sa::IPQXFieldRangeListFilterItem, FieldRangeListFilterItemState> {
public:
    static constexpr com::ClassRegistration registration{CLSID_FieldRangeListFilterItem,
                                                         "FieldRangeListFilterItem Class",
                                                         "ReportServer.FieldRangeListFilterItem",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FieldRangeListFilterItem>& dispatchTable();

    // The collection held: items inserted into it are the list's.
    HRESULT get_Items(sa::IPQXFilterItems** items) override;

private:
    friend com::ClassAccess;
    FieldRangeListFilterItem() = default;
    ~FieldRangeListFilterItem() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
