// The report server library's class list and its four entry points. Each class of the library
// adds one line to the object map below; registration and class objects come from the map.
#include "platform/reportserver/ReportServerModule.h"

#include "platform/com/ObjectMap.h"
#include "platform/com/ServerExports.h"
#include "platform/com/UndoManager.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/PropertyBag.h"
#include "platform/reportserver/ResultInfo.h"
#include "platform/reportserver/models/Alert.h"
#include "platform/reportserver/models/Alerts.h"
#include "platform/reportserver/models/ByteArray.h"
#include "platform/reportserver/models/ConnectionInfo.h"
#include "platform/reportserver/models/ConnectionInfos.h"
#include "platform/reportserver/models/CustomFunction.h"
#include "platform/reportserver/models/CustomFunctions.h"
#include "platform/reportserver/models/DataDefinition.h"
#include "platform/reportserver/models/DataSet.h"
#include "platform/reportserver/models/DataSetBatch.h"
#include "platform/reportserver/models/DataSetFieldDefinition.h"
#include "platform/reportserver/models/DataSetMetaData.h"
#include "platform/reportserver/models/DataSetRowset.h"
#include "platform/reportserver/models/Database.h"
#include "platform/reportserver/models/DatabaseField.h"
#include "platform/reportserver/models/DateGroupOptions.h"
#include "platform/reportserver/models/DiscreteValue.h"
#include "platform/reportserver/models/Field.h"
#include "platform/reportserver/models/FieldRangeFilterItem.h"
#include "platform/reportserver/models/FieldRangeListFilterItem.h"
#include "platform/reportserver/models/Fields.h"
#include "platform/reportserver/models/Filter.h"
#include "platform/reportserver/models/FilterItems.h"
#include "platform/reportserver/models/FormulaField.h"
#include "platform/reportserver/models/Group.h"
#include "platform/reportserver/models/GroupNameField.h"
#include "platform/reportserver/models/GroupOptions.h"
#include "platform/reportserver/models/GroupPath.h"
#include "platform/reportserver/models/Groups.h"
#include "platform/reportserver/models/OperatorFilterItem.h"
#include "platform/reportserver/models/ParameterField.h"
#include "platform/reportserver/models/PropertyBags.h"
#include "platform/reportserver/models/RangeValue.h"
#include "platform/reportserver/models/RecordSearchResult.h"
#include "platform/reportserver/models/ReportOptions.h"
#include "platform/reportserver/models/ReportPartID.h"
#include "platform/reportserver/models/ReportPartIDs.h"
#include "platform/reportserver/models/Sort.h"
#include "platform/reportserver/models/Sorts.h"
#include "platform/reportserver/models/SpecifiedGroupOptions.h"
#include "platform/reportserver/models/Strings.h"
#include "platform/reportserver/models/SummaryField.h"
#include "platform/reportserver/models/Table.h"
#include "platform/reportserver/models/TableLink.h"
#include "platform/reportserver/models/TableLinks.h"
#include "platform/reportserver/models/Tables.h"
#include "platform/reportserver/models/TopNSort.h"
#include "platform/reportserver/models/Values.h"
#include "platform/reportserver/requests/AddElementRequest.h"
#include "platform/reportserver/requests/ConnectionInfoRequest.h"
#include "platform/reportserver/requests/ElementRequest.h"
#include "platform/reportserver/requests/FetchReportPartRequest.h"
#include "platform/reportserver/requests/FetchReportViewingRequest.h"
#include "platform/reportserver/requests/FilterTextRequest.h"
#include "platform/reportserver/requests/FormulaCheckRequest.h"
#include "platform/reportserver/requests/GenericRequest.h"
#include "platform/reportserver/requests/ModifyAliasRequest.h"
#include "platform/reportserver/requests/MoveElementRequest.h"
#include "platform/reportserver/requests/RemoveElementRequest.h"
#include "platform/reportserver/requests/ReplaceFieldRequest.h"
#include "platform/reportserver/requests/SearchReportRecordRequest.h"

