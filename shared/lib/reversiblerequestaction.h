// CReversibleRequestAction: the four ISARequestAction steps of an action whose undo is its do run
// the other way round. Derived supplies one step and one request build, each told the direction:
//
//     platform::com::VetoResult commit(bool reverse);      // a sink's veto, or an empty result
//     platform::com::ComPtr<ISARequest> createRequest(bool reverse);
//
// CommitDo and CommitUndo hand a veto back as the sink's code with its error published (an agent
// reads the HRESULT and carries on); the throwing steps the base runs raise it instead. Base is the
// action's base class (CBaseRequestAction or one above it).
#pragma once

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/veto.h"

namespace tolvark {

template <typename Derived, typename Base>
class CReversibleRequestAction : public Base {
public:
    HRESULT CommitDo() override
    {
        return this->frame([&] { return publishVeto(self().commit(false)); });
    }
    HRESULT CommitUndo() override
    {
        return this->frame([&] { return publishVeto(self().commit(true)); });
    }

    // What the base runs under the action's lock.
    void commitDo() { raiseVeto(self().commit(false)); }
    void commitUndo() { raiseVeto(self().commit(true)); }
    platform::com::ComPtr<ISARequest> createDoRequest() { return self().createRequest(false); }
    platform::com::ComPtr<ISARequest> createUndoRequest() { return self().createRequest(true); }

protected:
    CReversibleRequestAction() = default;
    ~CReversibleRequestAction() override = default;

private:
    Derived& self() noexcept { return static_cast<Derived&>(*this); }
};

}  // namespace tolvark
