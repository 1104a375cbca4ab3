// The in-memory recordset as a converter walks it: columns read through Fields, a field taken once
// following the recordset's position, the count answered or withheld, and the refusals of a real
// source (moving an empty one, reading past the end).
#include <gtest/gtest.h>

#include <utility>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "reportserver/testing/MemoryRecordset.h"

namespace platform::reportserver::testing {
namespace {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

// Two columns and two rows for the tests to start from. The Net values differ in sign and size, so
// a value read after MoveNext cannot be taken for the one before it. Tests that need another shape
// change the returned content before passing it on.
MemoryRecordsetContent twoRows()
{
    MemoryRecordsetContent content;
    content.columns = {{u"Plate", ado::adVarWChar, 12}, {u"Net", ado::adInteger, 4}};
    content.rows = {{ComVariant(u"B 1234"), ComVariant(std::int32_t{5200})},
                    {ComVariant(u"K 77"), ComVariant(std::int32_t{-3})}};
    return content;
}

// Takes the content by value and moves it on. A failed creation is recorded with EXPECT because
// gtest's ASSERT cannot be used in a function that returns a value, so the caller may get a null
// pointer.
ComPtr<ado::Recordset> make(MemoryRecordsetContent content)
{
    ComPtr<ado::Recordset> recordset;
    EXPECT_EQ(makeMemoryRecordset(std::move(content), recordset.put()), S_OK);
    return recordset;
}

bool eof(ado::Recordset* recordset)
{
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a flag that the call leaves
    // unwritten reads as not at the end.
    VARIANT_BOOL flag = 7;
    EXPECT_EQ(recordset->get_EOF(&flag), S_OK);
    return flag == VARIANT_TRUE;
}

TEST(MemoryRecordsetTest, FieldsDescribeTheColumnsAndAFieldTakenOnceFollowsThePosition)
{
    const auto recordset = make(twoRows());
    ASSERT_TRUE(recordset);
    ComPtr<ado::Fields> fields;
    ASSERT_EQ(recordset->get_Fields(fields.put()), S_OK);
    LONG count = 0;
    EXPECT_EQ(fields->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<ado::Field> plate;
    ComPtr<ado::Field> net;
    ASSERT_EQ(fields->get_Item(0, plate.put()), S_OK);
    ASSERT_EQ(fields->get_Item(1, net.put()), S_OK);
    ComPtr<ado::Field> missing;
    // Indexes start at 0, so with two columns 2 is the first one refused.
    EXPECT_EQ(fields->get_Item(2, missing.put()), DISP_E_BADINDEX);
    ComBstr name;
    LONG type = 0;
    LONG size = 0;
    EXPECT_EQ(plate->get_Name(name.receive()), S_OK);
    EXPECT_EQ(name.view(), u"Plate");
    EXPECT_EQ(plate->get_Type(&type), S_OK);
    EXPECT_EQ(type, ado::adVarWChar);
    EXPECT_EQ(plate->get_DefinedSize(&size), S_OK);
    EXPECT_EQ(size, 12);

    ASSERT_EQ(recordset->MoveFirst(), S_OK);
    ComVariant value;
    ASSERT_EQ(net->get_Value(value.receive()), S_OK);
    EXPECT_EQ(value.get().lVal, 5200);
    ASSERT_EQ(recordset->MoveNext(), S_OK);
    // The same Field object is asked again, with no new get_Item. It must read the row the
    // recordset stands on now, not the row it was taken at.
    ASSERT_EQ(net->get_Value(value.receive()), S_OK);
    EXPECT_EQ(value.get().lVal, -3);
    ASSERT_EQ(plate->get_Value(value.receive()), S_OK);
    EXPECT_EQ(com::bstrView(value.get().bstrVal), u"K 77");
    EXPECT_FALSE(eof(recordset.get()));
    // Moving on from the last row still succeeds and sets EOF. Only a further MoveNext, from past
    // the end, is refused, so a loop can test EOF after each step.
    ASSERT_EQ(recordset->MoveNext(), S_OK);
    EXPECT_TRUE(eof(recordset.get()));
    EXPECT_EQ(net->get_Value(value.receive()), ado::E_NOCURRENTRECORD);
    EXPECT_EQ(recordset->MoveNext(), ado::E_NOCURRENTRECORD);
    ASSERT_EQ(recordset->MoveFirst(), S_OK) << "a recordset with rows moves back to its first";
    EXPECT_FALSE(eof(recordset.get()));
}

TEST(MemoryRecordsetTest, TheCountIsTheRowsOrMinusOneOnRequest)
{
    LONG count = 0;
    EXPECT_EQ(make(twoRows())->get_RecordCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    MemoryRecordsetContent withheld = twoRows();
    withheld.countUnknown = true;
    EXPECT_EQ(make(std::move(withheld))->get_RecordCount(&count), S_OK);
    EXPECT_EQ(count, -1);
}

TEST(MemoryRecordsetTest, AnEmptyRecordsetStandsAtBothEndsAndRefusesMoveFirst)
{
    MemoryRecordsetContent content = twoRows();
    // The columns stay, so the recordset is empty of rows but still has its shape.
    content.rows.clear();
    const auto recordset = make(std::move(content));
    VARIANT_BOOL bof = VARIANT_FALSE;
    EXPECT_EQ(recordset->get_BOF(&bof), S_OK);
    EXPECT_EQ(bof, VARIANT_TRUE);
    EXPECT_TRUE(eof(recordset.get()));
    EXPECT_EQ(recordset->MoveFirst(), ado::E_NOCURRENTRECORD);

    // Starts as true so that the getter has to write false: a new recordset with rows stands on
    // its first row, without a MoveFirst.
    VARIANT_BOOL notEmpty = VARIANT_TRUE;
    EXPECT_EQ(make(twoRows())->get_BOF(&notEmpty), S_OK);
    EXPECT_EQ(notEmpty, VARIANT_FALSE);
}

TEST(MemoryRecordsetTest, AShortRowReadsEmptyForItsMissingValues)
{
    MemoryRecordsetContent content = twoRows();
    // One value for two columns leaves Net, at index 1, without a value.
    content.rows = {{ComVariant(u"B 1")}};
    const auto recordset = make(std::move(content));
    ComPtr<ado::Fields> fields;
    ASSERT_EQ(recordset->get_Fields(fields.put()), S_OK);
    ComPtr<ado::Field> net;
    ASSERT_EQ(fields->get_Item(1, net.put()), S_OK);
    // Starts as an integer, so VT_EMPTY cannot merely be the variant's initial state.
    ComVariant value(std::int32_t{9});
    EXPECT_EQ(net->get_Value(value.receive()), S_OK);
    EXPECT_EQ(value.type(), VT_EMPTY);
    EXPECT_EQ(makeMemoryRecordset({}, nullptr), E_POINTER);
}

}  // namespace
}  // namespace platform::reportserver::testing
