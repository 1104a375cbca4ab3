// TotallerNode, TotallerNodes: the totaller tree as stand-ins: one node per group with its name,
// its first record's key and its record count (both -1 until filled), its flags (1: no children),
// its child nodes (null until put) and its group path; and the nodes of one level in group order,
// cloned deep (every node and its subtree copied) or shallow (the nodes shared).
#pragma once

#include <mutex>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/ReportServerModule.h"
#include "reportserver/models/ItemList.h"

namespace platform::reportserver {

class TotallerNode final : public com::ComClass<TotallerNode, sa::IPQXTotallerNode> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TotallerNode, "TotallerNode Class", "ReportServer.TotallerNode", {}, "Both", {}, {}};

    static const com::DispatchTable<TotallerNode>& dispatchTable();

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_FirstRecordKey(LONG* key) override;
    HRESULT put_FirstRecordKey(LONG key) override;
    HRESULT get_NumberOfRecords(LONG* count) override;
    HRESULT put_NumberOfRecords(LONG count) override;
    HRESULT get_Flags(LONG* flags) override;
    HRESULT put_Flags(LONG flags) override;
    HRESULT get_Children(sa::IPQXTotallerNodes** children) override;
    HRESULT put_Children(sa::IPQXTotallerNodes* children) override;
    HRESULT get_GroupPath(sa::IPQXGroupPath** path) override;
    HRESULT put_GroupPath(sa::IPQXGroupPath* path) override;

private:
    friend com::ClassAccess;
    TotallerNode() = default;
    ~TotallerNode() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::u16string name_;
    LONG firstRecordKey_ = -1;
    LONG numberOfRecords_ = -1;
    LONG flags_ = 0;
    com::ComPtr<sa::IPQXTotallerNodes> children_;
    com::ComPtr<sa::IPQXGroupPath> groupPath_;
};

class TotallerNodes final : public ItemList<TotallerNodes, sa::IPQXTotallerNodes, sa::IPQXTotallerNode> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TotallerNodes, "TotallerNodes Class", "ReportServer.TotallerNodes", {}, "Both", {}, {}};

    static const com::DispatchTable<TotallerNodes>& dispatchTable();

    HRESULT Clone(VARIANT_BOOL deepClone, sa::IPQXTotallerNodes** clone) override;

private:
    friend com::ClassAccess;
    TotallerNodes() = default;
    ~TotallerNodes() override = default;
};

}  // namespace platform::reportserver
