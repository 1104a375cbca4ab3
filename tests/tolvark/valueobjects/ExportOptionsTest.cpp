// Tests of the export-option value classes, made in process through the library's class table:
// one table of the classes (each property with its DISPID, element, default and another value)
// drives the checks every class must pass (defaults, save and load in element order, compare of
// each property, clones, the getters' null out-pointers); the family's own edge cases follow: the
// format options held by the export options, enumerations as tags, and copies between kinds.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/xml_util.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/valueobjects/ValueObjectTestSupport.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/interfaces/RequestContexts.h"
#include "tolvark/valueobjects/ExcelExportFormatOptions.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/PDFExportFormatOptions.h"
#include "tolvark/valueobjects/RTFWordExportFormatOptions.h"

namespace {

using namespace sa_error::test;
using platform::com::ComBstr;
using testsupport::boolVariant;
using testsupport::variantOf;
using namespace valueobjecttest;

// These ids choose the class that each create or createByClsid call asks for. The last one, the
// page request context, is made only as a stranger: an object with IDispatch that is not format
// options.
const CLSID clsidExportOptions = platform::com::guid("{3BB2DE9A-1C63-4F3E-8F42-C9999506D039}");
const CLSID clsidPdf = platform::com::guid("{54AC62FD-8221-4B9D-B4E4-BBB2D9C6E56C}");
const CLSID clsidExcel = platform::com::guid("{9E80C48C-5767-4BFE-B013-A2227070ED42}");
const CLSID clsidRtfWord = platform::com::guid("{BF3E311A-6C33-40BF-8E73-43C1CB9A05EC}");
const CLSID clsidPageRequestContext = platform::com::guid("{C701CCEB-7D34-49D3-A197-3255C24956CF}");

// ---- Making and reading objects ----

template <typename I>
ComPtr<I> create(const CLSID& clsid)
{
    // A failed expectation is recorded but does not end the test, because this helper returns a
    // value and so cannot use ASSERT_TRUE. The caller then gets the empty pointer.
    ComPtr<I> typed = created<I>(clsid);
    EXPECT_TRUE(typed);
    return typed;
}

// Replaces the text of the parent's child element (the one saved under that name).
void setElementText(IXmlDomElement* parent, std::u16string_view name, std::u16string_view text)
{
    // The element must already hold text, since the text node that is its first child is changed
    // in place and none is added. The ASSERT macros need a void function and leave only this
    // helper, so a failure here does not stop the calling test.
    ComPtr<IXmlDomElement> child = _xml_util::findChildElement(parent, name);
    ASSERT_TRUE(child);
    ComPtr<IXmlDomNode> node;
    ASSERT_EQ(child->get_firstChild(node.put()), S_OK);
    ComPtr<IXmlDomText> textNode = node.as<IXmlDomText>(platform::com::iidOf<IXmlDomText>());
    ASSERT_TRUE(textNode);
    ComBstr data(text);
    ASSERT_EQ(textNode->put_data(data.get()), S_OK);
}

// ---- The table ----

struct PropertyCase {
    // The put and get helpers reach the property by this name. The saved element may be named
    // differently: ExportFormatType is saved as ExportFormat.
    std::u16string_view name;
    DISPID id;
    LONG defaultValue;  // a Boolean's as 0 or 1
    // Must differ from defaultValue. With equal values the changed-alone test would compare two
    // equal objects and fail, and the save and load test could not tell a loaded value from a
    // default.
    LONG other;
    bool boolean;
    // Calls the property's getter with a null out-pointer on the object it is given, and hands
    // back the getter's HRESULT.
    std::function<HRESULT(IUnknown*)> getNull;
    bool reported;  // whether the getter's E_POINTER is reported as well
};

// One class of the family. Each row runs through every TEST_P below, so a new class needs only a
// new row to get all the common checks.
struct ClassCase {
    // Also becomes the last part of the test's name, so it must be unique among the rows and hold
    // only letters, digits and underscores, as googletest requires.
    const char* coclass;
    CLSID clsid;
    IID iid;
    std::u16string_view progId;
    std::vector<PropertyCase> properties;  // in compare order
    // Kept apart from the properties because the two orders differ: Excel compares BaseAreaType
    // before BaseAreaGroupNumber but saves them the other way round.
    std::vector<std::u16string> elements;  // what a filled object saves, in order
};

// The class's name in test listings, not the case's bytes.
void PrintTo(const ClassCase& c, std::ostream* out)
{
    *out << c.coclass;
}

// Gives the table's number the variant type that the property uses: for a Boolean 1 becomes true,
// while for a number 1440 stays a LONG.
ComVariant valueOf(const PropertyCase& property, LONG value)
{
    return property.boolean ? boolVariant(value != 0) : variantOf(value);
}

// The way back from valueOf, which also checks the variant's type. A number of the wrong type
// gives -99999, which no row uses, so the caller's compare fails as well. A Boolean of the wrong
// type gives 0, which a row may expect, and then the type expectation alone fails the test.
LONG numberIn(const PropertyCase& property, const ComVariant& value)
{
    if (property.boolean) {
        EXPECT_EQ(value.type(), VT_BOOL);
        return value.type() == VT_BOOL && value.get().boolVal != VARIANT_FALSE ? 1 : 0;
    }
    EXPECT_EQ(value.type(), VT_I4);
    return value.type() == VT_I4 ? value.get().lVal : -99999;
}

// Builds the rows on the first call and returns the same vector after that. FormatOptions has no
// row entry because it holds an object, not a number; the edge-case tests cover it.
const std::vector<ClassCase>& classCases()
{
    using P = IPQXPageBasedExportFormatOptions;
    using X = IPQXExcelExportFormatOptions;
    using E = IPQXExportOptions;
    // Shared by the three format-options classes. The getters are named through the page-range
    // interface, which all three answer.
    const std::vector<PropertyCase> pageRange{
        {u"StartPageNumber", 1, 0, 3, false, nullOut(&P::get_StartPageNumber), false},
        {u"EndPageNumber", 2, 0, 9, false, nullOut(&P::get_EndPageNumber), false},
    };
    // A copy, so the Excel entries added next do not reach the PDF and RTF rows, which keep just
    // the two page numbers.
    std::vector<PropertyCase> excel = pageRange;
    // The ids carry on from the page range's 1 and 2. The default 255 for BaseAreaType is the
    // value saved as WholeReport, and 3 is the one saved as GroupHeader.
    excel.insert(excel.end(),
                 {
                     {u"BaseAreaType", 3, 255, 3, false, nullOut(&X::get_BaseAreaType), false},
                     {u"ExcelTabHasColumnHeadings", 4, 1, 0, true, nullOut(&X::get_ExcelTabHasColumnHeadings), false},
                     {u"UseConstantColWidth", 5, 1, 0, true, nullOut(&X::get_UseConstantColWidth), false},
                     {u"BaseAreaGroupNumber", 6, 1, 2, false, nullOut(&X::get_BaseAreaGroupNumber), false},
                     {u"ConstantColWidth", 7, 720, 1440, false, nullOut(&X::get_ConstantColWidth), false},
                 });
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::vector<ClassCase> cases{
        {"ExportOptions",
         clsidExportOptions,
         E::iid,
         u"OmbrelReports.ExportOptions",
         {{u"ExportFormatType", 1, 5, 2, false, nullOut(&E::get_ExportFormatType), true}},
         {u"ExportFormat"}},
        {"PDFExportFormatOptions",
         clsidPdf,
         IPQXPDFExportFormatOptions::iid,
         u"OmbrelReports.PDFExportFormatOptions",
         pageRange,
         {u"StartPageNumber", u"EndPageNumber"}},
        {"RTFWordExportFormatOptions",
         clsidRtfWord,
         IPQXRTFWordExportFormatOptions::iid,
         u"OmbrelReports.RTFWordExportFormatOptions",
         pageRange,
         {u"StartPageNumber", u"EndPageNumber"}},
        {"ExcelExportFormatOptions",
         clsidExcel,
         X::iid,
         u"OmbrelReports.ExcelExportFormatOptions",
         excel,
         {u"StartPageNumber", u"EndPageNumber", u"BaseAreaGroupNumber", u"BaseAreaType", u"ConstantColWidth",
          u"ExcelTabHasColumnHeadings", u"UseConstantColWidth"}},
    };
    return cases;
}

// Sets every property of the row to its other value, so none is left at its default and a property
// lost in saving, loading or cloning shows up as a difference.
ComPtr<IUnknown> filled(const ClassCase& c)
{
    ComPtr<IUnknown> object = createByClsid(c.clsid);
    for (const PropertyCase& property : c.properties) {
        put(object.get(), property.name, valueOf(property, property.other));
    }
    return object;
}

using ExportOptionsTest = ValueObjectTest;

// Joins the shared fixture with googletest's parameter interface, which is what gives the tests
// GetParam().
class ValueObjectExportOptions : public ExportOptionsTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ValueObjectExportOptions, IsMadeByItsClsidWithTheDefaults)
{
    const ClassCase& c = GetParam();
    // The callback decodes the values here because only the table's row knows whether a property
    // is a Boolean or a number.
    expectMadeWithDefaults(c.clsid, c.iid, c.progId, c.properties,
                           [](const PropertyCase& property, const ComVariant& value) {
                               EXPECT_EQ(numberIn(property, value), property.defaultValue);
                           });
}

