// CSAProperties: an ordered set of named values, each with a flag saying whether a value was set.
// A controller fills it with the properties a client asks of a directory item: the names first,
// the values that the item's model object already carries, then the rest from the server. The
// set guards its entries with its own critical section, so one set may be filled and read from
// several threads.
//
// Every failure is raised as _com_error (unit "saproperties"). An index outside 0..count-1 is
// raised as DISP_E_BADINDEX by every accessor that takes one, readers included, so a caller
// never mistakes a wrong index for an unset value.
//
// The object is internal to the library and takes no lock on the module: the objects that hold it
// already keep the module loaded.
#pragma once

#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/CriticalSection.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "shared/lib/isaobject.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/safearrayholder.h"

class CSAProperties final : public platform::com::ComClass<CSAProperties, ISAObject> {
public:
    // A new, empty set. A failed creation is raised.
    static platform::com::ComPtr<CSAProperties> CreateInstance();

    // n entries without names, values or set flags; whatever was held is dropped. A negative n is
    // E_INVALIDARG.
    void Resize(LONG count);
    LONG GetCount() const;

    void SetName(LONG index, const SABstr& name);
    SABstr GetName(LONG index) const;
    // Stores a copy of the value (a by-reference value as the value it refers to) and marks the
    // entry set.
    void SetValue(LONG index, const VARIANT& value);
    // False, *value untouched, when the entry was never set; otherwise *value (a valid VARIANT,
    // cleared first) receives a copy. A null value is E_POINTER.
    bool GetValue(LONG index, VARIANT* value) const;
    bool IsSet(LONG index) const;
    // Every entry set; true for an empty set.
    bool AllSet() const;

    // names holds a one-dimensional SAFEARRAY of BSTR, or of VARIANTs each holding a BSTR
    // (directly or by reference); anything else is E_INVALIDARG and changes nothing. An array
    // without names changes nothing. Otherwise the set becomes one entry per name, in order,
    // and each name that the model object's property collection holds gets its value and is
    // marked set. A model object that is absent or not a model object is E_POINTER.
    void LoadValues(const VARIANT& names, IUnknown* modelObject);

    // A new one-dimensional SAFEARRAY of VARIANT from index 0, one element per entry in order;
    // an entry never set is VT_EMPTY.
    SafeArrayHolder ToArray() const;

private:
    friend platform::com::ClassAccess;

    struct Entry {
        SABstr name;
        platform::com::ComVariant value;
        bool set = false;
    };

    CSAProperties() = default;
    ~CSAProperties() override = default;

    Entry& entryAt(LONG index);
    const Entry& entryAt(LONG index) const;

    mutable platform::com::CriticalSection section_;
    std::vector<Entry> entries_;
};
