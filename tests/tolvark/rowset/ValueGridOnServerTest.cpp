// The search result value grid over the real rowset controller and the fake server: a search of
// 250 records keyed 1 to 250 for every seventh key, read through the grid in batches of 10.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/ValueGridInterfaces.h"
#include "tests/tolvark/rowset/RowsetTestSupport.h"
#include "tolvark/interfaces/SearchResultValueGrid.h"
#include "tolvark/sasearchresultvaluegrid.h"

namespace valuegridservertest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

class ValueGridOnServerTest : public rowsettest::RowsetControllerRowsetTest {
protected:
    void SetUp() override
    {
        RowsetControllerRowsetTest::SetUp();
        server_->setSearchFilter(u"every 7th", [](LONG, LONG key) { return key % 7 == 0; });
        ASSERT_EQ(controller_->put_RowsetBatchSize(10), S_OK);
        ASSERT_EQ(tolvark::CSASearchResultValueGrid::Create(nullptr, ISAValueGrid::iid, grid_.putVoid()), S_OK);
        const auto search = grid_.as<IPQXSearchResultValueGrid>(IPQXSearchResultValueGrid::iid);
        ASSERT_TRUE(search);
        const auto fields = rowsettest::newModel<sa::IPQXFields>(CLSID_Fields);
        ASSERT_EQ(fields->Add(rowsettest::newField(u"Name", rowsettest::textKind).get()), S_OK);
        ASSERT_EQ(fields->Add(rowsettest::newField(u"Amount", rowsettest::numberKind).get()), S_OK);
        const auto filter = rowsettest::newModel<sa::IPQXFilter>(CLSID_Filter);
        ASSERT_EQ(filter->put_FormulaText(ComBstr(u"every 7th").get()), S_OK);
        ASSERT_EQ(search->put_RowsetController(controller_.get()), S_OK);
        ASSERT_EQ(search->put_SearchFields(fields.get()), S_OK);
        ASSERT_EQ(search->put_SearchFilter(filter.get()), S_OK);
    }

    int sends138() const
    {
        int sends = 0;
        for (const auto& call : agent_->calls()) {
            sends += call.isSend() && call.id == 138 ? 1 : 0;
        }
        return sends;
    }
    LONG rowCount()
    {
        LONG count = -1;
        EXPECT_EQ(grid_->get_RowCount(&count), S_OK);
        return count;
    }
    // The cell as a whole number; -1 for none.
    LONG number(LONG row, LONG column, HRESULT expected = S_OK)
    {
        ComVariant value;
        EXPECT_EQ(grid_->get_Value(row, column, value.receive()), expected) << row;
        ComVariant asLong;
        return value.type() != VT_EMPTY && SUCCEEDED(VariantChangeType(asLong.receive(), &value.get(), 0, VT_I4))
                   ? asLong.get().lVal
                   : -1;
    }

    testsupport::ServedClasses filterClass_{REPORTSERVER_LIBRARY, {CLSID_Filter}};
    ComPtr<ISAValueGrid> grid_;
};

TEST_F(ValueGridOnServerTest, TheGridReadsEveryMatchAndShowsTheRecordKeyLast)
{
    ASSERT_EQ(grid_->Refresh(), S_OK);
    EXPECT_EQ(sends138(), 1);
    EXPECT_EQ(rowCount(), 10);
    LONG columns = 0;
    EXPECT_EQ(grid_->get_ColumnCount(&columns), S_OK);
    EXPECT_EQ(columns, 3);  // Name, Amount and the record key the search appends

    EXPECT_EQ(number(0, 2), 7);
    EXPECT_EQ(number(34, 2), 245);  // the 35th match: three more batches
    EXPECT_EQ(sends138(), 4);
    EXPECT_EQ(rowCount(), 35);
    VARIANT_BOOL known = VARIANT_FALSE;
    EXPECT_EQ(grid_->get_IsRowCountKnown(&known), S_OK);
    EXPECT_EQ(known, VARIANT_TRUE);

    EXPECT_EQ(number(35, 2, S_FALSE), -1);
    EXPECT_EQ(number(12, 2), 91);
    EXPECT_EQ(sends138(), 4);  // nothing asked again
}

// The server refuses an unknown filter text when the first batch is asked for: Refresh fails,
// where an empty grid would pass for a search without matches.
TEST_F(ValueGridOnServerTest, ARefusedSearchIsRefreshsFailure)
{
    const auto search = grid_.as<IPQXSearchResultValueGrid>(IPQXSearchResultValueGrid::iid);
    const auto filter = rowsettest::newModel<sa::IPQXFilter>(CLSID_Filter);
    ASSERT_EQ(filter->put_FormulaText(ComBstr(u"no such text").get()), S_OK);
    ASSERT_EQ(search->put_SearchFilter(filter.get()), S_OK);
    EXPECT_TRUE(FAILED(grid_->Refresh()));
    EXPECT_EQ(sends138(), 1);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(number(0, 0, S_FALSE), -1);
}

}  // namespace valuegridservertest