// Starts from a filled object: a new one would load back equal even if nothing had been saved,
// since the defaults would fill the gaps.
TEST_P(ValueObjectExportOptions, SavesEveryPropertyUnderItsElementInOrderAndLoadsBackEqual)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> back = expectSavesAndLoadsBackEqual(c.clsid, filled(c), c.elements, {});
    ASSERT_TRUE(back);
    // Reads each value as well as relying on the compare, which could itself overlook a property.
    // For Excel, ConstantColWidth must come back as 1440, not as the default 720.
    for (const PropertyCase& property : c.properties) {
        EXPECT_EQ(numberIn(property, get(back.get(), property.name)), property.other) << narrow(property.name);
    }
}

TEST_P(ValueObjectExportOptions, EachPropertyChangedAloneComparesUnequal)
{
    const ClassCase& c = GetParam();
    // One property at a time, because in an object with several changes one difference would hide
    // a property that the compare leaves out.
    for (const PropertyCase& property : c.properties) {
        SCOPED_TRACE(narrow(property.name));
        expectChangedAloneComparesUnequal(c.clsid, property.name, valueOf(property, property.other));
    }
}

TEST_P(ValueObjectExportOptions, ClonesAreEqualNewObjects)
{
    const ClassCase& c = GetParam();
    // Cloned from a filled object, since a clone that copied nothing would still equal a source
    // left at its defaults.
    expectClones(filled(c), c.iid, {});
}

