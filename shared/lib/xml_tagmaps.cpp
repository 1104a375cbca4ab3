// xml_tagmaps: the tables of the enum-to-tag maps and the lookups over them. The pairs of each
// table stand in the order the maps were first written down; lookups by tag still go in value
// order, so the order here only matters to whoever reads the file.
#include "shared/lib/xml_tagmaps.h"

#include <algorithm>
#include <charconv>

namespace _xml_util {
namespace {

// Every table is checked when it is compiled: a repeated value or tag, or an empty tag, would make
// a lookup depend on the order of the pairs.
template <std::size_t N>
consteval bool isWellFormed(const EnumTagPair (&pairs)[N])
{
    // Compares each pair with the ones after it. The function is consteval, so this quadratic pass
    // runs only while compiling and adds nothing to a lookup at run time.
    for (std::size_t i = 0; i < N; ++i) {
        // The empty-tag test stands in the outer loop so that the last pair gets it too; for that
        // pair the inner loop has nothing left to visit.
        if (pairs[i].tag.empty()) {
            return false;
        }
        // Starting at i + 1 meets every couple once and keeps a pair from being compared with
        // itself, which would reject every table.
        for (std::size_t j = i + 1; j < N; ++j) {
            // A repeat of either half is enough to fail. Tags are compared exactly, so two that
            // differ only in letter case count as different here, as they do in findValue.
            if (pairs[i].value == pairs[j].value || pairs[i].tag == pairs[j].tag) {
                return false;
            }
        }
    }
    return true;
}

// The tag is the text that gets written out, so changing one cuts off text already stored under
// the old name: readEnumTag would no longer match it and would end at the map's default or the
// caller's fallback. Changing a number instead makes the same stored text read as another value.
constexpr EnumTagPair BooleanOutputTypeTags[] = {
    {0, u"TrueOrFalse"}, {1, u"TOrF"}, {2, u"YesOrNo"}, {3, u"YOrN"}, {4, u"OneOrZero"},
};
// The check covers just the table named here, so each new table needs an assertion of its own.
static_assert(isWellFormed(BooleanOutputTypeTags));

constexpr EnumTagPair ChartTypeTags[] = {
    {0, u"Group"},
    {1, u"Detail"},
    {2, u"CrossTab"},
    {3, u"OLAP"},
};
static_assert(isWellFormed(ChartTypeTags));

// The numbers jump from 10 to 50 and then to 100. Lookups compare the value member and never use a
// number as an index, so gaps are harmless. "Unknown" is also the default of the map built on this
// table and has to stay in step with it.
constexpr EnumTagPair ChartStyleTypeTags[] = {
    {0, u"Bar"},      {1, u"Line"},         {2, u"Area"},      {3, u"Pie"},   {4, u"Doughnut"},
    {5, u"3DRiser"},  {6, u"3DSurface"},    {7, u"XYScatter"}, {8, u"Radar"}, {9, u"Bubble"},
    {10, u"Stocked"}, {50, u"UserDefined"}, {100, u"Unknown"},
};
static_assert(isWellFormed(ChartStyleTypeTags));

constexpr EnumTagPair ChartColorTags[] = {
    {0, u"Color"},
    {1, u"BW"},
};
static_assert(isWellFormed(ChartColorTags));

constexpr EnumTagPair LegendPositionTags[] = {
    {0, u"UpperRight"}, {1, u"BottomCenter"}, {2, u"TopCenter"}, {3, u"Right"}, {4, u"Left"},
};
static_assert(isWellFormed(LegendPositionTags));

constexpr EnumTagPair BarSizeTags[] = {
    {0, u"Min"}, {1, u"Small"}, {2, u"Average"}, {3, u"Large"}, {4, u"Max"},
};
static_assert(isWellFormed(BarSizeTags));

// The numbers fall as the size grows: "Min" is 64 and "Max" is 0, the opposite direction to the
// bar sizes, where "Min" is 0 and "Max" is 4. The two tables share their tags but not their
// values.
constexpr EnumTagPair PieSizeTags[] = {
    {64, u"Min"}, {48, u"Small"}, {32, u"Average"}, {16, u"Large"}, {0, u"Max"},
};
static_assert(isWellFormed(PieSizeTags));

constexpr EnumTagPair SliceDetachmentTags[] = {
    {0, u"NoDetachment"},
    {1, u"SmallestSlice"},
    {2, u"LargestSlice"},
};
static_assert(isWellFormed(SliceDetachmentTags));

constexpr EnumTagPair MarkerSizeTags[] = {
    {0, u"Small"}, {1, u"MediumSmall"}, {2, u"Medium"}, {3, u"MediumLarge"}, {4, u"Large"},
};
static_assert(isWellFormed(MarkerSizeTags));

// Numbering starts at 1, so a zero-initialised value has no tag. writeEnumTag then writes it as
// "0", and readEnumTag turns that back into 0 through parseDecimal.
constexpr EnumTagPair FieldKindTags[] = {
    {1, u"DatabaseField"}, {2, u"FormulaField"},   {3, u"ParameterField"},    {4, u"SpecialField"},
    {5, u"SummaryField"},  {6, u"GroupNameField"}, {7, u"RunningTotalField"},
};
static_assert(isWellFormed(FieldKindTags));

// Only 1, 4, 5 and 8 have tags. A value between them, such as 2, is written as the digits "2" and
// still survives a round trip.
constexpr EnumTagPair MarkerShapeTags[] = {
    {1, u"Rectangle"},
    {4, u"Circle"},
    {5, u"Diamond"},
    {8, u"Triangle"},
};
static_assert(isWellFormed(MarkerShapeTags));

constexpr EnumTagPair GridTypeTags[] = {
    {0, u"None"},
    {1, u"Minor"},
    {2, u"Major"},
    {3, u"Both"},
};
static_assert(isWellFormed(GridTypeTags));

constexpr EnumTagPair NumberFormatTags[] = {
    {0, u"NoDecimal"},          {1, u"OneDecimal"},       {2, u"TwoDecimal"},        {3, u"CurrencyNoDecimal"},
    {4, u"CurrencyTwoDecimal"}, {5, u"PercentNoDecimal"}, {6, u"PercentOneDecimal"}, {7, u"PercentTwoDecimal"},
};
static_assert(isWellFormed(NumberFormatTags));

constexpr EnumTagPair DivisionMethodTags[] = {
    {0, u"Automatic"},
    {1, u"Manual"},
};
static_assert(isWellFormed(DivisionMethodTags));

constexpr EnumTagPair ChartDataPointTags[] = {
    {0, u"None"},
    {1, u"ShowLabel"},
    {2, u"ShowValue"},
};
static_assert(isWellFormed(ChartDataPointTags));

constexpr EnumTagPair ViewingAngleTags[] = {
    {1, u"Standard"},         {2, u"TallView"},          {3, u"TopView"},           {4, u"DistortedView"},
    {5, u"ShortView"},        {6, u"GroupEyeView"},      {7, u"GroupEmphasisView"}, {8, u"FewSeriesView"},
    {9, u"FewGroupsView"},    {10, u"DistortedStdView"}, {11, u"ThickGroupsView"},  {12, u"ShorterView"},
    {13, u"ThickSeriesView"}, {14, u"ThickStdView"},     {15, u"BirdsEyeView"},     {16, u"MaxView"},
};
static_assert(isWellFormed(ViewingAngleTags));

// A tagged value can be negative, so code handling these numbers must keep them signed.
constexpr EnumTagPair LegendLayoutTags[] = {
    {-1, u"Invalid"},
    {0, u"Percentage"},
    {1, u"Amount"},
    {2, u"Custom"},
};
static_assert(isWellFormed(LegendLayoutTags));

constexpr EnumTagPair YearFormatTags[] = {
    {0, u"ShortYear"},
    {1, u"LongYear"},
    {2, u"NoYear"},
};
static_assert(isWellFormed(YearFormatTags));

constexpr EnumTagPair MonthFormatTags[] = {
    {0, u"NumericMonth"}, {1, u"LeadingZeroNumericMonth"}, {2, u"ShortMonth"}, {3, u"LongMonth"}, {4, u"NoMonth"},
};
static_assert(isWellFormed(MonthFormatTags));

constexpr EnumTagPair DayFormatTags[] = {
    {0, u"NumericDay"},
    {1, u"LeadingZeroNumericDay"},
    {2, u"NoDay"},
};
static_assert(isWellFormed(DayFormatTags));

constexpr EnumTagPair DateTimeOrderTags[] = {
    {0, u"DateThenTime"},
    {1, u"TimeThenDate"},
    {2, u"DateOnly"},
    {3, u"TimeOnly"},
};
static_assert(isWellFormed(DateTimeOrderTags));

// These tags begin with digits, but they are matched as whole text. "24Hour" gives 1, whereas a
// bare "24" matches no tag and is read as the number 24.
constexpr EnumTagPair TimeBaseTypeTags[] = {
    {0, u"12Hour"},
    {1, u"24Hour"},
};
static_assert(isWellFormed(TimeBaseTypeTags));

constexpr EnumTagPair AMPMTypeTags[] = {
    {0, u"Before"},
    {1, u"After"},
};
static_assert(isWellFormed(AMPMTypeTags));

// Here, as for minutes and seconds, 1 is the form without a leading zero. In the month and day
// tables 1 is the form with one, so the numbers can't be carried over from one group to the other.
constexpr EnumTagPair HourTypeTags[] = {
    {0, u"NumericHour"},
    {1, u"NoLeadingZeroNumericHour"},
    {2, u"NoHour"},
};
static_assert(isWellFormed(HourTypeTags));

constexpr EnumTagPair MinuteTypeTags[] = {
    {0, u"NumericMinute"},
    {1, u"NoLeadingZeroNumericMinute"},
    {2, u"NoMinute"},
};
static_assert(isWellFormed(MinuteTypeTags));

constexpr EnumTagPair SecondTypeTags[] = {
    {0, u"NumericSecond"},
    {1, u"NoLeadingZeroNumericSecond"},
    {2, u"NoSecond"},
};
static_assert(isWellFormed(SecondTypeTags));

constexpr EnumTagPair LineStyleTags[] = {
    {0, u"NoLine"}, {1, u"Single"}, {2, u"Double"}, {3, u"Dashed"}, {4, u"Dotted"},
};
static_assert(isWellFormed(LineStyleTags));

constexpr EnumTagPair AlignmentTags[] = {
    {0, u"Default"}, {1, u"Left"}, {2, u"HorizontalCenter"}, {3, u"Right"}, {4, u"Justified"},
};
static_assert(isWellFormed(AlignmentTags));

constexpr EnumTagPair CurrencySymbolTypeTags[] = {
    {0, u"NoSymbol"},
    {1, u"FixedSymbol"},
    {2, u"FloatingSymbol"},
};
static_assert(isWellFormed(CurrencySymbolTypeTags));

// Each step is a factor of ten, with "Unit" at 11, so the power of ten is the value minus 11: 1
// gives -10 (a ten-billionth), 9 gives -2 (a hundredth) and 17 gives 6 (a million). A new entry in
// the middle would break that relation.
constexpr EnumTagPair RoundingTypeTags[] = {
    {1, u"TenBillionth"},     {2, u"Billionth"},  {3, u"HundredMillionth"},
    {4, u"TenMillionth"},     {5, u"Millionth"},  {6, u"HundredThousandth"},
    {7, u"TenThousandth"},    {8, u"Thousandth"}, {9, u"Hundredth"},
    {10, u"Tenth"},           {11, u"Unit"},      {12, u"Ten"},
    {13, u"Hundred"},         {14, u"Thousand"},  {15, u"TenThousand"},
    {16, u"HundredThousand"}, {17, u"Million"},
};
static_assert(isWellFormed(RoundingTypeTags));

constexpr EnumTagPair NegativeTypeTags[] = {
    {0, u"NotNegative"},
    {1, u"LeadingMinus"},
    {2, u"TrailingMinus"},
    {3, u"Bracketed"},
};
static_assert(isWellFormed(NegativeTypeTags));

// There is no entry for 6, so that value is written as digits. Tags are unique only within one
// table: "Detail" is 4 here but 1 among the chart types, so text must be read with the same map
// that wrote it.
constexpr EnumTagPair AreaSectionKindTags[] = {
    {0, u"Invalid"},     {1, u"ReportHeader"}, {2, u"PageHeader"},   {3, u"GroupHeader"},   {4, u"Detail"},
    {5, u"GroupFooter"}, {7, u"PageFooter"},   {8, u"ReportFooter"}, {255, u"WholeReport"},
};
static_assert(isWellFormed(AreaSectionKindTags));

constexpr EnumTagPair ReportObjectKindTags[] = {
    {0, u"Invalid"},   {1, u"Field"},     {2, u"Text"},          {3, u"Line"},     {4, u"Box"},
    {5, u"Subreport"}, {6, u"Picture"},   {7, u"Chart"},         {8, u"Crosstab"}, {9, u"BlobField"},
    {10, u"Map"},      {11, u"OlapGrid"}, {12, u"FieldHeading"},
};
static_assert(isWellFormed(ReportObjectKindTags));

constexpr EnumTagPair ConvertDateTimeTypeTags[] = {
    {1, u"ToString"},
    {2, u"ToDate"},
    {3, u"KeepDateTimeType"},
};
static_assert(isWellFormed(ConvertDateTimeTypeTags));

constexpr EnumTagPair ReportDocumentViewTags[] = {
    {1, u"QueryView"},
    {2, u"ReportView"},
    {3, u"CubeView"},
    {4, u"ExcelView"},
};
static_assert(isWellFormed(ReportDocumentViewTags));

constexpr EnumTagPair PictureTypeTags[] = {
    {0, u"Unknown"},
    {1, u"Bitmap"},
};
static_assert(isWellFormed(PictureTypeTags));

constexpr EnumTagPair DateSystemDefaultTypeTags[] = {
    {0, u"LongDate"},
    {1, u"ShortDate"},
    {2, u"NotUsingDefaults"},
};
static_assert(isWellFormed(DateSystemDefaultTypeTags));

constexpr EnumTagPair DateOrderTags[] = {
    {0, u"YearMonthDay"},
    {1, u"DayMonthYear"},
    {2, u"MonthDayYear"},
};
static_assert(isWellFormed(DateOrderTags));

constexpr EnumTagPair DayOfWeekTypeTags[] = {
    {0, u"ShortType"},
    {1, u"LongType"},
    {2, u"NoType"},
};
static_assert(isWellFormed(DayOfWeekTypeTags));

constexpr EnumTagPair DayOfWeekPositionTypeTags[] = {
    {0, u"LeadingPosition"},
    {1, u"TrailingPosition"},
};
static_assert(isWellFormed(DayOfWeekPositionTypeTags));

constexpr EnumTagPair DateEraTypeTags[] = {
    {0, u"ShortEra"},
    {1, u"LongEra"},
    {2, u"NoEra"},
};
static_assert(isWellFormed(DateEraTypeTags));

constexpr EnumTagPair DateCalendarTypeTags[] = {
    {1, u"GregorianCalendar"},
    {2, u"GregorianUSCalendar"},
    {3, u"JapaneseCalendar"},
    {4, u"TaiwaneseCalendar"},
    {5, u"KoreanCalendar"},
    {6, u"HijriCalendar"},
    {7, u"ThaiCalendar"},
    {8, u"HebrewCalendar"},
    {9, u"GregorianMEFrenchCalendar"},
    {10, u"GregorianArabicCalendar"},
    {11, u"GregorianXlitEnglishCalendar"},
    {12, u"GregorianXlitFrenchCalendar"},
};
static_assert(isWellFormed(DateCalendarTypeTags));

// The values are plain codes, not degrees or quarter turns: 2 stands for "Rotate270", and no entry
// covers a half turn.
constexpr EnumTagPair TextRotationAngleTags[] = {
    {0, u"Rotate0"},
    {1, u"Rotate90"},
    {2, u"Rotate270"},
};
static_assert(isWellFormed(TextRotationAngleTags));

constexpr EnumTagPair TextFormatTags[] = {
    {0, u"StandardText"},
    {1, u"RTFText"},
    {2, u"HTMLText"},
};
static_assert(isWellFormed(TextFormatTags));

constexpr EnumTagPair CurrencyPositionFormatTags[] = {
    {0, u"LeadingCurrencyInsideNegative"},
    {1, u"LeadingCurrencyOutsideNegative"},
    {2, u"TrailingCurrencyInsideNegative"},
    {3, u"TrailingCurrencyOutsideNegative"},
};
static_assert(isWellFormed(CurrencyPositionFormatTags));

constexpr EnumTagPair ParagraphElementKindTags[] = {
    {0, u"Invalid"},
    {1, u"Field"},
    {2, u"Text"},
    {3, u"Tab"},
};
static_assert(isWellFormed(ParagraphElementKindTags));

constexpr EnumTagPair BorderFormulaTypeTags[] = {
    {0, u"LeftLineStyle"},   {1, u"RightLineStyle"},  {2, u"TopLineStyle"},
    {3, u"BottomLineStyle"}, {4, u"HasDropShadow"},   {5, u"BackgroundColor"},
    {6, u"BorderColor"},     {7, u"TightHorizontal"}, {8, u"TightVertical"},
};
static_assert(isWellFormed(BorderFormulaTypeTags));

constexpr EnumTagPair ObjectFormatFormulaTypeTags[] = {
    {0, u"EnableSuppress"},
    {1, u"EnableKeepTogether"},
    {2, u"EnableCloseAtPageBreak"},
    {3, u"HorizontalAlignment"},
    {4, u"EnableCanGrow"},
    {5, u"ToolTipText"},
    {6, u"Rotation"},
    {7, u"Hyperlink"},
};
static_assert(isWellFormed(ObjectFormatFormulaTypeTags));

constexpr EnumTagPair CommonFieldFormatFormulaTypeTags[] = {
    {0, u"SuppressIfDuplicated"},
    {1, u"UseSystemDefault"},
};
static_assert(isWellFormed(CommonFieldFormatFormulaTypeTags));

// With a single entry, every value other than 0 goes through the number form.
constexpr EnumTagPair BooleanFieldFormatFormulaTypeTags[] = {
    {0, u"OutputFormat"},
};
static_assert(isWellFormed(BooleanFieldFormatFormulaTypeTags));

constexpr EnumTagPair DateTimeFieldFormatFormulaTypeTags[] = {
    {0, u"DateTimeOrder"},
    {1, u"DateTimeSeparator"},
};
static_assert(isWellFormed(DateTimeFieldFormatFormulaTypeTags));

constexpr EnumTagPair DateFieldFormatFormulaTypeTags[] = {
    {0, u"YearFormat"},
    {1, u"MonthFormat"},
    {2, u"DayFormat"},
    {3, u"SystemDefaultType"},
    {4, u"DateOrder"},
    {5, u"DayOfWeekType"},
    {6, u"DayOfWeekSeparator"},
    {7, u"DayOfWeekPosition"},
    {8, u"DateFirstSeparator"},
    {9, u"DateSecondSeparator"},
    {10, u"EraType"},
    {11, u"CalendarType"},
    {12, u"DatePrefixSeparator"},
    {13, u"DateSuffixSeparator"},
};
static_assert(isWellFormed(DateFieldFormatFormulaTypeTags));

constexpr EnumTagPair TimeFieldFormatFormulaTypeTags[] = {
    {0, u"TimeBase"},
    {1, u"AMPMFormat"},
    {2, u"HourFormat"},
    {3, u"MinuteFormat"},
    {4, u"SecondFormat"},
    {5, u"PMString"},
    {6, u"AMString"},
    {7, u"MinuteSecondSeparator"},
    {8, u"HourMinuteSeparator"},
};
static_assert(isWellFormed(TimeFieldFormatFormulaTypeTags));

constexpr EnumTagPair NumericFieldFormatFormulaTypeTags[] = {
    {0, u"NDecimalPlaces"},
    {1, u"RoundingFormat"},
    {2, u"EnableUseLeadZero"},
    {3, u"NegativeFormat"},
    {4, u"CurrencySymbolFormat"},
    {5, u"EnableSuppressIfZero"},
    {6, u"ThousandsSeparator"},
    {7, u"ThousandSymbol"},
    {8, u"DecimalSymbol"},
    {9, u"CurrencySymbol"},
    {10, u"OneCurrencySymbolPerPage"},
    {11, u"CurrencyPosition"},
    {12, u"DisplayReverseSign"},
    {13, u"ZeroValueString"},
};
static_assert(isWellFormed(NumericFieldFormatFormulaTypeTags));

// "EnableSuppress" and "EnableKeepTogether" also occur in the object format table, where
// "EnableKeepTogether" is 1 instead of 4. Reading with the wrong map would therefore succeed
// quietly with another meaning.
constexpr EnumTagPair SectionAreaFormatFormulaTypeTags[] = {
    {0, u"EnableSuppress"},
    {1, u"EnablePrintAtBottomOfPage"},
    {2, u"EnableNewPageAfter"},
    {3, u"EnableNewPageBefore"},
    {4, u"EnableKeepTogether"},
    {5, u"EnableSuppressIfBlank"},
    {6, u"EnableResetPageNumberAfter"},
    {7, u"EnableUnderlaySection"},
    {8, u"BackgroundColor"},
    {9, u"EnableHideForDrillDown"},
};
static_assert(isWellFormed(SectionAreaFormatFormulaTypeTags));

constexpr EnumTagPair FontColorFormulaTypeTags[] = {
    {0, u"Color"}, {1, u"Name"}, {2, u"Style"}, {3, u"Size"}, {4, u"Strikeout"}, {5, u"Underline"},
};
static_assert(isWellFormed(FontColorFormulaTypeTags));

// 255 and 256 lie outside the run from 0 to 9, so a value from this table does not always fit in
// one byte. "None" is 255, while 0 is a real style, "Standard"; a zeroed variable therefore does
// not mean "no style".
constexpr EnumTagPair ReportStyleTags[] = {
    {255, u"None"}, {0, u"Standard"},      {1, u"LeadingBreak"},          {2, u"TrailingBreak"},
    {3, u"Table"},  {4, u"DropTable"},     {5, u"ExecutiveLeadingBreak"}, {6, u"ExecutiveTrailingBreak"},
    {7, u"Shade"},  {8, u"RedBlueBorder"}, {9, u"MaroonTealBox"},         {256, u"WithChart"},
};
static_assert(isWellFormed(ReportStyleTags));

constexpr EnumTagPair ReportExportFormatTags[] = {
    {0, u"OmbrelReports"}, {1, u"MSWord"}, {2, u"MSExcel"}, {3, u"RTF"}, {4, u"HTML"}, {5, u"PDF"},
};
static_assert(isWellFormed(ReportExportFormatTags));

// "Html" is spelled differently from the "HTML" of the export formats. Matching is case-sensitive,
// so "HTML" read through this map finds no tag.
constexpr EnumTagPair HyperlinkTypeTags[] = {
    {0, u"Website"},         {1, u"Email"},     {2, u"Html"},      {3, u"OmbrelReport"}, {4, u"WebsiteFieldValue"},
    {5, u"EmailFieldValue"}, {6, u"Undefined"}, {7, u"Drilldown"}, {8, u"ReportObject"},
};
static_assert(isWellFormed(HyperlinkTypeTags));

constexpr EnumTagPair ReadingOrderTags[] = {
    {0, u"LeftToRight"},
    {1, u"RightToLeft"},
};
static_assert(isWellFormed(ReadingOrderTags));

constexpr EnumTagPair LineSpacingTypeTags[] = {
    {1, u"Exact"},
    {0, u"Multiple"},
};
static_assert(isWellFormed(LineSpacingTypeTags));

}  // namespace

// Being constexpr, the maps are ready before any dynamic initialisation runs, so start-up code
// elsewhere can use them. A constant at namespace scope is local to its source file unless an
// earlier declaration makes it extern, so a new map needs its declaration in the header as well.
constexpr CEnumXmlTag CBooleanOutputTypeEnumTagMap{BooleanOutputTypeTags};
constexpr CEnumXmlTag CChartTypeEnumTagMap{ChartTypeTags};
// With a default, unlisted values lose their number: 20 is written as "Unknown" and comes back as
// 100. Unmatched text, even "20", also reads as 100, and the caller's fallback is not used.
constexpr CEnumXmlTag CChartStyleTypeEnumTagMap{ChartStyleTypeTags, 100, u"Unknown"};
constexpr CEnumXmlTag CChartColorEnumTagMap{ChartColorTags};
constexpr CEnumXmlTag CLegendPositionEnumTagMap{LegendPositionTags};
constexpr CEnumXmlTag CBarSizeEnumTagMap{BarSizeTags};
constexpr CEnumXmlTag CPieSizeEnumTagMap{PieSizeTags};
constexpr CEnumXmlTag CSliceDetachmentEnumTagMap{SliceDetachmentTags};
constexpr CEnumXmlTag CMarkerSizeEnumTagMap{MarkerSizeTags};
constexpr CEnumXmlTag CFieldKindEnumTagMap{FieldKindTags};
constexpr CEnumXmlTag CMarkerShapeEnumTagMap{MarkerShapeTags};
constexpr CEnumXmlTag CGridTypeEnumTagMap{GridTypeTags};
constexpr CEnumXmlTag CNumberFormatEnumTagMap{NumberFormatTags};
constexpr CEnumXmlTag CDivisionMethodEnumTagMap{DivisionMethodTags};
constexpr CEnumXmlTag CChartDataPointEnumTagMap{ChartDataPointTags};
constexpr CEnumXmlTag CViewingAngleEnumTagMap{ViewingAngleTags};
constexpr CEnumXmlTag CLegendLayoutEnumTagMap{LegendLayoutTags};
constexpr CEnumXmlTag CYearFormatEnumTagMap{YearFormatTags};
constexpr CEnumXmlTag CMonthFormatEnumTagMap{MonthFormatTags};
constexpr CEnumXmlTag CDayFormatEnumTagMap{DayFormatTags};
constexpr CEnumXmlTag CDateTimeOrderEnumTagMap{DateTimeOrderTags};
constexpr CEnumXmlTag CTimeBaseTypeEnumTagMap{TimeBaseTypeTags};
constexpr CEnumXmlTag CAMPMTypeEnumTagMap{AMPMTypeTags};
constexpr CEnumXmlTag CHourTypeEnumTagMap{HourTypeTags};
constexpr CEnumXmlTag CMinuteTypeEnumTagMap{MinuteTypeTags};
constexpr CEnumXmlTag CSecondTypeEnumTagMap{SecondTypeTags};
constexpr CEnumXmlTag CLineStyleEnumTagMap{LineStyleTags};
constexpr CEnumXmlTag CAlignmentEnumTagMap{AlignmentTags};
constexpr CEnumXmlTag CCurrencySymbolTypeEnumTagMap{CurrencySymbolTypeTags};
constexpr CEnumXmlTag CRoundingTypeEnumTagMap{RoundingTypeTags};
constexpr CEnumXmlTag CNegativeTypeEnumTagMap{NegativeTypeTags};
constexpr CEnumXmlTag CAreaSectionKindEnumTagMap{AreaSectionKindTags};
constexpr CEnumXmlTag CReportObjectKindEnumTagMap{ReportObjectKindTags};
constexpr CEnumXmlTag CConvertDateTimeTypeEnumTagMap{ConvertDateTimeTypeTags};
constexpr CEnumXmlTag CReportDocumentViewEnumTagMap{ReportDocumentViewTags};
constexpr CEnumXmlTag CPictureTypeTagMap{PictureTypeTags};
constexpr CEnumXmlTag CDateSystemDefaultTypeTagMap{DateSystemDefaultTypeTags};
constexpr CEnumXmlTag CDateOrderTagMap{DateOrderTags};
constexpr CEnumXmlTag CDayOfWeekTypeTagMap{DayOfWeekTypeTags};
constexpr CEnumXmlTag CDayOfWeekPositionTypeTagMap{DayOfWeekPositionTypeTags};
constexpr CEnumXmlTag CDateEraTypeTagMap{DateEraTypeTags};
constexpr CEnumXmlTag CDateCalendarTypeTagMap{DateCalendarTypeTags};
constexpr CEnumXmlTag CTextRotationAngleEnumTagMap{TextRotationAngleTags};
constexpr CEnumXmlTag CTextFormatEnumTagMap{TextFormatTags};
constexpr CEnumXmlTag CCurrencyPositionFormatEnumTagMap{CurrencyPositionFormatTags};
constexpr CEnumXmlTag CParagraphElementKindEnumTagMap{ParagraphElementKindTags};
constexpr CEnumXmlTag CBorderFormulaTypeEnumTagMap{BorderFormulaTypeTags};
constexpr CEnumXmlTag CObjectFormatFormulaTypeEnumTagMap{ObjectFormatFormulaTypeTags};
constexpr CEnumXmlTag CCommonFieldFormatFormulaTypeEnumTagMap{CommonFieldFormatFormulaTypeTags};
constexpr CEnumXmlTag CBooleanFieldFormatFormulaTypeEnumTagMap{BooleanFieldFormatFormulaTypeTags};
constexpr CEnumXmlTag CDateTimeFieldFormatFormulaTypeEnumTagMap{DateTimeFieldFormatFormulaTypeTags};
constexpr CEnumXmlTag CDateFieldFormatFormulaTypeEnumTagMap{DateFieldFormatFormulaTypeTags};
constexpr CEnumXmlTag CTimeFieldFormatFormulaTypeEnumTagMap{TimeFieldFormatFormulaTypeTags};
constexpr CEnumXmlTag CNumericFieldFormatFormulaTypeEnumTagMap{NumericFieldFormatFormulaTypeTags};
constexpr CEnumXmlTag CSectionAreaFormatFormulaTypeEnumTagMap{SectionAreaFormatFormulaTypeTags};
constexpr CEnumXmlTag CFontColorFormulaTypeEnumTagMap{FontColorFormulaTypeTags};
// The default is one of the table's own pairs, so what is written for an unlisted style can be
// read back: 10 becomes "None", which gives 255.
constexpr CEnumXmlTag CReportStyleEnumTagMap{ReportStyleTags, 255, u"None"};
constexpr CEnumXmlTag CReportExportFormatEnumTagMap{ReportExportFormatTags};
constexpr CEnumXmlTag CHyperlinkTypeEnumTagMap{HyperlinkTypeTags};
constexpr CEnumXmlTag CReadingOrderEnumTagMap{ReadingOrderTags};
constexpr CEnumXmlTag CLineSpacingTypeEnumTagMap{LineSpacingTypeTags};

// Gives the value's own tag, else the map's default tag, and an empty result only when the map has
// no default. The caller can't tell a default from a real match. For the maps in this file the
// view refers to string literals, so it stays valid for the whole run.
std::optional<std::u16string_view> CEnumXmlTag::tagOf(std::int32_t value) const noexcept
{
    // The projection compares just the number of each pair. Since values are unique within a
    // table, the first hit is the only one.
    const auto found = std::ranges::find(pairs_, value, &EnumTagPair::value);
    if (found != pairs_.end()) {
        return found->tag;
    }
    return defaultTag_;
}

// Never applies the default: an empty result means the text is not a tag of this table. valueOf
// and readEnumTag rely on that to choose their own next step.
std::optional<std::int32_t> CEnumXmlTag::findValue(std::u16string_view tag) const noexcept
{
    // Tags are searched in value order; the tables are small, so the lowest matching value is
    // taken in one pass instead of keeping a second, sorted copy of every table.
    std::optional<std::int32_t> match;
    for (const EnumTagPair& pair : pairs_) {
        // Testing !match first keeps the empty optional from being dereferenced. The tables here
        // have no repeated tags, so at most one pair gets through; the comparison settles the
        // result should a map ever hold duplicates.
        if (pair.tag == tag && (!match || pair.value < *match)) {
            match = pair.value;
        }
    }
    // Empty text always ends up here without a match for these tables, because isWellFormed
    // refuses empty tags.
    return match;
}

// Tries the tag, then the map's default, then the caller's fallback. Digits are not read as a
// number, which is the difference from readEnumTag: for the marker shapes, "2" with a fallback of
// 1 gives 1 here and 2 there.
std::int32_t CEnumXmlTag::valueOf(std::u16string_view tag, std::int32_t fallback) const noexcept
{
    // The condition tests whether a value is present, not whether it is nonzero, so a tag that
    // stands for 0 is still returned.
    if (const auto value = findValue(tag)) {
        return *value;
    }
    // A map with a default ignores the fallback completely: unknown text in the report style map
    // gives 255 whatever the caller passes.
    return defaultTag_ ? defaultValue_ : fallback;
}

namespace {

// An optional '-' and at least one ASCII digit, within 32 bits: the form writeEnumTag produces.
// Nothing else (spaces, '+', other digits) is taken, so no stray word reads as a number.
std::optional<std::int32_t> parseDecimal(std::u16string_view text) noexcept
{
    // One sign and ten digits. No room is kept for a terminator, because from_chars works on a
    // pointer range.
    char narrow[11];  // "-2147483648" is the longest
    // This must come before the copy, as it is what keeps narrow[i] inside the buffer. It limits
    // characters, not magnitude, so a number padded with zeros to twelve characters is refused
    // even if its value is small.
    if (text.empty() || text.size() > sizeof narrow) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A minus counts only in the first place, so "1-2" is refused at its second character.
        const bool sign = i == 0 && c == u'-';
        if (!sign && (c < u'0' || c > u'9')) {
            return std::nullopt;
        }
        // The test above leaves only '-' and ASCII digits, so the narrowing cast can't lose
        // anything.
        narrow[i] = static_cast<char>(c);
    }
    std::int32_t value = 0;
    const char* const last = narrow + text.size();
    // from_chars ignores the locale and reports overflow instead of wrapping: "2147483647" is
    // accepted, while "2147483648" comes back as an error. Leading zeros are fine, so "007" gives
    // 7.
    const auto [end, error] = std::from_chars(narrow, last, value);
    if (error != std::errc{} || end != last) {
        return std::nullopt;  // a lone '-', or beyond 32 bits
    }
    return value;
}

}  // namespace

