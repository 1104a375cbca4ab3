// The rowset controller's browsing on the fake server: which fields may be browsed, a field or a
// table fetched once and read many times, fetched again when asked for more than was fetched, and
// what the browsing limit and a client-side clear drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "tests/tolvark/rowset/RowsetControllerSupport.h"

namespace rowsetcontrollertest {
namespace {

// The value kind can be set only through the database field interface, while browsing takes the
// plain field interface, so the field is built through the first and returned through the second.
ComPtr<sa::IPQXField> databaseField(const char16_t* name, LONG valueKind)
{
    const ComPtr<sa::IPQXDatabaseField> field = makeModel<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(field->put_ValueKind(valueKind), S_OK);
    ComPtr<sa::IPQXField> asField;
    EXPECT_EQ(field->QueryInterface(sa::IPQXField::iid, asField.putVoid()), S_OK);
    return asField;
}

constexpr LONG textKind = 11;
constexpr LONG blobKind = 14;

// Adds a City field with values on the fake server and a Customer table to the controller fixture.
// Tests tell a fetch from a read of held data by counting the requests sent.
class RowsetControllerBrowseTest : public RowsetControllerFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below already use what it sets up.
        RowsetControllerFixture::SetUp();
        // Four values of which A and a are the same without case, so a browse of City is expected
        // to hand out three.
        server.setBrowseValues(u"City", {ComVariant(u"b"), ComVariant(u"A"), ComVariant(u"a"), ComVariant(u"C")});
        ASSERT_TRUE(table);
        ASSERT_EQ(table->put_Name(ComBstr(u"Customer").get()), S_OK);
        ASSERT_EQ(table->put_Alias(ComBstr(u"Customer").get()), S_OK);
        ComPtr<sa::IPQXFields> fields;
        ASSERT_EQ(table->get_Fields(fields.put()), S_OK);
        ASSERT_EQ(fields->Add(databaseField(u"Region", textKind).get()), S_OK);
    }

    std::size_t browseRequests() const
    {
        const std::vector<LONG> ids = sentIds();
        // Field and table browses go out under the same id, so this counts both together: one of
        // each makes 2.
        return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), 137));
    }
    // How many values or records a browse handed out; -1 for none.
    template <typename Collection>
    static LONG countIn(const ComPtr<Collection>& collection)
    {
        // Kept when there is no collection, so that no result differs from an empty one, which
        // counts 0.
        LONG count = -1;
        if (collection) {
            collection->get_Count(&count);
        }
        return count;
    }
    LONG browseCity(LONG limit = 0)
    {
        ComPtr<sa::IPQXValues> values;
        EXPECT_EQ(controller->BrowseFieldValues(city.get(), limit, values.put()), S_OK);
        return countIn(values);
    }
    LONG browseTable(LONG limit = 0)
    {
        ComPtr<sa::IPQXRecords> records;
        EXPECT_EQ(controller->BrowseTableValues(table.get(), limit, records.put()), S_OK);
        return countIn(records);
    }

    ComPtr<sa::IPQXField> city = databaseField(u"City", textKind);
    ComPtr<sa::IPQXTable> table = makeModel<sa::IPQXTable>(CLSID_Table);
};

TEST_F(RowsetControllerBrowseTest, OnlyDatabaseFieldsOfReadableKindsMayBeBrowsed)
{
    // One field with the answer expected for it: the HRESULT and the flag are checked separately,
    // since a refusal is S_FALSE, which is a success code, and FAILED would not notice it.
    struct Row {
        ComPtr<sa::IPQXField> field;
        HRESULT hr;
        VARIANT_BOOL can;
    };
    const Row rows[] = {
        {databaseField(u"Name", textKind), S_OK, VARIANT_TRUE},
        {databaseField(u"Amount", 0), S_OK, VARIANT_TRUE},
        {databaseField(u"Stamp", 15), S_OK, VARIANT_TRUE},
        {databaseField(u"Photo", blobKind), S_FALSE, VARIANT_FALSE},
        {makeModel<sa::IPQXField>(CLSID_Field), S_FALSE, VARIANT_FALSE},
    };
    for (const Row& row : rows) {
        // Reset for each row so that a flag left true by the row before cannot carry over.
        VARIANT_BOOL can = VARIANT_FALSE;
        EXPECT_EQ(controller->CanBrowseField(row.field.get(), &can), row.hr);
        EXPECT_EQ(can, row.can);
    }
}

