// The drill-through's properties, its refusals in order (each before anything is made), the
// failures of the objects it makes, and a cell's rows read through the rowset it hands out: the
// records the server's predicate passes, fetched batch by batch as the rowset is read.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "tests/tolvark/cube/CubeDrillThruTestSupport.h"

namespace drillthrutest {

namespace {

using drillthrutest::PrintTo;
using testsupport::variantOf;

// ---- Properties ----

TEST_F(CubeDrillThruTest, PropertiesAreStoredAndHandedBack)
{
    const ComPtr<IPQXCubeDrillThruController> fresh = makeDrillThru();
    ComPtr<IPQXRowsetController> rowsetController;
    ComPtr<olap::ICubeViewDocument> document;
    ComPtr<sa::IPQXDataDefinition> dataDefinition;
    LONG localeId = 0;
    EXPECT_EQ(fresh->get_RowsetController(rowsetController.put()), S_OK);
    EXPECT_EQ(fresh->get_CubeViewDocument(document.put()), S_OK);
    EXPECT_EQ(fresh->get_DataDefinition(dataDefinition.put()), S_OK);
    EXPECT_EQ(fresh->get_LocaleID(&localeId), S_OK);
    EXPECT_FALSE(rowsetController);
    EXPECT_FALSE(document);
    EXPECT_FALSE(dataDefinition);
    EXPECT_EQ(localeId, 1024);

    const auto given = rowsettest::newModel<olap::ICubeViewDocument>(CLSID_CubeViewDocument);
    ASSERT_EQ(fresh->put_RowsetController(controller_.get()), S_OK);
    ASSERT_EQ(fresh->put_CubeViewDocument(given.get()), S_OK);
    ASSERT_EQ(fresh->put_DataDefinition(definition_.get()), S_OK);
    ASSERT_EQ(fresh->put_LocaleID(1031), S_OK);
    EXPECT_EQ(fresh->get_RowsetController(rowsetController.put()), S_OK);
    EXPECT_EQ(fresh->get_CubeViewDocument(document.put()), S_OK);
    EXPECT_EQ(fresh->get_DataDefinition(dataDefinition.put()), S_OK);
    EXPECT_EQ(fresh->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(rowsetController.get(), controller_.get());
    EXPECT_EQ(document.get(), given.get());
    EXPECT_EQ(dataDefinition.get(), definition_.get());
    EXPECT_EQ(localeId, 1031);

    ASSERT_EQ(fresh->put_CubeViewDocument(nullptr), S_OK);
    EXPECT_EQ(fresh->get_CubeViewDocument(document.put()), S_OK);
    EXPECT_FALSE(document);
}

TEST_F(CubeDrillThruTest, NullOutPointersAreRefused)
{
    EXPECT_EQ(drill_->get_RowsetController(nullptr), E_POINTER);
    EXPECT_EQ(drill_->get_CubeViewDocument(nullptr), E_POINTER);
    EXPECT_EQ(drill_->get_DataDefinition(nullptr), E_POINTER);
    EXPECT_EQ(drill_->get_LocaleID(nullptr), E_POINTER);
    const auto provider = testsupport::query<olap::ISADrillThruRowsetProvider>(drill_);
    const auto selection = selectionOf({});
    ComPtr<oledb::IRowset> rowset;
    EXPECT_EQ(provider->GetRowset(nullptr, rowset.put()), E_POINTER);
    EXPECT_EQ(provider->GetRowset(selection.get(), nullptr), E_POINTER);
    EXPECT_EQ(sa_error::test::takeReported().hr, E_POINTER);
}

TEST_F(CubeDrillThruTest, PropertiesAreReachedByName)
{
    testsupport::expectSoundTable(tolvark::CSACubeDrillThruController::dispatchTable());
    ASSERT_EQ(testsupport::callByName(drill_.get(), u"LocaleID", DISPATCH_PROPERTYPUT, {variantOf(1031)}), S_OK);
    LONG read = 0;
    EXPECT_EQ(drill_->get_LocaleID(&read), S_OK);
    EXPECT_EQ(read, 1031);
}

// ---- Refusals in order ----

// Each missing part is named in turn, before the cell is read and before anything is made.
TEST_F(CubeDrillThruTest, MissingPartsAreNamedInOrderBeforeAnythingIsMade)
{
    const ComPtr<IPQXCubeDrillThruController> fresh = makeDrillThru();
    const auto selection = selectionOf({{u"Amount", {at(variantOf(u"All")), at(variantOf(5))}}});
    const auto refusal = [&](const char* step) {
        const Drill drill = drillInto(fresh.get(), selection.get());
        EXPECT_EQ(drill.hr, qxErrInternal) << step;
        EXPECT_FALSE(drill.rowset) << step;
        EXPECT_EQ(drill.made, 0) << step;
        EXPECT_EQ(drill.formula, "") << step;
        const sa_error::test::Reported reported = sa_error::test::takeReported();
        EXPECT_EQ(reported.hr, qxErrInternal) << step;
        EXPECT_EQ(reported.sourceFile, u"sacubedrillthrucontroller") << step;
        return ComBstr(reported.description).toUtf8();
    };

    EXPECT_EQ(refusal("nothing"),
              "The cube drill through controller does not have a rowset controller.  A rowset "
              "controller is required to fetch rowsets.");
    ASSERT_EQ(fresh->put_RowsetController(controller_.get()), S_OK);
    EXPECT_EQ(refusal("no data definition"), "The cube drill through controller does not have a datadefinition.");
    ASSERT_EQ(fresh->put_DataDefinition(definition_.get()), S_OK);
    const std::string noCube =
        "The cube drill through controller does not have a cube definition.  Please ensure that a cube definition "
        "is defined.";
    EXPECT_EQ(refusal("no document"), noCube);
    const auto document = rowsettest::newModel<olap::ICubeViewDocument>(CLSID_CubeViewDocument);
    ASSERT_EQ(fresh->put_CubeViewDocument(document.get()), S_OK);
    EXPECT_EQ(refusal("no cube definition"), noCube);
    ASSERT_EQ(document->put_CubeDefinition(cubeOf({{u"Amount", {{u"Amount", rowsettest::numberKind}}}}).get()), S_OK);
    EXPECT_EQ(refusal("no cube data"), "The cube drill through controller does not have a cube data.");

    server_->setSearchFilter(u"({Orders.Amount} = 5)", [](LONG, LONG) { return true; });
    ASSERT_EQ(document->put_CubeData(cubeDataOf({}).get()), S_OK);
    const Drill drill = drillInto(fresh.get(), selection.get());
    EXPECT_EQ(drill.hr, S_OK);
    EXPECT_EQ(drill.made, 3);  // the filter, the rowset over the grid and the empty group path
}

// ---- Failures of what it makes ----

struct MadeFailureCase {
    const char* name;
    CLSID clsid;
    std::u16string className;
};

class CubeDrillThruMadeFailureTest : public CubeDrillThruTest, public ::testing::WithParamInterface<MadeFailureCase> {};

// A class that cannot be made fails the request with its code, named in the message.
TEST_P(CubeDrillThruMadeFailureTest, TheFailureNamesWhatCouldNotBeMade)
{
    const MadeFailureCase& c = GetParam();
    server_->setSearchFilter(u"({Orders.Amount} = 5)", [](LONG, LONG) { return true; });
    ASSERT_EQ(drill_->put_CubeViewDocument(
                  documentOf(cubeOf({{u"Amount", {{u"Amount", rowsettest::numberKind}}}}), cubeDataOf({})).get()),
              S_OK);
    testsupport::ServedClasses unavailable;
    ASSERT_TRUE(unavailable.add(c.clsid, sa_error::test::unavailableClassObject()));
    const Drill drill = drillInto(selectionOf({{u"Amount", {at(variantOf(u"All")), at(variantOf(5))}}}).get());
    EXPECT_EQ(drill.hr, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(drill.rowset);
    EXPECT_EQ(drill.formula, "");  // no search was run
    const sa_error::test::Reported reported = sa_error::test::takeReported();
    EXPECT_EQ(reported.hr, REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(reported.description.ends_with(u" - " + c.className)) << ComBstr(reported.description).toUtf8();
}

INSTANTIATE_TEST_SUITE_P(Classes, CubeDrillThruMadeFailureTest,
                         ::testing::Values(MadeFailureCase{"Filter", CLSID_Filter, u"Filter"},
                                           MadeFailureCase{"Rowset", CLSID_RowsetOnValueGrid, u"CIRowsetOnValueGrid"},
                                           MadeFailureCase{"GroupPath", CLSID_GroupPath, u"GroupPath"}),
                         caseName);

// The server refuses the search: the request fails with the search's code and hands out nothing.
TEST_F(CubeDrillThruTest, ARefusedSearchHandsOutNoRowset)
{
    ASSERT_EQ(drill_->put_CubeViewDocument(
                  documentOf(cubeOf({{u"Amount", {{u"Amount", rowsettest::numberKind}}}}), cubeDataOf({})).get()),
              S_OK);
    const Drill drill = drillInto(selectionOf({{u"Amount", {at(variantOf(u"All")), at(variantOf(5))}}}).get());
    EXPECT_TRUE(FAILED(drill.hr));
    EXPECT_FALSE(drill.rowset);
    EXPECT_EQ(drill.formula, "({Orders.Amount} = 5)");
}

// ---- Rows through the rowset ----

// The record keys of every row of the rowset, read a few rows at a time to its end.
std::vector<LONG> keysThrough(oledb::IRowset& rowset)
{
    constexpr oledb::DBROWCOUNT rowsAtATime = 7;
    constexpr std::size_t keyColumn = 2;  // Name, Amount, then the record key the search appends
    std::vector<LONG> keys;
    for (HRESULT hr = S_OK; hr == S_OK;) {
        oledb::DBCOUNTITEM obtained = 0;
        oledb::HROW* handles = nullptr;
        hr = rowset.GetNextRows(0, 0, rowsAtATime, &obtained, &handles);
        EXPECT_TRUE(hr == S_OK || hr == oledb::DB_S_ENDOFROWSET) << std::hex << hr;
        for (oledb::DBCOUNTITEM i = 0; i < obtained; ++i) {
            std::array<VARIANT, 8> values{};
            for (VARIANT& value : values) {
                VariantInit(&value);
            }
            EXPECT_EQ(rowset.GetData(handles[i], 0, values.data()), S_OK);
            ComVariant key;
            key.attach(&values[keyColumn]);
            EXPECT_EQ(key.changeType(VT_I4), S_OK);
            keys.push_back(key.get().lVal);
            for (VARIANT& value : values) {
                VariantClear(&value);
            }
        }
        if (obtained > 0) {
            EXPECT_EQ(rowset.ReleaseRows(obtained, handles, nullptr, nullptr, nullptr), S_OK);
        }
        CoTaskMemFree(handles);
    }
    return keys;
}

TEST_F(CubeDrillThruTest, TheRowsAreTheRecordsOfTheCell)
{
    const auto inCell = [](LONG, LONG key) { return key % 5 == 0 || key == 3; };
    server_->setSearchFilter(uR"(({Orders.Amount} = 5) AND ({Orders.Customer} = "O""Neil"))", inCell);
    ASSERT_EQ(controller_->put_RowsetBatchSize(10), S_OK);
    ASSERT_EQ(drill_->put_CubeViewDocument(documentOf(cubeOf({{u"Amount", {{u"Amount", rowsettest::numberKind}}},
                                                              {u"Customer", {{u"Customer", rowsettest::textKind}}}}),
                                                      cubeDataOf({}))
                                               .get()),
              S_OK);
    const auto selection = selectionOf({{u"Amount", {at(variantOf(u"All")), at(variantOf(5))}},
                                        {u"Customer", {at(variantOf(u"All")), at(variantOf(u"O\"Neil"))}}});

    std::vector<LONG> expected;
    for (LONG key = 1; key <= 250; ++key) {
        if (inCell(key - 1, key)) {
            expected.push_back(key);
        }
    }
    const Drill first = drillInto(selection.get());
    ASSERT_EQ(first.hr, S_OK);
    ASSERT_TRUE(first.rowset);
    EXPECT_EQ(keysThrough(*first.rowset), expected);
    EXPECT_EQ(server_->requests(138), 6);  // 51 rows in batches of 10
    ASSERT_EQ(first.rowset->RestartPosition(0), S_OK);
    EXPECT_EQ(keysThrough(*first.rowset), expected);
    EXPECT_EQ(server_->requests(138), 6);  // read again from what the grid holds

    // Every request makes a rowset of its own.
    const Drill second = drillInto(selection.get());
    ASSERT_EQ(second.hr, S_OK);
    EXPECT_NE(second.rowset.get(), first.rowset.get());
    EXPECT_EQ(second.made, 3);
    EXPECT_EQ(keysThrough(*second.rowset), expected);
}

}  // namespace

}  // namespace drillthrutest
