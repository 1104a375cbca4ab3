// The browse value store: browsed fields as columns of one batch, browsed tables by alias, and
// what a limit, a new batch size and a reset do to them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/com/Bstr.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "tests/tolvark/rowset/RowsetCursorSupport.h"
#include "tolvark/browsevaluestore.h"

namespace rowsetcursortest {
namespace {

using Records = std::vector<std::vector<ComVariant>>;

// One value per record: 1, 2, ... n (as whole numbers), or texts when a prefix is given.
Records column(int n, std::u16string prefix = u"")
{
    // Empty prefix gives one LONG-sized number per record, so column(3) is the three records 1, 2,
    // 3, each with a single value.
    Records records;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (prefix.empty()) {
            records.push_back({ComVariant(i)});
        } else {
            // The digit is one character counted up from u'0', so a prefixed column has to stay
            // within nine records: column(2, u"t") gives t1 and t2, but a tenth record would get
            // the character after '9'.
            records.push_back({ComVariant(prefix + static_cast<char16_t>(u'0' + i))});
        }
    }
    return records;
}

// Each test gets a fresh store and its own registered rowset classes. The helpers check their
// HRESULTs with EXPECT, so a failing helper marks the test as failed and lets it run on.
class BrowseValueStoreTest : public ::testing::Test {
protected:
    ComPtr<sa::IPQXField> newField() { return makeModel<sa::IPQXField>(CLSID_Field); }
    ComPtr<sa::IPQXFields> fieldsOf(std::initializer_list<sa::IPQXField*> fields)
    {
        const auto collection = makeModel<sa::IPQXFields>(CLSID_Fields);
        for (sa::IPQXField* field : fields) {
            EXPECT_EQ(collection->Add(field), S_OK);
        }
        return collection;
    }
    // Browses the field with a reply of the given batches.
    void merge(sa::IPQXField* field, const std::vector<Records>& replyBatches)
    {
        // The field travels in a collection of its own, so the reply has a single column and each
        // call adds one browsed field to the store. Calls made one after another are what builds
        // several columns side by side.
        EXPECT_EQ(store_->MergeFieldValues(fieldsOf({field}).get(), rowsetOf(replyBatches, 100).get()), S_OK);
    }
    // With convert set, the values come back sorted and without repeats; without it they come back
    // in the order they were merged. The limit caps how many are returned and leaves what the
    // store holds unchanged.
    std::vector<std::string> valuesOf(sa::IPQXField* field, LONG limit = 100, bool convert = true)
    {
        ComPtr<sa::IPQXValues> values;
        EXPECT_EQ(store_->GetFieldValues(0x0409, field, convert, limit, values.put()), S_OK);
        // A failed call may leave no collection, so an empty list is returned and the test's own
        // comparison reports the difference instead of a null pointer being read.
        return values ? textsOf(values.get()) : std::vector<std::string>{};
    }
    // Every call makes a new table object. Two of them with the same alias let a test show that
    // the store looks tables up by alias and not by object identity.
    ComPtr<sa::IPQXTable> newTable(std::u16string_view alias)
    {
        const auto table = makeModel<sa::IPQXTable>(CLSID_Table);
        EXPECT_EQ(table->put_Alias(platform::com::ComBstr(alias).get()), S_OK);
        return table;
    }

