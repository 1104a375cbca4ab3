// ReportObjectFrame: what every report-object stand-in shares, written once: the common content
// (name, kind, place and size, format, bookmark, hyperlink) with its accessors, beside the content
// of the object's own kind, and a dispatch table that lists the common members before the kind's.
//
//     struct DrawingContent { LONG endX = 0; ... the five operations of a model state ... };
//     class DrawingObject final : public ReportObjectFrame<DrawingObject, sa::IPQXDrawingObject, DrawingContent> {
//         static constexpr LONG defaultKind = 3;
//         static bool acceptsKind(LONG kind) { return kind == 3 || kind == 4; }
//         // optional: static HRESULT makeOwnParts(DrawingContent&) for the parts a new object holds
//     };
#pragma once

#include <new>
#include <string>
#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Provides the shared base of the report-object classes. ReportObjectState joins the common
// content with the content of one kind and runs each operation on the common part first.
// ReportObjectFrame implements the common properties on that state, fills a new object in
// finalConstruct and gives derived classes matching accessors for their own part. All accessors
// end in a few private helpers that address a field by two member pointers, the part and the field
// within it, and touch the state only inside locked(). Objects and strings are replaced by
// swapping, so the old ones are released outside the lock.
struct ReportObjectCommon {
    std::u16string name;
    // A placeholder until finalConstruct puts in the class's defaultKind or a copy or load brings
    // another.
    LONG kind = 0;
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    // A new object gets a format from finalConstruct, while bookmark and hyperlink start out null.
    com::ComPtr<sa::IPQXObjectFormat> format;
    com::ComPtr<sa::IPQXBookmark> bookmark;
    com::ComPtr<sa::IPQXHyperlink> hyperlink;

    HRESULT detach(bool deep);
    HRESULT equals(const ReportObjectCommon& other, bool& equal) const;
    // "kind 1 \"Field1\" at 10,20 size 2000x250".
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The content of a kind with nothing of its own.
struct NoOwnContent {
    HRESULT detach(bool) { return S_OK; }
    // With nothing to compare, the common part alone decides whether two such objects are equal.
    HRESULT equals(const NoOwnContent&, bool& equal) const
    {
        equal = true;
        return S_OK;
    }
    // The empty text makes ReportObjectState::text leave out the separator as well.
    std::u16string text() const { return {}; }
    void save(IXmlDomElement*, const _xml_util::XmlContext&) const {}
    void load(IXmlDomElement*, const _xml_util::XmlContext&) {}
};

// Own has to offer the same five operations as the common part, with the same signatures;
// NoOwnContent shows the least that satisfies this template.
template <typename Own>
struct ReportObjectState {
    ReportObjectCommon common;
    Own own;

    // The common part comes first. If the own part then fails, the common one is already detached,
    // so the state is half done and the error has to be passed on.
    HRESULT detach(bool deep)
    {
        if (HRESULT hr = common.detach(deep); FAILED(hr)) {
            return hr;
        }
        return own.detach(deep);
    }
    HRESULT equals(const ReportObjectState& other, bool& equal) const
    {
        // The own part is reached only when the common one is equal; otherwise its `equal`, false,
        // stands as the answer.
        if (HRESULT hr = common.equals(other.common, equal); FAILED(hr) || !equal) {
            return hr;
        }
        return own.equals(other.own, equal);
    }
    std::u16string text() const
    {
        // Kept in a variable so the text is built once for both the test and the result. An own
        // text "end 5" is appended as ", end 5".
        std::u16string ownText = own.text();
        return ownText.empty() ? common.text() : common.text() + u", " + ownText;
    }
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
    {
        // Both parts write into the same element with no wrapper between them, so a kind's own
        // element must not reuse a common name such as Name, Left or Format.
        common.save(element, context);
        own.save(element, context);
    }
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context)
    {
        common.load(element, context);
        own.load(element, context);
    }
};

// A new, empty object format for a new report object.
HRESULT makeObjectFormat(com::ComPtr<sa::IPQXObjectFormat>& format) noexcept;

// The derived class passes itself as Derived, and its defaultKind, acceptsKind and optional
// makeOwnParts are found at compile time, without virtual calls. Others is handed on to
// ModelObject unchanged.
template <typename Derived, typename Interface, typename Own, typename... Others>
class ReportObjectFrame : public ModelObject<Derived, Interface, ReportObjectState<Own>, Others...> {
public:
    using State = ReportObjectState<Own>;

