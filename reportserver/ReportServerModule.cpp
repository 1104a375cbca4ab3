// The report server library's class list and its four entry points. Each class of the library
// adds one line to the object map below; registration and class objects come from the map.
#include "reportserver/ReportServerModule.h"

#include "platform/com/ObjectMap.h"
#include "platform/com/ServerExports.h"
#include "platform/com/UndoManager.h"
#include "platform/com/XmlDom.h"
#include "reportserver/PropertyBag.h"
#include "reportserver/ResultInfo.h"
#include "reportserver/models/Alert.h"
#include "reportserver/models/Alerts.h"
#include "reportserver/models/Area.h"
#include "reportserver/models/ByteArray.h"
#include "reportserver/models/ChartDefinition.h"
#include "reportserver/models/ConnectionDirectory.h"
#include "reportserver/models/ConnectionInfo.h"
#include "reportserver/models/ConnectionInfos.h"
#include "reportserver/models/ConnectionTables.h"

#include "reportserver/models/CubeDefinition.h"
#include "reportserver/models/CubeDimension.h"
#include "reportserver/models/CubeHierarchy.h"
#include "reportserver/models/CubeHierarchyLevel.h"
#include "reportserver/models/CubeMeasure.h"

#include "reportserver/models/CustomFunction.h"
#include "reportserver/models/CustomFunctions.h"
#include "reportserver/models/DataDefinition.h"
#include "reportserver/models/DataSet.h"
#include "reportserver/models/DataSetBatch.h"
#include "reportserver/models/DataSetFieldDefinition.h"
#include "reportserver/models/DataSetMetaData.h"
#include "reportserver/models/DataSetRowset.h"
#include "reportserver/models/Database.h"
#include "reportserver/models/DatabaseField.h"
#include "reportserver/models/DateGroupOptions.h"
#include "reportserver/models/DirectoryCollections.h"
#include "reportserver/models/DirectoryField.h"
#include "reportserver/models/DirectoryItem.h"
#include "reportserver/models/DirectoryItemProperties.h"
#include "reportserver/models/DiscreteValue.h"
#include "reportserver/models/Field.h"
#include "reportserver/models/FieldRangeFilterItem.h"
#include "reportserver/models/FieldRangeListFilterItem.h"
#include "reportserver/models/Fields.h"
#include "reportserver/models/Filter.h"
#include "reportserver/models/FilterItems.h"
#include "reportserver/models/FormulaField.h"
#include "reportserver/models/Group.h"
#include "reportserver/models/GroupNameField.h"
#include "reportserver/models/GroupOptions.h"
#include "reportserver/models/GroupPath.h"
#include "reportserver/models/Groups.h"
#include "reportserver/models/OperatorFilterItem.h"
#include "reportserver/models/ParameterField.h"
#include "reportserver/models/PropertyBags.h"
#include "reportserver/models/RangeValue.h"
#include "reportserver/models/Record.h"
#include "reportserver/models/RecordSearchResult.h"
#include "reportserver/models/Records.h"
#include "reportserver/models/ReportDefCollections.h"
#include "reportserver/models/ReportDefFormats.h"
#include "reportserver/models/ReportDefinition.h"
#include "reportserver/models/ReportObject.h"
#include "reportserver/models/ReportObjectKinds.h"
#include "reportserver/models/ReportObjectParts.h"
#include "reportserver/models/ReportOptions.h"
#include "reportserver/models/ReportPartID.h"
#include "reportserver/models/ReportPartIDs.h"
#include "reportserver/models/RowsetMetaData.h"
#include "reportserver/models/Section.h"
#include "reportserver/models/ServiceContext.h"
#include "reportserver/models/Sort.h"
#include "reportserver/models/Sorts.h"
#include "reportserver/models/SpecialField.h"
#include "reportserver/models/SpecifiedGroupOptions.h"
#include "reportserver/models/Strings.h"
#include "reportserver/models/SummaryField.h"
#include "reportserver/models/Table.h"
#include "reportserver/models/TableLink.h"
#include "reportserver/models/TableLinks.h"
#include "reportserver/models/Tables.h"
#include "reportserver/models/TextObject.h"
#include "reportserver/models/TextParts.h"
#include "reportserver/models/TopNSort.h"
#include "reportserver/models/TotallerNode.h"
#include "reportserver/models/Values.h"
#include "reportserver/requests/AddChartObjectRequest.h"
#include "reportserver/requests/AddElementRequest.h"
#include "reportserver/requests/ConnectionInfoRequest.h"
#include "reportserver/requests/DirectoryRequests.h"
#include "reportserver/requests/ElementRequest.h"
#include "reportserver/requests/FetchReportObjectInfoRequest.h"
#include "reportserver/requests/FetchReportPartRequest.h"
#include "reportserver/requests/FetchReportViewingRequest.h"
#include "reportserver/requests/FilterTextRequest.h"
#include "reportserver/requests/FormulaCheckRequest.h"
#include "reportserver/requests/GenericRequest.h"
#include "reportserver/requests/ModifyAliasRequest.h"
#include "reportserver/requests/MoveElementRequest.h"
#include "reportserver/requests/RefreshRequest.h"
#include "reportserver/requests/RemoveElementRequest.h"
#include "reportserver/requests/ReplaceFieldRequest.h"
#include "reportserver/requests/RowsetRequest.h"
#include "reportserver/requests/SQLStatementReply.h"
#include "reportserver/requests/SearchReportRecordRequest.h"

