// The XML document object model on pugixml: pugixml parses and keeps the tree; the node objects
// here wrap its handles, and the text written out is ours, so that a carriage return and "]]>"
// survive and nothing XML 1.0 cannot carry is ever written.
#include "platform/com/XmlDom.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/Utf.h"
#include "platform/com/VariantChange.h"

namespace platform::com {
namespace {

// ---- characters and names ---------------------------------------------------------------------

bool isXmlChar(char32_t c) noexcept
{
    // The ranges leave out the surrogate block 0xD800 to 0xDFFF, the two noncharacters 0xFFFE and
    // 0xFFFF, and the control characters other than tab, line feed and carriage return. Zero is
    // refused too, so text that passes can be handed to pugixml as a zero-terminated string
    // without being cut short.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The characters a name may begin with. The colon is accepted like a letter, so "a:b" is a valid
// name here and no prefix is checked. 0xD7 and 0xF7, the multiplication and division signs, fall
// in the gaps between the ranges.
bool isNameStart(char32_t c) noexcept
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// From the second character on, digits, '-', '.', the middle dot and combining marks are allowed
// as well: "a1" is a name, "1a" is not.
bool isNameChar(char32_t c) noexcept
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Calls each(code point) over UTF-16 text; false at an unpaired surrogate or when each says so.
template <typename Each>
bool forEachCodePoint(std::u16string_view text, Each&& each)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Widened to char32_t first, because a joined pair needs up to 21 bits and would not fit
        // the UTF-16 unit it starts from.
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The size test has to come first: a high surrogate at the very end has no unit after
            // it to look at.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return false;
            }
            // Each half gives ten bits. For 0xD83D 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i below then passes over the low half, which would
            // otherwise be refused as unpaired.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (!each(c)) {
            return false;
        }
    }
    return true;
}

// The UTF-8 form of text that XML 1.0 can carry; E_INVALIDARG for anything else.
HRESULT xmlText(std::u16string_view text, std::string* out)
{
    // Empty text passes, since there is no character to refuse. On failure out keeps what it held.
    if (!forEachCodePoint(text, [](char32_t c) { return isXmlChar(c); })) {
        return E_INVALIDARG;
    }
    *out = utf16ToUtf8(text);
    return S_OK;
}

// The UTF-8 form of an element or attribute name, with the same contract as xmlText except that an
// empty name is refused. The writer puts names out without escaping them, so names set through the
// objects have to be checked here.
HRESULT xmlName(std::u16string_view name, std::string* out)
{
    // The lambda holds this flag by reference, so that only the first code point is held to the
    // stricter rule. A first character outside the BMP counts as one, because the walk has joined
    // its surrogates already.
    bool first = true;
    const bool valid = !name.empty() && forEachCodePoint(name, [&first](char32_t c) {
        const bool ok = first ? isNameStart(c) : isNameChar(c);
        first = false;
        return ok;
    });
    if (!valid) {
        return E_INVALIDARG;
    }
    *out = utf16ToUtf8(name);
    return S_OK;
}

// Text parsed from a file may hold what a character reference smuggled in (&#1;), or bytes that
// are not UTF-8 at all (pugixml keeps them as they came, they would read back as U+FFFD and be
// written back raw): it is checked before it is accepted or written out. Well-formed UTF-8 only
// (no overlong form, nothing past U+10FFFF), and of that only what XML 1.0 can carry: no
// control character but tab, line feed and carriage return, no surrogate, no U+FFFE or U+FFFF.
bool isXmlUtf8(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            // Bytes below 0x80 stand for themselves, so the control character rule can be applied
            // without decoding.
            if (lead < 0x20 && lead != 0x9 && lead != 0xA && lead != 0xD) {
                return false;
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
        // character. The mask keeps the payload bits of the lead byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;  // a continuation byte, an overlong lead or a lead past U+10FFFF
        }
        // Written as a subtraction so that nothing is added to i; i is below the size here, so it
        // cannot wrap. A sequence cut off by the end of the text is refused before its missing
        // bytes are read.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits. For E2 82 AC the value goes 0x2, 0x82, 0x20AC,
            // the euro sign.
            c = (c << 6) | (next & 0x3F);
        }
        // The lead byte alone cannot rule out every overlong form: E0 80 AF has a valid lead but
        // decodes to 0x2F, which is below 0x800. Two-byte sequences need no test, since their
        // smallest lead 0xC2 already gives 0x80.
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