TEST_P(ValueObjectExportOptions, GettersAnswerANullOutPointerWithEPointer)
{
    const ClassCase& c = GetParam();
    // The last argument is the source name that a reported error carries, the same one read in
    // TheFormatOptionsGetterReportsANullOutPointer. Only ExportFormatType's row asks for a report.
    expectEachGetterAnswersEPointer(c.clsid, c.properties, u"exportoptions");
}

// The lambda names each case after its class instead of its index, giving for example
// Family/ValueObjectExportOptions.ClonesAreEqualNewObjects/PDFExportFormatOptions.
INSTANTIATE_TEST_SUITE_P(Family, ValueObjectExportOptions, ::testing::ValuesIn(classCases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.coclass; });

// ---- The family's own edge cases ----

using ValueObjectExportOptionEdges = ExportOptionsTest;

// Sets two properties and leaves the rest at their defaults, so two calls with the same arguments
// give separate objects that compare equal.
ComPtr<IPQXExcelExportFormatOptions> excelFrom(LONG start, LONG width)
{
    ComPtr<IPQXExcelExportFormatOptions> excel = create<IPQXExcelExportFormatOptions>(clsidExcel);
    EXPECT_EQ(excel->put_StartPageNumber(start), S_OK);
    EXPECT_EQ(excel->put_ConstantColWidth(width), S_OK);
    return excel;
}

// Having no format options is not an error: the getter still answers S_OK and the returned pointer
// is empty, which the callers test for.
ComPtr<IDispatch> formatOptionsOf(IPQXExportOptions* options)
{
    ComPtr<IDispatch> held;
    EXPECT_EQ(options->get_FormatOptions(held.put()), S_OK);
    return held;
}

