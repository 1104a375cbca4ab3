// xml_tagmaps: the enum-to-tag maps through which the XML persistence of the value objects writes
// enumerated properties as fixed words instead of numbers, and reads those words back. Each map is
// a constant table built at compile time, so it is there before any object is loaded or saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace _xml_util {

struct EnumTagPair {
    std::int32_t value;
    std::u16string_view tag;
};

// One map: its pairs in the order they were declared (which is not always value order), the value
// an unknown tag reads as and the tag an unknown value writes as. Most maps have no default tag.
class CEnumXmlTag {
public:
    template <std::size_t N>
    constexpr explicit CEnumXmlTag(const EnumTagPair (&pairs)[N], std::int32_t defaultValue = -1,
                                   std::optional<std::u16string_view> defaultTag = std::nullopt) noexcept
        : pairs_(pairs), defaultValue_(defaultValue), defaultTag_(defaultTag)
    {
    }

    constexpr std::span<const EnumTagPair> pairs() const noexcept { return pairs_; }
    constexpr std::int32_t defaultValue() const noexcept { return defaultValue_; }
    constexpr std::optional<std::u16string_view> defaultTag() const noexcept { return defaultTag_; }

    // The value's tag; else the default tag; else none.
    std::optional<std::u16string_view> tagOf(std::int32_t value) const noexcept;
    // The value whose tag equals the text exactly (case matters; the lowest value wins should two
    // share a tag); none when no tag does.
    std::optional<std::int32_t> findValue(std::u16string_view tag) const noexcept;
    // findValue; when no tag matches, the default value in a map with a default tag, else fallback.
    std::int32_t valueOf(std::u16string_view tag, std::int32_t fallback) const noexcept;

private:
    std::span<const EnumTagPair> pairs_;
    std::int32_t defaultValue_;
    std::optional<std::u16string_view> defaultTag_;
};

// The text the XML writer stores for an enumerated property: the value's tag, or the default tag;
// in a map without a default tag a value without a tag is written as its decimal number, so that
// values the map does not name (export formats 6 to 8) survive a save and a reload.
std::u16string writeEnumTag(const CEnumXmlTag& map, std::int32_t value);
// The value the XML reader takes from that text: the tag's value; in a map with a default tag any
// other text reads as the default value; in a map without one a decimal number (as writeEnumTag
// writes it: an optional '-' and digits, within 32 bits) reads as that number, anything else as
// fallback.
std::int32_t readEnumTag(const CEnumXmlTag& map, std::u16string_view text, std::int32_t fallback) noexcept;

// The maps, one global constant each.
extern const CEnumXmlTag CBooleanOutputTypeEnumTagMap;
extern const CEnumXmlTag CChartTypeEnumTagMap;
extern const CEnumXmlTag CChartStyleTypeEnumTagMap;  // default 100 "Unknown"
extern const CEnumXmlTag CChartColorEnumTagMap;
extern const CEnumXmlTag CLegendPositionEnumTagMap;
extern const CEnumXmlTag CBarSizeEnumTagMap;
extern const CEnumXmlTag CPieSizeEnumTagMap;
extern const CEnumXmlTag CSliceDetachmentEnumTagMap;
extern const CEnumXmlTag CMarkerSizeEnumTagMap;
extern const CEnumXmlTag CFieldKindEnumTagMap;
extern const CEnumXmlTag CMarkerShapeEnumTagMap;
extern const CEnumXmlTag CGridTypeEnumTagMap;
extern const CEnumXmlTag CNumberFormatEnumTagMap;
extern const CEnumXmlTag CDivisionMethodEnumTagMap;
extern const CEnumXmlTag CChartDataPointEnumTagMap;
extern const CEnumXmlTag CViewingAngleEnumTagMap;
extern const CEnumXmlTag CLegendLayoutEnumTagMap;
extern const CEnumXmlTag CYearFormatEnumTagMap;
extern const CEnumXmlTag CMonthFormatEnumTagMap;
extern const CEnumXmlTag CDayFormatEnumTagMap;
extern const CEnumXmlTag CDateTimeOrderEnumTagMap;
extern const CEnumXmlTag CTimeBaseTypeEnumTagMap;
extern const CEnumXmlTag CAMPMTypeEnumTagMap;
extern const CEnumXmlTag CHourTypeEnumTagMap;
extern const CEnumXmlTag CMinuteTypeEnumTagMap;
extern const CEnumXmlTag CSecondTypeEnumTagMap;
extern const CEnumXmlTag CLineStyleEnumTagMap;
extern const CEnumXmlTag CAlignmentEnumTagMap;
extern const CEnumXmlTag CCurrencySymbolTypeEnumTagMap;
extern const CEnumXmlTag CRoundingTypeEnumTagMap;
extern const CEnumXmlTag CNegativeTypeEnumTagMap;
extern const CEnumXmlTag CAreaSectionKindEnumTagMap;
extern const CEnumXmlTag CReportObjectKindEnumTagMap;
extern const CEnumXmlTag CConvertDateTimeTypeEnumTagMap;
extern const CEnumXmlTag CReportDocumentViewEnumTagMap;
extern const CEnumXmlTag CPictureTypeTagMap;
extern const CEnumXmlTag CDateSystemDefaultTypeTagMap;
extern const CEnumXmlTag CDateOrderTagMap;
extern const CEnumXmlTag CDayOfWeekTypeTagMap;
extern const CEnumXmlTag CDayOfWeekPositionTypeTagMap;
extern const CEnumXmlTag CDateEraTypeTagMap;
extern const CEnumXmlTag CDateCalendarTypeTagMap;
extern const CEnumXmlTag CTextRotationAngleEnumTagMap;
extern const CEnumXmlTag CTextFormatEnumTagMap;
extern const CEnumXmlTag CCurrencyPositionFormatEnumTagMap;
extern const CEnumXmlTag CParagraphElementKindEnumTagMap;
extern const CEnumXmlTag CBorderFormulaTypeEnumTagMap;
extern const CEnumXmlTag CObjectFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CCommonFieldFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CBooleanFieldFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CDateTimeFieldFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CDateFieldFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CTimeFieldFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CNumericFieldFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CSectionAreaFormatFormulaTypeEnumTagMap;
extern const CEnumXmlTag CFontColorFormulaTypeEnumTagMap;
extern const CEnumXmlTag CReportStyleEnumTagMap;  // default 255 "None"
extern const CEnumXmlTag CReportExportFormatEnumTagMap;
extern const CEnumXmlTag CHyperlinkTypeEnumTagMap;
extern const CEnumXmlTag CReadingOrderEnumTagMap;
extern const CEnumXmlTag CLineSpacingTypeEnumTagMap;

}  // namespace _xml_util