// The caller owns the returned BSTR. The length is passed explicitly, and empty text gives an
// allocated empty string, so a null result can be read as lack of memory.
HRESULT allocBstr(std::string_view utf8, BSTR* out)
{
    const std::u16string wide = utf8ToUtf16(utf8);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// ---- the tree ---------------------------------------------------------------------------------

// One parsed or built tree. Nodes created and not yet appended wait under a hidden element, the
// first child of the document node, because pugixml keeps every node inside the tree; the views
// of the document below pass it over. A reload makes a new storage, so the nodes of the old one,
// which their objects keep alive, never point into freed memory.
struct XmlStorage {
    // The pugixml handles are plain pointers into this document. They stay good while it lives and
    // is not loaded again, which is why each object keeps a shared_ptr to the storage beside its
    // handle.
    pugi::xml_document document;
    pugi::xml_node unattached;

    // The holder must be the first child of the document: skipHolder takes a single step from it
    // and expects the visible nodes behind it.
    XmlStorage() { unattached = document.prepend_child(pugi::node_element); }
};

// A node as the objects pass it between them.
struct NodeRef {
    // Travels with the handle, so the node stays valid for the receiver even if the document it
    // came from is reloaded or released in the meantime.
    std::shared_ptr<XmlStorage> storage;
    pugi::xml_node node;
};

// The one way to reach another object's node: an interface of this file, never published.
struct IXmlNodeAccess : IUnknown {
    // Asking for this IID is also the test for whether an object is one of the node objects here.
    // XmlAttribute does not list the interface, so the query fails for it and appendChild refuses
    // it.
    static constexpr IID iid = guid("{31D06CFD-63A8-44E4-8197-90D62600EB17}");
    virtual NodeRef nodeRef() noexcept = 0;

protected:
    // Protected and not virtual, so no one can delete an object through this interface; its
    // lifetime is left to Release.
    ~IXmlNodeAccess() = default;
};

// Declared ahead of its definition because answerNode and the node classes need it, while its body
// needs those classes complete.
HRESULT wrapNode(const std::shared_ptr<XmlStorage>& storage, pugi::xml_node node, IXmlDomDocument* owner,
                 IXmlDomNode** out) noexcept;

// Hands a pugixml node out as the interface T. A null handle gives S_FALSE and a null pointer,
// which is how the navigation methods say that there is no such node. The reference held by
// wrapped is dropped on return, leaving the caller with the one QueryInterface added.
template <typename T>
HRESULT answerNode(const std::shared_ptr<XmlStorage>& storage, pugi::xml_node node, IXmlDomDocument* owner,
                   T** out) noexcept
{
    *out = nullptr;
    if (!node) {
        return S_FALSE;
    }
    ComPtr<IXmlDomNode> wrapped;
    if (const HRESULT hr = wrapNode(storage, node, owner, wrapped.put()); FAILED(hr)) {
        return hr;
    }
    return wrapped->QueryInterface(iidOf<T>(), reinterpret_cast<void**>(out));
}

// True only for a node directly under the holder. A child of an unattached element has that
// element as its parent, so its siblings can be walked as usual.
bool isUnattached(const XmlStorage& storage, pugi::xml_node node) noexcept
{
    return node.parent() == storage.unattached;
}

// The first top-level node after the hidden holder, or from `node` on.
pugi::xml_node skipHolder(const XmlStorage& storage, pugi::xml_node node) noexcept
{
    return node == storage.unattached ? node.next_sibling() : node;
}

// The search has to start behind the holder, which is itself an element and would otherwise be
// found first. Comments, processing instructions and a document type are passed over; the result
// is a null handle when there is no top element yet.
pugi::xml_node documentElementOf(const XmlStorage& storage) noexcept
{
    for (pugi::xml_node child = skipHolder(storage, storage.document.first_child()); child;
         child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            return child;
        }
    }
    return {};
}

// ---- writing ----------------------------------------------------------------------------------

class XmlWriter {
public:
    // Only a reference to out is kept, so the string must outlive the writer. Text is appended to
    // it, and a failed write leaves a partial result behind, which writeDocument throws away.
    explicit XmlWriter(std::string& out) : out_(out) {}

    // The node and everything below it, without recursion: deep trees are written as easily as
    // flat ones. False when a value holds what XML cannot carry.
    bool writeTree(pugi::xml_node top)
    {
        pugi::xml_node current = top;
        while (true) {
            if (!open(current)) {
                return false;
            }
            // Only elements are descended into. One without children was already closed with "/>"
            // by open, so it goes straight on to the search for the next node.
            if (current.type() == pugi::node_element && current.first_child()) {
                current = current.first_child();
                continue;
            }
            while (true) {
                // Tested before looking for a sibling, on the first pass and after each step up.
                // Otherwise the walk would run on into the siblings of top, which are not part of
                // its tree.
                if (current == top) {
                    return true;
                }
                if (current.next_sibling()) {
                    current = current.next_sibling();
                    break;
                }
                // The last child is done, so its parent is complete and gets its end tag. For
                // <a><b/></a> the walk opens a, writes b, steps up, closes a and ends there
                // because a is top.
                current = current.parent();
                closeElement(current);
            }
        }
    }

private:
    bool open(pugi::xml_node node)
    {
        switch (node.type()) {
            case pugi::node_element:
                out_ += '<';
                out_ += node.name();
                for (pugi::xml_attribute attribute : node.attributes()) {
                    out_ += ' ';
                    out_ += attribute.name();
                    out_ += "=\"";
                    if (!escape(attribute.value(), true)) {
                        return false;
                    }
                    out_ += '"';
                }
                // This must agree with the test in writeTree that decides on descending: an
                // element opened with ">" is closed on the way back up, one written as "/>" never
                // is. A child that is an empty text still counts, giving <a></a>.
                out_ += node.first_child() ? ">" : "/>";
                return true;
            case pugi::node_pcdata:
                return escape(node.value(), false);
            case pugi::node_cdata:
                return writeCdata(node.value());
            case pugi::node_comment:
                out_ += "<!--";
                out_ += node.value();
                out_ += "-->";
                return isXmlUtf8(node.value());
            case pugi::node_pi:
                out_ += "<?";
                out_ += node.name();
                // Without data the target stands alone, as in <?name?>, with no blank after it.
                if (*node.value() != 0) {
                    out_ += ' ';
                    out_ += node.value();
                }
                out_ += "?>";
                return isXmlUtf8(node.value());
            // A document type enters a tree only by parsing, and carriesOnlyXmlText has checked
            // its text by then. It is written back as it was read, without escaping.
            case pugi::node_doctype:
                out_ += "<!DOCTYPE ";
                out_ += node.value();
                out_ += '>';
                return true;
            default:
                return true;
        }
    }

