// The formats: their comparisons, texts, XML and dispatch tables.
#include "reportserver/models/ReportDefFormats.h"

#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

namespace {

// Implements the states behind the format objects and the tables that expose them. Each state
// compares its own fields, describes itself as text, and writes and reads the same XML element
// names, so save and load have to change together. Section and area formats share one state of two
// flags, which get their meaning only from each class's accessors and table. Flags are brought to
// VARIANT_TRUE or VARIANT_FALSE by the setters and again after loading, because equals compares
// them as raw numbers. The object format alone holds another object, so its copy, comparison and
// XML also go through the nested-object helpers.
std::u16string flagText(std::u16string_view name, VARIANT_BOOL value)
{
    return std::u16string(name) + (value != VARIANT_FALSE ? u"=yes" : u"=no");
}

}  // namespace

HRESULT NumberFormatState::equals(const NumberFormatState& other, bool& equal) const
{
    // The answer goes to `equal`; the return value is S_OK in either case, since comparing two
    // plain numbers cannot fail.
    equal = decimalPlaces == other.decimalPlaces && rounding == other.rounding;
    return S_OK;
}

std::u16string NumberFormatState::text() const
{
    // A new number format gives "decimals 2 rounding 9".
    return u"decimals " + numberText(decimalPlaces) + u" rounding " + numberText(rounding);
}

void NumberFormatState::save(IXmlDomElement* element, const _xml_util::XmlContext&) const
{
    _xml_util::writeLong(element, u"DecimalPlaces", decimalPlaces);
    _xml_util::writeLong(element, u"Rounding", rounding);
}

void NumberFormatState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    _xml_util::readLong(element, u"DecimalPlaces", &decimalPlaces);
    _xml_util::readLong(element, u"Rounding", &rounding);
}

const com::DispatchTable<NumberFormat>& NumberFormat::dispatchTable()
{
    // Built on the first call, which C++ makes thread-safe for a local static, and shared by all
    // instances from then on. Late-bound callers may keep the ids 1 and 2, so existing ids should
    // not be renumbered.
    static const com::DispatchTable<NumberFormat> table = modelTable(
        com::property(u"DecimalPlaces", 1, &NumberFormat::get_DecimalPlaces, &NumberFormat::put_DecimalPlaces),
        com::property(u"Rounding", 2, &NumberFormat::get_Rounding, &NumberFormat::put_Rounding));
    return table;
}

HRESULT ObjectFormatState::detach(bool deep)
{
    // A shallow copy goes on pointing at the same number format as its source, so a change made
    // through one shows in the other. A deep copy gets a clone of its own.
    return deep ? cloneNested(numberFormat) : S_OK;
}

HRESULT ObjectFormatState::equals(const ObjectFormatState& other, bool& equal) const
{
    equal = canGrow == other.canGrow && dateTimeOrder == other.dateTimeOrder;
    // The plain fields are compared first; when one differs, `equal` is already false and the call
    // into the nested object is saved.
    if (!equal) {
        return S_OK;
    }
    // The nested comparison sets `equal` anew, and it is the one step of this method that can
    // return a failure.
    return nestedEqual(numberFormat.get(), other.numberFormat.get(), equal);
}

std::u16string ObjectFormatState::text() const
{
    return flagText(u"can grow", canGrow) + u", number " + nestedText(numberFormat.get()) + u", date-time order " +
           numberText(dateTimeOrder);
}

void ObjectFormatState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    // The element bears the property's name, EnableCanGrow, and not the member's; load looks for
    // the same one.
    _xml_util::writeBool(element, u"EnableCanGrow", canGrow);
    saveNested(element, u"NumberFormat", numberFormat, context);
    _xml_util::writeLong(element, u"DateTimeOrder", dateTimeOrder);
}

void ObjectFormatState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::readBool(element, u"EnableCanGrow", &canGrow);
    // A flag read as 1 becomes VARIANT_TRUE, which is -1. Left at 1 it would still count as true
    // but compare unequal to an object whose flag came through the setter.
    canGrow = properBool(canGrow);
    // Assigned outright, so the number format held before the load is let go, unlike the plain
    // fields, which are read in place.
    numberFormat = loadNested<sa::IPQXNumberFormat>(element, u"NumberFormat", context);
    _xml_util::readLong(element, u"DateTimeOrder", &dateTimeOrder);
}

const com::DispatchTable<ObjectFormat>& ObjectFormat::dispatchTable()
{
    // VARIANT_BOOL is a 16-bit integer in C++, so its type alone does not tell a flag from a
    // number; the flag properties in these tables therefore pass com::boolValue as well.
    static const com::DispatchTable<ObjectFormat> table = modelTable(
        com::property(u"EnableCanGrow", 1, &ObjectFormat::get_EnableCanGrow, &ObjectFormat::put_EnableCanGrow,
                      com::boolValue),
        com::property(u"NumberFormat", 2, &ObjectFormat::get_NumberFormat, &ObjectFormat::put_NumberFormat),
        com::property(u"DateTimeOrder", 3, &ObjectFormat::get_DateTimeOrder, &ObjectFormat::put_DateTimeOrder));
    return table;
}

