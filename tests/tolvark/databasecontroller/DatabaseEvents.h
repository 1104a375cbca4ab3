// A client's sink on the database controller's events, for its tests, the `database` client
// scenario and its benchmark: it writes each event down as a short text ("Adding(2,-1,C)",
// "AliasChanged(2,0,Alpha,A>Alpha)", "BeginTransaction") and, when told to, refuses the
// before-change events of one kind with a code and an error object of the client's own.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "tests/support/EventSink.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace databasemodel {

// The events' DISPIDs, as a client knows them.
namespace event {
inline constexpr DISPID changed = 1;
inline constexpr DISPID added = 2;
inline constexpr DISPID removed = 3;
inline constexpr DISPID changing = 5;
inline constexpr DISPID adding = 6;
inline constexpr DISPID removing = 7;
inline constexpr DISPID beginTransaction = 9;
inline constexpr DISPID endTransaction = 10;
inline constexpr DISPID aliasChanged = 11;
}  // namespace event

// The kinds of object the events carry.
inline constexpr LONG kindTable = 2;
inline constexpr LONG kindTableLink = 3;
inline constexpr LONG kindField = 4;

// The object an event carried, as text: a table's alias, a link as "A-B", a field's name.
inline std::string objectText(IDispatch* object)
{
    if (object == nullptr) {
        return "null";
    }
    // The interfaces are tried in turn and the first one the object answers decides the text, so
    // the order matters for an object that answers more than one.
    ComPtr<sa::IPQXTable> table;
    if (SUCCEEDED(object->QueryInterface(sa::IPQXTable::iid, table.putVoid()))) {
        return aliasOf(table.get());
    }
    ComPtr<sa::IPQXTableLink> link;
    if (SUCCEEDED(object->QueryInterface(sa::IPQXTableLink::iid, link.putVoid()))) {
        return linkText(link.get());
    }
    ComPtr<sa::IPQXField> field;
    if (SUCCEEDED(object->QueryInterface(sa::IPQXField::iid, field.putVoid()))) {
        ComBstr name;
        field->get_Name(name.receive());
        return name.toUtf8();
    }
    // An object that answers none of the three interfaces still gets a text, so the event is
    // written down rather than lost.
    return "object";
}

// Invoke takes mutex_ once for the quiet check and once to store the text and decide on a refusal.
// The text is built between the two, so the calls it makes on the carried object run without the
// lock held.
class DatabaseSink final : public testsupport::EventSink<DatabaseSink> {
public:
    DatabaseSink() : EventSink(DIID__IPQXDatabaseControllerEvents) {}

