// The report-definition controller's layout edits on the fake agent: report objects added,
// removed and modified with the section heights, lines and headings that follow them, sections
// added and removed, section and area properties set and undone, the field objects that bring and
// take their result fields, and the area, section and report-object sub-controllers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolvark/reportdef/ReportDefLayoutSupport.h"
#include "tolvark/reportareacontroller.h"
#include "tolvark/reportobjectcontroller.h"
#include "tolvark/reportsectioncontroller.h"

namespace {

using namespace layoutedittest;
using reportlayouttest::englishText;
using reportlayouttest::raisedRule;

// Runs layout edits on a report without groups and compares the report's sections and objects, the
// ids of the requests in order, and for some edits the values those requests carried. An edit may
// bring others with it, each with a request of its own, so the order in requests() shows what has
// to happen first, such as raising a section (216) before adding an object to it (220). A -1 marks
// a change made in the report without a numbered request. Preparation done through the controller
// is followed by forget(), so that only the edit under test is counted.
class ReportDefLayoutTest : public LayoutEditFixture {
protected:
    void SetUp() override
    {
        LayoutEditFixture::SetUp();
        holdStandardReport();
        // The empty definition matters to the field object tests: with no result fields held, the
        // first object of a field has to bring one. Tests that need result fields hold another
        // definition over this one.
        holdDataDefinition();
    }

