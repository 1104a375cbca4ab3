// The probe controller's actions on the add/remove template: add a field (add flag set) or remove
// one (add flag clear), requests 901 add and 902 remove. The plain action changes only the list;
// its requests reach the server through the agent that runs it. The sending action is the one a
// direct add submits: it commits itself, so each step sends its own request through the
// controller, with the client's server transactions suspended around it, between the veto and
// the change of the list.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "shared/lib/addremoveelementactionimpl.h"
#include "shared/lib/controllerutil.h"
#include "tests/tolvark/probe/ProbeController.h"
#include "tests/tolvark/probe/ProbeNames.h"

namespace tolvark::probe {

template <bool SendsItself>
class CProbeNameAction final : public tolvark::CAddRemoveElementActionImpl<CProbeNameAction<SendsItself>, sa::IPQXField,
                                                                           CProbeNamesController, probeNameKind> {
public:
    static constexpr std::string_view unitName = "probenameaction";

    LONG insertElement(LONG index, sa::IPQXField* field) { return this->controller()->insertField(index, field); }
    void removeElement(LONG index) { this->controller()->removeField(index); }
    platform::com::ComPtr<sa::IPQXField> getElement(LONG index) { return this->controller()->fieldAt(index); }

    // The step's own request, sent outside the transactions. The controller builds it again from
    // this action, so that a failure to begin the transactions again can take the change back
    // with the opposite request; the request is the add request when its id is the add id.
    void sendChange(ISARequest& request) requires SendsItself
    {
        LONG id = 0;
        this->set([&] { return request.get_RequestCommandId(&id); });
        const bool addRequest = id == this->firstRequestId_;
        const RequestDirection direction =
            addRequest == this->addFlag_ ? RequestDirection::forward : RequestDirection::reverse;
        this->controller()->server().SendActionRequestOutsideTransactions(static_cast<ISARequestAction*>(this),
                                                                          direction);
    }

private:
    friend platform::com::ClassAccess;
    explicit CProbeNameAction(bool add)
    {
        // A remove action is the add action run the other way: the same ids, the add id first.
        this->setRequestIds(probeAddRequestId, probeRemoveRequestId);
        this->setAddFlag(add);
    }
    ~CProbeNameAction() override = default;
};

using CProbeNameAgentAction = CProbeNameAction<false>;
using CProbeNameDirectAction = CProbeNameAction<true>;

}  // namespace tolvark::probe
