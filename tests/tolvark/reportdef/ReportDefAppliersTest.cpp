// The named parameters of the layout's actions and the controller's appliers, called directly: the
// bag the insert/delete writer makes, the property readers and appliers, and what each applier
// checks, changes and leaves alone (both models when the data definition takes part).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ComObject.h"
#include "tests/tolvark/reportdef/ReportDefEditSupport.h"

namespace {

using namespace reportedittest;
using tolvark::CReportDefController2;

using ReportDefAppliersTest = StandardEditFixture;

// The whole layout and data definition in one line, to see that nothing changed.
std::string everything(StandardEditFixture& t)
{
    // The parts are joined by "|" in a fixed order: areas, objects of Details, objects of
    // PageFooterSection, height of Details, result fields, groups. An empty part still leaves its
    // separator, so "Old,NameField||250|ID,Name|G:Name,G:Amount" says that PageFooterSection holds
    // no objects. Section names and object widths are not in the text, so a case about those needs
    // its own look.
    std::string text = t.areaNames() + "|";
    for (const char16_t* name : {u"Details", u"PageFooterSection"}) {
        text += t.objectNames(name) + "|";
    }
    return text + t.sectionHeight(u"Details") + "|" + t.resultFieldNames() + "|" + t.groupNames();
}

using Applier = void (CReportDefController2::*)(sa::IPQXPropertyBag*);

// One row of the table: the applier to call, how to make its bag, the outcome expected and what to
// read afterwards. Rows hold functions instead of ready bags because the table is shared by all
// the cases and exists before any fixture does.
struct ApplierCase {
    const char* name;
    Applier apply;
    // Runs against the fixture of the running test, so that fields, areas and objects in the bag
    // can be taken from that test's own report.
    std::function<ComPtr<sa::IPQXPropertyBag>(StandardEditFixture&)> bag;
    // S_OK stands for a call that raised nothing; a failure is the code carried by the _com_error
    // the applier throws.
    HRESULT hr;
    // Reads the part of the models the case is about. It runs before and after the call, so it
    // must not change anything itself.
    std::function<std::string(StandardEditFixture&)> look;
    const char* after;  // null: everything as it was
};

// Turns an insert/delete bag into one for a field object by adding to the same bag and handing it
// back. The bag then holds two independent positions: InsDelGeneric_Index is the object's place in
// its section, FieldIndex the field's place among the result fields.
ComPtr<sa::IPQXPropertyBag> withField(ComPtr<sa::IPQXPropertyBag> bag, IUnknown* field, LONG fieldIndex)
{
    EXPECT_EQ(bag->put_Value(ComBstr(u"Field").get(), objectValue(field).get()), S_OK);
    EXPECT_EQ(bag->put_Value(ComBstr(u"FieldIndex").get(), ComVariant(fieldIndex).get()), S_OK);
    return bag;
}

// The table is built once, on the first call, and returned by reference. Test registration needs
// its size and names before any test runs, so nothing in it may depend on a live fixture.
const std::vector<ApplierCase>& applierCases()
{
    using T = StandardEditFixture;
    using C = CReportDefController2;
    // Captures nothing and is copied into each row that uses it, so the static table does not
    // refer to this local after the function returns.
    const auto details = [](T& t) { return t.objectNames(u"Details"); };
    // Each row starts from the standard report: Details holds Old and NameField, area Detail holds
    // the one section Details, the result fields are ID and Name, and the groups are G:Name and
    // G:Amount. The expected texts follow from that, so a change to the fixture's report changes
    // them too. Names must stay distinct after every character that is no letter or digit has
    // become an underscore, since they become test names.
    static const std::vector<ApplierCase> cases{
        {"an object at the count is appended", &C::ApplyAddReportObject,
         [](T& t) { return t.insertDelete(u"Details", T::textObject(u"Text1").get(), 2); }, S_OK, details,
         "Old,NameField,Text1"},
        {"an object before the first", &C::ApplyAddReportObject,
         [](T& t) { return t.insertDelete(u"Details", T::textObject(u"Text1").get(), 0); }, S_OK, details,
         "Text1,Old,NameField"},
        {"an object beyond the count", &C::ApplyAddReportObject,
         [](T& t) { return t.insertDelete(u"Details", T::textObject(u"Text1").get(), 3); }, E_UNEXPECTED, details,
         nullptr},
        {"an object at -1", &C::ApplyAddReportObject,
         [](T& t) { return t.insertDelete(u"Details", T::textObject(u"Text1").get(), -1); }, E_UNEXPECTED, details,
         nullptr},
        {"an object without one", &C::ApplyAddReportObject, [](T& t) { return t.insertDelete(u"Details", nullptr, 0); },
         E_UNEXPECTED, details, nullptr},
        {"an object into no section", &C::ApplyAddReportObject,
         [](T& t) { return t.insertDelete(u"Nowhere", T::textObject(u"Text1").get(), 0); }, E_UNEXPECTED, details,
         nullptr},
        {"an object removed", &C::ApplyRemoveReportObject, [](T& t) { return t.insertDelete(u"Details", nullptr, 1); },
         S_OK, details, "Old"},
        {"an object removed at the count: the collection decides", &C::ApplyRemoveReportObject,
         [](T& t) { return t.insertDelete(u"Details", nullptr, 2); }, DISP_E_BADINDEX, details, nullptr},
        {"an object removed from no section", &C::ApplyRemoveReportObject,
         [](T& t) { return t.insertDelete(u"Nowhere", nullptr, 0); }, E_UNEXPECTED, details, nullptr},
        {"an object replaced keeps its identity", &C::ApplyReplaceReportObject,
         [](T&) {
             // The replacement bears the old name and differs only in width. The look joins the
             // names with the width of object 0, so "Old,NameField:700" shows that the new width
             // arrived while name and position stayed.
             const auto wider = T::textObject(u"Old");
             EXPECT_EQ(wider->put_Width(700), S_OK);
             return bagOf({{u"ModifyGeneric_OldName", ComVariant(u"Old")},
                           {u"ModifyGeneric_NewObject", objectValue(wider.get())}});
         },
         S_OK, [](T& t) { return t.objectNames(u"Details") + ":" + t.objectWidth(u"Details", 0); },
         "Old,NameField:700"},
        {"an object replaced that the report lacks", &C::ApplyReplaceReportObject,
         [](T&) {
             // The object to replace is found by ModifyGeneric_OldName; a name that is not in the
             // report is an error, and the new object is not added instead.
             return bagOf({{u"ModifyGeneric_OldName", ComVariant(u"Missing")},
                           {u"ModifyGeneric_NewObject", objectValue(T::textObject(u"Missing").get())}});
         },
         E_UNEXPECTED, details, nullptr},
        {"a section at the count is appended", &C::ApplyAddSection,
         [](T& t) { return t.insertDelete(u"Detail", reportlayouttest::sectionOf(u"Extra", 4).get(), 1); }, S_OK,
         [](T& t) { return t.sectionNames(u"Detail"); }, "Details,Extra"},
        {"a section holding an object", &C::ApplyAddSection,
         [](T& t) {
             // Index 1 equals the section count and is accepted in the row for an empty section,
             // so here it is the object inside the section that causes the refusal.
             return t.insertDelete(u"Detail", reportlayouttest::sectionOf(u"Extra", 4, {T::textObject(u"Text1")}).get(),
                                   1);
         },
         E_UNEXPECTED, [](T& t) { return t.sectionNames(u"Detail"); }, nullptr},
        {"a section beyond the count", &C::ApplyAddSection,
         [](T& t) { return t.insertDelete(u"Detail", reportlayouttest::sectionOf(u"Extra", 4).get(), 2); },
         E_UNEXPECTED, [](T& t) { return t.sectionNames(u"Detail"); }, nullptr},
        {"a section into no area", &C::ApplyAddSection,
         [](T& t) { return t.insertDelete(u"Nowhere", reportlayouttest::sectionOf(u"Extra", 4).get(), 0); },
         E_UNEXPECTED, [](T& t) { return t.sectionNames(u"Detail"); }, nullptr},
        {"an empty section removed", &C::ApplyRemoveSection,
         [](T& t) { return t.insertDelete(u"PageFooter", nullptr, 0); }, S_OK,
         [](T& t) { return t.sectionNames(u"PageFooter"); }, ""},
        {"a section that still holds objects", &C::ApplyRemoveSection,
         [](T& t) { return t.insertDelete(u"Detail", nullptr, 0); }, E_UNEXPECTED,
         [](T& t) { return t.sectionNames(u"Detail"); }, nullptr},
        {"section properties", &C::ApplySectionProperties,
         [](T&) {
             // The host is found by its old name although the same bag renames it. Afterwards the
             // height has to be read through "Body", because no section is called Details any
             // more.
             return bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Details")},
                           {u"Height", ComVariant(400)},
                           {u"Name", ComVariant(u"Body")}});
         },
         S_OK, [](T& t) { return t.sectionNames(u"Detail") + ":" + t.sectionHeight(u"Body"); }, "Body:400"},
        {"section properties of the host's name only", &C::ApplySectionProperties,
         [](T&) {
             // ModifyGeneric_HostName only picks the section and is not a property to apply, so a
             // bag with nothing else succeeds and changes nothing.
             return bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Details")}});
         },
         S_OK, everything, nullptr},
        {"a section property no section has is passed over", &C::ApplySectionProperties,
         [](T&) {
             // The unknown name stands before Height on purpose: a height of 300 afterwards shows
             // that the applier went on to the next property instead of stopping or failing at
             // Colour.
             return bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Details")},
                           {u"Colour", ComVariant(3)},
                           {u"Height", ComVariant(300)}});
         },
         S_OK, [](T& t) { return t.sectionHeight(u"Details"); }, "300"},
        {"properties of no section", &C::ApplySectionProperties,
         [](T&) {
             // Height is a property that sections have, so the failure comes from the host name
             // alone.
             return bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Nowhere")}, {u"Height", ComVariant(1)}});
         },
         E_UNEXPECTED, everything, nullptr},
        {"area properties", &C::ApplyAreaProperties,
         [](T&) {
             // Areas have no Height, so that entry is passed over and Name after it still takes
             // effect. The sections are then found under the area's new name, Body.
             return bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Detail")},
                           {u"Height", ComVariant(1)},
                           {u"Name", ComVariant(u"Body")}});
         },
         S_OK, [](T& t) { return t.sectionNames(u"Body"); }, "Details"},
        {"properties of no area", &C::ApplyAreaProperties,
         [](T&) {
             return bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Nowhere")}, {u"Name", ComVariant(u"X")}});
         },
         E_UNEXPECTED, everything, nullptr},
        {"a field object and its result field", &C::ApplyAddFieldObject,
         [](T& t) {
             // The two positions differ, which shows that they are not mixed up: the object goes
             // to 0 and gives "AmountField,Old,NameField", the field goes to 1 and gives
             // "ID,Amount,Name".
             return withField(t.insertDelete(u"Details", T::fieldObject(u"AmountField", u"{T.Amount}").get(), 0),
                              t.own(u"Amount").get(), 1);
         },
         S_OK, everything,
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter|"
         "AmountField,Old,NameField||250|ID,Amount,Name|G:Name,G:Amount"},
        {"a field object without its field", &C::ApplyAddFieldObject,
         [](T& t) { return t.insertDelete(u"Details", T::fieldObject(u"AmountField", u"{T.Amount}").get(), 0); },
         E_UNEXPECTED, everything, nullptr},
        {"a field object beyond the count", &C::ApplyAddFieldObject,
         [](T& t) {
             // Details holds two objects, so 2 would append and 3 is out of range. The field and
             // its index are acceptable by themselves, yet the result fields must stay "ID,Name":
             // a bad position in the layout keeps the data definition unchanged as well.
             return withField(t.insertDelete(u"Details", T::fieldObject(u"AmountField", u"{T.Amount}").get(), 3),
                              t.own(u"Amount").get(), 1);
         },
         E_UNEXPECTED, everything, nullptr},
        {"a field object whose field the database lacks changes neither model", &C::ApplyAddFieldObject,
         [](T& t) {
             // The object's position 0 is valid and only the field is refused. Comparing
             // everything shows that no field object is left in the layout without its result
             // field.
             return withField(t.insertDelete(u"Details", T::fieldObject(u"LostField", u"{T.Lost}").get(), 0),
                              datadeftest::newDatabaseField(u"Lost").get(), 1);
         },
         static_cast<HRESULT>(0x80042002), everything, nullptr},
        {"a field object removed with its result field", &C::ApplyRemoveFieldObject,
         [](T& t) {
             // Object 1 is NameField and result field 1 is Name. Both go, leaving "Old" and "ID".
             return withField(t.insertDelete(u"Details", t.objectAt(u"Details", 1).get(), 1), t.own(u"Name").get(), 1);
         },
         S_OK, everything,
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter|"
         "Old||250|ID|G:Name,G:Amount"},
        {"a field object removed at the count", &C::ApplyRemoveFieldObject,
         [](T& t) {
             // Removing accepts 0 and 1 here, while adding would also accept the count, 2. This
             // applier answers E_UNEXPECTED itself, unlike the plain object removal above, where
             // the collection answers DISP_E_BADINDEX.
             return withField(t.insertDelete(u"Details", t.objectAt(u"Details", 1).get(), 2), t.own(u"Name").get(), 1);
         },
         E_UNEXPECTED, everything, nullptr},
        {"a field object removed with a result field the definition lacks", &C::ApplyRemoveFieldObject,
         [](T& t) {
             // The object's index is valid and the field's index 5 is not, as there are two result
             // fields. NameField must still be in Details afterwards, so a failure in the data
             // definition may not leave the layout half changed.
             return withField(t.insertDelete(u"Details", t.objectAt(u"Details", 1).get(), 1), t.own(u"Name").get(), 5);
         },
         DISP_E_BADINDEX, everything, nullptr},
        {"a pair added in the middle", &C::ApplyAddGroupAreaPair, [](T& t) { return t.pairBag(1, u"Day"); }, S_OK,
         everything,
         "ReportHeader,PageHeader,GroupHeader1,DayHeader,GroupHeader2,Detail,GroupFooter2,DayFooter,GroupFooter1,"
         "PageFooter,ReportFooter|Old,NameField||250|ID,Name|G:Name,G:Day,G:Amount"},
        {"a pair added innermost", &C::ApplyAddGroupAreaPair, [](T& t) { return t.pairBag(2, u"Day"); }, S_OK,
         [](T& t) { return t.areaNames(); },
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,DayHeader,Detail,DayFooter,GroupFooter2,GroupFooter1,"
         "PageFooter,ReportFooter"},
        {"a pair added beyond the groups", &C::ApplyAddGroupAreaPair, [](T& t) { return t.pairBag(3, u"Day"); },
         E_UNEXPECTED, everything, nullptr},
        {"a pair whose group's field the database lacks changes neither model", &C::ApplyAddGroupAreaPair,
         [](T& t) { return t.pairBag(0, u"Lost"); }, static_cast<HRESULT>(0x80042002), everything, nullptr},
        {"a pair removed", &C::ApplyRemoveGroupAreaPair,
         [](T&) {
             // GroupIndex is enough by itself; AreaPair can be left out. Index 0 takes the
             // outermost group with both its areas, GroupHeader1 and GroupFooter1, and G:Name from
             // the data definition.
             return bagOf({{u"GroupIndex", ComVariant(0)}});
         },
         S_OK, everything,
         "ReportHeader,PageHeader,GroupHeader2,Detail,GroupFooter2,PageFooter,ReportFooter|Old,NameField||250|ID,Name|"
         "G:Amount"},
        {"a pair removed at the group count", &C::ApplyRemoveGroupAreaPair,
         [](T&) {
             // With two groups the last valid index is 1. Adding a pair at 2 is allowed, removing
             // one there is not.
             return bagOf({{u"GroupIndex", ComVariant(2)}});
         },
         DISP_E_BADINDEX, everything, nullptr},
        {"a pair removed below 0", &C::ApplyRemoveGroupAreaPair,
         [](T&) {
             return bagOf({{u"GroupIndex", ComVariant(-1)}});
         },
         DISP_E_BADINDEX, everything, nullptr},
        {"a pair removed that is not the one given", &C::ApplyRemoveGroupAreaPair,
         [](T& t) {
             // When AreaPair is given it has to agree with the index. Index 0 is valid by itself,
             // but the pair is made of the areas of the second group, so the call is refused and
             // neither group is removed.
             return bagOf(
                 {{u"GroupIndex", ComVariant(0)},
                  {u"AreaPair",
                   objectValue(t.pairOf(t.copyOfArea(u"GroupHeader2"), t.copyOfArea(u"GroupFooter2")).get())}});
         },
         E_UNEXPECTED, everything, nullptr},
        {"a pair moved to the group count", &C::ApplyMoveGroupAreaPair,
         [](T&) {
             // The target of a move is a position among the existing groups, 0 or 1 here. The
             // count does not mean "to the end" as it does when adding.
             return bagOf({{u"From", ComVariant(0)}, {u"To", ComVariant(2)}});
         },
         DISP_E_BADINDEX, everything, nullptr},
        {"a pair moved from the group count", &C::ApplyMoveGroupAreaPair,
         [](T&) {
             return bagOf({{u"From", ComVariant(2)}, {u"To", ComVariant(0)}});
         },
         DISP_E_BADINDEX, everything, nullptr},
    };
    return cases;
}

