// xml_util: how the value objects save themselves as XML elements and load themselves back. The
// shared vocabulary of the elements, the DOM primitives, the writers and readers of each property
// type (texts, whole numbers, Booleans, VARIANTs, nested objects), the version mark, the sharing of
// objects by number through a persistence context, and the factory that makes the objects the
// elements name. The enum-to-tag maps are in xml_tagmaps.h.
//
// A class's XML routine, in outline:
//
//     HRESULT CThing::SaveXml(IXmlDomNode* node, LONG, IUnknown* options)
//     {
//         return lockFreeFrame([&] {
//             const _xml_util::XmlContext context(options);
//             const ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
//             _xml_util::savePreamble(element.get(), context);
//             _xml_util::writeString(element.get(), u"Name", name_, context);
//             _xml_util::writeObjectElement(element.get(), u"Child", child_.get(), context);
//             return S_OK;
//         });
//     }
//
// Every failure is raised as _com_error (sa_error.h) with the unit "xml_util"; a failing call of
// the DOM, the context, the creator or a nested object is raised with the error information that
// call left chained as the inner error.
//
// Nesting is bounded: an object more than maxNestingDepth levels below the outermost one fails the
// save or the load with E_INVALIDARG instead of exhausting the stack, and so does an "id" that
// resolves to an object still being read (a cycle).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Locale.h"
#include "platform/com/PersistXml.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/sabstr.h"

namespace _xml_util {

class CEnumXmlTag;  // xml_tagmaps.h

// ---- vocabulary -------------------------------------------------------------------------------

// The class name of an object element; with dateTimeType, the type of a date value.
inline constexpr std::u16string_view typeAttribute = u"xsi:type";
inline constexpr std::u16string_view dateTimeType = u"dateTime";
// The type name of any other VARIANT.
inline constexpr std::u16string_view variantTypeAttribute = u"VariantType";
// Year, month, day, hour, minute, second, milliseconds; decimal numbers without leading zeros.
inline constexpr const char* dateFormat = "%d-%u-%uT%u:%u:%u.%u";
inline constexpr std::u16string_view idAttribute = u"id";
inline constexpr std::u16string_view contentIdAttribute = u"content-id";
inline constexpr std::u16string_view versionAttribute = u"version";
inline constexpr std::u16string_view currentVersion = u"2";
// A one-dimensional integer array: its type name, the attribute holding its lower bound and the
// name of the child element of each member.
inline constexpr std::u16string_view arrayTypeName = u"Array";
inline constexpr std::u16string_view lowerBoundAttribute = u"LowerBound";
inline constexpr std::u16string_view arrayItemElement = u"Integer";
// The members' VARTYPE as a number, written only when it is not VT_I4: an array without it reads
// as an array of VT_I4, as arrays were always written.
inline constexpr std::u16string_view arrayElementTypeAttribute = u"ElementType";
// Numbers in persisted text are read and written with this locale.
inline constexpr LCID persistLcid = 0x0809;
inline constexpr int maxNestingDepth = 64;

// ---- the persistence context ------------------------------------------------------------------

// The options a save or load was handed, queried once for ISPersistXmlContext. Without options,
// or when they do not answer the context's IID, nothing of the context is called and each
// operation answers as "no context" says.
class XmlContext {
public:
    // Any failure of the query other than E_NOINTERFACE is raised.
    explicit XmlContext(IUnknown* options);

    // The options as handed down, to be passed on unchanged to nested objects.
    IUnknown* options() const noexcept { return options_; }
    bool present() const noexcept { return static_cast<bool>(context_); }

