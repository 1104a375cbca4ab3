// The report source bringing the report's state in line through the library's own data-definition
// controller (not a fake), made by CLSID from the library's class table: a changed selection
// formula becomes one undoable filter change with one request 126, the same formula again changes
// nothing, and undo puts the old filter back; the state's parameter values (with the library's own
// database controller holding a database) become changes of current values, one request 268 and
// one unit each, for the main report's parameter and for a subreport's alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tests/tolvark/reportsource/ReportSourceTestSupport.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/ReportStateInfo.h"
#include "tolvark/valueobjects/RequestContext.h"

namespace {

using namespace reportsourcetest;

constexpr LONG recordFilterText = 126;
constexpr LONG getPageRequest = 128;
constexpr LONG currentValuesRequest = 268;

class ReportSourceDataDefTest : public ReportSourceTest {
protected:
    void SetUp() override
    {
        ReportSourceTest::SetUp();
        modelClasses_.emplace();
        for (const CLSID& clsid : {CLSID_FilterItems, CLSID_FilterTextRequest, CLSID_Database, CLSID_Tables,
                                   CLSID_Table, CLSID_TableLinks, CLSID_DatabaseField, CLSID_Strings}) {
            ASSERT_TRUE(modelClasses_->addFrom(REPORTSERVER_LIBRARY, clsid));
        }
        dataDef_ = make<IPQXDataDefController>(CLSID_DataDefController);
        ASSERT_TRUE(dataDef_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(dataDef_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(dataDef_->put_UndoManager(manager_.get()), S_OK);
        ASSERT_EQ(dataDef_->put_DataDefinition(definitionWithFilter(u"{Truck.Plate} = 'B 1'").get()), S_OK);
        ASSERT_EQ(internal_->put_DataDefController(dataDef_.get()), S_OK);
        agent_->respond(getPageRequest, bytesReply("page"));
        state_ = make<IPQXReportStateInfo>(tolvark::CReportStateInfo::clsid);
    }
    void TearDown() override
    {
        // The units hold the controller, which holds the manager.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        manager_ = nullptr;
        dataDef_ = nullptr;
        database_ = nullptr;
        state_ = nullptr;
        ReportSourceTest::TearDown();
        modelClasses_.reset();
    }

    // GetPage of page 1 with the fixture's state.
    HRESULT getPage()
    {
        auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
        EXPECT_EQ(context->put_ReportStateInfo(state_.get()), S_OK);
        auto page = make<IPQXPageRequestContext>(tolvark::QXPageRequestContext::clsid);
        EXPECT_EQ(page->put_RequestContext(context.get()), S_OK);
        EXPECT_EQ(page->put_PageNumber(1), S_OK);
        ComVariant bytes;
        return source_->GetPage(page.get(), bytes.receive());
    }

    // The record filter's text in the controller's definition.
    std::string filterText() const
    {
        ComPtr<sa::IPQXDataDefinition> definition;
        EXPECT_EQ(dataDef_->get_DataDefinition(definition.put()), S_OK);
        ComPtr<sa::IPQXFilter> filter;
        EXPECT_EQ(definition->get_RecordFilter(filter.put()), S_OK);
        ComBstr text;
        EXPECT_EQ(filter->get_FormulaText(text.receive()), S_OK);
        return text.toUtf8();
    }
    // The texts the record-filter requests carried, in order.
    std::vector<std::string> sentFilterTexts() const
    {
        std::vector<std::string> texts;
        for (const AgentCall& sent : agent_->calls()) {
            if (sent.isSend() && sent.id == recordFilterText) {
                const auto* text = sent.argument("FilterText");
                texts.push_back(text != nullptr ? text->describe() : "(none)");
            }
        }
        return texts;
    }
    std::size_t undoable() const
    {
        ComPtr<IEnumOleUndoUnits> units;
        EXPECT_EQ(manager_->EnumUndoable(units.put()), S_OK);
        std::size_t count = 0;
        ComPtr<IOleUndoUnit> unit;
        ULONG fetched = 0;
        while (units && units->Next(1, unit.put(), &fetched) == S_OK && fetched == 1) {
            ++count;
        }
        return count;
    }

    // The library's database controller with a one-table database: the report source then sets
    // parameter values through the data-definition controller.
    void withDatabaseController()
    {
        database_ = make<IPQXDatabaseController>(CLSID_DatabaseController);
        ASSERT_TRUE(database_);
        ASSERT_EQ(database_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(database_->put_UndoManager(manager_.get()), S_OK);
        ASSERT_EQ(
            database_->put_Database(databasemodel::newDatabase({databasemodel::newTable(u"Truck", {{u"ID"}})}).get()),
            S_OK);
        ASSERT_EQ(internal_->put_DatabaseController(database_.get()), S_OK);
    }
    // The controller's definition gets a main-report parameter P of whole numbers with value 1.
    void withMainParameter()
    {
        ComPtr<sa::IPQXDataDefinition> definition;
        ASSERT_EQ(dataDef_->get_DataDefinition(definition.put()), S_OK);
        const ComPtr<sa::IPQXParameterField> parameter = parameterField(u"", u"P", {1});
        ASSERT_EQ(parameter->put_ValueKind(databasemodel::wholeNumber), S_OK);
        ASSERT_EQ(parameter->put_ValueRangeKind(1), S_OK);  // discrete values
        ComPtr<sa::IPQXFields> parameters;
        ASSERT_EQ(definition->get_ParameterFields(parameters.put()), S_OK);
        LONG at = -1;
        ASSERT_EQ(parameters->Insert(parameter.get(), -1, &at), S_OK);
    }
    std::string mainParameterText() const
    {
        ComPtr<sa::IPQXDataDefinition> definition;
        EXPECT_EQ(dataDef_->get_DataDefinition(definition.put()), S_OK);
        ComPtr<sa::IPQXFields> parameters;
        EXPECT_EQ(definition->get_ParameterFields(parameters.put()), S_OK);
        ComPtr<sa::IPQXField> field;
        EXPECT_EQ(parameters->get_Item(0, field.put()), S_OK);
        return textOf(field.get());
    }
    // The parameters the current-values requests carried, in order.
    std::vector<std::string> sentParameters() const
    {
        std::vector<std::string> elements;
        for (const AgentCall& sent : agent_->calls()) {
            if (sent.isSend() && sent.id == currentValuesRequest) {
                const auto* element = sent.argument("Element");
                elements.push_back(element != nullptr ? element->describe() : "(none)");
            }
        }
        return elements;
    }

    std::optional<testsupport::ServedClasses> modelClasses_;
    ComPtr<IPQXDataDefController> dataDef_;
    ComPtr<IPQXDatabaseController> database_;
    ComPtr<IOleUndoManager> manager_;
    ComPtr<IPQXReportStateInfo> state_;
};

TEST_F(ReportSourceDataDefTest, AChangedSelectionFormulaIsOneFilterChangeAndOneUnit)
{
    ASSERT_EQ(state_->put_SelectionFormula(ComBstr(u"{Truck.Weight} > 1000").get()), S_OK);
    ASSERT_EQ(getPage(), S_OK);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{recordFilterText, getPageRequest}))
        << "the filter reaches the server before the page is asked for";
    EXPECT_EQ(sentFilterTexts(), (std::vector<std::string>{"{Truck.Weight} > 1000"}));
    EXPECT_EQ(filterText(), "{Truck.Weight} > 1000");
    EXPECT_EQ(undoable(), 1u);

    // The formula the server now has is no change.
    agent_->clearLog();
    ASSERT_EQ(getPage(), S_OK);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{getPageRequest}));
    EXPECT_EQ(undoable(), 1u);
}

