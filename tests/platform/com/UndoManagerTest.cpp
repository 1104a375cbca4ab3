// The undo manager as its clients use it: where added units land (undo and redo stacks, open
// parents, groups), what undo and redo run, a failing unit, discarding and disabling, the stack
// enumerators, calls from several threads, freeing units that hold the manager once it is emptied,
// and creation by ProgID once the report server library is registered.
#include "platform/com/UndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "tests/platform/com/CountingStandIns.h"
#include "tests/support/ComClient.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComObject;
using platform::com::ComPtr;

// The Do calls of every unit of a test, in order, by name.
class Journal {
public:
    // Names are joined by single blanks in the order the Do calls start, so B followed by A reads
    // "B A", the form the expected strings in the tables use.
    void record(const std::string& name)
    {
        const std::lock_guard lock(mutex_);
        runs_ += runs_.empty() ? name : " " + name;
    }
    std::string runs() const
    {
        const std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    // Mutable so that the const runs() can take the lock as well.
    mutable std::mutex mutex_;
    std::string runs_;
};

// Widens char by char, which is right only while the names stay ASCII; a multi-byte UTF-8
// character would come out as several wrong units.
std::u16string wide(const std::string& ascii)
{
    return {ascii.begin(), ascii.end()};
}

// A unit as a controller's would be: Do runs the change and adds the unit back to the manager.
// Scripted to fail, or to do more inside its Do (add another unit, call the manager back).
class TestUnit final : public ComObject<TestUnit, IOleUndoUnit> {
public:
    // Static, so the counts outlive the units and are shared by the tests of this process: SetUp
    // sets them back and TearDown compares them.
    static inline testsupport::LifeCounts life;

    // The order matters: the name is recorded first, then the scripted extra work runs, then the
    // scripted failure is returned, and a unit that succeeds adds itself back last. A failing unit
    // therefore shows in the journal and may have changed the manager, but has not filed itself
    // for the opposite direction.
    HRESULT Do(IOleUndoManager* manager) override
    {
        journal_.record(name_);
        if (during) {
            during(manager);
        }
        // Checked after during, so that a unit scripted with both "spawn A X" and "fail A" has
        // already added X when it fails, and the manager has something to drop.
        if (FAILED(failWith)) {
            return failWith;
        }
        // While the manager undoes, this Add lands on the redo stack, and while it redoes, on the
        // undo stack; that is how a unit becomes available for the way back.
        if (manager != nullptr) {
            manager->Add(this);
        }
        return S_OK;
    }
    // detach gives the string up to the caller, who must free it; without it the temporary ComBstr
    // would free the string at the end of the statement.
    HRESULT GetDescription(BSTR* description) override
    {
        *description = ComBstr(wide(name_)).detach();
        return S_OK;
    }
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        *clsid = CLSID{};
        *id = 0;
        return S_OK;
    }
    HRESULT OnNextAdd() override
    {
        // Counts how often another unit landed directly on top of this one, which the tests read
        // to see whom the manager told.
        ++nextAdds;
        return S_OK;
    }

    // Stays set once scripted, so each later Do of the unit fails too until a test sets it back to
    // a success code.
    HRESULT failWith = S_OK;
    // Called from within Do with the manager that Do was given, so calls made here reach the
    // manager in the middle of its undo or redo.
    std::function<void(IOleUndoManager*)> during;
    ComPtr<IOleUndoManager> held;  // a unit that keeps the manager alive, as one holding its controller does
    int nextAdds = 0;

private:
    // The constructor and destructor are private: units are made through Create and go with their
    // last reference, which is what makes the life counts meaningful.
    friend platform::com::ClassAccess;
    TestUnit(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) { ++life.constructed; }
    ~TestUnit() override { ++life.destroyed; }

    const std::string name_;
    // Not owned; the journal has to outlive the unit, since Do writes to it.
    Journal& journal_;
};

// A client's own parent unit: gathers what the manager hands it; its Do runs the children last
// first inside itself, opened on the manager, so they land in it again.
class TestParent final : public ComObject<TestParent, IOleParentUndoUnit> {
public:
    static inline testsupport::LifeCounts life;

    // Replays the children between an Open and a Close of this same parent, so that what they add
    // back is gathered here and not filed one by one. With B and C inside, undo records "P C B"
    // and leaves the children as C, B; the following redo records "P B C".
    HRESULT Do(IOleUndoManager* manager) override
    {
        journal_.record(name_);
        std::vector<ComPtr<IOleUndoUnit>> children;
        // Takes the children out first. The replayed units come back through Add into children_,
        // so looping over the member itself would walk a vector that grows under the loop and
        // would keep the old entries beside the new ones.
        children.swap(children_);
        if (manager != nullptr) {
            manager->Open(this);
        }
        // Last first, because a later change may rest on an earlier one. The units are added back
        // in this reversed order, so the next run reverses them again and restores the first
        // order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            (*child)->Do(manager);
        }
        if (manager != nullptr) {
            // TRUE commits: the manager files the refilled parent as one unit on the stack for the
            // opposite direction.
            manager->Close(this, TRUE);
        }
        return S_OK;
    }
    HRESULT GetDescription(BSTR* description) override
    {
        *description = ComBstr(wide(name_)).detach();
        return S_OK;
    }
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        *clsid = CLSID{};
        *id = 0;
        return S_OK;
    }
    HRESULT OnNextAdd() override { return S_OK; }
    // The manager keeps its own list of open parents and never nests them through the parent.
    HRESULT Open(IOleParentUndoUnit*) override { return E_NOTIMPL; }
    HRESULT Close(IOleParentUndoUnit*, BOOL) override { return S_FALSE; }
    // Stores a counted reference in order of arrival; the reverse loop in Do depends on that
    // order.
    HRESULT Add(IOleUndoUnit* unit) override
    {
        children_.emplace_back(unit);
        return S_OK;
    }
    HRESULT FindUnit(IOleUndoUnit*) override { return S_FALSE; }
    HRESULT GetParentState(DWORD* state) override
    {
        *state = parentState;
        return S_OK;
    }

    // A test sets this before it opens the parent, to see whether the manager passes the parent's
    // answer on.
    DWORD parentState = UAS_NORMAL;

