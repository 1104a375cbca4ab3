// Tests of the enum-to-tag maps: every map against its expected size and first and last pairs
// (slips in copying the tables show here), lookups both ways on the maps with unusual tables, and
// the text the XML writer stores and reads back for an enumerated property.
#include "shared/lib/xml_tagmaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

using namespace _xml_util;

// Table-driven checks in which one list, kShapes, feeds the first three tests: shape, defaults and
// round trip. The later tests carry their own rows and pin down the order in which a lookup gives
// way: an exact match first, then the map's default if it has one, then the caller's fallback or,
// in the writer's functions, a decimal number. The tests share no mutable state and can run in any
// order. A new map needs a row in kShapes before the first three tests see it.
struct MapShape {
    const char* name;
    // A pointer rather than a copy, because the tests compare maps by address, both to spot a map
    // listed twice and to pick out the two maps with defaults.
    const CEnumXmlTag* map;
    std::size_t count;
    // First and last follow the order of the table, not the order of the values: the pie size map
    // starts at 64 and ends at 0. A map with a single pair has the same pair in both fields.
    EnumTagPair first;
    EnumTagPair last;
};

// Expected size and first and last pairs of every map, in declaration order.
const MapShape kShapes[] = {
    {"CBooleanOutputTypeEnumTagMap", &CBooleanOutputTypeEnumTagMap, 5, {0, u"TrueOrFalse"}, {4, u"OneOrZero"}},
    {"CChartTypeEnumTagMap", &CChartTypeEnumTagMap, 4, {0, u"Group"}, {3, u"OLAP"}},
    {"CChartStyleTypeEnumTagMap", &CChartStyleTypeEnumTagMap, 13, {0, u"Bar"}, {100, u"Unknown"}},
    {"CChartColorEnumTagMap", &CChartColorEnumTagMap, 2, {0, u"Color"}, {1, u"BW"}},
    {"CLegendPositionEnumTagMap", &CLegendPositionEnumTagMap, 5, {0, u"UpperRight"}, {4, u"Left"}},
    {"CBarSizeEnumTagMap", &CBarSizeEnumTagMap, 5, {0, u"Min"}, {4, u"Max"}},
    {"CPieSizeEnumTagMap", &CPieSizeEnumTagMap, 5, {64, u"Min"}, {0, u"Max"}},
    {"CSliceDetachmentEnumTagMap", &CSliceDetachmentEnumTagMap, 3, {0, u"NoDetachment"}, {2, u"LargestSlice"}},
    {"CMarkerSizeEnumTagMap", &CMarkerSizeEnumTagMap, 5, {0, u"Small"}, {4, u"Large"}},
    {"CFieldKindEnumTagMap", &CFieldKindEnumTagMap, 7, {1, u"DatabaseField"}, {7, u"RunningTotalField"}},
    {"CMarkerShapeEnumTagMap", &CMarkerShapeEnumTagMap, 4, {1, u"Rectangle"}, {8, u"Triangle"}},
    {"CGridTypeEnumTagMap", &CGridTypeEnumTagMap, 4, {0, u"None"}, {3, u"Both"}},
    {"CNumberFormatEnumTagMap", &CNumberFormatEnumTagMap, 8, {0, u"NoDecimal"}, {7, u"PercentTwoDecimal"}},
    {"CDivisionMethodEnumTagMap", &CDivisionMethodEnumTagMap, 2, {0, u"Automatic"}, {1, u"Manual"}},
    {"CChartDataPointEnumTagMap", &CChartDataPointEnumTagMap, 3, {0, u"None"}, {2, u"ShowValue"}},
    {"CViewingAngleEnumTagMap", &CViewingAngleEnumTagMap, 16, {1, u"Standard"}, {16, u"MaxView"}},
    {"CLegendLayoutEnumTagMap", &CLegendLayoutEnumTagMap, 4, {-1, u"Invalid"}, {2, u"Custom"}},
    {"CYearFormatEnumTagMap", &CYearFormatEnumTagMap, 3, {0, u"ShortYear"}, {2, u"NoYear"}},
    {"CMonthFormatEnumTagMap", &CMonthFormatEnumTagMap, 5, {0, u"NumericMonth"}, {4, u"NoMonth"}},
    {"CDayFormatEnumTagMap", &CDayFormatEnumTagMap, 3, {0, u"NumericDay"}, {2, u"NoDay"}},
    {"CDateTimeOrderEnumTagMap", &CDateTimeOrderEnumTagMap, 4, {0, u"DateThenTime"}, {3, u"TimeOnly"}},
    {"CTimeBaseTypeEnumTagMap", &CTimeBaseTypeEnumTagMap, 2, {0, u"12Hour"}, {1, u"24Hour"}},
    {"CAMPMTypeEnumTagMap", &CAMPMTypeEnumTagMap, 2, {0, u"Before"}, {1, u"After"}},
    {"CHourTypeEnumTagMap", &CHourTypeEnumTagMap, 3, {0, u"NumericHour"}, {2, u"NoHour"}},
    {"CMinuteTypeEnumTagMap", &CMinuteTypeEnumTagMap, 3, {0, u"NumericMinute"}, {2, u"NoMinute"}},
    {"CSecondTypeEnumTagMap", &CSecondTypeEnumTagMap, 3, {0, u"NumericSecond"}, {2, u"NoSecond"}},
    {"CLineStyleEnumTagMap", &CLineStyleEnumTagMap, 5, {0, u"NoLine"}, {4, u"Dotted"}},
    {"CAlignmentEnumTagMap", &CAlignmentEnumTagMap, 5, {0, u"Default"}, {4, u"Justified"}},
    {"CCurrencySymbolTypeEnumTagMap", &CCurrencySymbolTypeEnumTagMap, 3, {0, u"NoSymbol"}, {2, u"FloatingSymbol"}},
    {"CRoundingTypeEnumTagMap", &CRoundingTypeEnumTagMap, 17, {1, u"TenBillionth"}, {17, u"Million"}},
    {"CNegativeTypeEnumTagMap", &CNegativeTypeEnumTagMap, 4, {0, u"NotNegative"}, {3, u"Bracketed"}},
    {"CAreaSectionKindEnumTagMap", &CAreaSectionKindEnumTagMap, 9, {0, u"Invalid"}, {255, u"WholeReport"}},
    {"CReportObjectKindEnumTagMap", &CReportObjectKindEnumTagMap, 13, {0, u"Invalid"}, {12, u"FieldHeading"}},
    {"CConvertDateTimeTypeEnumTagMap", &CConvertDateTimeTypeEnumTagMap, 3, {1, u"ToString"}, {3, u"KeepDateTimeType"}},
    {"CReportDocumentViewEnumTagMap", &CReportDocumentViewEnumTagMap, 4, {1, u"QueryView"}, {4, u"ExcelView"}},
    {"CPictureTypeTagMap", &CPictureTypeTagMap, 2, {0, u"Unknown"}, {1, u"Bitmap"}},
    {"CDateSystemDefaultTypeTagMap", &CDateSystemDefaultTypeTagMap, 3, {0, u"LongDate"}, {2, u"NotUsingDefaults"}},
    {"CDateOrderTagMap", &CDateOrderTagMap, 3, {0, u"YearMonthDay"}, {2, u"MonthDayYear"}},
    {"CDayOfWeekTypeTagMap", &CDayOfWeekTypeTagMap, 3, {0, u"ShortType"}, {2, u"NoType"}},
    {"CDayOfWeekPositionTypeTagMap",
     &CDayOfWeekPositionTypeTagMap,
     2,
     {0, u"LeadingPosition"},
     {1, u"TrailingPosition"}},
    {"CDateEraTypeTagMap", &CDateEraTypeTagMap, 3, {0, u"ShortEra"}, {2, u"NoEra"}},
    {"CDateCalendarTypeTagMap",
     &CDateCalendarTypeTagMap,
     12,
     {1, u"GregorianCalendar"},
     {12, u"GregorianXlitFrenchCalendar"}},
    {"CTextRotationAngleEnumTagMap", &CTextRotationAngleEnumTagMap, 3, {0, u"Rotate0"}, {2, u"Rotate270"}},
    {"CTextFormatEnumTagMap", &CTextFormatEnumTagMap, 3, {0, u"StandardText"}, {2, u"HTMLText"}},
    {"CCurrencyPositionFormatEnumTagMap",
     &CCurrencyPositionFormatEnumTagMap,
     4,
     {0, u"LeadingCurrencyInsideNegative"},
     {3, u"TrailingCurrencyOutsideNegative"}},
    {"CParagraphElementKindEnumTagMap", &CParagraphElementKindEnumTagMap, 4, {0, u"Invalid"}, {3, u"Tab"}},
    {"CBorderFormulaTypeEnumTagMap", &CBorderFormulaTypeEnumTagMap, 9, {0, u"LeftLineStyle"}, {8, u"TightVertical"}},
    {"CObjectFormatFormulaTypeEnumTagMap",
     &CObjectFormatFormulaTypeEnumTagMap,
     8,
     {0, u"EnableSuppress"},
     {7, u"Hyperlink"}},
    {"CCommonFieldFormatFormulaTypeEnumTagMap",
     &CCommonFieldFormatFormulaTypeEnumTagMap,
     2,
     {0, u"SuppressIfDuplicated"},
     {1, u"UseSystemDefault"}},
    {"CBooleanFieldFormatFormulaTypeEnumTagMap",
     &CBooleanFieldFormatFormulaTypeEnumTagMap,
     1,
     {0, u"OutputFormat"},
     {0, u"OutputFormat"}},
    {"CDateTimeFieldFormatFormulaTypeEnumTagMap",
     &CDateTimeFieldFormatFormulaTypeEnumTagMap,
     2,
     {0, u"DateTimeOrder"},
     {1, u"DateTimeSeparator"}},
    {"CDateFieldFormatFormulaTypeEnumTagMap",
     &CDateFieldFormatFormulaTypeEnumTagMap,
     14,
     {0, u"YearFormat"},
     {13, u"DateSuffixSeparator"}},
    {"CTimeFieldFormatFormulaTypeEnumTagMap",
     &CTimeFieldFormatFormulaTypeEnumTagMap,
     9,
     {0, u"TimeBase"},
     {8, u"HourMinuteSeparator"}},
    {"CNumericFieldFormatFormulaTypeEnumTagMap",
     &CNumericFieldFormatFormulaTypeEnumTagMap,
     14,
     {0, u"NDecimalPlaces"},
     {13, u"ZeroValueString"}},
    {"CSectionAreaFormatFormulaTypeEnumTagMap",
     &CSectionAreaFormatFormulaTypeEnumTagMap,
     10,
     {0, u"EnableSuppress"},
     {9, u"EnableHideForDrillDown"}},
    {"CFontColorFormulaTypeEnumTagMap", &CFontColorFormulaTypeEnumTagMap, 6, {0, u"Color"}, {5, u"Underline"}},
    {"CReportStyleEnumTagMap", &CReportStyleEnumTagMap, 12, {255, u"None"}, {256, u"WithChart"}},
    {"CReportExportFormatEnumTagMap", &CReportExportFormatEnumTagMap, 6, {0, u"OmbrelReports"}, {5, u"PDF"}},
    {"CHyperlinkTypeEnumTagMap", &CHyperlinkTypeEnumTagMap, 9, {0, u"Website"}, {8, u"ReportObject"}},
    {"CReadingOrderEnumTagMap", &CReadingOrderEnumTagMap, 2, {0, u"LeftToRight"}, {1, u"RightToLeft"}},
    {"CLineSpacingTypeEnumTagMap", &CLineSpacingTypeEnumTagMap, 2, {1, u"Exact"}, {0, u"Multiple"}},
};

