// TopNSort: a Top N sort of the data definition as a stand-in: a sort of summary values that shows
// a number of groups on their own and gathers the others into one group of a given name.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct TopNSortState {
    com::ComPtr<sa::IPQXField> sortField;
    LONG direction = 0;
    LONG individualGroups = 0;  // 0: not set
    std::u16string othersGroupName;

    HRESULT detach(bool deep);
    // The same field by name, without regard to case, direction, count and others-group name.
    HRESULT equals(const TopNSortState& other, bool& equal) const;
    // The sort's text, then ", top <n>, others \"<name>\"".
    std::u16string text() const;
    // The field as an object element, the rest as child elements.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class TopNSort final : public ModelObject<TopNSort, sa::IPQXTopNSort, TopNSortState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TopNSort, "TopNSort Class", "ReportServer.TopNSort", {}, "Both", {}, {}};

    static const com::DispatchTable<TopNSort>& dispatchTable();

    HRESULT get_SortField(sa::IPQXField** field) override;
    HRESULT put_SortField(sa::IPQXField* field) override;
    HRESULT get_SortDirection(LONG* direction) override;
    HRESULT put_SortDirection(LONG direction) override;
    // Any number is kept; a negative one is refused by the controller's check.
    HRESULT get_NIndividualGroups(LONG* count) override;
    HRESULT put_NIndividualGroups(LONG count) override;
    HRESULT get_OthersGroupName(BSTR* name) override;
    HRESULT put_OthersGroupName(BSTR name) override;

private:
    friend com::ClassAccess;
    TopNSort() = default;
    ~TopNSort() override = default;
};

}  // namespace platform::reportserver
