// The page range every format's export options have, as a frame for the format-options classes:
// the two page numbers, the reserved slots and the page range's dispatch lines and XML elements;
// Clone, CopyTo, Equals and ClassName are ValueMethods' (shared/lib/valuemethods.h). A class names its own dual
// interface (derived from the page-range one) and may extend the copy-and-compare core and the dispatch table.
//
// Copy and compare are one core per class with a mode, so that the two can never walk different
// properties: compare stops at the first difference, copy sets the target through its setters and
// stops at the first failure. Both first ask the target for the class's own interface: options of
// another kind compare unequal both ways and refuse a copy (E_INVALIDARG). Like every value object
// these take no lock.
#pragma once

#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Hresult.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/controller.h"
#include "shared/lib/ipqxobjectimpl.h"
#include "shared/lib/valuemethods.h"
#include "shared/lib/valueproperties.h"
#include "shared/lib/xml_util.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/valueobjects/ExportOptionsXml.h"

namespace tolvark {

// What a copy-and-compare core does.
enum class CoreMode { copy, compare };

template <typename Derived, typename Dual>
class PageBasedExportFormatOptions
    : public ValueObject<Derived, ValueMethods<Derived, Dual, IPQXPageBasedExportFormatOptions>,
                         platform::com::WithoutErrorInfo<IPQXObjectImpl<Derived, IPQXPageBasedExportFormatOptions>>,
                         platform::com::WithoutErrorInfo<ExportOptionsXml<Derived>>> {
public:
    using Interface = Dual;
    using Options = IPQXPageBasedExportFormatOptions;

    static constexpr std::string_view unitName = "exportoptions";

    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        static const platform::com::DispatchTable<Derived> table = pageRangeTable();
        return table;
    }

    HRESULT get_StartPageNumber(LONG* value) override { return handOut(startPageNumber_, value); }
    HRESULT put_StartPageNumber(LONG value) override
    {
        startPageNumber_ = value;
        return S_OK;
    }
    HRESULT get_EndPageNumber(LONG* value) override { return handOut(endPageNumber_, value); }
    HRESULT put_EndPageNumber(LONG value) override
    {
        endPageNumber_ = value;
        return S_OK;
    }

    HRESULT reserved5() override { return E_NOTIMPL; }
    HRESULT reserved4() override { return E_NOTIMPL; }
    HRESULT reserved3() override { return E_NOTIMPL; }
    HRESULT reserved2() override { return E_NOTIMPL; }
    HRESULT reserved1() override { return E_NOTIMPL; }

    // The class's core; a class with more than the page range declares its own, which calls this.
    HRESULT copyCompareCore(CoreMode mode, Options* target, bool& equal) { return pageRangeCore(mode, target, equal); }

    void saveProperties(IXmlDomElement* element, const _xml_util::XmlContext& /*context*/)
    {
        _xml_util::writeLong(element, u"StartPageNumber", startPageNumber_);
        _xml_util::writeLong(element, u"EndPageNumber", endPageNumber_);
    }
    void loadProperties(IXmlDomElement* element, const _xml_util::XmlContext& /*context*/)
    {
        _xml_util::readLong(element, u"StartPageNumber", &startPageNumber_);
        _xml_util::readLong(element, u"EndPageNumber", &endPageNumber_);
    }

protected:
    PageBasedExportFormatOptions() = default;
    ~PageBasedExportFormatOptions() override = default;

    // The page range's lines (DISPIDs 1 and 2), a class's own lines, then the frame's members.
    template <typename... Extra>
    static platform::com::DispatchTable<Derived> pageRangeTable(const Extra&... extra)
    {
        using platform::com::property;
        return Methods::tableWith(
            property(u"StartPageNumber", 1, &Options::get_StartPageNumber, &Options::put_StartPageNumber),
            property(u"EndPageNumber", 2, &Options::get_EndPageNumber, &Options::put_EndPageNumber), extra...);
    }

    // Compares the start page, then the end page; or copies both.
    HRESULT pageRangeCore(CoreMode mode, Options* target, bool& equal)
    {
        if (mode == CoreMode::copy) {
            HRESULT hr = target->put_StartPageNumber(startPageNumber_);
            return SUCCEEDED(hr) ? target->put_EndPageNumber(endPageNumber_) : hr;
        }
        HRESULT hr = compareLong(target, &Options::get_StartPageNumber, startPageNumber_, equal);
        if (SUCCEEDED(hr) && equal) {
            hr = compareLong(target, &Options::get_EndPageNumber, endPageNumber_, equal);
        }
        return hr;
    }

    // The target's value through its getter against the own one.
    template <typename Target, typename Value>
    static HRESULT compareLong(Target* target, HRESULT (Target::*getter)(Value*), Value own, bool& equal)
    {
        Value theirs{};
        const HRESULT hr = (target->*getter)(&theirs);
        if (SUCCEEDED(hr)) {
            equal = theirs == own;
        }
        return hr;
    }
    static HRESULT compareBool(IPQXExcelExportFormatOptions* target,
                               HRESULT (IPQXExcelExportFormatOptions::*getter)(VARIANT_BOOL*), VARIANT_BOOL own,
                               bool& equal)
    {
        VARIANT_BOOL theirs = VARIANT_FALSE;
        const HRESULT hr = (target->*getter)(&theirs);
        if (SUCCEEDED(hr)) {
            equal = (theirs != VARIANT_FALSE) == (own != VARIANT_FALSE);
        }
        return hr;
    }

    // A getter's body: E_POINTER without error information for a null out-pointer.
    template <typename Value>
    static HRESULT handOut(Value held, Value* out) noexcept
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = held;
        return S_OK;
    }

private:
    using Methods = ValueMethods<Derived, Dual, Options>;
    friend Methods;

    // ValueMethods' steps: both run the class's core (nothing is nested, so a copy is never deep).
    HRESULT copyInto(Options* target, VARIANT_BOOL /*deep*/)
    {
        bool equal = true;
        return runCore(CoreMode::copy, target, equal);
    }
    HRESULT compareWith(Options* target, bool& equal) { return runCore(CoreMode::compare, target, equal); }

    // Options of another kind (another format's, or another class answering only the page range)
    // are never equal to these, and are not copied into: they do not hold what these hold.
    HRESULT runCore(CoreMode mode, Options* target, bool& equal)
    {
        platform::com::ComPtr<Dual> sameKind;
        if (FAILED(target->QueryInterface(Dual::iid, sameKind.putVoid())) || !sameKind) {
            equal = false;
            return mode == CoreMode::copy ? E_INVALIDARG : S_OK;
        }
        return static_cast<Derived*>(this)->copyCompareCore(mode, target, equal);
    }

    LONG startPageNumber_ = 0;
    LONG endPageNumber_ = 0;
};

}  // namespace tolvark