    // Text needs its own pair of helpers, because a BSTR has to be allocated for the caller and
    // that can fail.
    HRESULT get_Name(BSTR* name) override { return readTextIn(&State::common, &ReportObjectCommon::name, name); }
    HRESULT put_Name(BSTR name) override { return writeTextIn(&State::common, &ReportObjectCommon::name, name); }
    HRESULT get_Kind(LONG* kind) override { return readCommon(&ReportObjectCommon::kind, kind); }
    // Only a kind of this class (E_INVALIDARG for another).
    HRESULT put_Kind(LONG kind) override
    {
        // Tested before anything is written, so a refused kind leaves the old one in place. Each
        // derived class decides its own set; ReportObject, for one, takes five kinds.
        if (!Derived::acceptsKind(kind)) {
            return E_INVALIDARG;
        }
        return writeCommon(&ReportObjectCommon::kind, kind);
    }
    HRESULT get_Left(LONG* left) override { return readCommon(&ReportObjectCommon::left, left); }
    HRESULT put_Left(LONG left) override { return writeCommon(&ReportObjectCommon::left, left); }
    HRESULT get_Top(LONG* top) override { return readCommon(&ReportObjectCommon::top, top); }
    HRESULT put_Top(LONG top) override { return writeCommon(&ReportObjectCommon::top, top); }
    HRESULT get_Width(LONG* width) override { return readCommon(&ReportObjectCommon::width, width); }
    HRESULT put_Width(LONG width) override { return writeCommon(&ReportObjectCommon::width, width); }
    HRESULT get_Height(LONG* height) override { return readCommon(&ReportObjectCommon::height, height); }
    HRESULT put_Height(LONG height) override { return writeCommon(&ReportObjectCommon::height, height); }
    HRESULT get_Format(sa::IPQXObjectFormat** format) override
    {
        // Object properties go through helpers of their own, since an interface pointer handed out
        // has to carry a reference for the caller.
        return readCommonObject(&ReportObjectCommon::format, format);
    }
    HRESULT put_Format(sa::IPQXObjectFormat* format) override
    {
        return writeCommonObject(&ReportObjectCommon::format, format);
    }
    HRESULT get_Bookmark(sa::IPQXBookmark** bookmark) override
    {
        return readCommonObject(&ReportObjectCommon::bookmark, bookmark);
    }
    HRESULT put_Bookmark(sa::IPQXBookmark* bookmark) override
    {
        return writeCommonObject(&ReportObjectCommon::bookmark, bookmark);
    }
    HRESULT get_Hyperlink(sa::IPQXHyperlink** hyperlink) override
    {
        return readCommonObject(&ReportObjectCommon::hyperlink, hyperlink);
    }
    HRESULT put_Hyperlink(sa::IPQXHyperlink* hyperlink) override
    {
        return writeCommonObject(&ReportObjectCommon::hyperlink, hyperlink);
    }

    // The class's dispatch table: the common members, then the kind's own (DISPIDs from 20).
    template <typename... Lines>
    static com::DispatchTable<Derived> tableWith(const Lines&... own)
    {
        // The qualification is needed: modelTable comes from a base that depends on the template
        // parameters, where plain name lookup does not search. The common ids end at 9, so own ids
        // from 20 leave 10 to 19 free for further common members.
        return ReportObjectFrame::modelTable(
            com::property(u"Name", 1, &Derived::get_Name, &Derived::put_Name),
            com::property(u"Kind", 2, &Derived::get_Kind, &Derived::put_Kind),
            com::property(u"Left", 3, &Derived::get_Left, &Derived::put_Left),
            com::property(u"Top", 4, &Derived::get_Top, &Derived::put_Top),
            com::property(u"Width", 5, &Derived::get_Width, &Derived::put_Width),
            com::property(u"Height", 6, &Derived::get_Height, &Derived::put_Height),
            com::property(u"Format", 7, &Derived::get_Format, &Derived::put_Format),
            com::property(u"Bookmark", 8, &Derived::get_Bookmark, &Derived::put_Bookmark),
            com::property(u"Hyperlink", 9, &Derived::get_Hyperlink, &Derived::put_Hyperlink), own...);
    }

protected:
    // Protected, as the frame is meant to be a base and not an object by itself.
    ReportObjectFrame() = default;
    ~ReportObjectFrame() override = default;

    // A new object: the class's kind, a new format and the parts the kind holds from the start.
    HRESULT finalConstruct() noexcept override
    {
        if (this->isCloneTarget()) {
            return S_OK;  // the clone's copy brings its own
        }
        // The new state is built aside, so a part that cannot be made leaves the object's state
        // untouched and no creation happens under the lock.
        State made;
        made.common.kind = Derived::defaultKind;
        if (HRESULT hr = makeObjectFormat(made.common.format); FAILED(hr)) {
            return hr;
        }
        // Compiled in only if Derived has a makeOwnParts that can be called with an Own&. A
        // different name or parameter, or one not accessible from here, is no compile error: the
        // step is simply left out.
        if constexpr (requires(Own & own) { Derived::makeOwnParts(own); }) {
            if (HRESULT hr = Derived::makeOwnParts(made.own); FAILED(hr)) {
                return hr;
            }
        }
        // After the swap `made` carries the former state, which is destroyed at the end of the
        // method, outside the lock.
        this->locked([&](State& state) { std::swap(state, made); });
        return S_OK;
    }

