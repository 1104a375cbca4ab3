// The dispatch lines of the data-definition controller's interface and of its six field
// controllers' interfaces. The plain controllers and the report-definition controller's own
// versions of them serve the same interfaces, so each table is written once here and each class's
// table is made from it.
#pragma once

#include "platform/com/DispatchTable.h"
#include "shared/lib/rccontrollerutil.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

// Builds name-and-id dispatch tables that route late-bound calls to C's member functions, one
// function template per interface. Each entry ties a name and an id to a pointer to a member of C,
// so C must have an accessible member of that exact name, declared or inherited, or the
// instantiation fails to compile. The data-definition table comes first, and its getters hand out
// the field controllers that the later tables describe. No state is shared: each call builds a
// fresh table and returns it by value.
template <typename C>
platform::com::DispatchTable<C> dataDefControllerTable()
{
    using namespace platform::com;
    namespace id = dispid::datadef_controller;
    // The common controller members go in as one line that takes only their ids; its designated
    // initialisers must keep the order in which the fields are declared. DataDefinition and
    // Database are given a getter and a putter, while the field and filter controllers get a
    // getter alone and so have no setter to dispatch to. The index in boolAt is a position, 0 for
    // ResetData but 1 for UpdateData, so reordering either method's parameters means changing it
    // too.
    return DispatchTable<C>{
        detail::ControllerMembersLine<C>{{.remoteAgent = id::RemoteAgent,
                                          .advise = id::Advise,
                                          .unadvise = id::Unadvise,
                                          .localeId = id::LocaleID,
                                          .undoManager = id::UndoManager}},
        property(u"DataDefinition", id::DataDefinition, &C::get_DataDefinition, &C::put_DataDefinition),
        property(u"Database", id::Database, &C::get_Database, &C::put_Database),
        method(u"BeginTransaction", id::BeginTransaction, &C::BeginTransaction),
        method(u"EndTransaction", id::EndTransaction, &C::EndTransaction),
        property(u"ResultFieldController", id::ResultFieldController, &C::get_ResultFieldController),
        property(u"SummaryFieldController", id::SummaryFieldController, &C::get_SummaryFieldController),
        property(u"GroupController", id::GroupController, &C::get_GroupController),
        property(u"SortController", id::SortController, &C::get_SortController),
        property(u"FormulaFieldController", id::FormulaFieldController, &C::get_FormulaFieldController),
        property(u"ParameterFieldController", id::ParameterFieldController, &C::get_ParameterFieldController),
        property(u"RecordFilterController", id::RecordFilterController, &C::get_RecordFilterController),
        property(u"GroupFilterController", id::GroupFilterController, &C::get_GroupFilterController),
        method(u"ResetData", id::ResetData, &C::ResetData, boolAt<0>),
        method(u"UpdateData", id::UpdateData, &C::UpdateData, boolAt<1>),
    };
}

template <typename C>
platform::com::DispatchTable<C> resultFieldControllerTable()
{
    using namespace platform::com;
    namespace id = dispid::result_field_controller;
    // The local alias id names this interface's own id set, so Add here and Add in another table
    // are separate constants.
    return DispatchTable<C>{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Move", id::Move, &C::Move),
    };
}

template <typename C>
platform::com::DispatchTable<C> summaryFieldControllerTable()
{
    using namespace platform::com;
    namespace id = dispid::summary_field_controller;
    // boolValue marks the two yes-or-no queries. Where a signature uses COM's VARIANT_BOOL, which
    // is a typedef of short, the type alone can't show that a boolean is meant, so a new query of
    // this kind needs the marker as well.
    return DispatchTable<C>{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"ModifySummaryField", id::ModifySummaryField, &C::ModifySummaryField),
        method(u"CanSummarizeOn", id::CanSummarizeOn, &C::CanSummarizeOn, boolValue),
        method(u"CanEditSummaryField", id::CanEditSummaryField, &C::CanEditSummaryField, boolValue),
    };
}

template <typename C>
platform::com::DispatchTable<C> groupControllerTable()
{
    using namespace platform::com;
    namespace id = dispid::group_controller;
    // Only CanGroupOn carries boolValue; FindGroup is a lookup and its result goes through
    // unmarked.
    return DispatchTable<C>{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Move", id::Move, &C::Move),
        method(u"Modify", id::Modify, &C::Modify),
        method(u"CanGroupOn", id::CanGroupOn, &C::CanGroupOn, boolValue),
        method(u"FindGroup", id::FindGroup, &C::FindGroup),
    };
}

template <typename C>
platform::com::DispatchTable<C> sortControllerTable()
{
    using namespace platform::com;
    namespace id = dispid::sort_controller;
    // Both sort checks are marked separately, since a marker applies to its own entry and not to
    // the table.
    return DispatchTable<C>{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Move", id::Move, &C::Move),
        method(u"Modify", id::Modify, &C::Modify),
        method(u"CanSortOn", id::CanSortOn, &C::CanSortOn, boolValue),
        method(u"CanTopNSortOn", id::CanTopNSortOn, &C::CanTopNSortOn, boolValue),
        method(u"FindSort", id::FindSort, &C::FindSort),
    };
}

template <typename C>
platform::com::DispatchTable<C> parameterFieldControllerTable()
{
    using namespace platform::com;
    namespace id = dispid::parameter_field_controller;
    // defaults<nullptr> stands in for an argument the caller leaves out, so C's
    // GetPromptParameterFields has to cope with null there.
    return DispatchTable<C>{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Modify", id::Modify, &C::Modify),
        method(u"IsValidType", id::IsValidType, &C::IsValidType, boolValue),
        method(u"GetPromptParameterFields", id::GetPromptParameterFields, &C::GetPromptParameterFields,
               defaults<nullptr>),
        method(u"SetCurrentValues", id::SetCurrentValues, &C::SetCurrentValues),
    };
}

template <typename C>
platform::com::DispatchTable<C> formulaFieldControllerTable()
{
    using namespace platform::com;
    namespace id = dispid::formula_field_controller;
    // Check is entered without boolValue, unlike CanSupportSyntax, so its result isn't presented
    // as a boolean.
    return DispatchTable<C>{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Modify", id::Modify, &C::Modify),
        method(u"Check", id::Check, &C::Check),
        method(u"CanSupportSyntax", id::CanSupportSyntax, &C::CanSupportSyntax, boolValue),
    };
}

}  // namespace tolvark