    // Runs a layout edit and compares what it raised.
    template <typename Body>
    void expectRaised(Body&& body, HRESULT hr, UINT messageId, const std::string& what)
    {
        expectRule(std::forward<Body>(body), hr, messageId, what);
    }
};

// ---- Report objects ----

TEST_F(ReportDefLayoutTest, AddPutsTheObjectAtItsIndexAndAppendsForMinusOneOrBeyondTheCount)
{
    auto& c = core();
    c.AddReportObject(section(u"Details").get(), -1, textObject(u"First").get());
    // The section holds one object, so index 7 lies beyond the count and the object is appended
    // instead of refused.
    c.AddReportObject(section(u"Details").get(), 7, textObject(u"Second").get());
    c.AddReportObject(section(u"Details").get(), 0, textObject(u"Third").get());
    // Three objects are there by now, so 3 equals the count: the last valid place, which is again
    // the end.
    c.AddReportObject(section(u"Details").get(), 3, textObject(u"Fourth").get());
    EXPECT_EQ(objectNames(u"Details"), "Third,First,Second,Fourth");
    EXPECT_EQ(requests(), "220,220,220,220");
    // The vectors are compared in order, so the sequence of the names in the set is fixed as well
    // as their presence.
    EXPECT_EQ(sentKeys(0),
              (std::vector<std::string>{"InsDelGeneric_HostName", "InsDelGeneric_Index", "InsDelGeneric_Object"}));
    // Each add is one unit of its own, so four adds take four undo steps.
    EXPECT_EQ(testsupport::unitsOn(*manager_), 4u);
}

TEST_F(ReportDefLayoutTest, AddKeepsACopyAndUndoTakesItAway)
{
    const auto text = textObject(u"Title");
    core().AddReportObject(section(u"Details").get(), -1, text.get());
    EXPECT_NE(object(u"Title").get(), text.get());  // the report holds its own copy
    // Undoing an add is itself sent, as the removal 221, which keeps the agent's report in step
    // with the one held here.
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(objectNames(u"Details"), "");
    EXPECT_EQ(requests(), "220,221");
}

TEST_F(ReportDefLayoutTest, AnObjectTallerThanItsSectionFirstRaisesTheSection)
{
    // Top 100 plus height 600 needs 700, but Details is 250 high. The section is raised to exactly
    // 700, and before the object is sent, so the object never stands in a section too small for
    // it.
    core().AddReportObject(section(u"Details").get(), -1, textObject(u"Tall", 100, 600).get());
    EXPECT_EQ(requests(), "216,220");
    EXPECT_EQ(heightOf(u"Details"), 700);
    EXPECT_EQ(objectNames(u"Details"), "Tall");
}

TEST_F(ReportDefLayoutTest, ALineEndingInALowerSectionRaisesThatSectionAndNeedsOnlyItsTopHere)
{
    // The line starts at 200 in Details, which is 250 high, and ends at 900 in Details2, which is
    // 400 high. Details2 grows to 900; Details keeps its height because only the line's top has to
    // fit there.
    core().AddReportObject(section(u"Details").get(), -1, lineObject(u"Rule", 200, u"Details2", 900).get());
    EXPECT_EQ(requests(), "216,220");
    EXPECT_EQ(heightOf(u"Details2"), 900);
    EXPECT_EQ(heightOf(u"Details"), 250);
}

TEST_F(ReportDefLayoutTest, NullArgumentsAndMissingPiecesAreRefusedBeforeAnythingIsSent)
{
    auto& c = core();
    const auto text = textObject(u"Stray");
    expectRaised([&] { c.AddReportObject(nullptr, -1, text.get()); }, E_INVALIDARG, 0, "add without section");
    expectRaised([&] { c.AddReportObject(section(u"Details").get(), -1, nullptr); }, E_INVALIDARG, 0, "add null");
    expectRaised([&] { c.RemoveReportObject(nullptr, 0); }, E_INVALIDARG, 0, "remove null");
    expectRaised([&] { c.ModifyReportObject(text.get(), nullptr, 0); }, E_INVALIDARG, 0, "modify to null");
    // The same object that passed the null checks is now refused for another reason: it is valid
    // but the report doesn't hold it. The two cases have different HRESULTs.
    expectRaised([&] { c.RemoveReportObject(text.get(), 0); }, qxErrReportObjectNotFound, 17060, "remove stray");
    expectRaised([&] { c.ModifyReportObject(text.get(), textObject(u"Stray").get(), 0); }, qxErrReportObjectNotFound,
                 17060, "modify stray");
    expectRaised([&] { c.AddSection(nullptr, -1, section(u"Details").get()); }, E_INVALIDARG, 0, "section nowhere");
    // A section that belongs to no area is told apart from a null one: it is looked up in the
    // report and not found.
    expectRaised([&] { c.RemoveSection(reportlayouttest::sectionOf(u"Loose", sa::areaDetail).get()); },
                 qxErrSectionNotFound, 17063, "remove loose section");
    expectRaised(
        [&] {
            c.SetSectionProperty(reportlayouttest::sectionOf(u"Loose", sa::areaDetail).get(), SABstr(u"Height"),
                                 ComVariant(std::int32_t{500}).get());
        },
        qxErrSectionNotFound, 17063, "height of a loose section");
    expectRaised(
        [&] {
            c.SetAreaProperty(reportlayouttest::areaOf(u"Loose", sa::areaDetail).get(), SABstr(u"Name"),
                              ComVariant(u"Other").get());
        },
        qxErrAreaNotFound, 17064, "name of a loose area");
    expectRaised(
        [&] { c.SetSectionProperty(section(u"Details").get(), SABstr(u"Colour"), ComVariant(std::int32_t{1}).get()); },
        qxErrInvalidSection, 17065, "unknown section property");
    // Height is a property of sections but not of areas, so the same name that works for Details
    // is unknown here. The message id equals that of the section case; only the HRESULT says which
    // kind of object was meant.
    expectRaised(
        [&] { c.SetAreaProperty(area(u"Detail").get(), SABstr(u"Height"), ComVariant(std::int32_t{1}).get()); },
        qxErrInvalidArea, 17065, "unknown area property");
    EXPECT_EQ(requests(), "");
}

TEST_F(ReportDefLayoutTest, RemovingACopyOfAnObjectNotInTheReportSendsNothing)
{
    // The field is a result field shown by one object; a stranger showing the same field is not
    // that object, and neither the object nor the result field may go for it.
    holdResultFields({tField(u"Amount")});
    // Placed directly because AddReportObject would run an action and leave a request behind.
    placeDirectly(u"Details", {fieldObject(u"Amount1", u"Amount")});

    // Same data source as Amount1 but another name and position, so matching by field alone would
    // pick the wrong object.
    const auto stranger = fieldObject(u"Amount9", u"Amount", wholeNumberKind, 0, 3000);
    expectRaised([&] { core().RemoveReportObject(stranger.get(), 0); }, qxErrReportObjectNotFound, 17060,
                 "a stranger of a shown field");
    EXPECT_EQ(requests(), "");
    EXPECT_EQ(objectNames(u"Details"), "Amount1");
    EXPECT_EQ(resultFieldNames(), "Amount");
}

TEST_F(ReportDefLayoutTest, AFieldObjectShowingNoFieldIsRemovedAlone)
{
    // A loaded report may hold a field object whose data source is empty: it shows no field, so it
    // has no result field and no headings, and it goes like any other object.
    holdResultFields({tField(u"Amount")});
    const auto empty = fieldObject(u"Empty1", u"Amount");
    // fieldObject always sets a data source, so it is blanked afterwards to get the state under
    // test.
    ASSERT_EQ(face<sa::IPQXFieldObject>(empty.get())->put_DataSource(nullptr), S_OK);
    placeDirectly(u"Details", {fieldObject(u"Amount1", u"Amount"), empty});

    core().RemoveReportObject(object(u"Empty1").get(), 0);
    // A plain 221: with no field shown there is no result field to take along, which would have
    // gone as 270.
    EXPECT_EQ(requests(), "221");
    EXPECT_EQ(objectNames(u"Details"), "Amount1");
    EXPECT_EQ(resultFieldNames(), "Amount");
}

TEST_F(ReportDefLayoutTest, RemovingAnObjectWithModeOneSendsItUnnumbered)
{
    core().AddReportObject(section(u"Details").get(), -1, textObject(u"Note").get());
    forget();
    core().RemoveReportObject(object(u"Note").get(), 1);
    // The removal still reaches the fake agent and still takes effect in the report; it just
    // carries -1 where mode 0 gives 221.
    EXPECT_EQ(requests(), "-1");
    EXPECT_EQ(objectNames(u"Details"), "");
    EXPECT_TRUE(agent_->sentIds().empty());
}

TEST_F(ReportDefLayoutTest, ModifySendsBothObjectsAndUndoPutsTheOldOneBack)
{
    core().AddReportObject(section(u"Details").get(), -1, textObject(u"Note").get());
    forget();
    ComPtr<sa::IPQXReportObject> wider;
    // A deep copy, so setting the width leaves the held object at 1000 until the modification
    // runs.
    ASSERT_EQ(object(u"Note")->Clone(VARIANT_TRUE, wider.put()), S_OK);
    ASSERT_EQ(wider->put_Width(4000), S_OK);
    core().ModifyReportObject(object(u"Note").get(), wider.get(), 0);
    EXPECT_EQ(requests(), "219");
    // The old object is identified by name only, while the new one is sent whole.
    EXPECT_EQ(sentKeys(0), (std::vector<std::string>{"ModifyGeneric_OldName", "ModifyGeneric_NewObject"}));
    LONG width = 0;
    ASSERT_EQ(object(u"Note")->get_Width(&width), S_OK);
    EXPECT_EQ(width, 4000);
    // The undo is a modification the other way round, hence a second 219 and the former width of
    // 1000.
    ASSERT_EQ(undo(), S_OK);
    ASSERT_EQ(object(u"Note")->get_Width(&width), S_OK);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(requests(), "219,219");
}

TEST_F(ReportDefLayoutTest, MovingAFieldObjectSidewaysMovesItsPageHeaderHeading)
{
    holdResultFields({tField(u"Amount")});
    placeDirectly(u"Details", {fieldObject(u"Amount1", u"Amount")});
    const auto heading = placedObject<sa::IPQXFieldHeadingObject>(CLSID_FieldHeadingObject, u"AmountHeading",
                                                                  sa::reportObjectFieldHeading, 0, 200);
    // The heading follows its field object through this name; without it nothing would tie the
    // object in PH to the one in Details.
    ASSERT_EQ(heading->put_FieldObjectName(ComBstr(u"Amount1").get()), S_OK);
    ASSERT_EQ(heading->put_HeadingText(ComBstr(u"Amount").get()), S_OK);
    placeDirectly(u"PH", {face<sa::IPQXReportObject>(heading.get())});

    ComPtr<sa::IPQXReportObject> moved;
    ASSERT_EQ(object(u"Amount1")->Clone(VARIANT_TRUE, moved.put()), S_OK);
    ASSERT_EQ(moved->put_Left(1500), S_OK);
    ASSERT_EQ(moved->put_Width(1800), S_OK);
    // The field object goes from left 0, width 1000 to left 1500, width 1800. The heading must
    // take over both values, so that it still stands over its column.
    core().ModifyReportObject(object(u"Amount1").get(), moved.get(), 0);
    EXPECT_EQ(requests(), "219,219");  // the heading first
    LONG left = 0, width = 0;
    ASSERT_EQ(object(u"AmountHeading")->get_Left(&left), S_OK);
    ASSERT_EQ(object(u"AmountHeading")->get_Width(&width), S_OK);
    EXPECT_EQ(left, 1500);
    EXPECT_EQ(width, 1800);
}

// ---- Result fields that come and go with their objects ----

TEST_F(ReportDefLayoutTest, TheFirstObjectOfAFieldBringsItAsAResultField)
{
    core().AddReportObject(section(u"Details").get(), -1, fieldObject(u"Amount1", u"Amount").get());
    // One request covers both the object and its result field, instead of a 220 beside a request
    // for the field.
    EXPECT_EQ(requests(), "269");
    // The three names of an ordinary add come first, followed by two for the result field.
    EXPECT_EQ(sentKeys(0), (std::vector<std::string>{"InsDelGeneric_HostName", "InsDelGeneric_Index",
                                                     "InsDelGeneric_Object", "Field", "FieldIndex"}));
    EXPECT_EQ(resultFieldNames(), "Amount");
    EXPECT_EQ(objectNames(u"Details"), "Amount1");
}

TEST_F(ReportDefLayoutTest, TheFirstObjectOfAFieldOfAnotherValueTypeIsRefused)
{
    // The object claims kind 11 (text), while Amount is accepted with kind 7 in the test above.
    // The kinds must agree before the field can become a result field.
    expectRaised(
        [&] { core().AddResultFieldWithObject(section(u"Details").get(), 0, fieldObject(u"A1", u"Amount", 11).get()); },
        qxErrInvalidFieldObject, 17067, "value type");
    // Same HRESULT as before but another message: here the database has no such field, so there is
    // no value type to compare.
    expectRaised(
        [&] { core().AddResultFieldWithObject(section(u"Details").get(), 0, fieldObject(u"N1", u"Nothing").get()); },
        qxErrInvalidFieldObject, 17066, "no such field");
    EXPECT_EQ(requests(), "");
}

TEST_F(ReportDefLayoutTest, AnObjectOfAResultFieldNoObjectShowsComesAloneWithoutASecondResultField)
{
    holdResultFields({tField(u"Amount")});
    core().AddReportObject(section(u"Details").get(), -1, fieldObject(u"Amount1", u"Amount").get());
    // What decides between 220 and 269 is whether the definition already holds the result field,
    // not whether an object shows it. Going by the objects would add Amount a second time.
    EXPECT_EQ(requests(), "220");
    EXPECT_EQ(resultFieldNames(), "Amount");
    EXPECT_EQ(objectNames(u"Details"), "Amount1");
}

TEST_F(ReportDefLayoutTest, TheFirstBlobObjectOfAFieldBringsItAsAResultField)
{
    // A table of its own, with a picture column (value kind 14).
    database_ = datadeftest::newDatabase(u"T", {{u"ID", wholeNumberKind}, {u"Photo", 14}});
    // Handed over by hand, since holdDatabase does nothing once database_ is set.
    ASSERT_EQ(core().dataDefController().put_Database(database_.get()), S_OK);
    // Replaces the definition from SetUp, which was made while the former database was held.
    holdDataDefinition();
    // Blob fields have an interface of their own, so this checks that the result field is brought
    // for them too and not only for IPQXFieldObject.
    const auto blob =
        placedObject<sa::IPQXBlobFieldObject>(CLSID_BlobFieldObject, u"Photo", sa::reportObjectBlobField, 0, 200);
    ASSERT_EQ(blob->put_DataSource(ComBstr(u"{T.Photo}").get()), S_OK);
    core().AddReportObject(section(u"Details").get(), -1, face<sa::IPQXReportObject>(blob.get()).get());
    EXPECT_EQ(requests(), "269");
    EXPECT_NE(resultFieldNames().find("Photo"), std::string::npos) << resultFieldNames();
    EXPECT_EQ(objectNames(u"Details"), "Photo");
}

TEST_F(ReportDefLayoutTest, MovingAResultFieldSendsNothingAndIsHeardOnceAndUndone)
{
    holdResultFields({tField(u"ID"), tField(u"Name"), tField(u"Amount")});
    forget();
    // ID goes from index 0 to index 2 and the other two close up: "ID,Name,Amount" becomes
    // "Name,Amount,ID". The target index is the place the field has after the move.
    EXPECT_EQ(core().MoveResultField(ComVariant(std::int32_t{0}).get(), 2), S_OK);
    EXPECT_EQ(resultFieldNames(), "Name,Amount,ID");
    EXPECT_EQ(requests(), "-1");
    EXPECT_TRUE(agent_->sentIds().empty());
    // Exactly one event before the move and one after it; a move done as a removal and an addition
    // would be heard differently.
    EXPECT_EQ(heardText(), "Data.Moving(1,0,2,ID) Data.Moved(1,0,2,ID)");
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(resultFieldNames(), "ID,Name,Amount");

    holdDatabase();
    ASSERT_EQ(controller_->put_DataDefinition(nullptr), S_OK);
    // Without a data definition there is no list to move in, which is answered as E_UNEXPECTED
    // before the index matters.
    EXPECT_EQ(core().MoveResultField(ComVariant(std::int32_t{0}).get(), 1), E_UNEXPECTED);
}

TEST_F(ReportDefLayoutTest, RemovingTheOnlyObjectOfAResultFieldTakesItsSortsAndGroupFilterItemsFirst)
{
    using namespace datadeftest;
    // One field object serves as result field, sort field and filter field, so the removal has to
    // find it in three places.
    const auto amount = tField(u"Amount");
    DefinitionLayout layout;
    layout.resultFields = {amount, tField(u"ID")};
    layout.sorts = {newSort(tField(u"ID").get()), newSort(amount.get())};
    // Amount's item is joined to ID's by an operator. Once the item goes, the operator has only
    // one operand left, so it has to go as well.
    layout.groupFilterItems = {newRangeItem(amount.get(), 0, {ComVariant(std::int32_t{5})}), newOperator(u"AND"),
                               newRangeItem(tField(u"ID").get(), 0, {ComVariant(std::int32_t{1})})};
    holdDataDefinition(layout);
    placeDirectly(u"Details",
                  {fieldObject(u"Amount1", u"Amount"), fieldObject(u"ID1", u"ID", wholeNumberKind, 0, 2000)});

    core().RemoveReportObject(object(u"Amount1").get(), 0);
    const std::string sent = requests();
    ASSERT_FALSE(sent.empty());
    // The ids have three digits, so the last three characters are the last request. It comes last
    // so that no sort or filter item is left naming a result field that is already gone.
    EXPECT_EQ(sent.substr(sent.size() - 3), "270") << sent;  // the field object's own removal comes last
    // Four in all: the three named here and the 270.
    EXPECT_EQ(agent_->sentIds().size(), 4u) << sent;         // the filter item, its operator, the sort
    EXPECT_EQ(resultFieldTexts(data_.get()).find("Amount"), std::string::npos) << resultFieldTexts(data_.get());
    EXPECT_EQ(sortTexts(data_.get()).find("Amount"), std::string::npos) << sortTexts(data_.get());
    EXPECT_EQ(filterText(data_.get(), groupFilterKind).find("Amount"), std::string::npos)
        << filterText(data_.get(), groupFilterKind);
    EXPECT_EQ(objectNames(u"Details"), "ID1");
}

// ---- Sections ----

TEST_F(ReportDefLayoutTest, RemovingTheOnlySectionOfAnAreaIsRefusedAndChangesNothing)
{
    // The object is there to show when the refusal happens. Removing a section takes its objects
    // first, so a check made too late would have lost Title.
    core().AddReportObject(section(u"RH").get(), -1, textObject(u"Title").get());
    forget();
    expectRaised([&] { core().RemoveSection(section(u"RH").get()); }, qxErrInvalidSection, 17081, "last section");
    EXPECT_EQ(requests(), "");
    EXPECT_EQ(objectNames(u"RH"), "Title");
}

TEST_F(ReportDefLayoutTest, AddingASectionWithObjectsAddsAnEmptyCopyThenEachObjectAndLeavesTheCallersSection)
{
    const auto given =
        reportlayouttest::sectionOf(u"Extra", sa::areaDetail, {textObject(u"One"), textObject(u"Two", 0, 100)});
    // The taller object needs 200, so a height of 300 holds both and no 216 turns up among the
    // requests.
    ASSERT_EQ(given->put_Height(300), S_OK);
    core().AddSection(area(u"Detail").get(), 1, given.get());
    // The section is sent once without content, then one add follows for each of its objects in
    // their order.
    EXPECT_EQ(requests(), "217,220,220");
    EXPECT_EQ(sectionNames(u"Detail"), "Details,Extra,Details2");
    EXPECT_EQ(objectNames(u"Extra"), "One,Two");
    // The emptying is done on the copy; emptying the given section would leave the caller with a
    // section stripped of its objects.
    EXPECT_EQ(namesOf(given.get()), "One,Two");
    EXPECT_NE(section(u"Extra").get(), given.get());
}

TEST_F(ReportDefLayoutTest, ARefusedSectionLeavesTheCallersSectionItsObjects)
{
    // Details already exists in the report. The refusal has to come before anything is taken out
    // of the given section.
    const auto given = reportlayouttest::sectionOf(u"Details", sa::areaDetail, {textObject(u"One")});
    expectRaised([&] { core().AddSection(area(u"Detail").get(), -1, given.get()); }, qxErrObjectAlreadyExists, 0,
                 "a name in use");
    EXPECT_EQ(namesOf(given.get()), "One");
    EXPECT_EQ(requests(), "");
}

TEST_F(ReportDefLayoutTest, RemovingASectionTakesItsObjectsFirstAndMovesTheLinesEndingInItToItsNeighbour)
{
    auto& c = core();
    c.AddReportObject(section(u"Details2").get(), -1, textObject(u"Inner").get());
    // The line ends at 350 in a section 400 high, so adding it raises nothing. It stands in PH, so
    // removing Details2 can't take it along with Inner.
    c.AddReportObject(section(u"PH").get(), -1, lineObject(u"Rule", 100, u"Details2", 350).get());
    forget();
    c.RemoveSection(section(u"Details2").get());
    // Inner goes first, then the section, then the line is modified to end elsewhere.
    EXPECT_EQ(requests(), "221,218,219");
    EXPECT_EQ(sectionNames(u"Detail"), "Details");
    // Details is 250 high, and 250 - 1 gives 249.
    EXPECT_EQ(endOf(u"Rule"), "Details@249");  // just above the bottom of the section before it
}

TEST_F(ReportDefLayoutTest, RemovingTheFirstSectionMovesTheLinesEndingInItToTheTopOfTheNext)
{
    // The report header's section is the first of the report: its neighbour is the one after.
    auto& c = core();
    c.AddSection(area(u"ReportHeader").get(), -1, reportlayouttest::sectionOf(u"RH2", sa::areaReportHeader).get());
    c.AddReportObject(section(u"RH2").get(), -1, lineObject(u"Rule", 0, u"RH", 100).get());
    forget();
    c.RemoveSection(section(u"RH").get());
    // No section comes before RH, so the end moves down and gets the next section's top, 0,
    // instead of a height minus one.
    EXPECT_EQ(endOf(u"Rule"), "RH2@0");
}

TEST_F(ReportDefLayoutTest, RemovingAnAreasSectionsKeepsTheFirstEmpty)
{
    auto& c = core();
    c.AddReportObject(section(u"Details").get(), -1, textObject(u"A").get());
    c.AddReportObject(section(u"Details2").get(), -1, textObject(u"B").get());
    forget();
    c.RemoveAreaSections(area(u"Detail").get());
    // B goes first, then its section Details2, then A. No 218 follows for Details, because an area
    // has to keep one section.
    EXPECT_EQ(requests(), "221,218,221");
    EXPECT_EQ(sectionNames(u"Detail"), "Details");
    EXPECT_EQ(objectNames(u"Details"), "");
}

// ---- Properties ----

TEST_F(ReportDefLayoutTest, RenamingASectionCarriesTheLinesEndingInItUnsentAndUndoRestoresTheName)
{
    auto& c = core();
    // The line names Details as its end section, so after the rename that name would point nowhere
    // unless the line is changed too.
    c.AddReportObject(section(u"PH").get(), -1, lineObject(u"Rule", 100, u"Details", 200).get());
    forget();
    c.SetSectionProperty(section(u"Details").get(), SABstr(u"Name"), ComVariant(u"Body").get());
    // The rename is sent as 216. The line's change is made in the report but carries no number.
    EXPECT_EQ(requests(), "216,-1");
    EXPECT_TRUE(section(u"Body"));
    // Only the section name is exchanged; the position 200 within it stays.
    EXPECT_EQ(endOf(u"Rule"), "Body@200");

    // The rename left two units, and each UndoTo(nullptr) takes back the latest one. So the line
    // returns to its old name first and the section second.
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);  // the line
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);  // the name
    EXPECT_TRUE(section(u"Details"));
    EXPECT_FALSE(section(u"Body"));
    EXPECT_EQ(requests(), "216,-1,-1,216");
    // Requests are counted from 0, so 3 is the last of the four: the 216 that undoes the rename.
    EXPECT_EQ(sentValue(3, "ModifyGeneric_HostName"), "Body");  // the undo finds it by its new name
    EXPECT_EQ(sentValue(3, "Name"), "Details");
}

