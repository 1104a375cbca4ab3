// FieldRangeFilterItem: an item of a record or group filter as a stand-in: a field compared with
// values by an operation. Its text is the item as selection-formula text, "{T.F} = 5".
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct FieldRangeFilterItemState {
    com::ComPtr<sa::IPQXField> rangeField;
    LONG operation = 0;
    com::ComPtr<sa::IPQXValues> values;  // an empty collection in a new item

    HRESULT detach(bool deep);
    // The same field by name, without regard to case, the same operation and equal values.
    HRESULT equals(const FieldRangeFilterItemState& other, bool& equal) const;
    std::u16string text() const;
    // The field and the values as object elements, the operation as a child element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class FieldRangeFilterItem final
    : public ModelObject<FieldRangeFilterItem, sa::IPQXFieldRangeFilterItem, FieldRangeFilterItemState> {
public:
    static constexpr com::ClassRegistration registration{CLSID_FieldRangeFilterItem,
                                                         "FieldRangeFilterItem Class",
                                                         "ReportServer.FieldRangeFilterItem",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FieldRangeFilterItem>& dispatchTable();

    HRESULT get_RangeField(sa::IPQXField** field) override;
    HRESULT put_RangeField(sa::IPQXField* field) override;
    // Any number is kept; which operations suit the field is the controller's check.
    HRESULT get_Operation(LONG* operation) override;
    HRESULT put_Operation(LONG operation) override;
    HRESULT get_Values(sa::IPQXValues** values) override;
    // Holds the collection given itself; null leaves the item without values.
    HRESULT put_Values(sa::IPQXValues* values) override;

private:
    friend com::ClassAccess;
    FieldRangeFilterItem() = default;
    ~FieldRangeFilterItem() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