// Parameterised by the row's index, so each row runs as a test of its own on a new fixture and no
// row sees what another changed.
class ReportDefAppliersCaseTest : public StandardEditFixture, public ::testing::WithParamInterface<std::size_t> {};

// The range is half-open, from 0 up to but not including the size, so a row added to the table
// becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, ReportDefAppliersCaseTest, ::testing::Range<std::size_t>(0, applierCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char c : std::string(applierCases()[info.param].name)) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // "an object at -1" becomes "an_object_at__1". The cast is needed
                                 // because isalnum is undefined for negative values, which a plain
                                 // char can have.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST_P(ReportDefAppliersCaseTest, ChecksThenChanges)
{
    const ApplierCase& c = applierCases()[GetParam()];
    // Both readings are taken before the bag is made, so a bag that altered the report while being
    // built would also show up as a change.
    const std::string lookBefore = c.look(*this);
    const std::string allBefore = everything(*this);
    const ComPtr<sa::IPQXPropertyBag> bag = c.bag(*this);
    // Drops what was heard so far, so that the check on events below sees only those the applier
    // itself caused.
    forget();
    // Brings both outcomes into one form: a raised error is returned as it is and a normal return
    // becomes S_OK, so a single comparison covers the rows that succeed and those that fail.
    const _com_error error = [&] {
        try {
            (core().*c.apply)(bag.get());
        } catch (const _com_error& raised) {
            return raised;
        }
        return _com_error(S_OK);
    }();
    EXPECT_EQ(error.Error(), c.hr);
    if (c.after != nullptr) {
        EXPECT_EQ(c.look(*this), c.after);
    } else {
        EXPECT_EQ(c.look(*this), lookBefore);
        // The look alone may be too narrow: for a refused field object the result fields count as
        // well as the objects. The look is still needed beside it, as section names are not part
        // of this text.
        EXPECT_EQ(everything(*this), allBefore) << "nothing changed";
    }
    if (FAILED(c.hr)) {
        // A failed check is heard by no one; a field the data definition cannot take fails after its
        // before-change event, but no change is announced.
        for (const std::string& line : heard()) {
            // Before-change events end in "ing(", as in "Data.Adding(2,1,G:Day)"; the announcement
            // "Data.Added(2,1,G:Day)" lacks that and would fail here.
            EXPECT_TRUE(line.find("ing(") != std::string::npos) << line;
        }
    }
}

