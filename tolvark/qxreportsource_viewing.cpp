// The report source's viewing requests: pages, the group tree, page numbers, text and group
// searches, drill-downs and exports. Each brings its context's state in line, makes one
// FetchReportViewingRequest with the data definition, the node's group path, the call's own
// arguments and the subreport's, sends it and converts the reply.
#include <cstdint>
#include <vector>

#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "tolvark/qxreportsource.h"
#include "tolvark/qxreportsource_replies.h"
#include "tolvark/valueobjects/TotallerNodeID.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

// A member passes its number twice, to openViewing for the request object and to sendViewing for
// the send. The two must be the same.
constexpr LONG getPageRequest = 128;
constexpr LONG getTotallerRequest = 129;
constexpr LONG findGroupRequest = 130;
constexpr LONG getLastPageNumberRequest = 131;
constexpr LONG findTextRequest = 132;
constexpr LONG exportRequest = 134;
constexpr LONG drillGraphRequest = 208;
constexpr LONG drillMapRequest = 209;

// A subreport context that gives no page number asks about no page in particular.
constexpr LONG noSubreportPage = -1;

}  // namespace

// First half of a viewing call; the caller then adds its own arguments and finishes with
// sendViewing. With a null creationFailure, a request that cannot be created raises. With a
// pointer, the code is stored there and a null request comes back, which the caller must test.
// Other failures raise either way.
ComPtr<ISAFetchReportViewingRequest> QXReportSource::openViewing(LONG id, IPQXRequestContext* context,
                                                                 HRESULT* creationFailure)
{
    // Runs before the data definition is read below, so that the definition sent already reflects
    // the context's formula and parameter values. In the other order the request would carry the
    // state of the previous call.
    bringStateInLine(context);

    Ptr<ISAFetchReportViewingRequest> request;
    if (creationFailure != nullptr) {
        const HRESULT hr = CoCreateInstance(CLSID_FetchReportViewingRequest, nullptr, reportSourceClassContext,
                                            ISAFetchReportViewingRequest::iid, request.putVoid());
        // Success without an object also counts as a failure and is stored as E_NOINTERFACE, so a
        // null request always comes with a failing code.
        if (FAILED(hr) || !request) {
            *creationFailure = FAILED(hr) ? hr : E_NOINTERFACE;
            return {};
        }
    } else {
        request = create<ISAFetchReportViewingRequest>(CLSID_FetchReportViewingRequest, u"FetchReportViewingRequest");
    }
    call([&] { return request->put_RequestCommandId(id); });

    // The definition the report is viewed with; a source without one sends none.
    if (const Ptr<IPQXDataDefController> dataDef = held(dataDefController_)) {
        // Three cases send no definition: no controller, a controller without a definition, and,
        // as a null argument, a definition without a viewing part.
        if (const Ptr<sa::IPQXDataDefinition> definition = read(*dataDef, &IPQXDataDefController::get_DataDefinition)) {
            const Ptr<IDispatch> viewing = read(*definition, &sa::IPQXDataDefinition::get_ViewingDataDefinition);
            call([&] { return request->put_DataDefinition(viewing.get()); });
        }
    }
    if (context != nullptr) {
        // A context need not name a node, nor a node a path. In both cases GroupPath is left unset
        // on the request.
        if (const Ptr<IPQXTotallerNodeID> node = read(*context, &IPQXRequestContext::get_TotallerNodeID)) {
            if (const Ptr<sa::IPQXGroupPath> path = read(*node, &IPQXTotallerNodeID::get_GroupPath)) {
                call([&] { return request->put_GroupPath(path.get()); });
            }
        }
    }
    return request;
}

