// The prompting cache's side of a subreport parameter's current values, called directly as the
// subreport current-values change does on do and undo: UpdateSubreportCurrentValues copies the new
// values into the cached parameter the old one names, and leaves everything alone when either side
// is missing or names nothing cached; SetSubreportParameterCurrentValues refuses a missing new
// field before it sends anything.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/reportserver/models/PropertyBagsInterfaces.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tests/tolvark/datadef/FieldOperationsSupport.h"

namespace datadeftest {
namespace {

// The id expected in the list of sent requests when new current values are submitted to the
// server.
constexpr LONG currentValuesRequest = 268;

// "report!name = values" as the model writes a parameter field; "null" for none.
std::string parameterText(sa::IPQXParameterField* field)
{
    // A lookup that finds nothing becomes plain text, so tests can compare it like a found field
    // and a failure prints readably.
    if (field == nullptr) {
        return "null";
    }
    ComBstr text;
    EXPECT_EQ(field->get_Text(text.receive()), S_OK);
    return text.toUtf8();
}

// Builds a parameter that belongs to a subreport. The report name and the parameter name together
// are what the cache looks it up by, and the report name also gives the text its "Sub!" prefix.
ComPtr<sa::IPQXParameterField> subreportParameter(std::u16string_view report, std::u16string_view name,
                                                  std::initializer_list<ComVariant> values)
{
    const ComPtr<sa::IPQXParameterField> field = newParameter(name, text, values);
    EXPECT_EQ(field->put_ReportName(ComBstr(report).get()), S_OK);
    return field;
}

// Test fixture that starts each test with one subreport in the controller's cache and an empty log
// of sent requests. Tests change the cache through update and read it back as text through cached.
class PromptingFieldsSubreportValuesTest : public DataDefFixture {
public:
    void SetUp() override
    {
        DataDefFixture::SetUp();
        bagClasses_.emplace();
        // Both bag classes must be served before the first make of a bag below.
        for (const CLSID& clsid : {CLSID_PropertyBag, CLSID_PropertyBags}) {
            ASSERT_TRUE(bagClasses_->addFrom(REPORTSERVER_LIBRARY, clsid));
        }
        // The subreport Sub with its parameters S = X and T (no values) in the cache.
        const ComPtr<sa::IPQXFields> held = make<sa::IPQXFields>(CLSID_Fields);
        ASSERT_EQ(held->Add(fieldOf(subreportParameter(u"Sub", u"S", {ComVariant(u"X")})).get()), S_OK);
        ASSERT_EQ(held->Add(fieldOf(subreportParameter(u"Sub", u"T", {})).get()), S_OK);
        // The bag has the shape of one report in the server's answer, so the cache is filled by
        // the same call that stores a real answer.
        const ComPtr<sa::IPQXPropertyBag> bag = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        ASSERT_EQ(bag->put_Value(ComBstr(u"ReportName").get(), ComVariant(u"Sub").get()), S_OK);
        ASSERT_EQ(bag->put_Value(ComBstr(u"ParameterFields").get(), object(held.get()).get()), S_OK);
        ASSERT_EQ(bag->put_Value(ComBstr(u"IsOnDemandSubreport").get(), ComVariant(false).get()), S_OK);
        const ComPtr<sa::IPQXPropertyBags> bags = make<sa::IPQXPropertyBags>(CLSID_PropertyBags);
        ASSERT_EQ(bags->Add(bag.get()), S_OK);
        // The controller reports failure by raising, and raisedBy turns that into a result whose
        // hr is S_OK when nothing was raised.
        ASSERT_EQ(raisedBy([&] { cpp().StorePromptParameterFields(bags.get()); }).hr, S_OK);
        // Clears the log of the setup, so that an empty sent() in a test speaks for that test's
        // own calls.
        forget();
    }
    // Runs in the reverse order of SetUp: the base class takes its objects down while the bag
    // classes are still served, and these go last.
    void TearDown() override
    {
        DataDefFixture::TearDown();
        bagClasses_.reset();
    }

    // Gives the cached parameter, or null for a report that is not cached. A cached report that
    // lacks the name raises instead and would fail the check here, so that case has to be tested
    // with raisedBy directly.
    ComPtr<sa::IPQXParameterField> cachedField(std::u16string_view report, std::u16string_view name)
    {
        ComPtr<sa::IPQXParameterField> field;
        EXPECT_EQ(
            raisedBy([&] { field = cpp().FindSubreportParameterField(ComBstr(report).get(), ComBstr(name).get()); }).hr,
            S_OK);
        return field;
    }
    std::string cached(std::u16string_view report, std::u16string_view name)
    {
        return parameterText(cachedField(report, name).get());
    }
    // Returns the result unchecked, leaving each test to state what it expects.
    HRESULT update(sa::IPQXParameterField* from, sa::IPQXParameterField* to)
    {
        return raisedBy([&] { cpp().UpdateSubreportCurrentValues(from, to); }).hr;
    }