TEST_F(ValueObjectExportOptionEdges, NewExportOptionsArePdfWithoutFormatOptionsAndSaveNoEmptyElement)
{
    ComPtr<IPQXExportOptions> options = create<IPQXExportOptions>(clsidExportOptions);
    // Starts at 0, which is a valid format other than PDF, so a getter that wrote nothing would be
    // noticed.
    LONG format = 0;
    ASSERT_EQ(options->get_ExportFormatType(&format), S_OK);
    EXPECT_EQ(format, qxReportExportFormatPDF);
    EXPECT_FALSE(formatOptionsOf(options.get()));

    ComPtr<IXmlDomElement> element = saved(options.as<IUnknown>(IID_IUnknown));
    // The exact list shows that missing format options leave out the ExportOptions element
    // altogether instead of saving it empty.
    EXPECT_EQ(childNames(element.get()), std::vector<std::u16string>{u"ExportFormat"});
    EXPECT_EQ(elementText(element.get(), u"ExportFormat"), u"PDF");

    ComPtr<IPQXExportOptions> other = create<IPQXExportOptions>(clsidExportOptions);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(options->Equals(other.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "equal formats, both without format options";
}

// Walks through the cases in order on the same two objects, each step building on the last:
// options on one side only, equal options, options differing by one, and equal options under
// different formats.
TEST_F(ValueObjectExportOptionEdges, FormatOptionsAreComparedByTheirOwnEquals)
{
    ComPtr<IPQXExportOptions> a = create<IPQXExportOptions>(clsidExportOptions);
    ComPtr<IPQXExportOptions> b = create<IPQXExportOptions>(clsidExportOptions);
    VARIANT_BOOL equal = VARIANT_TRUE;
    // The temporary from excelFrom gives up its reference at the end of this statement, so the
    // compares below work only if the export options hold a reference of their own.
    ASSERT_EQ(a->put_FormatOptions(excelFrom(2, 800).get()), S_OK);
    EXPECT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE) << "one side without format options";
    // Asked from the other side too, because the missing options are now on the object doing the
    // compare and no longer on its argument.
    EXPECT_EQ(b->Equals(a.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);

    // A second object with the same values, so comparing the two pointers would give the wrong
    // answer; only the options' own compare finds them equal.
    ASSERT_EQ(b->put_FormatOptions(excelFrom(2, 800).get()), S_OK);
    EXPECT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "two equal options objects";
    // A width of 801 against 800 is the only difference, so the compare must reach into the nested
    // object's properties.
    ASSERT_EQ(b->put_FormatOptions(excelFrom(2, 801).get()), S_OK);
    EXPECT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);

    // Makes the nested options equal again, leaving the format as the only difference: the first
    // object still has the default PDF, the second now has MSExcel.
    ASSERT_EQ(b->put_FormatOptions(excelFrom(2, 800).get()), S_OK);
    ASSERT_EQ(b->put_ExportFormatType(qxReportExportFormatMSExcel), S_OK);
    EXPECT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE) << "the format differs";
}

