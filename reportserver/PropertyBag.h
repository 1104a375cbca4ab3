// PropertyBag: named values, as the arguments of a generic request and, on its own, as the request
// object of some reads. Names are compared without case (full Unicode folding, the same whatever
// the user's language) and kept in the order first set; putting a name again replaces its value
// where it stands.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/RequestInterfaces.h"

namespace platform::reportserver {

class PropertyBag final : public com::ComClass<PropertyBag, sa::IPQXPropertyBag> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_PropertyBag, "PropertyBag Class", "ReportServer.PropertyBag", {}, "Both", {}, {}};

    static const com::DispatchTable<PropertyBag>& dispatchTable();

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Name(LONG index, BSTR* name) override;
    HRESULT get_ValueAt(LONG index, VARIANT* value) override;
    HRESULT get_Value(BSTR name, VARIANT* value) override;
    // A by-reference value is kept as the value it points at: the bag outlives the caller's variable.
    HRESULT put_Value(BSTR name, VARIANT value) override;
    HRESULT Remove(BSTR name) override;
    // Deep: a nested bag is copied deeply, every other object among the values is cloned through
    // its "Clone" method (with its deep flag set) where it has one and shared where it has none; a
    // Clone that fails fails the copy. Shallow shares every object. Objects inside arrays are
    // always shared.
    HRESULT Copy(VARIANT_BOOL deep, sa::IPQXPropertyBag** copy) override;
    HRESULT Equals(sa::IPQXPropertyBag* other, VARIANT_BOOL* equal) override;

    // Not in the interface; late-bound as "Text". One line, `Name=value; ...` in order ("(empty)" for
    // no names), for logs and test messages: texts quoted, objects as their own Text where they
    // have one. Each bag is written once in a text: where it is met again (held by itself, or by
    // a second bag) it is written "...".
    HRESULT get_Text(BSTR* text);

private:
    struct Entry {
        std::u16string name;
        com::ComVariant value;
    };

    friend com::ClassAccess;
    PropertyBag();
    ~PropertyBag() override;

    // The position of the name, or entries_.size(); under the lock.
    std::size_t find(std::u16string_view name) const noexcept;
    std::vector<Entry> snapshot() const;

    com::ModuleLock moduleLock_;
    // A bag may be filled on one thread and read by the agent on another.
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace platform::reportserver