    void closeElement(pugi::xml_node node)
    {
        out_ += "</";
        out_ += node.name();
        out_ += '>';
    }

    // A carriage return (and in attributes the other white space) becomes a character reference,
    // which a reader keeps as it is where it would normalise the raw character.
    bool escape(std::string_view text, bool attribute)
    {
        // The whole text is checked before the loop, so the loop can work byte by byte: every byte
        // that needs replacing is ASCII, and the bytes of longer sequences pass through the
        // default case in order.
        if (!isXmlUtf8(text)) {
            return false;
        }
        for (char c : text) {
            switch (c) {
                case '&':
                    out_ += "&amp;";
                    break;
                case '<':
                    out_ += "&lt;";
                    break;
                // Escaped everywhere, so that "]]>" cannot appear in character data, where XML
                // forbids it.
                case '>':
                    out_ += "&gt;";
                    break;
                case '\r':
                    out_ += "&#13;";
                    break;
                case '"':
                    out_ += attribute ? "&quot;" : "\"";
                    break;
                // In an attribute a raw line feed or tab would be read back as a blank, so "a",
                // tab, "b" is written as a&#9;b. In element text both come back unchanged and stay
                // raw.
                case '\n':
                    out_ += attribute ? "&#10;" : "\n";
                    break;
                case '\t':
                    out_ += attribute ? "&#9;" : "\t";
                    break;
                default:
                    out_ += c;
                    break;
            }
        }
        return true;
    }

    // "]]>" and a carriage return cannot stand inside a section: the section is closed around them.
    bool writeCdata(std::string_view text)
    {
        if (!isXmlUtf8(text)) {
            return false;
        }
        out_ += "<![CDATA[";
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Near the end compare takes the shorter rest of the text, which does not match, so no
            // bounds test is needed.
            if (text.compare(i, 3, "]]>") == 0) {
                // The two brackets end one section and the '>' begins the next: a]]>b becomes
                // <![CDATA[a]]]]><![CDATA[>b]]>. The loop then skips the other two characters of
                // the match.
                out_ += "]]]]><![CDATA[>";
                i += 2;
            } else if (text[i] == '\r') {
                // A character reference is not recognised inside a section, so it has to stand
                // between two. Read back, such a value is therefore several nodes: a section, a
                // text with the carriage return, and another section.
                out_ += "]]>&#13;<![CDATA[";
            } else {
                out_ += text[i];
            }
        }
        out_ += "]]>";
        return true;
    }

    std::string& out_;
};

// The text of all visible top-level nodes, one after another with nothing in between. Nodes still
// waiting under the holder are not written. out is assigned only on success; E_INVALIDARG means
// that some value cannot be carried by XML.
HRESULT writeDocument(const XmlStorage& storage, bool declaration, std::string* out)
{
    try {
        std::string text;
        if (declaration) {
            text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        }
        XmlWriter writer(text);
        for (pugi::xml_node child = skipHolder(storage, storage.document.first_child()); child;
             child = child.next_sibling()) {
            if (!writer.writeTree(child)) {
                return E_INVALIDARG;
            }
        }
        *out = std::move(text);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// ---- parsing ----------------------------------------------------------------------------------

// White space between elements is kept (a text of blanks must read back as blanks); declarations
// are dropped because saving writes its own.
constexpr unsigned parseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                  pugi::parse_eol | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi |
                                  pugi::parse_doctype;

// Whether every text, name and attribute of the tree is text XML 1.0 can carry. Walked without
// recursion: a parsed document may be nested as deep as its text allows.
bool carriesOnlyXmlText(const pugi::xml_node& root)
{
    // The root itself is not checked, only what lies below it. pugixml answers with an empty
    // string where a node has no name or no value, and an empty string passes.
    pugi::xml_node node = root.first_child();
    while (node) {
        if (!isXmlUtf8(node.name()) || !isXmlUtf8(node.value())) {
            return false;
        }
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            if (!isXmlUtf8(attribute.name()) || !isXmlUtf8(attribute.value())) {
                return false;
            }
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs from the last child of a level until some ancestor has a next sibling. Reaching
        // the root means that the whole tree has been seen, and the test below ends the walk.
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
        }
        if (!node || node == root) {
            break;
        }
        node = node.next_sibling();
    }
    return true;
}

// A fresh storage holding the parsed tree, or null with the reason.
template <typename Load>
std::shared_ptr<XmlStorage> parseInto(Load&& load, std::string* reason)
{
    // The parse works on a storage of its own, so a failure at any step below just drops it and
    // the tree the caller already has stays as it was.
    auto storage = std::make_shared<XmlStorage>();
    const pugi::xml_parse_result result = load(storage->document);
    if (!result) {
        *reason = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return nullptr;
    }
    // pugixml accepts several top elements, so "<a/><b/>" parses and is refused here with a count
    // of 2. The count has to be taken before the new holder goes in, because the holder is an
    // element as well and would add one.
    int elements = 0;
    for (pugi::xml_node child : storage->document.children()) {
        elements += child.type() == pugi::node_element ? 1 : 0;
    }
    if (elements != 1) {
        *reason = "a document holds exactly one top element";
        return nullptr;
    }
    // pugixml takes character references to characters XML 1.0 cannot carry (&#6;): such a
    // document could be read but never written back, so it is refused like any malformed one.
    if (!carriesOnlyXmlText(storage->document)) {
        *reason = "a character XML 1.0 cannot carry";
        return nullptr;
    }
    // The load replaced the tree, holder included: a new holder goes in front.
    storage->unattached = storage->document.prepend_child(pugi::node_element);
    return storage;
}

// The bytes are declared to be UTF-8, so an encoding named in the XML declaration of the text has
// no say. load_buffer works on its own copy, so utf8 need only stay valid during the call.
std::shared_ptr<XmlStorage> parseText(std::string_view utf8, std::string* reason)
{
    return parseInto(
        [utf8](pugi::xml_document& document) {
            return document.load_buffer(utf8.data(), utf8.size(), parseOptions, pugi::encoding_utf8);
        },
        reason);
}

// Maps an errno value to the HRESULT that save returns. A missing file and a missing directory
// share one code; values without a case of their own become E_FAIL.
HRESULT systemError(int error) noexcept
{
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        case EACCES:
        case EPERM:
        case EROFS:
            return E_ACCESSDENIED;
        case ENOSPC:
            return STG_E_MEDIUMFULL;
        default:
            return E_FAIL;
    }
}

