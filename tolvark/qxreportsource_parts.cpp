// The report source's requests beside the viewing ones: report parts and drilling into one, the
// navigation to a part, the initial parts of the report options, report information, triggered
// alerts, and the page a record lies on.
#include <string_view>

#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/RecordSearchResultInterfaces.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"
#include "tolvark/qxreportsource.h"
#include "tolvark/valueobjects/DestinationPageInfo.h"
#include "tolvark/valueobjects/PromptingRequestInfo.h"
#include "tolvark/valueobjects/ReportInfo.h"
#include "tolvark/valueobjects/ReportPartNavigationResult.h"
#include "tolvark/valueobjects/ReportStateInfo.h"
#include "tolvark/valueobjects/TotallerNodeID.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

// The requests that have an object with a command id use their constant twice, once in
// put_RequestCommandId and once in send. The others pass it to send alone.
constexpr LONG searchReportRecordRequest = 161;
constexpr LONG getReportPartsRequest = 262;
constexpr LONG drillReportPartRequest = 263;
constexpr LONG getReportInfoRequest = 267;
constexpr LONG navigateToReportPartRequest = 271;
constexpr LONG getTriggeredAlertsRequest = 273;

// Used in both directions: openReportParts joins object names with it and GetInitialReportPart
// splits them at it. An object name that contains ";" would therefore be read back as two names.
constexpr char16_t partSeparator = u';';

}  // namespace

// ---- Report parts ----

ComPtr<ISAFetchReportPartRequest> QXReportSource::openReportParts(LONG id, IPQXReportStateInfo* state,
                                                                  sa::IPQXReportPartIDs* ids)
{
    // Done here, ahead of creating the request, for both GetReportParts and DrillReportPart, so
    // neither makes this call itself.
    bringStateInLine(state);
    const Ptr<ISAFetchReportPartRequest> request =
        create<ISAFetchReportPartRequest>(CLSID_FetchReportPartRequest, u"FetchReportPartRequest");
    call([&] { return request->put_RequestCommandId(id); });
    // A null list counts as zero parts. The request then goes back with its command id set and
    // both part arguments untouched, and the caller can still fill in the rest.
    const LONG count = ids != nullptr ? readValue(*ids, &sa::IPQXReportPartIDs::get_Count) : 0;
    if (count <= 0) {
        return request;
    }
    // Two arguments stand for the list: the first part's data context, and every part's object
    // name, in order, joined by ";".
    std::u16string names;
    ComBstr firstContext;
    for (LONG index = 0; index < count; ++index) {
        Ptr<sa::IPQXReportPart> part;
        call([&] { return ids->get_Item(index, part.put()); });
        // A successful get_Item may still hand back null. Skipping such a part would shift the
        // names after it, so the whole request is given up.
        if (!part) {
            raiseCode(E_POINTER);
        }
        // The separator goes before every name but the first, so three parts A, B and C become
        // "A;B;C" with none at the end. A part with an empty name keeps its place, as in "A;;C".
        // Data contexts of later parts are not read.
        if (index == 0) {
            firstContext = readText(*part, &sa::IPQXReportPart::get_DataContext);
        } else {
            names += partSeparator;
        }
        names += readText(*part, &sa::IPQXReportPart::get_ObjectName).view();
    }
    call([&] { return request->put_ReportPartDataContext(firstContext.get()); });
    const ComBstr joined(names);
    call([&] { return request->put_ReportPartObjectNames(joined.get()); });
    return request;
}

// Builds the request through openReportParts, adds the paging values and stores the reply's bytes
// in the caller's VARIANT. ReportParts is not reset at the start, unlike the interface results of
// the other methods: storeBytes clears it only once the bytes have arrived, so an earlier failure
// leaves the old value in place.
HRESULT QXReportSource::GetReportParts(IPQXReportPartRequestContext* RequestContext, VARIANT* ReportParts)
{
    if (RequestContext == nullptr || ReportParts == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        const Ptr<IPQXReportStateInfo> state =
            read(*RequestContext, &IPQXReportPartRequestContext::get_ReportStateInfo);
        const Ptr<sa::IPQXReportPartIDs> ids = read(*RequestContext, &IPQXReportPartRequestContext::get_ReportPartIDs);
        const Ptr<ISAFetchReportPartRequest> request = openReportParts(getReportPartsRequest, state.get(), ids.get());
        // Without fetch options the request pages as a new set of options would.
        ComBstr bookmark(u"");
        VARIANT_BOOL forward = VARIANT_FALSE;
        LONG page = 0;
        LONG size = 0;
        // The options replace all four defaults together. Once the object is present its values
        // are taken as they are, even a page size of 0.
        if (const Ptr<IPQXReportPartFetchOptions> options =
                read(*RequestContext, &IPQXReportPartRequestContext::get_ReportPartFetchOptions)) {
            bookmark = readText(*options, &IPQXReportPartFetchOptions::get_BookmarkDataContext);
            forward = readValue(*options, &IPQXReportPartFetchOptions::get_IsSearchForward);
            page = readValue(*options, &IPQXReportPartFetchOptions::get_PageNumber);
            size = readValue(*options, &IPQXReportPartFetchOptions::get_PageSize);
        }
        call([&] { return request->put_BookmarkDataContext(bookmark.get()); });
        call([&] { return request->put_IsSearchForward(forward); });
        call([&] { return request->put_PageNumber(page); });
        call([&] { return request->put_PageSize(size); });
        storeBytes(send(getReportPartsRequest, request.get()).get(), *ReportParts);
        return S_OK;
    });
}