    // Optional, so a test can take the classes away and bring them back while the store lives on.
    // Declared before store_, so the classes exist when the store is built and outlive it when the
    // fixture is torn down.
    std::optional<RowsetClasses> classes_{std::in_place};
    std::unique_ptr<tolvark::CBrowseValueStore> store_ = std::make_unique<tolvark::CBrowseValueStore>();
};

TEST_F(BrowseValueStoreTest, NewStoreHoldsNothingAtBatchSize100)
{
    EXPECT_EQ(store_->GetBatchSize(), 100);
    const auto field = newField();
    EXPECT_FALSE(store_->HasFieldColumn(field.get()));
    EXPECT_FALSE(store_->HasTable(newTable(u"Orders").get()));
    EXPECT_FALSE(store_->HasTable(nullptr));
    ComPtr<sa::IPQXValues> values;
    // Asking for a field without a column is an error, unlike a field whose browse brought no
    // values, which succeeds with an empty list.
    EXPECT_EQ(store_->GetFieldValues(0x0409, field.get(), true, 10, values.put()), E_INVALIDARG);
}

// The second column is shorter than the first, so the shared batch has rows where only the first
// field has a value. Those gaps must not come out as values of the second field.
TEST_F(BrowseValueStoreTest, MergeOfFiveThenThreeLeavesTheSecondColumnWithoutPhantomValues)
{
    const auto first = newField();
    const auto second = newField();
    merge(first.get(), {column(5)});
    merge(second.get(), {column(3, u"v")});
    EXPECT_TRUE(store_->HasFieldColumn(first.get()));
    EXPECT_TRUE(store_->HasFieldColumn(second.get()));
    EXPECT_EQ(valuesOf(first.get()), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Rows 3 and 4 (and the padding up to the batch size) hold empty cells, which are no values.
    EXPECT_EQ(valuesOf(second.get()), (std::vector<std::string>{"v1", "v2", "v3"}));
    // Read again without conversion, since sorting and removing repeats could hide stray empty
    // values that the raw order would show.
    EXPECT_EQ(valuesOf(second.get(), 100, false), (std::vector<std::string>{"v1", "v2", "v3"}));
    EXPECT_EQ(valuesOf(first.get(), 2), (std::vector<std::string>{"1", "2"}));
}

// A field that brought no values still has to take up a column. If it took none, the third field
// would be looked up one column away from where its values were put.
TEST_F(BrowseValueStoreTest, AnEmptyReplyBetweenTwoFieldsKeepsTheColumnsInStep)
{
    const auto first = newField();
    const auto empty = newField();
    const auto third = newField();
    merge(first.get(), {column(4)});
    merge(empty.get(), {});  // the server had no values: no batch at all
    merge(third.get(), {column(2, u"t")});
    EXPECT_EQ(valuesOf(first.get()), (std::vector<std::string>{"1", "2", "3", "4"}));
    // valuesOf also expects S_OK here, so the empty field counts as browsed and not as unknown.
    EXPECT_EQ(valuesOf(empty.get()), (std::vector<std::string>{}));
    EXPECT_EQ(valuesOf(third.get()), (std::vector<std::string>{"t1", "t2"}));
}

TEST_F(BrowseValueStoreTest, EveryReplyBatchGoesIntoTheOneStoreBatch)
{
    const auto field = newField();
    const auto later = newField();
    // The reply comes in two batches of 3 and 2 records. Both must land below each other in the
    // same column, giving rows 1, 2, 3, 7, 8, so the next field can start again at the top row.
    merge(field.get(), {column(3), {{ComVariant(std::int32_t{7})}, {ComVariant(std::int32_t{8})}}});
    merge(later.get(), {column(1, u"x")});
    EXPECT_EQ(valuesOf(field.get(), 100, false), (std::vector<std::string>{"1", "2", "3", "7", "8"}));
    EXPECT_EQ(valuesOf(later.get()), (std::vector<std::string>{"x1"}));
    const auto held = store_->HeldFieldValues(field.get());
    ASSERT_TRUE(held.has_value());
    // The count covers the field's own five values and not the padded rows, while asked stays at
    // 100 although far fewer came. Keeping the two apart lets a caller tell a short reply from a
    // small request.
    EXPECT_EQ(held->records, 5);
    EXPECT_EQ(held->asked, 100);
}

TEST_F(BrowseValueStoreTest, GetFieldValuesSortsUnderTheLanguage)
{
    const auto field = newField();
    // A and a differ only in case, so the sorted read gives them once, as the A that was stored
    // first. The unsorted read keeps all four in their stored order.
    merge(field.get(), {{{ComVariant(u"b")}, {ComVariant(u"A")}, {ComVariant(u"a")}, {ComVariant(u"c")}}});
    EXPECT_EQ(valuesOf(field.get()), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(valuesOf(field.get(), 100, false), (std::vector<std::string>{"b", "A", "a", "c"}));
}

TEST_F(BrowseValueStoreTest, TableValuesUpToTheLimitEachRecordWithItsOwnCount)
{
    const auto table = newTable(u"Orders");
    Records records;
    for (std::int32_t i = 0; i < 100; ++i) {
        // Record i holds i and 2i, a hundred records in all, well above the limit of 10 used
        // below.
        records.push_back({ComVariant(i), ComVariant(i * 2)});
    }
    ASSERT_EQ(store_->SetTableValues(table.get(), rowsetOf({records}, 100).get()), S_OK);
    EXPECT_TRUE(store_->HasTable(newTable(u"Orders").get()));  // the same alias is the same table
    ComPtr<sa::IPQXRecords> copies;
    ASSERT_EQ(store_->GetTableValues(table.get(), 10, copies.put()), S_OK);
    LONG count = 0;
    ASSERT_EQ(copies->get_Count(&count), S_OK);
    EXPECT_EQ(count, 10);
    const auto held = store_->HeldTableRecords(table.get());
    ASSERT_TRUE(held.has_value());
    // The limit cuts the copies handed out, not what is held: 10 records were returned and all 100
    // are still there for a later, larger request.
    EXPECT_EQ(held->records, 100);

    // Ragged records: each copy holds what its own record held; a limit above them gives them all.
    const auto ragged = newTable(u"Ragged");
    ASSERT_EQ(store_->SetTableValues(ragged.get(),
                                     rowsetOf({{{ComVariant(std::int32_t{1})},
                                                {ComVariant(std::int32_t{2}), ComVariant(u"b"), ComVariant(3.5)},
                                                {ComVariant(std::int32_t{3}), ComVariant(u"c")}}},
                                              100)
                                         .get()),
              S_OK);
    ASSERT_EQ(store_->GetTableValues(ragged.get(), 50, copies.put()), S_OK);
    ASSERT_EQ(copies->get_Count(&count), S_OK);
    ASSERT_EQ(count, 3);
    // The value counts of the three ragged records in order. Padding them to the widest record
    // would give 3, 3, 3 instead.
    const LONG expected[] = {1, 3, 2};
    for (LONG i = 0; i < 3; ++i) {
        ComPtr<sa::IPQXRecord> copy;
        ASSERT_EQ(copies->get_Item(i, copy.put()), S_OK);
        // Starts at a count no record can have, so a call that leaves it untouched cannot pass for
        // a match.
        LONG values = -1;
        EXPECT_EQ(copy->get_Count(&values), S_OK);
        EXPECT_EQ(values, expected[i]) << "record " << i;
    }
    ComVariant last;
    ComPtr<sa::IPQXRecord> second;
    ASSERT_EQ(copies->get_Item(1, second.put()), S_OK);
    // Index 2 is the third value, which only the middle record has.
    ASSERT_EQ(second->get_Value(2, last.receive()), S_OK);
    EXPECT_EQ(textOf(last.get()), "3.5");
}

TEST_F(BrowseValueStoreTest, TableNeverBrowsedIsAFailure)
{
    ComPtr<sa::IPQXRecords> copies;
    // An unknown table answers E_FAIL, where an unknown field answers E_INVALIDARG. Null arguments
    // are told apart from both by E_POINTER.
    EXPECT_EQ(store_->GetTableValues(newTable(u"Nowhere").get(), 10, copies.put()), E_FAIL);
    EXPECT_EQ(store_->GetTableValues(nullptr, 10, copies.put()), E_POINTER);
    EXPECT_EQ(store_->SetTableValues(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(store_->MergeFieldValues(nullptr, nullptr), E_POINTER);
}

TEST_F(BrowseValueStoreTest, NewBatchSizeDropsTheFieldsAndKeepsTheTables)
{
    const auto field = newField();
    const auto table = newTable(u"Orders");
    merge(field.get(), {column(3)});
    ASSERT_EQ(store_->SetTableValues(table.get(), rowsetOf({column(2)}, 100).get()), S_OK);
    // Fields share one batch whose size is being changed, so their columns go; tables are held by
    // alias apart from that batch and stay.
    ASSERT_EQ(store_->SetBatchSize(250), S_OK);
    EXPECT_EQ(store_->GetBatchSize(), 250);
    EXPECT_FALSE(store_->HasFieldColumn(field.get()));
    EXPECT_TRUE(store_->HasTable(table.get()));
    // Browsed again, the field's column starts afresh.
    merge(field.get(), {column(2)});
    // Three values were there before the change and two are merged after it, so a leftover 3 would
    // show that the old column survived.
    EXPECT_EQ(valuesOf(field.get()), (std::vector<std::string>{"1", "2"}));

    // A reset drops fields and tables alike but keeps the batch size that was set, 250 and not the
    // initial 100.
    store_->Reset();
    EXPECT_EQ(store_->GetBatchSize(), 250);
    EXPECT_FALSE(store_->HasFieldColumn(field.get()));
    EXPECT_FALSE(store_->HasTable(table.get()));
}

TEST_F(BrowseValueStoreTest, AFailedCreationKeepsTheOldRowset)
{
    const auto field = newField();
    merge(field.get(), {column(3)});
    classes_.reset();  // the rowset class can no longer be made
    // The new rowset has to be made before the old one is let go. If the old one went first, this
    // failure would leave the store without its columns, and the new size must not be taken over
    // either.
    EXPECT_TRUE(FAILED(store_->SetBatchSize(10)));
    EXPECT_EQ(store_->GetBatchSize(), 100);
    EXPECT_TRUE(store_->HasFieldColumn(field.get()));
    // The classes are put back before the values are read, so the read checks the kept column and
    // not the missing classes.
    classes_.emplace();
    EXPECT_EQ(valuesOf(field.get()), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace rowsetcursortest
