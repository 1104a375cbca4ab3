// Tests of the report-object kinds of the report-definition model: each class answers its own
// interface and the report object's, holds its kind, compares its own properties as well as the
// common ones, and clones its nested parts deep (a chart's group excepted, which every copy names);
// each kind is found by name in a definition like any other object and reads back from XML.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;

// The XML helper is a protected base, so the tests call save and load as their own members, and
// both work on the one document that the fixture makes anew for each test.
class ReportDefModelKindsTest : public platform::reportserver::test::ModelStandInFixture,
                                protected platform::reportserver::test::ModelXmlDocument {
protected:
    void SetUp() override
    {
        // The document is made after the base fixture is ready and dropped before it is torn down,
        // so it lives wholly within what the base sets up. Keep the two orders mirrored.
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }
};

// Returns a reference of its own to the same object. A refused query is recorded as a non-fatal
// failure only, so a caller that goes on to use the pointer has to check it, as the first test
// does.
ComPtr<sa::IPQXReportObject> asReportObject(IUnknown* object)
{
    ComPtr<sa::IPQXReportObject> common;
    EXPECT_EQ(object->QueryInterface(sa::IPQXReportObject::iid, common.putVoid()), S_OK);
    return common;
}

// One kind: its class, its interface, its kind when new, and a change of one of its own properties.
struct KindCase {
    const char* name;
    CLSID clsid;
    // Used twice: to ask for the object at creation, and to check that an object found by name
    // answers the interface of its kind.
    IID iid;
    LONG kind;
    // Must leave the object unequal to a clone taken before the call. It works on the object in
    // place, and an ASSERT inside it returns from the lambda only, not from the test that called
    // it.
    std::function<void(IUnknown*)> changeOwn;
};

// Gives a borrowed pointer: the reference that QueryInterface added is released at once, so the
// result is good only while the caller holds the object and must not be released again. This
// relies on the interface living as long as the object itself.
template <typename Interface>
Interface* face(IUnknown* object)
{
    Interface* found = nullptr;
    EXPECT_EQ(object->QueryInterface(Interface::iid, reinterpret_cast<void**>(&found)), S_OK);
    found->Release();  // the caller holds the object
    return found;
}

// The position of an entry matters: the test of finds by name derives the name from it, "ObjectA"
// for the first entry and "ObjectG" for the seventh. A new kind added here is taken up by both
// loops over the table.
const KindCase kindCases[] = {
    {"field", CLSID_FieldObject, sa::IPQXFieldObject::iid, sa::reportObjectField,
     [](IUnknown* o) { ASSERT_EQ(face<sa::IPQXFieldObject>(o)->put_DataSource(ComBstr(u"{T.F}").get()), S_OK); }},
    {"BLOB field", CLSID_BlobFieldObject, sa::IPQXBlobFieldObject::iid, sa::reportObjectBlobField,
     [](IUnknown* o) {
         // The getter hands out the format that the object holds, so setting the crop on it
         // changes the object without a put. The comparison then has to descend into the format to
         // see the difference.
         ComPtr<sa::IPQXPictureFormat> format;
         ASSERT_EQ(face<sa::IPQXBlobFieldObject>(o)->get_PictureFormat(format.put()), S_OK);
         ASSERT_EQ(format->put_CropTop(5), S_OK);
     }},
    {"field heading", CLSID_FieldHeadingObject, sa::IPQXFieldHeadingObject::iid, sa::reportObjectFieldHeading,
     [](IUnknown* o) {
         // A heading refers to its field by name, not by pointer. No object called "Field1" exists
         // in these tests, and the put is expected to succeed all the same.
         ASSERT_EQ(face<sa::IPQXFieldHeadingObject>(o)->put_FieldObjectName(ComBstr(u"Field1").get()), S_OK);
     }},
    {"line", CLSID_DrawingObject, sa::IPQXDrawingObject::iid, sa::reportObjectLine,
     [](IUnknown* o) { ASSERT_EQ(face<sa::IPQXDrawingObject>(o)->put_EndY(900), S_OK); }},
    {"picture", CLSID_PictureObject, sa::IPQXPictureObject::iid, sa::reportObjectPicture,
     [](IUnknown* o) {
         // A new picture has no data, so even a byte array nobody has filled makes a difference:
         // one side has data and the clone taken earlier has none.
         ASSERT_EQ(face<sa::IPQXPictureObject>(o)->put_PictureData(create<IPQXByteArray>(CLSID_ByteArray).get()), S_OK);
     }},
    {"chart", CLSID_ChartObject, sa::IPQXChartObject::iid, sa::reportObjectChart,
     [](IUnknown* o) {
         // As with the picture format, the change is made on the nested definition that the chart
         // already holds, not on the chart itself.
         ComPtr<sa::IPQXChartDefinition> definition;
         ASSERT_EQ(face<sa::IPQXChartObject>(o)->get_ChartDefinition(definition.put()), S_OK);
         ASSERT_EQ(definition->put_HasOwnSummaries(VARIANT_TRUE), S_OK);
     }},
    {"text", CLSID_TextObject, sa::IPQXTextObject::iid, sa::reportObjectText,
     [](IUnknown* o) { ASSERT_EQ(face<sa::IPQXTextObject>(o)->put_MaxNumberOfLines(3), S_OK); }},
};