// ---- the node objects -------------------------------------------------------------------------

// What every node object shares: its storage, its pugixml node and its owner document, which the
// reference keeps alive.
template <typename Derived, typename Interface>
class NodeObject : public ComObject<Derived, Interface, IXmlNodeAccess> {
public:
    HRESULT get_nodeType(DOMNodeType* type) override
    {
        if (type == nullptr) {
            return E_POINTER;
        }
        switch (node_.type()) {
            case pugi::node_element:
                *type = NODE_ELEMENT;
                break;
            case pugi::node_pcdata:
                *type = NODE_TEXT;
                break;
            case pugi::node_cdata:
                *type = NODE_CDATA_SECTION;
                break;
            case pugi::node_comment:
                *type = NODE_COMMENT;
                break;
            case pugi::node_pi:
                *type = NODE_PROCESSING_INSTRUCTION;
                break;
            case pugi::node_doctype:
                *type = NODE_DOCUMENT_TYPE;
                break;
            case pugi::node_document:
                *type = NODE_DOCUMENT;
                break;
            // Reached for kinds without a case above, such as a null handle. The call still
            // succeeds, and the type alone says that the node is not usable.
            default:
                *type = NODE_INVALID;
                break;
        }
        return S_OK;
    }

    HRESULT get_nodeName(BSTR* name) override
    {
        if (name == nullptr) {
            return E_POINTER;
        }
        switch (node_.type()) {
            case pugi::node_pcdata:
                return allocBstr("#text", name);
            case pugi::node_cdata:
                return allocBstr("#cdata-section", name);
            case pugi::node_comment:
                return allocBstr("#comment", name);
            case pugi::node_document:
                return allocBstr("#document", name);
            case pugi::node_doctype:
                return allocBstr("#doctype", name);
            // Elements and processing instructions are the kinds with a name of their own: the tag
            // name and the target.
            default:
                return allocBstr(node_.name(), name);
        }
    }

    HRESULT get_firstChild(IXmlDomNode** child) override
    {
        if (child == nullptr) {
            return E_POINTER;
        }
        // On the document node the first child is the holder, which must not be handed out. On
        // other nodes skipHolder changes nothing.
        return answerNode(storage_, skipHolder(*storage_, node_.first_child()), ownerForChildren(), child);
    }

    HRESULT get_nextSibling(IXmlDomNode** sibling) override
    {
        if (sibling == nullptr) {
            return E_POINTER;
        }
        // A node outside the tree has no siblings, whatever else waits beside it.
        const pugi::xml_node next = isUnattached(*storage_, node_) ? pugi::xml_node() : node_.next_sibling();
        return answerNode(storage_, next, owner_.get(), sibling);
    }

    HRESULT get_ownerDocument(IXmlDomDocument** document) override
    {
        if (document == nullptr) {
            return E_POINTER;
        }
        *document = nullptr;
        // The document object is built without an owner, so it answers S_FALSE and null for
        // itself.
        if (!owner_) {
            return S_FALSE;
        }
        return owner_.copyTo(document);
    }

    // Moves the node instead of copying it: one that already has a place in the tree leaves it and
    // becomes the last child here. Objects that wrap the node stay valid, because pugixml relinks
    // it in place. Everything is checked before the move, so a refused call changes nothing.
    HRESULT appendChild(IXmlDomNode* newChild, IXmlDomNode** outChild) override
    {
        if (outChild != nullptr) {
            *outChild = nullptr;
        }
        if (newChild == nullptr) {
            return E_INVALIDARG;
        }
        ComPtr<IXmlNodeAccess> access;
        if (FAILED(newChild->QueryInterface(IXmlNodeAccess::iid, access.putVoid()))) {
            return E_INVALIDARG;  // an attribute, or a node of another implementation
        }
        const NodeRef child = access->nodeRef();
        // Both nodes must live in the same pugixml document for a move to work. A node created
        // before a reload still belongs to the old storage and is refused here, even though its
        // owner is the same document object.
        if (child.storage != storage_ || !canHold(child.node)) {
            return E_INVALIDARG;
        }
        // Starts at this node itself, so appending a node to itself is refused along with
        // appending it to one of its own descendants. Either would cut the branch off from the
        // tree as a loop.
        for (pugi::xml_node ancestor = node_; ancestor; ancestor = ancestor.parent()) {
            if (ancestor == child.node) {
                return E_INVALIDARG;
            }
        }
        if (!node_.append_move(child.node)) {
            return E_OUTOFMEMORY;  // pugixml refuses a move only when it cannot allocate
        }
        if (outChild != nullptr) {
            // outChild receives the object passed in, not a new wrapper, and needs a reference of
            // its own for the caller to release.
            newChild->AddRef();
            *outChild = newChild;
        }
        return S_OK;
    }

