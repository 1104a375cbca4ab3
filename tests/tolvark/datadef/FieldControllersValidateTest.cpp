// The checks the data-definition controller runs on what a client hands in, before any action is
// made: summaries (also as a new result field and as the replacement of a summary), groups, sorts
// and parameter fields with their default and current values against minimum and maximum. Each
// table row names one rule; the first rule broken must be the one reported, with its own code and
// message, and a check that fails must leave the definition and the agent untouched.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/OleDate.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tests/tolvark/datadef/RuleMessages.h"

namespace datadeftest {
namespace {

// Options with no setting of their own. They suit a group on a number but not one on a date or
// time field, which ValidateGroup refuses with 16983.
ComPtr<sa::IPQXGroupOptions> plainOptions()
{
    return make<sa::IPQXGroupOptions>(CLSID_GroupOptions);
}

// Date options handed back as the general options interface that groupWith takes. The condition
// goes in unfiltered, so a test can build options with 12 or -1.
ComPtr<sa::IPQXGroupOptions> dateOptions(LONG condition)
{
    const ComPtr<sa::IPQXDateGroupOptions> options = make<sa::IPQXDateGroupOptions>(CLSID_DateGroupOptions);
    // The setter is expected to take the condition even outside 0 to 11. The refusal with 16984
    // therefore comes from ValidateGroup and not from this call.
    EXPECT_EQ(options->put_DateCondition(condition), S_OK);
    return as<sa::IPQXGroupOptions>(options.get());
}

// Specified group options; withList false leaves them without a list of named groups.
ComPtr<sa::IPQXGroupOptions> specifiedOptions(std::initializer_list<std::u16string_view> names, bool withList = true)
{
    const ComPtr<sa::IPQXSpecifiedGroupOptions> options =
        make<sa::IPQXSpecifiedGroupOptions>(CLSID_SpecifiedGroupOptions);
    // An empty list and no list at all are two different states of the options. ValidateGroup must
    // answer both with 16985, so both have to be buildable: specifiedOptions({}) gives the first,
    // specifiedOptions({}, false) the second.
    if (withList) {
        const ComPtr<sa::IPQXStrings> list = make<sa::IPQXStrings>(CLSID_Strings);
        for (const std::u16string_view name : names) {
            // The temporary ComBstr lives until the end of the full expression, so its raw pointer
            // stays valid for the whole Add call.
            EXPECT_EQ(list->Add(ComBstr(name).get()), S_OK);
        }
        EXPECT_EQ(options->put_NamedGroups(list.get()), S_OK);
    }
    return as<sa::IPQXGroupOptions>(options.get());
}

// Builds a group that has options. The condition field may be null, which is how the missing
// condition field is tested; a group without options comes from newGroup alone and is refused with
// 16982.
ComPtr<sa::IPQXGroup> groupWith(sa::IPQXField* condition, const ComPtr<sa::IPQXGroupOptions>& options)
{
    const ComPtr<sa::IPQXGroup> group = newGroup(condition);
    EXPECT_EQ(group->put_GroupOptions(options.get()), S_OK);
    return group;
}

// A Top N sort seen through the general sort interface that ValidateSort takes. The default count
// of 0 stands for an unset count and passes the check.
ComPtr<sa::IPQXSort> topNSort(sa::IPQXField* field, LONG direction, LONG count = 0)
{
    const ComPtr<sa::IPQXTopNSort> sort = make<sa::IPQXTopNSort>(CLSID_TopNSort);
    EXPECT_EQ(sort->put_SortField(field), S_OK);
    // The sort takes directions and counts it cannot use, such as direction 8 or count -1, with
    // S_OK. It is left to ValidateSort to refuse them, with 16993 and 16981.
    EXPECT_EQ(sort->put_SortDirection(direction), S_OK);
    EXPECT_EQ(sort->put_NIndividualGroups(count), S_OK);
    return as<sa::IPQXSort>(sort.get());
}

// Gives the summary's field interface, so that a summary can stand where a result field, a
// summarized field, a group condition or a sort field is wanted. In field(x).get() the temporary
// keeps the raw pointer good until the end of the full expression, so it may be passed straight on
// to another call.
ComPtr<sa::IPQXField> field(const ComPtr<sa::IPQXSummaryField>& summary)
{
    return as<sa::IPQXField>(summary.get());
}

// A range value of a parameter; a bound type of 0 leaves that end open.
ComVariant rangeValue(const ComVariant& begin, const ComVariant& end, LONG lower = 2, LONG upper = 2)
{
    // With the default bound types of 2 both ends count, so both need a value: an empty end is
    // refused with 16975. With an upper type of 0 the same empty end passes, and with both types 0
    // the range is refused with 17029.
    const ComPtr<sa::IPQXRangeValue> range = make<sa::IPQXRangeValue>(CLSID_RangeValue);
    EXPECT_EQ(range->put_BeginValue(begin.get()), S_OK);
    EXPECT_EQ(range->put_EndValue(end.get()), S_OK);
    EXPECT_EQ(range->put_LowerBoundType(lower), S_OK);
    EXPECT_EQ(range->put_UpperBoundType(upper), S_OK);
    // Wrapped in a variant, the range goes into a values list in the same way as a single value.
    return testsupport::variantOf(range.get());
}

// Builds the list that serves as either default or current values. It mixes nothing itself: a
// caller may pass single values, ranges or empty variants.
ComPtr<sa::IPQXValues> valuesOf(std::initializer_list<ComVariant> values)
{
    const ComPtr<sa::IPQXValues> list = make<sa::IPQXValues>(CLSID_Values);
    for (const ComVariant& value : values) {
        // Empty variants and unsuitable values must get into the list too, otherwise the rules on
        // them would never be reached. A refused Add fails the test here instead of showing up
        // later as a wrong check result.
        EXPECT_EQ(list->Add(value.get()), S_OK) << "a value the list takes";
    }
    return list;
}

ComVariant dateValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // An impossible calendar date fails the test but does not stop it; the value is then built
    // from whatever is in date, which starts at 0.
    DATE date = 0;
    EXPECT_TRUE(platform::com::dateFromCalendar({year, month, day, hour, minute, second, 0}, &date));
    // DATE is a plain double, so without the AsDate wrapper the variant would be built from an
    // ordinary number and the date comparisons would not be tested.
    return ComVariant(platform::com::AsDate{date});
}

ComVariant textValue(std::u16string_view text)
{
    return ComVariant(text);
}

// A parameter field that reports some properties out of their range, which the model's own field
// refuses to take: everything else is the wrapped field's.
struct OutOfRange {
    // An empty optional means the wrapped field answers, which keeps 0 and -1 free as values to
    // report. The members are set by designated initializers, which must follow the order of
    // declaration, so moving a member can break a call such as {.sortOrder = 7, .sortMethod = 7}.
    std::optional<LONG> valueRangeKind{};
    std::optional<LONG> sortOrder{};
    std::optional<LONG> sortMethod{};
};

// A wrapper around a valid parameter. Three getters go through reported(), which answers from
// reported_ if a value is set there; the other interface methods, setters included, are passed to
// inner_. ValidateParameterField sees an otherwise valid field with just the chosen property out
// of range, so the expected message can only come from that property's rule.
class OutOfRangeParameter final : public platform::com::ComClass<OutOfRangeParameter, sa::IPQXParameterField> {
public:
    static const platform::com::DispatchTable<OutOfRangeParameter>& dispatchTable()
    {
        // Built on first use and shared by all instances. Name is the single property listed here;
        // the others are reached through the interface methods below.
        static const platform::com::DispatchTable<OutOfRangeParameter> table{
            platform::com::property(u"Name", 1, &OutOfRangeParameter::get_Name),
        };
        return table;
    }
    // Takes over the caller's reference to the inner field and returns the wrapper by its
    // interface, so it fits wherever a plain parameter does.
    static ComPtr<sa::IPQXParameterField> wrap(ComPtr<sa::IPQXParameterField> inner, OutOfRange reported)
    {
        ComPtr<sa::IPQXParameterField> made;
        EXPECT_EQ(Create(nullptr, sa::IPQXParameterField::iid, made.putVoid(), std::move(inner), reported), S_OK);
        return made;
    }

