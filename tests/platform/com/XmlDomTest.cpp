// The XML DOM: building, writing and parsing documents, text that XML would otherwise change or
// cannot carry, where nodes may go, and the lifetime of nodes against their document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/XmlDom.h"
#include "tests/platform/com/RegistryTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

// Uses EXPECT because ASSERT works only in functions that return void. A failure is recorded and
// the null pointer still goes back to the caller.
ComPtr<IXmlDomDocument> newDocument()
{
    ComPtr<IXmlDomDocument> document;
    EXPECT_EQ(platform::com::createXmlDocument(document.put()), S_OK);
    return document;
}

// The element belongs to the document but is not in its tree until a test appends it.
ComPtr<IXmlDomElement> element(IXmlDomDocument* document, std::u16string_view name)
{
    ComPtr<IXmlDomElement> made;
    EXPECT_EQ(document->createElement(ComBstr(name).get(), made.put()), S_OK);
    return made;
}

ComPtr<IXmlDomText> text(IXmlDomDocument* document, std::u16string_view data)
{
    ComPtr<IXmlDomText> made;
    EXPECT_EQ(document->createTextNode(ComBstr(data).get(), made.put()), S_OK);
    return made;
}

// get_xml gives the markup without an XML declaration, whereas xmlDocumentText, used further down,
// puts one in front.
std::u16string xmlOf(IXmlDomDocument* document)
{
    ComBstr xml;
    EXPECT_EQ(document->get_xml(xml.receive()), S_OK);
    return xml.toU16String();
}

std::u16string nameOf(IXmlDomNode* node)
{
    ComBstr name;
    // SUCCEEDED also accepts S_FALSE, so this check is looser than the S_OK comparisons in the
    // other helpers.
    EXPECT_TRUE(SUCCEEDED(node->get_nodeName(name.receive())));
    return name.toU16String();
}

DOMNodeType typeOf(IXmlDomNode* node)
{
    DOMNodeType type = NODE_INVALID;
    EXPECT_EQ(node->get_nodeType(&type), S_OK);
    return type;
}

