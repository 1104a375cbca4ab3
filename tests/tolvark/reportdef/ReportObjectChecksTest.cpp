// The checks a report object, section or element property passes before a layout change: a row
// per failing rule (code and message), a valid object of each kind passing and named, the
// section named like an object elsewhere, crops and heights near the top of the 32-bit range,
// and the copy a format property is replaced by.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/res_module.h"
#include "shared/lib/res_util.h"
#include "shared/res/ResStringTable.h"
#include "tests/tolvark/reportdef/ReportLayoutSupport.h"

namespace {

using namespace reportlayouttest;

// Value kinds, used both as the ValueKind of data fields and as the ValueType of field objects.
// The rows below also write 7 and 11 as plain literals in tableField calls, meaning these same
// kinds; the 11 given to named() is an object kind instead.
constexpr LONG wholeNumberKind = 7;
constexpr LONG textKind = 11;
constexpr LONG blobKind = 14;

// Fixture holding a small report and its data, with helpers that build loose objects to check
// against them. The members are public because the row lambdas reach them through a
// ReportObjectChecks&, which a test class derived from the fixture could not do with protected
// members.
class ReportObjectChecks : public ReportLayoutFixture {
public:
    void SetUp() override
    {
        // GoogleTest calls just the overriding SetUp, so the base fixture's set-up has to be run
        // by hand before its helpers are used.
        ReportLayoutFixture::SetUp();
        // The name Amount1 is already taken by this object, which is why a new field object on
        // {T.Amount} is expected to be named Amount2. Heading rows also refer to this object by
        // name.
        amount_ =
            reportObjectOf<sa::IPQXFieldObject>(CLSID_FieldObject, u"Amount1", sa::reportObjectField, u"{T.Amount}");
        // Title is not of the form Text plus a number, so it uses up no number and the first
        // unnamed text still becomes Text1.
        title_ = textObject(u"Title");
        // RH, D and RF are the section names the clash rows run into, in other letter cases. Both
        // objects sit in the report header, so a clash found while adding to the detail shows that
        // names are compared over the whole report and not within one section.
        reportHeader_ =
            sectionOf(u"RH", sa::areaReportHeader,
                      {face<sa::IPQXReportObject>(amount_.get()), face<sa::IPQXReportObject>(title_.get())});
        detail_ = sectionOf(u"D", sa::areaDetail);
        reportFooter_ = sectionOf(u"RF", sa::areaReportFooter);
        detailArea_ = areaOf(u"Detail", sa::areaDetail, {detail_});
        // The areas are named too, and share one set of names with sections and objects: adding an
        // object called DETAIL fails on the area Detail.
        holdReport({areaOf(u"ReportHeader", sa::areaReportHeader, {reportHeader_}), detailArea_,
                    areaOf(u"ReportFooter", sa::areaReportFooter, {reportFooter_})});
        // The fields the report can show, reached as {T.ID}, {T.Name} and so on. Names such as
        // Nothing and Other are left out on purpose, since rows use them as sources that cannot be
        // found; adding a field with such a name would break those rows.
        holdData({{u"ID", wholeNumberKind}, {u"Name", textKind}, {u"Amount", wholeNumberKind}, {u"Pic", blobKind}});
    }

    // ---- Objects a client makes ----

