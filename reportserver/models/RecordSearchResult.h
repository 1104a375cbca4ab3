// RecordSearchResult: the client library's record-search result as a stand-in: page, section,
// group path and full-match flag of a record the server found.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/RecordSearchResultInterfaces.h"

namespace platform::reportserver {

struct RecordSearchResultState {
    LONG pageNumber = -1;
    LONG sectionNumber = -1;
    com::ComPtr<sa::IPQXGroupPath> groupPath;
    VARIANT_BOOL isFullMatch = VARIANT_FALSE;

    HRESULT detach(bool deep);
    HRESULT equals(const RecordSearchResultState& other, bool& equal) const;
    std::u16string text() const;
    // Each property as a child element of its name, the group path as an object element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class RecordSearchResult final
    : public ModelObject<RecordSearchResult, sa::IPQXRecordSearchResult, RecordSearchResultState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_RecordSearchResult, "RecordSearchResult Class", "ReportServer.RecordSearchResult", {}, "Both", {}, {}};

    static const com::DispatchTable<RecordSearchResult>& dispatchTable();

    HRESULT get_PageNumber(LONG* pageNumber) override;
    HRESULT put_PageNumber(LONG pageNumber) override;
    HRESULT get_SectionNumber(LONG* sectionNumber) override;
    HRESULT put_SectionNumber(LONG sectionNumber) override;
    HRESULT get_GroupPath(sa::IPQXGroupPath** groupPath) override;
    HRESULT put_GroupPath(sa::IPQXGroupPath* groupPath) override;
    HRESULT get_IsFullMatch(VARIANT_BOOL* isFullMatch) override;
    HRESULT put_IsFullMatch(VARIANT_BOOL isFullMatch) override;

private:
    friend com::ClassAccess;
    RecordSearchResult() = default;
    ~RecordSearchResult() override = default;
};

}  // namespace platform::reportserver