TEST_F(ValueObjectExportOptionEdges, DeepCopyClonesTheFormatOptionsShallowSharesThemAndNoneClearsThem)
{
    ComPtr<IPQXExportOptions> source = create<IPQXExportOptions>(clsidExportOptions);
    ComPtr<IPQXExcelExportFormatOptions> excel = excelFrom(4, 900);
    ASSERT_EQ(source->put_ExportFormatType(qxReportExportFormatMSExcel), S_OK);
    ASSERT_EQ(source->put_FormatOptions(excel.get()), S_OK);
    // COM promises one fixed pointer per object only for IUnknown, so object identity is compared
    // through it and not through the other interface pointers.
    ComPtr<IUnknown> ownIdentity = excel.as<IUnknown>(IID_IUnknown);

    for (const VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        ComPtr<IPQXExportOptions> target = create<IPQXExportOptions>(clsidExportOptions);
        ASSERT_EQ(source->CopyTo(target.get(), deep), S_OK);
        LONG format = 0;
        ASSERT_EQ(target->get_ExportFormatType(&format), S_OK);
        EXPECT_EQ(format, qxReportExportFormatMSExcel);
        ComPtr<IDispatch> copied = formatOptionsOf(target.get());
        ASSERT_TRUE(copied);
        ComPtr<IUnknown> copiedIdentity = copied.as<IUnknown>(IID_IUnknown);
        // A deep copy must hold another object and a shallow copy the very same one. Both must
        // still compare equal to the source, which is checked below for each.
        if (deep) {
            EXPECT_NE(copiedIdentity.get(), ownIdentity.get());
        } else {
            EXPECT_EQ(copiedIdentity.get(), ownIdentity.get());
        }
        EXPECT_TRUE(copied.as<IUnknown>(IPQXExcelExportFormatOptions::iid)) << "a clone of the same class";
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(source->Equals(target.get(), &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
    }

    // The earlier source now serves as the target, because it holds format options that the copy
    // has to remove; a new target would be empty from the start.
    ComPtr<IPQXExportOptions> empty = create<IPQXExportOptions>(clsidExportOptions);
    ASSERT_EQ(empty->CopyTo(source.get(), VARIANT_TRUE), S_OK);
    EXPECT_FALSE(formatOptionsOf(source.get())) << "a copy without format options clears the target's";
}

TEST_F(ValueObjectExportOptionEdges, FormatOptionsRefuseAnObjectThatIsNoFormatOptions)
{
    ComPtr<IPQXExportOptions> options = create<IPQXExportOptions>(clsidExportOptions);
    ComPtr<IPQXPDFExportFormatOptions> pdf = create<IPQXPDFExportFormatOptions>(clsidPdf);
    // Valid options go in first, so that after the refusal it can be seen that they were neither
    // replaced nor cleared.
    ASSERT_EQ(options->put_FormatOptions(pdf.get()), S_OK);

    // The stranger has IDispatch, which is all the setter's parameter type asks for, so the
    // refusal must come from a check made at run time.
    ComPtr<IDispatch> stranger = createByClsid(clsidPageRequestContext).as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(options->put_FormatOptions(stranger.get()), E_NOINTERFACE);
    ComPtr<IDispatch> held = formatOptionsOf(options.get());
    EXPECT_EQ(held.as<IUnknown>(IID_IUnknown).get(), pdf.as<IUnknown>(IID_IUnknown).get()) << "kept as it was";

    // Null is not refused like the stranger: it is the accepted way to clear the format options.
    EXPECT_EQ(options->put_FormatOptions(nullptr), S_OK);
    EXPECT_FALSE(formatOptionsOf(options.get()));
}

TEST_F(ValueObjectExportOptionEdges, TheFormatOptionsGetterReportsANullOutPointer)
{
    ComPtr<IPQXExportOptions> options = create<IPQXExportOptions>(clsidExportOptions);
    EXPECT_EQ(options->get_FormatOptions(nullptr), E_POINTER);
    // COM keeps the error object per thread, so it is taken straight after the failing call,
    // before another call can replace it.
    ComPtr<IPQXResultInfo> result = resultOf(takeThreadError().get());
    ASSERT_TRUE(result);
    EXPECT_EQ(codeOf(*result), E_POINTER);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"exportoptions");
}

TEST_F(ValueObjectExportOptionEdges, NestedFormatOptionsSaveAndLoadBack)
{
    ComPtr<IPQXExportOptions> source = create<IPQXExportOptions>(clsidExportOptions);
    ASSERT_EQ(source->put_ExportFormatType(qxReportExportFormatMSExcel), S_OK);
    ASSERT_EQ(source->put_FormatOptions(excelFrom(6, 1000).get()), S_OK);
    ComPtr<IXmlDomElement> element = saved(source.as<IUnknown>(IID_IUnknown));
    // The nested object's element is named ExportOptions, not after the FormatOptions property,
    // and it follows ExportFormat.
    EXPECT_EQ(childNames(element.get()), (std::vector<std::u16string>{u"ExportFormat", u"ExportOptions"}));
    EXPECT_EQ(elementText(element.get(), u"ExportFormat"), u"MSExcel");
    // The xsi:type attribute holds the ProgID of the nested class, which tells the loader what
    // object to make.
    const auto type =
        _xml_util::readAttribute(_xml_util::findChildElement(element.get(), u"ExportOptions").get(), u"xsi:type");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->view(), u"OmbrelReports.ExcelExportFormatOptions");

    ComPtr<IPQXExportOptions> back = loaded<IPQXExportOptions>(clsidExportOptions, element.get());
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(source->Equals(back.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    // Asks for the Excel interface to show that the class survived the load. The width 1000 cannot
    // come from a new object, whose default is 720.
    ComPtr<IPQXExcelExportFormatOptions> excel =
        formatOptionsOf(back.get()).as<IPQXExcelExportFormatOptions>(IPQXExcelExportFormatOptions::iid);
    ASSERT_TRUE(excel);
    LONG width = 0;
    ASSERT_EQ(excel->get_ConstantColWidth(&width), S_OK);
    EXPECT_EQ(width, 1000);
}

TEST_F(ValueObjectExportOptionEdges, LoadingLeavesOutANestedObjectThatIsNoFormatOptions)
{
    // A document whose nested element holds a page request context: the factory makes it, but the
    // export options keep nothing that could not be their format options.
    ComPtr<IPQXExportOptions> source = create<IPQXExportOptions>(clsidExportOptions);
    ASSERT_EQ(source->put_FormatOptions(create<IPQXPDFExportFormatOptions>(clsidPdf).get()), S_OK);
    ComPtr<IXmlDomElement> element = saved(source.as<IUnknown>(IID_IUnknown));
    ComPtr<IXmlDomElement> nested = _xml_util::findChildElement(element.get(), u"ExportOptions");
    ASSERT_TRUE(nested);
    // Only the type is changed; the children remain those that the PDF options saved.
    _xml_util::setAttribute(nested.get(), u"xsi:type", std::u16string_view(u"OmbrelReports.PageRequestContext"));

    ComPtr<IPQXExportOptions> back = create<IPQXExportOptions>(clsidExportOptions);
    // The loading object holds options beforehand, so an empty result proves that the load cleared
    // them and did not merely skip the nested element.
    ASSERT_EQ(back->put_FormatOptions(excelFrom(1, 1).get()), S_OK);
    // Leaving out the stranger does not fail the load, which still answers S_OK.
    ASSERT_EQ(back.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element.get(), nullptr), S_OK);
    EXPECT_FALSE(formatOptionsOf(back.get())) << "neither the stranger nor the options held before";
}

// Covers both directions of the tag conversion: formats saved and read back, then a tag that
// belongs to no format.
TEST_F(ValueObjectExportOptionEdges, TheFormatIsSavedAsItsTagOrNumberAndAnUnknownTagReadsAsPdf)
{
    struct Case {
        LONG format;
        std::u16string_view text;
    };
    // Formats 0, 1, 3 and 4 are saved as tags, while 6, 7 and 8 have none and are saved as their
    // digits, which must also load back: 6 is written as "6" and read as 6 again.
    for (const Case& c : {Case{0, u"OmbrelReports"}, Case{1, u"MSWord"}, Case{3, u"RTF"}, Case{4, u"HTML"},
                          Case{6, u"6"}, Case{7, u"7"}, Case{8, u"8"}}) {
        SCOPED_TRACE(c.format);
        ComPtr<IPQXExportOptions> options = create<IPQXExportOptions>(clsidExportOptions);
        ASSERT_EQ(options->put_ExportFormatType(c.format), S_OK);
        ComPtr<IXmlDomElement> element = saved(options.as<IUnknown>(IID_IUnknown));
        EXPECT_EQ(elementText(element.get(), u"ExportFormat"), c.text);
        // No case uses -1, so a getter that left the value alone would be noticed.
        LONG format = -1;
        ASSERT_EQ(loaded<IPQXExportOptions>(clsidExportOptions, element.get())->get_ExportFormatType(&format), S_OK);
        EXPECT_EQ(format, c.format);
    }

    ComPtr<IPQXExportOptions> word = create<IPQXExportOptions>(clsidExportOptions);
    ASSERT_EQ(word->put_ExportFormatType(qxReportExportFormatMSWord), S_OK);
    ComPtr<IXmlDomElement> element = saved(word.as<IUnknown>(IID_IUnknown));
    setElementText(element.get(), u"ExportFormat", u"Spreadsheet");
    ComPtr<IPQXExportOptions> back = create<IPQXExportOptions>(clsidExportOptions);
    // Set to HTML before loading so the outcomes can be told apart: HTML would mean that the
    // unknown tag was ignored, PDF that it was read as the default.
    ASSERT_EQ(back->put_ExportFormatType(qxReportExportFormatHTML), S_OK);
    ASSERT_EQ(back.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element.get(), nullptr), S_OK);
    LONG format = -1;
    ASSERT_EQ(back->get_ExportFormatType(&format), S_OK);
    EXPECT_EQ(format, qxReportExportFormatPDF);
}