private:
    friend platform::com::ClassAccess;
    TestParent(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) { ++life.constructed; }
    ~TestParent() override { ++life.destroyed; }

    const std::string name_;
    Journal& journal_;
    // Owned references, oldest first. Empty during the start of Do and filled again as the
    // children add themselves back.
    std::vector<ComPtr<IOleUndoUnit>> children_;
};

// Turns a unit into the text the expected stacks are written in. A group started by B and also
// holding C reads "[B]", while a client's own parent P reads plainly as "P", because the brackets
// depend on the type the unit reports.
std::string describe(IOleUndoUnit* unit)
{
    ComBstr description;
    EXPECT_EQ(unit->GetDescription(description.receive()), S_OK);
    CLSID clsid{};
    LONG id = -1;
    EXPECT_EQ(unit->GetUnitType(&clsid, &id), S_OK);
    const std::string text = description.toUtf8();
    // A group of the manager shows as [<the unit that started it>].
    return clsid == platform::com::CLSID_UndoManager && id == platform::com::undoGroupUnitType ? "[" + text + "]"
                                                                                               : text;
}

// The units an enumerator gives, most recent first, by description.
std::string listed(IEnumOleUndoUnits* units)
{
    // Reads from where the enumerator stands and leaves it at its end, so one that has already
    // given two of three units lists just the third, and a second call without Reset gives empty
    // text.
    std::string text;
    ComPtr<IOleUndoUnit> unit;
    ULONG fetched = 0;
    // Stops also where a faulty Next claims success for nothing fetched.
    while (units->Next(1, unit.put(), &fetched) == S_OK && fetched == 1) {
        text += (text.empty() ? "" : " ") + describe(unit.get());
    }
    return text;
}