// An index of -2 means "not given" and leaves its key out, whereas -1 is a value and is written. A
// null host name or object leaves its key out too.
TEST_F(ReportDefAppliersTest, WritesTheInsertDeleteKeysThatAreGivenInOrder)
{
    const auto object = textObject(u"Text1");
    // Reads the names by position and not by key, so the order in which the writer put them is
    // tested along with their presence.
    const auto keys = [](sa::IPQXPropertyBag* bag) {
        std::string names;
        LONG count = 0;
        EXPECT_EQ(bag->get_Count(&count), S_OK);
        for (LONG i = 0; i < count; ++i) {
            ComBstr name;
            EXPECT_EQ(bag->get_Name(i, name.receive()), S_OK);
            names += (i == 0 ? "" : ",") + name.toUtf8();
        }
        return names;
    };
    // Only the host index is left out. The index comes before the object in the bag although the
    // object is the earlier argument.
    EXPECT_EQ(keys(core().WriteInsertDeleteParameters(ComBstr(u"Details").get(), -2, object.get(), 0).get()),
              "InsDelGeneric_HostName,InsDelGeneric_Index,InsDelGeneric_Object");
    EXPECT_EQ(keys(core().WriteInsertDeleteParameters(ComBstr(u"Details").get(), -1, object.get(), -1).get()),
              "InsDelGeneric_HostName,InsDelGeneric_HostIndex,InsDelGeneric_Index,InsDelGeneric_Object");
    // With nothing given the writer still returns a bag, one with a count of 0.
    EXPECT_EQ(keys(core().WriteInsertDeleteParameters(nullptr, -2, nullptr, -2).get()), "");

    const auto bag = core().WriteInsertDeleteParameters(ComBstr(u"Details").get(), 3, object.get(), -1);
    ComVariant value;
    ASSERT_EQ(bag->get_Value(ComBstr(u"InsDelGeneric_HostIndex").get(), value.receive()), S_OK);
    // The type is checked before lVal is read, because that member of the variant has meaning only
    // for VT_I4.
    EXPECT_EQ(value.get().vt, VT_I4);
    EXPECT_EQ(value.get().lVal, 3);
    ASSERT_EQ(bag->get_Value(ComBstr(u"InsDelGeneric_HostName").get(), value.receive()), S_OK);
    EXPECT_EQ(ComBstr(value.get().bstrVal).toUtf8(), "Details");
}