    // The accessors of the kind's own content.
    template <typename T>
    HRESULT readOwn(T Own::*field, T* out) const
    {
        // Fixes the part to State::own, so a derived class names just its own field, for example
        // &DrawingContent::endX.
        return readIn(&State::own, field, out);
    }
    template <typename T>
    HRESULT writeOwn(T Own::*field, T value)
    {
        // The value arrives by copy and is moved onward, which spares a second copy for types that
        // are costly to copy.
        return writeIn(&State::own, field, std::move(value));
    }
    // Here a failed allocation comes back as E_OUTOFMEMORY, so a derived getter can return the
    // result directly.
    HRESULT readOwnText(std::u16string Own::*field, BSTR* out) const { return readTextIn(&State::own, field, out); }
    HRESULT writeOwnText(std::u16string Own::*field, BSTR text) { return writeTextIn(&State::own, field, text); }
    template <typename I>
    HRESULT readOwnObject(com::ComPtr<I> Own::*field, I** out) const
    {
        return readObjectIn(&State::own, field, out);
    }
    template <typename I>
    HRESULT writeOwnObject(com::ComPtr<I> Own::*field, I* object)
    {
        return writeObjectIn(&State::own, field, object);
    }

private:
    // The private counterpart of readOwn for the common part; derived classes reach the common
    // fields through the public properties instead, so put_Kind's check is not passed by.
    template <typename T>
    HRESULT readCommon(T ReportObjectCommon::*field, T* out) const
    {
        return readIn(&State::common, field, out);
    }
    template <typename T>
    HRESULT writeCommon(T ReportObjectCommon::*field, T value)
    {
        return writeIn(&State::common, field, std::move(value));
    }
    template <typename I>
    HRESULT readCommonObject(com::ComPtr<I> ReportObjectCommon::*field, I** out) const
    {
        return readObjectIn(&State::common, field, out);
    }
    template <typename I>
    HRESULT writeCommonObject(com::ComPtr<I> ReportObjectCommon::*field, I* object)
    {
        return writeObjectIn(&State::common, field, object);
    }

    // A value, text or object of one part of the state (the common one or the kind's own).
    template <typename Part, typename T>
    HRESULT readIn(Part State::*part, T Part::*field, T* out) const
    {
        // The null test comes before the lock. The value is copied out under the lock and stored
        // through the caller's pointer after it.
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = this->locked([&](const State& state) { return state.*part.*field; });
        return S_OK;
    }
    template <typename Part, typename T>
    HRESULT writeIn(Part State::*part, T Part::*field, T value)
    {
        // The whole assignment happens under the lock, so a reader sees either the old value or
        // the new one.
        this->locked([&](State& state) { state.*part.*field = std::move(value); });
        return S_OK;
    }
    template <typename Part>
    HRESULT readTextIn(Part State::*part, std::u16string Part::*field, BSTR* out) const
    {
        // After this test the output is cleared, so a caller who gets E_OUTOFMEMORY holds null and
        // not a stray pointer.
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        try {
            // The lambda returns a copy of the string, so copyText works on that copy once the
            // lock is free. Making the copy can throw, which the handler turns into an HRESULT, as
            // an exception must not cross a COM call.
            return copyText(this->locked([&](const State& state) { return state.*part.*field; }), out);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    template <typename Part>
    HRESULT writeTextIn(Part State::*part, std::u16string Part::*field, BSTR text)
    {
        try {
            // The memory is taken before the lock, so running out of it leaves the stored text as
            // it was.
            std::u16string copy(com::bstrView(text));
            // Swapping does not allocate, and the old text is freed with `copy` after the lock is
            // released.
            this->locked([&](State& state) { (state.*part.*field).swap(copy); });
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    template <typename Part, typename I>
    HRESULT readObjectIn(Part State::*part, com::ComPtr<I> Part::*field, I** out) const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        // Reading the pointer and taking the caller's reference have to be one step under the
        // lock; otherwise a writer on another thread could release the object in between.
        return this->locked([&](const State& state) { return (state.*part.*field).copyTo(out); });
    }
    // The object held before is released after the lock, with `held`: its release may run anything.
    template <typename Part, typename I>
    HRESULT writeObjectIn(Part State::*part, com::ComPtr<I> Part::*field, I* object)
    {
        // The object itself is stored and not a copy of its content, so what the caller changes in
        // it later shows here too.
        com::ComPtr<I> held(object);
        this->locked([&](State& state) { (state.*part.*field).swap(held); });
        return S_OK;
    }
};

}  // namespace platform::reportserver