    // 0 without a context; a failing call is raised.
    LONG flags() const;
    bool hasFlag(LONG flag) const { return (flags() & flag) != 0; }
    // The object's number; 0 without a context or when the call fails.
    LONG objectId(IUnknown* object) const;
    // The object read under that number or content number, or null (also when the call fails).
    platform::com::ComPtr<IUnknown> objectFromId(LONG id) const;
    platform::com::ComPtr<IUnknown> objectFromContentId(LONG contentId) const;
    // The content number, or none when the call fails.
    std::optional<LONG> contentId(IUnknown* object) const;
    // These raise a failing call; without a context they do nothing.
    void addObject(LONG id, IUnknown* object) const;
    void setContentObject(LONG id, IUnknown* object) const;
    platform::com::ComPtr<ISPersistXmlCreator> creator() const;
    void setVersion(const SABstr& version) const;
    // The context's version text; the call's own result, so a caller may treat a failure as none.
    HRESULT version(SABstr* version) const;

private:
    IUnknown* options_;  // not counted: the caller holds it for the whole save or load
    platform::com::ComPtr<ISPersistXmlContext> context_;
};

// ---- DOM primitives ---------------------------------------------------------------------------

// The node a SaveXml or LoadXml was handed, as an element; null for a null node or one that is
// not an element (any other failure of the query is raised).
platform::com::ComPtr<IXmlDomElement> elementOf(IXmlDomNode* node);
// The first child element whose tag name (prefix included) equals name exactly, or null.
platform::com::ComPtr<IXmlDomElement> findChildElement(IXmlDomElement* parent, std::u16string_view name);
// The element's text (its text and CDATA children joined) as VT_BSTR; VT_EMPTY without any and
// for no element at all, as a missing element reads.
platform::com::ComVariant elementText(IXmlDomElement* element);
// A new element made by the parent's owner document and appended to the parent.
platform::com::ComPtr<IXmlDomElement> appendChildElement(IXmlDomElement* parent, std::u16string_view name);
// A text node appended to the element.
void appendText(IXmlDomElement* element, std::u16string_view text);
// A new child element holding the value as text (converted with persistLcid).
void writeSimpleElement(IXmlDomElement* parent, std::u16string_view name, const VARIANT& value);
void setAttribute(IXmlDomElement* element, std::u16string_view name, const VARIANT& value);
void setAttribute(IXmlDomElement* element, std::u16string_view name, std::u16string_view text);
// The attribute's text, or none when the element has no such attribute.
std::optional<SABstr> readAttribute(IXmlDomElement* element, std::u16string_view name);

// ---- named child elements by type -------------------------------------------------------------
// A reader finds the child by name; a missing child, or one without text, reads as 0, an empty
// text or false. Text that does not convert to the type raises the conversion's HRESULT.

// Not written when the text is null or empty and the context has persistXmlSkipEmpty.
void writeString(IXmlDomElement* parent, std::u16string_view name, const SABstr& value, const XmlContext& context);
void writeString(IXmlDomElement* parent, std::u16string_view name, BSTR value, const XmlContext& context);
void readString(IXmlDomElement* parent, std::u16string_view name, SABstr* value);
// Frees the old text and stores a new one the caller owns.
void readString(IXmlDomElement* parent, std::u16string_view name, BSTR* value);

void writeLong(IXmlDomElement* parent, std::u16string_view name, LONG value);
void readLong(IXmlDomElement* parent, std::u16string_view name, LONG* value);
void writeShort(IXmlDomElement* parent, std::u16string_view name, short value);
void readShort(IXmlDomElement* parent, std::u16string_view name, short* value);
// "true" or "false"; read as true only for "true" in any letter case.
void writeBool(IXmlDomElement* parent, std::u16string_view name, VARIANT_BOOL value);
void readBool(IXmlDomElement* parent, std::u16string_view name, VARIANT_BOOL* value);

// An enumerated property written as its map's tag (writeEnumTag of xml_tagmaps.h) and read back
// by it (readEnumTag); a missing child reads as the fallback, or the map's default value in a map
// with a default tag.
void writeEnumTagElement(IXmlDomElement* parent, std::u16string_view name, const CEnumXmlTag& map, LONG value);
void readEnumTagElement(IXmlDomElement* parent, std::u16string_view name, const CEnumXmlTag& map, LONG fallback,
                        LONG* value);

// writeVariant into a new child element; a missing child reads as VT_EMPTY.
void writeVariantElement(IXmlDomElement* parent, std::u16string_view name, const VARIANT& value,
                         const XmlContext& context);
void readVariantElement(IXmlDomElement* parent, std::u16string_view name, VARIANT* value, ISPersistXmlCreator* creator,
                        const XmlContext& context);

// writeObject into a new child element: a null object gives an empty element, or none at all when
// the context has persistXmlSkipEmpty. A missing child reads as null.
void writeObjectElement(IXmlDomElement* parent, std::u16string_view name, ISPersistXml* object,
                        const XmlContext& context);
platform::com::ComPtr<ISPersistXml> readObjectElement(IXmlDomElement* parent, std::u16string_view name,
                                                      ISPersistXmlCreator* creator, const XmlContext& context);

// ---- version mark -----------------------------------------------------------------------------

// Run by every class's save before its properties. Writes "version" on the element unless the
// context already keeps that version (persistXmlHoldsVersion); tells a context that keeps none.
// A null element is E_INVALIDARG; an empty version does nothing.
void savePreamble(IXmlDomElement* element, const XmlContext& context, std::u16string_view version = currentVersion);
// The version an element was written with: its "version", else the context's; a context that keeps
// none is told the element's (or currentVersion). Null when neither says.
SABstr elementVersion(IXmlDomElement* element, const XmlContext& context);

// ---- values and objects -----------------------------------------------------------------------

// A date as "xsi:type" dateTime and dateFormat text; an object as "VariantType" Object and, when
// it persists itself, writeObject; a one-dimensional integer array as "VariantType" Array with
// its lower bound and one Integer child per member; anything else as "VariantType" with its type
// name and its text (doubles as the shortest text that reads back exactly). Other types, and
// doubles that are not finite, raise E_UNEXPECTED and E_INVALIDARG.
void writeVariant(IXmlDomElement* element, const VARIANT& value, const XmlContext& context);
// Clears value, then reads it back: whole numbers as VT_I4, reals as VT_R8, objects as
// VT_UNKNOWN (left empty when none is read), arrays as VT_ARRAY|VT_I4. An unknown type name
// raises E_UNEXPECTED.
void readVariant(IXmlDomElement* element, VARIANT* value, ISPersistXmlCreator* creator, const XmlContext& context);

// Writes "xsi:type" and, through the context, "id" and "content-id"; then the object's own
// SaveXml, unless the context says its content is written elsewhere. Nothing for a null element
// or object.
void writeObject(IXmlDomElement* element, ISPersistXml* object, const XmlContext& context);
// The object the context already knows by "id" or "content-id" (not read again), else a new one
// made by the creator (the one given, else the context's) or the object factory and loaded from
// the element. Null for a null element or one without "xsi:type".
platform::com::ComPtr<ISPersistXml> readObject(IXmlDomElement* element, ISPersistXmlCreator* creator,
                                               const XmlContext& context);

// ---- the object factory -----------------------------------------------------------------------
// Objects are made only in this process and only for names on one allow-list: the classes that
// register themselves below, and the three model classes "OmbrelReports.ConnectionInfo",
// "OmbrelReports.ConnectionInfos" and "OmbrelReports.PropertyBag" (the prefix exact, the rest
// without regard to case), made by class ID in process. Any other name fails with
// CLASS_E_CLASSNOTAVAILABLE before anything is made.

using XmlObjectCreateFunction = HRESULT (*)(REFIID iid, void** object);

// Adds a class name (compared without regard to ASCII case) to the allow-list; false when the
// name is empty or already there (the first registration stays).
bool registerXmlClass(std::u16string_view className, XmlObjectCreateFunction create);
void unregisterXmlClass(std::u16string_view className);

// A registration for as long as it lives.
class XmlClassRegistration {
public:
    XmlClassRegistration(std::u16string_view className, XmlObjectCreateFunction create);
    ~XmlClassRegistration();
    XmlClassRegistration(const XmlClassRegistration&) = delete;
    XmlClassRegistration& operator=(const XmlClassRegistration&) = delete;

    bool registered() const noexcept { return registered_; }

private:
    std::u16string className_;
    bool registered_;
};

// A null type name raises E_INVALIDARG; a name off the allow-list CLASS_E_CLASSNOTAVAILABLE; a
// failing creation or query its HRESULT.
void createObject(const OLECHAR* typeName, REFIID iid, void** object);

}  // namespace _xml_util
