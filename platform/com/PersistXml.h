// The interfaces of XML persistence: ISPersistXml, through which an object saves its state under a
// DOM element and loads it back; ISPersistXmlContext, which whoever starts a save or a load may
// hand down to share objects by number and to keep the version mark once per document; and
// ISPersistXmlCreator, which makes the objects the elements name. The components implement the
// first and only call the other two.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/XmlDom.h"

struct ISPersistXml : IUnknown {
    static constexpr IID iid = platform::com::guid("{F5A84C20-95EE-11D4-8A35-00C0DF24307F}");

    // The IIDs the object answers, as one task-memory array the caller frees.
    virtual HRESULT GetInterfaceIDs(ULONG* count, IID** iids) = 0;
    // The class name written as the element's "xsi:type".
    virtual HRESULT GetXmlClassName(BSTR* className) = 0;
    // Writes the object's properties under node (an element); reserved is not used; options is the
    // persistence context or null, passed on unchanged to nested objects.
    virtual HRESULT SaveXml(IXmlDomNode* node, LONG reserved, IUnknown* options) = 0;
    virtual HRESULT LoadXml(IXmlDomNode* node, IUnknown* options) = 0;
    virtual HRESULT GetXmlFlag(LONG* flag) = 0;

protected:
    ~ISPersistXml() = default;
};

// Flags the context answers (GetFlags).
inline constexpr LONG persistXmlSkipEmpty = 0x1;     // null or empty texts and null objects are not written
inline constexpr LONG persistXmlContentIds = 0x2;    // ask for content numbers (GetContentId)
inline constexpr LONG persistXmlHoldsVersion = 0x4;  // the context keeps a version text (GetVersion)

struct ISPersistXmlCreator;

// The slots after IUnknown are numbered 1 to 25; the components call only those named here, the
// Reserved ones keep the others' places.
struct ISPersistXmlContext : IUnknown {
    static constexpr IID iid = platform::com::guid("{5E9F5FBF-8470-44A1-AC51-636261B917F2}");

    virtual HRESULT Reserved1() = 0;
    // 2: the number written as the object's "id"; 0 gives it none.
    virtual HRESULT GetObjectId(IUnknown* object, LONG* id) = 0;
    // 3: the object already read under that "id", or null.
    virtual HRESULT GetObjectFromId(LONG id, IUnknown** object) = 0;
    // 4: an object newly read under the "id" of its element.
    virtual HRESULT AddObject(LONG id, IUnknown* object) = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    // 17: the persistXml* flags.
    virtual HRESULT GetFlags(LONG* flags) = 0;
    virtual HRESULT Reserved18() = 0;
    virtual HRESULT Reserved19() = 0;
    // 20: the creator to ask when a load is given none; null for none.
    virtual HRESULT GetCreator(ISPersistXmlCreator** creator) = 0;
    // 21: a positive number when the object's content is written elsewhere under that number.
    virtual HRESULT GetContentId(IUnknown* object, LONG* contentId) = 0;
    // 22: the object whose content was read under that "content-id", or null.
    virtual HRESULT GetObjectFromContentId(LONG contentId, IUnknown** object) = 0;
    // 23: the object's content is written (or was read) here, under the object's number.
    virtual HRESULT SetContentObject(LONG id, IUnknown* object) = 0;
    // 24: the version text the context keeps (null or empty for none).
    virtual HRESULT GetVersion(BSTR* version) = 0;
    // 25
    virtual HRESULT SetVersion(BSTR version) = 0;

protected:
    ~ISPersistXmlContext() = default;
};

struct ISPersistXmlCreator : IUnknown {
    static constexpr IID iid = platform::com::guid("{FBCC73B4-B3F6-11D4-9E2E-00902741EE80}");

    // An object of the type name (an element's "xsi:type") for that version, through iid.
    // CLASS_E_CLASSNOTAVAILABLE: this creator makes no objects of that type.
    virtual HRESULT CreateObject(BSTR typeName, BSTR version, REFIID iid, void** object) = 0;

protected:
    ~ISPersistXmlCreator() = default;
};

inline constexpr IID IID_ISPersistXml = ISPersistXml::iid;
inline constexpr IID IID_ISPersistXmlContext = ISPersistXmlContext::iid;
inline constexpr IID IID_ISPersistXmlCreator = ISPersistXmlCreator::iid;