TEST_F(RowsetControllerBrowseTest, AFieldOfTheWrongKindIsRefusedWithItsMessage)
{
    ComPtr<sa::IPQXValues> values;
    // CanBrowseField answers such a field quietly with S_FALSE, but browsing it is an error and
    // also reports a message for the user.
    EXPECT_EQ(controller->BrowseFieldValues(databaseField(u"Photo", blobKind).get(), 0, values.put()), notSupported);
    EXPECT_EQ(takeReported().description,
              u"You cannot browse the data in this field because it is of the wrong "
              u"type.  Use CanBrowseField to check whether a field can be browsed.");
    // The field is refused before anything is sent to the server.
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(RowsetControllerBrowseTest, AFieldIsFetchedOnceAndReadSortedMany)
{
    // The first pass fetches and the other two read what is held, so three browses cost one
    // request and raise one event.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(browseCity(), 3) << "b, A, a, C sorted without case and without duplicates";
    }
    EXPECT_EQ(browseRequests(), 1u);
    EXPECT_EQ(eventsOf(*sink), (std::vector<std::string>{"5:2"}));
}

// Whether held values are enough is judged by how many were asked for, not by how many came. City
// has just four values, yet 120 is covered once 150 has been asked for.
TEST_F(RowsetControllerBrowseTest, ALimitAboveWhatWasFetchedFetchesAgain)
{
    EXPECT_EQ(browseCity(2), 2);
    EXPECT_EQ(browseRequests(), 1u);
    // The answer is still 3, since the server has no more distinct values; what matters is that a
    // second request was needed to find that out.
    EXPECT_EQ(browseCity(150), 3) << "asked for more than the store was fetched with";
    EXPECT_EQ(browseRequests(), 2u);
    EXPECT_EQ(browseCity(120), 3);
    EXPECT_EQ(browseRequests(), 2u) << "what was fetched covers it";
}

TEST_F(RowsetControllerBrowseTest, ATableIsFetchedOnceAndCutToTheLimit)
{
    EXPECT_EQ(browseTable(10), 10);
    EXPECT_EQ(browseTable(10), 10);
    EXPECT_EQ(browseRequests(), 1u);
    EXPECT_EQ(eventsOf(*sink), (std::vector<std::string>{"5:1"}));
}

// Changing the default number of records affects field columns and tables differently, so each is
// browsed again on its own.
TEST_F(RowsetControllerBrowseTest, BrowsingLimitDropsFieldsAndKeepsTables)
{
    browseCity();
    browseTable();
    ASSERT_EQ(browseRequests(), 2u);
    ASSERT_EQ(controller->put_DefaultNumOfBrowsingRecords(50), S_OK);
    // The table is browsed before the field so that each count belongs to one of them: still 2
    // after the table, 3 after the field.
    browseTable();
    EXPECT_EQ(browseRequests(), 2u) << "the table stays";
    browseCity();
    EXPECT_EQ(browseRequests(), 3u) << "the field went";
}

TEST_F(RowsetControllerBrowseTest, ClientSideClearDropsFieldsAndTables)
{
    browseCity();
    browseTable();
    ASSERT_EQ(controller->ClearClientCaches(), S_OK);
    browseCity();
    browseTable();
    // Two requests before the clear and two after it, so neither the field nor the table was kept.
    EXPECT_EQ(browseRequests(), 4u);
}

TEST_F(RowsetControllerBrowseTest, BrowsingNeedsTheAgentAndItsArguments)
{
    ComPtr<sa::IPQXValues> values;
    ComPtr<sa::IPQXRecords> records;
    // The null arguments are tried while the agent is still set, so E_POINTER cannot be confused
    // with the missing agent's error.
    EXPECT_EQ(controller->BrowseFieldValues(nullptr, 0, values.put()), E_POINTER);
    EXPECT_EQ(controller->BrowseFieldValues(city.get(), 0, nullptr), E_POINTER);
    EXPECT_EQ(controller->BrowseTableValues(nullptr, 0, records.put()), E_POINTER);
    ASSERT_EQ(controller->put_RemoteAgent(nullptr), S_OK);
    // Nothing has been browsed in this test, so no held values could answer in place of the
    // missing agent.
    EXPECT_EQ(controller->BrowseFieldValues(city.get(), 0, values.put()), remoteAgentNotSet);
    EXPECT_EQ(controller->BrowseTableValues(table.get(), 0, records.put()), remoteAgentNotSet);
}

}  // namespace
}  // namespace rowsetcontrollertest
