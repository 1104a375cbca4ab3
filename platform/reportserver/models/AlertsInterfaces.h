// The triggered alerts of the report server's data-definition model: the alerts whose condition
// a report's data met, as the server lists them. Header only; clients create the objects by CLSID.
// The IIDs and CLSIDs are ours, made up once and kept stable, because the model's are not known
// here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

inline constexpr CLSID CLSID_Alert = platform::com::guid("{872CC94F-754C-4881-A85A-3A9656C375A8}");
inline constexpr CLSID CLSID_Alerts = platform::com::guid("{EB3BB02A-2EE5-484D-98A2-6C1683729114}");

namespace sa {

// One triggered alert, known by its name.
struct IPQXAlert : IDispatch {
    static constexpr IID iid = platform::com::guid("{D0C28691-5F3C-4247-BE18-803CD1373696}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXAlert** clone) = 0;
    virtual HRESULT CopyTo(IPQXAlert* target, VARIANT_BOOL deepCopy) = 0;
    // The same name, case-sensitively.
    virtual HRESULT Equals(IPQXAlert* other, VARIANT_BOOL* equal) = 0;
    // The name.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;

protected:
    ~IPQXAlert() = default;
};

// An ordered list of triggered alerts.
struct IPQXAlerts : IDispatch {
    static constexpr IID iid = platform::com::guid("{DFE327FD-5076-448A-9042-D80C6BB21F6D}");

    // A deep clone clones every alert, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXAlerts** clone) = 0;
    virtual HRESULT CopyTo(IPQXAlerts* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXAlerts* other, VARIANT_BOOL* equal) = 0;
    // The alerts' names joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXAlert** alert) = 0;
    // Appends the alert itself, not a copy.
    virtual HRESULT Add(IPQXAlert* alert) = 0;

protected:
    ~IPQXAlerts() = default;
};

}  // namespace sa