// Keeps one manager per test together with the units and parents a scenario names. The maps tie a
// name to one object, so "add A" and a later "undo A" mean the same unit.
class UndoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the first unit is made, or the comparison in TearDown would include
        // units of earlier tests.
        TestUnit::life = {};
        TestParent::life = {};
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        // A second interface of the same manager, held by its own reference; TearDown has to drop
        // both before the manager can go.
        group_ = manager_.as<ISAUndoManagerGroup>(ISAUndoManagerGroup::iid);
        ASSERT_TRUE(group_);
    }

    // The manager is emptied as a container does; then every unit goes with the last reference.
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, and then there may be no manager
        // to empty.
        if (manager_) {
            // Comes before the references are dropped: a unit that holds the manager forms a cycle
            // with it, and emptying the stacks is what breaks that cycle.
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        units_.clear();
        parents_.clear();
        group_ = nullptr;
        manager_ = nullptr;
        // A unit still held by a stack, an enumerator or a cycle leaves the destroyed count short
        // of the constructed one, so each test of this fixture doubles as a leak check.
        EXPECT_EQ(TestUnit::life.destroyed, TestUnit::life.constructed);
        EXPECT_EQ(TestParent::life.destroyed, TestParent::life.constructed);
    }

    // Makes a new object at each call, even for a name used before, and keeps no reference in the
    // fixture. Tests that wait for a unit to be destroyed need this one, because unit() leaves a
    // reference in units_ until TearDown.
    ComPtr<TestUnit> makeUnit(const std::string& name)
    {
        ComPtr<IOleUndoUnit> made;
        EXPECT_EQ(TestUnit::Create(nullptr, IOleUndoUnit::iid, made.putVoid(), name, journal_), S_OK);
        // The cast goes from the interface back to the class so that tests can reach failWith,
        // during and the other fields. The returned pointer holds its own reference, since made
        // gives up its one on return.
        return ComPtr<TestUnit>(static_cast<TestUnit*>(made.get()));
    }
    // The test's unit of that name, made on first use.
    TestUnit& unit(const std::string& name)
    {
        auto found = units_.find(name);
        if (found == units_.end()) {
            found = units_.emplace(name, makeUnit(name)).first;
        }
        return *found->second.get();
    }
    // Works like unit() but with a map of its own, so "add P" and "open P" in one scenario would
    // mean two different objects.
    TestParent& parent(const std::string& name)
    {
        auto found = parents_.find(name);
        if (found == parents_.end()) {
            ComPtr<IOleParentUndoUnit> made;
            EXPECT_EQ(TestParent::Create(nullptr, IOleParentUndoUnit::iid, made.putVoid(), name, journal_), S_OK);
            found = parents_.emplace(name, ComPtr<TestParent>(static_cast<TestParent*>(made.get()))).first;
        }
        return *found->second.get();
    }

    // One step of a scenario: "add A", "undo", "undo A", "redo", "redo A", "discard", "discard A",
    // "open P", "close P", "drop P" (close without commit), "group", "commit", "cancel",
    // "enable", "disable", "fail A <hr>" (A's next Do fails), "spawn A X" (A's Do adds X first),
    // "opening A P" (A's Do opens P and leaves it open).
    HRESULT step(const std::string& text)
    {
        // Words that are absent leave their strings empty, and the branches below read an empty
        // name as "no unit given".
        std::istringstream words(text);
        std::string verb;
        std::string name;
        std::string extra;
        words >> verb >> name >> extra;
        if (verb == "add") {
            return manager_->Add(&unit(name));
        }
        if (verb == "undo" || verb == "redo") {
            // No name gives null, which asks for the top unit. A name not used before makes a
            // fresh unit, which is how "redo B" gets a valid unit that is on neither stack.
            IOleUndoUnit* to = name.empty() ? nullptr : &unit(name);
            return verb == "undo" ? manager_->UndoTo(to) : manager_->RedoTo(to);
        }
        if (verb == "discard") {
            return manager_->DiscardFrom(name.empty() ? nullptr : &unit(name));
        }
        if (verb == "open") {
            return manager_->Open(&parent(name));
        }
        if (verb == "close" || verb == "drop") {
            // Both verbs close the innermost parent; "close" commits it to the stack or to the
            // parent around it, while "drop" throws it away with its units.
            return manager_->Close(&parent(name), verb == "close" ? TRUE : FALSE);
        }
        if (verb == "group") {
            // A bare "group" passes the reserved 0; "group 1" passes 1 to see it refused.
            return group_->OpenGroup(name.empty() ? 0 : std::stol(name));
        }
        if (verb == "commit" || verb == "cancel") {
            return group_->CloseGroup(verb == "commit" ? TRUE : FALSE);
        }
        if (verb == "enable" || verb == "disable") {
            return manager_->Enable(verb == "enable" ? TRUE : FALSE);
        }
        if (verb == "fail") {
            // Read as unsigned because 80004005 in hexadecimal is above the range of a signed
            // 32-bit long; the cast then gives the negative HRESULT that FAILED recognises.
            unit(name).failWith = static_cast<HRESULT>(std::stoul(extra, nullptr, 16));
            return S_OK;
        }
        if (verb == "spawn") {
            // Looked up now, used when A's Do runs later. The object stays alive in units_ until
            // TearDown, so the captured reference still holds by then.
            TestUnit& spawned = unit(extra);
            unit(name).during = [&spawned](IOleUndoManager* manager) { manager->Add(&spawned); };
            return S_OK;
        }
        if (verb == "opening") {
            TestParent& opened = parent(extra);
            // Opens the parent without a Close, so the manager is left to close it when A fails.
            unit(name).during = [&opened](IOleUndoManager* manager) { manager->Open(&opened); };
            return S_OK;
        }
        // Fails the test outright, so a misspelt verb cannot pass for a step that happens to
        // expect a failure.
        ADD_FAILURE() << "unknown step " << text;
        return E_FAIL;
    }

    std::string undoStack()
    {
        ComPtr<IEnumOleUndoUnits> units;
        EXPECT_EQ(manager_->EnumUndoable(units.put()), S_OK);
        return units ? listed(units.get()) : "<none>";
    }
    std::string redoStack()
    {
        ComPtr<IEnumOleUndoUnits> units;
        EXPECT_EQ(manager_->EnumRedoable(units.put()), S_OK);
        return units ? listed(units.get()) : "<none>";
    }

    // Declared before the unit maps and therefore destroyed after them, since the units refer to
    // it.
    Journal journal_;
    ComPtr<IOleUndoManager> manager_;
    ComPtr<ISAUndoManagerGroup> group_;
    // These references keep a unit alive after the manager has discarded it, so a scenario can go
    // on naming it.
    std::map<std::string, ComPtr<TestUnit>> units_;
    std::map<std::string, ComPtr<TestParent>> parents_;
};

// A step written without a code has to return S_OK, so in the table the refused steps stand out.
struct Step {
    const char* text;
    HRESULT expected = S_OK;
};

struct StackCase {
    const char* name;
    std::vector<Step> steps;
    const char* runs;  // every Do, in order
    const char* undo;  // the undo stack afterwards, most recent first
    const char* redo;
};

