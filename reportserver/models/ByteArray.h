// ByteArray: the client library's byte array as a stand-in: a block of bytes, handed out as a copy
// the caller owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct ByteArrayState {
    std::vector<std::uint8_t> bytes;

    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const ByteArrayState& other, bool& equal) const;
    std::u16string text() const;
    // The bytes as one child element "Bytes" of two upper-case hexadecimal digits each.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    // Odd-length text or a character that is no hexadecimal digit is E_INVALIDARG.
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ByteArray final : public ModelObject<ByteArray, IPQXByteArray, ByteArrayState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ByteArray, "ByteArray Class", "ReportServer.ByteArray", {}, "Both", {}, {}};

    static const com::DispatchTable<ByteArray>& dispatchTable();

    HRESULT get_Size(LONG* size) override;
    HRESULT GetBytes(SAFEARRAY** bytes) override;
    HRESULT get_Bytes(VARIANT* bytes) override;
    HRESULT put_Bytes(VARIANT bytes) override;

private:
    friend com::ClassAccess;
    ByteArray() = default;
    ~ByteArray() override = default;
};

}  // namespace platform::reportserver