TEST(XmlPersistTagMapTest, EveryMapHasItsPairsInDeclaredOrder)
{
    // Guards against a row being dropped from kShapes, which would otherwise silently shrink the
    // first three tests. The number has to change together with the list. It counts rows only, so
    // it can't tell that a map declared elsewhere has no row here.
    ASSERT_EQ(std::size(kShapes), 61u);
    std::set<const CEnumXmlTag*> maps;
    // Holds the address of each map's first pair. Equal addresses collapse into one entry, so two
    // maps over the same array leave this set smaller than kShapes, even if both maps are distinct
    // objects.
    std::set<const EnumTagPair*> tables;
    for (const MapShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        maps.insert(shape.map);
        const auto pairs = shape.map->pairs();
        tables.insert(pairs.data());
        // An assertion rather than an expectation, because front() and back() below are undefined
        // on an empty range; each count in kShapes is at least 1, so passing means there is a pair
        // to look at. A failure leaves the whole test, so later maps and the two set checks at the
        // end are then not reached.
        ASSERT_EQ(pairs.size(), shape.count);
        EXPECT_EQ(pairs.front().value, shape.first.value);
        EXPECT_EQ(pairs.front().tag, shape.first.tag);
        EXPECT_EQ(pairs.back().value, shape.last.value);
        EXPECT_EQ(pairs.back().tag, shape.last.tag);
    }
    // No map borrows another one's table.
    EXPECT_EQ(maps.size(), std::size(kShapes));
    // Catches a map bound to a neighbour's array, which the size and end pairs alone would miss if
    // the two tables looked alike there.
    EXPECT_EQ(tables.size(), std::size(kShapes));
}

