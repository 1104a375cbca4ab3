// Tests of the group path stand-in: levels kept as given, its text (what a message naming the path
// inserts), comparison by content, clones and copies, and late-bound use.
#include "platform/reportserver/models/GroupPathInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchCall.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// Exercises group path objects through their COM interface: pathOf builds a path by adding levels
// one at a time, and levelsOf and the shared helpers read it back for the tests to compare. A path
// behaves as an ordered list of VARIANT values, where an empty list stands for the whole report.
// The fixture keeps no path of its own, so each test works on objects it has just created.
class ModelStandInGroupPathTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    ComPtr<sa::IPQXGroupPath> pathOf(const std::vector<ComVariant>& levels)
    {
        ComPtr<sa::IPQXGroupPath> path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
        for (const ComVariant& level : levels) {
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns one. A refused level is reported and the path comes back
            // shorter.
            EXPECT_EQ(path->Add(level.get()), S_OK);
        }
        return path;
    }
    static LONG levelsOf(sa::IPQXGroupPath* path)
    {
        // Starts at -1, which no path should report, so a call that fails without writing cannot
        // pass for the report level 0.
        LONG level = -1;
        EXPECT_EQ(path->get_Level(&level), S_OK);
        return level;
    }
};

// Writes the type tag and the value straight into the VARIANT to get a VT_I2 level, since
// ComVariant(2) gives VT_I4. The tag and the union member must match: VT_I2 goes with iVal.
ComVariant shortLevel(short value)
{
    ComVariant level;
    VARIANT* slot = level.receive();
    slot->vt = VT_I2;
    slot->iVal = value;
    return level;
}

TEST_F(ModelStandInGroupPathTest, ANewPathIsTheReportLevel)
{
    const ComPtr<sa::IPQXGroupPath> path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    EXPECT_EQ(levelsOf(path.get()), 0);
    EXPECT_EQ(textOf(path.get()), u"");
    ComVariant level;
    // With no levels even index 0 is past the end.
    EXPECT_EQ(path->get_Item(0, level.receive()), DISP_E_BADINDEX);
}

