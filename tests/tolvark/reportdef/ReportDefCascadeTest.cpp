// What goes with a field that is removed, and a table's removal through the real database
// controller: the charts that show the field (as a condition field, a data field or summarized by
// a data field) each go as an undo unit of their own; a removal other than a table's is passed
// over; a refused step refuses the table's removal with its code and error object; a parameter
// field being removed is not removed again from within; a stored procedure's own parameters go
// with their table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolvark/datadef/FieldOperationsSupport.h"
#include "tests/tolvark/reportdef/ReportDefLayoutSupport.h"
#include "tests/tolvark/reportdef/ReportDefSinksSupport.h"

namespace reportsinkstest {
namespace {

constexpr HRESULT sinkRefusal = static_cast<HRESULT>(0x80040201);
constexpr LONG tableLinkType = 3;

class ReportDefCascadeTest : public SinksFixture {
public:
    // Result fields ID and Name, no group, and a report of the five areas of none.
    void holdPlainReport(std::vector<ComPtr<sa::IPQXField>> parameters = {})
    {
        datadeftest::DefinitionLayout layout;
        layout.resultFields = {own(u"ID"), own(u"Name")};
        layout.parameterFields = std::move(parameters);
        useLayout(layout);
        holdEditReport(0);
    }
    ComPtr<sa::IPQXReportObject> chart(std::u16string_view name, sa::IPQXField* condition, sa::IPQXField* data)
    {
        return reportlayouttest::face<sa::IPQXReportObject>(
            layoutedittest::chartObject(name, sa::areaReportHeader, nullptr, condition, data).get());
    }
    // Four charts in the report header: three show Amount, "Other" does not.
    void placeCharts()
    {
        const auto sumOfAmount = datadeftest::fieldOf(datadeftest::newSummary(own(u"Amount").get()));
        const auto objects = objectsOf(u"ReportHeaderSection");
        for (const auto& placed : {chart(u"ByAmount", own(u"ID").get(), own(u"Amount").get()),
                                   chart(u"OnAmount", own(u"Amount").get(), own(u"ID").get()),
                                   chart(u"SumOfAmount", own(u"ID").get(), sumOfAmount.get()),
                                   chart(u"Other", own(u"ID").get(), own(u"Name").get())}) {
            ASSERT_EQ(objects->Add(placed.get()), S_OK);
        }
        forget();
    }
    static ComPtr<IDispatch> dispatchOf(IUnknown* object)
    {
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(object->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
        return dispatch;
    }
    // Groups on Name and Amount with their areas (nine), a sort on Day, a summary of ID among the
    // result fields, a chart of ID and Amount, field objects of Name and ID, and a report parameter.
    void layOutEverything()
    {
        datadeftest::DefinitionLayout layout;
        layout.resultFields = {own(u"ID"), own(u"Name"),
                               datadeftest::fieldOf(datadeftest::newSummary(own(u"ID").get()))};
        layout.groups = {datadeftest::newGroupOn(own(u"Name").get()), datadeftest::newGroupOn(own(u"Amount").get())};
        layout.sorts = {datadeftest::newSort(own(u"Day").get())};
        layout.parameterFields = {datadeftest::fieldOf(datadeftest::newDiscreteParameter(u"Region"))};
        useLayout(layout);
        ASSERT_EQ(
            objectsOf(u"ReportHeaderSection")->Add(chart(u"ByAmount", own(u"ID").get(), own(u"Amount").get()).get()),
            S_OK);
        placeInDetails({fieldObject(u"IdField", u"{T.ID}")});
        forget();
    }
    void expectNothingOfTheTableLeft()
    {
        EXPECT_EQ(objectNames(u"ReportHeaderSection"), "");
        EXPECT_EQ(objectNames(u"Details"), "Old") << "the text object stays";
        EXPECT_EQ(areaNames(), "ReportHeader,PageHeader,Detail,PageFooter,ReportFooter");
        EXPECT_EQ(groupNames(), "");
        EXPECT_EQ(datadeftest::sortTexts(data_.get()), "");
        EXPECT_EQ(resultFieldNames(), "");
        EXPECT_EQ(parameterNames(), "Region") << "a report parameter shows no field of the table";
    }
    // The ids of the requests sent, in order: "221,115".
    std::string sentIds() const
    {
        std::string ids;
        for (const auto& call : agent_->calls()) {
            if (call.isSend()) {
                ids += (ids.empty() ? "" : ",") + std::to_string(call.id);
            }
        }
        return ids;
    }
    HRESULT removeDependents(sa::IPQXField* field)
    {
        return raisedCode([&] { core().RemoveFieldDependents(field); });
    }
    std::string parameterNames() const
    {
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(data_->get_ParameterFields(fields.put()), S_OK);
        return reportedittest::namesIn<sa::IPQXFields, sa::IPQXField>(fields.get());
    }
    // A stored procedure's table P (field Total) with two parameters of its own (type 1).
    ComPtr<sa::IPQXTable> procedureTable()
    {
        const ComPtr<sa::IPQXDatabase> scratch = datadeftest::newDatabase(u"P", {{u"Total", datadeftest::wholeNumber}});
        ComPtr<sa::IPQXTables> tables;
        ComPtr<sa::IPQXTable> made;
        EXPECT_EQ(scratch->get_Tables(tables.put()), S_OK);
        EXPECT_EQ(tables->get_Item(0, made.put()), S_OK);
        const auto setup = reportlayouttest::face<platform::reportserver::ITableSetup>(made.get());
        if (setup) {
            setup->setParameterized(true);
        }
        const auto parameterTable = reportlayouttest::face<sa::IPQXParameterTable>(made.get());
        ComPtr<sa::IPQXFields> parameters;
        EXPECT_EQ(parameterTable->get_ParameterFields(parameters.put()), S_OK);
        for (const std::u16string_view name : {u"@From", u"@To"}) {
            const ComPtr<sa::IPQXParameterField> parameter = datadeftest::newDiscreteParameter(name);
            parameter->put_ParameterType(1);
            EXPECT_EQ(parameters->Add(datadeftest::fieldOf(parameter).get()), S_OK);
        }
        return made;
    }
};

TEST_F(ReportDefCascadeTest, TheChartsThatShowTheFieldGoEachAsAnUndoUnitOfItsOwn)
{
    holdPlainReport();
    placeCharts();

    ASSERT_EQ(removeDependents(own(u"Amount").get()), S_OK);

    EXPECT_EQ(objectNames(u"ReportHeaderSection"), "Other");
    EXPECT_EQ(undoable(), 3U);
    EXPECT_EQ(resultFieldNames(), "ID,Name") << "Amount was no result field";
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(undo(), S_OK);
    }
    EXPECT_EQ(objectNames(u"ReportHeaderSection"), "ByAmount,OnAmount,SumOfAmount,Other");