// What a cube view hands a drill-through, and the rowset it reads the records through.
#include "reportserver/models/CubeData.h"
#include "reportserver/models/CubeMember.h"
#include "reportserver/models/CubeSelection.h"
#include "reportserver/models/CubeViewDocument.h"
#include "reportserver/models/RowsetOnValueGrid.h"

namespace platform::reportserver {

// The exports at the end answer COM from one object map, built on first use from a table that
// pairs each class's registration data with the function that creates it. Map and objects share
// one module: a ResultInfo takes a lock on it in its constructor and holds it until it is
// destroyed, and the map is built with the same module, so the unload question can take those
// locks into account. The exports pass on the map's getter and not the map, which leaves the first
// build to the guarded helpers. A new class needs its header included and a line in the table.
com::ServerModule& reportServerModule() noexcept
{
    // A local static is constructed on the first call, whichever thread gets here first, and the
    // language makes other threads wait until it is ready, so nothing depends on the order in
    // which globals of other source files are set up. Later calls return the same object, which
    // the lock count needs: locks on a second module would be counted apart from the one the map
    // was given. The function is noexcept, so an exception from the constructor would end the
    // process.
    static com::ServerModule module;
    return module;
}

namespace {

// Both halves of an entry must name the same class, because nothing here ties them together:
// Alert::registration beside &Alerts::Create would answer CLSID_Alert with a collection. Alert's
// own entry brings CLSID_Alert, the ProgID "ReportServer.Alert" and the threading model "Both",
// which lets COM create the object directly in a single-threaded or a multithreaded apartment.
// CLSIDs must differ between entries, since a client names the class it wants by CLSID alone. The
// table holds addresses of creators, so setting it up creates none of the objects.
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
    // The report-definition model: the layout, its formats and its report objects.
    {ReportDefinition::registration, &ReportDefinition::Create},
    {Areas::registration, &Areas::Create},
    {AreaPair::registration, &AreaPair::Create},
    {Area::registration, &Area::Create},
    {Sections::registration, &Sections::Create},
    {Section::registration, &Section::Create},
    {ReportObjects::registration, &ReportObjects::Create},
    {ReportObject::registration, &ReportObject::Create},
    {ObjectFormat::registration, &ObjectFormat::Create},
    {NumberFormat::registration, &NumberFormat::Create},
    {SectionFormat::registration, &SectionFormat::Create},
    {AreaFormat::registration, &AreaFormat::Create},
    {PictureFormat::registration, &PictureFormat::Create},
    {Bookmark::registration, &Bookmark::Create},
    {Hyperlink::registration, &Hyperlink::Create},
    {FieldObject::registration, &FieldObject::Create},
    {BlobFieldObject::registration, &BlobFieldObject::Create},
    {FieldHeadingObject::registration, &FieldHeadingObject::Create},
    {DrawingObject::registration, &DrawingObject::Create},
    {PictureObject::registration, &PictureObject::Create},
    {ChartObject::registration, &ChartObject::Create},
    {ChartDefinition::registration, &ChartDefinition::Create},
    {TextObject::registration, &TextObject::Create},
    {Paragraphs::registration, &Paragraphs::Create},
    {Paragraph::registration, &Paragraph::Create},
    {TabStops::registration, &TabStops::Create},
    {TabStop::registration, &TabStop::Create},
    {ParagraphElements::registration, &ParagraphElements::Create},
    {TextElement::registration, &TextElement::Create},
    {FieldElement::registration, &FieldElement::Create},
    // The cube-definition model (its collections are made by their owners).
    {CubeDefinition::registration, &CubeDefinition::Create},
    {CubeDimension::registration, &CubeDimension::Create},
    {CubeHierarchy::registration, &CubeHierarchy::Create},
    {CubeHierarchyLevel::registration, &CubeHierarchyLevel::Create},
    {CubeMeasure::registration, &CubeMeasure::Create},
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
    {AddChartObjectRequest::registration, &AddChartObjectRequest::Create},
    {FetchReportObjectInfoRequest::registration, &FetchReportObjectInfoRequest::Create},
    // The rowset's objects beside the data set's row store and batch, its requests and the SQL reply.
    {Record::registration, &Record::Create},
    {Records::registration, &Records::Create},
    {RowsetMetaData::registration, &RowsetMetaData::Create},
    {SpecialField::registration, &SpecialField::Create},
    {TotallerNode::registration, &TotallerNode::Create},
    {TotallerNodes::registration, &TotallerNodes::Create},
    {RowsetRequest::registration, &RowsetRequest::Create},
    {RefreshRequest::registration, &RefreshRequest::Create},
    {SQLStatementReply::registration, &SQLStatementReply::Create},
    // The connection directory: its tree, its context, its requests and a client's service context.
    {ConnectionDirectory::registration, &ConnectionDirectory::Create},
    {DirectoryContext::registration, &DirectoryContext::Create},
    {ConnectionDirectoryItems::registration, &ConnectionDirectoryItems::Create},
    {DirectoryItem::registration, &DirectoryItem::Create},
    {ConnectionItem::registration, &ConnectionItem::Create},
    {TableItem::registration, &TableItem::Create},
    {ConnectionTables::registration, &ConnectionTables::Create},
    {DirectoryField::registration, &DirectoryField::Create},
    {DirectoryFields::registration, &DirectoryFields::Create},
    {DirectoryItemProperties::registration, &DirectoryItemProperties::Create},
    {ServiceContext::registration, &ServiceContext::Create},
    {FetchDirectoryItemChildrenRequest::registration, &FetchDirectoryItemChildrenRequest::Create},
    {FetchConnectionTableDetailInfoRequest::registration, &FetchConnectionTableDetailInfoRequest::Create},
    {FetchDirectoryItemPropertiesRequest::registration, &FetchDirectoryItemPropertiesRequest::Create},
    // What a cube view hands a drill-through: its document, display settings and selected cell,
    // and the rowset over a value grid that the drill-through's records are read through.
    {CubeViewDocument::registration, &CubeViewDocument::Create},
    {CubeData::registration, &CubeData::Create},
    {CubeSelection::registration, &CubeSelection::Create},
    {CubeMember::registration, &CubeMember::Create},
    {RowsetOnValueGrid::registration, &RowsetOnValueGrid::Create},
};

}  // namespace

