// TextObject: a text object (kind 2) of the report-definition model as a stand-in: its line limit
// and its paragraphs (TextParts).
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ReportObjectFrame.h"
#include "reportserver/models/ReportObjectKinds.h"

namespace platform::reportserver {

// Holds what a text object has beyond the members of its frame: a line limit and a paragraph
// collection. The accessors pass member pointers of TextContent to the frame's helpers, and
// makeOwnParts supplies the collection that the content's other methods rely on.
struct TextContent {
    LONG maxNumberOfLines = 0;
    com::ComPtr<sa::IPQXParagraphs> paragraphs;  // never null once the text is made

    HRESULT detach(bool deep);
    HRESULT equals(const TextContent& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The frame takes this class as a template argument, so it can reach the static members below
// without virtual calls.
class TextObject final : public ReportObjectFrame<TextObject, sa::IPQXTextObject, TextContent>,
                         public SingleKind<sa::reportObjectText> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TextObject, "TextObject Class", "ReportServer.TextObject", {}, "Both", {}, {}};
    static const com::DispatchTable<TextObject>& dispatchTable();
    // Works on the content it is given, not on an object, and reports a failed creation by its
    // result.
    static HRESULT makeOwnParts(TextContent& content) noexcept;

    HRESULT get_MaxNumberOfLines(LONG* lines) override { return readOwn(&TextContent::maxNumberOfLines, lines); }
    HRESULT put_MaxNumberOfLines(LONG lines) override { return writeOwn(&TextContent::maxNumberOfLines, lines); }
    // There is no setter: callers change the paragraphs inside the collection but cannot put
    // another one, or null, in its place.
    HRESULT get_Paragraphs(sa::IPQXParagraphs** paragraphs) override
    {
        return readOwnObject(&TextContent::paragraphs, paragraphs);
    }

private:
    friend com::ClassAccess;
    TextObject() = default;
    ~TextObject() override = default;
};

}  // namespace platform::reportserver
