// Tests of the data definition's groups and their options: a group's text, comparison and deep
// clones, and the three kinds of options (plain, named groups, date periods), told apart by the
// interfaces they answer, never equal to one another and never copied onto one another.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "tests/reportserver/DataDefModelTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::databaseField;
using platform::reportserver::test::dateOptions;
using platform::reportserver::test::equal;
using platform::reportserver::test::expectCopied;
using platform::reportserver::test::groupOn;
using platform::reportserver::test::namedGroups;
using platform::reportserver::test::nameOf;
using platform::reportserver::test::plainOptions;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// It adds nothing to the base fixture and only gives these tests a suite name of their own.
class DataDefModelGroupTest : public platform::reportserver::test::ModelStandInFixture {};

// Only the yes or no counts. The pointer is received as IUnknown, from which every COM interface
// derives, and the reference gained is released when the function returns.
template <typename Interface>
bool answers(IUnknown* object)
{
    ComPtr<IUnknown> face;
    return SUCCEEDED(object->QueryInterface(Interface::iid, face.putVoid()));
}

// An empty group is no error: both getters succeed and give null. Only a missing out pointer is
// refused.
TEST_F(DataDefModelGroupTest, ANewGroupHoldsNothingAndHoldsWhatIsPutItself)
{
    const auto group = create<sa::IPQXGroup>(CLSID_Group);
    ComPtr<sa::IPQXField> field;
    ComPtr<sa::IPQXGroupOptions> options;
    ASSERT_EQ(group->get_ConditionField(field.put()), S_OK);
    ASSERT_EQ(group->get_GroupOptions(options.put()), S_OK);
    EXPECT_FALSE(field);
    EXPECT_FALSE(options);
    EXPECT_EQ(group->get_ConditionField(nullptr), E_POINTER);

    // The group is given objects the test keeps hold of, so that the getters' answers can be
    // compared with them by identity and not just by content.
    const auto condition = databaseField(u"{T.Tanggal}");
    const auto daily = dateOptions(0);
    ASSERT_EQ(group->put_ConditionField(condition.get()), S_OK);
    ASSERT_EQ(group->put_GroupOptions(daily.get()), S_OK);
    ASSERT_EQ(group->get_ConditionField(field.put()), S_OK);
    ASSERT_EQ(group->get_GroupOptions(options.put()), S_OK);
    EXPECT_TRUE(sameObject(field.get(), condition.get()));
    EXPECT_TRUE(sameObject(options.get(), daily.get()));
    // The text names the condition field only; the date options leave no trace in it.
    EXPECT_EQ(textOf(group.get()), u"group on {T.Tanggal}");
}