// Read a row as steps, then Do calls, then both stacks from the top. In
// RedoToRunsDownToTheUnitItself, adding A, B, C and undoing to A runs C, B, A and leaves redo as
// "A B C"; redoing to B then runs A and B, which gives the runs "C B A A B", the undo stack "B A"
// and "C" still to redo. Rows whose names speak of failure also check that nothing half done stays
// behind.
const StackCase stackCases[] = {
    {"AddPutsUnitsOnTheUndoStack", {{"add A"}, {"add B"}}, "", "B A", ""},
    {"UndoRunsTheTopAndFilesItForRedo", {{"add A"}, {"add B"}, {"undo"}}, "B", "A", "B"},
    {"AddAfterUndoEmptiesTheRedoStack", {{"add A"}, {"add B"}, {"undo"}, {"add C"}}, "B", "C A", ""},
    {"RedoFilesOnTheUndoStackAndKeepsTheRestOfRedo",
     {{"add A"}, {"add B"}, {"undo"}, {"undo"}, {"redo"}},
     "B A A",
     "A",
     "B"},
    {"UndoToRunsDownToTheUnitItself", {{"add A"}, {"add B"}, {"add C"}, {"undo B"}}, "C B", "A", "B C"},
    {"RedoToRunsDownToTheUnitItself",
     {{"add A"}, {"add B"}, {"add C"}, {"undo A"}, {"redo B"}},
     "C B A A B",
     "B A",
     "C"},
    {"UndoToAUnitNotOnTheUndoStackRunsNothing",
     {{"add A"}, {"undo"}, {"undo A", E_INVALIDARG}, {"redo B", E_INVALIDARG}},
     "A",
     "",
     "A"},
    {"UndoAndRedoOfAnEmptyStackAreRefused", {{"undo", E_INVALIDARG}, {"redo", E_INVALIDARG}}, "", "", ""},
    {"DiscardFromDropsTheUnitAndOlderOnes", {{"add A"}, {"add B"}, {"add C"}, {"discard B"}}, "", "C", ""},
    {"DiscardFromWorksOnTheRedoStack", {{"add A"}, {"add B"}, {"add C"}, {"undo A"}, {"discard B"}}, "C B A", "", "A"},
    {"DiscardFromAUnitOnNeitherStackIsRefused", {{"add A"}, {"discard X", E_INVALIDARG}}, "", "A", ""},
    {"DiscardFromNullEmptiesBothStacks", {{"add A"}, {"add B"}, {"undo"}, {"discard"}}, "B", "", ""},
    {"AParentTakesTheUnitsAndIsFiledAsOne", {{"add A"}, {"open P"}, {"add B"}, {"add C"}, {"close P"}}, "", "P A", ""},
    {"AParentRunsItsChildrenLastFirst",
     {{"open P"}, {"add B"}, {"add C"}, {"close P"}, {"undo"}, {"redo"}},
     "P C B P B C",
     "P",
     ""},
    {"AnEmptyParentIsNotFiled", {{"open P"}, {"close P"}}, "", "", ""},
    {"AParentClosedWithoutCommitIsDropped", {{"add A"}, {"open P"}, {"add B"}, {"drop P"}}, "", "A", ""},
    {"OnlyTheInnermostParentCloses",
     {{"open P"}, {"open Q"}, {"add B"}, {"close P", E_INVALIDARG}, {"close Q"}, {"close P"}, {"undo"}},
     "P Q B",
     "",
     "P"},
    {"AParentCannotBeOpenedTwice", {{"open P"}, {"open P", E_INVALIDARG}, {"add A"}, {"close P"}}, "", "P", ""},
    {"UndoWhileAParentIsOpenIsRefused", {{"add A"}, {"open P"}, {"undo", E_UNEXPECTED}, {"drop P"}}, "", "A", ""},
    {"AGroupIsUndoneAndRedoneAsOneStep",
     {{"add A"}, {"group"}, {"add B"}, {"add C"}, {"commit"}, {"undo"}},
     "C B",
     "A",
     "[B]"},
    {"ARedoneGroupRunsItsUnitsInTheirFirstOrder",
     {{"add A"}, {"group"}, {"add B"}, {"add C"}, {"commit"}, {"undo"}, {"redo"}},
     "C B B C",
     "[B] A",
     ""},
    {"ACancelledGroupIsDropped", {{"add A"}, {"group"}, {"add B"}, {"cancel"}}, "", "A", ""},
    {"AnEmptyGroupIsNotFiled", {{"group"}, {"commit"}}, "", "", ""},
    {"GroupsNest", {{"group"}, {"add A"}, {"group"}, {"add B"}, {"commit"}, {"commit"}, {"undo"}}, "B A", "", "[A]"},
    {"ClosingAGroupNeedsAnOpenGroupInnermost",
     {{"commit", E_UNEXPECTED}, {"group"}, {"open P"}, {"cancel", E_UNEXPECTED}, {"drop P"}, {"cancel"}},
     "",
     "",
     ""},
    {"AGroupTakesOnlyReservedZero", {{"group 1", E_INVALIDARG}, {"add A"}}, "", "A", ""},
    {"AFailedUndoEmptiesBothStacks",
     {{"add A"}, {"add B"}, {"add C"}, {"undo"}, {"fail B 80004005"}, {"undo A", E_FAIL}},
     "C B",
     "",
     ""},
    {"AFailedUndoDropsTheUnitsItAdded", {{"add A"}, {"spawn A X"}, {"fail A 80004005"}, {"undo", E_FAIL}}, "A", "", ""},
    {"AFailedUndoClosesTheParentsTheUnitLeftOpen",
     {{"add A"}, {"opening A P"}, {"fail A 80004005"}, {"undo", E_FAIL}, {"add B"}},
     "A",
     "B",
     ""},
    {"AnAbortedUndoIsAFailure", {{"add A"}, {"fail A 80004004"}, {"undo", E_FAIL}}, "A", "", ""},
    {"AFailedRedoEmptiesBothStacks",
     {{"add A"}, {"add B"}, {"undo A"}, {"fail A 80070057"}, {"redo", E_INVALIDARG}},
     "B A A",
     "",
     ""},
    {"AFailedUnitInAGroupEmptiesBothStacks",
     {{"add A"}, {"group"}, {"add B"}, {"add C"}, {"commit"}, {"fail B 80004005"}, {"undo", E_FAIL}},
     "C B",
     "",
     ""},
    {"DisablingEmptiesBothStacksAndDropsWhatIsAdded",
     {{"add A"}, {"add B"}, {"undo"}, {"disable"}, {"add C"}},
     "B",
     "",
     ""},
    {"AnEnabledManagerFilesAgain", {{"add A"}, {"disable"}, {"enable"}, {"add B"}}, "", "B", ""},
    {"EnableWhileAParentIsOpenIsRefused",
     {{"add A"}, {"open P"}, {"disable", E_UNEXPECTED}, {"add B"}, {"close P"}},
     "",
     "P A",
     ""},
    {"EnableWhileAGroupIsOpenIsRefused", {{"group"}, {"enable", E_UNEXPECTED}, {"cancel"}}, "", "", ""},
};