// A property bag class that gives no bag: E_NOINTERFACE, or success without an object.
class BaglessPropertyBagClass final : public platform::com::ComObject<BaglessPropertyBagClass, IClassFactory> {
public:
    explicit BaglessPropertyBagClass(HRESULT answer) : answer_(answer) {}
    // The out pointer is cleared before answering, so with S_OK the caller gets success together
    // with a null pointer and has to check both.
    HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return answer_;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    const HRESULT answer_;
};

TEST_F(ReportDefAppliersTest, ABagClassThatGivesNoBagStopsTheWriterWithENoInterface)
{
    for (const HRESULT answer : {E_NOINTERFACE, S_OK, E_OUTOFMEMORY}) {
        // A new registration for each answer, since a class object keeps the one answer it was
        // created with.
        testsupport::ServedClasses bagless;
        ComPtr<IUnknown> classObject;
        ASSERT_EQ(BaglessPropertyBagClass::Create(nullptr, IID_IUnknown, classObject.putVoid(), answer), S_OK);
        ASSERT_TRUE(bagless.add(CLSID_PropertyBag, classObject));
        const _com_error error = sa_error::test::raised(
            [&] { core().WriteInsertDeleteParameters(ComBstr(u"Details").get(), -2, nullptr, 0); });
        // Success without an object is reported as E_NOINTERFACE, the same as a class that says so
        // itself. Other failures keep their code, as E_OUTOFMEMORY does here.
        EXPECT_EQ(error.Error(), answer == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_NOINTERFACE) << std::hex << answer;
    }
}