    // The clone is made by the wrapped field and so is an ordinary field without the out-of-range
    // values. The same holds for CopyTo and Equals, which also see the wrapped field alone. The
    // reported values exist only on the wrapper itself.
    HRESULT Clone(VARIANT_BOOL deep, sa::IPQXField** clone) override { return inner_->Clone(deep, clone); }
    HRESULT get_Name(BSTR* name) override { return inner_->get_Name(name); }
    HRESULT get_ValueKind(LONG* kind) override { return inner_->get_ValueKind(kind); }
    HRESULT CopyTo(sa::IPQXParameterField* target, VARIANT_BOOL deep) override { return inner_->CopyTo(target, deep); }
    HRESULT Equals(sa::IPQXParameterField* other, VARIANT_BOOL* equal) override { return inner_->Equals(other, equal); }
    HRESULT get_Text(BSTR* text) override { return inner_->get_Text(text); }
    HRESULT put_Name(BSTR name) override { return inner_->put_Name(name); }
    HRESULT get_ReportName(BSTR* name) override { return inner_->get_ReportName(name); }
    HRESULT put_ReportName(BSTR name) override { return inner_->put_ReportName(name); }
    HRESULT get_CurrentValues(sa::IPQXValues** values) override { return inner_->get_CurrentValues(values); }
    HRESULT put_CurrentValues(sa::IPQXValues* values) override { return inner_->put_CurrentValues(values); }
    HRESULT put_ValueKind(LONG kind) override { return inner_->put_ValueKind(kind); }
    HRESULT get_ParameterType(LONG* type) override { return inner_->get_ParameterType(type); }
    HRESULT put_ParameterType(LONG type) override { return inner_->put_ParameterType(type); }
    HRESULT get_Length(LONG* length) override { return inner_->get_Length(length); }
    HRESULT put_Length(LONG length) override { return inner_->put_Length(length); }
    HRESULT get_ValueRangeKind(LONG* kind) override
    {
        // The lambda runs only when no value is set, so the wrapped field is not asked at all for
        // an overridden property.
        return reported(reported_.valueRangeKind, kind, [&] { return inner_->get_ValueRangeKind(kind); });
    }
    // A put reaches the wrapped field but does not clear the override: with valueRangeKind set to
    // 3, the getter goes on reporting 3 after put_ValueRangeKind(1).
    HRESULT put_ValueRangeKind(LONG kind) override { return inner_->put_ValueRangeKind(kind); }
    HRESULT get_AllowMultiValue(VARIANT_BOOL* allow) override { return inner_->get_AllowMultiValue(allow); }
    HRESULT put_AllowMultiValue(VARIANT_BOOL allow) override { return inner_->put_AllowMultiValue(allow); }
    HRESULT get_AllowNullValue(VARIANT_BOOL* allow) override { return inner_->get_AllowNullValue(allow); }
    HRESULT put_AllowNullValue(VARIANT_BOOL allow) override { return inner_->put_AllowNullValue(allow); }
    HRESULT get_BrowseField(sa::IPQXField** field) override { return inner_->get_BrowseField(field); }
    HRESULT put_BrowseField(sa::IPQXField* field) override { return inner_->put_BrowseField(field); }
    HRESULT get_MinimumValue(VARIANT* value) override { return inner_->get_MinimumValue(value); }
    HRESULT put_MinimumValue(VARIANT value) override { return inner_->put_MinimumValue(value); }
    HRESULT get_MaximumValue(VARIANT* value) override { return inner_->get_MaximumValue(value); }
    HRESULT put_MaximumValue(VARIANT value) override { return inner_->put_MaximumValue(value); }
    HRESULT get_DefaultValues(sa::IPQXValues** values) override { return inner_->get_DefaultValues(values); }
    HRESULT put_DefaultValues(sa::IPQXValues* values) override { return inner_->put_DefaultValues(values); }
    HRESULT get_DefaultValueSortOrder(LONG* order) override
    {
        return reported(reported_.sortOrder, order, [&] { return inner_->get_DefaultValueSortOrder(order); });
    }
    HRESULT put_DefaultValueSortOrder(LONG order) override { return inner_->put_DefaultValueSortOrder(order); }
    HRESULT get_DefaultValueSortMethod(LONG* method) override
    {
        return reported(reported_.sortMethod, method, [&] { return inner_->get_DefaultValueSortMethod(method); });
    }
    HRESULT put_DefaultValueSortMethod(LONG method) override { return inner_->put_DefaultValueSortMethod(method); }
    HRESULT get_InUse(VARIANT_BOOL* inUse) override { return inner_->get_InUse(inUse); }
    HRESULT put_InUse(VARIANT_BOOL inUse) override { return inner_->put_InUse(inUse); }

private:
    // The constructor and destructor are private, so instances are made through Create and end
    // with their last reference. ClassAccess needs the friendship to call both.
    friend platform::com::ClassAccess;
    OutOfRangeParameter(ComPtr<sa::IPQXParameterField> inner, OutOfRange reported)
        : inner_(std::move(inner)), reported_(reported)
    {
    }
    ~OutOfRangeParameter() override = default;

