// The report-definition controller listening to a real database controller and to a rowset source
// of the test's own: each source gets the connections of the events it offers and no other, one
// source's connections end without the other's, a released controller is freed (its connections
// end with it), a table's new alias is written into the field objects before the event goes on to
// the contained controller, and the rowset events reach the contained controller's handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/datadef/FieldOperationsSupport.h"
#include "tests/tolvark/reportdef/ReportDefSinksSupport.h"
#include "tolvark/interfaces/RowsetController.h"

namespace reportsinkstest {
namespace {

constexpr LONG formulaTextsRequest = 203;

class ReportDefSinksTest : public SinksFixture {
public:
    void SetUp() override
    {
        SinksFixture::SetUp();
        // A report parameter with current values: the rowset's refresh empties them.
        datadeftest::DefinitionLayout layout;
        layout.resultFields = {own(u"ID"), own(u"Name")};
        layout.parameterFields = {
            datadeftest::fieldOf(datadeftest::newDiscreteParameter(u"Region", {ComVariant(u"north")}))};
        useLayout(layout);
    }

    std::string regionValues()
    {
        ComPtr<sa::IPQXValues> values;
        ComBstr text;
        const auto field = core().dataDefController().GetParameterField(0);
        if (!field || FAILED(field->get_CurrentValues(values.put())) || !values ||
            FAILED(values->get_Text(text.receive()))) {
            return "none";
        }
        return text.toUtf8();
    }
    std::string dataSourceOf(std::u16string_view objectName)
    {
        const auto field =
            core().FindReportObjectByName(SABstr(objectName)).as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
        ComBstr source;
        if (!field || FAILED(field->get_DataSource(source.receive()))) {
            return "(no field object)";
        }
        return source.toUtf8();
    }
};

TEST_F(ReportDefSinksTest, EachSourceIsConnectedForTheEventsItOffersAndEndsAlone)
{
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    EXPECT_EQ(databaseConnections(), 1U);
    EXPECT_EQ(rowsetConnections(), 0U);

    // The rowset source has no database events: the database's connection stays.
    ASSERT_EQ(advise(rowset_->unknown()), S_OK);
    EXPECT_EQ(databaseConnections(), 1U);
    EXPECT_EQ(rowsetConnections(), 1U);

    // Ending the database's leaves the rowset's, which still delivers.
    ASSERT_EQ(unadvise(databaseController_.get()), S_OK);
    EXPECT_EQ(databaseConnections(), 0U);
    EXPECT_EQ(rowsetConnections(), 1U);
    EXPECT_EQ(regionValues(), "north");
    ASSERT_EQ(rowset_->raiseChanged(tolvark::cache_status::serverSideClear), S_OK);
    EXPECT_EQ(regionValues(), "(empty)") << "the contained controller's refresh handler ran";

    // Ending a source that is not connected ends nothing of another's.
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    ASSERT_EQ(unadvise(rowset_->unknown()), S_OK);
    EXPECT_EQ(rowsetConnections(), 0U);
    EXPECT_EQ(databaseConnections(), 1U);
    ASSERT_EQ(unadvise(rowset_->unknown()), S_OK);
    EXPECT_EQ(databaseConnections(), 1U);
}

TEST_F(ReportDefSinksTest, ASourceWithoutEitherInterfaceIsRefusedAndCostsNoConnection)
{
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    ASSERT_EQ(advise(rowset_->unknown()), S_OK);
    const ComPtr<sa::IPQXReportObject> plain = StandardEditFixture::textObject(u"NoSource");

    EXPECT_EQ(advise(plain.get()), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(advise(nullptr), E_POINTER);
    EXPECT_EQ(unadvise(nullptr), E_POINTER);
    EXPECT_EQ(databaseConnections(), 1U);
    EXPECT_EQ(rowsetConnections(), 1U);
}

TEST_F(ReportDefSinksTest, AReleasedControllerIsFreedAndItsConnectionsEnd)
{
    ComPtr<IPQXReportDefController2> other =
        testsupport::makeObject<tolvark::CReportDefController2, IPQXReportDefController2>();
    ASSERT_TRUE(other);
    auto& otherCore = *static_cast<tolvark::CReportDefController2*>(other.get());
    ASSERT_EQ(raisedCode([&] { otherCore.AdviseSinks(databaseController_.get()); }), S_OK);
    ASSERT_EQ(raisedCode([&] { otherCore.AdviseSinks(rowset_->unknown()); }), S_OK);
    EXPECT_EQ(databaseConnections(), 1U);
    EXPECT_EQ(rowsetConnections(), 1U);

    // The sources hold only the sinks, never the controller: its last release frees it.
    other.reset();
    EXPECT_EQ(databaseConnections(), 0U);
    EXPECT_EQ(rowsetConnections(), 0U);
    EXPECT_EQ(rowset_->raiseChanged(tolvark::cache_status::serverSideClear), S_OK);
}

TEST_F(ReportDefSinksTest, ATablesNewAliasRenamesItsFieldObjectsThenGoesOnToTheContainedController)
{
    placeInDetails({fieldObject(u"IdField", u"{T.ID}"), fieldObject(u"OtherField", u"{TX.ID}")});
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    forget();

    ASSERT_EQ(callDatabase(u"ModifyTableAlias", {reportedittest::objectValue(table(u"T").get()), ComVariant(u"O")}),
              S_OK);

    EXPECT_EQ(dataSourceOf(u"IdField"), "{O.ID}");
    EXPECT_EQ(dataSourceOf(u"NameField"), "{O.Name}");
    EXPECT_EQ(dataSourceOf(u"OtherField"), "{TX.ID}");
    EXPECT_EQ(objectNames(u"Details"), "Old,NameField,IdField,OtherField") << "text objects stay";
    // The contained controller's handler fetched the formula texts.
    EXPECT_NE(agent_->logText().find("ExecuteRequest:203"), std::string::npos) << agent_->logText();
}

TEST_F(ReportDefSinksTest, OnlyATablesAliasIsWrittenIntoTheLayout)
{
    placeInDetails({fieldObject(u"AmountField", u"{Orders.Amount}"), fieldObject(u"Longer", u"{OrdersX.Amount}"),
                    blobObject(u"Picture", u"{orders.Photo}")});
    forget();

    // A field's alias (kind 4) is only handed on: the contained controller asks nothing for it.
    EXPECT_EQ(core().OnDatabaseAliasChanged(4, 0, nullptr, ComBstr(u"Orders").get(), ComBstr(u"O").get()), S_OK);
    EXPECT_EQ(dataSourceOf(u"AmountField"), "{Orders.Amount}");
    EXPECT_EQ(agent_->logText().find("ExecuteRequest"), std::string::npos) << agent_->logText();

    EXPECT_EQ(core().OnDatabaseAliasChanged(2, 0, nullptr, ComBstr(u"Orders").get(), ComBstr(u"O").get()), S_OK);
    EXPECT_EQ(dataSourceOf(u"AmountField"), "{O.Amount}");
    EXPECT_EQ(dataSourceOf(u"Longer"), "{OrdersX.Amount}");
    EXPECT_EQ(blobSourceOf(u"Picture"), "{O.Photo}");
    EXPECT_NE(agent_->logText().find("ExecuteRequest:203"), std::string::npos) << agent_->logText();
}

TEST_F(ReportDefSinksTest, WithoutAReportTheAliasIsOnlyHandedOn)
{
    ASSERT_EQ(controller_->put_ReportDefinition(nullptr), S_OK);
    forget();
    EXPECT_EQ(core().OnDatabaseAliasChanged(2, 0, nullptr, ComBstr(u"T").get(), ComBstr(u"O").get()), S_OK);
    EXPECT_NE(agent_->logText().find("ExecuteRequest:203"), std::string::npos) << agent_->logText();
}

TEST_F(ReportDefSinksTest, TheRowsetEventsReachTheContainedController)
{
    ASSERT_EQ(advise(rowset_->unknown()), S_OK);
    // Changing with the values cleared by the refresh (no rowset controller on a site) asks nothing.
    ASSERT_EQ(rowset_->raiseChanging(tolvark::cache_status::serverSideClear), S_OK);
    EXPECT_EQ(regionValues(), "north");
    ASSERT_EQ(rowset_->raiseChanged(tolvark::cache_status::serverSideClear + 1), S_OK);
    EXPECT_EQ(regionValues(), "north") << "another kind of event changes nothing";
    ASSERT_EQ(rowset_->raiseChanged(tolvark::cache_status::serverSideClear), S_OK);
    EXPECT_EQ(regionValues(), "(empty)");
}

}  // namespace
}  // namespace reportsinkstest