// Second half of a viewing call. It takes the id and context that openViewing was given, adds what
// is common to the end of each request and returns the server's reply unconverted. The caller
// picks the conversion: bytes, a page number or a node.
ComPtr<IUnknown> QXReportSource::sendViewing(LONG id, ISAFetchReportViewingRequest& request,
                                             IPQXRequestContext* context, bool pageFlag)
{
    // Set for the three requests whose reply pageNumberOf reads (last page, text search, group
    // search) and clear for pages, the group tree, drill-downs and exports.
    call([&] { return request.put_PageFlag(pageFlag ? 1 : 0); });
    const Ptr<IPQXSubreportRequestContext> subreport =
        context != nullptr ? read(*context, &IPQXRequestContext::get_SubreportRequestContext) : nullptr;
    // Without a subreport context none of the subreport properties is touched, so the request is
    // about the main report.
    if (subreport) {
        LONG page = noSubreportPage;
        // A getter that fails is no error here. The value is set again because the getter may have
        // written to it before failing.
        if (FAILED(subreport->get_PageNumber(&page))) {
            page = noSubreportPage;
        }
        call([&] { return request.put_SubreportPageNumber(page); });
        if (const Ptr<IPQXTotallerNodeID> node = read(*subreport, &IPQXSubreportRequestContext::get_TotallerNodeID)) {
            const Ptr<sa::IPQXGroupPath> path = read(*node, &IPQXTotallerNodeID::get_GroupPath);
            // Unlike the main report's path, a null path is passed on as it is once the subreport
            // has a node.
            call([&] { return request.put_SubreportGroupPath(path.get()); });
            const ComBstr name = readText(*node, &IPQXTotallerNodeID::get_GroupName);
            call([&] { return request.put_SubreportGroupName(name.get()); });
        }
        const ComBstr name = readText(*subreport, &IPQXSubreportRequestContext::get_SubreportName);
        call([&] { return request.put_SubreportName(name.get()); });
        // Positions are required: a getter that fails raises, where the page number above falls
        // back to -1.
        const LONG x = readValue(*subreport, &IPQXSubreportRequestContext::get_XPosition);
        call([&] { return request.put_SubreportXPosition(x); });
        const LONG y = readValue(*subreport, &IPQXSubreportRequestContext::get_YPosition);
        call([&] { return request.put_SubreportYPosition(y); });
    }
    return send(id, &request);
}

// Used by the text search and the drill-downs, which reach their page through another context. The
// caller's place goes into the error, so it names the member that was called.
ComPtr<IPQXPageRequestContext> QXReportSource::pageContextOf(Ptr<IPQXPageRequestContext> page, Where where) const
{
    // Its page number is one of the request's arguments: a search or drill without one is malformed.
    if (!page) {
        raiseCode(E_INVALIDARG, where);
    }
    return page;
}

// Turns the client's array into a path with one entry per element, in array order. A 16-bit array
// holding 10 and -1 gives a path of 10 and 65535, because the reader takes 16-bit elements as
// unsigned.
ComPtr<sa::IPQXGroupPath> QXReportSource::maxNodeCountsPath(const VARIANT& counts)
{
    std::vector<LONG> values;
    // The reader answers with a code and does not raise, so its failure is raised here, before a
    // path is created.
    if (const HRESULT hr = reportsource::readMaxNodeCounts(counts, values); FAILED(hr)) {
        raiseCode(hr);
    }
    const Ptr<sa::IPQXGroupPath> path = create<sa::IPQXGroupPath>(CLSID_GroupPath, u"GroupPath");
    for (const LONG value : values) {
        const ComVariant level(static_cast<std::int32_t>(value));
        call([&] { return path->Add(level.get()); });
    }
    return path;
}

HRESULT QXReportSource::GetPage(IPQXPageRequestContext* RequestContext, VARIANT* Page)
{
    if (RequestContext == nullptr || Page == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        // May be null: openViewing and sendViewing then leave out the state, the group path and
        // the subreport.
        const Ptr<IPQXRequestContext> context = read(*RequestContext, &IPQXPageRequestContext::get_RequestContext);
        const Ptr<ISAFetchReportViewingRequest> request = openViewing(getPageRequest, context.get());
        // Read after openViewing, so the context's state is already in force if the page number
        // cannot be read.
        const LONG page = readValue(*RequestContext, &IPQXPageRequestContext::get_PageNumber);
        call([&] { return request->put_PageNumber(page); });
        // The reply is held by a temporary until storeBytes returns, so its bytes stay valid while
        // they are stored.
        storeBytes(sendViewing(getPageRequest, *request, context.get(), false).get(), *Page);
        return S_OK;
    });
}