namespace platform::reportserver {

// Serves the report server library to COM as an in-process server. A table pairs each class's
// registration data with its creator function, and one object map is built from that table and
// from the module that counts the library's locks. The four exports hold no logic of their own:
// each passes the function that returns the map to a shared helper, which does the work. The
// module and the map are both built on first use, the module always before the map, because the
// map's constructor takes it.
com::ServerModule& reportServerModule() noexcept
{
    // A function-local static is built by the first caller, and the language makes other threads
    // wait until that is done, so every caller gets the same object. A namespace-level variable
    // would bring in the question of initialization order between source files. As the function is
    // noexcept, an exception from the constructor would end the process rather than reach the
    // caller.
    static com::ServerModule module;
    return module;
}

namespace {

// Both halves of a row must name the same class. All creators fit the same member type, so a row
// with Groups::registration and &Group::Create would still compile, and clients asking for the
// collection would get a single group. A new class needs its include above and one row here. The
// array has no end marker, and its length travels with its type, so an empty closing row would
// count as one more entry. The undo manager and XML document rows use free functions from the com
// namespace in place of static members.
const com::ObjectMapEntry classes[] = {
    {ResultInfo::registration, &ResultInfo::Create},
    {GroupPath::registration, &GroupPath::Create},
    {Field::registration, &Field::Create},
    {Fields::registration, &Fields::Create},
    {ConnectionInfo::registration, &ConnectionInfo::Create},
    {ConnectionInfos::registration, &ConnectionInfos::Create},
    {ReportPartID::registration, &ReportPartID::Create},
    {ReportPartIDs::registration, &ReportPartIDs::Create},
    {Filter::registration, &Filter::Create},
    {DataDefinition::registration, &DataDefinition::Create},
    {Values::registration, &Values::Create},
    {ParameterField::registration, &ParameterField::Create},
    {ByteArray::registration, &ByteArray::Create},
    {RecordSearchResult::registration, &RecordSearchResult::Create},
    {Alert::registration, &Alert::Create},
    {Alerts::registration, &Alerts::Create},
    {ReportOptions::registration, &ReportOptions::Create},
    {CustomFunction::registration, &CustomFunction::Create},
    {CustomFunctions::registration, &CustomFunctions::Create},
    {Database::registration, &Database::Create},
    {Tables::registration, &Tables::Create},
    {Table::registration, &Table::Create},
    {DatabaseField::registration, &DatabaseField::Create},
    {TableLinks::registration, &TableLinks::Create},
    {TableLink::registration, &TableLink::Create},
    {Strings::registration, &Strings::Create},
    {DataSet::registration, &DataSet::Create},
    {DataSetMetaData::registration, &DataSetMetaData::Create},
    {DataSetFieldDefinition::registration, &DataSetFieldDefinition::Create},
    {DataSetRowset::registration, &DataSetRowset::Create},
    {DataSetBatch::registration, &DataSetBatch::Create},
    // The items of a data definition beyond plain fields.
    {FormulaField::registration, &FormulaField::Create},
    {SummaryField::registration, &SummaryField::Create},
    {GroupNameField::registration, &GroupNameField::Create},
    {Group::registration, &Group::Create},
    {GroupOptions::registration, &GroupOptions::Create},
    {SpecifiedGroupOptions::registration, &SpecifiedGroupOptions::Create},
    {DateGroupOptions::registration, &DateGroupOptions::Create},
    {Sort::registration, &Sort::Create},
    {TopNSort::registration, &TopNSort::Create},
    {FieldRangeFilterItem::registration, &FieldRangeFilterItem::Create},
    {OperatorFilterItem::registration, &OperatorFilterItem::Create},
    {FieldRangeListFilterItem::registration, &FieldRangeListFilterItem::Create},
    // The data definition's collections and a parameter's value objects.
    {Groups::registration, &Groups::Create},
    {Sorts::registration, &Sorts::Create},
    {FilterItems::registration, &FilterItems::Create},
    {DiscreteValue::registration, &DiscreteValue::Create},
    {RangeValue::registration, &RangeValue::Create},
    // The runtime's undo manager, served here so that a client creates it by ProgID.
    {com::undoManagerRegistration, &com::createUndoManager},
    // The runtime's XML document, for clients that save and load value objects without C++.
    {com::xmlDocumentRegistration, &com::createXmlDocumentObject},
    {PropertyBag::registration, &PropertyBag::Create},
    {PropertyBags::registration, &PropertyBags::Create},
    {AddElementRequest::registration, &AddElementRequest::Create},
    {RemoveElementRequest::registration, &RemoveElementRequest::Create},
    {MoveElementRequest::registration, &MoveElementRequest::Create},
    {ElementRequest::registration, &ElementRequest::Create},
    {ReplaceFieldRequest::registration, &ReplaceFieldRequest::Create},
    {FilterTextRequest::registration, &FilterTextRequest::Create},
    {ConnectionInfoRequest::registration, &ConnectionInfoRequest::Create},
    {ModifyAliasRequest::registration, &ModifyAliasRequest::Create},
    {GenericRequest::registration, &GenericRequest::Create},
    {FetchReportViewingRequest::registration, &FetchReportViewingRequest::Create},
    {FetchReportPartRequest::registration, &FetchReportPartRequest::Create},
    {SearchReportRecordRequest::registration, &SearchReportRecordRequest::Create},
    {FormulaCheckRequest::registration, &FormulaCheckRequest::Create},
};

}  // namespace

// Returns the one map behind all four exports. They pass this function's address and don't call it
// themselves, so the first call, which may throw, happens inside the helper.
com::ObjectMap& objectMap()
{
    // The argument reportServerModule() completes the module before the map's own construction
    // finishes. Statics are destroyed in reverse order, so the module outlives the map that was
    // given it. If building the map throws, the static counts as not yet initialized and the next
    // call tries again; one failed export call therefore doesn't spoil the later ones.
    static com::ObjectMap map(classes, reportServerModule());
    return map;
}

}  // namespace platform::reportserver

// Each export is guarded: the map is built on first use, and building it allocates.
COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    // Passing objectMap() here instead of &objectMap would build the map before the helper is
    // entered, and an allocation failure would then escape as a C++ exception through a COM entry
    // point, whose callers expect only an HRESULT.
    return platform::com::serverGetClassObject(&platform::reportserver::objectMap, clsid, riid, ppv);
}

// COM asks this before it unloads the library: S_OK permits the unload and S_FALSE refuses it.
// Saying yes while a client still holds an object would unmap the code that the object's methods
// run in, and the client's next call, even a Release, would crash.
COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    // The lock count is reached through the map, which received the module when it was built. If
    // this is the first export called, the map is built just to answer the question.
    return platform::com::serverCanUnloadNow(&platform::reportserver::objectMap);
}

// Called by an installer or by regsvr32, which loads the library and looks this export up by name,
// so the name and the empty parameter list are fixed by COM.
COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    return platform::com::serverRegister(&platform::reportserver::objectMap);
}

// Works from the same table as registration, so it covers only the classes this build lists.
// Before a row is dropped from the table, unregister with a build that still has it, or that
// class's entries stay behind.
COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return platform::com::serverUnregister(&platform::reportserver::objectMap);
}
