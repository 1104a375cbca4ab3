// TotallerNode and TotallerNodes: the node's values under its lock, and the deep clone that copies
// a subtree node by node through the node interface (so a node of another implementation is
// copied too).
#include "reportserver/models/TotallerNode.h"

#include <vector>

#include "platform/com/ComBstr.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

namespace {

// A new node of ours with the node's values; deep clones its children and its group path.
HRESULT cloneNode(sa::IPQXTotallerNode* node, bool deep, sa::IPQXTotallerNode** clone)
{
    // The smart pointer owns the new node until the last step, so an early return releases a
    // half-filled node and leaves the caller's pointer untouched.
    com::ComPtr<sa::IPQXTotallerNode> made;
    if (HRESULT hr = TotallerNode::Create(nullptr, sa::IPQXTotallerNode::iid, made.putVoid()); FAILED(hr)) {
        return hr;
    }
    com::ComBstr name;
    LONG key = 0;
    LONG count = 0;
    LONG flags = 0;
    com::ComPtr<sa::IPQXTotallerNodes> children;
    com::ComPtr<sa::IPQXGroupPath> path;
    // The braced list is evaluated in full before the loop starts, so all six getters run, left to
    // right, even if the first one fails. The loop then returns the first failure in that order.
    // The locals start at zero or null, so a getter that fails without writing leaves nothing
    // undefined.
    for (HRESULT hr :
         {node->get_Name(name.receive()), node->get_FirstRecordKey(&key), node->get_NumberOfRecords(&count),
          node->get_Flags(&flags), node->get_Children(children.put()), node->get_GroupPath(path.put())}) {
        if (FAILED(hr)) {
            return hr;
        }
    }
    // A node with no child list skips this step, and its clone gets a null list too. For a list of
    // our own class, Clone calls cloneNode again for each child, so the copy goes down the tree
    // and the call depth grows with the depth of the tree.
    if (deep && children) {
        com::ComPtr<sa::IPQXTotallerNodes> copied;
        if (HRESULT hr = children->Clone(VARIANT_TRUE, copied.put()); FAILED(hr)) {
            return hr;
        }
        // From here the local names the copy, so the put calls below need not know whether the
        // children were cloned or are shared.
        children = copied;
    }
    if (deep && path) {
        com::ComPtr<sa::IPQXGroupPath> copied;
        if (HRESULT hr = path->Clone(VARIANT_TRUE, copied.put()); FAILED(hr)) {
            return hr;
        }
        path = copied;
    }
    // As with the getters, all six put calls are made before the first result is checked.
    for (HRESULT hr : {made->put_Name(name.get()), made->put_FirstRecordKey(key), made->put_NumberOfRecords(count),
                       made->put_Flags(flags), made->put_Children(children.get()), made->put_GroupPath(path.get())}) {
        if (FAILED(hr)) {
            return hr;
        }
    }
    *clone = made.detach();
    return S_OK;
}

}  // namespace

// The table is a local static, built on the first call and shared by all nodes. Each number is the
// dispatch id that late-bound callers use.
const com::DispatchTable<TotallerNode>& TotallerNode::dispatchTable()
{
    static const com::DispatchTable<TotallerNode> table{
        com::property(u"Name", 1, &TotallerNode::get_Name, &TotallerNode::put_Name),
        com::property(u"FirstRecordKey", 2, &TotallerNode::get_FirstRecordKey, &TotallerNode::put_FirstRecordKey),
        com::property(u"NumberOfRecords", 3, &TotallerNode::get_NumberOfRecords, &TotallerNode::put_NumberOfRecords),
        com::property(u"Flags", 4, &TotallerNode::get_Flags, &TotallerNode::put_Flags),
        com::property(u"Children", 5, &TotallerNode::get_Children, &TotallerNode::put_Children),
        com::property(u"GroupPath", 6, &TotallerNode::get_GroupPath, &TotallerNode::put_GroupPath),
    };
    return table;
}

