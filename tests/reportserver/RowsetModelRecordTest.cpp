// The model's record as the rowset's cursor and the browse store use it: registered and made by
// CLSID, its values inserted, removed, peeked and counted, the copy/compare core's modes and
// errors, Clone, CopyTo and Equals over it, and the record list.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "tests/reportserver/RowsetModelSupport.h"

namespace platform::reportserver::test {
namespace {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;
using testsupport::variantOf;

// Checks the model's record and record list in memory, with no XML document in the fixture.
// recordOf builds a record from a list of numbers and numbersOf reads one back, so whole contents
// can be compared after a step. Refused calls are checked for leaving the content as it was, and
// copies for whether they share or clone the value objects inside.
class RowsetModelRecordTest : public ModelStandInFixture {};

// The steps run in table order on one record, and each starts from what the one before left.
// Adding, removing or moving a step means working out the later "after" lists again.
TEST_F(RowsetModelRecordTest, InsertAndRemoveKeepTheOrderAndRefuseIndexesOutsideTheRecord)
{
    const auto record = recordOf({1, 2, 3});
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture and get the record
        // as their argument.
        HRESULT (*step)(sa::IPQXRecord*);
        HRESULT result;
        // The complete content expected after the step. For a refused step it repeats the previous
        // list, which shows that nothing changed.
        std::vector<LONG> after;
    };
    // Count is a valid index for InsertValue, where it appends, but not for RemoveValue or
    // put_Value. With four values, inserting at 4 gives five; inserting at 6 is then refused,
    // because 5 is the highest index allowed.
    const Case cases[] = {
        {"insert at 0",
         [](sa::IPQXRecord* r) { return r->InsertValue(0, variantOf(LONG{0}).get()); },
         S_OK,
         {0, 1, 2, 3}},
        {"insert at Count appends",
         [](sa::IPQXRecord* r) { return r->InsertValue(4, variantOf(LONG{4}).get()); },
         S_OK,
         {0, 1, 2, 3, 4}},
        {"insert past Count",
         [](sa::IPQXRecord* r) { return r->InsertValue(6, variantOf(LONG{9}).get()); },
         DISP_E_BADINDEX,
         {0, 1, 2, 3, 4}},
        {"insert below 0",
         [](sa::IPQXRecord* r) { return r->InsertValue(-1, variantOf(LONG{9}).get()); },
         DISP_E_BADINDEX,
         {0, 1, 2, 3, 4}},
        {"remove in the middle", [](sa::IPQXRecord* r) { return r->RemoveValue(2); }, S_OK, {0, 1, 3, 4}},
        {"remove the last", [](sa::IPQXRecord* r) { return r->RemoveValue(3); }, S_OK, {0, 1, 3}},
        {"remove at Count", [](sa::IPQXRecord* r) { return r->RemoveValue(3); }, DISP_E_BADINDEX, {0, 1, 3}},
        {"remove below 0", [](sa::IPQXRecord* r) { return r->RemoveValue(-1); }, DISP_E_BADINDEX, {0, 1, 3}},
        {"append", [](sa::IPQXRecord* r) { return r->Append(variantOf(LONG{5}).get()); }, S_OK, {0, 1, 3, 5}},
        {"put at Count",
         [](sa::IPQXRecord* r) { return r->put_Value(4, variantOf(LONG{9}).get()); },
         DISP_E_BADINDEX,
         {0, 1, 3, 5}},
        {"shrink", [](sa::IPQXRecord* r) { return r->put_Count(2); }, S_OK, {0, 1}},
        {"negative count", [](sa::IPQXRecord* r) { return r->put_Count(-1); }, E_INVALIDARG, {0, 1}},
        {"clear", [](sa::IPQXRecord* r) { return r->Clear(); }, S_OK, {}},
    };
    for (const Case& c : cases) {
        // Adds the step's name to a failure message. Without it, a mismatch inside the loop would
        // not tell which step failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.step(record.get()), c.result);
        EXPECT_EQ(numbersOf(record.get()), c.after);
    }
}

TEST_F(RowsetModelRecordTest, PeekGivesTheStoredBitsAndReserveGrowsOnlyTheCapacity)
{
    const auto record = create<sa::IPQXRecord>(CLSID_Record);
    ASSERT_EQ(record->Append(variantOf(u"kept").get()), S_OK);
    // A peeked VARIANT is borrowed: its text belongs to the record, so it is never passed to
    // VariantClear. It also needs no VariantInit, as PeekValue overwrites it.
    VARIANT peeked;
    ASSERT_EQ(record->PeekValue(0, &peeked), S_OK);
    ASSERT_EQ(peeked.vt, VT_BSTR);
    VARIANT again;
    ASSERT_EQ(record->PeekValue(0, &again), S_OK);
    EXPECT_EQ(peeked.bstrVal, again.bstrVal) << "the stored text itself, not a copy";
    // get_Value returns a copy that the caller owns, and ComVariant frees it. Comparing the two
    // BSTR pointers tells the copy from the stored text.
    ComVariant copied;
    ASSERT_EQ(record->get_Value(0, copied.receive()), S_OK);
    EXPECT_NE(copied.get().bstrVal, peeked.bstrVal) << "get_Value copies";
    // A failed peek sets the VARIANT to empty, so a caller that ignores the error does not go on
    // with the pointer from an earlier peek.
    EXPECT_EQ(record->PeekValue(1, &peeked), DISP_E_BADINDEX);
    EXPECT_EQ(peeked.vt, VT_EMPTY);
    EXPECT_EQ(record->PeekValue(0, nullptr), E_POINTER);

    LONG capacity = 0;
    EXPECT_EQ(record->Reserve(50), S_OK);
    EXPECT_EQ(record->get_Capacity(&capacity), S_OK);
    // At least 50, because the record may reserve more than it was asked for.
    EXPECT_GE(capacity, 50);
    LONG count = 0;
    EXPECT_EQ(record->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1) << "Reserve changes no content";
    EXPECT_EQ(record->Reserve(-1), E_INVALIDARG);

    void* self = nullptr;
    EXPECT_EQ(record->GetSelf(&self), S_OK);
    EXPECT_NE(self, nullptr);
    ComBstr text;
    EXPECT_EQ(record->get_ClassText(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"ReportServer.Record");
}

TEST_F(RowsetModelRecordTest, TheCopyCompareCoreCopiesInModeZeroComparesInModeOneAndRefusesTheRest)
{
    const auto source = recordOf({1, 2});
    const auto target = recordOf({7});
    VARIANT_BOOL flag = VARIANT_FALSE;
    // Copying replaces the target's content and count, so {7} becomes {1, 2} and not {7, 1, 2}.
    // The flag may be null in this mode because there is no answer to give.
    EXPECT_EQ(source->CopyCompare(target.get(), VARIANT_FALSE, nullptr, 0), S_OK);
    EXPECT_EQ(numbersOf(target.get()), (std::vector<LONG>{1, 2}));
    EXPECT_EQ(source->CopyCompare(target.get(), VARIANT_FALSE, &flag, 1), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ASSERT_EQ(target->put_Value(1, variantOf(LONG{3}).get()), S_OK);
    // Unequal records are not an error: the call returns S_OK and the answer is in the flag, so
    // callers have to read both.
    EXPECT_EQ(source->CopyCompare(target.get(), VARIANT_FALSE, &flag, 1), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);

    EXPECT_EQ(source->CopyCompare(nullptr, VARIANT_FALSE, &flag, 0), E_POINTER);
    EXPECT_EQ(source->CopyCompare(target.get(), VARIANT_FALSE, nullptr, 1), E_POINTER);
    EXPECT_EQ(source->CopyCompare(target.get(), VARIANT_FALSE, &flag, 2), E_INVALIDARG);
    EXPECT_EQ(numbersOf(target.get()), (std::vector<LONG>{1, 3})) << "a refused call changes nothing";

    // Empty and null both mean no value.
    const auto empty = create<sa::IPQXRecord>(CLSID_Record);
    const auto null = create<sa::IPQXRecord>(CLSID_Record);
    // Raising the count from 0 to 1 adds a value that was never set. It is compared with a record
    // whose one value is an explicit VT_NULL.
    ASSERT_EQ(empty->put_Count(1), S_OK);
    VARIANT nullValue;
    VariantInit(&nullValue);
    nullValue.vt = VT_NULL;
    ASSERT_EQ(null->Append(nullValue), S_OK);
    EXPECT_EQ(empty->Equals(null.get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(empty->Equals(nullptr, &flag), E_POINTER);
    EXPECT_EQ(empty->Equals(empty.get(), nullptr), E_POINTER);
}

TEST_F(RowsetModelRecordTest, CloneIsANewRecordAndADeepCopyClonesValueObjects)
{
    const auto value = create<sa::IPQXDiscreteValue>(CLSID_DiscreteValue);
    ASSERT_EQ(value->put_Value(variantOf(LONG{42}).get()), S_OK);
    const auto record = create<sa::IPQXRecord>(CLSID_Record);
    // The record holds the value object itself and not the number 42, which is what makes shared
    // and cloned values distinguishable below.
    ASSERT_EQ(record->Append(variantOf(value.get()).get()), S_OK);

    ComPtr<sa::IPQXRecord> clone;
    ASSERT_EQ(record->Clone(clone.put()), S_OK);
    EXPECT_NE(clone.get(), record.get());
    ComVariant shared;
    ASSERT_EQ(clone->get_Value(0, shared.receive()), S_OK);
    EXPECT_TRUE(sameObject(shared.get().punkVal, value.get())) << "a clone shares value objects";

    const auto deep = create<sa::IPQXRecord>(CLSID_Record);
    // VARIANT_TRUE asks for the deep copy. Clone has no such argument and shares the value
    // objects.
    ASSERT_EQ(record->CopyTo(deep.get(), VARIANT_TRUE), S_OK);
    ComVariant cloned;
    ASSERT_EQ(deep->get_Value(0, cloned.receive()), S_OK);
    // VT_DISPATCH and VT_UNKNOWN keep their pointer in the same place of the VARIANT's union, so
    // punkVal can be read for either. Other types must be ruled out before that.
    ASSERT_TRUE(cloned.type() == VT_DISPATCH || cloned.type() == VT_UNKNOWN);
    EXPECT_FALSE(sameObject(cloned.get().punkVal, value.get())) << "a deep copy clones them";
    const auto clonedValue = testsupport::query<sa::IPQXDiscreteValue>(cloned.get().punkVal);
    ASSERT_TRUE(clonedValue);
    EXPECT_TRUE(equal<sa::IPQXDiscreteValue>(clonedValue.get(), value.get())) << "an equal value";

    EXPECT_EQ(record->CopyTo(record.get(), VARIANT_TRUE), S_OK) << "onto itself: nothing to do";
    EXPECT_EQ(record->CopyTo(nullptr, VARIANT_FALSE), E_POINTER);
}

TEST_F(RowsetModelRecordTest, TheRecordListHoldsTheRecordsItIsGivenInOrder)
{
    const auto records = create<sa::IPQXRecords>(CLSID_Records);
    const auto first = recordOf({1});
    ASSERT_EQ(records->Add(first.get()), S_OK);
    // The temporary pointer is gone after this statement, so the list has to hold its own
    // reference to the second record.
    ASSERT_EQ(records->Add(recordOf({2}).get()), S_OK);
    EXPECT_EQ(records->Add(nullptr), E_POINTER);
    LONG count = 0;
    EXPECT_EQ(records->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<sa::IPQXRecord> item;
    ASSERT_EQ(records->get_Item(0, item.put()), S_OK);
    EXPECT_EQ(item.get(), first.get());
    // With two records the valid indexes are 0 and 1, so Count itself is already outside.
    EXPECT_EQ(records->get_Item(2, item.put()), DISP_E_BADINDEX);
    EXPECT_EQ(records->get_Item(-1, item.put()), DISP_E_BADINDEX);
}

}  // namespace
}  // namespace platform::reportserver::test
