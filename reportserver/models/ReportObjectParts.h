// The parts a report object may carry as stand-ins: its bookmark (its own text and the target's
// object name and text) and its hyperlink (a link type and a text).
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// The bookmark's content, strings only. The target is known by its object name, so a bookmark
// keeps no report object alive and can name one that doesn't exist.
struct BookmarkState {
    std::u16string bookmarkText;
    std::u16string targetObjectName;
    std::u16string targetText;

    // Copied strings are already independent, so a deep copy needs no further step and can't fail
    // here.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const BookmarkState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// Rests on ModelObject directly, not on ReportObjectFrame, so it has no kind number. Each accessor
// passes a member pointer to readText or writeText, which do the access to the state.
class Bookmark final : public ModelObject<Bookmark, sa::IPQXBookmark, BookmarkState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Bookmark, "Bookmark Class", "ReportServer.Bookmark", {}, "Both", {}, {}};

    // Gives late-bound clients access by name; a property added to the interface needs an entry
    // there as well.
    static const com::DispatchTable<Bookmark>& dispatchTable();

    HRESULT get_BookmarkText(BSTR* text) override { return readText(&BookmarkState::bookmarkText, text); }
    HRESULT put_BookmarkText(BSTR text) override { return writeText(&BookmarkState::bookmarkText, text); }
    HRESULT get_TargetObjectName(BSTR* name) override { return readText(&BookmarkState::targetObjectName, name); }
    HRESULT put_TargetObjectName(BSTR name) override { return writeText(&BookmarkState::targetObjectName, name); }
    HRESULT get_TargetText(BSTR* text) override { return readText(&BookmarkState::targetText, text); }
    HRESULT put_TargetText(BSTR text) override { return writeText(&BookmarkState::targetText, text); }

private:
    // The only way past the private constructor and destructor, which keep other code from making
    // or deleting a bookmark by hand.
    friend com::ClassAccess;
    Bookmark() = default;
    ~Bookmark() override = default;
};

// A link type and its text. The two are independent here: setting one neither checks nor changes
// the other.
struct HyperlinkState {
    // A new link starts as undefined and not as 0, so that an unset type isn't taken for whatever
    // link 0 stands for.
    LONG type = 6;  // undefined
    std::u16string linkText;

    // A number and a string share nothing between copies, so deep makes no difference.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const HyperlinkState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// Built like Bookmark, with one number among its properties: that one goes through readValue and
// writeValue, the text through readText and writeText.
class Hyperlink final : public ModelObject<Hyperlink, sa::IPQXHyperlink, HyperlinkState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Hyperlink, "Hyperlink Class", "ReportServer.Hyperlink", {}, "Both", {}, {}};

    static const com::DispatchTable<Hyperlink>& dispatchTable();

    HRESULT get_HyperlinkType(LONG* type) override { return readValue(&HyperlinkState::type, type); }
    HRESULT put_HyperlinkType(LONG type) override { return writeValue(&HyperlinkState::type, type); }
    HRESULT get_HyperlinkText(BSTR* text) override { return readText(&HyperlinkState::linkText, text); }
    HRESULT put_HyperlinkText(BSTR text) override { return writeText(&HyperlinkState::linkText, text); }

private:
    friend com::ClassAccess;
    Hyperlink() = default;
    ~Hyperlink() override = default;
};

}  // namespace platform::reportserver
