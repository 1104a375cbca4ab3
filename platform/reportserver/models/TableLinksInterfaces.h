// The links between the tables of the report server's database model: a link (the two tables by
// alias, how they are joined and the field pairs that join them) and the collection of a
// report's links. Header only; clients create the objects by CLSID.
//
// The two CLSIDs are the model's own; the two IIDs are ours, made up once and kept stable,
// because the model's are not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/models/StringsInterfaces.h"

inline constexpr CLSID CLSID_TableLink = platform::com::guid("{037298C0-60E8-4DA6-AC22-C1DA790533C4}");
inline constexpr CLSID CLSID_TableLinks = platform::com::guid("{07C1347C-DA5F-4D32-BFEA-B608CA4F3AE7}");

namespace sa {

// A link from a source table to a target table: field i of the source names joins field i of the
// target.
struct IPQXTableLink : IDispatch {
    static constexpr IID iid = platform::com::guid("{82C4D1E5-E19C-4FE5-AAF2-19055A9CFE48}");

    // A deep clone clones the two field-name lists, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXTableLink** clone) = 0;
    virtual HRESULT CopyTo(IPQXTableLink* target, VARIANT_BOOL deepCopy) = 0;
    // The same aliases and field names without regard to case, in order, and the same join type.
    virtual HRESULT Equals(IPQXTableLink* other, VARIANT_BOOL* equal) = 0;
    // "source -> target (join n: a=b, c=d)".
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_SourceTableAlias(BSTR* alias) = 0;
    virtual HRESULT put_SourceTableAlias(BSTR alias) = 0;
    virtual HRESULT get_TargetTableAlias(BSTR* alias) = 0;
    virtual HRESULT put_TargetTableAlias(BSTR alias) = 0;
    // How the tables are joined (0 to 9); a new link has 0.
    virtual HRESULT get_JoinType(LONG* joinType) = 0;
    virtual HRESULT put_JoinType(LONG joinType) = 0;
    // The lists the link holds itself (never null): a name added to one is the link's.
    virtual HRESULT get_SourceFieldNames(IPQXStrings** names) = 0;
    // Holds the given list itself; null is E_POINTER.
    virtual HRESULT put_SourceFieldNames(IPQXStrings* names) = 0;
    virtual HRESULT get_TargetFieldNames(IPQXStrings** names) = 0;
    virtual HRESULT put_TargetFieldNames(IPQXStrings* names) = 0;

protected:
    ~IPQXTableLink() = default;
};

// An ordered list of table links. A link is found by its two aliases in order, without regard to
// case.
struct IPQXTableLinks : IDispatch {
    static constexpr IID iid = platform::com::guid("{6D1CA829-72C9-4E8E-9524-DE10C98BC97E}");

    // A deep clone clones every link, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXTableLinks** clone) = 0;
    virtual HRESULT CopyTo(IPQXTableLinks* target, VARIANT_BOOL deepCopy) = 0;
    // The same number of links, equal in order.
    virtual HRESULT Equals(IPQXTableLinks* other, VARIANT_BOOL* equal) = 0;
    // The links' texts joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1. The item is the link held, not a copy.
    virtual HRESULT get_Item(LONG index, IPQXTableLink** link) = 0;
    // Appends the link itself, not a copy.
    virtual HRESULT Add(IPQXTableLink* link) = 0;
    // The index of the first link from sourceAlias to targetAlias, or -1. A link the other way
    // round is not found.
    virtual HRESULT FindByAliases(BSTR sourceAlias, BSTR targetAlias, LONG* index) = 0;
    // Puts the link itself before the one at index, or at the end for -1; answers where it went.
    // DISP_E_BADINDEX for an index outside -1..Count.
    virtual HRESULT Insert(IPQXTableLink* link, LONG index, LONG* insertedAt) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT Remove(LONG index) = 0;

protected:
    ~IPQXTableLinks() = default;
};

}  // namespace sa