// A map without a default reports -1 as its default value, yet -1 is also a real value in the
// legend layout map, where it means "Invalid". Code that needs to know whether a default exists
// must therefore ask defaultTag(), not compare defaultValue() with -1.
TEST(XmlPersistTagMapTest, OnlyChartStyleAndReportStyleHaveDefaults)
{
    for (const MapShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        if (shape.map == &CChartStyleTypeEnumTagMap) {
            EXPECT_EQ(shape.map->defaultValue(), 100);
            EXPECT_EQ(shape.map->defaultTag(), std::optional<std::u16string_view>(u"Unknown"));
        } else if (shape.map == &CReportStyleEnumTagMap) {
            // The default isn't tied to a position in the table: here it is the first pair, while
            // for the chart styles it is the last.
            EXPECT_EQ(shape.map->defaultValue(), 255);
            EXPECT_EQ(shape.map->defaultTag(), std::optional<std::u16string_view>(u"None"));
        } else {
            EXPECT_EQ(shape.map->defaultValue(), -1);
            EXPECT_FALSE(shape.map->defaultTag().has_value());
        }
    }
}

// Every pair of every map is found both ways and survives the writer's text.
TEST(XmlPersistTagMapTest, EveryPairRoundTrips)
{
    for (const MapShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        // This holds only while values and tags are both unique within a map. If two values shared
        // a tag, the higher one would be written as that tag and read back as the lower one.
        for (const EnumTagPair& pair : shape.map->pairs()) {
            EXPECT_EQ(shape.map->tagOf(pair.value), std::optional<std::u16string_view>(pair.tag));
            // 12345 is a fallback chosen to stand out: in a map without a default, a tag that
            // isn't found returns it and fails the comparison. In the two maps with a default, a
            // miss returns the default value instead, so the default's own pair would pass here
            // even if its tag were not matched.
            EXPECT_EQ(shape.map->valueOf(pair.tag, 12345), pair.value);
            EXPECT_EQ(writeEnumTag(*shape.map, pair.value), std::u16string(pair.tag));
            EXPECT_EQ(readEnumTag(*shape.map, pair.tag, 12345), pair.value);
        }
    }
}

