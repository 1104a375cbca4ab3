// The requests of the connection directory: the children of an item (and, under the same class,
// the tables of a connection item), the field detail of a list of tables, and named properties of
// an item. Each carries the directory context of its browse.
#pragma once

#include <new>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComBstr.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Three request classes store what a directory browse needs and give it back through the argument
// helpers of RequestBase. Each keeps its directory context as a plain IDispatch pointer beside the
// item or items it asks about, and these may be put in any order. The properties request differs
// in that its names are added one at a time to a list that is made on demand and handed out only
// as a copy.
class FetchDirectoryItemChildrenRequest final
    : public RequestBase<FetchDirectoryItemChildrenRequest, ISAFetchDirectoryItemChildrenRequest> {
public:
    static constexpr com::ClassRegistration registration{CLSID_FetchDirectoryItemChildrenRequest,
                                                         "FetchDirectoryItemChildrenRequest Class",
                                                         "ReportServer.FetchDirectoryItemChildrenRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FetchDirectoryItemChildrenRequest>& dispatchTable()
    {
        using R = FetchDirectoryItemChildrenRequest;
        // The local static is built on the first call, and C++ guarantees that threads arriving
        // together build it only once. The reference returned stays good after the call for that
        // reason.
        static const auto table =
            requestTable(com::property(u"DirectoryItem", 3, &R::get_DirectoryItem, &R::put_DirectoryItem),
                         com::property(u"Context", 4, &R::get_Context, &R::put_Context));
        return table;
    }

    HRESULT get_DirectoryItem(IDispatch** item) override { return readArgument(item_, item); }
    HRESULT put_DirectoryItem(IDispatch* item) override { return writeArgument(u"DirectoryItem", item_, item); }
    HRESULT get_Context(IDispatch** context) override { return readArgument(context_, context); }
    HRESULT put_Context(IDispatch* context) override { return writeArgument(u"Context", context_, context); }

private:
    // Outside the class itself, only com::ClassAccess can reach the private constructor. A local
    // variable of this type elsewhere does not compile, which keeps instances under COM reference
    // counting.
    friend com::ClassAccess;
    FetchDirectoryItemChildrenRequest() = default;
    ~FetchDirectoryItemChildrenRequest() override = default;

    com::ComPtr<IDispatch> item_;
    com::ComPtr<IDispatch> context_;
};

// Differs from the children request in taking a collection, DirectoryItems, where that one takes a
// single DirectoryItem. Both are plain IDispatch pointers in the same position, so the compiler
// will not notice one passed for the other.
class FetchConnectionTableDetailInfoRequest final
    : public RequestBase<FetchConnectionTableDetailInfoRequest, ISAFetchConnectionTableDetailInfoRequest> {
public:
    static constexpr com::ClassRegistration registration{CLSID_FetchConnectionTableDetailInfoRequest,
                                                         "FetchConnectionTableDetailInfoRequest Class",
                                                         "ReportServer.FetchConnectionTableDetailInfoRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FetchConnectionTableDetailInfoRequest>& dispatchTable()
    {
        using R = FetchConnectionTableDetailInfoRequest;
        static const auto table =
            requestTable(com::property(u"DirectoryItems", 3, &R::get_DirectoryItems, &R::put_DirectoryItems),
                         com::property(u"Context", 4, &R::get_Context, &R::put_Context));
        return table;
    }

    HRESULT get_DirectoryItems(IDispatch** items) override { return readArgument(items_, items); }
    // The collection is handed on as one object: its items are neither counted nor examined here,
    // so an empty collection is not refused at this point.
    HRESULT put_DirectoryItems(IDispatch* items) override { return writeArgument(u"DirectoryItems", items_, items); }
    HRESULT get_Context(IDispatch** context) override { return readArgument(context_, context); }
    HRESULT put_Context(IDispatch* context) override { return writeArgument(u"Context", context_, context); }

private:
    friend com::ClassAccess;
    FetchConnectionTableDetailInfoRequest() = default;
    ~FetchConnectionTableDetailInfoRequest() override = default;

    com::ComPtr<IDispatch> items_;
    com::ComPtr<IDispatch> context_;
};

// Gathers the property names by repeated AddPropertyName calls instead of one put. Names build up
// over the life of the request, and no method here removes one or empties the list, so a different
// set of names needs a new request.
class FetchDirectoryItemPropertiesRequest final
    : public RequestBase<FetchDirectoryItemPropertiesRequest, ISAFetchDirectoryItemPropertiesRequest> {
public:
    static constexpr com::ClassRegistration registration{CLSID_FetchDirectoryItemPropertiesRequest,
                                                         "FetchDirectoryItemPropertiesRequest Class",
                                                         "ReportServer.FetchDirectoryItemPropertiesRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FetchDirectoryItemPropertiesRequest>& dispatchTable()
    {
        using R = FetchDirectoryItemPropertiesRequest;
        // Context is number 3 and DirectoryItem number 4 here, the reverse of the item and context
        // in the two requests above, so numbers cannot be carried over from one class to another.
        // PropertyNames has a getter only; the list grows through AddPropertyName.
        static const auto table =
            requestTable(com::property(u"Context", 3, &R::get_Context, &R::put_Context),
                         com::property(u"DirectoryItem", 4, &R::get_DirectoryItem, &R::put_DirectoryItem),
                         com::method(u"AddPropertyName", 5, &R::AddPropertyName),
                         com::property(u"PropertyNames", 6, &R::get_PropertyNames));
        return table;
    }

    HRESULT get_Context(IDispatch** context) override { return readArgument(context_, context); }
    HRESULT put_Context(IDispatch* context) override { return writeArgument(u"Context", context_, context); }
    HRESULT get_DirectoryItem(IDispatch** item) override { return readArgument(item_, item); }
    HRESULT put_DirectoryItem(IDispatch* item) override { return writeArgument(u"DirectoryItem", item_, item); }
    // Each name is logged as its own "PropertyName" argument, in order.
    HRESULT AddPropertyName(BSTR name) override;
    // A copy of the names added so far.
    HRESULT get_PropertyNames(sa::IPQXStrings** names) override;

private:
    friend com::ClassAccess;
    FetchDirectoryItemPropertiesRequest() = default;
    ~FetchDirectoryItemPropertiesRequest() override = default;

    com::ComPtr<IDispatch> context_;
    com::ComPtr<IDispatch> item_;
    // Gives writeArgument a place to store each name. It holds just the latest one and has no
    // getter: after adding "A" and then "B" it holds "B", while names_ has both.
    com::ComBstr lastName_;
    // Null until the first name is added. get_PropertyNames answers with a new empty list in that
    // case, so callers get a list object and not a null pointer when no name was added.
    com::ComPtr<sa::IPQXStrings> names_;
};

}  // namespace platform::reportserver