TEST_F(ReportDefAppliersTest, ReadsAndAppliesTheNamedPropertiesOfSectionsAndAreas)
{
    const auto details = section(u"Details");
    ComVariant value;
    ASSERT_TRUE(core().GetSectionProperty(details.get(), u"Height", *value.receive(), false));
    EXPECT_EQ(value.get().lVal, 250);
    // The lower-case name finds the property Name, so case does not matter in the look-up.
    ASSERT_TRUE(core().GetSectionProperty(details.get(), u"name", *value.receive(), false));
    EXPECT_EQ(ComBstr(value.get().bstrVal).toUtf8(), "Details");
    EXPECT_FALSE(core().GetSectionProperty(details.get(), u"Colour", *value.receive(), false));
    // An unknown property is answered by false and an empty variant, so the name read just before
    // does not linger as if it were the answer.
    EXPECT_EQ(value.type(), VT_EMPTY);

    // The format itself, or a copy of it that the section does not share.
    ComPtr<sa::IPQXSectionFormat> own;
    ASSERT_EQ(details->get_Format(own.put()), S_OK);
    ASSERT_TRUE(core().GetSectionProperty(details.get(), u"Format", *value.receive(), false));
    // Pointers are compared, not contents: with false as the last argument the caller holds the
    // section's live format, and changes to it would reach the section.
    EXPECT_EQ(value.get().pdispVal, static_cast<IDispatch*>(own.get()));
    // The copy read here stays in the variant and is the format applied below, so no other read
    // may come between the two.
    ASSERT_TRUE(core().GetSectionProperty(details.get(), u"Format", *value.receive(), true));
    EXPECT_NE(value.get().pdispVal, static_cast<IDispatch*>(own.get()));
    EXPECT_NE(value.get().pdispVal, nullptr);

    // A format applied is copied into the section's own, which stays the same object.
    EXPECT_TRUE(core().ApplySectionProperty(details.get(), u"Format", value.get()));
    ComPtr<sa::IPQXSectionFormat> after;
    ASSERT_EQ(details->get_Format(after.put()), S_OK);
    EXPECT_EQ(after.get(), own.get());
    // The height is given as a string and converted to a number, so 600 is read back.
    EXPECT_TRUE(core().ApplySectionProperty(details.get(), u"Height", ComVariant(u"600").get()));
    EXPECT_EQ(sectionHeight(u"Details"), "600");
    // An unknown name is reported by false and not by an error, in keeping with the bag applier,
    // which passes over such names.
    EXPECT_FALSE(core().ApplySectionProperty(details.get(), u"Colour", ComVariant(1).get()));

    const auto detail = area(u"Detail");
    ASSERT_TRUE(core().GetAreaProperty(detail.get(), u"Name", *value.receive(), false));
    EXPECT_EQ(ComBstr(value.get().bstrVal).toUtf8(), "Detail");
    EXPECT_FALSE(core().GetAreaProperty(detail.get(), u"Height", *value.receive(), false));
    // Replaces the section's format still held in the variant. The next call needs an area's
    // format, as one of another kind is refused.
    ASSERT_TRUE(core().GetAreaProperty(detail.get(), u"Format", *value.receive(), true));
    EXPECT_TRUE(core().ApplyAreaProperty(detail.get(), u"Format", value.get()));
    EXPECT_TRUE(core().ApplyAreaProperty(detail.get(), u"Name", ComVariant(u"Body").get()));
    EXPECT_EQ(sectionNames(u"Body"), "Details");
    EXPECT_FALSE(core().ApplyAreaProperty(detail.get(), u"Height", ComVariant(1).get()));

    // A null element or a name that is not given is a mistake of the caller and raises
    // E_INVALIDARG, unlike a name that is merely unknown, which gives false.
    for (const auto& refused : std::vector<std::function<void()>>{
             [&] { core().GetAreaProperty(nullptr, u"Name", *value.receive(), false); },
             [&] { core().GetSectionProperty(details.get(), SABstr(), *value.receive(), false); },
             [&] { core().ApplyAreaProperty(detail.get(), u"", value.get()); },
             [&] { core().ApplySectionProperty(nullptr, u"Name", value.get()); },
         }) {
        EXPECT_EQ(sa_error::test::raised(refused).Error(), E_INVALIDARG);
    }
    // A format that is no format of the element's kind.
    EXPECT_EQ(sa_error::test::raised([&] {
                  // A number is no object at all; the area's case below passes an object, but one
                  // that is no area format. Both are refused with the same code.
                  core().ApplySectionProperty(details.get(), u"Format", ComVariant(1).get());
              }).Error(),
              E_UNEXPECTED);
    EXPECT_EQ(sa_error::test::raised([&] {
                  core().ApplyAreaProperty(detail.get(), u"Format", objectValue(textObject(u"Text1").get()).get());
              }).Error(),
              E_UNEXPECTED);
}