// Returns the node that the drilled part leads to. NodeID is set to null first and receives the
// node only after the reply has been read into it, so a failure at any step hands out no
// half-filled node.
HRESULT QXReportSource::DrillReportPart(IPQXDrillReportPartRequestContext* RequestContext, IPQXTotallerNodeID** NodeID)
{
    if (RequestContext == nullptr || NodeID == nullptr) {
        return E_POINTER;
    }
    *NodeID = nullptr;
    return lockFreeFrame([&] {
        const Ptr<IPQXReportStateInfo> state =
            read(*RequestContext, &IPQXDrillReportPartRequestContext::get_ReportStateInfo);
        const Ptr<sa::IPQXReportPartIDs> ids =
            read(*RequestContext, &IPQXDrillReportPartRequestContext::get_ReportPartIDs);
        const Ptr<ISAFetchReportPartRequest> request = openReportParts(drillReportPartRequest, state.get(), ids.get());
        const LONG x = readValue(*RequestContext, &IPQXDrillReportPartRequestContext::get_XOffset);
        call([&] { return request->put_XOffset(x); });
        const LONG y = readValue(*RequestContext, &IPQXDrillReportPartRequestContext::get_YOffset);
        call([&] { return request->put_YOffset(y); });
        const Ptr<IPQXTotallerNodeID> node =
            create<IPQXTotallerNodeID>(QXTotallerNodeID::clsid, u"TotallerNodeID", u"PQXTotallerNodeID");
        // The reply is a temporary that lives until the end of this full statement, so the raw
        // pointer stays valid while fillNodeFromReply reads it.
        fillNodeFromReply(*node, send(drillReportPartRequest, request.get()).get());
        return node.copyTo(NodeID);
    });
}

// Asks with a property bag instead of a typed request object, and the reply is a bag too. The
// reply is read completely before the result object is created, and Result stays null until that
// object is filled.
HRESULT QXReportSource::NavigateToReportPart(IPQXReportPartNavigationRequestContext* RequestContext,
                                             IPQXReportPartNavigationResult** Result)
{
    if (RequestContext == nullptr || Result == nullptr) {
        return E_POINTER;
    }
    *Result = nullptr;
    return lockFreeFrame([&] {
        bringStateInLine(read(*RequestContext, &IPQXReportPartNavigationRequestContext::get_ReportStateInfo).get());
        const Ptr<sa::IPQXPropertyBag> bag =
            create<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", u"PQXPropertyBag");
        ComBstr objectName;
        ComBstr dataContext;
        if (const Ptr<sa::IPQXReportPart> part =
                read(*RequestContext, &IPQXReportPartNavigationRequestContext::get_ReportPart)) {
            objectName = readText(*part, &sa::IPQXReportPart::get_ObjectName);
            dataContext = readText(*part, &sa::IPQXReportPart::get_DataContext);
        }
        // Both names are put in the bag even when the context has no part; the strings are then
        // the default ones declared above.
        putBagValue(*bag, u"ObjectName", ComVariant(objectName.view()).get());
        putBagValue(*bag, u"DataContext", ComVariant(dataContext.view()).get());

        const Ptr<sa::IPQXPropertyBag> reply = bagOf(send(navigateToReportPartRequest, bag.get()).get());
        // bagLong gives 0 for a number the reply lacks, so a result with page 0 or section 0 may
        // mean that the server sent none.
        const LONG page = bagLong(*reply, u"PageNumber");
        const LONG section = bagLong(*reply, u"SectionNumber");
        const Ptr<sa::IPQXGroupPath> path = bagGroupPath(*reply, u"GroupPath");
        const ComBstr names = bagText(*reply, u"GroupNamePath");

        const Ptr<IPQXReportPartNavigationResult> result = create<IPQXReportPartNavigationResult>(
            CPQXReportPartNavigationResult::clsid, u"ReportPartNavigationResult");
        call([&] { return result->put_PageNumber(page); });
        call([&] { return result->put_SectionNumber(section); });
        // The place as a node the viewer can drill from, when the server named the group.
        if (path || !names.isNull()) {
            const Ptr<IPQXTotallerNodeID> node =
                create<IPQXTotallerNodeID>(QXTotallerNodeID::clsid, u"TotallerNodeID", u"PQXTotallerNodeID");
            // Path and names are independent: either one is enough to make the node, and only what
            // the server sent is put on it. With neither, DrillDownContext is not set at all.
            if (path) {
                call([&] { return node->put_GroupPath(path.get()); });
            }
            if (!names.isNull()) {
                call([&] { return node->put_GroupNamePath(names.get()); });
            }
            call([&] { return result->put_DrillDownContext(node.get()); });
        }
        return result.copyTo(Result);
    });
}