    NodeRef nodeRef() noexcept override { return {storage_, node_}; }

protected:
    NodeObject(std::shared_ptr<XmlStorage> storage, pugi::xml_node node, IXmlDomDocument* owner)
        : storage_(std::move(storage)), node_(node), owner_(owner)
    {
    }
    ~NodeObject() override = default;

    // The document hands itself to its children as their owner.
    virtual IXmlDomDocument* ownerForChildren() noexcept { return owner_.get(); }

    // Elements hold anything but documents; the document holds one element and no text; other
    // nodes hold nothing.
    bool canHold(pugi::xml_node child) const noexcept
    {
        // Null handles are refused together with documents, so the rules below deal with real
        // child nodes only.
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_document || type == pugi::node_null) {
            return false;
        }
        if (node_.type() == pugi::node_element) {
            return type != pugi::node_doctype;
        }
        if (node_.type() != pugi::node_document) {
            return false;
        }
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            return false;
        }
        // A second top element is refused, but the present one may be appended again, which moves
        // it behind its siblings. With <a/> on top, adding <b/> fails while adding <a/> works.
        const pugi::xml_node top = documentElementOf(*storage_);
        return type != pugi::node_element || !top || top == child;
    }

    std::shared_ptr<XmlStorage> storage_;
    pugi::xml_node node_;
    // Children hold the document, but the document does not hold its children and its own owner is
    // null, so the references form no cycle.
    ComPtr<IXmlDomDocument> owner_;
};

// An attribute as its own small object: pugixml attributes are no nodes, so it is not one of the
// node objects above and cannot be appended anywhere.
class XmlAttribute final : public ComObject<XmlAttribute, IXmlDomAttribute> {
public:
    HRESULT get_nodeType(DOMNodeType* type) override
    {
        if (type == nullptr) {
            return E_POINTER;
        }
        *type = NODE_ATTRIBUTE;
        return S_OK;
    }
    HRESULT get_nodeName(BSTR* name) override { return get_name(name); }
    HRESULT get_firstChild(IXmlDomNode** child) override { return none(child); }
    HRESULT get_nextSibling(IXmlDomNode** sibling) override { return none(sibling); }
    HRESULT get_ownerDocument(IXmlDomDocument** document) override
    {
        if (document == nullptr) {
            return E_POINTER;
        }
        return owner_.copyTo(document);
    }
    HRESULT appendChild(IXmlDomNode*, IXmlDomNode** outChild) override
    {
        if (outChild != nullptr) {
            *outChild = nullptr;
        }
        return E_INVALIDARG;
    }

    HRESULT get_name(BSTR* name) override
    {
        if (name == nullptr) {
            return E_POINTER;
        }
        return allocBstr(attribute_.name(), name);
    }
    HRESULT get_value(VARIANT* value) override
    {
        if (value == nullptr) {
            return E_POINTER;
        }
        // Set to VT_EMPTY before anything can fail, so the caller finds a valid VARIANT on every
        // return past the null check. Its earlier content is not released, so it must not own
        // anything when passed in.
        VariantInit(value);
        BSTR text = nullptr;
        if (const HRESULT hr = allocBstr(attribute_.value(), &text); FAILED(hr)) {
            return hr;
        }
        // Ownership of the string passes to the caller, who frees it with VariantClear.
        value->vt = VT_BSTR;
        value->bstrVal = text;
        return S_OK;
    }
    HRESULT put_value(VARIANT value) override;

private:
    // The base creates and destroys the object, so it needs access to the private constructor and
    // destructor. The template arguments must repeat those of the base list exactly.
    friend class ComObject<XmlAttribute, IXmlDomAttribute>;
    XmlAttribute(std::shared_ptr<XmlStorage> storage, pugi::xml_attribute attribute, IXmlDomDocument* owner)
        : storage_(std::move(storage)), attribute_(attribute), owner_(owner)
    {
    }
    ~XmlAttribute() override = default;

    // Shared by the navigation methods: an attribute has neither children nor siblings, which is
    // S_FALSE with a null pointer and not an error.
    static HRESULT none(IXmlDomNode** node)
    {
        if (node == nullptr) {
            return E_POINTER;
        }
        *node = nullptr;
        return S_FALSE;
    }

    std::shared_ptr<XmlStorage> storage_;  // keeps the attribute's memory alive
    pugi::xml_attribute attribute_;
    ComPtr<IXmlDomDocument> owner_;
};

// A VARIANT as attribute text.
HRESULT attributeText(const VARIANT& value, std::string* out)
{
    if (value.vt == VT_BSTR) {
        return xmlText(bstrView(value.bstrVal), out);  // already text: no copy to convert
    }
    VARIANT text;
    VariantInit(&text);
    // Other types are converted by the locale rules of VariantChangeType, so a VT_I4 of 42 becomes
    // "42" and a true boolean "True". A type that cannot become text passes its error on.
    HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
    if (FAILED(hr)) {
        return hr;
    }
    // The result is kept in hr and not returned at once, because the converted string has to be
    // freed whether or not its text is accepted.
    hr = xmlText(bstrView(text.bstrVal), out);
    VariantClear(&text);
    return hr;
}