// Walks the table and puts each kind through the same steps. The order of clone, change and second
// clone carries the proof: the first clone keeps the old state, the second must take the new one.
TEST_F(ReportDefModelKindsTest, EachKindAnswersItsInterfaceHoldsItsKindAndComparesItsOwnProperties)
{
    for (const KindCase& kindCase : kindCases) {
        SCOPED_TRACE(kindCase.name);
        ComPtr<IUnknown> object;
        // The kind's own interface is requested at creation, so a class that does not answer it
        // fails here. Any COM interface pointer can be held as IUnknown, which lets one loop serve
        // unrelated interfaces.
        ASSERT_EQ(CoCreateInstance(kindCase.clsid, nullptr, CLSCTX_INPROC_SERVER, kindCase.iid, object.putVoid()),
                  S_OK);
        const auto common = asReportObject(object.get());
        ASSERT_TRUE(common);
        // The common interface must lead back to the same COM object, not to a helper with an
        // identity of its own.
        EXPECT_TRUE(sameObject(common.get(), object.get()));
        LONG kind = -1;
        ASSERT_EQ(common->get_Kind(&kind), S_OK);
        EXPECT_EQ(kind, kindCase.kind);
        // The class fixes the kind: another one is refused as an invalid argument, while putting
        // the kind already held succeeds.
        EXPECT_EQ(common->put_Kind(sa::reportObjectSubreport), E_INVALIDARG);
        EXPECT_EQ(common->put_Kind(kindCase.kind), S_OK);
        ComPtr<sa::IPQXObjectFormat> format;
        ASSERT_EQ(common->get_Format(format.put()), S_OK);
        EXPECT_TRUE(format);

        // Taken before the change, so it stands for the object as it was when new.
        const auto deep = cloneOf(common.get(), true);
        ASSERT_TRUE(deep);
        EXPECT_TRUE(equal(common.get(), deep.get()));
        kindCase.changeOwn(object.get());
        EXPECT_FALSE(equal(common.get(), deep.get())) << "the kind's own property takes part in the comparison";
        // Asked the other way round as well, since each side runs its own comparison and one could
        // miss what the other sees.
        EXPECT_FALSE(equal(deep.get(), common.get()));
        // Equality with a clone made after the change shows that cloning carries the kind's own
        // property along, and not just the common ones.
        const auto again = cloneOf(common.get(), true);
        EXPECT_TRUE(equal(common.get(), again.get()));
        ASSERT_EQ(common->put_Top(1), S_OK);
        EXPECT_FALSE(equal(common.get(), again.get())) << "and so do the common ones";

        // Another kind of object with the same common properties is never equal.
        const auto plain = create<sa::IPQXReportObject>(CLSID_ReportObject);
        EXPECT_FALSE(equal(common.get(), plain.get()));
        // The plain object cannot take the kind's own properties, as it does not answer the kind's
        // interface, so the copy is refused with E_NOINTERFACE.
        EXPECT_EQ(common->CopyTo(plain.get(), VARIANT_TRUE), E_NOINTERFACE);
    }
}

// The drawing class is the exception to one kind per class: it starts as a line and accepts a box
// too. The refused put in between must leave the box in place.
TEST_F(ReportDefModelKindsTest, ALineBecomesABoxAndNothingElse)
{
    const auto drawing = create<sa::IPQXDrawingObject>(CLSID_DrawingObject);
    EXPECT_EQ(drawing->put_Kind(sa::reportObjectBox), S_OK);
    EXPECT_EQ(drawing->put_Kind(sa::reportObjectField), E_INVALIDARG);
    LONG kind = 0;
    ASSERT_EQ(drawing->get_Kind(&kind), S_OK);
    EXPECT_EQ(kind, sa::reportObjectBox);
}