    // Shared by the three overridden getters. Either the override is written and S_OK returned, or
    // read() does the whole job and its result code is passed on as it is. The pointer must be
    // valid when an override is set, since it is written without a test.
    template <typename Read>
    static HRESULT reported(const std::optional<LONG>& override, LONG* value, Read&& read)
    {
        // The test is for a value being present, not for its being non-zero, so an override of 0
        // would be reported too.
        if (!override) {
            return read();
        }
        *value = *override;
        return S_OK;
    }

    // Owns the wrapped field for as long as the wrapper lives, so callers may pass a temporary
    // such as parameter().
    ComPtr<sa::IPQXParameterField> inner_;
    OutOfRange reported_;
};

using ParameterSetup = std::function<void(sa::IPQXParameterField&)>;

// Gives each test a fresh definition with two groups and three result fields, together with its
// text at the start. The tests hand candidates to the controller's checks and end with
// expectUntouched, which compares against that text.
class FieldControllersValidateTest : public DataDefFixture {
protected:
    void SetUp() override
    {
        DataDefFixture::SetUp();
        // Groups on ID (plain options) and on Name (specified options); results ID, a sum of
        // Amount per ID group and the maximum of Name for the whole report.
        idGroup_ = groupWith(own(u"ID").get(), plainOptions());
        // The specified options make this group a defined one that a Top N sort still cannot use,
        // which the sort test relies on.
        nameGroup_ = groupWith(own(u"Name").get(), specifiedOptions({u"A to M"}));
        // The groups have to exist first, because the summary refers to the group object.
        // Operation 0 is a sum and 4 a maximum; the null group of the next summary makes it cover
        // the whole report.
        sumPerId_ = newSummary(own(u"Amount").get(), idGroup_.get(), 0);
        maxOfName_ = newSummary(own(u"Name").get(), nullptr, 4);
        DefinitionLayout layout;
        layout.groups = {idGroup_, nameGroup_};
        // The order fixes the indexes used by the modify test: 0 is the plain field ID, 1 the sum
        // per ID and 2 the maximum of Name. Index 3 is the first past the end. Changing the order
        // or adding a field changes what those rows test.
        layout.resultFields = {own(u"ID"), field(sumPerId_), field(maxOfName_)};
        useDefinition(newDefinition(layout));
        // Taken last, once the definition is in use. Taken earlier, it would differ from the later
        // text and expectUntouched would fail for each test.
        before_ = localText();
    }

    // A parameter as a client builds it, with changes on top of a valid text report parameter.
    ComPtr<sa::IPQXParameterField> parameter(const ParameterSetup& setup = {}, LONG valueKind = text)
    {
        // The result is a valid parameter named P1 with ValueRangeKind 1, which takes discrete
        // values but no ranges. Each failing row can then break just the rule it is about.
        const ComPtr<sa::IPQXParameterField> made = newParameter(u"P1", valueKind);
        EXPECT_EQ(made->put_ValueRangeKind(1), S_OK);
        // An empty std::function tests false, and calling it would throw, so parameter() without
        // changes skips this. The setup runs after the range kind is set and can therefore replace
        // it, as currents does with 0.
        if (setup) {
            setup(*made);
        }
        return made;
    }

    // Nothing a check does is seen outside.
    void expectUntouched()
    {
        // Called once after a whole table, so it covers the passing rows as well as the failing
        // ones. A test that changed the definition on purpose would need to take before_ again
        // first.
        EXPECT_EQ(localText(), before_);
        EXPECT_TRUE(sent().empty());
        EXPECT_TRUE(heard().empty());
    }

    // Kept as members so that tests pass the same group objects that are in the definition. A
    // summary on idGroup_ meets the rule that its group must be defined.
    ComPtr<sa::IPQXGroup> idGroup_;
    ComPtr<sa::IPQXGroup> nameGroup_;
    // The summary with a plain group: fit for a Top N sort, and unfit as a summarized field
    // (16927) or as a group condition (16902).
    ComPtr<sa::IPQXSummaryField> sumPerId_;
    // The summary without a group. It serves as the sort field that is refused with 16919 in a
    // plain sort and with 16977 in a Top N sort.
    ComPtr<sa::IPQXSummaryField> maxOfName_;
    std::string before_;
};

// One row of a table: the name labels a failure, run makes the call, and expected holds the error
// code and the message number. A row may leave out the number, as {E_INVALIDARG} does, and passes
// stands for no error.
struct Case {
    std::string name;
    std::function<void()> run;
    Expected expected;
};

// Runs the rows one after another on the same fixture, with nothing reset in between. A check that
// left something behind could therefore change the result of later rows.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& item : cases) {
        // raisedBy runs the call and hands on what it raised, so an error becomes a value to
        // compare and does not end the loop.
        expectRaised(raisedBy(item.run), item.expected, item.name);
    }
}

// ---- Summaries ----

