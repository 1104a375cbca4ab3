// DirectoryItemProperties: the named values a directory item carries (its description, its
// server type ...), as a stand-in. A manager reads them by Lookup before it asks the server and
// stores the server's answers back with Put, so the next read needs no request.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"

namespace platform::reportserver {

class DirectoryItemProperties final : public com::ComClass<DirectoryItemProperties, sa::IPQXPropertyCollection> {
public:
    static constexpr com::ClassRegistration registration{CLSID_DirectoryItemProperties,
                                                         "DirectoryItemProperties Class",
                                                         "ReportServer.DirectoryItemProperties",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<DirectoryItemProperties>& dispatchTable();

    // A new, empty collection; empty when it could not be made.
    static com::ComPtr<DirectoryItemProperties> create();

    HRESULT Lookup(BSTR name, VARIANT* value) override;
    // A by-reference value is kept as the value it points at.
    HRESULT Put(BSTR name, VARIANT value) override;

    // A new collection with copies of these values (objects among them shared).
    HRESULT copy(com::ComPtr<DirectoryItemProperties>& made) const;
    // Same names with equal values, in the same order.
    bool sameAs(const DirectoryItemProperties& other) const;

private:
    struct Entry {
        std::u16string name;
        com::ComVariant value;
    };

    friend com::ClassAccess;
    DirectoryItemProperties();
    ~DirectoryItemProperties() override = default;

    std::vector<Entry> snapshot() const;

    com::ModuleLock moduleLock_;
    // Read by the client while a manager stores an answer on the agent's thread.
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace platform::reportserver
