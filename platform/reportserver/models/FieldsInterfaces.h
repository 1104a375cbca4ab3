// The field collection of the report server's data-definition model (the parameter fields of a
// report state, the fields a search selects, the fields of a table) and the fields in it as the
// model stand-ins make them: a name and a kind each, and the database field of a table. Header
// only; clients create the objects by CLSID.
//
// The collection's IID and CLSID and the database field's IID are the model's own. The field's
// class and its IPQXModelField interface, and the database field's class, are ours, made up once
// and kept stable: the model's field classes are not known here. Both field interfaces extend the
// field interface that Tolvark's shared code already calls, so every field answers that one as
// well.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/ModelInterfaces.h"

inline constexpr CLSID CLSID_Fields = platform::com::guid("{5F4D5FE1-1647-4C3F-AA09-EE12325BDF95}");
inline constexpr CLSID CLSID_Field = platform::com::guid("{F257E61E-9652-4066-A897-C26A50DB10C3}");
inline constexpr CLSID CLSID_DatabaseField = platform::com::guid("{E6BCB612-7F31-416E-AD8C-E44435D65699}");

namespace sa {

// A field: Clone and get_Name come first, as in the field interface it extends.
struct IPQXModelField : IPQXField {
    static constexpr IID iid = platform::com::guid("{605BE309-4163-4C56-80A4-C8D7B275B0BA}");
    using Base = IPQXField;
    using Cloned = IPQXField;  // its Clone is the inherited slot

    virtual HRESULT CopyTo(IPQXModelField* target, VARIANT_BOOL deepCopy) = 0;
    // Same name (case-sensitively), same kind and same value kind.
    virtual HRESULT Equals(IPQXModelField* other, VARIANT_BOOL* equal) = 0;
    // "name (kind n)".
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // The model's field kind (1 database field, 2 formula, 3 parameter, 4 special, 5 summary ...).
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT put_Kind(LONG kind) = 0;
    // The kind of the field's values (get_ValueKind is the field interface's); a new field has 0.
    virtual HRESULT put_ValueKind(LONG valueKind) = 0;

protected:
    ~IPQXModelField() = default;
};

// A field of a table of the database model: its name, the alias of its table, the heading the
// report shows for it, and whether a table link may join on it.
struct IPQXDatabaseField : IPQXField {
    static constexpr IID iid = platform::com::guid("{86ACA0BB-3E06-11D3-9169-00902741EE7C}");
    using Base = IPQXField;
    using Cloned = IPQXField;  // its Clone is the inherited slot

    virtual HRESULT CopyTo(IPQXDatabaseField* target, VARIANT_BOOL deepCopy) = 0;
    // Every property the same, texts case-sensitively.
    virtual HRESULT Equals(IPQXDatabaseField* other, VARIANT_BOOL* equal) = 0;
    // "alias.name (value kind n)", or "name (value kind n)" without a table alias.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // The kind of the field's values (get_ValueKind is the field interface's); a new field has 0.
    virtual HRESULT put_ValueKind(LONG valueKind) = 0;
    virtual HRESULT get_TableAlias(BSTR* alias) = 0;
    virtual HRESULT put_TableAlias(BSTR alias) = 0;
    virtual HRESULT get_HeadingText(BSTR* heading) = 0;
    virtual HRESULT put_HeadingText(BSTR heading) = 0;
    // Whether a table link may join on this field (an indexed field); true unless set false.
    virtual HRESULT get_IsLinkField(VARIANT_BOOL* isLinkField) = 0;
    virtual HRESULT put_IsLinkField(VARIANT_BOOL isLinkField) = 0;

protected:
    ~IPQXDatabaseField() = default;
};

// An ordered list of fields. Items are compared through IPQXModelField or IPQXDatabaseField; a
// field of another implementation (one answering IPQXField only) is compared and described by its
// name.
struct IPQXFields : IDispatch {
    static constexpr IID iid = platform::com::guid("{FD51A72E-3F89-11D3-A682-000000000000}");

    // A deep clone clones every field, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXFields** clone) = 0;
    virtual HRESULT CopyTo(IPQXFields* target, VARIANT_BOOL deepCopy) = 0;
    // The same number of fields, equal in order.
    virtual HRESULT Equals(IPQXFields* other, VARIANT_BOOL* equal) = 0;
    // The fields' texts joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXField** field) = 0;
    // Appends the field itself, not a copy.
    virtual HRESULT Add(IPQXField* field) = 0;
    // The index of the first field of that name compared without regard to case (in the language
    // of lcid), or -1 when there is none. A name index keeps a bulk load linear.
    virtual HRESULT FindByName(BSTR name, LCID lcid, LONG* index) = 0;
    // The ordered-collection operations every data-definition collection has
    // (DataDefinitionItemsInterfaces.h).
    virtual HRESULT Insert(IPQXField* field, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Move(LONG from, LONG to, LONG* movedTo) = 0;
    virtual HRESULT IndexOf(IPQXField* field, LONG* index) = 0;
    virtual HRESULT Reserve(LONG count) = 0;

protected:
    ~IPQXFields() = default;
};

}  // namespace sa