// Lists direct children only, in document order. The loop relies on get_firstChild and
// get_nextSibling leaving the pointer null when there is no further node.
std::vector<ComPtr<IXmlDomNode>> childrenOf(IXmlDomNode* parent)
{
    std::vector<ComPtr<IXmlDomNode>> children;
    ComPtr<IXmlDomNode> child;
    parent->get_firstChild(child.put());
    while (child) {
        children.push_back(child);
        // The next node goes into its own pointer, so child keeps holding the current node while
        // that node is being asked for its sibling.
        ComPtr<IXmlDomNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
    return children;
}

// Works for text and CDATA nodes, which both answer to IID_IXmlDomText. For a node that does not,
// it records a failure and returns an empty string.
std::u16string dataOf(IXmlDomNode* node)
{
    const ComPtr<IXmlDomText> piece = ComPtr<IXmlDomNode>(node).as<IXmlDomText>(IID_IXmlDomText);
    EXPECT_TRUE(piece);
    ComBstr data;
    if (piece) {
        EXPECT_EQ(piece->get_data(data.receive()), S_OK);
    }
    return data.toU16String();
}

ComPtr<IXmlDomDocument> parsed(std::u16string_view xml)
{
    ComPtr<IXmlDomDocument> document = newDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The message narrows each UTF-16 unit to one byte, so characters beyond ASCII come out
    // garbled there. Only the failure text is affected.
    EXPECT_EQ(document->loadXml(ComBstr(xml).get(), &ok), S_OK) << std::string(xml.begin(), xml.end());
    EXPECT_EQ(ok, VARIANT_TRUE);
    return document;
}

// For a document without a root this records a failure and returns null, since get_documentElement
// then answers S_FALSE. Callers that go on to use the result assert it first or know that a root
// exists.
ComPtr<IXmlDomElement> rootOf(IXmlDomDocument* document)
{
    ComPtr<IXmlDomElement> root;
    EXPECT_EQ(document->get_documentElement(root.put()), S_OK);
    return root;
}

std::u16string attributeOf(IXmlDomElement* element, std::u16string_view name)
{
    ComVariant value;
    EXPECT_EQ(element->getAttribute(ComBstr(name).get(), value.receive()), S_OK);
    EXPECT_EQ(value.type(), VT_BSTR);
    // The type is tested again because EXPECT does not stop the function, and an absent attribute
    // arrives as VT_NULL with no string to read.
    return value.type() == VT_BSTR ? std::u16string(platform::com::bstrView(value.get().bstrVal)) : u"";
}

TEST(XmlPersistDom, BuildsWritesAndReadsBackADocument)
{
    const ComPtr<IXmlDomDocument> document = newDocument();
    const ComPtr<IXmlDomElement> root = element(document.get(), u"Root");
    ASSERT_EQ(document->appendChild(root.get(), nullptr), S_OK);
    EXPECT_EQ(root->setAttribute(ComBstr(u"xsi:type").get(), ComVariant(u"OmbrelReports.Thing").get()), S_OK);
    // The integer is turned into text on the way in: it is written as "7" and reads back as a
    // string.
    EXPECT_EQ(root->setAttribute(ComBstr(u"id").get(), ComVariant(std::int32_t{7}).get()), S_OK);
    const ComPtr<IXmlDomElement> name = element(document.get(), u"Name");
    ComPtr<IXmlDomNode> appended;
    // Once this statement ends, the test holds the text node only through appended. The Empty
    // element below has no holder but the tree, which must keep it alive until it is written.
    ASSERT_EQ(name->appendChild(text(document.get(), u"Kantor pusat").get(), appended.put()), S_OK);
    EXPECT_TRUE(appended);
    ASSERT_EQ(root->appendChild(name.get(), nullptr), S_OK);
    ASSERT_EQ(root->appendChild(element(document.get(), u"Empty").get(), nullptr), S_OK);

    const std::u16string xml = xmlOf(document.get());
    // Attributes come out in the order they were set, and an element without children closes
    // itself. The xsi prefix is declared nowhere, yet both writing and the parse below accept it.
    EXPECT_EQ(xml, u"<Root xsi:type=\"OmbrelReports.Thing\" id=\"7\"><Name>Kantor pusat</Name><Empty/></Root>");

    const ComPtr<IXmlDomDocument> again = parsed(xml);
    const ComPtr<IXmlDomElement> top = rootOf(again.get());
    ASSERT_TRUE(top);
    EXPECT_EQ(typeOf(again.get()), NODE_DOCUMENT);
    EXPECT_EQ(typeOf(top.get()), NODE_ELEMENT);
    EXPECT_EQ(attributeOf(top.get(), u"id"), u"7");
    const auto children = childrenOf(top.get());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(nameOf(children[0].get()), u"Name");
    EXPECT_EQ(nameOf(children[1].get()), u"Empty");
    const auto nameChildren = childrenOf(children[0].get());
    ASSERT_EQ(nameChildren.size(), 1u);
    EXPECT_EQ(typeOf(nameChildren[0].get()), NODE_TEXT);
    EXPECT_EQ(dataOf(nameChildren[0].get()), u"Kantor pusat");

    ComVariant missing;
    // S_FALSE with VT_NULL lets a caller tell an absent attribute from one that is present but
    // empty.
    EXPECT_EQ(top->getAttribute(ComBstr(u"version").get(), missing.receive()), S_FALSE);
    EXPECT_EQ(missing.type(), VT_NULL);
    ComPtr<IXmlDomDocument> owner;
    EXPECT_EQ(top->get_ownerDocument(owner.put()), S_OK);
    EXPECT_EQ(owner.get(), again.get());
}

// Text XML would change on the way through (markup, line ends, blanks) comes back as it went in.
TEST(XmlPersistDom, TextSurvivesWritingAndParsing)
{
    // An XML reader turns "\r\n" and a lone "\r" into "\n", and tabs and line ends in an attribute
    // into blanks, unless they are written as references. "]]>" would end a CDATA section early,
    // and U+1F600 takes two UTF-16 units.
    const std::u16string texts[] = {
        u"<&]]>", u"a\r\nb", u"\r", u"\n\n", u"   ", u"\t tab \t", u"\"quoted' single", u"\U0001F600 \u00E9",
        u"]]]]>>"};
    for (const std::u16string& sample : texts) {
        const ComPtr<IXmlDomDocument> document = newDocument();
        const ComPtr<IXmlDomElement> root = element(document.get(), u"R");
        document->appendChild(root.get(), nullptr);
        // Each sample goes into an attribute, a text node and a CDATA section, since each place
        // needs its own escaping.
        root->setAttribute(ComBstr(u"a").get(), ComVariant(std::u16string_view(sample)).get());
        root->appendChild(text(document.get(), sample).get(), nullptr);
        ComPtr<IXmlDomText> cdata;
        ASSERT_EQ(document->createCDATASection(ComBstr(sample).get(), cdata.put()), S_OK);
        const ComPtr<IXmlDomElement> holder = element(document.get(), u"C");
        holder->appendChild(cdata.get(), nullptr);
        root->appendChild(holder.get(), nullptr);

        const ComPtr<IXmlDomDocument> again = parsed(xmlOf(document.get()));
        const ComPtr<IXmlDomElement> top = rootOf(again.get());
        ASSERT_TRUE(top);
        EXPECT_EQ(attributeOf(top.get(), u"a"), sample);
        const auto children = childrenOf(top.get());
        ASSERT_EQ(children.size(), 2u);
        EXPECT_EQ(dataOf(children[0].get()), sample);
        // One CDATA section cannot contain "]]>", which "]]]]>>" has from its third character on.
        // The writer may therefore spread the text over several nodes, and only the joined pieces
        // have to match.
        std::u16string joined;
        for (const auto& piece : childrenOf(children[1].get())) {
            joined += dataOf(piece.get());
        }
        EXPECT_EQ(joined, sample);
    }
}

TEST(XmlPersistDom, RefusesWhatXmlCannotCarry)
{
    const ComPtr<IXmlDomDocument> document = newDocument();
    const ComPtr<IXmlDomElement> root = element(document.get(), u"R");
    const ComPtr<IXmlDomText> node = text(document.get(), u"fine");
    // Built by count because a string made from a literal would stop at the zero and be empty. The
    // last two are halves of a surrogate pair: a high one with nothing after it and a low one with
    // nothing before it.
    const std::u16string badTexts[] = {std::u16string(1, u'\0'),
                                       u"a\u0001b",
                                       u"\uFFFE",
                                       u"\uFFFF",
                                       std::u16string(1, char16_t(0xD800)),
                                       std::u16string(1, char16_t(0xDC00)) + u"x"};
    for (const std::u16string& bad : badTexts) {
        // A BSTR carries its length, so the zero character reaches the check instead of cutting
        // the string short.
        const ComBstr data(bad);
        ComPtr<IXmlDomText> made;
        EXPECT_EQ(document->createTextNode(data.get(), made.put()), E_INVALIDARG);
        EXPECT_EQ(document->createCDATASection(data.get(), made.put()), E_INVALIDARG);
        EXPECT_EQ(node->put_data(data.get()), E_INVALIDARG);
        EXPECT_EQ(root->setAttribute(ComBstr(u"a").get(), ComVariant(std::u16string_view(bad)).get()), E_INVALIDARG);
    }
    // After six refused put_data calls the node still has its first text, so a refusal must come
    // before any change.
    EXPECT_EQ(dataOf(node.get()), u"fine");
    // Digits and "-" are allowed inside a name but not as its first character. Blanks and angle
    // brackets are not allowed at all, nor is an empty name.
    for (const std::u16string_view badName : {u"", u"1a", u"a b", u"<x>", u"-a"}) {
        ComPtr<IXmlDomElement> made;
        EXPECT_EQ(document->createElement(ComBstr(badName).get(), made.put()), E_INVALIDARG);
        EXPECT_EQ(root->setAttribute(ComBstr(badName).get(), ComVariant(u"v").get()), E_INVALIDARG);
    }
}

// A character reference can bring in what XML cannot carry. Such a document could be read but
// never written back, so it is refused as malformed, in a text, an attribute or deep inside.
TEST(XmlPersistDom, AReferenceToACharacterXmlCannotCarryRefusesTheLoad)
{
    for (const std::u16string_view xml :
         {u"<a>x&#1;y</a>", u"<a b=\"&#6;\"/>", u"<a><b><c>&#xFFFE;</c></b><d/></a>", u"<a><![CDATA[ok]]>&#x1F;</a>"}) {
        ComPtr<IXmlDomDocument> document = newDocument();
        // Starts as true, so the check below proves that a refused load writes the flag.
        VARIANT_BOOL ok = VARIANT_TRUE;
        // S_FALSE counts as success for SUCCEEDED, so callers have to compare with S_OK or look at
        // the flag to notice malformed text.
        EXPECT_EQ(document->loadXml(ComBstr(xml).get(), &ok), S_FALSE) << std::string(xml.begin(), xml.end());
        EXPECT_EQ(ok, VARIANT_FALSE);
        ComBstr reason;
        EXPECT_EQ(document->get_parseError(reason.receive()), S_OK);
        // The exact wording shows that the character check refused the text, not some other parse
        // error.
        EXPECT_EQ(reason.toU16String(), u"a character XML 1.0 cannot carry");
    }
    // The characters XML does carry still load, references included.
    const ComPtr<IXmlDomDocument> document = parsed(u"<a>x&#9;&#10;&#13;&#x10FFFF;y</a>");
    ComBstr xml;
    EXPECT_EQ(document->get_xml(xml.receive()), S_OK);
}

TEST(XmlPersistDom, TextAndCdataChildrenAreSeparateNodes)
{
    const ComPtr<IXmlDomDocument> document = parsed(u"<a>x<![CDATA[<y>&]]>z<!--note--><b/></a>");
    const auto children = childrenOf(rootOf(document.get()).get());
    // The five are "x", the CDATA section, "z", the comment and the element. Neighbouring text and
    // CDATA must not be merged, or the section could not be written back as one.
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(typeOf(children[0].get()), NODE_TEXT);
    EXPECT_EQ(typeOf(children[1].get()), NODE_CDATA_SECTION);
    // The data comes without the section's markers and with its markup characters as they stand.
    EXPECT_EQ(dataOf(children[1].get()), u"<y>&");
    EXPECT_EQ(nameOf(children[1].get()), u"#cdata-section");
    EXPECT_EQ(dataOf(children[2].get()), u"z");
    EXPECT_EQ(typeOf(children[3].get()), NODE_COMMENT);
    EXPECT_EQ(typeOf(children[4].get()), NODE_ELEMENT);
    EXPECT_EQ(xmlOf(document.get()), u"<a>x<![CDATA[<y>&]]>z<!--note--><b/></a>");
}

TEST(XmlPersistDom, NodesOutsideTheTreeAreNotWritten)
{
    const ComPtr<IXmlDomDocument> document = newDocument();
    const ComPtr<IXmlDomElement> loose = element(document.get(), u"Loose");
    const ComPtr<IXmlDomElement> other = element(document.get(), u"Other");
    ComPtr<IXmlDomNode> sibling;
    // Two loose elements of one document are not siblings, although they were created one after
    // the other.
    EXPECT_EQ(loose->get_nextSibling(sibling.put()), S_FALSE);
    EXPECT_FALSE(sibling);
    ComPtr<IXmlDomNode> first;
    EXPECT_EQ(document->get_firstChild(first.put()), S_FALSE);
    ComPtr<IXmlDomElement> top;
    EXPECT_EQ(document->get_documentElement(top.put()), S_FALSE);
    // A document without a root is written as an empty string, not as an error.
    EXPECT_EQ(xmlOf(document.get()), u"");

    ASSERT_EQ(document->appendChild(other.get(), nullptr), S_OK);
    EXPECT_EQ(xmlOf(document.get()), u"<Other/>");
    EXPECT_EQ(childrenOf(document.get()).size(), 1u);
}

TEST(XmlPersistDom, AppendRefusesWhatATreeCannotHold)
{
    const ComPtr<IXmlDomDocument> document = newDocument();
    const ComPtr<IXmlDomElement> root = element(document.get(), u"Root");
    const ComPtr<IXmlDomElement> child = element(document.get(), u"Child");
    ASSERT_EQ(document->appendChild(root.get(), nullptr), S_OK);
    ASSERT_EQ(root->appendChild(child.get(), nullptr), S_OK);

    // child already lies under root, so accepting this would close a loop that no walk over the
    // tree could leave.
    EXPECT_EQ(child->appendChild(root.get(), nullptr), E_INVALIDARG) << "a node inside itself";
    EXPECT_EQ(root->appendChild(root.get(), nullptr), E_INVALIDARG);
    // The document takes a single root element and no text beside it.
    EXPECT_EQ(document->appendChild(element(document.get(), u"Second").get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(document->appendChild(text(document.get(), u"loose text").get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(text(document.get(), u"t")->appendChild(element(document.get(), u"X").get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(root->appendChild(document.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(root->appendChild(nullptr, nullptr), E_INVALIDARG);
    // Nodes cannot move between documents, even when the foreign element is loose and has no
    // parent.
    const ComPtr<IXmlDomDocument> stranger = newDocument();
    EXPECT_EQ(root->appendChild(element(stranger.get(), u"Foreign").get(), nullptr), E_INVALIDARG);
    ASSERT_EQ(root->setAttribute(ComBstr(u"a").get(), ComVariant(u"1").get()), S_OK);
    ComPtr<IXmlDomAttribute> attribute;
    ASSERT_EQ(root->getAttributeNode(ComBstr(u"a").get(), attribute.put()), S_OK);
    // An attribute is reached through its element and is never one of its children, so it cannot
    // be appended like one.
    EXPECT_EQ(root->appendChild(attribute.get(), nullptr), E_INVALIDARG);

    // None of the refused calls left a trace. The only change since the tree was built is the
    // attribute set on purpose.
    EXPECT_EQ(xmlOf(document.get()), u"<Root a=\"1\"><Child/></Root>");
    // Appending a node that is in the tree moves it.
    const ComPtr<IXmlDomElement> last = element(document.get(), u"Last");
    ASSERT_EQ(root->appendChild(last.get(), nullptr), S_OK);
    // child was first and ends up last. It has to leave its old place first, or it would be listed
    // twice.
    ASSERT_EQ(root->appendChild(child.get(), nullptr), S_OK);
    EXPECT_EQ(xmlOf(document.get()), u"<Root a=\"1\"><Last/><Child/></Root>");
}

TEST(XmlPersistDom, AttributeNodes)
{
    const ComPtr<IXmlDomDocument> document = parsed(u"<a x=\"1\"/>");
    const ComPtr<IXmlDomElement> root = rootOf(document.get());
    ComPtr<IXmlDomAttribute> attribute;
    ASSERT_EQ(root->getAttributeNode(ComBstr(u"x").get(), attribute.put()), S_OK);
    EXPECT_EQ(typeOf(attribute.get()), NODE_ATTRIBUTE);
    EXPECT_EQ(nameOf(attribute.get()), u"x");
    ComVariant value;
    EXPECT_EQ(attribute->get_value(value.receive()), S_OK);
    EXPECT_EQ(platform::com::bstrView(value.get().bstrVal), u"1");
    // The attribute node is live: the new value is read back through the element. The double
    // becomes "2.5", with a point.
    EXPECT_EQ(attribute->put_value(ComVariant(2.5).get()), S_OK);
    EXPECT_EQ(attributeOf(root.get(), u"x"), u"2.5");
    ComPtr<IXmlDomAttribute> none;
    EXPECT_EQ(root->getAttributeNode(ComBstr(u"y").get(), none.put()), S_FALSE);
    EXPECT_FALSE(none);
}

TEST(XmlPersistDom, MalformedTextLeavesTheDocumentAsItWas)
{
    const ComPtr<IXmlDomDocument> document = parsed(u"<kept/>");
    // In order: an unclosed element, empty input, two roots, a wrong end tag, text without an
    // element, and an attribute value without quotes.
    for (const std::u16string_view bad : {u"<a>", u"", u"<a/><b/>", u"<a></b>", u"just text", u"<a x=1/>"}) {
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(document->loadXml(ComBstr(bad).get(), &ok), S_FALSE) << std::string(bad.begin(), bad.end());
        EXPECT_EQ(ok, VARIANT_FALSE);
        ComBstr reason;
        EXPECT_EQ(document->get_parseError(reason.receive()), S_OK);
        EXPECT_FALSE(reason.view().empty());
        // The old content must survive every failed load, so new content may replace it only once
        // the whole text has parsed.
        EXPECT_EQ(xmlOf(document.get()), u"<kept/>");
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(document->loadXml(ComBstr(u"<new/>").get(), &ok), S_OK);
    ComBstr reason;
    document->get_parseError(reason.receive());
    // A successful load also clears the reason that the last failure left behind.
    EXPECT_TRUE(reason.view().empty());
}

// Nodes of the content a reload replaced stay usable (they keep their own tree alive).
TEST(XmlPersistDom, NodesOutliveAReloadAndTheirDocumentReference)
{
    ComPtr<IXmlDomDocument> document = parsed(u"<old><child/></old>");
    const ComPtr<IXmlDomElement> old = rootOf(document.get());
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(document->loadXml(ComBstr(u"<new/>").get(), &ok), S_OK);
    EXPECT_EQ(nameOf(old.get()), u"old");
    EXPECT_EQ(childrenOf(old.get()).size(), 1u);
    // The document object is the same, but the reload gave it a new tree. Belonging is decided by
    // tree, so old is refused here.
    EXPECT_EQ(document->appendChild(old.get(), nullptr), E_INVALIDARG) << "the old tree is another tree";

    // Made after the reload, so it belongs to the new tree and can be appended to the new root
    // below.
    const ComPtr<IXmlDomElement> created = element(document.get(), u"Made");
    document = nullptr;  // the element alone keeps the document alive
    ComPtr<IXmlDomDocument> owner;
    ASSERT_EQ(created->get_ownerDocument(owner.put()), S_OK);
    ASSERT_TRUE(owner);
    EXPECT_EQ(created->appendChild(element(owner.get(), u"Inner").get(), nullptr), S_OK);
    // Made and its child exist but hang nowhere yet, so they are not written until the append
    // below.
    EXPECT_EQ(xmlOf(owner.get()), u"<new/>");
    ASSERT_EQ(rootOf(owner.get())->appendChild(created.get(), nullptr), S_OK);
    EXPECT_EQ(xmlOf(owner.get()), u"<new><Made><Inner/></Made></new>");
}

// Depth does not exhaust the stack: parsing and writing walk the tree without recursion.
TEST(XmlPersistDom, VeryDeepDocumentsParseAndWrite)
{
    constexpr int depth = 100000;
    std::string xml;
    for (int i = 0; i < depth; ++i) {
        xml += "<e>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</e>";
    }
    // The tree is also torn down when this pointer goes out of scope, so releasing it has to cope
    // with the same depth.
    ComPtr<IXmlDomDocument> document;
    ASSERT_EQ(platform::com::parseXmlDocument(xml, document.put()), S_OK);
    std::string written;
    ASSERT_EQ(platform::com::xmlDocumentText(document.get(), &written), S_OK);
    // The innermost element is written empty; compared as a whole, reported by size.
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Starts at 1 because the innermost element is written as one empty tag: 99,999 start tags,
    // one "<e/>" and 99,999 end tags.
    for (int i = 1; i < depth; ++i) {
        expected += "<e>";
    }
    expected += "<e/>";
    for (int i = 1; i < depth; ++i) {
        expected += "</e>";
    }
    EXPECT_TRUE(written == expected) << written.size() << " bytes written, " << expected.size() << " expected";
}

TEST(XmlPersistDom, Utf8TextInAndOut)
{
    ComPtr<IXmlDomDocument> document;
    // The bytes C3 A9 are U+00E9 and E2 82 AC are U+20AC, so the attribute reads back as one
    // UTF-16 unit.
    ASSERT_EQ(
        platform::com::parseXmlDocument("<?xml version=\"1.0\"?><a b=\"\xC3\xA9\">\xE2\x82\xAC</a>", document.put()),
        S_OK);
    EXPECT_EQ(attributeOf(rootOf(document.get()).get(), u"b"), u"\u00E9");
    std::string text;
    ASSERT_EQ(platform::com::xmlDocumentText(document.get(), &text), S_OK);
    // The written declaration is always this one with the encoding, though the input's declaration
    // had none.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a b=\"\xC3\xA9\">\xE2\x82\xAC</a>");

    ComPtr<IXmlDomDocument> broken;
    std::string reason;
    EXPECT_EQ(platform::com::parseXmlDocument("<a>", broken.put(), &reason), S_FALSE);
    // On malformed text no document is handed out at all, whereas loadXml keeps the one it was
    // called on.
    EXPECT_FALSE(broken);
    EXPECT_FALSE(reason.empty());
}

// Bytes that are not UTF-8, in a name, a text or an attribute, refuse the document as a character
// XML cannot carry does: kept, they would read back as U+FFFD and be written back raw.
TEST(XmlPersistDom, BytesThatAreNotUtf8RefuseTheDocument)
{
    // E2 82 lacks its third byte. C0 AF and E0 80 AF are longer spellings of "/", which is 2F. ED
    // A0 80 would decode to the surrogate D800, and F4 90 80 80 to 110000, one past the last code
    // point.
    const std::pair<const char*, std::string> refused[] = {
        {"a lone continuation byte in text", "<a>\x80</a>"},
        {"a truncated sequence in text", "<a>x\xE2\x82</a>"},
        {"an invalid byte in an attribute", "<a b=\"\xFF\"/>"},
        {"an invalid byte in a name", "<a\xC3/>"},
        {"an invalid byte in an attribute name", "<a \xC3\xC3=\"1\"/>"},
        {"an overlong slash", "<a>\xC0\xAF</a>"},
        {"an overlong three-byte form", "<a>\xE0\x80\xAF</a>"},
        {"a surrogate written as UTF-8", "<a>\xED\xA0\x80</a>"},
        {"past U+10FFFF", "<a>\xF4\x90\x80\x80</a>"},
        {"a comment", "<a><!--\xFE--></a>"},
    };
    for (const auto& [what, xml] : refused) {
        SCOPED_TRACE(what);
        ComPtr<IXmlDomDocument> document;
        std::string reason;
        EXPECT_EQ(platform::com::parseXmlDocument(xml, document.put(), &reason), S_FALSE);
        EXPECT_FALSE(document);
        EXPECT_FALSE(reason.empty());
    }
    // Every length of a well-formed sequence still reads.
    ComPtr<IXmlDomDocument> document;
    // Covers sequences of two, three and four bytes. The last one, EF BF BD, is U+FFFD properly
    // encoded and must not be taken for the mark of a failed decoding.
    ASSERT_EQ(platform::com::parseXmlDocument("<a b=\"\xC3\xA9\">\xE2\x82\xAC\xF0\x9F\x9A\x9A\xEF\xBF\xBD</a>",
                                              document.put()),
              S_OK);
}

TEST(XmlPersistDom, FindsTheFirstChildElementByName)
{
    const ComPtr<IXmlDomDocument> document =
        parsed(u"<r>t<!--a--><ab/><a x=\"1\"/><\u00E9/><a x=\"2\"/><b><q/></b><![CDATA[a]]></r>");
    const ComPtr<IXmlDomElement> root = rootOf(document.get());

    struct Case {
        std::u16string_view name;
        HRESULT expected;
        std::u16string_view tag;
    };
    const Case cases[] = {
        {u"a", S_OK, u"a"},            // not the comment, nor "ab" that starts alike
        {u"ab", S_OK, u"ab"},          //
        {u"\u00E9", S_OK, u"\u00E9"},  // a name beyond ASCII
        {u"abc", S_FALSE, u""},        // longer than any child's name
        {u"A", S_FALSE, u""},          // names are case-sensitive
        {u"q", S_FALSE, u""},          // a grandchild is not a child
        {u"", S_FALSE, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        ComPtr<IXmlDomElement> found;
        EXPECT_EQ(platform::com::findChildElementByName(root.get(), c.name, found.put()), c.expected);
        // The result pointer is set exactly when S_OK is returned. A name that is not found gives
        // S_FALSE and null.
        EXPECT_EQ(static_cast<bool>(found), c.expected == S_OK);
        if (found) {
            EXPECT_EQ(nameOf(found.get()), c.tag);
        }
    }

    // The child found is the first of its name and a live node of the same document.
    ComPtr<IXmlDomElement> first;
    ASSERT_EQ(platform::com::findChildElementByName(root.get(), u"a", first.put()), S_OK);
    EXPECT_EQ(attributeOf(first.get(), u"x"), u"1");
    ComPtr<IXmlDomDocument> owner;
    ASSERT_EQ(first->get_ownerDocument(owner.put()), S_OK);
    EXPECT_EQ(owner.get(), document.get());
    ASSERT_EQ(first->appendChild(text(document.get(), u"v").get(), nullptr), S_OK);
    // The text was appended through the found pointer and shows up in the document's own markup,
    // so the search returned the node itself and not a copy.
    EXPECT_NE(xmlOf(document.get()).find(u"<a x=\"1\">v</a>"), std::u16string::npos);

    // An element outside the tree is searched as well.
    const ComPtr<IXmlDomElement> loose = element(document.get(), u"loose");
    ASSERT_EQ(loose->appendChild(element(document.get(), u"inner").get(), nullptr), S_OK);
    ComPtr<IXmlDomElement> inner;
    EXPECT_EQ(platform::com::findChildElementByName(loose.get(), u"inner", inner.put()), S_OK);
    EXPECT_TRUE(inner);

    ComPtr<IXmlDomElement> none;
    // A null result pointer and a null parent are told apart by their codes, E_POINTER and
    // E_INVALIDARG.
    EXPECT_EQ(platform::com::findChildElementByName(root.get(), u"a", nullptr), E_POINTER);
    EXPECT_EQ(platform::com::findChildElementByName(nullptr, u"a", none.put()), E_INVALIDARG);
    EXPECT_FALSE(none);
}

TEST(XmlPersistDom, SavesAndLoadsFiles)
{
    com::registry::test::TempFolder folder;
    // With an empty folder path the file name below would be relative, and the test would write
    // into the working directory.
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path file = folder.path() / "state.xml";
    // The raw "\r\n" becomes "\n" while parsing, so the file and the reload both have "\n". Line
    // ends survive only in text set through the DOM, as the earlier test does.
    const ComPtr<IXmlDomDocument> document = parsed(u"<a>line\r\nnext \u00E9</a>");
    ASSERT_EQ(document->save(ComBstr::fromUtf8(file.string()).get()), S_OK);
    EXPECT_EQ(com::registry::test::readWholeFile(file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>line\nnext \xC3\xA9</a>");

    const ComPtr<IXmlDomDocument> loaded = newDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(loaded->load(ComBstr::fromUtf8(file.string()).get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(xmlOf(loaded.get()), u"<a>line\nnext \u00E9</a>");

    // ok is still true from the load before, so the check proves that it is reset. A missing file
    // gives S_FALSE, as malformed text does.
    EXPECT_EQ(loaded->load(ComBstr::fromUtf8((folder.path() / "missing.xml").string()).get(), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // save does not create the missing folder "no", and it reports this with a real failure code,
    // unlike load.
    EXPECT_EQ(document->save(ComBstr::fromUtf8((folder.path() / "no" / "such.xml").string()).get()),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

}  // namespace
