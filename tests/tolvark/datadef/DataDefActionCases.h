// The table of the data-definition actions and the fixture it runs on. Each row makes one action,
// targeted, on the controller of a fixture whose local definition is actionDefinition(), and says
// what running it through the agent and undoing it must give: the item kind every event carries,
// the do and undo requests as the fake agent recorded them, the events in order with their indexes
// and the definition after the change. DataDefActionTest.cpp runs every row forward, back and
// forward again.
//
// actionDefinition(), as definitionText shows its collections:
//   R[ID,Name] G[G:ID,G:Name] S[S:ID,S:Amount] P[P1,P2] F[F1,F2]
// and both filters holding three items: ID equal to 1, the operator AND, Amount equal to 2.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tolvark/action_datadef_addremove.h"
#include "tolvark/action_datadef_filter.h"
#include "tolvark/action_datadef_modify.h"
#include "tolvark/action_datadef_move.h"
#include "tolvark/datadefcontroller.h"

namespace datadeftest {

// The field-range operation that compares for equality.
inline constexpr LONG equalOperation = 1;

class DataDefActionTest : public DataDefFixture {
public:
    // For the rows, which make their actions from outside the fixture.
    using DataDefFixture::forget;
    using DataDefFixture::local;

    tolvark::CDataDefController& ctl() { return *static_cast<tolvark::CDataDefController*>(controller_.get()); }

    // Runs the action as the controller runs a client's change: the failure's code, S_OK else.
    HRESULT submit(IUnknown* action, bool clientOnly = false)
    {
        try {
            ctl().SubmitAction(action, clientOnly);
            return S_OK;
        } catch (const _com_error& error) {
            return error.Error();
        }
    }

    ComPtr<sa::IPQXField> field(std::u16string_view name) const { return own(name); }
    ComPtr<sa::IPQXGroup> groupOn(std::u16string_view name) const { return newGroup(own(name).get()); }
    ComPtr<sa::IPQXSort> sortOn(std::u16string_view name) const { return newSort(own(name).get()); }
    // A filter item comparing the database's field of that name with value for equality.
    ComPtr<sa::IPQXFilterItem> equalTo(std::u16string_view name, std::int32_t value) const
    {
        return newRangeItem(own(name).get(), equalOperation, {ComVariant(value)});
    }

    ComPtr<sa::IPQXDataDefinition> actionDefinition() const
    {
        DefinitionLayout layout;
        layout.resultFields = {own(u"ID"), own(u"Name")};
        layout.groups = {groupOn(u"ID"), groupOn(u"Name")};
        layout.sorts = {sortOn(u"ID"), sortOn(u"Amount")};
        layout.parameterFields = {as<sa::IPQXField>(newParameter(u"P1").get()),
                                  as<sa::IPQXField>(newParameter(u"P2").get())};
        layout.formulaFields = {as<sa::IPQXField>(newFormula(u"F1", u"1").get()),
                                as<sa::IPQXField>(newFormula(u"F2", u"2").get())};
        layout.recordFilterItems = {equalTo(u"ID", 1), newOperator(u"AND"), equalTo(u"Amount", 2)};
        layout.groupFilterItems = {equalTo(u"ID", 1), newOperator(u"AND"), equalTo(u"Amount", 2)};
        return newDefinition(layout);
    }

