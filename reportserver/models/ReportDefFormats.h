// The formats of the report-definition model as stand-ins: a number's decimal places and
// rounding, a report object's format (growing, its number part, the order of date and time), a
// section's and an area's page flags, and a picture's crops.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Declares the format objects, each as a pair: a plain state struct with the data and its
// operations, and a final class that exposes the state through a COM interface. The classes derive
// from ModelObject, whose readValue, writeValue, readObject and writeObject take a pointer to the
// state member, so an accessor does little more than name its field. Each state offers the same
// five operations: detach, equals, text, save and load. A new field has to be added to the state's
// operations as well as to the accessors and the dispatch table.
struct NumberFormatState {
    // The values of a new number format, before a setter or a load replaces them.
    LONG decimalPlaces = 2;
    LONG rounding = 9;

    // Copying the struct already separates two objects that hold plain numbers, so a deep copy has
    // nothing more to do than a shallow one.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const NumberFormatState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class NumberFormat final : public ModelObject<NumberFormat, sa::IPQXNumberFormat, NumberFormatState> {
public:
    // The threading model "Both" lets COM create the object in a single-threaded or in the
    // multithreaded apartment, so calls can arrive on different threads. Accessors should
    // therefore reach the state through the base's methods and not directly.
    static constexpr com::ClassRegistration registration{
        CLSID_NumberFormat, "NumberFormat Class", "ReportServer.NumberFormat", {}, "Both", {}, {}};

    static const com::DispatchTable<NumberFormat>& dispatchTable();

    // The member pointer picks the field, so the getter and the setter of a property must name the
    // same one; with two LONG fields the compiler would accept a mix-up.
    HRESULT get_DecimalPlaces(LONG* places) override { return readValue(&NumberFormatState::decimalPlaces, places); }
    HRESULT put_DecimalPlaces(LONG places) override { return writeValue(&NumberFormatState::decimalPlaces, places); }
    HRESULT get_Rounding(LONG* rounding) override { return readValue(&NumberFormatState::rounding, rounding); }
    HRESULT put_Rounding(LONG rounding) override { return writeValue(&NumberFormatState::rounding, rounding); }

private:
    // Constructor and destructor are private, so outside code cannot put the object on the stack
    // or delete it; com::ClassAccess is let in as a friend.
    friend com::ClassAccess;
    NumberFormat() = default;
    ~NumberFormat() override = default;
};

// The one format state that refers to another object, which makes the difference between a shallow
// and a deep detach matter here.
struct ObjectFormatState {
    // Kept as exactly VARIANT_TRUE or VARIANT_FALSE, because equals compares the raw value.
    VARIANT_BOOL canGrow = VARIANT_FALSE;
    com::ComPtr<sa::IPQXNumberFormat> numberFormat;  // null: no number part
    LONG dateTimeOrder = 0;

    HRESULT detach(bool deep);
    // Fails only when the nested number format's comparison fails; a difference is reported
    // through `equal`, not through the HRESULT.
    HRESULT equals(const ObjectFormatState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// Two of its properties are plain values that go through readValue and writeValue; the number
// format is an interface pointer and needs readObject and writeObject instead.
class ObjectFormat final : public ModelObject<ObjectFormat, sa::IPQXObjectFormat, ObjectFormatState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ObjectFormat, "ObjectFormat Class", "ReportServer.ObjectFormat", {}, "Both", {}, {}};

    static const com::DispatchTable<ObjectFormat>& dispatchTable();