HRESULT QXReportSource::GetTotaller(IPQXTotallerRequestContext* RequestContext, VARIANT* Totaller)
{
    if (RequestContext == nullptr || Totaller == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        const Ptr<IPQXRequestContext> context = read(*RequestContext, &IPQXTotallerRequestContext::get_RequestContext);
        const Ptr<ISAFetchReportViewingRequest> request = openViewing(getTotallerRequest, context.get());
        const Ptr<sa::IPQXGroupPath> root = read(*RequestContext, &IPQXTotallerRequestContext::get_RootGroupPath);
        // Passed on even when null; only the node counts below are left out when the client gave
        // none.
        call([&] { return request->put_RootGroupPath(root.get()); });
        ComVariant counts;
        call([&] { return RequestContext->get_MaxNodeCounts(counts.receive()); });
        // An empty VARIANT means that the client set no counts, and MaxNodeCounts stays unset.
        // Other values must be an integer array, or the call fails with the reader's code.
        if (counts.type() != VT_EMPTY) {
            const Ptr<sa::IPQXGroupPath> path = maxNodeCountsPath(counts.get());
            call([&] { return request->put_MaxNodeCounts(path.get()); });
        }
        const LONG levels = readValue(*RequestContext, &IPQXTotallerRequestContext::get_NumberLevelsPastRoot);
        call([&] { return request->put_NumberLevelsPastRoot(levels); });
        const LONG child = readValue(*RequestContext, &IPQXTotallerRequestContext::get_StartingChildNumber);
        call([&] { return request->put_StartingChildNumber(child); });
        // The group tree comes back as bytes, just as a page does.
        storeBytes(sendViewing(getTotallerRequest, *request, context.get(), false).get(), *Totaller);
        return S_OK;
    });
}

HRESULT QXReportSource::GetLastPageNumber(IPQXRequestContext* RequestContext, LONG* PageNumber)
{
    if (RequestContext == nullptr || PageNumber == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        // The caller's number is assigned after the reply has been read, so a failure on the way
        // leaves it unchanged.
        const Ptr<ISAFetchReportViewingRequest> request = openViewing(getLastPageNumberRequest, RequestContext);
        *PageNumber = pageNumberOf(sendViewing(getLastPageNumberRequest, *request, RequestContext, true).get());
        return S_OK;
    });
}

HRESULT QXReportSource::FindText(IPQXFindTextRequestContext* RequestContext, LONG* PageNumber)
{
    if (RequestContext == nullptr || PageNumber == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        // Checked before openViewing, so a malformed search changes nothing in the server's state.
        const Ptr<IPQXPageRequestContext> page =
            pageContextOf(read(*RequestContext, &IPQXFindTextRequestContext::get_PageRequestContext));
        const Ptr<IPQXRequestContext> context = read(*page, &IPQXPageRequestContext::get_RequestContext);
        const Ptr<ISAFetchReportViewingRequest> request = openViewing(findTextRequest, context.get());
        // Comes from the page context, while the text and direction come from the search context
        // around it.
        const LONG pageNumber = readValue(*page, &IPQXPageRequestContext::get_PageNumber);
        call([&] { return request->put_PageNumber(pageNumber); });
        const ComBstr text = readText(*RequestContext, &IPQXFindTextRequestContext::get_Text);
        call([&] { return request->put_Text(text.get()); });
        // Without the direction a backward search would run forward and find the wrong page.
        const LONG direction = readValue(*RequestContext, &IPQXFindTextRequestContext::get_SearchDirection);
        call([&] { return request->put_SearchDirection(direction); });
        *PageNumber = pageNumberOf(sendViewing(findTextRequest, *request, context.get(), true).get());
        return S_OK;
    });
}

HRESULT QXReportSource::FindGroup(IPQXFindGroupRequestContext* RequestContext, LONG* PageNumber)
{
    if (RequestContext == nullptr || PageNumber == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        const Ptr<IPQXRequestContext> context = read(*RequestContext, &IPQXFindGroupRequestContext::get_RequestContext);
        // The group the context is at, if it names one, is already on the request as GroupPath
        // when this returns.
        const Ptr<ISAFetchReportViewingRequest> request = openViewing(findGroupRequest, context.get());
        // The group to find goes beside the group the context is at, which it must not replace.
        const Ptr<sa::IPQXGroupPath> target = read(*RequestContext, &IPQXFindGroupRequestContext::get_GroupPath);
        call([&] { return request->put_TargetGroupPath(target.get()); });
        *PageNumber = pageNumberOf(sendViewing(findGroupRequest, *request, context.get(), true).get());
        return S_OK;
    });
}