    // Without a report there is no chart to look at.
    ASSERT_EQ(controller_->put_ReportDefinition(nullptr), S_OK);
    forget();
    EXPECT_EQ(removeDependents(own(u"Amount").get()), S_OK);
    EXPECT_TRUE(actionRequests().empty());
    EXPECT_EQ(removeDependents(nullptr), E_POINTER);
}

TEST_F(ReportDefCascadeTest, ARemovalOtherThanATablesIsPassedOver)
{
    holdPlainReport();
    placeCharts();
    LONG code = -1;
    VARIANT info;
    info.vt = VT_I4;
    info.lVal = 5;

    EXPECT_EQ(core().OnDatabaseRemoving(tableLinkType, 0, dispatchOf(table(u"T").get()).get(), &code, &info), S_OK);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(info.vt, VT_EMPTY);
    EXPECT_EQ(objectNames(u"ReportHeaderSection"), "ByAmount,OnAmount,SumOfAmount,Other");
    EXPECT_EQ(resultFieldNames(), "ID,Name");
    EXPECT_TRUE(agent_->calls().empty()) << agent_->logText();
}

TEST_F(ReportDefCascadeTest, ARefusedStepRefusesTheTablesRemovalWithItsCodeAndErrorObject)
{
    holdPlainReport();
    placeCharts();
    reportSink_->vetoOn(reportedittest::reportevent::removing, sinkRefusal,
                        datadeftest::clientError(sinkRefusal, u"refused by sink").get());
    LONG code = 0;
    VARIANT info;
    VariantInit(&info);

    EXPECT_EQ(core().OnDatabaseRemoving(2, 0, dispatchOf(table(u"T").get()).get(), &code, &info), S_OK);

    EXPECT_EQ(code, sinkRefusal);
    ASSERT_EQ(info.vt, VT_UNKNOWN);
    ComPtr<IErrorInfo> error;
    ASSERT_EQ(info.punkVal->QueryInterface(IID_IErrorInfo, error.putVoid()), S_OK);
    VariantClear(&info);
    const ComPtr<IPQXResultInfo> result = sa_error::test::resultOf(error.get());
    ASSERT_TRUE(result);
    ComPtr<IPQXResultInfo> innermost = result;
    while (ComPtr<IPQXResultInfo> inner = sa_error::test::innerOf(*innermost)) {
        innermost = inner;
    }
    EXPECT_EQ(sa_error::test::textOf(&IPQXResultInfo::get_Description, *innermost), u"refused by sink");
    EXPECT_EQ(objectNames(u"ReportHeaderSection"), "ByAmount,OnAmount,SumOfAmount,Other");
    EXPECT_EQ(resultFieldNames(), "ID,Name") << "not handed on to the contained controller";

    // Through the database controller: the table stays.
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    EXPECT_EQ(callDatabase(u"RemoveTable", {ComVariant(u"T")}), sinkRefusal);
    EXPECT_TRUE(table(u"T"));
}

TEST_F(ReportDefCascadeTest, AParameterFieldBeingRemovedIsNotRemovedAgainFromWithin)
{
    const auto region = datadeftest::fieldOf(datadeftest::newDiscreteParameter(u"Region", {ComVariant(u"north")}));
    holdPlainReport({region});
    forget();

    // Its remover calls this for the field it is removing: the field itself is left to it.
    EXPECT_EQ(
        removeDependents(core().dataDefController().GetParameterField(0).as<sa::IPQXField>(sa::IPQXField::iid).get()),
        S_OK);
    EXPECT_EQ(parameterNames(), "Region");
    EXPECT_TRUE(actionRequests().empty());

    // The removal itself ends, and takes the field.
    EXPECT_EQ(core().RemoveParameterField(ComVariant(LONG{0}).get()), S_OK);
    EXPECT_EQ(parameterNames(), "");
}

TEST_F(ReportDefCascadeTest, AnEqualParameterFieldOfTheDefinitionIsRemoved)
{
    holdPlainReport({datadeftest::fieldOf(datadeftest::newDiscreteParameter(u"Region")),
                     datadeftest::fieldOf(datadeftest::newDiscreteParameter(u"Code"))});
    forget();

    // A copy stands for the definition's own field (a table's parameter, say).
    EXPECT_EQ(removeDependents(datadeftest::fieldOf(datadeftest::newDiscreteParameter(u"Region")).get()), S_OK);

    EXPECT_EQ(parameterNames(), "Code");
    EXPECT_EQ(undoable(), 1U);
}

TEST_F(ReportDefCascadeTest, AStoredProceduresOwnParametersGoWithItsTable)
{
    holdPlainReport();
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    ASSERT_EQ(callDatabase(u"AddTable", {reportedittest::objectValue(procedureTable().get())}), S_OK);
    EXPECT_EQ(parameterNames(), "@From,@To") << "the added table brought them";

    EXPECT_EQ(callDatabase(u"RemoveTable", {ComVariant(u"P")}), S_OK);

    EXPECT_FALSE(table(u"P"));
    EXPECT_EQ(parameterNames(), "");
    EXPECT_EQ(resultFieldNames(), "ID,Name");
}

TEST_F(ReportDefCascadeTest, ATablesRemovalTakesEverythingThatShowsItsFieldsFirst)
{
    layOutEverything();
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    forget();

    ASSERT_EQ(callDatabase(u"RemoveTable", {ComVariant(u"T")}), S_OK);

    EXPECT_FALSE(table(u"T"));
    expectNothingOfTheTableLeft();
    // Field by field in the table's order, each a change of its own on the server, the table last:
    // ID's chart, its summary and the field with its object; Name's group with its areas and the
    // field with its object; Amount's group; Day's sort.
    EXPECT_EQ(sentIds(), "221,115,270,265,270,265,123,110");
}

TEST_F(ReportDefCascadeTest, AChartThatWentWithItsGroupsAreasIsNotLookedForAgain)
{
    layOutEverything();
    // A chart of Day in Name's group header goes with the group's areas before Day's turn comes;
    // one of Day in the report header is Day's own.
    ASSERT_EQ(objectsOf(u"GroupHeader1Section")->Add(chart(u"InGroup", own(u"Day").get(), own(u"Day").get()).get()),
              S_OK);
    ASSERT_EQ(objectsOf(u"ReportHeaderSection")->Add(chart(u"ByDay", own(u"Day").get(), own(u"Day").get()).get()),
              S_OK);
    ASSERT_EQ(advise(databaseController_.get()), S_OK);
    forget();

    ASSERT_EQ(callDatabase(u"RemoveTable", {ComVariant(u"T")}), S_OK);

    expectNothingOfTheTableLeft();
    // The group's removal takes its areas' objects first (the second 221), then the areas.
    EXPECT_EQ(sentIds(), "221,115,270,221,265,270,265,221,123,110");
}

TEST_F(ReportDefCascadeTest, EachRemovalOfTheCascadeIsAnUndoUnitOfItsOwn)
{
    layOutEverything();
    LONG code = -1;
    VARIANT info;
    VariantInit(&info);

    EXPECT_EQ(core().OnDatabaseRemoving(2, 0, dispatchOf(table(u"T").get()).get(), &code, &info), S_OK);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(info.vt, VT_EMPTY);
    expectNothingOfTheTableLeft();
    EXPECT_EQ(undoable(), 7U);
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(datadeftest::sortTexts(data_.get()), "S:Day") << "the last unit, the sort, came back alone";
    EXPECT_EQ(groupNames(), "");
}

}  // namespace
}  // namespace reportsinkstest