HRESULT XmlAttribute::put_value(VARIANT value)
{
    std::string text;
    // The new text is complete before the attribute is touched, so a value that is refused leaves
    // the old one in place.
    if (const HRESULT hr = attributeText(value, &text); FAILED(hr)) {
        return hr;
    }
    return attribute_.set_value(text.c_str()) ? S_OK : E_OUTOFMEMORY;
}

class XmlElement final : public NodeObject<XmlElement, IXmlDomElement> {
public:
    HRESULT get_tagName(BSTR* tagName) override
    {
        if (tagName == nullptr) {
            return E_POINTER;
        }
        return allocBstr(node_.name(), tagName);
    }

    HRESULT getAttribute(BSTR name, VARIANT* value) override
    {
        if (value == nullptr) {
            return E_POINTER;
        }
        VariantInit(value);
        const pugi::xml_attribute attribute = find(name);
        if (!attribute) {
            // An absent attribute is VT_NULL with S_FALSE, whereas an attribute with an empty
            // value is an empty VT_BSTR with S_OK, so callers can tell the two apart.
            value->vt = VT_NULL;
            return S_FALSE;
        }
        BSTR text = nullptr;
        if (const HRESULT hr = allocBstr(attribute.value(), &text); FAILED(hr)) {
            return hr;
        }
        value->vt = VT_BSTR;
        value->bstrVal = text;
        return S_OK;
    }

    // Name and value are both checked before the element is changed, so invalid input adds no
    // attribute.
    HRESULT setAttribute(BSTR name, VARIANT value) override
    {
        std::string utf8Name;
        std::string text;
        if (const HRESULT hr = xmlName(bstrView(name), &utf8Name); FAILED(hr)) {
            return hr;
        }
        if (const HRESULT hr = attributeText(value, &text); FAILED(hr)) {
            return hr;
        }
        // An existing attribute is reused. That keeps names unique within the element, and an
        // XmlAttribute object handed out earlier shows the new value, since it wraps the same
        // pugixml attribute.
        pugi::xml_attribute attribute = node_.attribute(utf8Name.c_str());
        if (!attribute) {
            attribute = node_.append_attribute(utf8Name.c_str());
        }
        return attribute && attribute.set_value(text.c_str()) ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT getAttributeNode(BSTR name, IXmlDomAttribute** attribute) override
    {
        if (attribute == nullptr) {
            return E_POINTER;
        }
        *attribute = nullptr;
        const pugi::xml_attribute found = find(name);
        if (!found) {
            return S_FALSE;
        }
        // Each call makes a new object around the same pugixml attribute, so two of them differ as
        // pointers but read and write one value.
        return XmlAttribute::Create(nullptr, IXmlDomAttribute::iid, reinterpret_cast<void**>(attribute), storage_,
                                    found, owner_.get());
    }

private:
    friend class ComObject<XmlElement, IXmlDomElement, IXmlNodeAccess>;
    using NodeObject::NodeObject;
    ~XmlElement() override = default;

    // The null handle it returns for an unknown name is what getAttribute and getAttributeNode
    // test for. The name is not checked as setAttribute does it, because a lookup writes nothing.
    pugi::xml_attribute find(BSTR name) const
    {
        const std::string utf8 = utf16ToUtf8(bstrView(name));
        return node_.attribute(utf8.c_str());
    }
};

// Serves plain text and CDATA sections alike. The two differ in the node type and name they report
// and in how the writer puts them out.
class XmlText final : public NodeObject<XmlText, IXmlDomText> {
public:
    HRESULT get_data(BSTR* data) override
    {
        if (data == nullptr) {
            return E_POINTER;
        }
        return allocBstr(node_.value(), data);
    }
    HRESULT put_data(BSTR data) override
    {
        std::string text;
        if (const HRESULT hr = xmlText(bstrView(data), &text); FAILED(hr)) {
            return hr;
        }
        // The value is stored unescaped, and escaping is left to the writer. Text that arrives
        // here already escaped is therefore escaped again when written: "&lt;" comes out as
        // &amp;lt;.
        return node_.set_value(text.c_str()) ? S_OK : E_OUTOFMEMORY;
    }

private:
    friend class ComObject<XmlText, IXmlDomText, IXmlNodeAccess>;
    using NodeObject::NodeObject;
    ~XmlText() override = default;
};

// Comments, processing instructions and the document type: read, kept and written, nothing more.
class XmlOtherNode final : public NodeObject<XmlOtherNode, IXmlDomNode> {
private:
    friend class ComObject<XmlOtherNode, IXmlDomNode, IXmlNodeAccess>;
    using NodeObject::NodeObject;
    ~XmlOtherNode() override = default;
};

class XmlDocument final : public NodeObject<XmlDocument, IXmlDomDocument> {
public:
    HRESULT get_documentElement(IXmlDomElement** element) override
    {
        if (element == nullptr) {
            return E_POINTER;
        }
        // The document passes itself as the owner, because its own owner_ is null.
        return answerNode(storage_, documentElementOf(*storage_), this, element);
    }

    HRESULT createElement(BSTR tagName, IXmlDomElement** element) override
    {
        if (element == nullptr) {
            return E_POINTER;
        }
        *element = nullptr;
        std::string name;
        if (const HRESULT hr = xmlName(bstrView(tagName), &name); FAILED(hr)) {
            return hr;
        }
        // The node starts under the holder, where saving and navigation do not see it, until
        // appendChild moves it to its place. One that is never appended stays there as long as the
        // storage lives.
        pugi::xml_node node = storage_->unattached.append_child(pugi::node_element);
        if (!node || !node.set_name(name.c_str())) {
            return E_OUTOFMEMORY;
        }
        return answerNode(storage_, node, this, element);
    }