    HRESULT get_EnableCanGrow(VARIANT_BOOL* canGrow) override
    {
        return readValue(&ObjectFormatState::canGrow, canGrow);
    }
    HRESULT put_EnableCanGrow(VARIANT_BOOL canGrow) override
    {
        // The same rule as properBool, written out because that function is declared further down,
        // after this class body. A caller passing 1 gets -1 (VARIANT_TRUE) back.
        return writeValue(&ObjectFormatState::canGrow, canGrow != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT get_NumberFormat(sa::IPQXNumberFormat** format) override
    {
        return readObject(&ObjectFormatState::numberFormat, format);
    }
    HRESULT put_NumberFormat(sa::IPQXNumberFormat* format) override
    {
        return writeObject(&ObjectFormatState::numberFormat, format);
    }
    HRESULT get_DateTimeOrder(LONG* order) override { return readValue(&ObjectFormatState::dateTimeOrder, order); }
    HRESULT put_DateTimeOrder(LONG order) override { return writeValue(&ObjectFormatState::dateTimeOrder, order); }

private:
    friend com::ClassAccess;
    ObjectFormat() = default;
    ~ObjectFormat() override = default;
};

// Two page flags, the state of a section's and of an area's format alike.
struct PageFlagsState {
    // A section's suppress flag, or an area's keep-together flag.
    VARIANT_BOOL first = VARIANT_FALSE;
    // A section's new page after, or an area's new page before.
    VARIANT_BOOL second = VARIANT_FALSE;

    // The flags are plain values, so the copied struct shares nothing with its source.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const PageFlagsState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The getters hand out the stored flags as they are; the setters, defined in the .cpp where
// properBool is visible, do the normalising.
class SectionFormat final : public ModelObject<SectionFormat, sa::IPQXSectionFormat, PageFlagsState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_SectionFormat, "SectionFormat Class", "ReportServer.SectionFormat", {}, "Both", {}, {}};

    static const com::DispatchTable<SectionFormat>& dispatchTable();

    HRESULT get_EnableSuppress(VARIANT_BOOL* suppress) override { return readValue(&PageFlagsState::first, suppress); }
    HRESULT put_EnableSuppress(VARIANT_BOOL suppress) override;
    HRESULT get_EnableNewPageAfter(VARIANT_BOOL* newPage) override
    {
        return readValue(&PageFlagsState::second, newPage);
    }
    HRESULT put_EnableNewPageAfter(VARIANT_BOOL newPage) override;

private:
    friend com::ClassAccess;
    SectionFormat() = default;
    ~SectionFormat() override = default;
};

// Has the same state type as SectionFormat but another interface and class id, so the two stay
// separate COM classes although their data looks alike.
class AreaFormat final : public ModelObject<AreaFormat, sa::IPQXAreaFormat, PageFlagsState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_AreaFormat, "AreaFormat Class", "ReportServer.AreaFormat", {}, "Both", {}, {}};

    static const com::DispatchTable<AreaFormat>& dispatchTable();

    HRESULT get_EnableKeepTogether(VARIANT_BOOL* keep) override { return readValue(&PageFlagsState::first, keep); }
    HRESULT put_EnableKeepTogether(VARIANT_BOOL keep) override;
    HRESULT get_EnableNewPageBefore(VARIANT_BOOL* newPage) override
    {
        return readValue(&PageFlagsState::second, newPage);
    }
    HRESULT put_EnableNewPageBefore(VARIANT_BOOL newPage) override;

private:
    friend com::ClassAccess;
    AreaFormat() = default;
    ~AreaFormat() override = default;
};

// Four independent numbers, all 0 in a new object, which text shows as "crop 0 0 0 0". No rule
// ties left to right or top to bottom here.
struct PictureFormatState {
    LONG left = 0;
    LONG right = 0;
    LONG top = 0;
    LONG bottom = 0;

    // Nothing is held by pointer, so a deep copy needs no further step.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const PictureFormatState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The four properties share one type, so a field swapped in an accessor would compile; keep each
// getter, setter, table line and XML name on the same side of the picture.
class PictureFormat final : public ModelObject<PictureFormat, sa::IPQXPictureFormat, PictureFormatState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_PictureFormat, "PictureFormat Class", "ReportServer.PictureFormat", {}, "Both", {}, {}};

    static const com::DispatchTable<PictureFormat>& dispatchTable();

    HRESULT get_CropLeft(LONG* crop) override { return readValue(&PictureFormatState::left, crop); }
    HRESULT put_CropLeft(LONG crop) override { return writeValue(&PictureFormatState::left, crop); }
    HRESULT get_CropRight(LONG* crop) override { return readValue(&PictureFormatState::right, crop); }
    HRESULT put_CropRight(LONG crop) override { return writeValue(&PictureFormatState::right, crop); }
    HRESULT get_CropTop(LONG* crop) override { return readValue(&PictureFormatState::top, crop); }
    HRESULT put_CropTop(LONG crop) override { return writeValue(&PictureFormatState::top, crop); }
    HRESULT get_CropBottom(LONG* crop) override { return readValue(&PictureFormatState::bottom, crop); }
    HRESULT put_CropBottom(LONG crop) override { return writeValue(&PictureFormatState::bottom, crop); }

private:
    friend com::ClassAccess;
    PictureFormat() = default;
    ~PictureFormat() override = default;
};

// A VARIANT_BOOL as a proper Boolean: any non-zero value is true.
inline VARIANT_BOOL properBool(VARIANT_BOOL value)
{
    // Both 1 and -1 give VARIANT_TRUE, which is -1, and 0 stays VARIANT_FALSE. Without this, two
    // flags that are both true could compare as different.
    return value != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace platform::reportserver