TEST_F(ModelStandInGroupPathTest, LevelsAreKeptInOrderAsTheValuesGiven)
{
    // Three different types on purpose: a VT_I4, a string and a VT_I2, so any conversion on the
    // way in or out would show.
    const ComPtr<sa::IPQXGroupPath> path = pathOf({ComVariant(2), ComVariant(u"Jakarta"), shortLevel(7)});
    ASSERT_EQ(levelsOf(path.get()), 3);
    ComVariant level;
    ASSERT_EQ(path->get_Item(0, level.receive()), S_OK);
    EXPECT_EQ(level.type(), VT_I4);
    EXPECT_EQ(level.get().lVal, 2);
    ASSERT_EQ(path->get_Item(1, level.receive()), S_OK);
    // Asserted, not just expected: reading bstrVal from a VARIANT that holds a number would treat
    // the number as a pointer.
    ASSERT_EQ(level.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(level.get().bstrVal), u"Jakarta");
    ASSERT_EQ(path->get_Item(2, level.receive()), S_OK);
    EXPECT_EQ(level.type(), VT_I2) << "a reader of the path decides what a level's type means";
    // Valid indexes run from 0 to the level count minus one, here 0 to 2. The index is signed, so
    // -1 is tried as well.
    EXPECT_EQ(path->get_Item(3, level.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(path->get_Item(-1, level.receive()), DISP_E_BADINDEX);
    // The index is valid here, so the error can only come from the null output pointer.
    EXPECT_EQ(path->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(path->get_Level(nullptr), E_POINTER);
}

TEST_F(ModelStandInGroupPathTest, ALevelPassedByReferenceIsStoredAsItsValue)
{
    const ComPtr<sa::IPQXGroupPath> path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    LONG number = 4;
    VARIANT byReference;
    VariantInit(&byReference);
    // With VT_BYREF the VARIANT holds only the address of number. It owns nothing, so it needs no
    // VariantClear.
    byReference.vt = VT_BYREF | VT_I4;
    byReference.plVal = &number;
    ASSERT_EQ(path->Add(byReference), S_OK);
    number = 9;  // the caller's variable changes afterwards; the path does not
    ComVariant level;
    ASSERT_EQ(path->get_Item(0, level.receive()), S_OK);
    // The stored type has lost its VT_BYREF flag: the value was read during Add, which is why 4
    // comes back and not 9.
    EXPECT_EQ(level.type(), VT_I4);
    EXPECT_EQ(level.get().lVal, 4);
}

TEST_F(ModelStandInGroupPathTest, TheTextJoinsTheLevelsWithSlashes)
{
    // A single level has no separator; a slash appears only between levels.
    EXPECT_EQ(textOf(pathOf({ComVariant(0)}).get()), u"0");
    EXPECT_EQ(textOf(pathOf({ComVariant(0), ComVariant(u"Jakarta"), shortLevel(12)}).get()), u"0/Jakarta/12");
    // An empty last level still gets its separator, so the text ends in a slash and differs from
    // that of the one-level path.
    EXPECT_EQ(textOf(pathOf({ComVariant(u"PT Sumber Baru"), ComVariant(u"")}).get()), u"PT Sumber Baru/");
}

TEST_F(ModelStandInGroupPathTest, PathsAreEqualWhenTheirLevelsAre)
{
    struct Case {
        const char* what;
        std::vector<ComVariant> a;
        std::vector<ComVariant> b;
        bool equal;
    };
    // Numbers compare by value across types, so a short 3, a long 3 and a double 3.0 all match,
    // while the number 1 and the text "1" do not. Names compare case-sensitively. An extra level
    // counts even when it is 0: {1} differs from {1, 0}.
    const Case cases[] = {
        {"two report levels", {}, {}, true},
        {"same numbers and names",
         {ComVariant(1), ComVariant(u"Jakarta")},
         {ComVariant(1), ComVariant(u"Jakarta")},
         true},
        {"a number whatever its type", {shortLevel(3)}, {ComVariant(3)}, true},
        {"a whole double is that number", {ComVariant(3.0)}, {ComVariant(3)}, true},
        {"different numbers", {ComVariant(1)}, {ComVariant(2)}, false},
        {"names differ in case", {ComVariant(u"Jakarta")}, {ComVariant(u"jakarta")}, false},
        {"a number is not its text", {ComVariant(1)}, {ComVariant(u"1")}, false},
        {"a longer path", {ComVariant(1)}, {ComVariant(1), ComVariant(0)}, false},
        {"the report level and a group", {}, {ComVariant(0)}, false},
        {"order matters", {ComVariant(1), ComVariant(2)}, {ComVariant(2), ComVariant(1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ComPtr<sa::IPQXGroupPath> a = pathOf(c.a);
        const ComPtr<sa::IPQXGroupPath> b = pathOf(c.b);
        EXPECT_EQ(equal(a.get(), b.get()), c.equal);
        // The swapped call matters for paths of different length: a compare that walked only its
        // own levels would find {1} equal to {1, 0} but not the reverse.
        EXPECT_EQ(equal(b.get(), a.get()), c.equal) << "equality is symmetric";
    }
}

TEST_F(ModelStandInGroupPathTest, EqualsAndCopyToRefuseMissingArguments)
{
    const ComPtr<sa::IPQXGroupPath> path = pathOf({ComVariant(1)});
    EXPECT_EQ(path->Equals(path.get(), nullptr), E_POINTER);
    // Starts as true, so the false checked below must have been written by Equals itself.
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(path->Equals(nullptr, &result), E_POINTER);
    EXPECT_EQ(result, VARIANT_FALSE) << "a compare that fails leaves false";
    EXPECT_EQ(path->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(path->Clone(VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_EQ(path->get_Text(nullptr), E_POINTER);
    EXPECT_TRUE(equal(path.get(), path.get()));
}

TEST_F(ModelStandInGroupPathTest, ACloneIsANewPathWithTheSameLevelsThatChangesOnItsOwn)
{
    const ComPtr<sa::IPQXGroupPath> path = pathOf({ComVariant(1), ComVariant(u"Jakarta")});
    // Both kinds of clone must behave alike here, since the levels are plain numbers and strings.
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        const ComPtr<sa::IPQXGroupPath> clone = cloneOf(path.get(), deep);
        ASSERT_TRUE(clone);
        EXPECT_FALSE(sameObject(clone.get(), path.get()));
        EXPECT_TRUE(equal(clone.get(), path.get()));
        // Grows the clone to three levels; the original must stay at two, which shows that they
        // share no list.
        EXPECT_EQ(clone->Add(ComVariant(2).get()), S_OK);
        EXPECT_EQ(levelsOf(path.get()), 2);
        EXPECT_FALSE(equal(clone.get(), path.get()));
    }
}

TEST_F(ModelStandInGroupPathTest, CopyToReplacesTheTargetsLevelsAndKeepsTheTarget)
{
    const ComPtr<sa::IPQXGroupPath> source = pathOf({ComVariant(4), ComVariant(u"Bandung")});
    // The target starts with more levels than the source, so a copy that appended, or overwrote
    // without dropping the rest, would leave old levels in the text.
    const ComPtr<sa::IPQXGroupPath> target = pathOf({ComVariant(u"old"), ComVariant(1), ComVariant(2)});
    const ComPtr<sa::IPQXGroupPath> holder = target;  // someone else holding the target

    ASSERT_EQ(source->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(textOf(holder.get()), u"4/Bandung");
    EXPECT_TRUE(equal(holder.get(), source.get()));

    // A copy that emptied its target before reading the source would lose both levels here.
    ASSERT_EQ(source->CopyTo(source.get(), VARIANT_FALSE), S_OK);
    EXPECT_EQ(textOf(source.get()), u"4/Bandung") << "copying onto itself changes nothing";
}

TEST_F(ModelStandInGroupPathTest, LateBoundClientsBuildAndReadAPath)
{
    const ComPtr<sa::IPQXGroupPath> path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    const auto dispatch = path.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    // Takes the name by value because GetIDsOfNames wants a pointer to non-const characters. If
    // the lookup fails, the caller gets DISPID_UNKNOWN.
    auto idOf = [&](std::u16string name) {
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        return id;
    };
    const ComVariant name(u"Jakarta");
    ASSERT_EQ(platform::com::invoke(dispatch.get(), idOf(u"Add"), DISPATCH_METHOD, {&name.get(), 1}, nullptr), S_OK);
    const ComVariant index(0);
    ComVariant level;
    // DISPID_VALUE is the default member, so a script can index the path object directly; here it
    // takes the level index and returns that level.
    ASSERT_EQ(
        platform::com::invoke(dispatch.get(), DISPID_VALUE, DISPATCH_PROPERTYGET, {&index.get(), 1}, level.receive()),
        S_OK);
    ASSERT_EQ(level.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(level.get().bstrVal), u"Jakarta");
    ComVariant text;
    ASSERT_EQ(platform::com::invoke(dispatch.get(), idOf(u"text"), DISPATCH_PROPERTYGET, {}, text.receive()), S_OK);
    EXPECT_EQ(platform::com::bstrView(text.get().bstrVal), u"Jakarta");
    ComVariant count;
    ASSERT_EQ(platform::com::invoke(dispatch.get(), idOf(u"Level"), DISPATCH_PROPERTYGET, {}, count.receive()), S_OK);
    EXPECT_EQ(count.get().lVal, 1);
}

}  // namespace