TEST_F(FieldControllersValidateTest, SummaryRulesRunInOrderAndTheFirstBrokenOneIsReported)
{
    // A group that is well formed but is not in the definition, which has groups on ID and Name
    // only. Being undefined is then the one thing wrong with it.
    const ComPtr<sa::IPQXGroup> undefined = groupWith(own(u"Amount").get(), plainOptions());
    // Puts the operation before the group so that the many rows without a group can leave it out;
    // null means the whole report.
    const auto summary = [&](sa::IPQXField* summarized, LONG operation, sa::IPQXGroup* group = nullptr) {
        return newSummary(summarized, group, operation);
    };
    const auto check = [&](const ComPtr<sa::IPQXSummaryField>& candidate, bool groupMustExist = true) {
        // The candidates are built while the table is being filled, before the first row runs. The
        // lambda holds its own reference to the summary, which keeps it alive until the row is
        // run.
        return [this, candidate, groupMustExist] { cpp().ValidateSummaryField(candidate.get(), groupMustExist); };
    };
    const ComPtr<sa::IPQXField> name = own(u"Name");
    const ComPtr<sa::IPQXField> amount = own(u"Amount");
    // The order shown is operation, summarized field, numeric rule, group. Operation -1 with no
    // field gives 16978, not 16927, and a sum of Name on an undefined group gives 16979, not
    // 16980. Operations run from 0 to 9; on text the distinct count, maximum and minimum pass,
    // while sum and variance need a number.
    runCases({
        {"distinct count (9) on text", check(summary(name.get(), 9)), passes},
        {"maximum (4) on text", check(summary(name.get(), 4)), passes},
        {"minimum (5) on text", check(summary(name.get(), 5)), passes},
        {"sum (0) on text", check(summary(name.get(), 0)), {errInvalidSummaryField, 16979}},
        {"population variance (8) on text", check(summary(name.get(), 8)), {errInvalidSummaryField, 16979}},
        {"sum on a number", check(summary(amount.get(), 0)), passes},
        {"operation 10", check(summary(amount.get(), 10)), {errInvalidSummaryField, 16978}},
        {"operation -1 before a missing field", check(summary(nullptr, -1)), {errInvalidSummaryField, 16978}},
        {"no summarized field", check(summary(nullptr, 4)), {errInvalidSummaryField, 16927}},
        {"a summary as summarized field", check(summary(field(sumPerId_).get(), 4)), {errInvalidSummaryField, 16927}},
        {"a group that is defined", check(summary(amount.get(), 0, idGroup_.get())), passes},
        {"a group that is not defined", check(summary(amount.get(), 0, undefined.get())), {errGroupNotFound, 16980}},
        {"a group not defined, not required", check(summary(amount.get(), 0, undefined.get()), false), passes},
        {"the numeric rule before the group rule",
         check(summary(name.get(), 0, undefined.get())),
         {errInvalidSummaryField, 16979}},
    });
    expectUntouched();
}

// Adding checks a summary with the group requirement switched off, so a summary on an undefined
// group passes here though the same group gives 16980 in the summary test. The other summary rules
// still hold: operation 1 on Name is refused with 16979.
TEST_F(FieldControllersValidateTest, ANewResultFieldMayNotTakeATakenNameAndASummaryNeedsNoDefinedGroupYet)
{
    const ComPtr<sa::IPQXGroup> undefined = groupWith(own(u"Amount").get(), plainOptions());
    // Names are compared without regard to case and not by object: a new field "id" clashes with
    // the result field ID. The last row is also a new object, but its summarized field, group and
    // operation match sumPerId_ and so its name is taken.
    runCases({
        {"a taken name, another object",
         [&] { cpp().ValidateAddResultField(newDatabaseField(u"id").get()); },
         {errFieldAlreadyExists, 16914}},
        {"a free name", [&] { cpp().ValidateAddResultField(own(u"Amount").get()); }, passes},
        {"a summary on a group still to come",
         [&] { cpp().ValidateAddResultField(field(newSummary(own(u"ID").get(), undefined.get(), 0)).get()); }, passes},
        {"a summary breaking a rule",
         [&] { cpp().ValidateAddResultField(field(newSummary(own(u"Name").get(), nullptr, 1)).get()); },
         {errInvalidSummaryField, 16979}},
        {"the same summary again",
         [&] { cpp().ValidateAddResultField(field(newSummary(own(u"Amount").get(), idGroup_.get(), 0)).get()); },
         {errFieldAlreadyExists, 16914}},
    });
    expectUntouched();
}

TEST_F(FieldControllersValidateTest, ModifyingASummaryKeepsItsSummarizedFieldAndGroupAndMayKeepItsName)
{
    const ComPtr<sa::IPQXField> amount = own(u"Amount");
    // The replacement may be null, for the first row. The lambda takes index and replacement by
    // value, since both parameters are gone by the time the row runs.
    const auto modify = [&](LONG index, const ComPtr<sa::IPQXField>& replacement) {
        return [this, index, replacement] { cpp().ValidateModifySummaryField(index, replacement.get()); };
    };
    // Several rows break more than one rule and so fix the order. The maximum of Name at index 1
    // changes both field and group, yet the name clash 17015 is reported. A plain ID also gives
    // 17015, while a plain Day, whose name is free, gets as far as 16915. An undefined group gives
    // 16980 before the changed group could give 17006. A group may be neither dropped, exchanged
    // nor added.
    runCases({
        {"null", modify(1, nullptr), {E_INVALIDARG}},
        {"index past the end", modify(3, field(newSummary(amount.get(), idGroup_.get(), 1))), {DISP_E_BADINDEX}},
        {"negative index", modify(-1, field(newSummary(amount.get(), idGroup_.get(), 1))), {DISP_E_BADINDEX}},
        {"a plain field at the index",
         modify(0, field(newSummary(amount.get(), idGroup_.get(), 1))),
         {errInvalidSummaryField, 16915}},
        // The summary itself (same name) is no clash: only another result field's name is.
        {"unchanged, same name", modify(1, field(newSummary(amount.get(), idGroup_.get(), 0))), passes},
        {"another operation", modify(1, field(newSummary(amount.get(), idGroup_.get(), 6))), passes},
        {"the name of another summary",
         modify(1, field(newSummary(own(u"Name").get(), nullptr, 4))),
         {errFieldAlreadyExists, 17015}},
        {"the name of a plain result field", modify(1, newDatabaseField(u"ID")), {errFieldAlreadyExists, 17015}},
        {"not a summary", modify(1, newDatabaseField(u"Day", date)), {errInvalidSummaryField, 16915}},
        {"a broken summary rule",
         modify(1, field(newSummary(amount.get(), idGroup_.get(), 42))),
         {errInvalidSummaryField, 16978}},
        {"another summarized field",
         modify(1, field(newSummary(own(u"ID").get(), idGroup_.get(), 0))),
         {errNotSupported, 17005}},
        {"the group dropped", modify(1, field(newSummary(amount.get(), nullptr, 0))), {errNotSupported, 17006}},
        {"another defined group",
         modify(1, field(newSummary(amount.get(), nameGroup_.get(), 4))),
         {errNotSupported, 17006}},
        {"a group added",
         modify(2, field(newSummary(own(u"Name").get(), idGroup_.get(), 4))),
         {errNotSupported, 17006}},
        {"a group not defined",
         modify(1, field(newSummary(amount.get(), newGroup(own(u"Day").get()).get(), 0))),
         {errGroupNotFound, 16980}},
    });
    expectUntouched();
}