TEST_F(ReportDefModelKindsTest, PicturesCloneTheirFormatAndDataDeep)
{
    const auto picture = create<sa::IPQXPictureObject>(CLSID_PictureObject);
    ComPtr<IPQXByteArray> data;
    ASSERT_EQ(picture->get_PictureData(data.put()), S_OK);
    EXPECT_FALSE(data) << "a new picture has no data";
    ASSERT_EQ(picture->put_PictureData(create<IPQXByteArray>(CLSID_ByteArray).get()), S_OK);
    ComPtr<sa::IPQXPictureFormat> format;
    ASSERT_EQ(picture->get_PictureFormat(format.put()), S_OK);
    ASSERT_TRUE(format);
    // Set before the clone is made, so that the 10 read from the clone at the end can only have
    // been copied there, not set later through a shared format.
    ASSERT_EQ(format->put_CropLeft(10), S_OK);

    // The clone comes back as the common interface. The query for the picture interface gives null
    // if the clone was made as a plain report object.
    const auto deep = cloneOf<sa::IPQXReportObject>(picture.get(), true);
    const auto deepPicture = deep.as<sa::IPQXPictureObject>(sa::IPQXPictureObject::iid);
    ASSERT_TRUE(deepPicture) << "a clone is of the picture's class";
    ComPtr<sa::IPQXPictureFormat> deepFormat;
    ComPtr<IPQXByteArray> deepData;
    ASSERT_EQ(deepPicture->get_PictureFormat(deepFormat.put()), S_OK);
    ASSERT_EQ(deepPicture->get_PictureData(deepData.put()), S_OK);
    EXPECT_FALSE(sameObject(format.get(), deepFormat.get()));
    // Fetched again because the first call, made before the data was put, left the pointer null.
    ASSERT_EQ(picture->get_PictureData(data.put()), S_OK);
    EXPECT_FALSE(sameObject(data.get(), deepData.get()));
    LONG crop = 0;
    ASSERT_EQ(deepFormat->get_CropLeft(&crop), S_OK);
    EXPECT_EQ(crop, 10);
}

// Covers the two ways a chart holds its parts: the definition belongs to the chart and is cloned
// with it, the group is only referred to and stays the same object in the clone.
TEST_F(ReportDefModelKindsTest, AChartClonesItsDefinitionDeepAndNamesTheSameGroup)
{
    const auto chart = create<sa::IPQXChartObject>(CLSID_ChartObject);
    const auto group = create<sa::IPQXGroup>(CLSID_Group);
    ASSERT_EQ(chart->put_Group(group.get()), S_OK);
    ASSERT_EQ(chart->put_PlacementKind(sa::areaGroupFooter), S_OK);
    ComPtr<sa::IPQXChartDefinition> definition;
    ASSERT_EQ(chart->get_ChartDefinition(definition.put()), S_OK);
    ASSERT_TRUE(definition) << "a new chart has a definition";
    ComPtr<sa::IPQXFields> dataFields;
    // The collection is the definition's own, so the field added to it below becomes part of the
    // chart, and the clone has to copy it three levels down: definition, data fields, field.
    ASSERT_EQ(definition->get_DataFields(dataFields.put()), S_OK);
    const auto amount = create<sa::IPQXModelField>(CLSID_Field);
    ASSERT_EQ(amount->put_Name(ComBstr(u"{Orders.Amount}").get()), S_OK);
    ASSERT_EQ(dataFields->Add(amount.get()), S_OK);

    const auto deep =
        cloneOf<sa::IPQXReportObject>(chart.get(), true).as<sa::IPQXChartObject>(sa::IPQXChartObject::iid);
    ASSERT_TRUE(deep);
    // The type is named explicitly because the comparison belongs to the common interface, while
    // both pointers here are chart pointers.
    EXPECT_TRUE(equal<sa::IPQXReportObject>(chart.get(), deep.get()));
    ComPtr<sa::IPQXGroup> deepGroup;
    ASSERT_EQ(deep->get_Group(deepGroup.put()), S_OK);
    EXPECT_TRUE(sameObject(deepGroup.get(), group.get())) << "the group is the data definition's, not the chart's";
    ComPtr<sa::IPQXChartDefinition> deepDefinition;
    ASSERT_EQ(deep->get_ChartDefinition(deepDefinition.put()), S_OK);
    EXPECT_FALSE(sameObject(deepDefinition.get(), definition.get()));
    ComPtr<sa::IPQXFields> deepDataFields;
    ASSERT_EQ(deepDefinition->get_DataFields(deepDataFields.put()), S_OK);
    ComPtr<sa::IPQXField> deepAmount;
    ASSERT_EQ(deepDataFields->get_Item(0, deepAmount.put()), S_OK);
    EXPECT_FALSE(sameObject(deepAmount.get(), amount.get()));

    // The renamed field is the one the original chart holds. The clone still has
    // "{Orders.Amount}", so the charts now differ, which shows both that the copy is separate and
    // that the comparison reaches the field names.
    ASSERT_EQ(amount->put_Name(ComBstr(u"{Orders.Tax}").get()), S_OK);
    EXPECT_FALSE(equal<sa::IPQXReportObject>(chart.get(), deep.get())) << "the data fields are compared too";
}

