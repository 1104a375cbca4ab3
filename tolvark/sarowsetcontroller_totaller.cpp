// CSARowsetController: the totaller tree and group-path texts. The tree is fetched a level at a
// time: the root on first use, a node's children when a path first goes through it (request 145);
// the root is the controller's, the nodes below it are shared with the clients that took them.
#include "tolvark/sarowsetcontroller.h"

#include <string>

#include "platform/com/ComBstr.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/sabstrformat.h"
#include "shared/lib/variantutil.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

constexpr LONG totallerRequest = 145;
constexpr UINT totallerNotFetchedMessage = 16900;
constexpr UINT invalidGroupPathMessage = 17113;
constexpr UINT groupPathMissingMessage = 17114;
// A node without children carries this flag.
constexpr LONG noChildrenFlag = 1;

// The free functions below are not members, so they need this name at namespace scope to raise in
// the controller's unit.
constexpr std::string_view unitName = CSARowsetController::unitName;

// The result is null for a null node, and may also be null for a node that holds no collection;
// callers allow for both.
ComPtr<sa::IPQXTotallerNodes> childrenOf(sa::IPQXTotallerNode* node)
{
    ComPtr<sa::IPQXTotallerNodes> children;
    if (node != nullptr) {
        sa_error::Call(unitName, [&] { return node->get_Children(children.put()); });
    }
    return children;
}

// The index counts from 0 and must lie below the collection's count; callers test it first.
ComPtr<sa::IPQXTotallerNode> childAt(sa::IPQXTotallerNodes* children, LONG index)
{
    ComPtr<sa::IPQXTotallerNode> child;
    sa_error::Call(unitName, [&] { return children->get_Item(index, child.put()); });
    return child;
}

ComBstr nameOf(sa::IPQXTotallerNode* node)
{
    ComBstr name;
    sa_error::Call(unitName, [&] { return node->get_Name(name.receive()); });
    return name;
}

// A null path has zero levels, so a walk along it ends where it starts, at the root.
LONG levelsOf(sa::IPQXGroupPath* path)
{
    LONG levels = 0;
    if (path != nullptr) {
        sa_error::Call(unitName, [&] { return path->get_Level(&levels); });
    }
    return levels;
}

ComVariant levelOf(sa::IPQXGroupPath* path, LONG index)
{
    ComVariant level;
    sa_error::Call(unitName, [&] { return path->get_Item(index, level.receive()); });
    return level;
}

}  // namespace

// ---- The public members ----

HRESULT CSARowsetController::GetSubTotallerNodes(sa::IPQXGroupPath* ParentGroupPath,
                                                 sa::IPQXTotallerNodes** Subtotallers)
{
    if (HRESULT hr = checkPointer(Subtotallers); FAILED(hr)) {
        return hr;
    }
    *Subtotallers = nullptr;
    return lockFreeFrame([&] {
        checkAgent();
        // The search fetches the children of each node it passes through, but not those of the
        // node it ends on; the next call does that.
        const ComPtr<sa::IPQXTotallerNode> node = FindTotallerNode(ParentGroupPath);
        *Subtotallers = FetchTotallers(node.get()).detach();
        return S_OK;
    });
}

HRESULT CSARowsetController::GetTotallerNode(sa::IPQXGroupPath* GroupPath, sa::IPQXTotallerNode** Totaller)
{
    if (HRESULT hr = checkPointer(Totaller); FAILED(hr)) {
        return hr;
    }
    *Totaller = nullptr;
    return lockFreeFrame([&] {
        checkAgent();
        ComPtr<sa::IPQXTotallerNode> node = FindTotallerNode(GroupPath);
        // The returned collection is dropped: the call is made to fill the node. Filling happens
        // inside the same object, so the pointer handed out below already shows the fetched
        // values.
        FetchTotallers(node.get());
        *Totaller = node.detach();
        return S_OK;
    });
}

HRESULT CSARowsetController::GetFirstRecordKey(sa::IPQXGroupPath* GroupPath, LONG* RecordKey)
{
    if (HRESULT hr = checkPointer(RecordKey); FAILED(hr)) {
        return hr;
    }
    *RecordKey = -1;
    // GetTotallerNode runs in a frame of its own and reports by HRESULT, so it is called before
    // this method's frame is entered. It also fills the node, without which the key might not be
    // there yet.
    ComPtr<sa::IPQXTotallerNode> node;
    if (HRESULT hr = GetTotallerNode(GroupPath, node.put()); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        call([&] { return node->get_FirstRecordKey(RecordKey); });
        return S_OK;
    });
}

