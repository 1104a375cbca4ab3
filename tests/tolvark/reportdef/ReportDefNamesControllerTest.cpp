// The naming rules of the report-definition controller against the report definition it holds:
// default names made unique among every area, section and report object without regard to case,
// counters that restart with each new definition, names made from fields, areas and group texts,
// the character check raised with the caller's code, and the finds by name in walking order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/reportserver/models/FieldsInterfaces.h"
#include "tests/tolvark/reportdef/ReportLayoutSupport.h"

namespace {

using namespace reportlayouttest;

// Runs the naming and find calls of the controller behind core() against small layouts that
// holdReport installs as its definition. Each test builds areas, sections and report objects whose
// names clash on purpose, then compares the names handed out or the elements found. Names handed
// out are not added to the layout, so a later answer differs only where a running counter has
// moved on. The order of calls within a test therefore matters for object names.
class ReportDefNamesInReport : public ReportLayoutFixture {
protected:
    // The copy gives the tests a value that does not depend on how long the returned string lives.
    std::u16string uniqueObjectName(long kind) { return std::u16string(core().MakeUniqueObjectName(kind).view()); }
    std::u16string sectionNameFor(sa::IPQXArea* area)
    {
        return std::u16string(core().MakeDefaultSectionName(area).view());
    }
    // A failed put_Name is reported as a test failure, but the field is still returned, through
    // its general field interface.
    ComPtr<sa::IPQXField> databaseField(std::u16string_view name)
    {
        const auto field = make<sa::IPQXDatabaseField>(CLSID_DatabaseField);
        EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
        return face<sa::IPQXField>(field.get());
    }
};

TEST_F(ReportDefNamesInReport, AFreshControllerNumbersEachKindFromOneAndHeadingsWithTexts)
{
    holdReport({});
    EXPECT_EQ(uniqueObjectName(sa::reportObjectText), u"Text1");
    // Field headings draw on the same counter as texts, so this is the second Text; charts count
    // separately and start at 1.
    EXPECT_EQ(uniqueObjectName(sa::reportObjectFieldHeading), u"Text2");
    EXPECT_EQ(uniqueObjectName(sa::reportObjectChart), u"Chart1");
    // 13 and -1 lie on either side of the known kinds 1 to 12. Both fall back to Invalid and share
    // one counter, hence 1 and then 2.
    EXPECT_EQ(std::u16string(core().MakeDefaultObjectName(13).view()), u"Invalid1");
    EXPECT_EQ(std::u16string(core().MakeDefaultObjectName(-1).view()), u"Invalid2");
}

TEST_F(ReportDefNamesInReport, UniqueNamesSkipEveryElementsNameWithoutCaseAndUseUpTheNumbers)
{
    // The object called Chart1 is a subreport, so a name counts as taken whatever the kind of the
    // element bearing it.
    holdReport({areaOf(u"TEXT1", sa::areaDetail,
                       {sectionOf(u"chart2", sa::areaDetail,
                                  {reportObjectOf(CLSID_ReportObject, u"Chart1", sa::reportObjectSubreport)})})});
    EXPECT_EQ(uniqueObjectName(sa::reportObjectText), u"Text2");    // an area bears Text1
    EXPECT_EQ(uniqueObjectName(sa::reportObjectChart), u"Chart3");  // an object and a section
    // Chart3 was never placed in the report, yet the counter has passed it. MakeUniqueName keeps
    // no counter, so the next line finds 1 and 2 taken and 3 still free.
    EXPECT_EQ(uniqueObjectName(sa::reportObjectChart), u"Chart4");
    EXPECT_EQ(std::u16string(core().MakeUniqueName(SABstr(u"Chart")).view()), u"Chart3");  // from 1 each time
}

TEST_F(ReportDefNamesInReport, ANewReportDefinitionRestartsTheCounters)
{
    holdReport({});
    EXPECT_EQ(uniqueObjectName(sa::reportObjectBox), u"Box1");
    EXPECT_EQ(uniqueObjectName(sa::reportObjectBox), u"Box2");
    // Taking the definition away keeps them running; giving one restarts them.
    ASSERT_EQ(controller_->put_ReportDefinition(nullptr), S_OK);
    // MakeDefaultObjectName needs no definition, whereas MakeUniqueObjectName would raise
    // E_POINTER here.
    EXPECT_EQ(std::u16string(core().MakeDefaultObjectName(sa::reportObjectBox).view()), u"Box3");
    holdReport({});
    EXPECT_EQ(uniqueObjectName(sa::reportObjectBox), u"Box1");
}

TEST_F(ReportDefNamesInReport, SectionNamesComeFromTheAreasNameOrKind)
{
    const auto named = areaOf(u"Body", sa::areaDetail);
    const auto detail = areaOf(u"", sa::areaDetail);
    const auto pageHeader = areaOf(u"", sa::areaPageHeader);
    const auto kindSix = areaOf(u"", 6);
    holdReport({named, detail, pageHeader, kindSix,
                areaOf(u"Other", sa::areaReportFooter, {sectionOf(u"PageHeaderSection1", sa::areaReportFooter)})});
    // The area's own name wins over its kind: a detail area called Body gives BodySection1, not
    // DetailSection1.
    EXPECT_EQ(sectionNameFor(named.get()), u"BodySection1");
    EXPECT_EQ(sectionNameFor(detail.get()), u"DetailSection1");
    // PageHeaderSection1 is taken by a section in another area, so uniqueness spans the whole
    // report.
    EXPECT_EQ(sectionNameFor(pageHeader.get()), u"PageHeaderSection2");
    // Kind 6 has no text, which leaves the bare word Section. A null area gives the same name
    // again, as nothing was reserved by the first call.
    EXPECT_EQ(sectionNameFor(kindSix.get()), u"Section1");
    EXPECT_EQ(sectionNameFor(nullptr), u"Section1");
}

TEST_F(ReportDefNamesInReport, GroupAreaNamesBeginWithoutANumber)
{
    // The bare name is tried first and a number is added only on a clash. CustomerNameFooter is
    // taken, giving CustomerNameFooter1; GroupHeader and GroupHeader1 are both taken, giving
    // GroupHeader2.
    holdReport({areaOf(u"CustomerNameFooter", sa::areaGroupFooter),
                areaOf(u"GroupHeader", sa::areaGroupHeader, {sectionOf(u"GroupHeader1", sa::areaGroupHeader)})});
    struct Case {
        const char16_t* baseText;
        bool isFooter;
        std::u16string_view name;
    };
    // A base text that is null, empty or without a letter, such as two hyphens, is replaced by
    // Group.
    for (const Case& c :
         {Case{u"Customer.Name", false, u"CustomerNameHeader"}, Case{u"Customer.Name", true, u"CustomerNameFooter1"},
          Case{u"", false, u"GroupHeader2"}, Case{u"--", true, u"GroupFooter"}, Case{nullptr, true, u"GroupFooter"},
          Case{u"Région 中", false, u"Région中Header"}}) {
        EXPECT_EQ(core().MakeDefaultGroupAreaName(SABstr(c.baseText), c.isFooter).view(), c.name)
            << std::string(c.name.begin(), c.name.end());
    }
}

TEST_F(ReportDefNamesInReport, FieldObjectNamesComeFromTheFieldsNameAsAnIdentifier)
{
    // Field1 is taken so that the fallback text Field must move on to 2. Unlike group areas, field
    // objects carry a number even without a clash.
    holdReport({areaOf(
        u"", sa::areaDetail,
        {sectionOf(u"", sa::areaDetail, {reportObjectOf(CLSID_ReportObject, u"Field1", sa::reportObjectSubreport)})})});
    struct Case {
        std::u16string_view fieldName;  // empty: no field
        std::u16string_view name;
    };
    for (const Case& c : {Case{u"Customer Name", u"CustomerName1"}, Case{u"Café", u"Café1"}, Case{u"中文", u"中文1"},
                          Case{u"1st Order-Date", u"stOrderDate1"}, Case{u"123", u"Field2"}, Case{u"", u"Field2"}}) {
        // An empty name stands for a null field, which ends in the same fallback as a name made
        // only of digits.
        const ComPtr<sa::IPQXField> field = c.fieldName.empty() ? nullptr : databaseField(c.fieldName);
        EXPECT_EQ(core().MakeDefaultFieldObjectName(field.get()).view(), c.name)
            << std::string(c.fieldName.begin(), c.fieldName.end());
    }
}

TEST_F(ReportDefNamesInReport, NameIdsAreCheckedWithTheCallersCode)
{
    holdReport({});
    struct Case {
        const char16_t* name;
        UINT messageId;  // 0: passes
    };
    const HRESULT codes[] = {qxErrInvalidReportObjectName, qxErrInvalidReportSectionName, qxErrInvalidReportAreaName};
    // The HRESULT follows the caller's code while the message id depends on the name alone, so
    // every name is tried with each code.
    for (const HRESULT code : codes) {
        for (const Case& c :
             {Case{u"abc", 0}, Case{u"Café2", 0}, Case{u"中文", 0}, Case{u"x\u00A0y", 17108}, Case{u"9abc", 17108},
              Case{u"ab-c", 17108}, Case{u"_a", 17108}, Case{u"", 16955}, Case{nullptr, 16955}}) {
            expectRule([&] { core().CheckNameId(SABstr(c.name), code); }, c.messageId == 0 ? S_OK : code, c.messageId,
                       "case " + std::to_string(c.messageId));
        }
    }
}

TEST_F(ReportDefNamesInReport, TheFirstElementInWalkingOrderIsFound)
{
    const auto amountObject = reportObjectOf(CLSID_ReportObject, u"Amount", sa::reportObjectSubreport);
    const auto laterSection = sectionOf(u"amount", sa::areaDetail);
    const auto totalsSection = sectionOf(u"Totals", sa::areaReportHeader);
    const auto header = areaOf(u"Header", sa::areaReportHeader, {totalsSection});
    // A section's objects are visited before the next section, and an area's sections before the
    // next area. So AMOUNT meets the object in D1 before the later section, and TOTALS meets the
    // section in Header before the last area.
    holdReport({header,
                areaOf(u"Detail", sa::areaDetail, {sectionOf(u"D1", sa::areaDetail, {amountObject}), laterSection}),
                areaOf(u"totals", sa::areaReportFooter)});
    // COM guarantees a stable pointer only for IUnknown, so elements are compared by identity
    // rather than by interface pointer.
    const auto identity = [](IUnknown* element) { return sa_error::test::identityOf(element); };
    EXPECT_EQ(identity(core().FindNamedElement(SABstr(u"AMOUNT")).get()), identity(amountObject.get()));
    EXPECT_EQ(identity(core().FindNamedElement(SABstr(u"TOTALS")).get()), identity(totalsSection.get()));
    EXPECT_EQ(identity(core().FindNamedElement(SABstr(u"header")).get()), identity(header.get()));
    EXPECT_FALSE(core().FindNamedElement(SABstr(u"Nothing")));

    EXPECT_EQ(identity(core().FindReportObjectByName(SABstr(u"amount")).get()), identity(amountObject.get()));
    // A find by type passes over other kinds: the object Amount comes earlier, yet the section is
    // returned.
    EXPECT_EQ(identity(core().FindSectionByName(SABstr(u"AMOUNT")).get()), identity(laterSection.get()));
    EXPECT_EQ(elementName(core().FindAreaByName(SABstr(u"TOTALS")).get()), u"totals");
    // These names exist, but on elements of another type; the result is an empty pointer, not an
    // error.
    EXPECT_FALSE(core().FindReportObjectByName(SABstr(u"Totals")));
    EXPECT_FALSE(core().FindSectionByName(SABstr(u"Header")));
    EXPECT_FALSE(core().FindAreaByName(SABstr(u"D1")));
}

TEST_F(ReportDefNamesInReport, FindsWithoutANameOrADefinitionRaise)
{
    struct Case {
        const char* what;
        std::function<void()> find;
        HRESULT hr;
        UINT messageId;
    };
    auto& c = core();
    // No definition is held in this test. The first three rows still raise their own codes, which
    // shows that the name is checked before the definition.
    const Case cases[] = {
        {"object", [&] { c.FindReportObjectByName(SABstr(u"")); }, qxErrInvalidReportObjectName, 16955},
        {"section", [&] { c.FindSectionByName(SABstr()); }, qxErrInvalidReportSectionName, 16956},
        {"area", [&] { c.FindAreaByName(SABstr(u"")); }, qxErrInvalidReportAreaName, 17109},
        {"element, no definition", [&] { c.FindNamedElement(SABstr(u"A")); }, E_POINTER, 0},
        {"object, no definition", [&] { c.FindReportObjectByName(SABstr(u"A")); }, E_POINTER, 0},
        {"section, no definition", [&] { c.FindSectionByName(SABstr(u"A")); }, E_POINTER, 0},
        {"area, no definition", [&] { c.FindAreaByName(SABstr(u"A")); }, E_POINTER, 0},
        {"unique name, no definition", [&] { c.MakeUniqueObjectName(1); }, E_POINTER, 0},
    };
    for (const Case& rule : cases) {
        expectRule(rule.find, rule.hr, rule.messageId, rule.what);
    }
}

}  // namespace