// Puts one object of each kind into a single section, finds each by name and then sends the whole
// definition through XML.
TEST_F(ReportDefModelKindsTest, EveryKindIsFoundByNameAndReadsBackFromXml)
{
    const auto definition = create<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
    const auto area = create<sa::IPQXArea>(CLSID_Area);
    const auto section = create<sa::IPQXSection>(CLSID_Section);
    ComPtr<sa::IPQXAreas> areas;
    ComPtr<sa::IPQXSections> sections;
    ComPtr<sa::IPQXReportObjects> objects;
    // The collections handed out by the getters are live, so parts added to them join the
    // definition straight away, and the section can be filled after it has been added.
    ASSERT_EQ(definition->get_Areas(areas.put()), S_OK);
    ASSERT_EQ(areas->Add(area.get()), S_OK);
    ASSERT_EQ(area->get_Sections(sections.put()), S_OK);
    ASSERT_EQ(sections->Add(section.get()), S_OK);
    ASSERT_EQ(section->get_ReportObjects(objects.put()), S_OK);
    // Serves as the letter offset while the objects are added and as their number afterwards.
    int n = 0;
    for (const KindCase& kindCase : kindCases) {
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(kindCase.clsid, nullptr, CLSCTX_INPROC_SERVER, kindCase.iid, object.putVoid()),
                  S_OK);
        // Done before saving so that each kind carries a value other than its default. A property
        // lost in the XML would otherwise read back as the default and still compare equal.
        kindCase.changeOwn(object.get());
        const auto common = asReportObject(object.get());
        ASSERT_EQ(common->put_Name(ComBstr(u"Object" + std::u16string(1, static_cast<char16_t>(u'A' + n++))).get()),
                  S_OK);
        ASSERT_EQ(objects->Add(common.get()), S_OK);
    }
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(kindCases[i].name);
        ComPtr<sa::IPQXReportObject> found;
        // Searches in lower case for names given in mixed case: "objecta" must find "ObjectA", the
        // entry at index 0.
        ASSERT_EQ(definition->FindReportObjectByName(
                      ComBstr(u"object" + std::u16string(1, static_cast<char16_t>(u'a' + i))).get(), found.put()),
                  S_OK);
        ASSERT_TRUE(found);
        ComPtr<IUnknown> kindFace;
        // Answering the interface at the same index shows that the right object was found, not
        // just one with a matching name.
        EXPECT_EQ(found->QueryInterface(kindCases[i].iid, kindFace.putVoid()), S_OK);
    }

    save(definition.get());
    const auto read = create<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(definition.get(), read.get()));
}

// A text of one paragraph: a tab stop, a text run and a field run.
struct OneParagraphText {
    // The three pointers lead into one tree: the text holds the paragraph, and the paragraph holds
    // the field run. A change made through the field run is thus a change of the text.
    ComPtr<sa::IPQXTextObject> text;
    ComPtr<sa::IPQXParagraph> paragraph;
    ComPtr<sa::IPQXFieldElement> field;
};

// Each call builds new objects, so two results share nothing. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value. The text run is added first and the field run
// second; the clone test reads them at indexes 0 and 1.
OneParagraphText oneParagraphText()
{
    OneParagraphText made;
    made.text = create<sa::IPQXTextObject>(CLSID_TextObject);
    ComPtr<sa::IPQXParagraphs> paragraphs;
    EXPECT_EQ(made.text->get_Paragraphs(paragraphs.put()), S_OK);
    made.paragraph = create<sa::IPQXParagraph>(CLSID_Paragraph);
    EXPECT_EQ(paragraphs->Add(made.paragraph.get()), S_OK);
    ComPtr<sa::IPQXTabStops> tabStops;
    ComPtr<sa::IPQXParagraphElements> elements;
    EXPECT_EQ(made.paragraph->get_TabStops(tabStops.put()), S_OK);
    EXPECT_EQ(made.paragraph->get_Elements(elements.put()), S_OK);
    const auto tab = create<sa::IPQXTabStop>(CLSID_TabStop);
    EXPECT_EQ(tab->put_Position(720), S_OK);
    EXPECT_EQ(tabStops->Add(tab.get()), S_OK);
    const auto run = create<sa::IPQXParagraphElement>(CLSID_TextElement);
    // The no-break space makes the XML test cover a blank outside ASCII as well.
    EXPECT_EQ(run->put_ElementText(ComBstr(u"Total\u00A0:").get()), S_OK);
    EXPECT_EQ(elements->Add(run.get()), S_OK);
    made.field = create<sa::IPQXFieldElement>(CLSID_FieldElement);
    EXPECT_EQ(made.field->put_DataSource(ComBstr(u"{Orders.Amount}").get()), S_OK);
    // CY counts ten-thousandths, so 105000 is a size of 10.5.
    EXPECT_EQ(made.field->put_FontSize(CY{105000}), S_OK);
    EXPECT_EQ(elements->Add(made.field.get()), S_OK);
    return made;
}