HRESULT CSARowsetController::GetGroupPathDisplayText(sa::IPQXGroupPath* GroupPath, BSTR Separator, BSTR* Text)
{
    if (HRESULT hr = checkPointer(Text); FAILED(hr)) {
        return hr;
    }
    *Text = nullptr;
    return lockFreeFrame([&] {
        std::u16string text;
        // A path with no levels gives an empty text and needs no tree, so the missing-root error
        // can arise only when there is a level to name.
        const LONG levels = levelsOf(GroupPath);
        if (levels > 0) {
            // Names come from the tree as far as it was fetched; nothing is fetched for a text.
            ComPtr<sa::IPQXTotallerNode> current = locked([&] { return root_; });
            if (!current) {
                raise(qxErrTotallerNotFetched, totallerNotFetchedMessage);
            }
            for (LONG i = 0; i < levels; ++i) {
                if (i > 0) {
                    text += platform::com::bstrView(Separator);
                }
                const ComVariant level = levelOf(GroupPath, i);
                if (level.type() == VT_BSTR) {
                    text += platform::com::bstrView(level.get().bstrVal);
                    continue;
                }
                LONG index = -1;
                if (!variantutil::IsNumericVarType(level.type()) ||
                    FAILED(variantutil::VariantToLong(level.get(), &index))) {
                    raise(E_INVALIDARG, invalidGroupPathMessage);
                }
                const ComPtr<sa::IPQXTotallerNodes> children = childrenOf(current.get());
                // With three children, index 2 passes and index 3 raises. The error is the
                // not-fetched one because the tree may simply not reach that far yet. For a path
                // of 0 then 2 with "/" as separator, the text is the name of the root's first
                // child, "/", and the name of that child's third child.
                if (!children || index < 0 || index >= countOf(children, unitName)) {
                    raise(qxErrTotallerNotFetched, totallerNotFetchedMessage);
                }
                current = childAt(children.get(), index);
                text += nameOf(current.get()).view();
            }
        }
        *Text = ComBstr(text).detach();
        return S_OK;
    });
}

// ---- Internals ----

ComPtr<sa::IPQXTotallerNodes> CSARowsetController::FetchTotallers(sa::IPQXTotallerNode* node)
{
    // A null node stands for the root, which is fetched in place when it is there unfilled.
    ComPtr<sa::IPQXTotallerNode> target(node);
    if (!target) {
        target = locked([&] { return root_; });
    }
    // A filled node is answered from the tree, with no request and no event, so callers may ask
    // for the same node repeatedly at little cost.
    if (target && IsTotallerNodeFilled(target.get())) {
        return childrenOf(target.get());
    }
    // The path stays null when there is no root yet, and pathOrReportLevel then puts the report
    // level in its place.
    ComPtr<sa::IPQXGroupPath> path;
    if (target) {
        call([&] { return target->get_GroupPath(path.put()); });
    }
    const ComPtr<sa::IPQXPropertyBag> bag = groupPathBag(pathOrReportLevel(path.get()).get());
    const ComPtr<IPQXResultInfo> reply = server_.SendRequest(totallerRequest, 0, bag.get());
    // With a target the reply is copied into it; with none the fetched node becomes root_, which
    // is why the root is read again below.
    ApplyTotallerReply(reply.get(), target.get());
    if (!target) {
        target = locked([&] { return root_; });
    }
    // The event carries the argument rather than the resolved target, so a root fetch asked for
    // with null is announced with null. It follows the update, so a listener that reads the tree
    // finds the new children.
    fireTotallerChanged(rowset_event::nodeChildren, node);
    return childrenOf(target.get());
}

// Walks down from the root one level at a time, fetching where a node is not filled yet. A null or
// empty path yields the root itself. It either returns a node or raises; callers need no null
// test.
ComPtr<sa::IPQXTotallerNode> CSARowsetController::FindTotallerNode(sa::IPQXGroupPath* path)
{
    ComPtr<sa::IPQXTotallerNode> current = locked([&] { return root_; });
    if (!current) {
        FetchTotallers(nullptr);
        current = locked([&] { return root_; });
    }
    const LONG levels = levelsOf(path);
    // False only when there is still no root, which skips the walk and ends in the missing-path
    // error.
    bool found = static_cast<bool>(current);
    for (LONG i = 0; found && i < levels; ++i) {
        const ComPtr<sa::IPQXTotallerNodes> children = FetchTotallers(current.get());
        const LONG count = countOf(children, unitName);
        // A level remains but there is nothing below this node, so the path leads nowhere.
        if (count == 0) {
            found = false;
            break;
        }
        const ComVariant level = levelOf(path, i);
        // A numeric level is a position from 0: among four children, 3 selects the last, while 4
        // or -1 leaves the path not found. A number that does not convert to a long raises the
        // invalid-path error instead.
        if (variantutil::IsNumericVarType(level.type())) {
            LONG index = -1;
            if (FAILED(variantutil::VariantToLong(level.get(), &index))) {
                raise(E_INVALIDARG, invalidGroupPathMessage);
            }
            found = index >= 0 && index < count;
            if (found) {
                current = childAt(children.get(), index);
            }
        } else if (level.type() == VT_BSTR) {
            const SABstr wanted = SABstr::fromBstr(level.get().bstrVal);
            found = false;
            // The search stops at the first child whose name matches, so of two children with
            // equal names the earlier one is taken.
            for (LONG c = 0; c < count && !found; ++c) {
                ComPtr<sa::IPQXTotallerNode> child = childAt(children.get(), c);
                if (SABstr::Equal(SABstr(nameOf(child.get()).view()), wanted)) {
                    current = std::move(child);
                    found = true;
                }
            }
        } else {
            raise(E_INVALIDARG, invalidGroupPathMessage);
        }
    }
    if (!found) {
        // The message quotes the path's text; for a null path the text stays empty.
        ComBstr pathText;
        if (path != nullptr) {
            call([&] { return path->get_Text(pathText.receive()); });
        }
        SABstrFormat message(langId(), groupPathMissingMessage);
        message << SABstr(pathText.view());
        const SABstr text = message.Format();
        sa_error::ThrowErrorText(langId(), E_INVALIDARG, text.c_str(), unitName);
    }
    return current;
}