    // Returns S_OK even for a refused event: the refusal travels back through the by-reference
    // arguments 3 and 4, not through the return value.
    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (params == nullptr) {
            return E_INVALIDARG;
        }
        {
            const std::lock_guard lock(mutex_);
            // A quiet sink returns here, before the text and the refusal, so a refusal set with
            // vetoOn has no effect while it is quiet.
            if (quiet_) {
                ++count_;
                return S_OK;
            }
        }
        // DISPPARAMS holds the arguments last first.
        const UINT count = params->cArgs;
        // With five arguments, arg(0) is rgvarg[4] and arg(4) is rgvarg[0]. The index is unsigned
        // and unchecked here, so callers must first make sure that i is below count.
        const auto arg = [&](UINT i) -> VARIANT& { return params->rgvarg[count - 1 - i]; };
        const auto number = [&](UINT i) {
            // "?" stands for an argument that is absent or of another type, so an odd event shows
            // up in the text instead of being misread.
            return i < count && arg(i).vt == VT_I4 ? std::to_string(arg(i).lVal) : std::string("?");
        };
        const auto object = [&](UINT i) {
            return i < count && arg(i).vt == VT_DISPATCH ? objectText(arg(i).pdispVal) : std::string("?");
        };
        const auto text = [&](UINT i) {
            return i < count && arg(i).vt == VT_BSTR ? ComBstr(arg(i).bstrVal).toUtf8() : std::string("?");
        };
        std::string name;
        // Set for the three events that come before a change; the others are written down but
        // cannot be refused.
        bool before = false;
        switch (dispId) {
            case event::changed:
                name = "Changed";
                break;
            case event::added:
                name = "Added";
                break;
            case event::removed:
                name = "Removed";
                break;
            case event::changing:
                name = "Changing";
                before = true;
                break;
            case event::adding:
                name = "Adding";
                before = true;
                break;
            case event::removing:
                name = "Removing";
                before = true;
                break;
            case event::beginTransaction:
                name = "BeginTransaction";
                break;
            case event::endTransaction:
                name = "EndTransaction";
                break;
            case event::aliasChanged:
                name = "AliasChanged";
                break;
            default:
                // An id outside the list is kept by number: id 4 becomes "Event4".
                name = "Event" + std::to_string(dispId);
                break;
        }
        std::string line = name;
        // An event with fewer than three arguments is written as its bare name. The error code and
        // error object that a before-change event carries as arguments 3 and 4 are left out of the
        // text.
        if (count >= 3) {
            line += "(" + number(0) + "," + number(1) + "," + object(2);
            if (dispId == event::aliasChanged) {
                line += "," + text(3) + ">" + text(4);
            }
            line += ")";
        }
        bool veto = false;
        {
            const std::lock_guard lock(mutex_);
            heard_.push_back(line);
            ++count_;
            // The event is refused when it is a before-change event of the chosen id and kind and
            // the code is a failure, that is negative. Requiring five arguments here is what makes
            // arg(3) and arg(4) valid below. The text has already been stored, so a refused event
            // is heard and counted too.
            veto = before && vetoCode_ < 0 && vetoDispId_ == dispId && count >= 5 && arg(0).vt == VT_I4 &&
                   arg(0).lVal == vetoKind_;
        }
        if (veto) {
            VARIANT& errorCode = arg(3);
            VARIANT& errorInfo = arg(4);
            // The code is written only through a non-null pointer to a long; an argument of
            // another shape is left as it was.
            if (errorCode.vt == (VT_BYREF | VT_I4) && errorCode.plVal != nullptr) {
                *errorCode.plVal = vetoCode_;
            }
            if (errorInfo.vt == (VT_BYREF | VT_VARIANT) && errorInfo.pvarVal != nullptr && vetoError_) {
                VARIANT& target = *errorInfo.pvarVal;
                // Clearing first releases whatever the caller's variant held. The AddRef below
                // gives the variant a reference of its own, which its owner releases when clearing
                // it, while the sink keeps its own reference for the next refusal.
                VariantClear(&target);
                target.vt = VT_UNKNOWN;
                target.punkVal = vetoError_.get();
                target.punkVal->AddRef();
            }
        }
        return S_OK;
    }

    // Refuses every `dispId` event about objects of `kind` with code and the error object.
    void vetoOn(DISPID dispId, LONG kind, HRESULT code, ComPtr<IUnknown> error)
    {
        // One refusal is held at a time: a second call replaces the first, and a success code such
        // as S_OK turns refusing off.
        const std::lock_guard lock(mutex_);
        vetoDispId_ = dispId;
        vetoKind_ = kind;
        vetoCode_ = code;
        vetoError_ = std::move(error);
    }
    std::vector<std::string> heard() const
    {
        // The result is a copy, so the caller can walk it without the lock while further events
        // arrive.
        const std::lock_guard lock(mutex_);
        return heard_;
    }
    // Includes events that came while quiet, so it can exceed the number of texts in heard().
    long count() const
    {
        const std::lock_guard lock(mutex_);
        return count_;
    }
    // The events heard from `from` on.
    std::vector<std::string> heardFrom(std::size_t from) const
    {
        // Works on the copy from heard(), which does the locking. With three events heard, from =
        // 2 gives the last one and from = 3 or more gives an empty list.
        const std::vector<std::string> all = heard();
        return from < all.size() ? std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end())
                                 : std::vector<std::string>{};
    }
    // Keeps counting but stops writing texts (for the benchmark).
    void setQuiet(bool quiet)
    {
        const std::lock_guard lock(mutex_);
        quiet_ = quiet;
        // Going quiet drops the stored texts but not the count, so a position noted earlier for
        // heardFrom no longer fits afterwards.
        if (quiet_) {
            heard_.clear();
        }
    }

private:
    // Private, so outside code can neither delete a sink nor put one on the stack; it is meant to
    // live by its reference count.
    ~DatabaseSink() override = default;

    mutable std::mutex mutex_;
    std::vector<std::string> heard_;
    long count_ = 0;
    bool quiet_ = false;
    DISPID vetoDispId_ = 0;
    LONG vetoKind_ = 0;
    // S_OK is not negative, so a new sink refuses nothing until vetoOn is called.
    HRESULT vetoCode_ = S_OK;
    ComPtr<IUnknown> vetoError_;
};

}  // namespace databasemodel
