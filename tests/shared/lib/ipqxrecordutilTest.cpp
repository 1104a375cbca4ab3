// Tests of ipqxrecordutil: copying a record into another (the target cleared first, every value
// copied, each failing call raised at this unit) and comparing two records value by value.
#include "shared/lib/ipqxrecordutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modelTestSupport.h"
#include "sa_errorTestSupport.h"
#include "shared/lib/variantutil.h"

namespace {

using model::test::ComVariant;
using model::test::make;
using model::test::StubRecord;
using sa_error::test::raised;
using sa_error::test::resultOf;
using sa_error::test::textOf;

// Only the tag is set, because VT_NULL carries no payload. This is a different value from a
// default ComVariant(), which the comparison table further down uses as its empty value.
ComVariant nullValue()
{
    ComVariant value;
    value.receive()->vt = VT_NULL;
    return value;
}

// Fills the VARIANT in place through receive(), so the tag and the iVal member must be set
// together. The narrow type lets the comparison table put a VT_I2 next to a VT_R8 holding the same
// number.
ComVariant i2(short number)
{
    ComVariant value;
    VARIANT* v = value.receive();
    v->vt = VT_I2;
    v->iVal = number;
    return value;
}

ComVariant i4(int number)
{
    return ComVariant(static_cast<std::int32_t>(number));
}

class RecordUtilTest : public sa_error::test::ErrorTest {};

// The target starts with five values and the source has three, so a copy that skipped the clearing
// or the new count would leave old values behind and fail the size check.
TEST_F(RecordUtilTest, CopyRecordClearsTheTargetThenCopiesEveryValue)
{
    auto source = make<StubRecord>(std::vector<ComVariant>{i4(7), ComVariant(u"seven"), nullValue()});
    auto target = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2), i4(3), i4(4), i4(5)});

    ipqxrecordutil::CopyRecord(source.get(), target.get());

    ASSERT_EQ(target->values.size(), 3u);
    // The type is checked apart from the value because equality alone may not pin it: the
    // comparison table below accepts VT_I2 5 as equal to VT_R8 5.0.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(target->values[i].type(), source->values[i].type()) << i;
        EXPECT_TRUE(variantutil::VariantEqual(target->values[i].get(), source->values[i].get())) << i;
    }
    EXPECT_EQ(target->values[2].type(), VT_NULL);
    // The log is compared as a whole, so the order matters too: clear, then set the count, then
    // one write for each of the three values, with no further call on the target.
    const std::vector<std::string> expected{"Clear", "put_Count", "put_Value", "put_Value", "put_Value"};
    EXPECT_EQ(target->log.calls, expected);
    EXPECT_EQ(source->log.count("get_Value"), 3);
    EXPECT_EQ(source->values.size(), 3u);
}

TEST_F(RecordUtilTest, CopyingAnEmptyRecordEmptiesTheTarget)
{
    auto source = make<StubRecord>();
    auto target = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2)});

    ipqxrecordutil::CopyRecord(source.get(), target.get());

    EXPECT_TRUE(target->values.empty());
    EXPECT_EQ(target->log.count("Clear"), 1);
}

// Each case makes one named call fail on one of the two stub records, through the stub's table of
// failures. The raised error must keep that HRESULT and carry a result object naming the unit,
// with a line above zero.
TEST_F(RecordUtilTest, EveryFailingCallOfACopyIsRaisedAtThisUnit)
{
    struct Case {
        bool onSource;
        std::string operation;
        HRESULT hr;
    };
    const Case cases[] = {
        {true, "get_Count", E_FAIL},         {false, "Clear", E_ACCESSDENIED},
        {false, "put_Count", E_OUTOFMEMORY}, {true, "get_Value", DISP_E_TYPEMISMATCH},
        {false, "put_Value", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The source needs at least one value here, otherwise the get_Value and put_Value cases
        // would never reach the call that is set to fail.
        auto source = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2)});
        auto target = make<StubRecord>();
        (c.onSource ? source : target)->log.failures[c.operation] = c.hr;

        const _com_error error = raised([&] { ipqxrecordutil::CopyRecord(source.get(), target.get()); });

        EXPECT_EQ(error.Error(), c.hr);
        const auto result = resultOf(error.ErrorInfo());
        ASSERT_TRUE(result);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"ipqxrecordutil");
        EXPECT_GT(sa_error::test::lineOf(*result), 0);
    }
}

// The refused read is itself logged, hence a count of 1 and not 0. The other two values are not
// asked for, and nothing is written to the target for the value that could not be read.
TEST_F(RecordUtilTest, CopyStopsAtTheFirstFailingRead)
{
    auto source = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2), i4(3)});
    auto target = make<StubRecord>();
    source->log.failures["get_Value"] = E_FAIL;

    raised([&] { ipqxrecordutil::CopyRecord(source.get(), target.get()); });

    EXPECT_EQ(source->log.count("get_Value"), 1);
    EXPECT_EQ(target->log.count("put_Value"), 0);
}