TEST_F(ReportDefAppliersTest, WithTwoGroupsAPairAddedAtOneTakesAreasThreeAndSevenOfEleven)
{
    core().ApplyAddGroupAreaPair(pairBag(1, u"Day").get());
    const auto all = areas();
    LONG count = 0;
    ASSERT_EQ(all->get_Count(&count), S_OK);
    // The nine areas of the standard report plus the new header and footer. The header lies at 2 +
    // 1 = 3, after the report header, page header and first group header; the footer mirrors it
    // from the end, at 11 - 3 - 1 = 7.
    EXPECT_EQ(count, 11);
    ComPtr<sa::IPQXArea> header;
    ComPtr<sa::IPQXArea> footer;
    ASSERT_EQ(all->get_Item(3, header.put()), S_OK);
    ASSERT_EQ(all->get_Item(7, footer.put()), S_OK);
    EXPECT_EQ(reportlayouttest::elementName(header.get()), u"DayHeader");
    EXPECT_EQ(reportlayouttest::elementName(footer.get()), u"DayFooter");
    EXPECT_EQ(groupNames(), "G:Name,G:Day,G:Amount");
    // One event before and one after the change, both with group index 1. The first figure is 2 in
    // the group events of these tests and 1 in those of the result fields.
    EXPECT_EQ(heardText(), "Data.Adding(2,1,G:Day) Data.Added(2,1,G:Day)");
}