TEST_F(ReportDefLayoutTest, RenamingAnAreaIsUndoneUnderItsNewName)
{
    core().SetAreaProperty(area(u"Detail").get(), SABstr(u"Name"), ComVariant(u"Body").get());
    EXPECT_EQ(requests(), "215");
    EXPECT_TRUE(area(u"Body"));
    ASSERT_EQ(undo(), S_OK);
    EXPECT_TRUE(area(u"Detail"));
    EXPECT_FALSE(area(u"Body"));
    EXPECT_EQ(requests(), "215,215");
    // Both sets name the area: the undo's by the name the change gave it.
    EXPECT_EQ(sentValue(0, "ModifyGeneric_HostName"), "Detail");
    EXPECT_EQ(sentValue(0, "Name"), "Body");
    EXPECT_EQ(sentValue(1, "ModifyGeneric_HostName"), "Body");
    EXPECT_EQ(sentValue(1, "Name"), "Detail");
}

TEST_F(ReportDefLayoutTest, ASectionsHeightIsSetAndUndone)
{
    core().SetSectionProperty(section(u"Details").get(), SABstr(u"Height"), ComVariant(std::int32_t{500}).get());
    EXPECT_EQ(heightOf(u"Details"), 500);
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(heightOf(u"Details"), 250);
    // The undo sends the old height in a request of the same kind.
    EXPECT_EQ(requests(), "216,216");
}