HRESULT PageFlagsState::equals(const PageFlagsState& other, bool& equal) const
{
    // Comparing raw values is enough only while every writer of the flags normalises them, as the
    // four setters and load do.
    equal = first == other.first && second == other.second;
    return S_OK;
}

std::u16string PageFlagsState::text() const
{
    // The state does not know which class owns it, so the text names the flags by position, as in
    // "first=yes, second=no".
    return flagText(u"first", first) + u", " + flagText(u"second", second);
}

void PageFlagsState::save(IXmlDomElement* element, const _xml_util::XmlContext&) const
{
    // A section's and an area's format write the same two element names. What a flag means follows
    // from the class that loads it, so swapping the members would change the meaning of stored
    // XML.
    _xml_util::writeBool(element, u"First", first);
    _xml_util::writeBool(element, u"Second", second);
}

void PageFlagsState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    _xml_util::readBool(element, u"First", &first);
    _xml_util::readBool(element, u"Second", &second);
    first = properBool(first);
    second = properBool(second);
}

HRESULT SectionFormat::put_EnableSuppress(VARIANT_BOOL suppress)
{
    // For a section, `first` is the suppress flag; the getter in the header has to read the same
    // member.
    return writeValue(&PageFlagsState::first, properBool(suppress));
}

HRESULT SectionFormat::put_EnableNewPageAfter(VARIANT_BOOL newPage)
{
    // Here `second` asks for a new page after the section, while AreaFormat uses the same member
    // for a new page before the area.
    return writeValue(&PageFlagsState::second, properBool(newPage));
}

const com::DispatchTable<SectionFormat>& SectionFormat::dispatchTable()
{
    static const com::DispatchTable<SectionFormat> table =
        modelTable(com::property(u"EnableSuppress", 1, &SectionFormat::get_EnableSuppress,
                                 &SectionFormat::put_EnableSuppress, com::boolValue),
                   com::property(u"EnableNewPageAfter", 2, &SectionFormat::get_EnableNewPageAfter,
                                 &SectionFormat::put_EnableNewPageAfter, com::boolValue));
    return table;
}

HRESULT AreaFormat::put_EnableKeepTogether(VARIANT_BOOL keep)
{
    // For an area, `first` is the keep-together flag, the member that SectionFormat uses for
    // suppress.
    return writeValue(&PageFlagsState::first, properBool(keep));
}

HRESULT AreaFormat::put_EnableNewPageBefore(VARIANT_BOOL newPage)
{
    return writeValue(&PageFlagsState::second, properBool(newPage));
}

const com::DispatchTable<AreaFormat>& AreaFormat::dispatchTable()
{
    static const com::DispatchTable<AreaFormat> table =
        modelTable(com::property(u"EnableKeepTogether", 1, &AreaFormat::get_EnableKeepTogether,
                                 &AreaFormat::put_EnableKeepTogether, com::boolValue),
                   com::property(u"EnableNewPageBefore", 2, &AreaFormat::get_EnableNewPageBefore,
                                 &AreaFormat::put_EnableNewPageBefore, com::boolValue));
    return table;
}

HRESULT PictureFormatState::equals(const PictureFormatState& other, bool& equal) const
{
    equal = left == other.left && right == other.right && top == other.top && bottom == other.bottom;
    return S_OK;
}

std::u16string PictureFormatState::text() const
{
    // The order is left, right, top, bottom, so crops of 10, 20, 0 and 5 give "crop 10 20 0 5".
    return u"crop " + numberText(left) + u" " + numberText(right) + u" " + numberText(top) + u" " + numberText(bottom);
}

void PictureFormatState::save(IXmlDomElement* element, const _xml_util::XmlContext&) const
{
    _xml_util::writeLong(element, u"CropLeft", left);
    _xml_util::writeLong(element, u"CropRight", right);
    _xml_util::writeLong(element, u"CropTop", top);
    _xml_util::writeLong(element, u"CropBottom", bottom);
}

void PictureFormatState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    _xml_util::readLong(element, u"CropLeft", &left);
    _xml_util::readLong(element, u"CropRight", &right);
    _xml_util::readLong(element, u"CropTop", &top);
    _xml_util::readLong(element, u"CropBottom", &bottom);
}

const com::DispatchTable<PictureFormat>& PictureFormat::dispatchTable()
{
    static const com::DispatchTable<PictureFormat> table =
        modelTable(com::property(u"CropLeft", 1, &PictureFormat::get_CropLeft, &PictureFormat::put_CropLeft),
                   com::property(u"CropRight", 2, &PictureFormat::get_CropRight, &PictureFormat::put_CropRight),
                   com::property(u"CropTop", 3, &PictureFormat::get_CropTop, &PictureFormat::put_CropTop),
                   com::property(u"CropBottom", 4, &PictureFormat::get_CropBottom, &PictureFormat::put_CropBottom));
    return table;
}

}  // namespace platform::reportserver