TEST_F(ReportDefAppliersTest, APairMovedOutAndBackRestoresTheAreasAndTheGroups)
{
    const std::string before = everything(*this);
    // To is the position the group has after the move, so with two groups 0 to 1 swaps them. The
    // footers change places as well, which keeps them in the reverse order of the headers.
    core().ApplyMoveGroupAreaPair(bagOf({{u"From", ComVariant(0)}, {u"To", ComVariant(1)}}).get());
    EXPECT_EQ(
        areaNames(),
        "ReportHeader,PageHeader,GroupHeader2,GroupHeader1,Detail,GroupFooter1,GroupFooter2,PageFooter,ReportFooter");
    EXPECT_EQ(groupNames(), "G:Amount,G:Name");
    core().ApplyMoveGroupAreaPair(bagOf({{u"From", ComVariant(1)}, {u"To", ComVariant(0)}}).get());
    EXPECT_EQ(everything(*this), before);
    EXPECT_EQ(heardText(),
              "Data.Moving(2,0,1,G:Name) Data.Moved(2,0,1,G:Name) Data.Moving(2,1,0,G:Name) "
              "Data.Moved(2,1,0,G:Name)");
}

// Each row has valid arguments, so the sink's refusal of the before-change event is the only thing
// that can stop it. The layout must then stay as it was too.
TEST_F(ReportDefAppliersTest, ARefusedDataDefinitionEventLeavesBothModels)
{
    struct Refused {
        const char* name;
        DISPID event;
        Applier apply;
        std::function<ComPtr<sa::IPQXPropertyBag>(StandardEditFixture&)> bag;
    };
    const std::vector<Refused> refused{
        {"field object added", datadeftest::event::adding, &CReportDefController2::ApplyAddFieldObject,
         [](StandardEditFixture& t) {
             return withField(t.insertDelete(u"Details", textObject(u"AmountField").get(), 0), t.own(u"Amount").get(),
                              1);
         }},
        {"field object removed", datadeftest::event::removing, &CReportDefController2::ApplyRemoveFieldObject,
         [](StandardEditFixture& t) {
             return withField(t.insertDelete(u"Details", t.objectAt(u"Details", 1).get(), 1), t.own(u"Name").get(), 1);
         }},
        {"pair added", datadeftest::event::adding, &CReportDefController2::ApplyAddGroupAreaPair,
         [](StandardEditFixture& t) { return t.pairBag(0, u"Day"); }},
        {"pair removed", datadeftest::event::removing, &CReportDefController2::ApplyRemoveGroupAreaPair,
         [](StandardEditFixture&) {
             return bagOf({{u"GroupIndex", ComVariant(1)}});
         }},
        {"pair moved", datadeftest::event::moving, &CReportDefController2::ApplyMoveGroupAreaPair,
         [](StandardEditFixture&) {
             return bagOf({{u"From", ComVariant(1)}, {u"To", ComVariant(0)}});
         }},
    };
    // Taken once for all rows, which is possible because each refused call has to leave the report
    // as it found it for the next one.
    const std::string before = everything(*this);
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // The refusal carries a description besides its code, and both have to reach the applier's
        // caller unchanged.
        dataSink_->vetoOn(r.event, E_ABORT, datadeftest::clientError(E_ABORT, u"not now").get());
        const ComPtr<sa::IPQXPropertyBag> bag = r.bag(*this);
        const _com_error error = sa_error::test::raised([&] { (core().*r.apply)(bag.get()); });
        EXPECT_EQ(error.Error(), E_ABORT);
        EXPECT_EQ(std::u16string(error.Description()), u"not now");
        EXPECT_EQ(everything(*this), before);
        // Lifts the refusal again, so the next row is stopped by its own event and not by one left
        // over from this row.
        dataSink_->vetoOn(r.event, 0);
    }
}