// Names the case in failure messages instead of dumping the row's bytes.
void PrintTo(const StackCase& stackCase, std::ostream* out)
{
    *out << stackCase.name;
}

// gtest builds a new fixture, and with it a new manager and empty journal, for each row, so rows
// may reuse the names A, B and P.
class UndoManagerRules : public UndoManagerTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(UndoManagerRules, LeavesTheStacksAsExpected)
{
    // EXPECT rather than ASSERT, so the remaining steps and the final stacks are still reported
    // after a wrong code.
    for (const Step& scripted : GetParam().steps) {
        EXPECT_EQ(step(scripted.text), scripted.expected) << scripted.text;
    }
    // Comes from the journal alone: listing the stacks below asks units for descriptions and types
    // and runs no Do.
    EXPECT_EQ(journal_.runs(), GetParam().runs);
    EXPECT_EQ(undoStack(), GetParam().undo);
    EXPECT_EQ(redoStack(), GetParam().redo);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UndoManagerRules, ::testing::ValuesIn(stackCases),
                         [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST_F(UndoManagerTest, TellsThePreviousTopOfTheStackAUnitLandsOn)
{
    ASSERT_EQ(step("add A"), S_OK);
    ASSERT_EQ(step("add B"), S_OK);
    // B landed on A, so A was told once; nothing has landed on B yet.
    EXPECT_EQ(unit("A").nextAdds, 1);
    EXPECT_EQ(unit("B").nextAdds, 0);
    ASSERT_EQ(step("undo"), S_OK);  // B lands on the empty redo stack
    EXPECT_EQ(unit("B").nextAdds, 0);
    ASSERT_EQ(step("undo"), S_OK);  // A lands on B
    EXPECT_EQ(unit("B").nextAdds, 1);
    ASSERT_EQ(step("open P"), S_OK);
    ASSERT_EQ(step("add C"), S_OK);  // into the parent: nothing on a stack is told
    // C and D both go into P, so even D arriving after C tells C nothing.
    ASSERT_EQ(step("add D"), S_OK);
    EXPECT_EQ(unit("C").nextAdds, 0);
    ASSERT_EQ(step("close P"), S_OK);
}

TEST_F(UndoManagerTest, ReportsTheOpenParentsState)
{
    // Starts at a value that the manager has to overwrite, which shows that the state is written
    // even when the call returns S_FALSE for no open parent.
    DWORD state = 7;
    EXPECT_EQ(manager_->GetOpenParentState(&state), S_FALSE);
    EXPECT_EQ(state, UAS_NORMAL);
    parent("P").parentState = UAS_BLOCKED;
    ASSERT_EQ(step("open P"), S_OK);
    EXPECT_EQ(manager_->GetOpenParentState(&state), S_OK);
    EXPECT_EQ(state, UAS_BLOCKED);
    // The group opens inside the blocked P and becomes the innermost parent, so its own normal
    // state hides P's.
    ASSERT_EQ(step("group"), S_OK);
    EXPECT_EQ(manager_->GetOpenParentState(&state), S_OK);
    EXPECT_EQ(state, UAS_NORMAL) << "the innermost open parent answers";
    EXPECT_EQ(manager_->GetOpenParentState(nullptr), E_POINTER);
    // Closed from the inside out: P cannot be closed while the group inside it is open.
    ASSERT_EQ(step("cancel"), S_OK);
    ASSERT_EQ(step("drop P"), S_OK);
}

TEST_F(UndoManagerTest, DescribesTheTopOfEachStack)
{
    ComBstr description;
    // An empty stack has no top to describe, so the call fails and leaves the string null.
    EXPECT_EQ(manager_->GetLastUndoDescription(description.receive()), E_FAIL);
    EXPECT_TRUE(description.isNull());
    EXPECT_EQ(manager_->GetLastRedoDescription(description.receive()), E_FAIL);
    ASSERT_EQ(step("add A"), S_OK);
    ASSERT_EQ(step("add B"), S_OK);
    // Moves B across, which leaves A on top of undo and B on top of redo, so the two calls below
    // cannot be mixed up unnoticed.
    ASSERT_EQ(step("undo"), S_OK);
    EXPECT_EQ(manager_->GetLastUndoDescription(description.receive()), S_OK);
    EXPECT_EQ(description.toUtf8(), "A");
    EXPECT_EQ(manager_->GetLastRedoDescription(description.receive()), S_OK);
    EXPECT_EQ(description.toUtf8(), "B");
    EXPECT_EQ(manager_->GetLastUndoDescription(nullptr), E_POINTER);
}

TEST_F(UndoManagerTest, LeavesErrorInformationForItsOwnFailures)
{
    ASSERT_EQ(step("add A"), S_OK);
    ASSERT_EQ(step("discard X"), E_INVALIDARG);
    ComPtr<IErrorInfo> info;
    // Fetches the error object the failed discard left for this thread. It has to follow that call
    // directly, since fetching also clears the object and other calls may replace it.
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    ComBstr text;
    ASSERT_EQ(info->GetDescription(text.receive()), S_OK);
    EXPECT_FALSE(text.view().empty());
    // A client asks this before it trusts the error object to belong to the interface it called.
    const auto support = manager_.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IOleUndoManager::iid), S_OK);
}