// Shared by map and graph drill-downs, which differ in the request number alone. The click is
// given by page number and position, and the reply becomes a new node that the caller owns.
HRESULT QXReportSource::drill(LONG id, IPQXDrillDownRequestContext* RequestContext, IPQXTotallerNodeID** NodeID)
{
    if (RequestContext == nullptr || NodeID == nullptr) {
        return E_POINTER;
    }
    *NodeID = nullptr;
    return lockFreeFrame([&] {
        // As in FindText, a missing page context is refused before the state is touched.
        const Ptr<IPQXPageRequestContext> page =
            pageContextOf(read(*RequestContext, &IPQXDrillDownRequestContext::get_PageRequestContext));
        const Ptr<IPQXRequestContext> context = read(*page, &IPQXPageRequestContext::get_RequestContext);
        const Ptr<ISAFetchReportViewingRequest> request = openViewing(id, context.get());
        const LONG pageNumber = readValue(*page, &IPQXPageRequestContext::get_PageNumber);
        call([&] { return request->put_PageNumber(pageNumber); });
        const LONG x = readValue(*RequestContext, &IPQXDrillDownRequestContext::get_XPosition);
        call([&] { return request->put_XPosition(x); });
        const LONG y = readValue(*RequestContext, &IPQXDrillDownRequestContext::get_YPosition);
        call([&] { return request->put_YPosition(y); });
        // Created before the request is sent, so a node that cannot be created costs no trip to
        // the server.
        const Ptr<IPQXTotallerNodeID> node =
            create<IPQXTotallerNodeID>(QXTotallerNodeID::clsid, u"TotallerNodeID", u"PQXTotallerNodeID");
        fillNodeFromReply(*node, sendViewing(id, *request, context.get(), false).get());
        // The caller sees the node once it is filled; until then *NodeID stays null, also when
        // filling it raises.
        return node.copyTo(NodeID);
    });
}

HRESULT QXReportSource::DrillMap(IPQXDrillDownRequestContext* RequestContext, IPQXTotallerNodeID** NodeID)
{
    return drill(drillMapRequest, RequestContext, NodeID);
}

HRESULT QXReportSource::DrillGraph(IPQXDrillDownRequestContext* RequestContext, IPQXTotallerNodeID** NodeID)
{
    return drill(drillGraphRequest, RequestContext, NodeID);
}

HRESULT QXReportSource::Export(IPQXExportOptions* ExportOptions, IPQXRequestContext* RequestContext, VARIANT* Result)
{
    // RequestContext is not tested, because an export may come without one: the helpers accept
    // null and the export then uses the server's present state.
    if (ExportOptions == nullptr || Result == nullptr) {
        return E_POINTER;
    }
    return lockFreeFrame([&] {
        HRESULT creationFailure = S_OK;
        // The one caller that passes creationFailure, so a request that cannot be created comes
        // back as null and does not raise.
        const Ptr<ISAFetchReportViewingRequest> request = openViewing(exportRequest, RequestContext, &creationFailure);
        if (!request) {
            // Reported as the bare code: a client tells a missing request class by it alone.
            SetErrorInfo(0, nullptr);
            // Holds a failing code here, because openViewing stores one whenever it returns a null
            // request for this reason.
            return creationFailure;
        }
        const LONG format = readValue(*ExportOptions, &IPQXExportOptions::get_ExportFormatType);
        call([&] { return request->put_ExportFormatType(format); });
        const Ptr<IDispatch> options = read(*ExportOptions, &IPQXExportOptions::get_FormatOptions);
        call([&] { return request->put_FormatOptions(options.get()); });
        const Ptr<IUnknown> reply = sendViewing(exportRequest, *request, RequestContext, false);
        // The type the caller left in Result chooses the form of the answer. A slot typed
        // VT_DISPATCH or VT_UNKNOWN gets the object, and other types get the bytes through
        // storeBytes.
        if (Result->vt != VT_UNKNOWN && Result->vt != VT_DISPATCH) {
            storeBytes(reply.get(), *Result);
            return S_OK;
        }
        // A caller that hands in an object slot wants the byte array itself, under the slot's type;
        // whatever the slot held is released first.
        const Ptr<IPQXByteArray> bytes = byteArrayOf(reply.get());
        // Saved first because VariantClear resets the type to VT_EMPTY. The clearing comes after
        // the reply is converted, so a failed export leaves the caller's slot as it was.
        const VARTYPE type = Result->vt;
        call([&] { return VariantClear(Result); });
        Result->vt = type;
        if (type == VT_DISPATCH) {
            Result->pdispVal = bytes.get();
        } else {
            Result->punkVal = bytes.get();
        }
        // The VARIANT owns a reference of its own. Without this one, the local pointer's release
        // at the end of the scope could leave the caller with a dead object.
        bytes->AddRef();
        return S_OK;
    });
}

}  // namespace tolvark