// ---- Groups ----

TEST_F(FieldControllersValidateTest, GroupRulesCoverTheConditionFieldAndEachKindOfOptions)
{
    // The group is held by value in the returned lambda, so the groups built inside the table
    // outlive the expression that made them.
    const auto check = [&](const ComPtr<sa::IPQXGroup>& group) {
        return [this, group] { cpp().ValidateGroup(group.get()); };
    };
    const ComPtr<sa::IPQXField> day = own(u"Day");
    const ComPtr<sa::IPQXField> amount = own(u"Amount");
    // Date conditions run from 0 to 11, with -1 and 12 as the nearest values outside. A date field
    // needs date or specified options: plain ones give 16983, and so they do on a field of kind
    // 10, a time. Specified options are judged by their list alone and pass on a date as well as
    // on a number.
    runCases({
        {"plain options on a number", check(groupWith(amount.get(), plainOptions())), passes},
        {"no condition field", check(groupWith(nullptr, plainOptions())), {errInvalidGroup, 16917}},
        {"a summary as condition field",
         check(groupWith(field(sumPerId_).get(), plainOptions())),
         {errInvalidGroup, 16902}},
        {"no options", check(newGroup(amount.get())), {errInvalidGroup, 16982}},
        {"specified options with a name", check(groupWith(amount.get(), specifiedOptions({u"Small"}))), passes},
        {"specified options, empty list",
         check(groupWith(amount.get(), specifiedOptions({}))),
         {errInvalidGroup, 16985}},
        {"specified options without a list",
         check(groupWith(amount.get(), specifiedOptions({}, false))),
         {errInvalidGroup, 16985}},
        {"specified options on a date", check(groupWith(day.get(), specifiedOptions({u"Early"}))), passes},
        {"date condition 0", check(groupWith(day.get(), dateOptions(0))), passes},
        {"date condition 11", check(groupWith(day.get(), dateOptions(11))), passes},
        {"date condition 12", check(groupWith(day.get(), dateOptions(12))), {errInvalidGroup, 16984}},
        {"date condition -1", check(groupWith(day.get(), dateOptions(-1))), {errInvalidGroup, 16984}},
        {"plain options on a date", check(groupWith(day.get(), plainOptions())), {errInvalidGroup, 16983}},
        {"a time field", check(groupWith(newDatabaseField(u"At", 10).get(), plainOptions())), {errInvalidGroup, 16983}},
        {"a date-time field", check(groupWith(newDatabaseField(u"When", 15).get(), dateOptions(11))), passes},
        // Only a date, time or date-time condition field is held to the date options.
        {"date options on a number", check(groupWith(amount.get(), dateOptions(12))), passes},
    });
    expectUntouched();
}

// ---- Sorts ----

TEST_F(FieldControllersValidateTest, SortRulesCoverTheFieldTheSummarysGroupAndTheDirection)
{
    const auto check = [&](const ComPtr<sa::IPQXSort>& sort) {
        return [this, sort] { cpp().ValidateSort(sort.get()); };
    };
    const ComPtr<sa::IPQXField> id = own(u"ID");
    const ComPtr<sa::IPQXField> summary = field(sumPerId_);
    // Differs from sumPerId_ only in its group, so the 16977 it gets in a Top N sort is due to the
    // group's specified options and not to the summary.
    const ComPtr<sa::IPQXField> perNameGroup = field(newSummary(own(u"Amount").get(), nameGroup_.get(), 0));
    // A plain sort takes directions 0 and 1 only. A Top N sort also takes 4 and 7 but still
    // refuses 2 and 8. The field is judged first: direction 9 with no field gives 16919, not
    // 16993, and a Top N sort on ID with count -1 gives 16977, not 16981. A summary without a
    // group is refused in both kinds of sort, with a different message in each.
    runCases({
        {"plain, ascending", check(newSort(id.get(), 0)), passes},
        {"plain, descending", check(newSort(id.get(), 1)), passes},
        {"plain, direction 4", check(newSort(id.get(), 4)), {errInvalidSort, 16993}},
        {"plain, direction 7", check(newSort(id.get(), 7)), {errInvalidSort, 16993}},
        {"plain, direction 2", check(newSort(id.get(), 2)), {errInvalidSort, 16993}},
        {"plain, direction 3", check(newSort(id.get(), 3)), {errInvalidSort, 16993}},
        {"plain, direction -1", check(newSort(id.get(), -1)), {errInvalidSort, 16993}},
        {"plain, no field", check(newSort(nullptr, 0)), {errInvalidSort, 16919}},
        {"plain, summary without group", check(newSort(field(maxOfName_).get(), 0)), {errInvalidSort, 16919}},
        {"Top N, direction 4", check(topNSort(summary.get(), 4)), passes},
        {"Top N, direction 7", check(topNSort(summary.get(), 7)), passes},
        {"Top N, direction 1", check(topNSort(summary.get(), 1)), passes},
        {"Top N, direction 8", check(topNSort(summary.get(), 8)), {errInvalidSort, 16993}},
        {"Top N, direction 2", check(topNSort(summary.get(), 2)), {errInvalidSort, 16993}},
        {"Top N, count 0 (unset)", check(topNSort(summary.get(), 4, 0)), passes},
        {"Top N, count 5", check(topNSort(summary.get(), 4, 5)), passes},
        {"Top N, count -1", check(topNSort(summary.get(), 4, -1)), {errInvalidSort, 16981}},
        {"Top N on a database field", check(topNSort(id.get(), 4)), {errInvalidSort, 16977}},
        {"Top N on a summary without group", check(topNSort(field(maxOfName_).get(), 4)), {errInvalidSort, 16977}},
        {"Top N on a summary of a specified group", check(topNSort(perNameGroup.get(), 4)), {errInvalidSort, 16977}},
        {"Top N field rule before the count", check(topNSort(id.get(), 4, -1)), {errInvalidSort, 16977}},
        {"field rule before the direction", check(newSort(nullptr, 9)), {errInvalidSort, 16919}},
    });
    expectUntouched();
}

// ---- Parameter fields ----