    HRESULT createTextNode(BSTR data, IXmlDomText** text) override { return createText(pugi::node_pcdata, data, text); }
    HRESULT createCDATASection(BSTR data, IXmlDomText** cdata) override
    {
        return createText(pugi::node_cdata, data, cdata);
    }

    HRESULT loadXml(BSTR xml, VARIANT_BOOL* successful) override
    {
        std::string text;
        // Unpaired surrogates and forbidden characters are caught before the conversion to UTF-8.
        // This counts as a failed load with a reason, like malformed XML, and not as an error
        // code.
        if (FAILED(xmlText(bstrView(xml), &text))) {
            return failedLoad("the text holds a character XML cannot carry", successful);
        }
        return finishLoad([&](std::string* reason) { return parseText(text, reason); }, successful);
    }

    HRESULT load(BSTR path, VARIANT_BOOL* successful) override
    {
        const std::string file = utf16ToUtf8(bstrView(path));
        return finishLoad(
            [&](std::string* reason) {
                return parseInto(
                    [&](pugi::xml_document& document) {
                        // A file may come in different encodings, so pugixml detects it from the
                        // content. Text given to loadXml has been converted to UTF-8 already and
                        // needs no detection.
                        return document.load_file(file.c_str(), parseOptions, pugi::encoding_auto);
                    },
                    reason);
            },
            successful);
    }

    HRESULT get_parseError(BSTR* reason) override
    {
        if (reason == nullptr) {
            return E_POINTER;
        }
        // The reason for the last failed load. A successful load clears it, and so the string is
        // empty then.
        return allocBstr(parseError_, reason);
    }

    HRESULT get_xml(BSTR* xml) override
    {
        if (xml == nullptr) {
            return E_POINTER;
        }
        *xml = nullptr;
        std::string text;
        // Without the declaration, which names UTF-8 while the BSTR returned here is UTF-16.
        if (const HRESULT hr = writeDocument(*storage_, false, &text); FAILED(hr)) {
            return hr;
        }
        return allocBstr(text, xml);
    }

    HRESULT save(BSTR path) override
    {
        std::string text;
        // The complete text is built before the file is opened, because "wb" empties an existing
        // file. A tree that cannot be written thus leaves the old file alone.
        if (const HRESULT hr = writeDocument(*storage_, true, &text); FAILED(hr)) {
            return hr;
        }
        const std::string file = utf16ToUtf8(bstrView(path));
        std::FILE* stream = std::fopen(file.c_str(), "wb");
        if (stream == nullptr) {
            return systemError(errno);
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        // Saved at once, since fclose may overwrite errno. When the write failed its own error is
        // reported, otherwise the one from closing.
        const int writeError = errno;
        // Buffered data may reach the disk only here, so a full disk can show up as a failed close
        // after a write that seemed complete.
        const bool closed = std::fclose(stream) == 0;
        if (!written || !closed) {
            return systemError(written ? errno : writeError);
        }
        return S_OK;
    }

    // Replaces the tree with a parsed one (used by the free functions below too).
    HRESULT adopt(std::shared_ptr<XmlStorage> storage) noexcept
    {
        // Objects from the old tree hold its storage themselves and go on working on it, apart
        // from the new tree. The handle below must be taken from storage_, because the parameter
        // is empty after the move.
        storage_ = std::move(storage);
        node_ = storage_->document;
        parseError_.clear();
        return S_OK;
    }

protected:
    IXmlDomDocument* ownerForChildren() noexcept override { return this; }

private:
    friend class ComObject<XmlDocument, IXmlDomDocument, IXmlNodeAccess>;
    // The storage is copied and not moved into the base: the order in which the arguments are
    // evaluated is not fixed, and a move could empty the pointer before storage->document is read.
    explicit XmlDocument(std::shared_ptr<XmlStorage> storage) : NodeObject(storage, storage->document, nullptr) {}
    ~XmlDocument() override = default;

    // Common to text and CDATA nodes, which differ only in the pugixml type. Like createElement it
    // leaves the new node under the holder, to be placed by appendChild.
    HRESULT createText(pugi::xml_node_type type, BSTR data, IXmlDomText** out)
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        std::string text;
        if (const HRESULT hr = xmlText(bstrView(data), &text); FAILED(hr)) {
            return hr;
        }
        pugi::xml_node node = storage_->unattached.append_child(type);
        if (!node || !node.set_value(text.c_str())) {
            return E_OUTOFMEMORY;
        }
        return answerNode(storage_, node, this, out);
    }

    // A load that fails on its input is S_FALSE, not an error code, and the present tree stays in
    // use. The flag is optional for the caller.
    HRESULT failedLoad(std::string reason, VARIANT_BOOL* successful)
    {
        parseError_ = std::move(reason);
        if (successful != nullptr) {
            *successful = VARIANT_FALSE;
        }
        return S_FALSE;
    }