TEST_F(DataDefModelGroupTest, AGroupComparesItsConditionFieldByNameWithoutCaseAndItsOptions)
{
    using Make = std::function<ComPtr<sa::IPQXGroup>()>;
    // A row holds a function and not a finished group, so the group is built inside the loop,
    // where the trace already names the row if building it fails.
    struct Case {
        const char* what;
        Make make;
        bool equal;
    };
    // The rows differ from the reference in one thing at a time, so a wrong answer points to the
    // part that was compared wrongly.
    const Case cases[] = {
        {"the same, built again", [] { return groupOn(u"{T.G}", dateOptions(2)); }, true},
        {"field name in other letters", [] { return groupOn(u"{t.g}", dateOptions(2)); }, true},
        {"another field", [] { return groupOn(u"{T.H}", dateOptions(2)); }, false},
        {"another period", [] { return groupOn(u"{T.G}", dateOptions(3)); }, false},
        {"plain options", [] { return groupOn(u"{T.G}", plainOptions()); }, false},
        {"no options", [] { return groupOn(u"{T.G}", nullptr); }, false},
        {"no field",
         [] {
             // The field is taken away after building, which leaves the date options equal to the
             // reference's and the missing field as the one difference.
             auto group = groupOn(u"{T.G}", dateOptions(2));
             EXPECT_EQ(group->put_ConditionField(nullptr), S_OK);
             return group;
         },
         false},
    };
    const auto reference = groupOn(u"{T.G}", dateOptions(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto other = c.make();
        // Both directions are asked because the comparison must be symmetric. For the rows without
        // options or field, this puts the null once on each side.
        EXPECT_EQ(equal(reference.get(), other.get()), c.equal);
        EXPECT_EQ(equal(other.get(), reference.get()), c.equal);
    }
}

TEST_F(DataDefModelGroupTest, ADeepCloneOfAGroupClonesItsFieldAndOptionsAShallowOneSharesThem)
{
    // Named groups are used because they hold a list of their own. That gives three levels to
    // check: the group, its options and the names inside them.
    const auto source = groupOn(u"{T.G}", namedGroups({u"Pagi", u"Malam"}));
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        const auto clone = cloneOf(source.get(), deep);
        ASSERT_TRUE(clone);
        // The clone is a new group in both rounds. What deep decides is only whether the objects
        // it holds are new as well.
        EXPECT_FALSE(sameObject(clone.get(), source.get()));
        EXPECT_TRUE(equal(clone.get(), source.get()));
        ComPtr<sa::IPQXField> cloneField, sourceField;
        ComPtr<sa::IPQXGroupOptions> cloneOptions, sourceOptions;
        ASSERT_EQ(clone->get_ConditionField(cloneField.put()), S_OK);
        ASSERT_EQ(source->get_ConditionField(sourceField.put()), S_OK);
        ASSERT_EQ(clone->get_GroupOptions(cloneOptions.put()), S_OK);
        ASSERT_EQ(source->get_GroupOptions(sourceOptions.put()), S_OK);
        // For a deep clone the expected value is false, two separate objects; for a shallow one it
        // is true, the same object in both groups.
        EXPECT_EQ(sameObject(cloneField.get(), sourceField.get()), !deep);
        EXPECT_EQ(sameObject(cloneOptions.get(), sourceOptions.get()), !deep);

        // The list of names is reached only through the specific interface, so the general options
        // pointer has to be asked for it first.
        const auto cloneNamed = cloneOptions.as<sa::IPQXSpecifiedGroupOptions>(sa::IPQXSpecifiedGroupOptions::iid);
        const auto sourceNamed = sourceOptions.as<sa::IPQXSpecifiedGroupOptions>(sa::IPQXSpecifiedGroupOptions::iid);
        // This has to be an ASSERT, since the pointer is dereferenced just below.
        ASSERT_TRUE(cloneNamed) << "the options keep their kind";
        ComPtr<sa::IPQXStrings> cloneNames, sourceNames;
        ASSERT_EQ(cloneNamed->get_NamedGroups(cloneNames.put()), S_OK);
        ASSERT_EQ(sourceNamed->get_NamedGroups(sourceNames.put()), S_OK);
        EXPECT_EQ(sameObject(cloneNames.get(), sourceNames.get()), !deep) << "down to the list of names";
    }

    // The target starts on another field, so being equal and showing "{T.G}" afterwards proves
    // that its former content was replaced.
    const auto target = groupOn(u"{T.X}");
    ASSERT_EQ(source->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(target.get(), source.get()));
    EXPECT_EQ(textOf(target.get()), u"group on {T.G}");
}

// The kind of an options object shows only in the interfaces it answers: plain options answer
// neither of the two specific ones, and the others answer their own but not the other's.
TEST_F(DataDefModelGroupTest, EachKindOfOptionsAnswersItsOwnInterfaceBesideTheOptionsInterface)
{
    const auto plain = plainOptions();
    const auto named = namedGroups({u"Pagi"});
    const auto dated = dateOptions(4);
    EXPECT_FALSE(answers<sa::IPQXSpecifiedGroupOptions>(plain.get()));
    EXPECT_FALSE(answers<sa::IPQXDateGroupOptions>(plain.get()));
    EXPECT_TRUE(answers<sa::IPQXSpecifiedGroupOptions>(named.get()));
    EXPECT_FALSE(answers<sa::IPQXDateGroupOptions>(named.get()));
    EXPECT_TRUE(answers<sa::IPQXDateGroupOptions>(dated.get()));
    EXPECT_FALSE(answers<sa::IPQXSpecifiedGroupOptions>(dated.get()));

    EXPECT_EQ(textOf(plain.get()), u"a group for each value");
    EXPECT_EQ(textOf(named.get()), u"named groups: Pagi");
    // The period appears in the text as its bare number.
    EXPECT_EQ(textOf(dated.get()), u"by date period 4");

    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        // The clone is asked for through the general options interface, yet it must come out as
        // the source's own kind with the source's content.
        const auto namedClone = cloneOf(named.get(), deep);
        const auto datedClone = cloneOf(dated.get(), deep);
        EXPECT_TRUE(answers<sa::IPQXSpecifiedGroupOptions>(namedClone.get())) << "a clone keeps the kind";
        EXPECT_TRUE(answers<sa::IPQXDateGroupOptions>(datedClone.get()));
        EXPECT_TRUE(equal(namedClone.get(), named.get()));
        EXPECT_TRUE(equal(datedClone.get(), dated.get()));
    }
}

