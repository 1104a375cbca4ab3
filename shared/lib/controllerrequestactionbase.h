// CControllerRequestActionBase: the fields every element action shares above CBaseRequestAction.
// N is the element kind the controller's events carry as their first argument (a table, a group,
// a sort...; 0 where the family has none); an action that learns its kind only when prepared (a
// filter action: the record or the group filter) sets it with setItemKind. The element is the
// action's own deep clone, never the caller's object; the index is -1 ("append" for an add) until a
// target is set; the two request ids are -1 until the concrete action's constructor sets them; the
// add flag is set for an add action and cleared for a remove action, which is the same class run
// the other way round.
//
// The concrete action may supply `void readyToSend(RequestDirection direction)`: the add/remove and
// modify templates run it first in each step, before the before-change event, so that a step that
// cannot run (nothing to put in, no link to the server) fails before anyone hears of it. The
// direction is the step's: forward for a do, reverse for an undo.
#pragma once

#include <optional>
#include <source_location>
#include <type_traits>

#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/baserequestaction.h"

namespace tolvark {

template <typename Derived, typename Controller, LONG N, typename Element = IDispatch,
          typename Primary = ISAOleUndoUnit>
class CControllerRequestActionBase : public CBaseRequestAction<Derived, Controller, Primary> {
    static_assert(std::is_base_of_v<IDispatch, Element>, "elements travel in events and requests as IDispatch");

public:
    // The index the element took; only an add action has one to give.
    HRESULT get_Index(LONG* index)
    {
        if (!addFlag_) {
            return this->reportError(E_INVALIDARG);
        }
        if (HRESULT hr = this->checkPointer(index); FAILED(hr)) {
            return hr;
        }
        *index = this->locked([&] { return index_; });
        return S_OK;
    }

protected:
    CControllerRequestActionBase() = default;
    ~CControllerRequestActionBase() override = default;

    // For the concrete constructor: the ids each way, and whether this is the add direction.
    void setRequestIds(LONG first, LONG second) noexcept
    {
        firstRequestId_ = first;
        secondRequestId_ = second;
    }
    void setAddFlag(bool add) noexcept { addFlag_ = add; }
    // The kind the events carry, where it is known only at run time; under the action's lock.
    void setItemKind(LONG kind) noexcept { itemKind_ = kind; }
    // A RequestOption for the action's requests; none is set unless the action asks.
    void setRequestOption(LONG option) noexcept { requestOption_ = option; }

    // The last setter of a built request, where the action has an option.
    void finishRequest(ISARequest& request, std::source_location where = std::source_location::current())
    {
        if (requestOption_) {
            this->set([&] { return request.put_RequestOption(*requestOption_); }, where);
        }
    }
    platform::com::ComPtr<Element> cloneOf(Element* element,
                                           std::source_location where = std::source_location::current()) const
    {
        return deepClone(element, this->unit(), where);
    }
    // The concrete action's check before a step, where it has one.
    void readyStep(RequestDirection direction)
    {
        if constexpr (requires(Derived & action) { action.readyToSend(direction); }) {
            this->derived().readyToSend(direction);
        }
    }
    static IDispatch* dispatchOf(Element* element) noexcept { return element; }
    static IDispatch* dispatchOf(const platform::com::ComPtr<Element>& element) noexcept { return element.get(); }

    platform::com::ComPtr<Element> element_;
    LONG index_ = -1;
    LONG itemKind_ = N;
    LONG firstRequestId_ = -1;
    LONG secondRequestId_ = -1;
    bool addFlag_ = true;

private:
    std::optional<LONG> requestOption_;
};

}  // namespace tolvark
