// FieldBase: the accessors a model field stand-in opens with (Name, Kind, ValueKind) over a state
// that has FieldState's members, written once for the plain field and the special field.
#pragma once

#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

template <typename Derived, typename Interface, typename State>
class FieldBase : public ModelObject<Derived, Interface, State> {
    using Frame = ModelObject<Derived, Interface, State>;

public:
    // A null BSTR for a field without a name, as the field interface promises.
    HRESULT get_Name(BSTR* name) override
    {
        if (name == nullptr) {
            return E_POINTER;
        }
        *name = nullptr;
        const bool unnamed = this->locked([](const State& state) { return state.name.empty(); });
        return unnamed ? S_OK : this->readText(&State::name, name);
    }
    HRESULT put_Name(BSTR name) override { return this->writeText(&State::name, name); }
    HRESULT get_Kind(LONG* kind) override { return this->template readValue<LONG>(&State::kind, kind); }
    HRESULT put_Kind(LONG kind) override { return this->template writeValue<LONG>(&State::kind, kind); }
    HRESULT get_ValueKind(LONG* valueKind) override
    {
        return this->template readValue<LONG>(&State::valueKind, valueKind);
    }
    HRESULT put_ValueKind(LONG valueKind) override
    {
        return this->template writeValue<LONG>(&State::valueKind, valueKind);
    }

protected:
    FieldBase() = default;
    ~FieldBase() override = default;

    // The model object's lines, then Name (1), Kind (2), ValueKind (3), then the class's own.
    template <typename... Lines>
    static com::DispatchTable<Derived> fieldTable(const Lines&... own)
    {
        return Frame::modelTable(com::property(u"Name", 1, &Derived::get_Name, &Derived::put_Name),
                                 com::property(u"Kind", 2, &Derived::get_Kind, &Derived::put_Kind),
                                 com::property(u"ValueKind", 3, &Derived::get_ValueKind, &Derived::put_ValueKind),
                                 own...);
    }
};

}  // namespace platform::reportserver