TEST_F(FieldControllersValidateTest, ParameterRulesOnAdd)
{
    const auto check = [&](const ComPtr<sa::IPQXParameterField>& candidate) {
        // A null second argument means there is no old field, so the parameter is checked as a new
        // one. The modify test passes the old field instead.
        return [this, candidate] { cpp().ValidateParameterField(candidate.get(), nullptr); };
    };
    // Parameter rules share one error code and are told apart by the message number alone, so the
    // rows give just that number.
    const auto invalid = [](UINT id) { return Expected{errInvalidParameterField, id}; };
    // Values the model's field accepts are set on it directly; the others come through
    // OutOfRangeParameter. The order is shown by rows with two faults: sort order 7 and sort
    // method 7 give 17026, and range kind 5 with an empty current value gives 17024, though that
    // value alone would give 16975.
    runCases({
        {"a valid one", check(parameter()), passes},
        {"no name", check(parameter([](auto& p) { p.put_Name(nullptr); })), invalid(16989)},
        {"ParameterType 1", check(parameter([](auto& p) { p.put_ParameterType(1); })), invalid(17025)},
        {"ParameterType 2", check(parameter([](auto& p) { p.put_ParameterType(2); })), invalid(17025)},
        {"a binary value kind", check(parameter({}, 14)), invalid(16974)},
        {"value kind 99", check(parameter({}, 99)), invalid(16974)},
        {"ValueRangeKind 3", check(OutOfRangeParameter::wrap(parameter(), {.valueRangeKind = 3})), invalid(17024)},
        {"ValueRangeKind -1", check(OutOfRangeParameter::wrap(parameter(), {.valueRangeKind = -1})), invalid(17024)},
        {"discrete and range, single value", check(parameter([](auto& p) { p.put_ValueRangeKind(2); })),
         invalid(17021)},
        {"discrete and range, multiple values", check(parameter([](auto& p) {
             p.put_ValueRangeKind(2);
             // This is what makes the row pass: with ValueRangeKind 2 and a single value, the row
             // before it, the same parameter is refused with 17021.
             p.put_AllowMultiValue(VARIANT_TRUE);
         })),
         passes},
        {"a text browse field", check(parameter([&](auto& p) { p.put_BrowseField(own(u"Name").get()); })), passes},
        {"a number browse field for text", check(parameter([&](auto& p) { p.put_BrowseField(own(u"Amount").get()); })),
         invalid(16990)},
        {"sort order 4", check(parameter([](auto& p) { p.put_DefaultValueSortOrder(4); })), passes},
        {"sort order 5", check(OutOfRangeParameter::wrap(parameter(), {.sortOrder = 5})), invalid(17026)},
        {"sort order -1", check(OutOfRangeParameter::wrap(parameter(), {.sortOrder = -1})), invalid(17026)},
        {"sort method 2", check(OutOfRangeParameter::wrap(parameter(), {.sortMethod = 2})), invalid(17027)},
        {"sort method -1", check(OutOfRangeParameter::wrap(parameter(), {.sortMethod = -1})), invalid(17027)},
        {"sort order before sort method",
         check(OutOfRangeParameter::wrap(parameter(), {.sortOrder = 7, .sortMethod = 7})), invalid(17026)},
        {"range kind before the values",
         check(OutOfRangeParameter::wrap(
             parameter([](auto& p) { p.put_CurrentValues(valuesOf({ComVariant()}).get()); }), {.valueRangeKind = 5})),
         invalid(17024)},
        {"the name rule first", check(parameter([](auto& p) {
             // Each of the two changes breaks a rule by itself, the missing name with 16989 and
             // the type with 17025. The name is checked first, so 16989 is expected.
             p.put_Name(nullptr);
             p.put_ParameterType(1);
         })),
         invalid(16989)},
    });
    expectUntouched();
}

TEST_F(FieldControllersValidateTest, DefaultAndCurrentValuesMustSuitTheParameter)
{
    const auto check = [&](const ComPtr<sa::IPQXParameterField>& candidate) {
        return [this, candidate] { cpp().ValidateParameterField(candidate.get(), nullptr); };
    };
    const auto invalid = [](UINT id) { return Expected{errInvalidParameterField, id}; };
    const auto defaults = [](std::initializer_list<ComVariant> values) {
        // The values are copied into a list first and the lambda holds that list. Keeping the
        // initializer_list would be wrong, since its elements do not outlive the expression that
        // passes them.
        const ComPtr<sa::IPQXValues> list = valuesOf(values);
        return [list](sa::IPQXParameterField& p) { p.put_DefaultValues(list.get()); };
    };
    // Range kind 0 takes ranges only and 1 discrete values only. The kind is a parameter here
    // because the same value can pass under one and fail under the other.
    const auto currents = [](std::initializer_list<ComVariant> values, LONG rangeKind = 1) {
        const ComPtr<sa::IPQXValues> list = valuesOf(values);
        return [list, rangeKind](sa::IPQXParameterField& p) {
            p.put_CurrentValues(list.get());
            // Replaces the kind 1 that parameter() has already set, which works because setups run
            // after it.
            p.put_ValueRangeKind(rangeKind);
        };
    };
    const LONG number = wholeNumber;
    // Unsuitable defaults give 16973, while unsuitable current values or range ends give 16975.
    // Text is converted for a number parameter, so "12" passes and "many" does not. For ranges, 9
    // to 5 gives 17020 but 5 to 5 passes, and text is ordered too, so "b" to "a" is refused. A
    // default may not be a range at all, whatever its ends: 17022.
    runCases({
        {"text defaults", check(parameter(defaults({textValue(u"a"), textValue(u"b")}))), passes},
        {"a range as default", check(parameter(defaults({rangeValue(textValue(u"a"), textValue(u"b"))}))),
         invalid(17022)},
        {"an empty default", check(parameter(defaults({ComVariant()}))), invalid(16973)},
        {"a text default for a number", check(parameter(defaults({textValue(u"many")}), number)), invalid(16973)},
        {"a number text default for a number", check(parameter(defaults({textValue(u"12")}), number)), passes},
        {"discrete current values", check(parameter(currents({textValue(u"a")}))), passes},
        {"a range when discrete only", check(parameter(currents({rangeValue(textValue(u"a"), textValue(u"b"))}, 1))),
         invalid(17019)},
        {"a range when ranges only", check(parameter(currents({rangeValue(textValue(u"a"), textValue(u"b"))}, 0))),
         passes},
        {"a discrete value when ranges only", check(parameter(currents({textValue(u"a")}, 0))), invalid(16995)},
        {"a bad begin", check(parameter(currents({rangeValue(textValue(u"x"), ComVariant(5))}, 0), number)),
         invalid(16975)},
        {"an empty end within its bound",
         check(parameter(currents({rangeValue(ComVariant(1), ComVariant())}, 0), number)), invalid(16975)},
        {"an empty end without bound",
         check(parameter(currents({rangeValue(ComVariant(1), ComVariant(), 2, 0)}, 0), number)), passes},
        {"begin above end", check(parameter(currents({rangeValue(ComVariant(9), ComVariant(5))}, 0), number)),
         invalid(17020)},
        {"begin equal to end", check(parameter(currents({rangeValue(ComVariant(5), ComVariant(5))}, 0), number)),
         passes},
        {"text begin above end", check(parameter(currents({rangeValue(textValue(u"b"), textValue(u"a"))}, 0))),
         invalid(17020)},
        {"a range without bounds",
         check(parameter(currents({rangeValue(ComVariant(1), ComVariant(5), 0, 0)}, 0), number)), invalid(17029)},
        {"a bad discrete value", check(parameter(currents({textValue(u"x")}), number)), invalid(16975)},
        {"an empty discrete value", check(parameter(currents({ComVariant()}))), invalid(16975)},
    });
    expectUntouched();
}

