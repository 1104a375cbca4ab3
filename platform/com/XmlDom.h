// XmlDom: the XML document object model the components save their state into and load it from:
// a document, its element, text (and CDATA), attribute and other nodes, each a reference-counted
// COM-style object. A node keeps its document alive, so an element handed to a component stays
// valid however long the component holds it. Nodes are created through their owner document and
// live outside the tree until appended.
//
// Text is UTF-16 at the interface and UTF-8 in files. Only what XML 1.0 can carry is accepted: a
// name that is not an XML name, or text holding a character XML 1.0 cannot carry (most control
// characters, U+FFFE, U+FFFF) or an unpaired surrogate, is refused with E_INVALIDARG when it is
// set, so a document always saves. A carriage return is written as a character reference and
// survives a save and a reload; a declaration read from a file is not kept (saving writes its own).
//
// A document and its nodes are not guarded by a lock: one thread at a time uses them.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistration.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

enum DOMNodeType : LONG {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
};

struct IXmlDomDocument;

// What every node answers. Getters of a related node give S_FALSE and nullptr when there is none.
struct IXmlDomNode : IUnknown {
    static constexpr IID iid = platform::com::guid("{87EFA524-2B7A-4754-8A15-55341937C021}");

    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    // The tag name of an element (prefix included), the name of an attribute, "#text",
    // "#cdata-section", "#comment", "#document" or the target of a processing instruction.
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    virtual HRESULT get_firstChild(IXmlDomNode** child) = 0;
    virtual HRESULT get_nextSibling(IXmlDomNode** sibling) = 0;
    // nullptr (S_FALSE) for the document itself.
    virtual HRESULT get_ownerDocument(IXmlDomDocument** document) = 0;
    // Moves newChild (a node of the same document, from outside the tree or from elsewhere in it)
    // to the end of this node's children; *outChild, when asked for, is newChild again. A node of
    // another document, a node that would contain itself, and a child this node cannot hold (text
    // at the top of a document, a second top element, anything under text) are E_INVALIDARG.
    virtual HRESULT appendChild(IXmlDomNode* newChild, IXmlDomNode** outChild) = 0;

protected:
    ~IXmlDomNode() = default;
};

// An attribute as a node: its name and value; it has no children or siblings.
struct IXmlDomAttribute : IXmlDomNode {
    static constexpr IID iid = platform::com::guid("{BEA91D2F-544D-4A0A-9549-0E9CFE9DECB7}");
    using Base = IXmlDomNode;

    virtual HRESULT get_name(BSTR* name) = 0;
    // VT_BSTR.
    virtual HRESULT get_value(VARIANT* value) = 0;
    // The value as text (VariantChangeType to VT_BSTR).
    virtual HRESULT put_value(VARIANT value) = 0;

protected:
    ~IXmlDomAttribute() = default;
};

struct IXmlDomElement : IXmlDomNode {
    static constexpr IID iid = platform::com::guid("{2933BF86-7B36-11D2-B20E-00C04F983E60}");
    using Base = IXmlDomNode;

    virtual HRESULT get_tagName(BSTR* tagName) = 0;
    // VT_BSTR with the value; S_FALSE and VT_NULL when the element has no such attribute.
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    // Adds or replaces the attribute; the value is stored as text (VariantChangeType to VT_BSTR).
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
    // S_FALSE and nullptr when the element has no such attribute.
    virtual HRESULT getAttributeNode(BSTR name, IXmlDomAttribute** attribute) = 0;

protected:
    ~IXmlDomElement() = default;
};

// A text node, and a CDATA section, which answers the same interface with its own node type.
struct IXmlDomText : IXmlDomNode {
    static constexpr IID iid = platform::com::guid("{2933BF87-7B36-11D2-B20E-00C04F983E60}");
    using Base = IXmlDomNode;

    virtual HRESULT get_data(BSTR* data) = 0;
    virtual HRESULT put_data(BSTR data) = 0;

protected:
    ~IXmlDomText() = default;
};