    // The requests the agent sent since the log was last cleared, one line each:
    // "114 AddElementRequest Element=<text> Index=2" (the id setter left out, each other setter in
    // the order it was called, objects as their own one-line text).
    Texts requestLines() const
    {
        Texts lines;
        for (const AgentCall& call : agent_->calls()) {
            if (call.operation != AgentOperation::ForwardRequest && call.operation != AgentOperation::ReverseRequest) {
                continue;
            }
            std::string line = std::to_string(call.id) + " " + call.requestClass;
            for (const platform::reportserver::NamedValue& argument : call.arguments) {
                if (argument.name != "RequestCommandId") {
                    line += " " + argument.name + "=" + argument.value.describe();
                }
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }
};

// An action of the table, made and targeted on the fixture's controller, as the unit it submits.
template <typename Action>
ComPtr<IUnknown> unitOf(const ComPtr<Action>& action)
{
    return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
}

struct ActionCase {
    const char* name;
    LONG kind;  // the first argument of every event
    std::function<ComPtr<IUnknown>(DataDefActionTest&)> make;
    std::string doRequest;  // as requestLines gives it
    std::string undoRequest;
    std::string doEvents;  // as heardText gives them
    std::string undoEvents;
    // The segment of definitionText that the change alters, as it reads afterwards ("R[ID,Name,Amount]");
    // the rest of the definition stays as it was.
    std::string after;
    // The events of a redo; empty when they are doEvents. An append is redone at the index it took.
    std::string redoEvents = {};
};

// A filter item comparing T's field with a number (as DataDefActionTest::equalTo makes it), worded as
// the model words it.
inline std::string itemWords(std::u16string_view field, std::int32_t value)
{
    return objectText(newRangeItem(newDatabaseField(field).get(), equalOperation, {ComVariant(value)}).get());
}

inline std::vector<ActionCase> actionCases()
{
    constexpr LCID lcid = 1024;
    using namespace tolvark;
    // Both filters of actionDefinition().
    const std::string filterWords = itemWords(u"ID", 1) + " AND " + itemWords(u"Amount", 2);
    return {
        // ---- add and remove ----
        {"add result field", kind::resultField,
         [](DataDefActionTest& test) {
             const auto action = newAddResultFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, test.field(u"Amount").get()), S_OK);
             return unitOf(action);
         },
         "114 AddElementRequest Element=T.Amount (value kind 7) Index=2",
         "115 RemoveElementRequest Element=T.Amount (value kind 7) Index=2", "Adding(1,-1,Amount) Added(1,2,Amount)",
         "Removing(1,2,Amount) Removed(1,2,Amount)", "R[ID,Name,Amount]", "Adding(1,2,Amount) Added(1,2,Amount)"},
        {"remove result field", kind::resultField,
         [](DataDefActionTest& test) {
             const auto action = newRemoveResultFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetRemoveTarget(0), S_OK);
             return unitOf(action);
         },
         "115 RemoveElementRequest Element=T.ID (value kind 7) Index=0",
         "114 AddElementRequest Element=T.ID (value kind 7) Index=0", "Removing(1,0,ID) Removed(1,0,ID)",
         "Adding(1,0,ID) Added(1,0,ID)", "R[Name]"},
        {"add group", kind::group,
         [](DataDefActionTest& test) {
             const auto action = newAddGroupAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(1, test.groupOn(u"Amount").get()), S_OK);
             return unitOf(action);
         },
         "118 AddElementRequest Element=group on Amount Index=1",
         "119 RemoveElementRequest Element=group on Amount Index=1", "Adding(2,1,G:Amount) Added(2,1,G:Amount)",
         "Removing(2,1,G:Amount) Removed(2,1,G:Amount)", "G[G:ID,G:Amount,G:Name]"},
        {"remove group", kind::group,
         [](DataDefActionTest& test) {
             const auto action = newRemoveGroupAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetRemoveTarget(1), S_OK);
             return unitOf(action);
         },
         "119 RemoveElementRequest Element=group on Name Index=1",
         "118 AddElementRequest Element=group on Name Index=1", "Removing(2,1,G:Name) Removed(2,1,G:Name)",
         "Adding(2,1,G:Name) Added(2,1,G:Name)", "G[G:ID]"},
        {"add sort", kind::sort,
         [](DataDefActionTest& test) {
             const auto action = newAddSortAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, test.sortOn(u"Name").get()), S_OK);
             return unitOf(action);
         },
         "122 AddElementRequest Element=Name ascending Index=2",
         "123 RemoveElementRequest Element=Name ascending Index=2", "Adding(3,-1,S:Name) Added(3,2,S:Name)",
         "Removing(3,2,S:Name) Removed(3,2,S:Name)", "S[S:ID,S:Amount,S:Name]", "Adding(3,2,S:Name) Added(3,2,S:Name)"},
        {"remove sort", kind::sort,
         [](DataDefActionTest& test) {
             const auto action = newRemoveSortAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetRemoveTarget(0), S_OK);
             return unitOf(action);
         },
         "123 RemoveElementRequest Element=ID ascending Index=0", "122 AddElementRequest Element=ID ascending Index=0",
         "Removing(3,0,S:ID) Removed(3,0,S:ID)", "Adding(3,0,S:ID) Added(3,0,S:ID)", "S[S:Amount]"},
        {"add parameter field", kind::parameterField,
         [](DataDefActionTest& test) {
             const auto action = newAddParameterFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, newParameter(u"P3").get()), S_OK);
             return unitOf(action);
         },
         "139 AddElementRequest Element=P3 = none Index=2", "140 RemoveElementRequest Element=P3 = none Index=2",
         "Adding(6,-1,P3) Added(6,2,P3)", "Removing(6,2,P3) Removed(6,2,P3)", "P[P1,P2,P3]",
         "Adding(6,2,P3) Added(6,2,P3)"},
        {"remove parameter field", kind::parameterField,
         [](DataDefActionTest& test) {
             const auto action = newRemoveParameterFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetRemoveTarget(0), S_OK);
             return unitOf(action);
         },
         "140 RemoveElementRequest Element=P1 = none Index=0", "139 AddElementRequest Element=P1 = none Index=0",
         "Removing(6,0,P1) Removed(6,0,P1)", "Adding(6,0,P1) Added(6,0,P1)", "P[P2]"},
        {"add formula field", kind::formulaField,
         [](DataDefActionTest& test) {
             const auto action = newAddFormulaFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(0, newFormula(u"F3", u"3").get()), S_OK);
             return unitOf(action);
         },
         "142 AddElementRequest Element=F3 = 3 Index=0", "143 RemoveElementRequest Element=F3 = 3 Index=0",
         "Adding(7,0,F3) Added(7,0,F3)", "Removing(7,0,F3) Removed(7,0,F3)", "F[F3,F1,F2]"},
        {"remove formula field", kind::formulaField,
         [](DataDefActionTest& test) {
             const auto action = newRemoveFormulaFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetRemoveTarget(1), S_OK);
             return unitOf(action);
         },
         "143 RemoveElementRequest Element=F2 = 2 Index=1", "142 AddElementRequest Element=F2 = 2 Index=1",
         "Removing(7,1,F2) Removed(7,1,F2)", "Adding(7,1,F2) Added(7,1,F2)", "F[F1]"},

        // ---- move: one id both ways, From and To exchanged back ----
        {"move result field", kind::resultField,
         [](DataDefActionTest& test) {
             const auto action = newMoveResultFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetMoveTarget(0, 1), S_OK);
             return unitOf(action);
         },
         "116 MoveElementRequest Element=T.ID (value kind 7) FromIndex=0 ToIndex=1",
         "116 MoveElementRequest Element=T.ID (value kind 7) FromIndex=1 ToIndex=0", "Moving(1,0,1,ID) Moved(1,0,1,ID)",
         "Moving(1,1,0,ID) Moved(1,1,0,ID)", "R[Name,ID]"},
        {"move group", kind::group,
         [](DataDefActionTest& test) {
             const auto action = newMoveGroupAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetMoveTarget(0, 1), S_OK);
             return unitOf(action);
         },
         "120 MoveElementRequest Element=group on ID FromIndex=0 ToIndex=1",
         "120 MoveElementRequest Element=group on ID FromIndex=1 ToIndex=0", "Moving(2,0,1,G:ID) Moved(2,0,1,G:ID)",
         "Moving(2,1,0,G:ID) Moved(2,1,0,G:ID)", "G[G:Name,G:ID]"},
        {"move sort", kind::sort,
         [](DataDefActionTest& test) {
             const auto action = newMoveSortAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetMoveTarget(1, 0), S_OK);
             return unitOf(action);
         },
         "124 MoveElementRequest Element=Amount ascending FromIndex=1 ToIndex=0",
         "124 MoveElementRequest Element=Amount ascending FromIndex=0 ToIndex=1",
         "Moving(3,1,0,S:Amount) Moved(3,1,0,S:Amount)", "Moving(3,0,1,S:Amount) Moved(3,0,1,S:Amount)",
         "S[S:Amount,S:ID]"},

        // ---- modify: one id both ways, the content of the direction carried ----
        {"modify result field", kind::resultField,
         [](DataDefActionTest& test) {
             const auto action = newModifyResultFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(1, test.field(u"Amount").get()), S_OK);
             return unitOf(action);
         },
         "117 ReplaceFieldRequest NewField=T.Amount (value kind 7) ReplacedField=T.Name (value kind 11)",
         "117 ReplaceFieldRequest NewField=T.Name (value kind 11) ReplacedField=T.Amount (value kind 7)",
         "Changing(1,1,Name) Changed(1,1,Amount)", "Changing(1,1,Amount) Changed(1,1,Name)", "R[ID,Amount]"},
        {"modify group", kind::group,
         [](DataDefActionTest& test) {
             const auto action = newModifyGroupAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(0, test.groupOn(u"Amount").get()), S_OK);
             return unitOf(action);
         },
         "121 ElementRequest Element=group on Amount", "121 ElementRequest Element=group on ID",
         "Changing(2,0,G:ID) Changed(2,0,G:Amount)", "Changing(2,0,G:Amount) Changed(2,0,G:ID)", "G[G:Amount,G:Name]"},
        {"modify sort", kind::sort,
         [](DataDefActionTest& test) {
             const auto action = newModifySortAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(1, test.sortOn(u"Name").get()), S_OK);
             return unitOf(action);
         },
         "125 ElementRequest Element=Name ascending", "125 ElementRequest Element=Amount ascending",
         "Changing(3,1,S:Amount) Changed(3,1,S:Name)", "Changing(3,1,S:Name) Changed(3,1,S:Amount)", "S[S:ID,S:Name]"},
        {"modify parameter field", kind::parameterField,
         [](DataDefActionTest& test) {
             const auto action = newModifyParameterFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(0, newParameter(u"P9").get()), S_OK);
             return unitOf(action);
         },
         "141 ElementRequest Element=P9 = none", "141 ElementRequest Element=P1 = none",
         "Changing(6,0,P1) Changed(6,0,P9)", "Changing(6,0,P9) Changed(6,0,P1)", "P[P9,P2]"},
        {"modify parameter field current values", kind::currentValues,
         [](DataDefActionTest& test) {
             const auto action = newModifyParameterFieldCurrentValuesAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(1, newParameter(u"P2", text, {ComVariant(u"x")}).get()), S_OK);
             return unitOf(action);
         },
         "268 ElementRequest Element=P2 = x", "268 ElementRequest Element=P2 = none",
         "Changing(8,1,P2) Changed(8,1,P2)", "Changing(8,1,P2) Changed(8,1,P2)", "P[P1,P2]"},
        {"modify formula field", kind::formulaField,
         [](DataDefActionTest& test) {
             const auto action = newModifyFormulaFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(1, newFormula(u"F9", u"9").get()), S_OK);
             return unitOf(action);
         },
         "144 ElementRequest Element=F9 = 9", "144 ElementRequest Element=F2 = 2", "Changing(7,1,F2) Changed(7,1,F9)",
         "Changing(7,1,F9) Changed(7,1,F2)", "F[F1,F9]"},

        // ---- filters: the whole filter text after the change on do, the text before on undo; the
        // record filter (kind 1) carries item kind 4 and id 126, the group filter (kind 0) 5 and 127.
        // The items are written as the model words them (itemWords); each change puts in an item
        // of another field, so that the texts differ however an item is worded. ----
        {"modify filter", kind::recordFilter,
         [](DataDefActionTest& test) {
             const auto action = newModifyFilterAction(test.ctl(), lcid);
             EXPECT_EQ(action->InitForFilter(filter_kind::record, filterOf(test.local().get(), 1).get()), S_OK);
             EXPECT_EQ(action->SetModifyTarget(0, newFilter({test.equalTo(u"Name", 3)}).get()), S_OK);
             return unitOf(action);
         },
         "126 FilterTextRequest Flag=False FilterText=" + itemWords(u"Name", 3),
         "126 FilterTextRequest Flag=False FilterText=" + filterWords,
         "Changing(4,0,F:" + filterWords + ") Changed(4,0,F:" + itemWords(u"Name", 3) + ")",
         "Changing(4,0,F:" + itemWords(u"Name", 3) + ") Changed(4,0,F:" + filterWords + ")",
         "RF[" + itemWords(u"Name", 3) + "]"},
        {"modify field range item", kind::groupFilter,
         [](DataDefActionTest& test) {
             const auto action = newModifyFieldRangeItemAction(test.ctl(), lcid);
             EXPECT_EQ(action->InitForFilter(filter_kind::group, filterOf(test.local().get(), 0).get()), S_OK);
             EXPECT_EQ(action->SetModifyTarget(2, test.equalTo(u"Name", 9).get()), S_OK);
             return unitOf(action);
         },
         "127 FilterTextRequest Flag=False FilterText=" + itemWords(u"ID", 1) + " AND " + itemWords(u"Name", 9),
         "127 FilterTextRequest Flag=False FilterText=" + filterWords,
         "Changing(5,2," + itemWords(u"Amount", 2) + ") Changed(5,2," + itemWords(u"Name", 9) + ")",
         "Changing(5,2," + itemWords(u"Name", 9) + ") Changed(5,2," + itemWords(u"Amount", 2) + ")",
         "GF[" + itemWords(u"ID", 1) + " AND " + itemWords(u"Name", 9) + "]"},
        {"move field range item", kind::recordFilter,
         [](DataDefActionTest& test) {
             const auto action = newMoveFieldRangeItemAction(test.ctl(), lcid);
             EXPECT_EQ(action->InitForFilter(filter_kind::record, filterOf(test.local().get(), 1).get()), S_OK);
             EXPECT_EQ(action->SetMoveTarget(2, 0), S_OK);
             return unitOf(action);
         },
         "126 FilterTextRequest Flag=False FilterText=" + itemWords(u"Amount", 2) + " " + itemWords(u"ID", 1) + " AND",
         "126 FilterTextRequest Flag=False FilterText=" + filterWords,
         "Moving(4,2,0," + itemWords(u"Amount", 2) + ") Moved(4,2,0," + itemWords(u"Amount", 2) + ")",
         "Moving(4,0,2," + itemWords(u"Amount", 2) + ") Moved(4,0,2," + itemWords(u"Amount", 2) + ")",
         "RF[" + itemWords(u"Amount", 2) + " " + itemWords(u"ID", 1) + " AND]"},
        {"add field range item", kind::groupFilter,
         [](DataDefActionTest& test) {
             const auto action = newAddFieldRangeItemAction(test.ctl(), lcid);
             EXPECT_EQ(action->InitForFilterItem(filter_kind::group, filterOf(test.local().get(), 0).get()), S_OK);
             EXPECT_EQ(action->SetAddTarget(-1, newOperator(u"OR").get()), S_OK);
             return unitOf(action);
         },
         "127 FilterTextRequest Flag=False FilterText=" + filterWords + " OR",
         "127 FilterTextRequest Flag=False FilterText=" + filterWords, "Adding(5,-1,OR) Added(5,3,OR)",
         "Removing(5,3,OR) Removed(5,3,OR)", "GF[" + filterWords + " OR]", "Adding(5,3,OR) Added(5,3,OR)"},
        {"remove field range item", kind::recordFilter,
         [](DataDefActionTest& test) {
             const auto action = newRemoveFieldRangeItemAction(test.ctl(), lcid);
             EXPECT_EQ(action->InitForFilterItem(filter_kind::record, filterOf(test.local().get(), 1).get()), S_OK);
             EXPECT_EQ(action->SetRemoveTarget(0), S_OK);
             return unitOf(action);
         },
         "126 FilterTextRequest Flag=False FilterText=AND " + itemWords(u"Amount", 2),
         "126 FilterTextRequest Flag=False FilterText=" + filterWords,
         "Removing(4,0," + itemWords(u"ID", 1) + ") Removed(4,0," + itemWords(u"ID", 1) + ")",
         "Adding(4,0," + itemWords(u"ID", 1) + ") Added(4,0," + itemWords(u"ID", 1) + ")",
         "RF[AND " + itemWords(u"Amount", 2) + "]"},
    };
}

}  // namespace datadeftest