TEST_F(ReportDefAppliersTest, AResultFieldMovesBetweenOneMovingAndOneMoved)
{
    // Takes plain indexes, from and to, instead of a bag: field 1 goes to 0 and "ID,Name" becomes
    // "Name,ID".
    core().ApplyMoveResultField(1, 0);
    EXPECT_EQ(resultFieldNames(), "Name,ID");
    EXPECT_EQ(heardText(), "Data.Moving(1,1,0,Name) Data.Moved(1,1,0,Name)");
    forget();
    // Two fields allow targets 0 and 1. An index outside raises E_UNEXPECTED here, where moving a
    // group pair gives DISP_E_BADINDEX.
    EXPECT_EQ(sa_error::test::raised([&] { core().ApplyMoveResultField(0, 2); }).Error(), E_UNEXPECTED);
    EXPECT_EQ(sa_error::test::raised([&] { core().ApplyMoveResultField(0, -1); }).Error(), E_UNEXPECTED);
    // The move tried next, 0 to 1, is within range, so E_ABORT can come only from the refused
    // event, and the order stays "Name,ID".
    dataSink_->vetoOn(datadeftest::event::moving, E_ABORT);
    EXPECT_EQ(sa_error::test::raised([&] { core().ApplyMoveResultField(0, 1); }).Error(), E_ABORT);
    EXPECT_EQ(resultFieldNames(), "Name,ID");
}

TEST_F(ReportDefAppliersTest, TheObjectsAndSectionsPlacedAreCopiesOfTheOnesInTheBag)
{
    const auto object = textObject(u"Text1");
    const auto objectBag = bagOf({{u"InsDelGeneric_HostName", ComVariant(u"Details")},
                                  {u"InsDelGeneric_Index", ComVariant(0)},
                                  {u"InsDelGeneric_Object", objectValue(object.get())}});
    core().ApplyAddReportObject(objectBag.get());
    // Renaming the original after it was placed tells a copy from a shared object: had the report
    // kept this very object, Details would now list "Renamed".
    ASSERT_EQ(object->put_Name(ComBstr(u"Renamed").get()), S_OK);
    EXPECT_EQ(objectNames(u"Details"), "Text1,Old,NameField");

    const auto added = reportlayouttest::sectionOf(u"Extra", sa::areaDetail);
    const auto sectionBag = bagOf({{u"InsDelGeneric_HostName", ComVariant(u"Detail")},
                                   {u"InsDelGeneric_Index", ComVariant(0)},
                                   {u"InsDelGeneric_Object", objectValue(added.get())}});
    core().ApplyAddSection(sectionBag.get());
    ASSERT_EQ(added->put_Name(ComBstr(u"Renamed").get()), S_OK);
    EXPECT_EQ(sectionNames(u"Detail"), "Extra,Details");
    // The names already differ; this also compares identity, so the section in the report is
    // another object than the one in the bag.
    EXPECT_NE(section(u"Extra").get(), added.get());
}

TEST_F(ReportDefAppliersTest, AnApplierWithoutABagIsEPointer)
{
    using C = CReportDefController2;
    // The appliers that take a bag. ApplyMoveResultField is absent because it takes indexes. A
    // missing bag gives E_POINTER, which sets it apart from the E_UNEXPECTED of a bag whose
    // contents are refused.
    for (const Applier apply : {&C::ApplyAddReportObject, &C::ApplyRemoveReportObject, &C::ApplyReplaceReportObject,
                                &C::ApplyAddFieldObject, &C::ApplyRemoveFieldObject, &C::ApplyAddSection,
                                &C::ApplyRemoveSection, &C::ApplySectionProperties, &C::ApplyAreaProperties,
                                &C::ApplyAddGroupAreaPair, &C::ApplyRemoveGroupAreaPair, &C::ApplyMoveGroupAreaPair}) {
        EXPECT_EQ(sa_error::test::raised([&] { (core().*apply)(nullptr); }).Error(), E_POINTER);
    }
}

}  // namespace