TEST_F(FieldControllersValidateTest, MinimumAndMaximumHoldForEachValueWithTheirOwnMessages)
{
    const auto check = [&](const ComPtr<sa::IPQXParameterField>& candidate) {
        return [this, candidate] { cpp().ValidateParameterField(candidate.get(), nullptr); };
    };
    const auto invalid = [](UINT id) { return Expected{errInvalidParameterField, id}; };
    // A parameter with bounds (unset for an empty variant) and one default or current value.
    const auto bounded = [&](LONG valueKind, const ComVariant& minimum, const ComVariant& maximum,
                             const ComVariant& value, bool current) {
        // The range kind stays 1, so the single value is of a kind the parameter takes and only
        // the bounds are in question.
        return parameter(
            [&](sa::IPQXParameterField& p) {
                p.put_MinimumValue(minimum.get());
                p.put_MaximumValue(maximum.get());
                const ComPtr<sa::IPQXValues> list = valuesOf({value});
                // Fills one of the two lists and leaves the other unset. The same value is tried
                // as default and as current because the message differs: 3 under a minimum of 5
                // gives 17034 for a default and 17035 for a current value.
                current ? p.put_CurrentValues(list.get()) : p.put_DefaultValues(list.get());
            },
            valueKind);
    };
    // An empty variant as a bound means there is no limit on that side.
    const ComVariant none;
    const LONG number = wholeNumber;
    const LONG dateTime = 15;
    const LONG boolean = 8;
    // From 17030 to 17041 the even numbers are for default values and the odd ones for current
    // values. For text the bounds limit the length, so "abc" is 3 against a minimum of 5. A date
    // is compared by day alone: 6:00 passes a minimum of 12:00 on the same day. A time is compared
    // by time of day alone: 9:00 in 2020 passes a minimum of 8:00 in 2024, and 7:59:59 in 2030
    // does not. A Boolean may have no bound at all.
    runCases({
        {"text of 3, minimum 5, default", check(bounded(text, ComVariant(5), none, textValue(u"abc"), false)),
         invalid(17038)},
        {"text of 3, minimum 5, current", check(bounded(text, ComVariant(5), none, textValue(u"abc"), true)),
         invalid(17039)},
        {"text of 5, minimum 5", check(bounded(text, ComVariant(5), none, textValue(u"abcde"), true)), passes},
        {"text of 6, maximum 5, default", check(bounded(text, none, ComVariant(5), textValue(u"abcdef"), false)),
         invalid(17040)},
        {"text of 6, maximum 5, current", check(bounded(text, none, ComVariant(5), textValue(u"abcdef"), true)),
         invalid(17041)},
        {"text minimum not a number, default", check(bounded(text, textValue(u"five"), none, textValue(u"a"), false)),
         invalid(17030)},
        {"text maximum not a number, current", check(bounded(text, none, textValue(u"five"), textValue(u"a"), true)),
         invalid(17033)},
        {"3 below minimum 5, default", check(bounded(number, ComVariant(5), none, ComVariant(3), false)),
         invalid(17034)},
        {"3 below minimum 5, current", check(bounded(number, ComVariant(5), none, ComVariant(3), true)),
         invalid(17035)},
        {"7 above maximum 5, default", check(bounded(number, none, ComVariant(5), ComVariant(7), false)),
         invalid(17036)},
        {"7 above maximum 5, current", check(bounded(number, none, ComVariant(5), ComVariant(7), true)),
         invalid(17037)},
        {"5 within 5 and 5", check(bounded(number, ComVariant(5), ComVariant(5), ComVariant(5), true)), passes},
        {"4.5 below minimum 5", check(bounded(number, ComVariant(5), none, ComVariant(4.5), true)), invalid(17035)},
        {"number minimum not a number, current", check(bounded(number, textValue(u"x"), none, ComVariant(1), true)),
         invalid(17031)},
        {"number maximum not a number, default", check(bounded(number, none, textValue(u"x"), ComVariant(1), false)),
         invalid(17032)},
        {"a date-time equal to the minimum",
         check(bounded(dateTime, dateValue(2024, 3, 1, 8, 30, 0), none, dateValue(2024, 3, 1, 8, 30, 0), true)),
         passes},
        {"a date-time one second before the minimum",
         check(bounded(dateTime, dateValue(2024, 3, 1, 8, 30, 0), none, dateValue(2024, 3, 1, 8, 29, 59), true)),
         invalid(17035)},
        {"a date-time a day after the maximum",
         check(bounded(dateTime, none, dateValue(2024, 3, 1, 8, 30, 0), dateValue(2024, 3, 2, 0, 0, 0), false)),
         invalid(17036)},
        {"a date earlier in the day than the minimum's time",
         check(bounded(date, dateValue(2024, 3, 1, 12, 0, 0), none, dateValue(2024, 3, 1, 6, 0, 0), true)), passes},
        {"a date the day before the minimum",
         check(bounded(date, dateValue(2024, 3, 1), none, dateValue(2024, 2, 29, 23, 0, 0), true)), invalid(17035)},
        {"a time on another day, later in the day",
         check(bounded(10, dateValue(2024, 3, 1, 8, 0, 0), none, dateValue(2020, 1, 1, 9, 0, 0), true)), passes},
        {"a time earlier in the day",
         check(bounded(10, dateValue(2024, 3, 1, 8, 0, 0), none, dateValue(2030, 1, 1, 7, 59, 59), true)),
         invalid(17035)},
        {"a Boolean with a minimum", check(bounded(boolean, ComVariant(0), none, ComVariant(true), true)),
         invalid(17107)},
        {"a Boolean without bounds", check(bounded(boolean, none, none, ComVariant(true), true)), passes},
        {"a range end above the maximum",
         check(parameter(
             [&](sa::IPQXParameterField& p) {
                 p.put_MaximumValue(ComVariant(5).get());
                 // The kind 1 from parameter() would not take a range, so it is changed to ranges
                 // only and the maximum is left as the one rule broken.
                 p.put_ValueRangeKind(0);
                 // The begin, 1, is below the maximum of 5 but the end, 6, is above it. The
                 // expected 17037, the message for a current value above the maximum, shows that
                 // the ends of a range are held to the bounds as well.
                 p.put_CurrentValues(valuesOf({rangeValue(ComVariant(1), ComVariant(6))}).get());
             },
             number)),
         invalid(17037)},
    });
    expectUntouched();
}