TEST_F(ValueObjectExportOptionEdges, TheExcelAreaKindIsSavedAsItsTagAndAnUnknownTagReadsAsTheWholeReport)
{
    ComPtr<IPQXExcelExportFormatOptions> excel = create<IPQXExcelExportFormatOptions>(clsidExcel);
    EXPECT_EQ(elementText(saved(excel.as<IUnknown>(IID_IUnknown)).get(), u"BaseAreaType"), u"WholeReport");
    ASSERT_EQ(excel->put_BaseAreaType(3), S_OK);
    ComPtr<IXmlDomElement> element = saved(excel.as<IUnknown>(IID_IUnknown));
    EXPECT_EQ(elementText(element.get(), u"BaseAreaType"), u"GroupHeader");
    // Booleans are saved as the lower-case word, not as a number such as 1 or -1.
    EXPECT_EQ(elementText(element.get(), u"ExcelTabHasColumnHeadings"), u"true");

    // Replaces the saved GroupHeader, so the object loaded below must answer 255 for the whole
    // report and not the 3 that was set.
    setElementText(element.get(), u"BaseAreaType", u"Margin");
    ComPtr<IPQXExcelExportFormatOptions> back = loaded<IPQXExcelExportFormatOptions>(clsidExcel, element.get());
    LONG area = 0;
    ASSERT_EQ(back->get_BaseAreaType(&area), S_OK);
    EXPECT_EQ(area, 255);
}