TEST(XmlPersistTagMapTest, TagOfValue)
{
    struct Row {
        const CEnumXmlTag& map;
        std::int32_t value;
        // Empty means that the map has neither a tag for the value nor a default tag to offer in
        // its place.
        std::optional<std::u16string_view> tag;
    };
    // The same number can end in different ways: -1 is a named value in the legend layout map,
    // falls to "Unknown" in the chart style map and gives nothing in the export format map. The
    // 256 row also shows that values keep their full width, since cut to eight bits it would
    // become 0, which is "Standard".
    const Row rows[] = {
        {CPieSizeEnumTagMap, 64, u"Min"},
        {CPieSizeEnumTagMap, 0, u"Max"},
        {CPieSizeEnumTagMap, 1, std::nullopt},
        {CLineSpacingTypeEnumTagMap, 1, u"Exact"},
        {CLineSpacingTypeEnumTagMap, 0, u"Multiple"},
        {CLegendLayoutEnumTagMap, -1, u"Invalid"},
        {CTimeBaseTypeEnumTagMap, 0, u"12Hour"},
        {CChartStyleTypeEnumTagMap, 5, u"3DRiser"},
        {CChartStyleTypeEnumTagMap, 11, u"Unknown"},  // the default tag
        {CChartStyleTypeEnumTagMap, -1, u"Unknown"},
        {CReportStyleEnumTagMap, 256, u"WithChart"},
        {CReportStyleEnumTagMap, 10, u"None"},
        {CReportExportFormatEnumTagMap, 5, u"PDF"},
        {CReportExportFormatEnumTagMap, 7, std::nullopt},
        {CReportExportFormatEnumTagMap, -1, std::nullopt},
        {CAreaSectionKindEnumTagMap, 6, std::nullopt},
        {CAreaSectionKindEnumTagMap, 255, u"WholeReport"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.map.tagOf(row.value), row.tag);
    }
}