void CSARowsetController::ApplyTotallerReply(IPQXResultInfo* reply, sa::IPQXTotallerNode* node)
{
    // A failing server status raises in here, before the tree is touched.
    const ComPtr<IUnknown> object = replyObject(reply);
    ComPtr<sa::IPQXTotallerNode> fetched;
    if (object) {
        object->QueryInterface(sa::IPQXTotallerNode::iid, fetched.putVoid());
    }
    if (!fetched) {
        raise(E_POINTER, 0);
    }
    // An existing node is updated in place instead of being replaced, because clients and the
    // parent's collection may hold this very object and would otherwise keep the unfilled one.
    if (node != nullptr) {
        CopyTotallerNode(fetched.get(), node, false);
        return;
    }
    locked([&] { root_.swap(fetched); });  // a root replaced by another fetch is released unlocked
}

// Decides whether FetchTotallers must ask the server. Children alone are proof enough. A node
// without them counts as filled once its first key and record count are both zero or more: 0 and 0
// will do, while a first key of -1 means it is still to be fetched.
bool CSARowsetController::IsTotallerNodeFilled(sa::IPQXTotallerNode* node)
{
    if (node == nullptr) {
        return false;
    }
    if (countOf(childrenOf(node), unitName) > 0) {
        return true;
    }
    LONG first = -1;
    LONG records = -1;
    sa_error::Call(unitName, [&] { return node->get_FirstRecordKey(&first); });
    sa_error::Call(unitName, [&] { return node->get_NumberOfRecords(&records); });
    return first >= 0 && records >= 0;
}

// All values are read from the source before the first is written, so a failing read leaves the
// target as it was. A failing write can leave it partly updated.
void CSARowsetController::CopyTotallerNode(sa::IPQXTotallerNode* source, sa::IPQXTotallerNode* target,
                                           bool copyChildren)
{
    ComBstr name;
    LONG first = -1;
    LONG records = -1;
    LONG flags = 0;
    sa_error::Call(unitName, [&] { return source->get_Name(name.receive()); });
    sa_error::Call(unitName, [&] { return source->get_FirstRecordKey(&first); });
    sa_error::Call(unitName, [&] { return source->get_NumberOfRecords(&records); });
    sa_error::Call(unitName, [&] { return source->get_Flags(&flags); });
    const ComPtr<sa::IPQXTotallerNodes> children = childrenOf(source);
    const LONG count = countOf(children, unitName);
    // The flag is added to those the source already has: 4 becomes 5, and 5 stays 5.
    if (count == 0) {
        flags |= noChildrenFlag;
    }
    sa_error::Call(unitName, [&] { return target->put_Name(name.get()); });
    sa_error::Call(unitName, [&] { return target->put_FirstRecordKey(first); });
    sa_error::Call(unitName, [&] { return target->put_NumberOfRecords(records); });
    sa_error::Call(unitName, [&] { return target->put_Flags(flags); });
    // Without a source collection only the four values above change; whatever collection the
    // target holds is kept.
    if (!children) {
        return;
    }
    // When the target has a collection, the children are added to it, so anyone already holding
    // that collection sees them. The child objects themselves are shared with the source, not
    // copied.
    if (const ComPtr<sa::IPQXTotallerNodes> own = childrenOf(target)) {
        for (LONG i = 0; i < count; ++i) {
            const ComPtr<sa::IPQXTotallerNode> child = childAt(children.get(), i);
            sa_error::Call(unitName, [&] { return own->Add(child.get()); });
        }
        return;
    }
    // A target with no collection takes the source's own unless copyChildren asks for a clone.
    // ApplyTotallerReply passes false: its source is a reply node that it drops afterwards, so
    // sharing is enough.
    ComPtr<sa::IPQXTotallerNodes> taken = children;
    if (copyChildren) {
        sa_error::Call(unitName, [&] { return children->Clone(VARIANT_FALSE, taken.put()); });
    }
    sa_error::Call(unitName, [&] { return target->put_Children(taken.get()); });
}

}  // namespace tolvark