// ---- The sub-controllers ----

TEST_F(ReportDefLayoutTest, SubControllersPassTheirCallsOnAndRefuseAPropertyOutOfRange)
{
    ComPtr<IPQXReportAreaController> areas;
    ComPtr<IPQXReportSectionController> sections;
    ComPtr<IPQXReportObjectController> objects;
    ASSERT_EQ(controller_->get_ReportAreaController(areas.put()), S_OK);
    ASSERT_EQ(controller_->get_ReportSectionController(sections.put()), S_OK);
    ASSERT_EQ(controller_->get_ReportObjectController(objects.put()), S_OK);

    // One index above the range and one below it: a negative number must not slip past a check of
    // the upper bound only. The range is checked before the value is used, so nothing is sent.
    EXPECT_EQ(areas->SetProperty(area(u"Detail").get(), 2, ComVariant(u"X").get()), E_INVALIDARG);
    EXPECT_EQ(areas->SetProperty(area(u"Detail").get(), -1, ComVariant(u"X").get()), E_INVALIDARG);
    EXPECT_EQ(sections->SetProperty(section(u"Details").get(), 3, ComVariant(std::int32_t{1}).get()), E_INVALIDARG);
    EXPECT_EQ(requests(), "");

    // The object comes first here, then the section and the index, while the core's
    // AddReportObject takes section, index, object.
    EXPECT_EQ(objects->Add(textObject(u"Note").get(), section(u"Details").get(), -1), S_OK);
    EXPECT_EQ(sections->SetProperty(section(u"Details").get(), qxReportSectionPropertyHeight,
                                    ComVariant(std::int32_t{600}).get()),
              S_OK);
    EXPECT_EQ(areas->SetProperty(area(u"PageFooter").get(), qxReportAreaPropertyName, ComVariant(u"Bottom").get()),
              S_OK);
    EXPECT_EQ(sections->Add(reportlayouttest::sectionOf(u"More", sa::areaDetail).get(), area(u"Detail").get(), -1),
              S_OK);
    // The section is looked up by name because the report holds a copy; the one passed to Add is
    // not part of it.
    EXPECT_EQ(sections->Remove(section(u"More").get()), S_OK);
    EXPECT_EQ(objects->Remove(object(u"Note").get()), S_OK);
    // Each call gives exactly one request, in the order of the calls, so the sub-controllers add
    // no work of their own.
    EXPECT_EQ(requests(), "220,216,215,217,218,221");
    // What the core raises as an error comes back from a sub-controller as its HRESULT.
    EXPECT_EQ(objects->Remove(textObject(u"Gone").get()), qxErrReportObjectNotFound);
}