// Shows the order of precedence when reading a tag: a match wins, then the map's default value,
// and the caller's fallback counts only in a map without a default. So "bar" gives 100 for chart
// styles, not 99.
TEST(XmlPersistTagMapTest, ValueOfTag)
{
    struct Row {
        const CEnumXmlTag& map;
        std::u16string_view tag;
        // Mostly 99, which differs from every value expected of a successful match. The -7 row
        // shows that a miss returns the caller's own number and not some fixed one.
        std::int32_t fallback;
        std::int32_t value;
    };
    // Matching takes the whole text as it stands, so a trailing space or a change of case is a
    // miss. An empty text and a null view behave alike.
    const Row rows[] = {
        {CPieSizeEnumTagMap, u"Min", 99, 64},
        {CPieSizeEnumTagMap, u"Large", 99, 16},
        {CPieSizeEnumTagMap, u"Max", 99, 0},
        {CLineSpacingTypeEnumTagMap, u"Multiple", 99, 0},
        {CLegendLayoutEnumTagMap, u"Invalid", 99, -1},
        {CTimeBaseTypeEnumTagMap, u"24Hour", 99, 1},
        {CReportExportFormatEnumTagMap, u"PDF", 99, 5},
        {CReportExportFormatEnumTagMap, u"pdf", 99, 99},  // tags are case-sensitive
        {CReportExportFormatEnumTagMap, u"PDF ", 99, 99},
        {CReportExportFormatEnumTagMap, u"", 99, 99},
        {CReportExportFormatEnumTagMap, std::u16string_view{}, -7, -7},  // a null text
        {CReportExportFormatEnumTagMap, u"5", 99, 99},                   // numbers are only the writer's business
        {CChartStyleTypeEnumTagMap, u"Bar", 99, 0},
        {CChartStyleTypeEnumTagMap, u"bar", 99, 100},  // the default value, whatever the fallback
        {CChartStyleTypeEnumTagMap, std::u16string_view{}, 99, 100},
        {CChartStyleTypeEnumTagMap, u"Unknown", 99, 100},
        {CReportStyleEnumTagMap, u"none", 99, 255},
        {CReportStyleEnumTagMap, u"Standard", 99, 0},
        {CReportStyleEnumTagMap, u"WithChart", 99, 256},
    };
    for (const Row& row : rows) {
        // The view is copied into a string so that the trace can print it; a null view becomes an
        // empty string, so those two cases look the same in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::u16string(row.tag)));
        EXPECT_EQ(row.map.valueOf(row.tag, row.fallback), row.value);
    }
}

// Tags are searched in value order, not declaration order: should two values share a tag, the
// lower one is read. The shipped tables hold no such pair, so a table of its own shows it.
TEST(XmlPersistTagMapTest, SharedTagReadsAsLowestValue)
{
    // The table is static because a constexpr object may hold a pointer only to something with
    // static storage. Its values are deliberately out of order, so that declaration order and
    // value order give different answers.
    static constexpr EnumTagPair pairs[] = {{9, u"Same"}, {-4, u"Same"}, {2, u"Same"}, {3, u"Other"}};
    constexpr CEnumXmlTag map{pairs};
    // In value order the candidates are -4, 2 and 9, so -4 is met first; a search in declaration
    // order would return 9.
    EXPECT_EQ(map.valueOf(u"Same", 99), -4);
    EXPECT_EQ(readEnumTag(map, u"Same", 99), -4);
    // The other direction stays exact: each value finds its own pair, whether or not the tag is
    // shared. Only reading loses the difference, as 2 is written "Same" and comes back as -4.
    EXPECT_EQ(map.tagOf(2), std::optional<std::u16string_view>(u"Same"));
}