TEST_F(ValueObjectExportOptionEdges, BooleanSettersStoreAnyNonZeroAsTrue)
{
    ComPtr<IPQXExcelExportFormatOptions> excel = create<IPQXExcelExportFormatOptions>(clsidExcel);
    VARIANT_BOOL value = VARIANT_FALSE;
    // The property is true by default, so it is first turned off; the true read further down can
    // then only come from the second put.
    ASSERT_EQ(excel->put_UseConstantColWidth(VARIANT_FALSE), S_OK);
    ASSERT_EQ(excel->get_UseConstantColWidth(&value), S_OK);
    EXPECT_EQ(value, VARIANT_FALSE);
    // VARIANT_TRUE is -1, so 5 must be turned into it when stored or read. Handing back 5 would
    // break callers that compare with VARIANT_TRUE.
    ASSERT_EQ(excel->put_UseConstantColWidth(5), S_OK);
    ASSERT_EQ(excel->get_UseConstantColWidth(&value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE);
    // 1 is the ordinary C and Win32 TRUE, which a caller may well pass where VARIANT_TRUE is
    // meant.
    ASSERT_EQ(excel->put_ExcelTabHasColumnHeadings(1), S_OK);
    ASSERT_EQ(excel->get_ExcelTabHasColumnHeadings(&value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE);
}

// The three kinds share the page-range interface, so the compiler lets each be passed to the
// others' CopyTo and Equals; the objects must tell the kinds apart themselves.
TEST_F(ValueObjectExportOptionEdges, OptionsOfAnotherKindAreNotCopiedIntoAndCompareUnequal)
{
    using P = IPQXPageBasedExportFormatOptions;
    ComPtr<P> pdf = create<P>(clsidPdf);
    ComPtr<P> rtf = create<P>(clsidRtfWord);
    ComPtr<P> excel = create<P>(clsidExcel);
    for (const ComPtr<P>& options : {pdf, rtf, excel}) {
        ASSERT_EQ(options->put_StartPageNumber(2), S_OK);
    }

    // Every pair of different kinds, both ways: never equal, never copied into, the target untouched.
    for (const ComPtr<P>& source : {pdf, rtf, excel}) {
        for (const ComPtr<P>& target : {pdf, rtf, excel}) {
            // The lists hold pointers to the same three objects, so equal pointers mean an object
            // paired with itself, which is not the case under test.
            if (source == target) {
                continue;
            }
            // The source gets 9 and the target 0, so even a partly done copy would show in the
            // target's end page.
            ASSERT_EQ(source->put_EndPageNumber(9), S_OK);
            ASSERT_EQ(target->put_EndPageNumber(0), S_OK);
            EXPECT_EQ(source->CopyTo(target.get(), VARIANT_TRUE), E_INVALIDARG);
            LONG end = -1;
            ASSERT_EQ(target->get_EndPageNumber(&end), S_OK);
            EXPECT_EQ(end, 0) << "nothing of a refused copy is set";
            // Back to 0, so both sides now have start page 2 and end page 0 and the kind is the
            // only thing left to make them unequal.
            ASSERT_EQ(source->put_EndPageNumber(0), S_OK);
            VARIANT_BOOL equal = VARIANT_TRUE;
            EXPECT_EQ(source->Equals(target.get(), &equal), S_OK);
            EXPECT_EQ(equal, VARIANT_FALSE) << "the same page range, another kind";
        }
    }
    VARIANT_BOOL equal = VARIANT_TRUE;

    // The counterpart to the refusals: a separate object of the same kind is copied into and then
    // compares equal.
    ComPtr<P> otherRtf = create<P>(clsidRtfWord);
    ASSERT_EQ(rtf->CopyTo(otherRtf.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(rtf->Equals(otherRtf.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);

    EXPECT_EQ(rtf->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(rtf->Equals(nullptr, &equal), E_POINTER);
    // The flag was true after the compare above, so the false here was written by the call that
    // answered E_POINTER.
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(rtf->Equals(otherRtf.get(), nullptr), E_POINTER);
}

// Export options whose format options cannot be read: a compare against them fails.
class BrokenExportOptions final : public platform::com::ComObject<BrokenExportOptions, IPQXExportOptions> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // Gives the same format as new export options have, so a compare finds no difference here and
    // goes on to the format options, where it fails.
    HRESULT get_ExportFormatType(LONG* value) override
    {
        *value = qxReportExportFormatPDF;
        return S_OK;
    }
    HRESULT put_ExportFormatType(LONG) override { return E_NOTIMPL; }
    // A different code from the E_NOTIMPL of the other methods, so the test can tell from the
    // result which call failed.
    HRESULT get_FormatOptions(IDispatch**) override { return E_ACCESSDENIED; }
    HRESULT put_FormatOptions(IDispatch*) override { return E_ACCESSDENIED; }
    HRESULT Clone(VARIANT_BOOL, IPQXExportOptions**) override { return E_NOTIMPL; }
    HRESULT CopyTo(IPQXExportOptions*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(IPQXExportOptions*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_ClassName(BSTR*) override { return E_NOTIMPL; }

private:
    // Private, so the object cannot be placed on the stack or deleted from outside; its lifetime
    // follows its reference count.
    ~BrokenExportOptions() override = default;
};

TEST_F(ValueObjectExportOptionEdges, AFailingTargetFailsTheCompareAsUnequalAndTheCopy)
{
    ComPtr<IPQXExportOptions> options = create<IPQXExportOptions>(clsidExportOptions);
    ComPtr<IPQXExportOptions> broken = testsupport::makeObject<BrokenExportOptions, IPQXExportOptions>();
    ASSERT_TRUE(broken);
    VARIANT_BOOL equal = VARIANT_TRUE;
    // The target's own error must come through unchanged. The flag starts as true, so the false
    // checked next has to be written by the failing call.
    EXPECT_EQ(options->Equals(broken.get(), &equal), E_ACCESSDENIED);
    EXPECT_EQ(equal, VARIANT_FALSE) << "a compare that failed part-way proved nothing";
    // E_NOTIMPL comes from the target's put_ExportFormatType and E_ACCESSDENIED would come from
    // its put_FormatOptions, so the code shows that the format is copied first and that the copy
    // stops at the first failure.
    EXPECT_EQ(options->CopyTo(broken.get(), VARIANT_TRUE), E_NOTIMPL) << "the format's setter fails first";
}

TEST_F(ValueObjectExportOptionEdges, FormatOptionsAnswerThePageRangeInterfaceAsTheirOwnAndKeepTheirReservedSlots)
{
    for (const CLSID& clsid : {clsidPdf, clsidRtfWord, clsidExcel}) {
        ComPtr<IUnknown> object = createByClsid(clsid);
        ComPtr<IPQXPageBasedExportFormatOptions> base =
            object.as<IPQXPageBasedExportFormatOptions>(IPQXPageBasedExportFormatOptions::iid);
        ASSERT_TRUE(base);
        // Asking for IDispatch and for the page-range interface must give the same pointer, so
        // that callers of either reach the same method table.
        EXPECT_EQ(base.get(), object.as<IPQXPageBasedExportFormatOptions>(IID_IDispatch).get())
            << "one entry: the derived interface's own pointer";
        // The reserved methods do nothing but hold their places in the method table; removing one
        // would move every method after it and break callers built against the interface.
        EXPECT_EQ(base->reserved1(), E_NOTIMPL);
        EXPECT_EQ(base->reserved5(), E_NOTIMPL);
        ComPtr<ISupportErrorInfo> support = object.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
        ASSERT_TRUE(support);
        // S_FALSE is the standard answer for an interface whose methods supply no error objects.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPQXObject), S_FALSE);
        EXPECT_TRUE(object.as<IUnknown>(IID_IMarshal));
    }
    // The reverse check: the export options hold format options but must not pass for them, or
    // they could be nested in each other.
    EXPECT_FALSE(createByClsid(clsidExportOptions).as<IUnknown>(IPQXPageBasedExportFormatOptions::iid));
    testsupport::expectSoundTable(tolvark::CExportOptions::dispatchTable());
    testsupport::expectSoundTable(tolvark::CPDFExportFormatOptions::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRTFWordExportFormatOptions::dispatchTable());
    testsupport::expectSoundTable(tolvark::CExcelExportFormatOptions::dispatchTable());
}

TEST_F(ValueObjectExportOptionEdges, ExportOptionsCloneThroughTheGenericInterfaceWithTheirFormatOptions)
{
    ComPtr<IPQXExportOptions> source = create<IPQXExportOptions>(clsidExportOptions);
    // Uses the RTF and Word class, so that finding its interface on the clone's options shows that
    // their class was kept and not replaced by the PDF default.
    ASSERT_EQ(source->put_FormatOptions(create<IPQXRTFWordExportFormatOptions>(clsidRtfWord).get()), S_OK);
    ComPtr<IPQXExportOptions> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, clone.put()), S_OK);
    ASSERT_TRUE(clone);
    ComPtr<IDispatch> copied = formatOptionsOf(clone.get());
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied.as<IUnknown>(IPQXRTFWordExportFormatOptions::iid));
    // The temporaries live to the end of this statement, so both objects exist while their
    // addresses are compared and a reused address cannot pass for a shared object.
    EXPECT_NE(copied.as<IUnknown>(IID_IUnknown).get(), formatOptionsOf(source.get()).as<IUnknown>(IID_IUnknown).get());
}

}  // namespace
