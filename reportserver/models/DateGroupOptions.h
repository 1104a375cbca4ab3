// DateGroupOptions: options of a group on a date, time or date-time field, as a stand-in: the period
// (0 to 11, daily to by the second) that each group covers.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct DateGroupOptionsState {
    LONG dateCondition = 0;

    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const DateGroupOptionsState& other, bool& equal) const
    {
        equal = dateCondition == other.dateCondition;
        return S_OK;
    }
    // "by date period <n>".
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class DateGroupOptions final : public ModelObject<DateGroupOptions, sa::IPQXDateGroupOptions, DateGroupOptionsState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DateGroupOptions, "DateGroupOptions Class", "ReportServer.DateGroupOptions", {}, "Both", {}, {}};

    static const com::DispatchTable<DateGroupOptions>& dispatchTable();

    // Any number is kept; whether it names a period is the controller's check.
    HRESULT get_DateCondition(LONG* condition) override;
    HRESULT put_DateCondition(LONG condition) override;

private:
    friend com::ClassAccess;
    DateGroupOptions() = default;
    ~DateGroupOptions() override = default;
};

}  // namespace platform::reportserver