// What the XML writer stores for a value: tags where the map has one, else the default tag, else
// the decimal number (so export formats the map does not name survive a reload).
TEST(XmlPersistTagMapTest, WrittenText)
{
    struct Row {
        const CEnumXmlTag& map;
        std::int32_t value;
        std::u16string_view text;
    };
    // The export format rows show that the writer goes by the absence of a default tag: -1 is
    // stored as "-1" although it equals that map's defaultValue(). The smallest 32-bit value is
    // here because its negation does not fit in 32 bits, which breaks a conversion that flips the
    // sign first. Where a default tag exists the number is lost: chart style 11 is stored as
    // "Unknown" and reads back as 100.
    const Row rows[] = {
        {CReportExportFormatEnumTagMap, 5, u"PDF"},
        {CReportExportFormatEnumTagMap, 0, u"OmbrelReports"},
        {CReportExportFormatEnumTagMap, 6, u"6"},
        {CReportExportFormatEnumTagMap, 7, u"7"},
        {CReportExportFormatEnumTagMap, 8, u"8"},
        {CReportExportFormatEnumTagMap, -1, u"-1"},
        {CAreaSectionKindEnumTagMap, std::numeric_limits<std::int32_t>::min(), u"-2147483648"},
        {CPieSizeEnumTagMap, 16, u"Large"},
        {CChartStyleTypeEnumTagMap, 11, u"Unknown"},
        {CReportStyleEnumTagMap, 300, u"None"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(writeEnumTag(row.map, row.value), std::u16string(row.text));
    }
}

// Tags are tried before numbers, which is why "12Hour" gives 0 while "12" gives the number 12.
// Numbers are tried only in a map without a default tag; with one, any text that isn't a tag gives
// the default value and the fallback goes unused.
TEST(XmlPersistTagMapTest, ReadText)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Row {
        const CEnumXmlTag& map;
        std::u16string_view text;
        std::int32_t fallback;
        std::int32_t value;
    };
    // A number is an optional single minus followed by ASCII digits up to the end of the text,
    // with no plus sign, spaces or trailing characters. One past the maximum, 2147483648, is
    // refused and gives the fallback; it must not wrap round to -2147483648.
    const Row rows[] = {
        {CReportExportFormatEnumTagMap, u"PDF", 99, 5},
        {CReportExportFormatEnumTagMap, u"pdf", 99, 99},
        {CReportExportFormatEnumTagMap, u"7", 99, 7},
        {CReportExportFormatEnumTagMap, u"-1", 99, -1},
        {CReportExportFormatEnumTagMap, u"2147483647", 99, kMax},
        {CReportExportFormatEnumTagMap, u"-2147483648", 99, kMin},
        {CReportExportFormatEnumTagMap, u"2147483648", 99, 99},  // beyond 32 bits
        {CReportExportFormatEnumTagMap, u"99999999999", 99, 99},
        {CReportExportFormatEnumTagMap, u"", 99, 99},
        {CReportExportFormatEnumTagMap, std::u16string_view{}, 99, 99},
        {CReportExportFormatEnumTagMap, u"-", 99, 99},
        {CReportExportFormatEnumTagMap, u"+7", 99, 99},
        {CReportExportFormatEnumTagMap, u" 7", 99, 99},
        {CReportExportFormatEnumTagMap, u"7 ", 99, 99},
        {CReportExportFormatEnumTagMap, u"7x", 99, 99},
        {CReportExportFormatEnumTagMap, u"--7", 99, 99},
        {CReportExportFormatEnumTagMap, u"\u0667", 99, 99},  // an Arabic-Indic seven
        {CAreaSectionKindEnumTagMap, u"WholeReport", 99, 255},
        {CAreaSectionKindEnumTagMap, u"6", 99, 6},
        {CTimeBaseTypeEnumTagMap, u"12Hour", 99, 0},  // a tag that starts with digits is a tag
        {CTimeBaseTypeEnumTagMap, u"12", 99, 12},
        {CChartStyleTypeEnumTagMap, u"3DRiser", 99, 5},
        {CChartStyleTypeEnumTagMap, u"7", 99, 100},  // a map with a default tag takes no numbers
        {CChartStyleTypeEnumTagMap, u"", 99, 100},
        {CReportStyleEnumTagMap, u"Shade", 99, 7},
        {CReportStyleEnumTagMap, u"3", 99, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(row.text)));
        EXPECT_EQ(readEnumTag(row.map, row.text, row.fallback), row.value);
    }
}

// Values a map does not name, in a map without a default tag, come back from their own text.
TEST(XmlPersistTagMapTest, UnnamedValuesSurviveWriteAndRead)
{
    // The braced list needs a single element type, so this relies on std::int32_t being int, the
    // type of the plain literals. The fallback used below, 99, must stay out of the list, or a
    // failed read of that value would pass unnoticed.
    for (const std::int32_t value : {6, 7, 8, -1, 1000, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(value);
        // For 1000 the writer finds no tag and no default and stores "1000", which the reader,
        // finding no such tag, parses back to 1000. The export format map suits this because it
        // has no default; the chart style map would turn each unnamed value into 100.
        const std::u16string text = writeEnumTag(CReportExportFormatEnumTagMap, value);
        EXPECT_EQ(readEnumTag(CReportExportFormatEnumTagMap, text, 99), value);
    }
}

}  // namespace
