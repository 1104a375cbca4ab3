// The rowset value helpers: the comparison a browse sorts by, sorting without duplicates, reading
// one column of a rowset's first batch, and a field's position by identity.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/com/OleDate.h"
#include "tests/tolvark/rowset/RowsetCursorSupport.h"
#include "tolvark/sarowsethelper.h"

namespace rowsetcursortest {
namespace {

// Each test calls the sarowsethelper functions directly, with no controller or server, and checks
// the returned order, position or HRESULT. Inputs come from the small value makers below and from
// collections and rowsets built in memory; value collections that come back are compared as texts
// or by count. The fixture holds just the served classes, and gtest makes a new fixture for each
// test, so nothing carries over from one test to the next.
class RowsetHelperTest : public ::testing::Test {
protected:
    RowsetClasses classes_;
};

// CY is a 64-bit integer scaled by 10,000, so the argument is the amount times 10,000: 15000 makes
// 1.5 and 100000 makes 10.
ComVariant currency(std::int64_t tenThousandths)
{
    CY cy;
    cy.int64 = tenThousandths;
    return ComVariant(cy);
}

// Writes the type tag and the raw bits straight into the VARIANT, so no conversion can change the
// type under test. The union members overlap, so a 32-bit type such as VT_UI4 reads the low half
// of the bits. Pass plain number types only: with VT_BSTR the bits would be taken for a pointer.
ComVariant typed(VARTYPE type, std::uint64_t bits)
{
    ComVariant value;
    VARIANT* raw = value.receive();
    raw->vt = type;
    raw->ullVal = bits;
    return value;
}

// The AsDate wrapper selects a date instead of a plain double. The whole part counts days and the
// fraction is the time of day, so 45000.25 is 06:00 and 45000.75 is 18:00 on the same day.
ComVariant date(double when)
{
    return ComVariant(platform::com::AsDate{when});
}

TEST_F(RowsetHelperTest, CompareValuesOrdersEveryKind)
{
    struct Row {
        const char* what;
        ComVariant a;
        ComVariant b;
        int expected;  // the sign
    };
    const Row rows[] = {
        {"empty and empty", ComVariant(), ComVariant(), 0},
        {"empty after a number", ComVariant(), ComVariant(std::int32_t{5}), 1},
        {"a number before empty", ComVariant(std::int32_t{5}), ComVariant(), -1},
        {"empty after a text", ComVariant(), ComVariant(u"a"), 1},
        // A difference of the two would overflow 32 bits and turn the sign round.
        {"+2e9 after -2e9", ComVariant(std::int32_t{2000000000}), ComVariant(std::int32_t{-2000000000}), 1},
        {"-2e9 before +2e9", ComVariant(std::int32_t{-2000000000}), ComVariant(std::int32_t{2000000000}), -1},
        {"extremes", ComVariant(std::numeric_limits<std::int32_t>::min()),
         ComVariant(std::numeric_limits<std::int32_t>::max()), -1},
        // Above 2^31 an unsigned value does not fit a long.
        {"UI4 above 2^31 after 1", typed(VT_UI4, 3000000000u), ComVariant(std::int32_t{1}), 1},
        {"UI4 above 2^31 equal", typed(VT_UI4, 3000000000u), typed(VT_UI4, 3000000000u), 0},
        {"I8 by value", ComVariant(std::int64_t{10000000000}), ComVariant(std::int64_t{9999999999}), 1},
        {"I8 far apart", ComVariant(std::numeric_limits<std::int64_t>::min()),
         ComVariant(std::numeric_limits<std::int64_t>::max()), -1},
        {"UI8 beside I8", typed(VT_UI8, 18446744073709551615u), ComVariant(std::int64_t{-1}), 1},
        {"INT beside I4", typed(VT_INT, 12), ComVariant(std::int32_t{9}), 1},
        {"UINT beside I4", typed(VT_UINT, 7), ComVariant(std::int32_t{9}), -1},
        // As texts "10" would sort before "9".
        {"CY 10 after I4 9", currency(100000), ComVariant(std::int32_t{9}), 1},
        {"CY 1.5 before R8 1.6", currency(15000), ComVariant(1.6), -1},
        {"CY 2 equals I4 2", currency(20000), ComVariant(std::int32_t{2}), 0},
        {"R8 2.5 before I4 3", ComVariant(2.5), ComVariant(std::int32_t{3}), -1},
        {"R8 equal", ComVariant(2.5), ComVariant(2.5), 0},
        {"a day at two times", date(45000.25), date(45000.75), -1},
        {"the same moment", date(45000.5), date(45000.5), 0},
        {"b after A", ComVariant(u"b"), ComVariant(u"A"), 1},
        {"A equals a", ComVariant(u"A"), ComVariant(u"a"), 0},
        {"a before b", ComVariant(u"a"), ComVariant(u"b"), -1},
        {"accents count", ComVariant(u"e"), ComVariant(u"\u00e9"), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // 0x0409 is the US English locale, fixed here so that the text rows do not depend on the
        // machine's settings.
        const int order = sarowsethelper::CompareValues(0x0409, row.a.get(), row.b.get());
        // Only the sign counts, so any magnitude passes: an order of 7 gives 1 - 0 = 1, and -7
        // gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), row.expected);
        // Swapping the operands must turn the sign round, and equal values must stay at 0. A sort
        // needs this symmetry, and it tests each mixed-type row with either type on the left.
        const int reverse = sarowsethelper::CompareValues(0x0409, row.b.get(), row.a.get());
        EXPECT_EQ((reverse > 0) - (reverse < 0), -row.expected);
    }
}

// Adds the values in the order of the list; the test of texts differing in case depends on that
// order.
ComPtr<sa::IPQXValues> valuesOf(std::initializer_list<ComVariant> values)
{
    const auto collection = makeModel<sa::IPQXValues>(CLSID_Values);
    for (const ComVariant& value : values) {
        sarowsethelper::AddValueItem(collection.get(), value.get(), "test");
    }
    return collection;
}

TEST_F(RowsetHelperTest, SortValuesAscendingWithoutDuplicatesEmptyLast)
{
    const auto values = valuesOf({ComVariant(std::int32_t{3}), ComVariant(std::int32_t{1}), ComVariant(2.5),
                                  ComVariant(std::int32_t{3}), ComVariant()});
    ComPtr<sa::IPQXValues> sorted;
    ASSERT_EQ(sarowsethelper::SortValues(0x0409, values.get(), sorted.put()), S_OK);
    // Five values give four: the second 3 is dropped, and 2.5 falls between the integers because
    // the types are compared by value.
    EXPECT_EQ(textsOf(sorted.get()), (std::vector<std::string>{"1", "2.5", "3", "(empty)"}));
}

// "A" and "a" compare as equal, so one of them has to go. "A" was added earlier and must be the
// one left; "a" in the result would mean that the later duplicate had replaced it.
TEST_F(RowsetHelperTest, SortValuesKeepsTheFirstOfTextsDifferingInCase)
{
    const auto values = valuesOf({ComVariant(u"b"), ComVariant(u"A"), ComVariant(u"a")});
    ComPtr<sa::IPQXValues> sorted;
    ASSERT_EQ(sarowsethelper::SortValues(0x0409, values.get(), sorted.put()), S_OK);
    EXPECT_EQ(textsOf(sorted.get()), (std::vector<std::string>{"A", "b"}));
}

TEST_F(RowsetHelperTest, SortValuesReadsPlainItemsAndRefusesNull)
{
    const auto values = makeModel<sa::IPQXValues>(CLSID_Values);
    // These items go in through the collection's own Add, not through AddValueItem, so the sort
    // has to take bare values as well.
    ASSERT_EQ(values->Add(ComVariant(std::int32_t{2}).get()), S_OK);
    ASSERT_EQ(values->Add(ComVariant(std::int32_t{1}).get()), S_OK);
    ComPtr<sa::IPQXValues> sorted;
    ASSERT_EQ(sarowsethelper::SortValues(0x0409, values.get(), sorted.put()), S_OK);
    EXPECT_EQ(textsOf(sorted.get()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(sarowsethelper::SortValues(0x0409, nullptr, sorted.put()), E_POINTER);
    EXPECT_EQ(sarowsethelper::SortValues(0x0409, values.get(), nullptr), E_POINTER);
}

TEST_F(RowsetHelperTest, ReadFieldValuesReadsAtMostTheMaximumFromBatchZero)
{
    std::vector<std::vector<ComVariant>> first;
    std::vector<std::vector<ComVariant>> second;
    // The numbers show where a value came from: column 1 of batch 0 holds 0, 100, 200 and so on,
    // while column 0 of batch 1 starts at 1000.
    for (std::int32_t r = 0; r < 20; ++r) {
        first.push_back({ComVariant(r), ComVariant(r * 100)});
        second.push_back({ComVariant(r + 1000), ComVariant(0)});
    }
    // A batch size of 100 is well above the 20 records per batch, so in the next two reads only
    // the maximum or the batch's own length can be the limit.
    const auto rowset = rowsetOf({first, second}, 100);
    ComPtr<sa::IPQXValues> values;
    ASSERT_EQ(sarowsethelper::ReadFieldValues(rowset.get(), 1, 5, values.put()), S_OK);
    EXPECT_EQ(textsOf(values.get()), (std::vector<std::string>{"0", "100", "200", "300", "400"}));
    // More than the batch holds: the batch's records, none of batch 1.
    ASSERT_EQ(sarowsethelper::ReadFieldValues(rowset.get(), 0, 50, values.put()), S_OK);
    // The smallest of the maximum 50, the batch size 100 and the 20 records wins. A count of 40
    // would mean that batch 1 had been read too.
    EXPECT_EQ(countOf(values.get()), 20);
    // No more than the batch size.
    const auto small = rowsetOf({first}, 3);
    ASSERT_EQ(sarowsethelper::ReadFieldValues(small.get(), 0, 50, values.put()), S_OK);
    EXPECT_EQ(countOf(values.get()), 3);
    // A column the records lack gives nothing.
    ASSERT_EQ(sarowsethelper::ReadFieldValues(rowset.get(), 7, 5, values.put()), S_OK);
    EXPECT_EQ(countOf(values.get()), 0);
}

// Each call spoils one argument and leaves the others valid, so the code it returns belongs to
// that argument. A null output is E_POINTER, while a null rowset, a negative column and a maximum
// of 0 are E_INVALIDARG.
TEST_F(RowsetHelperTest, ReadFieldValuesRefusesBadArguments)
{
    const auto rowset = rowsetOf({{{ComVariant(std::int32_t{1})}}}, 10);
    ComPtr<sa::IPQXValues> values;
    EXPECT_EQ(sarowsethelper::ReadFieldValues(rowset.get(), 0, 5, nullptr), E_POINTER);
    EXPECT_EQ(sarowsethelper::ReadFieldValues(nullptr, 0, 5, values.put()), E_INVALIDARG);
    EXPECT_EQ(sarowsethelper::ReadFieldValues(rowset.get(), -1, 5, values.put()), E_INVALIDARG);
    EXPECT_EQ(sarowsethelper::ReadFieldValues(rowset.get(), 0, 0, values.put()), E_INVALIDARG);
}

TEST_F(RowsetHelperTest, FieldPositionIsByIdentity)
{
    const auto metaData = makeModel<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(metaData->get_Fields(fields.put()), S_OK);
    // The three fields are made alike and nothing is set on them, so only the object itself can
    // tell them apart; a comparison by name or content would find the stranger too.
    const auto a = makeModel<sa::IPQXField>(CLSID_Field);
    const auto b = makeModel<sa::IPQXField>(CLSID_Field);
    const auto stranger = makeModel<sa::IPQXField>(CLSID_Field);
    ASSERT_EQ(fields->Add(a.get()), S_OK);
    ASSERT_EQ(fields->Add(b.get()), S_OK);
    EXPECT_EQ(sarowsethelper::FieldPosition(metaData.get(), a.get()), 0);
    EXPECT_EQ(sarowsethelper::FieldPosition(metaData.get(), b.get()), 1);
    EXPECT_EQ(sarowsethelper::FieldPosition(metaData.get(), stranger.get()), -1);
    // The function returns a position and not an HRESULT, so a null argument gives the same -1 as
    // a field that is not there.
    EXPECT_EQ(sarowsethelper::FieldPosition(nullptr, a.get()), -1);
    EXPECT_EQ(sarowsethelper::FieldPosition(metaData.get(), nullptr), -1);
}

}  // namespace
}  // namespace rowsetcursortest