// Always produces text. The digits are reached only for a map without a default tag, and they keep
// an unlisted value intact for readEnumTag: grid type 9 becomes "9" and reads back as 9.
std::u16string writeEnumTag(const CEnumXmlTag& map, std::int32_t value)
{
    if (const auto tag = map.tagOf(value)) {
        return std::u16string(*tag);
    }
    const std::string digits = std::to_string(value);
    // The digits and the minus are ASCII, so widening them one by one gives the right UTF-16 text.
    return std::u16string(digits.begin(), digits.end());
}

// The counterpart of writeEnumTag. It tries the tag, the map's default, a decimal number and the
// fallback, in that order, and reports no failure, so a caller that must notice bad text needs a
// fallback it can recognise.
std::int32_t readEnumTag(const CEnumXmlTag& map, std::u16string_view text, std::int32_t fallback) noexcept
{
    // Tags go before numbers. No tag in these tables is purely a number, so the two forms can't
    // collide; a tag such as "12" would hide the number 12.
    if (const auto value = map.findValue(text)) {
        return *value;
    }
    // This has to precede the number form to agree with writeEnumTag, which never writes digits
    // for a map with a default. In the report style map, "5" therefore gives 255, not 5.
    if (map.defaultTag()) {
        return map.defaultValue();
    }
    // A parsed number is returned without being checked against the table, so the result may be a
    // value that has no tag. The fallback is used only for text that is neither a tag nor a 32-bit
    // decimal.
    return parseDecimal(text).value_or(fallback);
}

}  // namespace _xml_util