TEST_F(ReportDefLayoutTest, TheObjectControllerTakesItsIndexAsOptionalThroughIDispatch)
{
    ComPtr<IPQXReportObjectController> objects;
    ASSERT_EQ(controller_->get_ReportObjectController(objects.put()), S_OK);
    testsupport::expectSoundTable(tolvark::CReportObjectController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CReportSectionController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CReportAreaController::dispatchTable());
    // Called with two arguments: the missing index must act like -1 and append.
    ASSERT_EQ(testsupport::callByName(objects.get(), u"Add", DISPATCH_METHOD,
                                      {testsupport::variantOf(textObject(u"First").get()),
                                       testsupport::variantOf(section(u"Details").get())}),
              S_OK);
    // With index 0 given, the second object goes in front, which shows that the optional argument
    // is used when present.
    ASSERT_EQ(testsupport::callByName(objects.get(), u"Add", DISPATCH_METHOD,
                                      {testsupport::variantOf(textObject(u"Second").get()),
                                       testsupport::variantOf(section(u"Details").get()), ComVariant(std::int32_t{0})}),
              S_OK);
    EXPECT_EQ(objectNames(u"Details"), "Second,First");
}

TEST_F(ReportDefLayoutTest, ADetachedSubControllerAnswersUnexpected)
{
    const auto areas = tolvark::makeControllerObject<tolvark::CReportAreaController>(nullptr);
    const auto sections = tolvark::makeControllerObject<tolvark::CReportSectionController>(nullptr);
    const auto objects = tolvark::makeControllerObject<tolvark::CReportObjectController>(nullptr);
    // Property 7 would be out of range on an attached controller, where 2 already gives
    // E_INVALIDARG. E_UNEXPECTED shows that the missing owner is noticed before the arguments are
    // looked at.
    EXPECT_EQ(areas->SetProperty(area(u"Detail").get(), 7, ComVariant(u"X").get()), E_UNEXPECTED);
    EXPECT_EQ(sections->Remove(section(u"Details").get()), E_UNEXPECTED);
    EXPECT_EQ(sections->SetProperty(section(u"Details").get(), 9, ComVariant(u"X").get()), E_UNEXPECTED);
    EXPECT_EQ(objects->Add(textObject(u"Note").get(), section(u"Details").get(), -1), E_UNEXPECTED);
    // The same order of checks with null objects: no E_INVALIDARG, since there is no controller to
    // pass them to.
    EXPECT_EQ(objects->Modify(nullptr, nullptr), E_UNEXPECTED);
    EXPECT_EQ(requests(), "");
}

}  // namespace