TEST_F(UndoManagerTest, EnumeratorsAreSnapshotsThatStepSkipAndClone)
{
    for (const char* name : {"add A", "add B", "add C"}) {
        ASSERT_EQ(step(name), S_OK);
    }
    ComPtr<IEnumOleUndoUnits> units;
    ASSERT_EQ(manager_->EnumUndoable(units.put()), S_OK);
    // Added after the enumerator was taken: it must not turn up in that one, but does in the fresh
    // listing at the end of the test.
    ASSERT_EQ(step("add D"), S_OK);  // after the snapshot

    IOleUndoUnit* fetched[3] = {};
    ULONG count = 0;
    ASSERT_EQ(units->Next(2, fetched, &count), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(fetched[0], &unit("C"));
    EXPECT_EQ(fetched[1], &unit("B"));
    // Next hands out counted references into a plain array, so the test has to release them
    // itself; otherwise TearDown would find units left over.
    fetched[0]->Release();
    fetched[1]->Release();

    ComPtr<IEnumOleUndoUnits> clone;
    // Two of the three units have been fetched, so the clone has A left. Listing the clone to its
    // end must not move the original, which the next fetch shows.
    ASSERT_EQ(units->Clone(clone.put()), S_OK);
    EXPECT_EQ(listed(clone.get()), "A") << "a clone starts where its original stands";

    // Three asked for and one left: the call delivers A, reports a count of 1 and returns S_FALSE,
    // so the one unit must still be released.
    EXPECT_EQ(units->Next(3, fetched, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(fetched[0], &unit("A"));
    fetched[0]->Release();
    // The count may be left out when one unit is asked for, because the return code alone tells
    // whether it came; with two, the caller could not know how many did.
    EXPECT_EQ(units->Next(1, fetched, nullptr), S_FALSE);
    EXPECT_EQ(units->Next(2, fetched, nullptr), E_INVALIDARG);
    EXPECT_EQ(units->Next(1, nullptr, &count), E_POINTER);

    ASSERT_EQ(units->Reset(), S_OK);
    EXPECT_EQ(units->Skip(2), S_OK);
    EXPECT_EQ(listed(units.get()), "A");
    ASSERT_EQ(units->Reset(), S_OK);
    // Skipping four of three units stops at the end, so the listing after it is empty.
    EXPECT_EQ(units->Skip(4), S_FALSE);
    EXPECT_EQ(listed(units.get()), "");
    EXPECT_EQ(undoStack(), "D C B A");
}

// Fetches a filed group back from the stack and uses it through the parent interface, away from
// the manager, then checks that the undo includes what was put in.
TEST_F(UndoManagerTest, AGroupOnTheStackIsAParentUnitAClientCanFillFurther)
{
    for (const char* scripted : {"group", "add B", "add C", "commit"}) {
        ASSERT_EQ(step(scripted), S_OK) << scripted;
    }
    ComPtr<IEnumOleUndoUnits> units;
    ASSERT_EQ(manager_->EnumUndoable(units.put()), S_OK);
    ComPtr<IOleUndoUnit> top;
    ASSERT_EQ(units->Next(1, top.put(), nullptr), S_OK);
    const auto group = top.as<IOleParentUndoUnit>(IOleParentUndoUnit::iid);
    ASSERT_TRUE(group);

    EXPECT_EQ(group->FindUnit(&unit("B")), S_OK);
    EXPECT_EQ(group->FindUnit(&unit("X")), S_FALSE);
    DWORD state = 7;
    EXPECT_EQ(group->GetParentState(&state), S_OK);
    EXPECT_EQ(state, UAS_NORMAL);

    // A parent with no open child answers S_FALSE, where a wrong child while one is open is an
    // error, as the Close of Q shows.
    EXPECT_EQ(group->Close(&parent("P"), TRUE), S_FALSE) << "nothing is open inside it";
    ASSERT_EQ(group->Open(&parent("P")), S_OK);
    ASSERT_EQ(group->Add(&unit("X")), S_OK);  // into P, the open child
    EXPECT_EQ(group->Close(&parent("Q"), TRUE), E_INVALIDARG);
    // Closing P files it as the group's third child after B and C, so it is the first to run on
    // undo.
    ASSERT_EQ(group->Close(&parent("P"), TRUE), S_OK);
    EXPECT_EQ(group->FindUnit(&parent("P")), S_OK);

    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    // P records itself before it replays X, then the group goes on with C and B. The undone group
    // still goes by B, the unit that started it.
    EXPECT_EQ(journal_.runs(), "P X C B") << "the children run last first, P with its own child";
    EXPECT_EQ(redoStack(), "[B]");
}

TEST_F(UndoManagerTest, RefusesToChangeStateWhileItUndoes)
{
    // The three results start as S_OK, so the checks for E_UNEXPECTED also fail if the callback
    // never ran.
    HRESULT enable = S_OK;
    HRESULT undo = S_OK;
    HRESULT redo = S_OK;
    ASSERT_EQ(step("add A"), S_OK);
    ASSERT_EQ(step("add B"), S_OK);
    // The captures are locals of this test, so the callback may run only during the test body; the
    // single undo below calls it once.
    unit("B").during = [&](IOleUndoManager* manager) {
        enable = manager->Enable(FALSE);
        undo = manager->UndoTo(nullptr);
        redo = manager->RedoTo(nullptr);
    };
    ASSERT_EQ(step("undo"), S_OK);
    EXPECT_EQ(enable, E_UNEXPECTED);
    EXPECT_EQ(undo, E_UNEXPECTED);
    EXPECT_EQ(redo, E_UNEXPECTED);
    EXPECT_EQ(journal_.runs(), "B");
    // The refused calls must leave the running undo as it was: B has moved over and A is
    // untouched.
    EXPECT_EQ(undoStack(), "A");
    EXPECT_EQ(redoStack(), "B");
}

TEST_F(UndoManagerTest, AUnitThatDiscardsTheHistoryEndsTheUndo)
{
    for (const char* name : {"add A", "add B", "add C"}) {
        ASSERT_EQ(step(name), S_OK);
    }
    // Runs in the middle of an undo that was to reach A. It empties both stacks, including C,
    // which had already moved to redo; B adds itself back afterwards and is then the only unit
    // left.
    unit("B").during = [](IOleUndoManager* manager) { EXPECT_EQ(manager->DiscardFrom(nullptr), S_OK); };
    EXPECT_EQ(step("undo A"), S_OK);
    EXPECT_EQ(journal_.runs(), "C B") << "A went with the history and is not run";
    EXPECT_EQ(undoStack(), "");
    EXPECT_EQ(redoStack(), "B") << "B added itself back after the discard";
    EXPECT_EQ(step("add D"), S_OK) << "the manager is back in its base state";
    EXPECT_EQ(undoStack(), "D");
}

TEST_F(UndoManagerTest, EmptyingTheManagerFreesUnitsThatHoldIt)
{
    // The baseline includes the fixture's own references, so the later checks compare against it
    // instead of a fixed number.
    const ULONG alone = testsupport::countOf(manager_.get());
    {
        // The inner scope drops the test's own reference, so from its end on H is kept alive by
        // the manager alone. That is why makeUnit is used and not unit().
        ComPtr<TestUnit> holding = makeUnit("H");
        holding->held = manager_;
        ASSERT_EQ(manager_->Add(holding.get()), S_OK);
        ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);  // now on the redo stack
    }
    ComPtr<TestUnit> plain = makeUnit("P");
    // H sits on the redo stack, which a new unit empties; its destruction also gives back the
    // reference it held on the manager.
    ASSERT_EQ(manager_->Add(plain.get()), S_OK);  // base-state add: the redo stack goes, and H with it
    EXPECT_EQ(TestUnit::life.destroyed, 1);
    EXPECT_EQ(testsupport::countOf(manager_.get()), alone);

    {
        // The same cycle once more, now with the unit on the undo stack and DiscardFrom to break
        // it.
        ComPtr<TestUnit> holding = makeUnit("H2");
        holding->held = manager_;
        ASSERT_EQ(manager_->Add(holding.get()), S_OK);
    }
    EXPECT_EQ(testsupport::countOf(manager_.get()), alone + 1) << "the cycle: the manager holds H2, H2 the manager";
    ASSERT_EQ(manager_->DiscardFrom(nullptr), S_OK);
    EXPECT_EQ(TestUnit::life.destroyed, 2);
    EXPECT_EQ(testsupport::countOf(manager_.get()), alone);
}

TEST_F(UndoManagerTest, DisablingFreesTheUnits)
{
    ComPtr<TestUnit> holding = makeUnit("H");
    holding->held = manager_;
    ASSERT_EQ(manager_->Add(holding.get()), S_OK);
    // Leaves the manager's reference as the last one, so the destroyed count shows what Enable
    // does.
    holding = nullptr;
    ASSERT_EQ(manager_->Enable(FALSE), S_OK);
    EXPECT_EQ(TestUnit::life.destroyed, 1);
    ComPtr<TestUnit> ignored = makeUnit("I");
    EXPECT_EQ(manager_->Add(ignored.get()), S_OK);
    // One reference is the test's own, so the S_OK from Add does not mean that the unit was kept.
    EXPECT_EQ(testsupport::countOf(ignored.get()), 1u) << "a disabled manager keeps nothing";
}

TEST_F(UndoManagerTest, RefusesNullArguments)
{
    EXPECT_EQ(manager_->Add(nullptr), E_INVALIDARG);
    EXPECT_EQ(manager_->Open(nullptr), E_INVALIDARG);
    EXPECT_EQ(manager_->Close(nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(manager_->EnumUndoable(nullptr), E_POINTER);
    EXPECT_EQ(manager_->EnumRedoable(nullptr), E_POINTER);
    ComPtr<IUnknown> aggregated;
    // Asks for IUnknown, the one interface an aggregating caller may request, so the refusal is
    // about the outer object and not about the interface.
    EXPECT_EQ(platform::com::createUndoManager(manager_.get(), IID_IUnknown, aggregated.putVoid()),
              CLASS_E_NOAGGREGATION);
}

TEST_F(UndoManagerTest, TakesUnitsFromSeveralThreadsAtOnce)
{
    constexpr int threads = 4;
    constexpr int perThread = 100;
    std::vector<std::vector<ComPtr<TestUnit>>> made(threads);
    // The units are made before the workers start, and each worker reads just its own list, so the
    // test's containers need no lock and the manager is what the threads contend for.
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            made[t].push_back(makeUnit("T" + std::to_string(t)));
        }
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while the workers run; the rest is
        // shared by reference and outlives them through the joins below.
        workers.emplace_back([&, t] {
            for (const ComPtr<TestUnit>& one : made[t]) {
                EXPECT_EQ(manager_->Add(one.get()), S_OK);
                ComBstr description;
                // Another thread's unit may be on top by now, so the text is not compared; the
                // call must succeed because the worker's own unit is on the stack and nothing
                // removes it.
                EXPECT_EQ(manager_->GetLastUndoDescription(description.receive()), S_OK);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    ComPtr<IEnumOleUndoUnits> units;
    ASSERT_EQ(manager_->EnumUndoable(units.put()), S_OK);
    // Four threads with 100 units each make 400; skipping exactly that many succeeds, and one more
    // shows that there is no 401st.
    EXPECT_EQ(units->Skip(threads * perThread), S_OK);
    EXPECT_EQ(units->Skip(1), S_FALSE);
    int told = 0;
    for (const auto& list : made) {
        for (const ComPtr<TestUnit>& one : list) {
            told += one->nextAdds;
        }
    }
    // Each Add tells the unit that was on top before it, and the first finds none: 400 adds give
    // 399 calls. A lost or doubled call under contention would change the sum.
    EXPECT_EQ(told, threads * perThread - 1) << "each unit but the top was told once";
}

// Made before the test opens the process's registry store, removed after.
class UndoManagerRegistrationTest : public ::testing::Test {
protected:
    // Done once for the suite, before the first test calls the registration functions, so that
    // they work on the temporary registry.
    static void SetUpTestSuite() { registry().emplace("undo-manager"); }
    static void TearDownTestSuite() { registry().reset(); }
    static std::optional<testsupport::TemporaryRegistry>& registry()
    {
        // A local static is built on first use, and the optional lets the suite set the moments at
        // which the registry is made and removed.
        static std::optional<testsupport::TemporaryRegistry> registry;
        return registry;
    }
};

TEST_F(UndoManagerRegistrationTest, IsCreatableByProgIdOnceTheReportServerLibraryIsRegistered)
{
    ASSERT_TRUE(registry()->isValid());
    // Calls the library's own registration entry point, which has to write the ProgID and class
    // entries that the lookups below rely on.
    ASSERT_EQ(testsupport::callEntryPoint(REPORTSERVER_LIBRARY, "DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ReportServer.UndoManager", &clsid), S_OK);
    EXPECT_EQ(clsid, platform::com::CLSID_UndoManager);

    ComPtr<IOleUndoManager> manager;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IOleUndoManager::iid, manager.putVoid()), S_OK);
    EXPECT_TRUE(manager.as<ISAUndoManagerGroup>(ISAUndoManagerGroup::iid));
    ComPtr<IEnumOleUndoUnits> units;
    ASSERT_EQ(manager->EnumUndoable(units.put()), S_OK);
    EXPECT_EQ(units->Skip(1), S_FALSE) << "a new manager is empty";
    manager = nullptr;

    // Unregistering must take the ProgID away again, so the same lookup that worked above no
    // longer returns S_OK.
    ASSERT_EQ(testsupport::callEntryPoint(REPORTSERVER_LIBRARY, "DllUnregisterServer"), S_OK);
    EXPECT_NE(CLSIDFromProgID(u"ReportServer.UndoManager", &clsid), S_OK);
}

}  // namespace
