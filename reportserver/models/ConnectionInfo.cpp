// ConnectionInfo: its comparison, text and dispatch table.
#include "reportserver/models/ConnectionInfo.h"

#include "reportserver/PropertyBag.h"
#include "reportserver/models/AttributeBagXml.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Keeps the details of one connection: a kind, four texts and a property bag of further
// attributes. The accessors mostly forward to ModelObject's helpers, but those for the bag take
// the lock themselves. The bag also needs its own path for XML and for deep copies, as it has
// neither XML functions nor Clone. A new object starts with an empty bag, yet the pointer can
// become null later, so code here has to allow for that.
void ConnectionInfoState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeLong(element, u"Kind", kind);
    _xml_util::writeString(element, u"ServerName", SABstr(serverName), context);
    _xml_util::writeString(element, u"DatabaseName", SABstr(databaseName), context);
    _xml_util::writeString(element, u"UserName", SABstr(userName), context);
    _xml_util::writeString(element, u"Password", SABstr(password), context);
    // A null bag leaves no element behind, and load then gives null again.
    saveAttributeBag(element, u"Attributes", attributes.get(), context);
}

void ConnectionInfoState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::readLong(element, u"Kind", &kind);
    serverName = readStringElement(element, u"ServerName");
    databaseName = readStringElement(element, u"DatabaseName");
    userName = readStringElement(element, u"UserName");
    password = readStringElement(element, u"Password");
    // Replaces the bag made in finalConstruct, even by null when the element is missing.
    attributes = loadAttributeBag(element, u"Attributes", context);
}

HRESULT ConnectionInfoState::detach(bool deep)
{
    // A shallow copy goes on sharing the bag, so a change made through one object shows in the
    // other.
    if (!deep || !attributes) {
        return S_OK;
    }
    // A bag has Copy rather than Clone; a deep copy also copies the log-on bags nested in it.
    com::ComPtr<sa::IPQXPropertyBag> copy;
    // The copy is made into a separate pointer, so a failure leaves the shared bag in place.
    if (HRESULT hr = attributes->Copy(VARIANT_TRUE, copy.put()); FAILED(hr)) {
        return hr;
    }
    attributes.swap(copy);
    return S_OK;
}

HRESULT ConnectionInfoState::equals(const ConnectionInfoState& other, bool& equal) const
{
    // The plain fields come first, which spares comparing the bags when one of them already
    // differs.
    equal = kind == other.kind && serverName == other.serverName && databaseName == other.databaseName &&
            userName == other.userName && password == other.password;
    if (!equal) {
        return S_OK;
    }
    return nestedEqual(attributes.get(), other.attributes.get(), equal);
}

std::u16string ConnectionInfoState::text() const
{
    // The password takes part in equals but is left out of this text on purpose of display: kind 2
    // on server S gives "kind 2 server=S database=D user=U" for database D and user U.
    return u"kind " + numberText(kind) + u" server=" + serverName + u" database=" + databaseName + u" user=" + userName;
}

const com::DispatchTable<ConnectionInfo>& ConnectionInfo::dispatchTable()
{
    // The names and numbers must stay matched to their accessors, since late-bound callers reach
    // the properties through this table.
    static const com::DispatchTable<ConnectionInfo> table = modelTable(
        com::property(u"Kind", 1, &ConnectionInfo::get_Kind, &ConnectionInfo::put_Kind),
        com::property(u"ServerName", 2, &ConnectionInfo::get_ServerName, &ConnectionInfo::put_ServerName),
        com::property(u"DatabaseName", 3, &ConnectionInfo::get_DatabaseName, &ConnectionInfo::put_DatabaseName),
        com::property(u"UserName", 4, &ConnectionInfo::get_UserName, &ConnectionInfo::put_UserName),
        com::property(u"Password", 5, &ConnectionInfo::get_Password, &ConnectionInfo::put_Password),
        com::property(u"Attributes", 6, &ConnectionInfo::get_Attributes, &ConnectionInfo::put_Attributes));
    return table;
}

HRESULT ConnectionInfo::get_Kind(LONG* kind)
{
    return readValue(&ConnectionInfoState::kind, kind);
}

HRESULT ConnectionInfo::put_Kind(LONG kind)
{
    return writeValue(&ConnectionInfoState::kind, kind);
}

HRESULT ConnectionInfo::get_ServerName(BSTR* serverName)
{
    return readText(&ConnectionInfoState::serverName, serverName);
}

HRESULT ConnectionInfo::put_ServerName(BSTR serverName)
{
    return writeText(&ConnectionInfoState::serverName, serverName);
}

HRESULT ConnectionInfo::get_DatabaseName(BSTR* databaseName)
{
    return readText(&ConnectionInfoState::databaseName, databaseName);
}

HRESULT ConnectionInfo::put_DatabaseName(BSTR databaseName)
{
    return writeText(&ConnectionInfoState::databaseName, databaseName);
}

HRESULT ConnectionInfo::get_UserName(BSTR* userName)
{
    return readText(&ConnectionInfoState::userName, userName);
}

HRESULT ConnectionInfo::put_UserName(BSTR userName)
{
    return writeText(&ConnectionInfoState::userName, userName);
}

HRESULT ConnectionInfo::get_Password(BSTR* password)
{
    return readText(&ConnectionInfoState::password, password);
}

HRESULT ConnectionInfo::put_Password(BSTR password)
{
    return writeText(&ConnectionInfoState::password, password);
}

HRESULT ConnectionInfo::get_Attributes(sa::IPQXPropertyBag** attributes)
{
    if (attributes == nullptr) {
        return E_POINTER;
    }
    // The pointer is copied out under the lock, so put_Attributes on another thread cannot release
    // the bag halfway through.
    return locked([&](const ConnectionInfoState& state) { return state.attributes.copyTo(attributes); });
}

HRESULT ConnectionInfo::put_Attributes(sa::IPQXPropertyBag* attributes)
{
    // Null is accepted and removes the bag. After the swap this pointer holds the old one.
    com::ComPtr<sa::IPQXPropertyBag> held(attributes);
    // The old bag is released after the lock, with `held`.
    locked([&](ConnectionInfoState& state) { state.attributes.swap(held); });
    return S_OK;
}

HRESULT ConnectionInfo::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXPropertyBag> attributes;
    // The bag is made outside the lock, and a failure is returned before the state has changed.
    if (HRESULT hr = PropertyBag::Create(nullptr, sa::IPQXPropertyBag::iid, attributes.putVoid()); FAILED(hr)) {
        return hr;
    }
    locked([&](ConnectionInfoState& state) { state.attributes.swap(attributes); });
    return S_OK;
}

}  // namespace platform::reportserver