// The reference stays good for as long as the library is loaded. Unlike reportServerModule() this
// function may throw, so call it only where the exception is caught and turned into an HRESULT. If
// building the map throws, the static counts as not yet initialised and the next call tries again,
// so one call that ran out of memory does not spoil the later ones.
com::ObjectMap& objectMap()
{
    // The module is fetched as a constructor argument, so it is complete before the map is.
    // Statics are destroyed in the reverse order of their completion, so the map goes first and
    // the module outlives it. The map must get the same module that the objects lock; with another
    // one it would be blind to a ResultInfo still held by a client.
    static com::ObjectMap map(classes, reportServerModule());
    return map;
}

}  // namespace platform::reportserver

// Each export is guarded: the map is built on first use, and building it allocates.
COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    // &objectMap is the address of the function, so nothing is built on this line. Written as
    // objectMap(), the map would be built while the arguments are evaluated, before the helper is
    // entered, and a std::bad_alloc would leave through an export whose COM callers expect an
    // HRESULT. Note that riid asks for an interface of the class object, commonly
    // IID_IClassFactory, and not of the alert or report it creates. On success the caller owns the
    // reference in ppv and must release it.
    return platform::com::serverGetClassObject(&platform::reportserver::objectMap, clsid, riid, ppv);
}

// COM asks this before it frees the library: S_OK permits it, S_FALSE keeps the library loaded. An
// object that takes no lock on reportServerModule() does not show in the count, and its code could
// be unloaded while a client still holds it. ResultInfo declares its lock as the first of its
// fields, so it is given up last, after the inner result and the reply object have been released.
COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    // This can be the first export called after loading, so the getter is passed here too; if the
    // map has to be built for the answer, that happens inside the helper.
    return platform::com::serverCanUnloadNow(&platform::reportserver::objectMap);
}

// Registration tools such as regsvr32 call this. No class is named here, so one that is left out
// of the table is not registered and clients cannot create it by CLSID or ProgID. Code of the
// library can still make it directly, as the owners of the cube-definition collections do.
COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    // The helper is given the getter and nothing else, so what it records about a class has to
    // come from that class's registration. After a change to a ProgID or threading model the
    // library must be registered again before clients see it.
    return platform::com::serverRegister(&platform::reportserver::objectMap);
}

// This works from the table as it stands in the library being run. A class that was registered
// earlier but has since lost its entry, or has a new CLSID, is unknown to it and its old
// registration would stay behind. Unregister with the library that did the registering, before
// replacing it.
COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    // The names to remove come from the map as well, so even this call may have to build it and
    // can fail for lack of memory.
    return platform::com::serverUnregister(&platform::reportserver::objectMap);
}