    std::optional<testsupport::ServedClasses> bagClasses_;
};

TEST_F(PromptingFieldsSubreportValuesTest, TheNewValuesReachTheCachedParameterTheOldOneNames)
{
    // A separate object from the cached field, equal in report and name, so the update has to find
    // its target by name.
    const ComPtr<sa::IPQXParameterField> from = subreportParameter(u"Sub", u"S", {ComVariant(u"X")});
    const ComPtr<sa::IPQXParameterField> to = subreportParameter(u"Sub", u"S", {ComVariant(u"Y"), ComVariant(u"Z")});
    ASSERT_EQ(update(from.get(), to.get()), S_OK);
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = Y; Z");
    // The expected text comes from a newly built twin of T, so the test doesn't depend on how a
    // parameter without values is written.
    EXPECT_EQ(cached(u"Sub", u"T"), parameterText(subreportParameter(u"Sub", u"T", {}).get()))
        << "the other parameter is not touched";
    EXPECT_EQ(parameterText(from.get()), "Sub!S = X") << "the old field is only a name";

    // A copy: what the caller does with its field afterwards does not reach the cache.
    ComPtr<sa::IPQXValues> callers;
    ASSERT_EQ(to->get_CurrentValues(callers.put()), S_OK);
    // Success with a null collection would otherwise crash the test at the Add below.
    ASSERT_TRUE(callers);
    ASSERT_EQ(callers->Add(ComVariant(u"W").get()), S_OK);
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = Y; Z");
    EXPECT_EQ(sent(), std::vector<LONG>{}) << "the cache alone changes; the server is told by the change itself";
}

TEST_F(PromptingFieldsSubreportValuesTest, AMissingSideOrANameNotCachedChangesNothing)
{
    const ComPtr<sa::IPQXParameterField> named = subreportParameter(u"Sub", u"S", {ComVariant(u"X")});
    // Holds Y where the cache holds X, so a wrong write in any of the cases below would show in
    // the cached text.
    const ComPtr<sa::IPQXParameterField> values = subreportParameter(u"Sub", u"S", {ComVariant(u"Y")});
    const ComPtr<sa::IPQXParameterField> otherReport = subreportParameter(u"Other", u"S", {ComVariant(u"X")});
    const ComPtr<sa::IPQXParameterField> otherName = subreportParameter(u"Sub", u"U", {ComVariant(u"X")});
    // The table holds plain pointers; the fields are owned by the ComPtr variables above, which
    // must outlive it.
    const struct {
        const char* what;
        sa::IPQXParameterField* from;
        sa::IPQXParameterField* to;
    } cases[] = {
        {"no new field (the undo of a change made before the report was cached)", named.get(), nullptr},
        {"no old field", nullptr, values.get()},
        {"neither", nullptr, nullptr},
        {"a report not cached", otherReport.get(), values.get()},
        {"a parameter the cached report lacks", otherName.get(), values.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must succeed without effect. All share one cache, so a change made by one case
        // would also show in those after it.
        EXPECT_EQ(update(c.from, c.to), S_OK);
        EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = X");
        EXPECT_EQ(cached(u"Other", u"S"), "null") << "nothing is cached on the way";
        // The two lookups differ on purpose: an unknown report gives null, while a missing
        // parameter of a cached report raises errFieldNotFound. The error therefore also shows
        // that Sub itself is still cached.
        EXPECT_EQ(raisedBy([&] { cpp().FindSubreportParameterField(ComBstr(u"Sub").get(), ComBstr(u"U").get()); }).hr,
                  errFieldNotFound)
            << "the cached report gained no parameter";
    }
    EXPECT_EQ(sent(), std::vector<LONG>{});
}

TEST_F(PromptingFieldsSubreportValuesTest, SubmittingWithoutANewFieldIsAPointerErrorBeforeAnything)
{
    // The old field is the cached object itself, so the refusal can't be put down to an unknown
    // report or name.
    const ComPtr<sa::IPQXParameterField> old = cachedField(u"Sub", u"S");
    ASSERT_TRUE(old);
    EXPECT_EQ(raisedBy([&] { cpp().SetSubreportParameterCurrentValues(old.get(), nullptr); }).hr, E_POINTER);
    EXPECT_EQ(sent(), std::vector<LONG>{});
    // The refusal must come before any step is recorded, or undo would offer a change that never
    // took place.
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = X");

    // Without an old field (the report not cached) the change still goes out, naming its report.
    const ComPtr<sa::IPQXParameterField> fresh = subreportParameter(u"Other", u"S", {ComVariant(u"Y")});
    // Only the new field is required, and it carries the report name that the old one would have
    // supplied.
    ASSERT_EQ(raisedBy([&] { cpp().SetSubreportParameterCurrentValues(nullptr, fresh.get()); }).hr, S_OK);
    EXPECT_EQ(sent(), (std::vector<LONG>{currentValuesRequest}));
    // Sending the change doesn't add the report to the cache, so a later lookup still finds
    // nothing for Other.
    EXPECT_EQ(cached(u"Other", u"S"), "null");
}

}  // namespace
}  // namespace datadeftest