TEST_F(FieldControllersValidateTest, AModifyKeepsTheNameKindAndReportAndAStoredProcedureParameterItsShape)
{
    const ComPtr<sa::IPQXParameterField> report = parameter();
    // ParameterType 1 is refused for a new parameter with 17025. As the type of an old field it is
    // allowed, as long as the replacement keeps it.
    const ComPtr<sa::IPQXParameterField> procedure = parameter([](auto& p) {
        p.put_ParameterType(1);
        p.put_Length(20);
        // The procedure parameter already belongs to "Sub", so an unchanged clone passes, while
        // giving that same name to the report parameter counts as a move to another report and
        // gives 17047.
        p.put_ReportName(ComBstr(u"Sub").get());
    });
    // The replacement starts as a clone of the old field.
    const auto changed = [](const ComPtr<sa::IPQXParameterField>& old, const ParameterSetup& setup) {
        ComPtr<sa::IPQXField> cloned;
        // A deep clone, so that changing the replacement does not reach into the old field. The
        // rows share report and procedure, and a change showing through would spoil the comparison
        // for the rows after it.
        EXPECT_EQ(old->Clone(VARIANT_TRUE, cloned.put()), S_OK);
        const ComPtr<sa::IPQXParameterField> replacement = as<sa::IPQXParameterField>(cloned.get());
        setup(*replacement);
        return replacement;
    };
    const auto check = [&](const ComPtr<sa::IPQXParameterField>& old, const ParameterSetup& setup) {
        // The clone is made and changed while the table is filled, once per row, so each row
        // compares its own replacement with the shared old field.
        const ComPtr<sa::IPQXParameterField> replacement = changed(old, setup);
        return [this, old, replacement] { cpp().ValidateParameterField(replacement.get(), old.get()); };
    };
    const auto invalid = [](UINT id) { return Expected{errInvalidParameterField, id}; };
    // The name must match exactly, case included: "p1" for "P1" gives 17050, unlike result fields,
    // where "id" and "ID" clash. A report parameter may change its value kind; a stored procedure
    // parameter may not, nor its length, range kind, multiple values or null values. The rules on
    // values still run in a modify, so an empty current value gives 16975.
    runCases({
        {"unchanged", check(report, [](auto&) {}), passes},
        {"new current values", check(report, [](auto& p) { p.put_CurrentValues(valuesOf({textValue(u"x")}).get()); }),
         passes},
        {"another name", check(report, [](auto& p) { p.put_Name(ComBstr(u"P2").get()); }), invalid(17050)},
        {"the name in other case", check(report, [](auto& p) { p.put_Name(ComBstr(u"p1").get()); }), invalid(17050)},
        {"another parameter type", check(report, [](auto& p) { p.put_ParameterType(1); }), invalid(17042)},
        {"another report", check(report, [](auto& p) { p.put_ReportName(ComBstr(u"Sub").get()); }), invalid(17047)},
        {"a report parameter's type may change", check(report, [](auto& p) { p.put_ValueKind(wholeNumber); }), passes},
        {"a stored procedure, unchanged", check(procedure, [](auto&) {}), passes},
        {"a stored procedure's type", check(procedure, [](auto& p) { p.put_ValueKind(wholeNumber); }), invalid(17046)},
        {"a stored procedure's length", check(procedure, [](auto& p) { p.put_Length(30); }), invalid(17049)},
        {"a stored procedure's range kind", check(procedure, [](auto& p) { p.put_ValueRangeKind(0); }), invalid(17043)},
        {"a stored procedure's multiple values", check(procedure, [](auto& p) { p.put_AllowMultiValue(VARIANT_TRUE); }),
         invalid(17044)},
        {"a stored procedure's null values", check(procedure, [](auto& p) { p.put_AllowNullValue(VARIANT_TRUE); }),
         invalid(17048)},
        {"a stored procedure's current values still checked",
         check(procedure, [](auto& p) { p.put_CurrentValues(valuesOf({ComVariant()}).get()); }), invalid(16975)},
    });
    expectUntouched();
}

// Calls the static test of value kinds directly, without a controller, so there is no definition
// or agent to compare afterwards. ValidateParameterField reports the kinds refused here with
// 16974, as its rows for 14 and 99 show.
TEST_F(FieldControllersValidateTest, ParameterValueKindsThatAPromptCanTake)
{
    for (const LONG kind : {0, 4, 7, 8, 9, 10, 11, 15}) {
        EXPECT_TRUE(tolvark::CDataDefController::IsValidParameterType(kind)) << kind;
    }
    // Covers the gap from 12 to 14 between the accepted 11 and 15, the neighbours -1 and 16, and
    // some kinds further out. The kind is streamed into the message because a failure inside a
    // loop would not otherwise tell which one it was.
    for (const LONG kind : {-1, 12, 13, 14, 16, 20, 22, 255}) {
        EXPECT_FALSE(tolvark::CDataDefController::IsValidParameterType(kind)) << kind;
    }
}

}  // namespace
}  // namespace datadeftest