// Turns the options' list of part names into a collection of parts. Without options, or with an
// empty list, it succeeds and leaves the result null, so callers must check the pointer as well as
// the HRESULT.
HRESULT QXReportSource::GetInitialReportPart(sa::IPQXReportPartIDs** ReportPartIDs)
{
    // Checked before any work, so no collection is made for a caller that cannot take it.
    if (ReportPartIDs == nullptr) {
        return E_POINTER;
    }
    *ReportPartIDs = nullptr;
    return lockFreeFrame([&] {
        const Ptr<sa::IPQXReportOptions> options = held(reportOptions_);
        if (!options) {
            return S_OK;
        }
        const ComBstr names = readText(*options, &sa::IPQXReportOptions::get_InitialReportPartNames);
        if (names.view().empty()) {
            return S_OK;
        }
        const ComBstr dataContext = readText(*options, &sa::IPQXReportOptions::get_InitialDataContext);
        const Ptr<sa::IPQXReportPartIDs> ids = create<sa::IPQXReportPartIDs>(CLSID_ReportPartIDs, u"ReportPartIDs");
        std::u16string_view rest = names.view();
        while (!rest.empty()) {
            // Cuts one name off the front per round. "Sales;;Total" gives "Sales", then an empty
            // piece that is skipped, then "Total", so two parts are added. When no separator is
            // left, find returns npos, substr takes the remainder and rest becomes empty, which
            // ends the loop. A list of separators alone gives an empty collection, not null.
            const std::size_t end = rest.find(partSeparator);
            const std::u16string_view piece = rest.substr(0, end);
            rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
            if (piece.empty()) {
                continue;
            }
            const Ptr<sa::IPQXReportPart> part = create<sa::IPQXReportPart>(CLSID_ReportPartID, u"ReportPartID");
            const ComBstr objectName(piece);
            call([&] { return part->put_ObjectName(objectName.get()); });
            // The options hold a single data context, so every part gets the same one.
            call([&] { return part->put_DataContext(dataContext.get()); });
            call([&] { return ids->Add(part.get()); });
        }
        return ids.copyTo(ReportPartIDs);
    });
}

// ---- Report information and alerts ----

HRESULT QXReportSource::GetReportInfo(IPQXRequestContext*, IPQXReportInfo** ReportInfo)
{
    if (ReportInfo == nullptr) {
        return E_POINTER;
    }
    *ReportInfo = nullptr;
    return lockFreeFrame([&] {
        const Ptr<IPQXReportInfo> info = create<IPQXReportInfo>(CReportInfo::clsid, u"ReportInfo");
        const Ptr<IPQXReportStateInfo> state = create<IPQXReportStateInfo>(CReportStateInfo::clsid, u"ReportStateInfo");
        const Ptr<IPQXPromptingRequestInfo> prompting =
            create<IPQXPromptingRequestInfo>(CPromptingRequestInfo::clsid, u"PromptingRequestInfo");
        // Both flags are set before the first prompt call, since the same prompting object serves
        // the log-on infos and the parameter fields.
        call([&] { return prompting->put_All(VARIANT_TRUE); });
        call([&] { return prompting->put_IncludeOndemandSubreport(VARIANT_TRUE); });

        const Ptr<sa::IPQXConnectionInfos> logOns = promptDatabaseLogOnInfos(prompting.get());
        call([&] { return state->put_DatabaseLogOnInfos(logOns.get()); });
        const Ptr<sa::IPQXFields> fields = promptParameterFields(prompting.get());
        call([&] { return state->put_ParameterFields(fields.get()); });
        const ComBstr formula = recordFilterText();
        call([&] { return state->put_SelectionFormula(formula.get()); });
        call([&] { return info->put_ReportStateInfo(state.get()); });

        // This request has no argument object. bagOf raises E_FAIL if the reply is missing or
        // isn't a property bag, so in that case the state gathered above is not returned either.
        const Ptr<sa::IPQXPropertyBag> reply = bagOf(send(getReportInfoRequest, nullptr).get());
        // A size missing from the reply is stored as 0, without an error.
        const LONG width = bagLong(*reply, u"PageWidth");
        call([&] { return info->put_PageWidth(width); });
        const LONG height = bagLong(*reply, u"PageHeight");
        call([&] { return info->put_PageHeight(height); });
        return info.copyTo(ReportInfo);
    });
}