// Each property takes the lock for itself alone. A caller that reads several of them, as cloneNode
// does, can therefore see values from before and after another thread's writes.
HRESULT TotallerNode::get_Name(BSTR* name)
{
    return readLocked(mutex_, name_, name);
}

HRESULT TotallerNode::put_Name(BSTR name)
{
    return writeLocked(mutex_, name_, name);
}

HRESULT TotallerNode::get_FirstRecordKey(LONG* key)
{
    return readLocked(mutex_, firstRecordKey_, key);
}

HRESULT TotallerNode::put_FirstRecordKey(LONG key)
{
    return writeLocked(mutex_, firstRecordKey_, key);
}

HRESULT TotallerNode::get_NumberOfRecords(LONG* count)
{
    return readLocked(mutex_, numberOfRecords_, count);
}

HRESULT TotallerNode::put_NumberOfRecords(LONG count)
{
    return writeLocked(mutex_, numberOfRecords_, count);
}

HRESULT TotallerNode::get_Flags(LONG* flags)
{
    return readLocked(mutex_, flags_, flags);
}

HRESULT TotallerNode::put_Flags(LONG flags)
{
    return writeLocked(mutex_, flags_, flags);
}

HRESULT TotallerNode::get_Children(sa::IPQXTotallerNodes** children)
{
    return readLocked(mutex_, children_, children);
}

HRESULT TotallerNode::put_Children(sa::IPQXTotallerNodes* children)
{
    return writeLocked(mutex_, children_, children);
}

HRESULT TotallerNode::get_GroupPath(sa::IPQXGroupPath** path)
{
    return readLocked(mutex_, groupPath_, path);
}

HRESULT TotallerNode::put_GroupPath(sa::IPQXGroupPath* path)
{
    return writeLocked(mutex_, groupPath_, path);
}

const com::DispatchTable<TotallerNodes>& TotallerNodes::dispatchTable()
{
    // Count, Item and Add are inherited; only Clone is defined in this class. Item has the id
    // DISPID_VALUE, which makes it the default member, so a script can index the list directly.
    static const com::DispatchTable<TotallerNodes> table{
        com::property(u"Count", 1, &TotallerNodes::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &TotallerNodes::get_Item),
        com::method(u"Add", 2, &TotallerNodes::Add),
        com::method(u"Clone", 3, &TotallerNodes::Clone),
    };
    return table;
}

HRESULT TotallerNodes::Clone(VARIANT_BOOL deepClone, sa::IPQXTotallerNodes** clone)
{
    if (clone == nullptr) {
        return E_POINTER;
    }
    *clone = nullptr;
    std::vector<com::ComPtr<sa::IPQXTotallerNode>> nodes;
    {
        // Copying the pointers adds a reference to each node, so the nodes outlive any change to
        // the list. The lock ends with this block because cloning calls into nodes and child lists
        // that may run foreign code, which could deadlock if it came back to this list.
        const std::lock_guard lock(mutex_);
        nodes = items_;
    }
    // Held here until every Add has succeeded, so a failure releases the partial list and the
    // caller's pointer stays null.
    com::ComPtr<sa::IPQXTotallerNodes> made;
    if (HRESULT hr = TotallerNodes::Create(nullptr, sa::IPQXTotallerNodes::iid, made.putVoid()); FAILED(hr)) {
        return hr;
    }
    for (const auto& node : nodes) {
        com::ComPtr<sa::IPQXTotallerNode> item = node;
        // Any value other than VARIANT_FALSE asks for a deep copy, not just VARIANT_TRUE. For a
        // level of three nodes, a shallow copy is a new list of the same three nodes, while a deep
        // copy holds three new ones.
        if (deepClone != VARIANT_FALSE) {
            // Gives up the reference to the original before the pointer is filled with the clone.
            item.reset();
            if (HRESULT hr = cloneNode(node.get(), true, item.put()); FAILED(hr)) {
                return hr;
            }
        }
        if (HRESULT hr = made->Add(item.get()); FAILED(hr)) {
            return hr;
        }
    }
    *clone = made.detach();
    return S_OK;
}

}  // namespace platform::reportserver