    // Common end of both loads. The parser fills a separate storage, and only a complete tree is
    // adopted, so a malformed document or a lack of memory during the parse leaves the current
    // tree in place.
    template <typename Parse>
    HRESULT finishLoad(Parse&& parse, VARIANT_BOOL* successful)
    {
        try {
            std::string reason;
            std::shared_ptr<XmlStorage> parsed = parse(&reason);
            if (!parsed) {
                return failedLoad(std::move(reason), successful);
            }
            adopt(std::move(parsed));
            if (successful != nullptr) {
                *successful = VARIANT_TRUE;
            }
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    std::string parseError_;
};

// Makes a new object at every call, so asking twice for one node gives two pointers. They share
// the pugixml node and see each other's changes, but comparing the pointers does not tell whether
// the nodes are the same.
HRESULT wrapNode(const std::shared_ptr<XmlStorage>& storage, pugi::xml_node node, IXmlDomDocument* owner,
                 IXmlDomNode** out) noexcept
{
    switch (node.type()) {
        case pugi::node_element:
            return XmlElement::Create(nullptr, IXmlDomNode::iid, reinterpret_cast<void**>(out), storage, node, owner);
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return XmlText::Create(nullptr, IXmlDomNode::iid, reinterpret_cast<void**>(out), storage, node, owner);
        default:
            return XmlOtherNode::Create(nullptr, IXmlDomNode::iid, reinterpret_cast<void**>(out), storage, node, owner);
    }
}

// Whether a UTF-8 name reads as the UTF-16 name. Names are nearly always ASCII, compared here
// byte by unit; anything else takes the full conversion, so the answer is the one a comparison of
// get_tagName would give.
bool sameName(const char* utf8, std::u16string_view name)
{
    std::size_t i = 0;
    for (; utf8[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80) {
            // The first byte outside ASCII hands the whole name to the conversion, starting again
            // from the beginning, because bytes and UTF-16 units no longer match one to one.
            return utf8ToUtf16(utf8) == name;
        }
        if (i >= name.size() || name[i] != byte) {
            return false;
        }
    }
    // The loop ends with the UTF-8 name, so the other one must end there too: "item" against
    // "items" stops at i = 4, which is not 5, and is no match.
    return i == name.size();
}

HRESULT makeDocument(std::shared_ptr<XmlStorage> storage, IXmlDomDocument** document) noexcept
{
    return XmlDocument::Create(nullptr, IXmlDomDocument::iid, reinterpret_cast<void**>(document), std::move(storage));
}

}  // namespace

HRESULT createXmlDocument(IXmlDomDocument** document) noexcept
{
    if (document == nullptr) {
        return E_POINTER;
    }
    *document = nullptr;
    try {
        // A new document is empty apart from its hidden holder, so get_documentElement answers
        // S_FALSE until an element is appended or a text is loaded.
        return makeDocument(std::make_shared<XmlStorage>(), document);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Creation with the parameters of a class factory: any interface of the document can be asked for,
// and an outer object is refused. The local reference is released on return, so if the query fails
// the new document goes with it.
HRESULT createXmlDocumentObject(IUnknown* outer, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    ComPtr<IXmlDomDocument> document;
    if (const HRESULT hr = createXmlDocument(document.put()); FAILED(hr)) {
        return hr;
    }
    return document->QueryInterface(riid, ppv);
}

// Malformed input gives S_FALSE, a null document and, if error is given, the reason. The document
// object is made only after the parse has succeeded.
HRESULT parseXmlDocument(std::string_view utf8, IXmlDomDocument** document, std::string* error) noexcept
{
    if (document == nullptr) {
        return E_POINTER;
    }
    *document = nullptr;
    try {
        std::string reason;
        std::shared_ptr<XmlStorage> storage = parseText(utf8, &reason);
        if (!storage) {
            if (error != nullptr) {
                *error = std::move(reason);
            }
            return S_FALSE;
        }
        return makeDocument(std::move(storage), document);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Finds the first matching element among the direct children, in document order; deeper levels are
// not searched, and no match is S_FALSE. It walks the pugixml nodes and wraps only the one it
// returns, so passing over the others creates no objects.
HRESULT findChildElementByName(IXmlDomElement* parent, std::u16string_view name, IXmlDomElement** child) noexcept
{
    if (child == nullptr) {
        return E_POINTER;
    }
    *child = nullptr;
    if (parent == nullptr) {
        return E_INVALIDARG;
    }
    ComPtr<IXmlNodeAccess> access;
    // A parent from another implementation has no pugixml node to walk and is refused.
    if (FAILED(parent->QueryInterface(IXmlNodeAccess::iid, access.putVoid()))) {
        return E_INVALIDARG;
    }
    try {
        const NodeRef ref = access->nodeRef();
        for (pugi::xml_node node = ref.node.first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_element && sameName(node.name(), name)) {
                // The children of an element belong to the element's owner document.
                ComPtr<IXmlDomDocument> owner;
                if (const HRESULT hr = parent->get_ownerDocument(owner.put()); FAILED(hr)) {
                    return hr;
                }
                return answerNode(ref.storage, node, owner.get(), child);
            }
        }
        return S_FALSE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The same text that save writes, with the declaration, as UTF-8 in memory. utf8 is changed only
// on success.
HRESULT xmlDocumentText(IXmlDomDocument* document, std::string* utf8) noexcept
{
    if (document == nullptr || utf8 == nullptr) {
        return E_POINTER;
    }
    ComPtr<IXmlNodeAccess> access;
    if (FAILED(document->QueryInterface(IXmlNodeAccess::iid, access.putVoid()))) {
        return E_INVALIDARG;
    }
    const NodeRef ref = access->nodeRef();
    return writeDocument(*ref.storage, true, utf8);
}

}  // namespace platform::com
