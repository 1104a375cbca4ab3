// ClientUndoUnit: a change of the client's own on its undo manager, which a controller that
// discards the client's history must drop and one that keeps it must leave. Undone or redone, it
// files itself again and changes nothing.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/UndoInterfaces.h"

namespace testsupport {

class ClientUndoUnit final : public platform::com::ComObject<ClientUndoUnit, IOleUndoUnit> {
public:
    HRESULT Do(IOleUndoManager* manager) override { return manager != nullptr ? manager->Add(this) : S_OK; }
    HRESULT GetDescription(BSTR* description) override
    {
        *description = nullptr;
        return S_OK;
    }
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        *clsid = CLSID{};
        *id = 0;
        return S_OK;
    }
    HRESULT OnNextAdd() override { return S_OK; }
};

}  // namespace testsupport