struct IXmlDomDocument : IXmlDomNode {
    static constexpr IID iid = platform::com::guid("{FE31C547-8A9E-4F0F-9811-FA78965D5472}");
    using Base = IXmlDomNode;

    // The top element; S_FALSE and nullptr when there is none.
    virtual HRESULT get_documentElement(IXmlDomElement** element) = 0;
    virtual HRESULT createElement(BSTR tagName, IXmlDomElement** element) = 0;
    virtual HRESULT createTextNode(BSTR data, IXmlDomText** text) = 0;
    virtual HRESULT createCDATASection(BSTR data, IXmlDomText** cdata) = 0;

    // Replaces the content with the parsed text. Malformed text: S_FALSE, *successful false, the
    // content left as it was and the reason in get_parseError. Nodes of the old content stay
    // valid but belong to no tree of this document any more.
    virtual HRESULT loadXml(BSTR xml, VARIANT_BOOL* successful) = 0;
    // As loadXml, from a file (UTF-8 unless a byte-order mark says otherwise). A missing or
    // unreadable file is S_FALSE with the reason, as malformed content is.
    virtual HRESULT load(BSTR path, VARIANT_BOOL* successful) = 0;
    // Why the last load failed; empty after a load that succeeded.
    virtual HRESULT get_parseError(BSTR* reason) = 0;
    // The document as text, without a declaration.
    virtual HRESULT get_xml(BSTR* xml) = 0;
    // The document as a UTF-8 file with a declaration. A failure to write is the system error.
    virtual HRESULT save(BSTR path) = 0;

protected:
    ~IXmlDomDocument() = default;
};

inline constexpr IID IID_IXmlDomNode = IXmlDomNode::iid;
inline constexpr IID IID_IXmlDomAttribute = IXmlDomAttribute::iid;
inline constexpr IID IID_IXmlDomElement = IXmlDomElement::iid;
inline constexpr IID IID_IXmlDomText = IXmlDomText::iid;
inline constexpr IID IID_IXmlDomDocument = IXmlDomDocument::iid;

namespace platform::com {

// The document as a class, so that a client in any language (one that cannot call
// createXmlDocument) makes one by CLSID or ProgID to save and load value objects. The report
// server's library serves it, as it serves the undo manager.
inline constexpr CLSID CLSID_XmlDocument = guid("{7EFC246A-E9E9-4077-BBE7-20F608F28414}");
// One thread at a time uses a document (it has no lock).
inline constexpr ClassRegistration xmlDocumentRegistration{
    CLSID_XmlDocument, "XmlDocument Class", "ReportServer.XmlDocument", {}, "Apartment", {}, {}};

// A new empty document.
PLATFORM_COM_API HRESULT createXmlDocument(IXmlDomDocument** document) noexcept;
// A new empty document through riid; the shape of a class's Create, so an object map can list it.
// No aggregation (CLASS_E_NOAGGREGATION).
PLATFORM_COM_API HRESULT createXmlDocumentObject(IUnknown* outer, REFIID riid, void** ppv) noexcept;
// A new document parsed from UTF-8 text; on malformed text S_FALSE, *document null and, when
// asked for, the reason in *error.
PLATFORM_COM_API HRESULT parseXmlDocument(std::string_view utf8, IXmlDomDocument** document,
                                          std::string* error = nullptr) noexcept;
// The document as UTF-8 text with a declaration, as save writes it to a file.
PLATFORM_COM_API HRESULT xmlDocumentText(IXmlDomDocument* document, std::string* utf8) noexcept;
// The first child element of parent whose tag name is name, or S_FALSE and nullptr when there is
// none. The names are compared inside the tree, so the children passed over are never wrapped in
// node objects: loading looks up every property this way. A parent that is not an element of this
// document model is E_INVALIDARG.
PLATFORM_COM_API HRESULT findChildElementByName(IXmlDomElement* parent, std::u16string_view name,
                                                IXmlDomElement** child) noexcept;

}  // namespace platform::com