HRESULT QXReportSource::GetTriggeredAlerts(IPQXRequestContext* RequestContext, sa::IPQXAlerts** Alerts)
{
    if (RequestContext == nullptr || Alerts == nullptr) {
        return E_POINTER;
    }
    *Alerts = nullptr;
    return lockFreeFrame([&] {
        bringStateInLine(RequestContext);
        const Ptr<IUnknown> reply = send(getTriggeredAlertsRequest, nullptr);
        // No alert triggered: the server may answer with no collection at all.
        if (!reply) {
            return S_OK;
        }
        Ptr<sa::IPQXAlerts> alerts;
        // Only a null reply counts as "no alerts". An object that doesn't offer the alerts
        // interface is an error here, unlike in MapRecordToPage, where an unsuitable reply still
        // gives a result.
        call([&] { return reply->QueryInterface(sa::IPQXAlerts::iid, alerts.putVoid()); });
        return alerts.copyTo(Alerts);
    });
}

// ---- Record to page ----

HRESULT QXReportSource::MapRecordToPage(sa::IPQXGroupPath* GroupPath, LONG recordKey,
                                        sa::IPQXGroupPath* recordGroupPath, BSTR formula,
                                        IPQXDestinationPageInfo** DestinationPageInfo)
{
    // The pointers are checked in order before the frame is entered, and the first failure decides
    // the code returned. The formula is not checked, because a null BSTR conventionally means an
    // empty string.
    if (HRESULT hr = checkPointer(GroupPath); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(recordGroupPath); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(DestinationPageInfo); FAILED(hr)) {
        return hr;
    }
    *DestinationPageInfo = nullptr;
    return lockFreeFrame([&] {
        // Tested before the request is created, so a source without a remote agent fails with its
        // own message and sends nothing.
        if (!server_.remoteAgent()) {
            raise(qxErrInternal, remoteAgentNotSetMessage);
        }
        const Ptr<ISASearchReportRecordRequest> request =
            create<ISASearchReportRecordRequest>(CLSID_SearchReportRecordRequest, u"SearchReportRecordRequest");
        call([&] { return request->put_RequestCommandId(searchReportRecordRequest); });
        call([&] { return request->put_GroupPath(GroupPath); });
        call([&] { return request->put_RecordGroupPath(recordGroupPath); });
        call([&] { return request->put_RecordKey(recordKey); });
        call([&] { return request->put_Formula(formula); });
        const Ptr<IUnknown> reply = send(searchReportRecordRequest, request.get());

        Ptr<IPQXDestinationPageInfo> info;
        sa_error::CheckHResult(unit(), CDestinationPageInfo::createNew(info), u"DestinationPageInfo");
        // A reply without a search result leaves the record nowhere: page and section -1.
        Ptr<sa::IPQXRecordSearchResult> found;
        if (reply) {
            // The HRESULT is left unread on purpose: on failure found stays null, and the test
            // below then keeps the destination's initial values.
            reply->QueryInterface(sa::IPQXRecordSearchResult::iid, found.putVoid());
        }
        if (found) {
            // The values go in through the class's own setters, which is why the object is needed
            // here as the class and not just as the interface.
            CDestinationPageInfo& destination = CDestinationPageInfo::of(*info);
            destination.setPageNumber(readValue(*found, &sa::IPQXRecordSearchResult::get_PageNumber));
            destination.setSectionNumber(readValue(*found, &sa::IPQXRecordSearchResult::get_SectionNumber));
            destination.setGroupPath(read(*found, &sa::IPQXRecordSearchResult::get_GroupPath).get());
            destination.setIsFullMatch(readValue(*found, &sa::IPQXRecordSearchResult::get_IsFullMatch));
        }
        // Success doesn't mean that the record was found; the caller learns that from the page
        // number, or from the full-match flag when a search result came back.
        return info.copyTo(DestinationPageInfo);
    });
}

}  // namespace tolvark