TEST_F(DataDefModelGroupTest, OptionsOfTwoKindsAreNeverEqualNorCopiedOntoEachOther)
{
    // One object of each kind gives nine ordered pairs. The named groups are empty and the date
    // period is 0, so the kinds are told apart even where there is hardly any content to differ
    // in.
    const ComPtr<sa::IPQXGroupOptions> kinds[] = {plainOptions(), namedGroups({}), dateOptions(0)};
    for (const auto& a : kinds) {
        for (const auto& b : kinds) {
            SCOPED_TRACE(std::to_string(&a - kinds) + " against " + std::to_string(&b - kinds));
            // Every kind occurs once in the array, so two entries are of the same kind only when
            // they are the same object.
            const bool itself = a.get() == b.get();
            EXPECT_EQ(equal(a.get(), b.get()), itself);
            if (!itself) {
                // The text is taken before the copy is tried, to show that a refused copy has
                // changed nothing in it.
                const std::u16string before = textOf(b.get());
                EXPECT_EQ(a->CopyTo(b.get(), VARIANT_TRUE), E_NOINTERFACE);
                EXPECT_EQ(textOf(b.get()), before) << "the target is left as it was";
            }
        }
    }
    // The loop compares plain options only with themselves, so two separate objects are compared
    // here.
    EXPECT_TRUE(equal(plainOptions().get(), plainOptions().get())) << "plain options hold nothing to differ in";
}

// The order and the case of the group names both count. This differs from a group's condition
// field, whose name is compared without regard to case.
TEST_F(DataDefModelGroupTest, NamedGroupsAndDatePeriodsTakePartInTheirOptionsComparison)
{
    EXPECT_TRUE(equal(namedGroups({u"Pagi", u"Malam"}).get(), namedGroups({u"Pagi", u"Malam"}).get()));
    EXPECT_FALSE(equal(namedGroups({u"Pagi", u"Malam"}).get(), namedGroups({u"Malam", u"Pagi"}).get()));
    EXPECT_FALSE(equal(namedGroups({u"Pagi"}).get(), namedGroups({u"pagi"}).get()));
    // This object is created directly, without the helper, so that it still has a null list and
    // not an empty one.
    const auto none = create<sa::IPQXSpecifiedGroupOptions>(CLSID_SpecifiedGroupOptions);
    ComPtr<sa::IPQXStrings> names;
    ASSERT_EQ(none->get_NamedGroups(names.put()), S_OK);
    EXPECT_FALSE(names) << "new options hold no list";
    // The comparison and the text are asked for through the general options interface, so the
    // specific pointer is converted first.
    const auto noneAsOptions = none.as<sa::IPQXGroupOptions>(sa::IPQXGroupOptions::iid);
    EXPECT_FALSE(equal(noneAsOptions.get(), namedGroups({}).get())) << "no list is not an empty list";
    EXPECT_EQ(textOf(noneAsOptions.get()), u"named groups: none");

    const auto dated = create<sa::IPQXDateGroupOptions>(CLSID_DateGroupOptions);
    // Starting from -1 makes sure that the 0 read back was written by the getter and is the value
    // new options begin with.
    LONG condition = -1;
    ASSERT_EQ(dated->get_DateCondition(&condition), S_OK);
    EXPECT_EQ(condition, 0);
    // Options set through the setter must equal those the helper builds with 11, and differ from
    // those with the neighbouring 10.
    ASSERT_EQ(dated->put_DateCondition(11), S_OK);
    EXPECT_TRUE(equal(dated.as<sa::IPQXGroupOptions>(sa::IPQXGroupOptions::iid).get(), dateOptions(11).get()));
    EXPECT_FALSE(equal(dated.as<sa::IPQXGroupOptions>(sa::IPQXGroupOptions::iid).get(), dateOptions(10).get()));
}

TEST_F(DataDefModelGroupTest, OptionsCopyOntoOptionsOfTheirOwnKind)
{
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        // Source, target and later change use three different periods, 5, 1 and 6, so no two of
        // them can be mistaken for each other. The change receives the general interface and must
        // ask for the date interface, which has the setter.
        expectCopied<sa::IPQXGroupOptions>(dateOptions(5).get(), dateOptions(1).get(), deep, [](auto* options) {
            const auto dated =
                ComPtr<sa::IPQXGroupOptions>(options).as<sa::IPQXDateGroupOptions>(sa::IPQXDateGroupOptions::iid);
            EXPECT_EQ(dated->put_DateCondition(6), S_OK);
        });
        expectCopied<sa::IPQXGroupOptions>(
            namedGroups({u"Pagi"}).get(), namedGroups({}).get(), true, [](auto* options) {
                const auto named = ComPtr<sa::IPQXGroupOptions>(options).as<sa::IPQXSpecifiedGroupOptions>(
                    sa::IPQXSpecifiedGroupOptions::iid);
                // The change drops the whole list from one options object and leaves the names in
                // the list alone.
                EXPECT_EQ(named->put_NamedGroups(nullptr), S_OK);
            });
        // The change clears the group's own reference to its field and does not alter the field,
        // so it stays within one group even where a shallow copy shares that field.
        expectCopied<sa::IPQXGroup>(groupOn(u"{T.G}").get(), groupOn(u"{T.H}").get(), deep,
                                    [](auto* group) { EXPECT_EQ(group->put_ConditionField(nullptr), S_OK); });
    }
}

}  // namespace