    ComPtr<sa::IPQXTextObject> textObject(std::u16string_view name, LONG fontSize = 100000, LONG tabStop = 0)
    {
        // Builds a text with one paragraph, one tab stop and one element, so that the tab stop and
        // font size rules each have a value to look at. The defaults satisfy both rules; a caller
        // spoils one argument to fail one rule.
        const auto text = reportObjectOf<sa::IPQXTextObject>(CLSID_TextObject, name, sa::reportObjectText);
        ComPtr<sa::IPQXParagraphs> paragraphs;
        EXPECT_EQ(text->get_Paragraphs(paragraphs.put()), S_OK);
        const auto paragraph = make<sa::IPQXParagraph>(CLSID_Paragraph);
        ComPtr<sa::IPQXTabStops> tabStops;
        EXPECT_EQ(paragraph->get_TabStops(tabStops.put()), S_OK);
        const auto stop = make<sa::IPQXTabStop>(CLSID_TabStop);
        EXPECT_EQ(stop->put_Position(tabStop), S_OK);
        EXPECT_EQ(tabStops->Add(stop.get()), S_OK);
        const auto element = make<sa::IPQXParagraphElement>(CLSID_TextElement);
        // CY is a fixed-point type scaled by 10,000, so the default 100000 stands for a size of 10
        // and the row passing 0 gives a font of no size.
        EXPECT_EQ(element->put_FontSize(CY{fontSize}), S_OK);
        addElement(paragraph.get(), element.get());
        EXPECT_EQ(paragraphs->Add(paragraph.get()), S_OK);
        return text;
    }
    // Appends to whatever the paragraph already holds; textShowing relies on this to put its field
    // element after the plain one.
    static void addElement(sa::IPQXParagraph* paragraph, sa::IPQXParagraphElement* element)
    {
        ComPtr<sa::IPQXParagraphElements> elements;
        EXPECT_EQ(paragraph->get_Elements(elements.put()), S_OK);
        EXPECT_EQ(elements->Add(element), S_OK);
    }
    // A text whose one element shows dataSource.
    ComPtr<sa::IPQXTextObject> textShowing(std::u16string_view dataSource)
    {
        // Starts from textObject, so the paragraph already has a plain text element and the field
        // element becomes its second one. The plain element has a valid font size and leaves the
        // data source as the one thing a row can get wrong.
        const auto text = textObject(u"");
        ComPtr<sa::IPQXParagraphs> paragraphs;
        EXPECT_EQ(text->get_Paragraphs(paragraphs.put()), S_OK);
        ComPtr<sa::IPQXParagraph> paragraph;
        // The new element is added through the paragraph read back from the collection, so this
        // helper counts on get_Item handing out the paragraph the text holds.
        EXPECT_EQ(paragraphs->get_Item(0, paragraph.put()), S_OK);
        const auto element = make<sa::IPQXFieldElement>(CLSID_FieldElement);
        // The field element needs a font size of its own; without a valid one the font rule
        // (17071) could hide the data source rule (17066) the rows are after.
        EXPECT_EQ(element->put_FontSize(CY{100000}), S_OK);
        EXPECT_EQ(element->put_DataSource(ComBstr(dataSource).get()), S_OK);
        addElement(paragraph.get(), face<sa::IPQXParagraphElement>(element.get()).get());
        return text;
    }
    // Makes a line or a box, depending on kind. EndSectionName says in which section it ends and
    // EndY how far down that section; an empty or unknown end section is itself a failing case
    // (17063).
    ComPtr<sa::IPQXDrawingObject> drawing(LONG kind, std::u16string_view endSection, LONG top = 0, LONG endY = 0)
    {
        const auto made = reportObjectOf<sa::IPQXDrawingObject>(CLSID_DrawingObject, u"", kind);
        EXPECT_EQ(made->put_EndSectionName(ComBstr(endSection).get()), S_OK);
        EXPECT_EQ(made->put_Top(top), S_OK);
        EXPECT_EQ(made->put_EndY(endY), S_OK);
        return made;
    }
    // The rows fix the crop rule from both sides: at least 10 of the width must be left. Width 11
    // cropped by 1 leaves 10 and passes, 11 cropped by 1 and 1 leaves 9 and fails, and 1000
    // cropped by 495 twice leaves 10 and passes.
    ComPtr<sa::IPQXPictureObject> picture(LONG width, LONG cropLeft, LONG cropRight, bool withData = true)
    {
        const auto made = reportObjectOf<sa::IPQXPictureObject>(CLSID_PictureObject, u"", sa::reportObjectPicture);
        EXPECT_EQ(made->put_Width(width), S_OK);
        if (withData) {
            // A newly made byte array, with nothing put into it here, is enough to count as
            // picture data; the rule (17111) is about having no array at all.
            EXPECT_EQ(made->put_PictureData(make<IPQXByteArray>(CLSID_ByteArray).get()), S_OK);
        }
        ComPtr<sa::IPQXPictureFormat> format;
        EXPECT_EQ(made->get_PictureFormat(format.put()), S_OK);
        // Crops can be close to INT_MAX. Two of INT_MAX - 16 add up to 4294967262, which as a
        // 32-bit number is -34 and would look like a tiny crop, so the check has to add them in a
        // wider type to raise 17079.
        EXPECT_EQ(format->put_CropLeft(cropLeft), S_OK);
        EXPECT_EQ(format->put_CropRight(cropRight), S_OK);
        return made;
    }
    // The value type has to agree with the kind of the field named by dataSource. With the default
    // whole number, {T.Amount} passes while {T.Name}, a text, fails with 17067.
    ComPtr<sa::IPQXFieldObject> fieldObject(std::u16string_view dataSource, LONG valueType = wholeNumberKind)
    {
        const auto made =
            reportObjectOf<sa::IPQXFieldObject>(CLSID_FieldObject, u"", sa::reportObjectField, dataSource);
        EXPECT_EQ(made->put_ValueType(valueType), S_OK);
        return made;
    }
    // Serves both the row with eleven places, which is refused, and the test of how rounding is
    // adjusted. The source and value type are valid, so the number format alone decides the
    // outcome.
    ComPtr<sa::IPQXFieldObject> fieldWithDecimals(LONG places, LONG rounding)
    {
        const auto made = fieldObject(u"{T.Amount}");
        ComPtr<sa::IPQXObjectFormat> format;
        EXPECT_EQ(made->get_Format(format.put()), S_OK);
        const auto number = make<sa::IPQXNumberFormat>(CLSID_NumberFormat);
        EXPECT_EQ(number->put_DecimalPlaces(places), S_OK);
        EXPECT_EQ(number->put_Rounding(rounding), S_OK);
        EXPECT_EQ(format->put_NumberFormat(number.get()), S_OK);
        return made;
    }
    // A heading points to its field object by name, not by pointer, so the name can be empty,
    // unknown, or that of an object that is no field; the rows cover these as 17060, 17060 and
    // 17080.
    ComPtr<sa::IPQXFieldHeadingObject> heading(std::u16string_view fieldObjectName)
    {
        const auto made =
            reportObjectOf<sa::IPQXFieldHeadingObject>(CLSID_FieldHeadingObject, u"", sa::reportObjectFieldHeading);
        EXPECT_EQ(made->put_FieldObjectName(ComBstr(fieldObjectName).get()), S_OK);
        return made;
    }
    // Makes a new field rather than fetching the one the data holds. A chart over it passes when
    // its name and table match a held field, so the check goes by content and not by object
    // identity.
    ComPtr<sa::IPQXField> tableField(std::u16string_view name, LONG valueKind)
    {
        const auto field = make<sa::IPQXDatabaseField>(CLSID_DatabaseField);
        EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
        EXPECT_EQ(field->put_ValueKind(valueKind), S_OK);
        EXPECT_EQ(field->put_TableAlias(ComBstr(u"T").get()), S_OK);
        return face<sa::IPQXField>(field.get());
    }
    // A chart over these condition and data fields.
    ComPtr<sa::IPQXChartObject> chart(const std::vector<ComPtr<sa::IPQXField>>& conditions,
                                      const std::vector<ComPtr<sa::IPQXField>>& data, bool ownSummaries = true)
    {
        const auto made = reportObjectOf<sa::IPQXChartObject>(CLSID_ChartObject, u"", sa::reportObjectChart);
        ComPtr<sa::IPQXChartDefinition> definition;
        EXPECT_EQ(made->get_ChartDefinition(definition.put()), S_OK);
        // False makes a group chart, one that may be divided only by a field the report is grouped
        // on and that draws only summaries listed in the data definition. True lets the chart
        // carry summaries of its own.
        EXPECT_EQ(definition->put_HasOwnSummaries(ownSummaries ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(definition->get_ConditionFields(fields.put()), S_OK);
        for (const auto& field : conditions) {
            EXPECT_EQ(fields->Add(field.get()), S_OK);
        }
        // The same pointer now refers to the data fields; the loop above has to be finished with
        // the condition fields before this call.
        EXPECT_EQ(definition->get_DataFields(fields.put()), S_OK);
        for (const auto& field : data) {
            EXPECT_EQ(fields->Add(field.get()), S_OK);
        }
        return made;
    }
    // The summarized field is given as a whole number whatever its name, so a row with an unknown
    // name fails on the lookup. Of the operation numbers tried here, 0 and 19 are accepted and 20
    // is refused with 16978.
    ComPtr<sa::IPQXField> summaryOf(std::u16string_view summarized, LONG operation)
    {
        const auto summary = make<sa::IPQXSummaryField>(CLSID_SummaryField);
        EXPECT_EQ(summary->put_SummarizedField(tableField(summarized, wholeNumberKind).get()), S_OK);
        EXPECT_EQ(summary->put_Operation(operation), S_OK);
        return face<sa::IPQXField>(summary.get());
    }

    // Takes a pointer to any of the object interfaces and passes it on as the general one. It asks
    // for the check alone and does not itself put the object into the section, though a passing
    // check may still write to the object, such as its name or rounding.
    template <typename I>
    void checkAdded(sa::IPQXSection* section, const ComPtr<I>& object)
    {
        core().CheckAddedReportObject(section, face<sa::IPQXReportObject>(object.get()).get(), 0);
    }

    // These references keep the report's parts alive for the whole test, so tests can hand out raw
    // pointers from get().
    ComPtr<sa::IPQXFieldObject> amount_;
    ComPtr<sa::IPQXTextObject> title_;
    ComPtr<sa::IPQXSection> reportHeader_, detail_, reportFooter_;
    ComPtr<sa::IPQXArea> detailArea_;
};

// One failing case. The object is made inside check, when the row runs, and against the fixture
// passed in, so the table itself holds no COM objects.
struct FailingObject {
    const char* what;
    std::function<void(ReportObjectChecks&)> check;
    HRESULT hr;
    UINT messageId;
};

TEST_F(ReportObjectChecks, EachFailingRuleRaisesItsCodeAndMessage)
{
    using namespace tolvark;
    using T = ReportObjectChecks;
    // An object with nothing but a name and a kind. With kind 5 it would fail as a subreport
    // (17115) in any case, so the rows expecting 17059, 17108 or 17071 from it also prove that
    // names and positions are checked before the kind.
    const auto named = [](std::u16string_view name, LONG kind) {
        return reportObjectOf(CLSID_ReportObject, name, kind);
    };
    // Changes the object it is given and returns it, so a row can wrap a new text in place. The
    // rows use type 6 with a text and type 5 without one, and both end in 17122.
    const auto withHyperlink = [](const ComPtr<sa::IPQXReportObject>& object, LONG type, std::u16string_view text) {
        const auto link = make<sa::IPQXHyperlink>(CLSID_Hyperlink);
        EXPECT_EQ(link->put_HyperlinkType(type), S_OK);
        EXPECT_EQ(link->put_HyperlinkText(ComBstr(text).get()), S_OK);
        EXPECT_EQ(object->put_Hyperlink(link.get()), S_OK);
        return object;
    };
    // Many of these objects break more than one rule, and the expected message is that of the rule
    // checked first. Moving a rule in the code under test can therefore change the outcome of a
    // row that seems to have nothing to do with it.
    const FailingObject rows[] = {
        {"name of a section", [&](T& t) { t.checkAdded(t.detail_.get(), named(u"rh", 5)); }, qxErrInvalidReportObject,
         17059},
        {"name of an area", [&](T& t) { t.checkAdded(t.detail_.get(), named(u"DETAIL", 5)); }, qxErrInvalidReportObject,
         17059},
        {"name not an identifier", [&](T& t) { t.checkAdded(t.detail_.get(), named(u"9x", 5)); },
         qxErrInvalidReportObjectName, 17108},
        {"negative width before the kind",
         [&](T& t) {
             // This box also lacks an end section, which alone would raise 17063. Expecting 17071
             // pins down that the negative width is found before the rules for drawings are looked
             // at.
             const auto box = t.drawing(sa::reportObjectBox, u"");
             box->put_Width(-1);
             t.checkAdded(t.detail_.get(), box);
         },
         qxErrInvalidReportObject, 17071},
        {"negative top",
         [&](T& t) {
             const auto object = named(u"", 5);
             object->put_Top(-5);
             t.checkAdded(t.detail_.get(), object);
         },
         qxErrInvalidReportObject, 17071},
        {"bookmark without object name",
         [&](T& t) {
             const auto object = face<sa::IPQXReportObject>(t.textObject(u"").get());
             const auto bookmark = make<sa::IPQXBookmark>(CLSID_Bookmark);
             // Setting a target text makes the bookmark count as used, while its object name is
             // left unset; that combination is what raises 17116.
             bookmark->put_TargetText(ComBstr(u"there").get());
             object->put_Bookmark(bookmark.get());
             t.checkAdded(t.detail_.get(), object);
         },
         qxErrInvalidBookmarkObjectName, 17116},
        {"undefined hyperlink with text",
         [&](T& t) {
             t.checkAdded(t.detail_.get(), withHyperlink(face<sa::IPQXReportObject>(t.textObject(u"").get()), 6, u"x"));
         },
         qxErrInvalidTextObject, 17122},
        {"field-value hyperlink on a text",
         [&](T& t) {
             t.checkAdded(t.detail_.get(), withHyperlink(face<sa::IPQXReportObject>(t.textObject(u"").get()), 5, u""));
         },
         qxErrInvalidTextObject, 17122},
        {"subreport", [&](T& t) { t.checkAdded(t.detail_.get(), named(u"", 5)); }, qxErrInvalidReportObject, 17115},
        {"OLAP grid", [&](T& t) { t.checkAdded(t.detail_.get(), named(u"", 11)); }, qxErrInvalidReportObject, 17115},
        {"line into no section",
         [&](T& t) { t.checkAdded(t.detail_.get(), t.drawing(sa::reportObjectLine, u"Nowhere")); },
         qxErrInvalidReportObject, 17063},
        {"line without end section", [&](T& t) { t.checkAdded(t.detail_.get(), t.drawing(sa::reportObjectLine, u"")); },
         qxErrInvalidReportObject, 17063},
        {"box with negative end",
         [&](T& t) { t.checkAdded(t.detail_.get(), t.drawing(sa::reportObjectBox, u"D", 0, -1)); },
         qxErrInvalidReportObject, 17071},
        {"picture without data", [&](T& t) { t.checkAdded(t.detail_.get(), t.picture(100, 0, 0, false)); },
         qxErrInvalidReportObject, 17111},
        {"crop of a picture 10 wide", [&](T& t) { t.checkAdded(t.detail_.get(), t.picture(10, 1, 0)); },
         qxErrInvalidReportObject, 17079},
        {"two crops of a picture 11 wide", [&](T& t) { t.checkAdded(t.detail_.get(), t.picture(11, 1, 1)); },
         qxErrInvalidReportObject, 17079},
        {"crops whose 32-bit sum wraps",
         [&](T& t) { t.checkAdded(t.detail_.get(), t.picture(INT_MAX, INT_MAX - 16, INT_MAX - 16)); },
         qxErrInvalidReportObject, 17079},
        {"heading of no object", [&](T& t) { t.checkAdded(t.detail_.get(), t.heading(u"Nothing")); },
         qxErrInvalidTextObject, 17060},
        {"heading without object name", [&](T& t) { t.checkAdded(t.detail_.get(), t.heading(u"")); },
         qxErrInvalidTextObject, 17060},
        {"heading of a text", [&](T& t) { t.checkAdded(t.detail_.get(), t.heading(u"title")); }, qxErrInvalidTextObject,
         17080},
        {"text of negative line limit",
         [&](T& t) {
             // The default text is otherwise valid, so the line limit of -1 is the one cause of
             // 17071 here.
             const auto text = t.textObject(u"");
             text->put_MaxNumberOfLines(-1);
             t.checkAdded(t.detail_.get(), text);
         },
         qxErrInvalidTextObject, 17071},
        {"tab stop before the start", [&](T& t) { t.checkAdded(t.detail_.get(), t.textObject(u"", 100000, -1)); },
         qxErrInvalidTextObject, 17071},
        {"font of no size", [&](T& t) { t.checkAdded(t.detail_.get(), t.textObject(u"", 0)); }, qxErrInvalidTextObject,
         17071},
        {"text showing no field", [&](T& t) { t.checkAdded(t.detail_.get(), t.textShowing(u"{T.Nothing}")); },
         qxErrInvalidTextObject, 17066},
        {"text showing the group name of no field",
         [&](T& t) { t.checkAdded(t.detail_.get(), t.textShowing(u"GroupName ({T.Nothing})")); },
         qxErrInvalidTextObject, 17066},
        {"BLOB field without source",
         [&](T& t) {
             // Made through the general interface and without a data source, so the check meets a
             // BLOB field whose source was never set, as opposed to one naming an unknown field in
             // the next row.
             t.checkAdded(t.detail_.get(), reportObjectOf(CLSID_BlobFieldObject, u"", sa::reportObjectBlobField));
         },
         qxErrInvalidFieldObject, 17066},
        {"BLOB field of no field",
         [&](T& t) {
             t.checkAdded(t.detail_.get(), reportObjectOf<sa::IPQXBlobFieldObject>(
                                               CLSID_BlobFieldObject, u"", sa::reportObjectBlobField, u"{T.Nothing}"));
         },
         qxErrInvalidFieldObject, 17066},
        {"BLOB field of a number",
         [&](T& t) {
             // Amount exists but holds whole numbers, so the lookup succeeds and the kind
             // comparison fails: 17067 in place of the 17066 of an unknown field.
             t.checkAdded(t.detail_.get(), reportObjectOf<sa::IPQXBlobFieldObject>(
                                               CLSID_BlobFieldObject, u"", sa::reportObjectBlobField, u"{T.Amount}"));
         },
         qxErrInvalidFieldObject, 17067},
        {"field without source", [&](T& t) { t.checkAdded(t.detail_.get(), t.fieldObject(u"")); },
         qxErrInvalidFieldObject, 17066},
        {"field of no field kind", [&](T& t) { t.checkAdded(t.detail_.get(), t.fieldObject(u"Plain")); },
         qxErrInvalidFieldObject, 17080},
        {"field of no field", [&](T& t) { t.checkAdded(t.detail_.get(), t.fieldObject(u"{T.Nothing}")); },
         qxErrInvalidFieldObject, 17066},
        {"field of another value type", [&](T& t) { t.checkAdded(t.detail_.get(), t.fieldObject(u"{T.Name}")); },
         qxErrInvalidFieldObject, 17067},
        {"eleven decimal places", [&](T& t) { t.checkAdded(t.detail_.get(), t.fieldWithDecimals(11, 0)); },
         qxErrInvalidFieldObject, 17120},
        {"chart in the detail",
         [&](T& t) { t.checkAdded(t.detail_.get(), t.chart({t.tableField(u"ID", 7)}, {t.tableField(u"Amount", 7)})); },
         qxErrInvalidChartObject, 17051},
        {"chart without conditions",
         [&](T& t) { t.checkAdded(t.reportFooter_.get(), t.chart({}, {t.tableField(u"Amount", 7)})); },
         qxErrInvalidChartObject, 17057},
        {"chart on no field",
         [&](T& t) {
             // The data field is valid, so the unknown condition field is to blame. It shares
             // message 17057 with a chart that has no condition field at all.
             t.checkAdded(t.reportFooter_.get(), t.chart({t.tableField(u"Nothing", 7)}, {t.tableField(u"Amount", 7)}));
         },
         qxErrInvalidChartObject, 17057},
        {"group chart on no group's field",
         [&](T& t) {
             // ID is a held field and serves a chart with its own summaries, but the report has no
             // groups here, so a group chart cannot be divided by it.
             t.checkAdded(t.reportFooter_.get(),
                          t.chart({t.tableField(u"ID", 7)}, {t.tableField(u"Amount", 7)}, false));
         },
         qxErrInvalidChartObject, 17057},
        {"chart without data",
         [&](T& t) { t.checkAdded(t.reportFooter_.get(), t.chart({t.tableField(u"ID", 7)}, {})); },
         qxErrInvalidChartObject, 17056},
        {"chart of an unnamed data field",
         [&](T& t) { t.checkAdded(t.reportFooter_.get(), t.chart({t.tableField(u"ID", 7)}, {t.tableField(u"", 7)})); },
         qxErrInvalidChartObject, 17056},
        {"chart of a text",
         [&](T& t) {
             // Name is held but is a text, which cannot be drawn as a value. This row alone in the
             // table expects the general E_POINTER along with a message, where the others expect
             // one of the report error codes.
             t.checkAdded(t.reportFooter_.get(), t.chart({t.tableField(u"ID", 7)}, {t.tableField(u"Name", 11)}));
         },
         E_POINTER, 17054},
        {"chart of a field not held, no summary",
         [&](T& t) {
             // Other has a number kind but is not in the data and is no summary either, so it
             // fails with 17014, apart from both the unnamed field (17056) and the text (17054).
             t.checkAdded(t.reportFooter_.get(), t.chart({t.tableField(u"ID", 7)}, {t.tableField(u"Other", 7)}));
         },
         qxErrInvalidChartObject, 17014},
        {"chart of a summary of no field",
         [&](T& t) {
             // The summary itself is well formed; it is the field it sums up that the data does
             // not hold.
             t.checkAdded(t.reportFooter_.get(), t.chart({t.tableField(u"ID", 7)}, {t.summaryOf(u"Nothing", 0)}));
         },
         qxErrInvalidChartObject, 16959},
        {"chart of a summary of no operation",
         [&](T& t) {
             // Amount is held, so the check gets past the field and stops at operation 20, one
             // above the 19 that the test of valid objects accepts.
             t.checkAdded(t.reportFooter_.get(), t.chart({t.tableField(u"ID", 7)}, {t.summaryOf(u"Amount", 20)}));
         },
         qxErrInvalidChartObject, 16978},
    };
    for (const FailingObject& row : rows) {
        // The object is built inside the lambda as well, just before its check, so objects of
        // later rows do not exist yet when this one is judged.
        expectRule([&] { row.check(*this); }, row.hr, row.messageId, row.what);
    }
}

// Adds the group that the row "group chart on no group's field" lacks. The same chart then passes,
// which shows that the missing group was the reason for 17057 there.
TEST_F(ReportObjectChecks, AGroupChartDrawsOnlyTheDataDefinitionsSummaries)
{
    // Grouped on ID: a group chart may be divided by it.
    const auto byId = make<sa::IPQXGroup>(CLSID_Group);
    // The group's condition field is another new ID field than the one given to the charts, so the
    // two are matched by what they say and not by identity.
    ASSERT_EQ(byId->put_ConditionField(tableField(u"ID", 7).get()), S_OK);
    ComPtr<sa::IPQXDataDefinition> data;
    ASSERT_EQ(core().dataDefController().get_DataDefinition(data.put()), S_OK);
    ComPtr<sa::IPQXGroups> groups;
    ASSERT_EQ(data->get_Groups(groups.put()), S_OK);
    LONG at = -1;
    ASSERT_EQ(groups->Insert(byId.get(), -1, &at), S_OK);
    expectRule(
        [&] { checkAdded(reportFooter_.get(), chart({tableField(u"ID", 7)}, {tableField(u"Amount", 7)}, false)); },
        S_OK, 0, "group chart of a field");
    // Only the data field differs from the passing chart above. The summary of Amount is not
    // listed in the data definition, so it raises 17118; a chart with its own summaries may carry
    // such a summary.
    expectRule(
        [&] { checkAdded(reportFooter_.get(), chart({tableField(u"ID", 7)}, {summaryOf(u"Amount", 0)}, false)); },
        qxErrInvalidChartObject, 17118, "group chart");
}

// Passing objects that come without a name are given one: a stem from the kind or the field, and a
// number. The numbers run on from row to row, so the names expected further down depend on the
// order of the rows.
TEST_F(ReportObjectChecks, AValidObjectOfEachKindPassesAndIsNamed)
{
    struct Row {
        const char* what;
        ComPtr<sa::IPQXReportObject> object;
        // A plain pointer is enough, as the fixture's members keep the sections alive longer than
        // the rows.
        sa::IPQXSection* section;
        std::u16string name;
    };
    // The source is in lower case on purpose. It still finds T.Pic, and the name expected is Pic1,
    // so the name comes from the field as the data spells it and not from the text of the source.
    const auto blob =
        reportObjectOf<sa::IPQXBlobFieldObject>(CLSID_BlobFieldObject, u"", sa::reportObjectBlobField, u"{t.pic}");
    // Text1 to Text4 cover texts and the heading alike, since a heading is numbered among the
    // texts. The heading names AMOUNT1 and the line ends in rf, so these references ignore case as
    // well.
    const Row rows[] = {
        {"field", face<sa::IPQXReportObject>(fieldObject(u"{T.Amount}").get()), detail_.get(), u"Amount2"},
        {"text", face<sa::IPQXReportObject>(textShowing(u"{T.Name}").get()), detail_.get(), u"Text1"},
        {"text of a special field", face<sa::IPQXReportObject>(textShowing(u"pagenumber").get()), detail_.get(),
         u"Text2"},
        {"text of a group name", face<sa::IPQXReportObject>(textShowing(u"GroupName ({T.ID})").get()), detail_.get(),
         u"Text3"},
        {"heading", face<sa::IPQXReportObject>(heading(u"AMOUNT1").get()), detail_.get(), u"Text4"},
        {"line", face<sa::IPQXReportObject>(drawing(sa::reportObjectLine, u"rf").get()), detail_.get(), u"Line1"},
        {"box", face<sa::IPQXReportObject>(drawing(sa::reportObjectBox, u"D").get()), detail_.get(), u"Box1"},
        {"picture", face<sa::IPQXReportObject>(picture(1000, 495, 495).get()), detail_.get(), u"Picture1"},
        {"picture 11 wide cropped once", face<sa::IPQXReportObject>(picture(11, 1, 0).get()), detail_.get(),
         u"Picture2"},
        {"chart", face<sa::IPQXReportObject>(chart({tableField(u"ID", 7)}, {tableField(u"Amount", 7)}).get()),
         reportFooter_.get(), u"Chart1"},
        {"chart of its own summary",
         face<sa::IPQXReportObject>(chart({tableField(u"ID", 7)}, {summaryOf(u"Amount", 19)}).get()),
         reportHeader_.get(), u"Chart2"},
        {"BLOB field", face<sa::IPQXReportObject>(blob.get()), detail_.get(), u"Pic1"},
        {"named", reportObjectOf(CLSID_TextObject, u"Caf\u00E9\u4E2D", sa::reportObjectText), detail_.get(),
         u"Caf\u00E9\u4E2D"},
    };
    for (const Row& row : rows) {
        // Each object is checked against the section of its row; charts go to the report header or
        // footer because the detail refuses them with 17051.
        expectRule([&] { core().CheckAddedReportObject(row.section, row.object.get(), 0); }, S_OK, 0, row.what);
        // An object that brings its own name keeps it unchanged. The last row does so with letters
        // outside ASCII, which the identifier rule must accept while it refuses 9x.
        EXPECT_EQ(elementName(row.object.get()), row.name) << row.what;
    }
}

// A passing check may raise the rounding to a lowest value of 11 less the decimal places, so that
// digits shown are not rounded away. A coarser rounding, which has a higher number, stays as it
// is.
TEST_F(ReportObjectChecks, DecimalPlacesRoundNoFinerThanTheyShow)
{
    struct Row {
        LONG places, rounding, expected;
    };
    // With 2 places the lowest value is 11 - 2 = 9: 5 becomes 9, 9 stays and 12 stays. With 0
    // places it is 11 and with 10 places it is 1, the end of the range, as 11 places are refused
    // with 17120.
    for (const Row& row : {Row{2, 5, 9}, Row{2, 9, 9}, Row{2, 12, 12}, Row{0, 0, 11}, Row{10, 0, 1}}) {
        const auto field = fieldWithDecimals(row.places, row.rounding);
        // The check writes the corrected rounding into the object, so it has to run before the
        // format is read below.
        ASSERT_EQ(raisedRule([&] { checkAdded(detail_.get(), field); }).hr, S_OK) << row.places;
        // The format is fetched from the field again rather than kept from when it was made, so
        // the test sees what the object now carries.
        ComPtr<sa::IPQXObjectFormat> format;
        ComPtr<sa::IPQXNumberFormat> number;
        ASSERT_EQ(field->get_Format(format.put()), S_OK);
        ASSERT_EQ(format->get_NumberFormat(number.put()), S_OK);
        LONG rounding = -1;
        ASSERT_EQ(number->get_Rounding(&rounding), S_OK);
        EXPECT_EQ(rounding, row.expected) << row.places << " places, rounding " << row.rounding;
    }
}

TEST_F(ReportObjectChecks, ASummaryShowsInItsGroupsAreas)
{
    // A summary without group belongs to the report footer or header.
    const auto summary = summaryOf(u"Amount", 0);
    ComPtr<sa::IPQXDataDefinition> data;
    ASSERT_EQ(core().dataDefController().get_DataDefinition(data.put()), S_OK);
    ComPtr<sa::IPQXFields> results;
    ASSERT_EQ(data->get_ResultFields(results.put()), S_OK);
    ASSERT_EQ(results->Add(summary.get()), S_OK);
    // The name is copied into a string because the object FormulaName returns is a temporary, and
    // a view into it would dangle after this statement.
    const std::u16string formulaName(fieldutil::FormulaName(summary.get()).view());
    for (sa::IPQXSection* section : {reportFooter_.get(), reportHeader_.get()}) {
        expectRule([&] { checkAdded(section, fieldObject(formulaName)); }, S_OK, 0, "in the report's areas");
    }
    // The source and value type are the ones that just passed, so the section alone explains
    // 17106: a summary over the whole report has no place in the detail.
    expectRule([&] { checkAdded(detail_.get(), fieldObject(formulaName)); }, qxErrInvalidFieldObject, 17106,
               "in the detail");
}

TEST_F(ReportObjectChecks, ASummaryTheDefinitionDoesNotListIsMadeFromItsText)
{
    // Nothing adds this summary to the result fields, so the check has to build it from the text.
    // It must still obey the same placement rule as a listed one.
    const std::u16string text = u"Sum ({T.Amount})";
    const auto made = core().SummaryFromFormulaName(ComBstr(text).get());
    ASSERT_TRUE(made);
    LONG valueKind = -1;
    ASSERT_EQ(made->get_ValueKind(&valueKind), S_OK);
    // The field object takes its value type from the summary made, since the type rule (17067)
    // applies to summaries made from text too and a fixed kind could stop the check too early.
    const auto shown = fieldObject(text, valueKind);
    expectRule([&] { checkAdded(reportFooter_.get(), shown); }, S_OK, 0, "in the report footer");
    EXPECT_EQ(elementName(shown.get()), u"SumAmount1");  // named after the summary made
    expectRule([&] { checkAdded(detail_.get(), fieldObject(text, valueKind)); }, qxErrInvalidFieldObject, 17106,
               "in the detail");
    // The text has the form of a summary, but the field within it is unknown, so no summary can be
    // made and the source counts as missing (17066).
    expectRule([&] { checkAdded(reportFooter_.get(), fieldObject(u"Sum ({T.Nothing})")); }, qxErrInvalidFieldObject,
               17066, "of no field");
}

// The user's language given a message module of its own for the length of a test, put back after.
class ChecksInIndonesian {
public:
    // Replaces the user's default module and passes the main module back as it was. The saved
    // pointers are already set at this point, because member initializers run before the
    // constructor's body.
    ChecksInIndonesian()
    {
        _res_util::SetResourceModules(previousMain_,
                                      std::make_shared<const _res_util::ResourceModule>(table_, "/nowhere/lib.so"));
    }
    // Runs at the end of the test even when a failed ASSERT returns early, so later tests do not
    // inherit the language. The body runs before the members are destroyed, so table_ still exists
    // while the modules are put back.
    ~ChecksInIndonesian() { _res_util::SetResourceModules(previousMain_, previousDefault_); }
    // A copy would restore the modules a second time, possibly over those set in between.
    ChecksInIndonesian(const ChecksInIndonesian&) = delete;
    ChecksInIndonesian& operator=(const ChecksInIndonesian&) = delete;

private:
    // Holds the one message the test raises, 17059. Its text matches no other source of messages,
    // so finding it in the error proves that this module was asked.
    static constexpr tolvark::resources::ResString strings_[] = {
        {17059, u"Objek laporan, bagian atau area dengan nama ini sudah ada di laporan."}};
    // 0x0421 is the Windows language identifier of Indonesian.
    const tolvark::resources::ResStringTable table_{0x0421, 1, strings_};
    // These two have to be initialized from the modules in force before the constructor replaces
    // them; assigning them after the call would save the replacement and lose the original.
    _res_util::ResourceModulePtr previousMain_ = _res_util::ResourceDLLManager().mainModule();
    _res_util::ResourceModulePtr previousDefault_ =
        _res_util::ResourceDLLManager().GetResourceModule(_res_util::userDefaultLangId);
};

TEST_F(ReportObjectChecks, ARuleSpeaksTheControllersLanguage)
{
    // Has to live until the rule has been raised and its text fetched, so it is a named local and
    // not a temporary.
    const ChecksInIndonesian language;
    // 0x0400 is the Windows identifier for the user's default locale, so the controller is led to
    // the module just replaced.
    ASSERT_EQ(controller_->put_LocaleID(0x0400), S_OK);  // the user's
    // The name clashes with the section RH, which raises 17059, the one message the replaced
    // module can supply.
    const RaisedRule raised =
        raisedRule([&] { checkAdded(detail_.get(), reportObjectOf(CLSID_ReportObject, u"rh", 5)); });
    EXPECT_EQ(raised.hr, qxErrInvalidReportObject);
    EXPECT_EQ(raised.description, u"Objek laporan, bagian atau area dengan nama ini sudah ada di laporan.");
}

// ---- Sections ----

TEST_F(ReportObjectChecks, AnAddedSectionIsNamedWidenedAndCheckedWithItsObjects)
{
    // Neither the section nor its text has a name, so the check has to name both.
    const auto added = sectionOf(u"", sa::areaDetail, {face<sa::IPQXReportObject>(textObject(u"").get())});
    // Much narrower than the report allows, so that the width read below shows the check has set
    // it and not merely left a good value alone.
    ASSERT_EQ(added->put_Width(5), S_OK);
    expectRule([&] { core().CheckAddedSection(detailArea_.get(), added.get(), 0); }, S_OK, 0, "plain");
    EXPECT_EQ(elementName(added.get()), u"DetailSection1");
    LONG width = 0;
    ASSERT_EQ(added->get_Width(&width), S_OK);
    // The width is corrected without an error, unlike the height, which is refused when too small.
    EXPECT_EQ(width, 11520);
    ComPtr<sa::IPQXReportObjects> objects;
    ComPtr<sa::IPQXReportObject> text;
    ASSERT_EQ(added->get_ReportObjects(objects.put()), S_OK);
    ASSERT_EQ(objects->get_Item(0, text.put()), S_OK);
    // Checking a section goes through its objects as well, and they are named by the same rules as
    // objects added one at a time.
    EXPECT_EQ(elementName(text.get()), u"Text1");
}

// A name clash on a section has the same message 17059 as on an object but its own code,
// qxErrObjectAlreadyExists. An error from an object inside the section keeps the object's code and
// message.
TEST_F(ReportObjectChecks, EachFailingSectionRuleRaisesItsCodeAndMessage)
{
    using namespace tolvark;
    struct Row {
        const char* what;
        ComPtr<sa::IPQXSection> section;
        HRESULT hr;
        UINT messageId;
    };
    // The height is set last and is the value under test: it must reach the lowest point any of
    // the objects needs.
    const auto tall = [](LONG height, const std::vector<ComPtr<sa::IPQXReportObject>>& objects) {
        const auto made = sectionOf(u"", sa::areaDetail, objects);
        EXPECT_EQ(made->put_Height(height), S_OK);
        return made;
    };
    // The box ends in section D at 0, so within the section being added just its top counts. With
    // the top at 100 and a section height of 99 it does not fit.
    const auto box = [&](LONG top, LONG height) {
        const auto made = drawing(sa::reportObjectBox, u"D", top, 0);
        EXPECT_EQ(made->put_Height(height), S_OK);
        return face<sa::IPQXReportObject>(made.get());
    };
    // A text needs its top plus its height: 50 and 50 call for 100, so a section of 99 is refused.
    // With INT_MAX - 10 for both, the sum 4294967274 would be -22 in 32 bits and seem to fit, so
    // the check needs a wider sum.
    const auto text = [&](LONG top, LONG height) {
        const auto made = textObject(u"");
        EXPECT_EQ(made->put_Top(top), S_OK);
        EXPECT_EQ(made->put_Height(height), S_OK);
        return face<sa::IPQXReportObject>(made.get());
    };
    // The names differ in case from those in the report, which shows that sections, areas and
    // objects clash without regard to case.
    const Row rows[] = {
        {"named like an object", sectionOf(u"TITLE", sa::areaDetail), qxErrObjectAlreadyExists, 17059},
        {"named like an area", sectionOf(u"reportfooter", sa::areaDetail), qxErrObjectAlreadyExists, 17059},
        {"named like a section", sectionOf(u"rh", sa::areaDetail), qxErrObjectAlreadyExists, 17059},
        {"name not an identifier", sectionOf(u"a b", sa::areaDetail), qxErrInvalidReportSectionName, 17108},
        {"of another kind", sectionOf(u"", sa::areaGroupHeader), qxErrInvalidSection, 17070},
        {"holding a bad object", sectionOf(u"", sa::areaDetail, {reportObjectOf(CLSID_ReportObject, u"", 5)}),
         qxErrInvalidReportObject, 17115},
        {"lower than a text", tall(99, {text(50, 50)}), qxErrInvalidSection, 17082},
        {"lower than an object whose bottom passes 32 bits", tall(INT_MAX, {text(INT_MAX - 10, INT_MAX - 10)}),
         qxErrInvalidSection, 17082},
        {"lower than a box", tall(99, {box(100, 0)}), qxErrInvalidSection, 17082},
    };
    for (const Row& row : rows) {
        expectRule([&] { core().CheckAddedSection(detailArea_.get(), row.section.get(), 0); }, row.hr, row.messageId,
                   row.what);
    }
    // No height at all is taken as it is.
    expectRule([&] { core().CheckAddedSection(detailArea_.get(), tall(0, {text(50, 50)}).get(), 0); }, S_OK, 0,
               "no height");
}

// A section's minimum height takes in the lines and boxes that start in it and those that start
// elsewhere but end in it. For the first kind the top counts, and the end too if it is in the same
// section.
TEST_F(ReportObjectChecks, ASectionNeedsTheEndsOfItsLinesAndOfLinesEndingInIt)
{
    // Starts at 100 and ends at 900 in its own section, so it asks 900 of D.
    const auto down = drawing(sa::reportObjectLine, u"D", 100, 900);
    // Starts in D at 300 and ends elsewhere at 40, so it asks 300 of D, less than the 900 of the
    // other line; its 40 has no bearing on D.
    const auto onward = drawing(sa::reportObjectLine, u"RF", 300, 40);
    // Has no objects of its own, so the 1200 expected for it can come only from the box that
    // starts in From.
    const auto target = sectionOf(u"Target", sa::areaDetail);
    // The box names its end section in lower case and must still be matched to Target. It begins
    // at 0, so From itself needs no height.
    const auto from = sectionOf(u"From", sa::areaDetail,
                                {face<sa::IPQXReportObject>(drawing(sa::reportObjectBox, u"target", 0, 1200).get())});
    // Takes the place of the report made in SetUp, so detail_ and the other members no longer
    // describe the report that core() works on.
    holdReport({areaOf(u"A", sa::areaDetail,
                       {sectionOf(u"D", sa::areaDetail,
                                  {face<sa::IPQXReportObject>(down.get()), face<sa::IPQXReportObject>(onward.get())}),
                        from, target})});
    ComPtr<sa::IPQXAreas> areas;
    ComPtr<sa::IPQXArea> area;
    ComPtr<sa::IPQXSections> sections;
    ComPtr<sa::IPQXSection> d;
    // The section is looked up in the report now held, because the fixture's detail_ has the same
    // name but belongs to the former report.
    ASSERT_EQ(core().reportDefinition()->get_Areas(areas.put()), S_OK);
    ASSERT_EQ(areas->get_Item(0, area.put()), S_OK);
    ASSERT_EQ(area->get_Sections(sections.put()), S_OK);
    ASSERT_EQ(sections->get_Item(0, d.put()), S_OK);
    EXPECT_EQ(core().SectionMinimumHeight(d.get()), 900);  // the line onward counts with its top
    EXPECT_EQ(core().SectionMinimumHeight(target.get()), 1200);
    EXPECT_EQ(core().SectionMinimumHeight(from.get()), 0);
    // The one failing input here: a null section raises E_POINTER without a message number rather
    // than counting as a height of 0.
    expectRule([&] { core().SectionMinimumHeight(nullptr); }, E_POINTER, 0, "no section");
}

// ---- Properties ----

TEST_F(ReportObjectChecks, EachFailingPropertyRuleRaisesItsCodeAndMessage)
{
    using namespace tolvark;
    using platform::com::ComVariant;
    // One property value to check. ofArea picks the area or the section check, and the property
    // names vary in case because they are matched without regard to it.
    struct Row {
        const char* what;
        bool ofArea;
        const char16_t* property;
        ComVariant value;
        HRESULT hr;
        UINT messageId;
    };
    // Reaches from 400 to 500 and is put into the detail itself, so 500 becomes the lowest height
    // the section may be given: 499 fails in the table and 500 passes at the end.
    const auto text = textObject(u"");
    ASSERT_EQ(text->put_Top(400), S_OK);
    ASSERT_EQ(text->put_Height(100), S_OK);
    ComPtr<sa::IPQXReportObjects> objects;
    ASSERT_EQ(detail_->get_ReportObjects(objects.put()), S_OK);
    ASSERT_EQ(objects->Add(face<sa::IPQXReportObject>(text.get()).get()), S_OK);
    // Values of the wrong type or without content end in a general code with message 0, while
    // broken report rules carry a report code and a message number.
    const Row rows[] = {
        {"section named like an object", false, u"Name", ComVariant(u"amount1"), qxErrObjectAlreadyExists, 17059},
        {"section named badly", false, u"name", ComVariant(u"9"), qxErrInvalidReportSectionName, 17108},
        {"section named empty", false, u"Name", ComVariant(u""), E_INVALIDARG, 0},
        {"section lower than its text", false, u"HEIGHT", ComVariant(std::int32_t{499}), qxErrInvalidSection, 17082},
        {"section height of no number", false, u"Height", ComVariant(u"high"), DISP_E_TYPEMISMATCH, 0},
        {"section format of no format", false, u"Format", ComVariant(u"x"), E_INVALIDARG, 0},
        {"no property name", false, u"", ComVariant(u"x"), E_INVALIDARG, 0},
        {"area named like a section", true, u"Name", ComVariant(u"D"), qxErrObjectAlreadyExists, 17059},
        {"area named badly", true, u"Name", ComVariant(u"D-2"), qxErrInvalidReportAreaName, 17108},
        {"area format of a section format", true, u"Format",
         ComVariant(static_cast<IDispatch*>(make<sa::IPQXSectionFormat>(CLSID_SectionFormat).get())), E_INVALIDARG, 0},
    };
    for (const Row& row : rows) {
        platform::com::ComVariant given;
        // The check may replace the value it is given, so each row works on a copy and the table
        // stays as written.
        ASSERT_EQ(given.copyFrom(row.value.get()), S_OK);
        VARIANT raw;
        // detach moves the value out of the wrapper, so from here on raw owns it and has to be
        // cleared by hand.
        given.detach(&raw);
        expectRule(
            [&] {
                if (row.ofArea) {
                    core().CheckAreaProperty(detailArea_.get(), SABstr(row.property), raw);
                } else {
                    core().CheckSectionProperty(detail_.get(), SABstr(row.property), raw);
                }
            },
            row.hr, row.messageId, row.what);
        // Frees whatever raw holds after the check, which need not be what went in.
        VariantClear(&raw);
    }
    // A height its objects allow passes.
    ComVariant height(std::int32_t{500});
    VARIANT raw;
    // An integer holds nothing to free, so this raw value needs no VariantClear after the check.
    height.detach(&raw);
    expectRule([&] { core().CheckSectionProperty(detail_.get(), SABstr(u"Height"), raw); }, S_OK, 0, "height");
}

// Without the copy, a client that goes on changing the format it passed in would change the report
// behind the controller's back.
TEST_F(ReportObjectChecks, AFormatIsReplacedByADeepCopy)
{
    const auto sectionFormat = make<sa::IPQXSectionFormat>(CLSID_SectionFormat);
    // Set to a value the test can recognize, so that a new format with default values would not
    // pass for a copy.
    ASSERT_EQ(sectionFormat->put_EnableSuppress(VARIANT_TRUE), S_OK);
    platform::com::ComVariant value(static_cast<IDispatch*>(sectionFormat.get()));
    VARIANT raw;
    value.detach(&raw);
    // On success raw no longer holds the format passed in but the copy, which is why the test
    // reads the result from the argument.
    ASSERT_EQ(raisedRule([&] { core().CheckSectionProperty(detail_.get(), SABstr(u"format"), raw); }).hr, S_OK);
    ASSERT_EQ(raw.vt, VT_DISPATCH);
    const auto copy = face<sa::IPQXSectionFormat>(raw.pdispVal);
    ASSERT_TRUE(copy);
    // Compares COM identities and not pointers, since one object can hand out different pointers
    // for different interfaces.
    EXPECT_NE(sa_error::test::identityOf(copy.get()), sa_error::test::identityOf(sectionFormat.get()));
    VARIANT_BOOL suppress = VARIANT_FALSE;
    ASSERT_EQ(copy->get_EnableSuppress(&suppress), S_OK);
    EXPECT_EQ(suppress, VARIANT_TRUE);
    // Drops the reference raw holds to the copy; the local copy has a reference of its own.
    VariantClear(&raw);
}

// ---- Changed objects ----

class ReportObjectChecksOnChange : public ReportObjectChecks {
public:
    // Puts one object of each kind to be changed into the detail, next to Amount1 and Title in the
    // header, because a change is accepted only for an object the report really holds.
    void SetUp() override
    {
        ReportObjectChecks::SetUp();
        // this-> is needed: the local variable of the same name is already in scope in its own
        // initializer and hides the helper. The same goes for heading in the next line.
        const auto picture = this->picture(1000, 0, 0);
        const auto heading = this->heading(u"Amount1");
        const auto blob = reportObjectOf<sa::IPQXBlobFieldObject>(CLSID_BlobFieldObject, u"Photo",
                                                                  sa::reportObjectBlobField, u"{T.Pic}");
        const auto other = fieldObject(u"{T.ID}");
        ASSERT_EQ(picture->put_Name(ComBstr(u"Pic").get()), S_OK);
        ASSERT_EQ(heading->put_Name(ComBstr(u"Head").get()), S_OK);
        ASSERT_EQ(other->put_Name(ComBstr(u"Id1").get()), S_OK);
        // Gives Amount1 the kind of its source, so that copies of it pass the value type rule and
        // each row fails for the change it makes and nothing else.
        ASSERT_EQ(amount_->put_ValueType(wholeNumberKind), S_OK);
        ComPtr<sa::IPQXReportObjects> objects;
        ASSERT_EQ(detail_->get_ReportObjects(objects.put()), S_OK);
        for (const auto& object : {face<sa::IPQXReportObject>(picture.get()), face<sa::IPQXReportObject>(heading.get()),
                                   face<sa::IPQXReportObject>(blob.get()), face<sa::IPQXReportObject>(other.get()),
                                   reportObjectOf(CLSID_ReportObject, u"Sub", sa::reportObjectSubreport)}) {
            ASSERT_EQ(objects->Add(object.get()), S_OK);
        }
    }

    // The report's object of that name and a deep copy of it, changed by change.
    struct Change {
        // old is the object in the report and changed the altered copy, in the order
        // CheckModifiedReportObject takes them.
        ComPtr<sa::IPQXReportObject> old, changed;
    };
    template <typename I = sa::IPQXReportObject>
    Change changed(std::u16string_view name, const std::function<void(I&)>& change)
    {
        Change made;
        made.old = core().FindReportObjectByName(SABstr(name));
        // EXPECT and not ASSERT, because a fatal assertion can be used only in functions that
        // return void; the test for null below then prevents a call through an empty pointer.
        EXPECT_TRUE(made.old) << std::string(name.begin(), name.end());
        if (made.old) {
            // The deep copy keeps nested parts such as the picture format apart, so altering the
            // copy's crop does not alter the object in the report.
            EXPECT_EQ(made.old->Clone(VARIANT_TRUE, made.changed.put()), S_OK);
            change(*face<I>(made.changed.get()));
        }
        return made;
    }
    // With flags 1 a field object may be given another data source; with the default 0 that is
    // refused as 17096.
    void checkChange(const Change& change, LONG flags = 0)
    {
        core().CheckModifiedReportObject(change.old.get(), change.changed.get(), flags);
    }
};

TEST_F(ReportObjectChecksOnChange, EachFailingRuleRaisesItsCodeAndMessage)
{
    using namespace tolvark;
    using Object = sa::IPQXReportObject;
    using Field = sa::IPQXFieldObject;
    struct Row {
        const char* what;
        Change change;
        HRESULT hr;
        UINT messageId;
    };
    // Has the name of an object in the report but another kind and content, so finding it by name
    // alone would wrongly accept it.
    const auto ghost = reportObjectOf(CLSID_ReportObject, u"Amount1", sa::reportObjectSubreport);
    // Where a change breaks two rules, the row fixes which is found first. The BLOB field moved to
    // {T.Other}, a field the data does not hold, is refused for the change (17096) and not for the
    // unknown field (17066).
    const Row rows[] = {
        {"an object not in the report", {ghost, ghost}, qxErrReportObjectNotFound, 17060},
        {"another kind", changed<Object>(u"Sub", [](Object& o) { o.put_Kind(sa::reportObjectMap); }),
         qxErrInvalidReportObject, 17061},
        {"no name", changed<Object>(u"Title", [](Object& o) { o.put_Name(nullptr); }), qxErrInvalidReportObjectName,
         16955},
        {"another name", changed<Object>(u"Title", [](Object& o) { o.put_Name(ComBstr(u"Heading").get()); }),
         qxErrInvalidReportObjectName, 17100},
        {"negative left", changed<Object>(u"Title", [](Object& o) { o.put_Left(-1); }), qxErrInvalidReportObject,
         17071},
        {"subreport", changed<Object>(u"Sub", [](Object& o) { o.put_Left(5); }), qxErrInvalidReportObject, 17115},
        {"field of another source",
         changed<Field>(u"Amount1", [](Field& o) { o.put_DataSource(ComBstr(u"{T.ID}").get()); }),
         qxErrInvalidFieldObject, 17096},
        {"field of no source", changed<Field>(u"Amount1", [](Field& o) { o.put_DataSource(nullptr); }),
         qxErrInvalidFieldObject, 17066},
        {"field of another value type", changed<Field>(u"Amount1", [](Field& o) { o.put_ValueType(textKind); }),
         qxErrInvalidFieldObject, 17067},
        {"picture resized", changed<Object>(u"Pic", [](Object& o) { o.put_Height(77); }), qxErrInvalidReportObject,
         17119},
        {"picture cropped too far",
         changed<sa::IPQXPictureObject>(u"Pic",
                                        [](sa::IPQXPictureObject& o) {
                                            ComPtr<sa::IPQXPictureFormat> format;
                                            o.get_PictureFormat(format.put());
                                            // The picture is 1000 wide, so a crop of 991 leaves 9,
                                            // one short of the 10 required.
                                            format->put_CropRight(991);
                                        }),
         qxErrInvalidReportObject, 17079},
        {"heading of another field object",
         changed<sa::IPQXFieldHeadingObject>(
             u"Head", [](sa::IPQXFieldHeadingObject& o) { o.put_FieldObjectName(ComBstr(u"Id1").get()); }),
         qxErrInvalidTextObject, 17087},
        {"line limit changed without growing",
         changed<sa::IPQXTextObject>(u"Title", [](sa::IPQXTextObject& o) { o.put_MaxNumberOfLines(3); }),
         qxErrInvalidTextObject, 17075},
        {"BLOB field of another source",
         changed<sa::IPQXBlobFieldObject>(
             u"Photo", [](sa::IPQXBlobFieldObject& o) { o.put_DataSource(ComBstr(u"{T.Other}").get()); }),
         qxErrInvalidFieldObject, 17096},
        {"BLOB field resized", changed<Object>(u"Photo", [](Object& o) { o.put_Width(5); }), qxErrInvalidReportObject,
         17119},
    };
    for (const Row& row : rows) {
        expectRule([&] { checkChange(row.change); }, row.hr, row.messageId, row.what);
    }
    // The old object is looked for by its content: an equal copy stands for it, a changed one not.
    ComPtr<sa::IPQXReportObject> copy;
    // The copy is equal to Amount1 but is not the object in the report, so it passes only if the
    // search compares content.
    ASSERT_EQ(face<sa::IPQXReportObject>(amount_.get())->Clone(VARIANT_TRUE, copy.put()), S_OK);
    expectRule([&] { core().CheckModifiedReportObject(copy.get(), copy.get(), 0); }, S_OK, 0, "an equal copy");
    // The copy now differs from Amount1 in its top and matches nothing in the report. Callers
    // therefore have to pass the old object as it was before any change.
    ASSERT_EQ(copy->put_Top(4321), S_OK);
    expectRule([&] { core().CheckModifiedReportObject(copy.get(), copy.get(), 0); }, qxErrReportObjectNotFound, 17060,
               "a changed copy");
}

// The counterparts of the failing rows: a change of case is no change of name or source, a picture
// may move although it may not be resized, and flag 1 permits a new source.
TEST_F(ReportObjectChecksOnChange, AllowedChangesPass)
{
    using Object = sa::IPQXReportObject;
    using Field = sa::IPQXFieldObject;
    struct Row {
        const char* what;
        Change change;
        LONG flags;
    };
    const Row rows[] = {
        {"name in another case", changed<Object>(u"Title", [](Object& o) { o.put_Name(ComBstr(u"TITLE").get()); }), 0},
        {"field source in another case",
         changed<Field>(u"Amount1", [](Field& o) { o.put_DataSource(ComBstr(u"{t.amount}").get()); }), 0},
        {"field source replaced on purpose",
         changed<Field>(u"Amount1", [](Field& o) { o.put_DataSource(ComBstr(u"{T.ID}").get()); }), 1},
        {"picture moved", changed<Object>(u"Pic", [](Object& o) { o.put_Left(300); }), 0},
        {"line limit of a growing text",
         changed<sa::IPQXTextObject>(u"Title",
                                     [](sa::IPQXTextObject& o) {
                                         ComPtr<sa::IPQXObjectFormat> format;
                                         o.get_Format(format.put());
                                         // The line limit may change only in a text that can grow.
                                         // Without this the same change to 3 raises 17075, as the
                                         // failing table shows.
                                         format->put_EnableCanGrow(VARIANT_TRUE);
                                         o.put_MaxNumberOfLines(3);
                                     }),
         0},
        {"heading text",
         changed<sa::IPQXFieldHeadingObject>(
             u"Head", [](sa::IPQXFieldHeadingObject& o) { o.put_HeadingText(ComBstr(u"Jumlah").get()); }),
         0},
    };
    for (const Row& row : rows) {
        expectRule([&] { checkChange(row.change, row.flags); }, S_OK, 0, row.what);
    }
}

}  // namespace