TEST_F(ReportSourceDataDefTest, UndoingTheFormulasUnitPutsTheOldFilterBack)
{
    ASSERT_EQ(state_->put_SelectionFormula(ComBstr(u"{Truck.Weight} > 1000").get()), S_OK);
    ASSERT_EQ(getPage(), S_OK);
    agent_->clearLog();

    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(filterText(), "{Truck.Plate} = 'B 1'");
    EXPECT_EQ(sentFilterTexts(), (std::vector<std::string>{"{Truck.Plate} = 'B 1'"}))
        << "the undo tells the server the text before the change";
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(ReportSourceDataDefTest, AFormulaTheControllerRefusesSendsNoPage)
{
    agent_->respond(recordFilterText, FakeRemoteAgent::makeResult(E_ACCESSDENIED, nullptr, u"no filter for you"));
    ASSERT_EQ(state_->put_SelectionFormula(ComBstr(u"{Truck.Weight} > 1000").get()), S_OK);
    EXPECT_EQ(getPage(), E_ACCESSDENIED);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{recordFilterText})) << "no page after a refused state";
    EXPECT_EQ(filterText(), "{Truck.Plate} = 'B 1'") << "the refused change is taken back";
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(ReportSourceDataDefTest, TheStatesParameterValuesAreChangesOfCurrentValues)
{
    withDatabaseController();
    withMainParameter();
    ASSERT_EQ(state_->put_ParameterFields(
                  fieldsOf({parameterField(u"", u"P", {5}), parameterField(u"Sub", u"S", {7})}).get()),
              S_OK);
    ASSERT_EQ(getPage(), S_OK);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{currentValuesRequest, currentValuesRequest, getPageRequest}));
    EXPECT_EQ(sentParameters(), (std::vector<std::string>{"P = 5", "Sub!S = 7"}));
    EXPECT_EQ(mainParameterText(), "P = 5");
    EXPECT_EQ(undoable(), 2u);

    // Undone one by one: the subreport's change first (nothing of it is held here), then P's.
    agent_->clearLog();
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(sentParameters(), (std::vector<std::string>{"", "P = 1"}))
        << "the subreport was not cached: its undo carries no values of its own";
    EXPECT_EQ(mainParameterText(), "P = 1");
    EXPECT_EQ(undoable(), 0u);
}

}  // namespace