TEST_F(RecordUtilTest, NullRecordsAreRaisedAsPointerErrors)
{
    auto record = make<StubRecord>(std::vector<ComVariant>{i4(1)});
    VARIANT_BOOL equal = VARIANT_FALSE;

    EXPECT_EQ(raised([&] { ipqxrecordutil::CopyRecord(nullptr, record.get()); }).Error(), E_POINTER);
    EXPECT_EQ(raised([&] { ipqxrecordutil::CopyRecord(record.get(), nullptr); }).Error(), E_POINTER);
    EXPECT_EQ(raised([&] { ipqxrecordutil::CompareRecords(record.get(), nullptr, &equal); }).Error(), E_POINTER);
    EXPECT_EQ(raised([&] { ipqxrecordutil::CompareRecords(record.get(), record.get(), nullptr); }).Error(), E_POINTER);
    // The record was the target of the first call and the source of the second. Its one value is
    // still there, so a null source has to be detected before the target is cleared.
    EXPECT_EQ(record->values.size(), 1u);
}

TEST_F(RecordUtilTest, CompareRecords)
{
    struct Case {
        const char* what;
        std::vector<ComVariant> a;
        std::vector<ComVariant> b;
        VARIANT_BOOL expected;
    };
    // Empty and null count as the same value, but neither stands for a concrete one: null differs
    // from 0 and empty differs from "". Numbers compare across types by value, while texts compare
    // with case.
    const Case cases[] = {
        {"equal values", {i4(1), ComVariant(u"a")}, {i4(1), ComVariant(u"a")}, VARIANT_TRUE},
        {"two empty records", {}, {}, VARIANT_TRUE},
        {"different counts", {i4(1)}, {i4(1), i4(2)}, VARIANT_FALSE},
        {"one value differs", {i4(1), i4(2)}, {i4(1), i4(3)}, VARIANT_FALSE},
        {"empty against null", {ComVariant(), i4(4)}, {nullValue(), i4(4)}, VARIANT_TRUE},
        {"null against null", {nullValue()}, {nullValue()}, VARIANT_TRUE},
        {"null against zero", {nullValue()}, {i4(0)}, VARIANT_FALSE},
        {"empty against empty text", {ComVariant()}, {ComVariant(u"")}, VARIANT_FALSE},
        {"VT_I2 5 against VT_R8 5.0", {i2(5)}, {ComVariant(5.0)}, VARIANT_TRUE},
        {"texts differing in case", {ComVariant(u"a")}, {ComVariant(u"A")}, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = make<StubRecord>(c.a);
        auto b = make<StubRecord>(c.b);
        // 42 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a comparison that returned
        // without setting its output would fail in every case.
        VARIANT_BOOL equal = 42;

        ipqxrecordutil::CompareRecords(a.get(), b.get(), &equal);

        EXPECT_EQ(equal, c.expected);
    }
}

// The records differ at index 1 (2 against 9). Indexes 0 and 1 are read from both sides, which
// gives two reads each, and the equal pair at index 2 is left alone.
TEST_F(RecordUtilTest, ComparisonStopsAtTheFirstDifference)
{
    auto a = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2), i4(3)});
    auto b = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(9), i4(3)});
    VARIANT_BOOL equal = VARIANT_TRUE;

    ipqxrecordutil::CompareRecords(a.get(), b.get(), &equal);

    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(a->log.count("get_Value"), 2);
    EXPECT_EQ(b->log.count("get_Value"), 2);
}

// The first values match, so only the counts, 1 against 2, can decide. The output starts as
// VARIANT_TRUE to show that this early exit sets it.
TEST_F(RecordUtilTest, DifferentCountsAreUnequalWithoutReadingValues)
{
    auto a = make<StubRecord>(std::vector<ComVariant>{i4(1)});
    auto b = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2)});
    VARIANT_BOOL equal = VARIANT_TRUE;

    ipqxrecordutil::CompareRecords(a.get(), b.get(), &equal);

    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(a->log.count("get_Value") + b->log.count("get_Value"), 0);
}

// The output goes from VARIANT_FALSE to VARIANT_TRUE before the first value of b fails to read. A
// caller that catches the error must therefore not take the output as a verdict.
TEST_F(RecordUtilTest, AFailingReadDuringComparisonIsRaisedAfterTheResultWasSetTrue)
{
    auto a = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2)});
    auto b = make<StubRecord>(std::vector<ComVariant>{i4(1), i4(2)});
    b->log.failures["get_Value"] = E_UNEXPECTED;
    VARIANT_BOOL equal = VARIANT_FALSE;

    const _com_error error = raised([&] { ipqxrecordutil::CompareRecords(a.get(), b.get(), &equal); });

    EXPECT_EQ(error.Error(), E_UNEXPECTED);
    EXPECT_EQ(equal, VARIANT_TRUE);
    const auto result = resultOf(error.ErrorInfo());
    ASSERT_TRUE(result);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"ipqxrecordutil");
}

}  // namespace