TEST_F(ReportDefModelKindsTest, ATextComparesAndClonesItsParagraphsDownToEachRun)
{
    const OneParagraphText mine = oneParagraphText();
    const OneParagraphText theirs = oneParagraphText();
    EXPECT_TRUE(equal<sa::IPQXReportObject>(mine.text.get(), theirs.text.get()));
    const auto deep =
        cloneOf<sa::IPQXReportObject>(mine.text.get(), true).as<sa::IPQXTextObject>(sa::IPQXTextObject::iid);
    ASSERT_TRUE(deep);

    // One change to the original serves two comparisons: the text built alike and the clone both
    // still hold 10.5.
    ASSERT_EQ(mine.field->put_FontSize(CY{0}), S_OK);
    EXPECT_FALSE(equal<sa::IPQXReportObject>(mine.text.get(), theirs.text.get())) << "a run's font size counts";
    EXPECT_FALSE(equal<sa::IPQXReportObject>(mine.text.get(), deep.get())) << "the deep clone has runs of its own";

    ComPtr<sa::IPQXParagraphs> paragraphs;
    ComPtr<sa::IPQXParagraph> paragraph;
    ComPtr<sa::IPQXParagraphElements> elements;
    ComPtr<sa::IPQXParagraphElement> run;
    ASSERT_EQ(deep->get_Paragraphs(paragraphs.put()), S_OK);
    ASSERT_EQ(paragraphs->get_Item(0, paragraph.put()), S_OK);
    ASSERT_EQ(paragraph->get_Elements(elements.put()), S_OK);
    ASSERT_EQ(elements->get_Item(1, run.put()), S_OK);
    const auto fieldRun = run.as<sa::IPQXFieldElement>(sa::IPQXFieldElement::iid);
    ASSERT_TRUE(fieldRun) << "a field run stays a field run in the clone";
    CY size{};
    ASSERT_EQ(fieldRun->get_FontSize(&size), S_OK);
    // Still 10.5 although the original run was set to 0 above, so the clone's run is a copy and
    // not the shared object.
    EXPECT_EQ(size.int64, 105000);
    ComPtr<sa::IPQXParagraphElement> textRun;
    ASSERT_EQ(elements->get_Item(0, textRun.put()), S_OK);
    EXPECT_FALSE(textRun.as<sa::IPQXFieldElement>(sa::IPQXFieldElement::iid)) << "a text run names no field";

    // A text run and a field run of the same text and size are not equal.
    const auto plainRun = create<sa::IPQXParagraphElement>(CLSID_TextElement);
    const auto emptyField = create<sa::IPQXFieldElement>(CLSID_FieldElement);
    EXPECT_FALSE(equal<sa::IPQXParagraphElement>(plainRun.get(), emptyField.get()));
}

TEST_F(ReportDefModelKindsTest, ATextReadsBackFromXmlWithItsFontSizesAndBlanks)
{
    const OneParagraphText text = oneParagraphText();
    // A property of the text itself, set so that the XML carries more than the paragraphs.
    ASSERT_EQ(text.text->put_MaxNumberOfLines(2), S_OK);
    save<sa::IPQXReportObject>(text.text.get());
    // Loading fills an object that already exists, so one of the text class is created first.
    const auto read = create<sa::IPQXTextObject>(CLSID_TextObject);
    ASSERT_EQ(load<sa::IPQXReportObject>(read.get()), S_OK);
    EXPECT_TRUE(equal<sa::IPQXReportObject>(text.text.get(), read.get()));
    LONG lines = 0;
    ASSERT_EQ(read->get_MaxNumberOfLines(&lines), S_OK);
    EXPECT_EQ(lines, 2);
}

}  // namespace
