// The model stand-ins as a client finds them: registered by the library with their ProgIDs
// "ReportServer.<Class>" (the runtime's XML document among them), created by CLSID and by ProgID, answering their model
// interface, IDispatch and error information for that interface, and gone again once the library is unregistered.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Registry.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/RecordSearchResultInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "tests/reportserver/ReportServerTestSupport.h"

namespace {

using platform::com::ComPtr;
using platform::reportserver::test::callEntryPoint;

// Checks a COM library's registration from the client's side: what can be looked up and created
// after DllRegisterServer, and that the same lookups fail after DllUnregisterServer. A table gives
// the CLSID, ProgID and interface of each model class, and the first test walks it twice, once
// while the library is registered and once after it is removed. The second test does the same for
// the XML document, which has another threading model and is also loaded, read back and refused as
// part of an aggregate. Each test registers the library at its start and unregisters it at its
// end.
struct StandInClass {
    // Shown by SCOPED_TRACE beside a failure, so that a failing pass of a loop can be traced to
    // its class. No lookup uses it.
    const char* name;
    CLSID clsid;
    // Written out in full instead of being joined from the name, because the two can differ: the
    // Rowset row has the ProgID ReportServer.DataSetRowset, and RecordBatch has
    // ReportServer.DataSetBatch.
    const char16_t* progId;
    // The interface the object is created with and then asked about through ISupportErrorInfo. It
    // need not share the class's name: TextElement is created as IPQXParagraphElement, and
    // ConnectionTableItem as IPQXTableItem.
    IID iid;
};

// Adding a row is enough to cover another class, as both loops of the first test read this table.
// The CLSID and the ProgID are given separately on purpose: the test compares the CLSID found
// through the ProgID with the one in the row. The order of the rows does not matter, since each
// pass creates and releases its own objects.
const StandInClass standIns[] = {
    {"GroupPath", CLSID_GroupPath, u"ReportServer.GroupPath", sa::IPQXGroupPath::iid},
    {"Field", CLSID_Field, u"ReportServer.Field", sa::IPQXModelField::iid},
    {"Fields", CLSID_Fields, u"ReportServer.Fields", sa::IPQXFields::iid},
    {"ConnectionInfo", CLSID_ConnectionInfo, u"ReportServer.ConnectionInfo", sa::IPQXConnectionInfo::iid},
    {"ConnectionInfos", CLSID_ConnectionInfos, u"ReportServer.ConnectionInfos", sa::IPQXConnectionInfos::iid},
    {"ReportPartID", CLSID_ReportPartID, u"ReportServer.ReportPartID", sa::IPQXReportPart::iid},
    {"ReportPartIDs", CLSID_ReportPartIDs, u"ReportServer.ReportPartIDs", sa::IPQXReportPartIDs::iid},
    {"Filter", CLSID_Filter, u"ReportServer.Filter", sa::IPQXFilter::iid},
    {"DataDefinition", CLSID_DataDefinition, u"ReportServer.DataDefinition", sa::IPQXDataDefinition::iid},
    {"Values", CLSID_Values, u"ReportServer.Values", sa::IPQXValues::iid},
    {"ParameterField", CLSID_ParameterField, u"ReportServer.ParameterField", sa::IPQXParameterField::iid},
    {"ByteArray", CLSID_ByteArray, u"ReportServer.ByteArray", IPQXByteArray::iid},
    {"RecordSearchResult", CLSID_RecordSearchResult, u"ReportServer.RecordSearchResult",
     sa::IPQXRecordSearchResult::iid},
    {"Alert", CLSID_Alert, u"ReportServer.Alert", sa::IPQXAlert::iid},
    {"Alerts", CLSID_Alerts, u"ReportServer.Alerts", sa::IPQXAlerts::iid},
    {"ReportOptions", CLSID_ReportOptions, u"ReportServer.ReportOptions", sa::IPQXReportOptions::iid},
    {"CustomFunction", CLSID_CustomFunction, u"ReportServer.CustomFunction", sa::IPQXCustomFunction::iid},
    {"CustomFunctions", CLSID_CustomFunctions, u"ReportServer.CustomFunctions", sa::IPQXCustomFunctions::iid},
    {"Database", CLSID_Database, u"ReportServer.Database", sa::IPQXDatabase::iid},
    {"Tables", CLSID_Tables, u"ReportServer.Tables", sa::IPQXTables::iid},
    {"Table", CLSID_Table, u"ReportServer.Table", sa::IPQXTable::iid},
    {"DatabaseField", CLSID_DatabaseField, u"ReportServer.DatabaseField", sa::IPQXDatabaseField::iid},
    {"TableLinks", CLSID_TableLinks, u"ReportServer.TableLinks", sa::IPQXTableLinks::iid},
    {"TableLink", CLSID_TableLink, u"ReportServer.TableLink", sa::IPQXTableLink::iid},
    {"Strings", CLSID_Strings, u"ReportServer.Strings", sa::IPQXStrings::iid},
    {"FormulaField", CLSID_FormulaField, u"ReportServer.FormulaField", sa::IPQXFormulaField::iid},
    {"SummaryField", CLSID_SummaryField, u"ReportServer.SummaryField", sa::IPQXSummaryField::iid},
    {"GroupNameField", CLSID_GroupNameField, u"ReportServer.GroupNameField", sa::IPQXGroupNameField::iid},
    {"Group", CLSID_Group, u"ReportServer.Group", sa::IPQXGroup::iid},
    {"GroupOptions", CLSID_GroupOptions, u"ReportServer.GroupOptions", sa::IPQXGroupOptions::iid},
    {"SpecifiedGroupOptions", CLSID_SpecifiedGroupOptions, u"ReportServer.SpecifiedGroupOptions",
     sa::IPQXSpecifiedGroupOptions::iid},
    {"DateGroupOptions", CLSID_DateGroupOptions, u"ReportServer.DateGroupOptions", sa::IPQXDateGroupOptions::iid},
    {"Sort", CLSID_Sort, u"ReportServer.Sort", sa::IPQXSort::iid},
    {"TopNSort", CLSID_TopNSort, u"ReportServer.TopNSort", sa::IPQXTopNSort::iid},
    {"FieldRangeFilterItem", CLSID_FieldRangeFilterItem, u"ReportServer.FieldRangeFilterItem",
     sa::IPQXFieldRangeFilterItem::iid},
    {"OperatorFilterItem", CLSID_OperatorFilterItem, u"ReportServer.OperatorFilterItem",
     sa::IPQXOperatorFilterItem::iid},
    {"FieldRangeListFilterItem", CLSID_FieldRangeListFilterItem, u"ReportServer.FieldRangeListFilterItem",
     sa::IPQXFieldRangeListFilterItem::iid},
    {"Groups", CLSID_Groups, u"ReportServer.Groups", sa::IPQXGroups::iid},
    {"Sorts", CLSID_Sorts, u"ReportServer.Sorts", sa::IPQXSorts::iid},
    {"FilterItems", CLSID_FilterItems, u"ReportServer.FilterItems", sa::IPQXFilterItems::iid},
    {"DiscreteValue", CLSID_DiscreteValue, u"ReportServer.DiscreteValue", sa::IPQXDiscreteValue::iid},
    {"RangeValue", CLSID_RangeValue, u"ReportServer.RangeValue", sa::IPQXRangeValue::iid},
    {"ReportDefinition", CLSID_ReportDefinition, u"ReportServer.ReportDefinition", sa::IPQXReportDefinition::iid},
    {"Areas", CLSID_Areas, u"ReportServer.Areas", sa::IPQXAreas::iid},
    {"AreaPair", CLSID_AreaPair, u"ReportServer.AreaPair", sa::IPQXAreas::iid},
    {"Area", CLSID_Area, u"ReportServer.Area", sa::IPQXArea::iid},
    {"Sections", CLSID_Sections, u"ReportServer.Sections", sa::IPQXSections::iid},
    {"Section", CLSID_Section, u"ReportServer.Section", sa::IPQXSection::iid},
    {"ReportObjects", CLSID_ReportObjects, u"ReportServer.ReportObjects", sa::IPQXReportObjects::iid},
    {"ReportObject", CLSID_ReportObject, u"ReportServer.ReportObject", sa::IPQXReportObject::iid},
    {"ObjectFormat", CLSID_ObjectFormat, u"ReportServer.ObjectFormat", sa::IPQXObjectFormat::iid},
    {"NumberFormat", CLSID_NumberFormat, u"ReportServer.NumberFormat", sa::IPQXNumberFormat::iid},
    {"SectionFormat", CLSID_SectionFormat, u"ReportServer.SectionFormat", sa::IPQXSectionFormat::iid},
    {"AreaFormat", CLSID_AreaFormat, u"ReportServer.AreaFormat", sa::IPQXAreaFormat::iid},
    {"PictureFormat", CLSID_PictureFormat, u"ReportServer.PictureFormat", sa::IPQXPictureFormat::iid},
    {"Bookmark", CLSID_Bookmark, u"ReportServer.Bookmark", sa::IPQXBookmark::iid},
    {"Hyperlink", CLSID_Hyperlink, u"ReportServer.Hyperlink", sa::IPQXHyperlink::iid},
    {"FieldObject", CLSID_FieldObject, u"ReportServer.FieldObject", sa::IPQXFieldObject::iid},
    {"BlobFieldObject", CLSID_BlobFieldObject, u"ReportServer.BlobFieldObject", sa::IPQXBlobFieldObject::iid},
    {"FieldHeadingObject", CLSID_FieldHeadingObject, u"ReportServer.FieldHeadingObject",
     sa::IPQXFieldHeadingObject::iid},
    {"DrawingObject", CLSID_DrawingObject, u"ReportServer.DrawingObject", sa::IPQXDrawingObject::iid},
    {"PictureObject", CLSID_PictureObject, u"ReportServer.PictureObject", sa::IPQXPictureObject::iid},
    {"ChartObject", CLSID_ChartObject, u"ReportServer.ChartObject", sa::IPQXChartObject::iid},
    {"ChartDefinition", CLSID_ChartDefinition, u"ReportServer.ChartDefinition", sa::IPQXChartDefinition::iid},
    {"TextObject", CLSID_TextObject, u"ReportServer.TextObject", sa::IPQXTextObject::iid},
    {"Paragraphs", CLSID_Paragraphs, u"ReportServer.Paragraphs", sa::IPQXParagraphs::iid},
    {"Paragraph", CLSID_Paragraph, u"ReportServer.Paragraph", sa::IPQXParagraph::iid},
    {"TabStops", CLSID_TabStops, u"ReportServer.TabStops", sa::IPQXTabStops::iid},
    {"TabStop", CLSID_TabStop, u"ReportServer.TabStop", sa::IPQXTabStop::iid},
    {"ParagraphElements", CLSID_ParagraphElements, u"ReportServer.ParagraphElements", sa::IPQXParagraphElements::iid},
    {"TextElement", CLSID_TextElement, u"ReportServer.TextElement", sa::IPQXParagraphElement::iid},
    {"FieldElement", CLSID_FieldElement, u"ReportServer.FieldElement", sa::IPQXFieldElement::iid},
    {"Rowset", CLSID_Rowset, u"ReportServer.DataSetRowset", sa::IPQXRowset::iid},
    {"RecordBatch", CLSID_RecordBatch, u"ReportServer.DataSetBatch", sa::IPQXRecordBatch::iid},
    {"Record", CLSID_Record, u"ReportServer.Record", sa::IPQXRecord::iid},
    {"Records", CLSID_Records, u"ReportServer.Records", sa::IPQXRecords::iid},
    {"RowsetMetaData", CLSID_RowsetMetaData, u"ReportServer.RowsetMetaData", sa::IPQXRowsetMetaData::iid},
    {"SpecialField", CLSID_SpecialField, u"ReportServer.SpecialField", sa::IPQXSpecialField::iid},
    {"TotallerNode", CLSID_TotallerNode, u"ReportServer.TotallerNode", sa::IPQXTotallerNode::iid},
    {"TotallerNodes", CLSID_TotallerNodes, u"ReportServer.TotallerNodes", sa::IPQXTotallerNodes::iid},
    // The connection directory.
    {"ConnectionDirectory", CLSID_ConnectionDirectory, u"ReportServer.ConnectionDirectory",
     sa::IPQXConnectionDirectory::iid},
    {"DirectoryContext", CLSID_DirectoryContext, u"ReportServer.DirectoryContext", sa::IPQXDirectoryContext::iid},
    {"ConnectionDirectoryItems", CLSID_ConnectionDirectoryItems, u"ReportServer.ConnectionDirectoryItems",
     sa::IPQXConnectionDirectoryItems::iid},
    {"ConnectionDirectoryItem", CLSID_ConnectionDirectoryItem, u"ReportServer.ConnectionDirectoryItem",
     sa::IPQXConnectionDirectoryItem::iid},
    {"ConnectionItem", CLSID_ConnectionItem, u"ReportServer.ConnectionItem", sa::IPQXConnectionItem::iid},
    {"ConnectionTableItem", CLSID_ConnectionTableItem, u"ReportServer.ConnectionTableItem", sa::IPQXTableItem::iid},
    {"ConnectionTables", CLSID_ConnectionTables, u"ReportServer.ConnectionTables", sa::IPQXConnectionTables::iid},
    {"DirectoryField", CLSID_DirectoryField, u"ReportServer.DirectoryField", sa::IPQXDirectoryField::iid},
    {"DirectoryFields", CLSID_DirectoryFields, u"ReportServer.DirectoryFields", sa::IPQXDirectoryFields::iid},
    {"DirectoryItemProperties", CLSID_DirectoryItemProperties, u"ReportServer.DirectoryItemProperties",
     sa::IPQXPropertyCollection::iid},
    {"ServiceContext", CLSID_ServiceContext, u"ReportServer.ServiceContext", ISOrvexServiceContext::iid},
};

// Reads the value by which COM decides which apartment an in-process object is created in. It
// asserts nothing itself and answers text, so a wrong value and an absent one both appear in the
// failure message of the caller's comparison.
std::string threadingModelOf(const CLSID& clsid)
{
    com::registry::RegistryValue value;
    // The threading model is kept on the InprocServer32 subkey of the class, not on the CLSID key
    // itself.
    const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\" + platform::com::formatGuidUtf8(clsid) + "\\InprocServer32";
    if (com::registry::defaultRegistry().queryValue(key, "ThreadingModel", value) != com::registry::RegistryError::Ok) {
        // A marker that is no threading model, so a missing key or value cannot compare equal to
        // "Both" or "Apartment".
        return "<missing>";
    }
    return value.text;
}

// Runs in two phases over the same table. The first proves that each class can be found and
// created, which gives the failures expected in the second phase their meaning: they come from
// unregistering and not from a class that was never there.
TEST(ModelStandInRegistrationTest, EveryStandInIsCreatableByClsidAndProgIdWhileTheLibraryIsRegistered)
{
    // Asserted, because without the registration the lookups below would fail one by one and hide
    // the real cause.
    ASSERT_EQ(callEntryPoint("DllRegisterServer"), S_OK);
    for (const StandInClass& standIn : standIns) {
        SCOPED_TRACE(standIn.name);
        // Declared inside the loop, so a lookup that fails cannot leave the CLSID of the previous
        // row for the comparison below.
        CLSID fromProgId{};
        EXPECT_EQ(CLSIDFromProgID(standIn.progId, &fromProgId), S_OK);
        EXPECT_EQ(fromProgId, standIn.clsid);
        // "Both" lets COM create the object directly in the caller's apartment, whether that is
        // single-threaded or multithreaded, so no proxy stands between the client and the object.
        EXPECT_EQ(threadingModelOf(standIn.clsid), "Both");

        // Typed as IUnknown although the row's own interface is requested, since one loop serves
        // many interface types. This works because each COM interface begins with the methods of
        // IUnknown. The pointers made in a pass are released when it ends, so none of them is held
        // when the library is unregistered.
        ComPtr<IUnknown> byClsid;
        // Asserted, unlike the lookups above, because the pointer is used by the queries that
        // follow.
        ASSERT_EQ(CoCreateInstance(standIn.clsid, nullptr, CLSCTX_INPROC_SERVER, standIn.iid, byClsid.putVoid()), S_OK);
        ComPtr<IUnknown> byProgId;
        // Uses the CLSID that the ProgID led to, not the one in the row, so this is the whole path
        // of a client that knows the ProgID alone. The first object is still held at this point,
        // so its address cannot be reused for the second.
        ASSERT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, byProgId.putVoid()), S_OK);
        EXPECT_NE(byClsid.get(), byProgId.get()) << "each creation makes a new object";

        const auto dispatch = byClsid.as<IDispatch>(IID_IDispatch);
        EXPECT_TRUE(dispatch) << "late-bound clients reach every stand-in";
        const auto support = byClsid.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
        // Asserted because the next line calls through the pointer.
        ASSERT_TRUE(support);
        // The exact code matters: the usual answer for an interface without error information is
        // S_FALSE, which is also a success code and would pass a SUCCEEDED check.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(standIn.iid), S_OK);
    }

    // Comes after the whole first loop, because the call removes the library's classes together
    // and not one at a time.
    ASSERT_EQ(callEntryPoint("DllUnregisterServer"), S_OK);
    for (const StandInClass& standIn : standIns) {
        SCOPED_TRACE(standIn.name);
        CLSID fromProgId{};
        // Accepts any failure code, as the point is that the name no longer leads to a class.
        EXPECT_NE(CLSIDFromProgID(standIn.progId, &fromProgId), S_OK);
        ComPtr<IUnknown> object;
        // Here the exact code is required. "Class not registered" shows that activation stopped at
        // the registry; another error could mean that the class was still found but failed to
        // create its object.
        EXPECT_EQ(CoCreateInstance(standIn.clsid, nullptr, CLSCTX_INPROC_SERVER, standIn.iid, object.putVoid()),
                  REGDB_E_CLASSNOTREG);
    }
}

// A client without C++ makes its document by ProgID, as it makes every other object.
TEST(ModelStandInRegistrationTest, TheXmlDocumentIsCreatableByClsidAndProgId)
{
    // This test registers the library for itself, so it also passes when it is run alone or in
    // another order.
    ASSERT_EQ(callEntryPoint("DllRegisterServer"), S_OK);
    CLSID fromProgId{};
    ASSERT_EQ(CLSIDFromProgID(u"ReportServer.XmlDocument", &fromProgId), S_OK);
    EXPECT_EQ(fromProgId, platform::com::CLSID_XmlDocument);
    // Unlike the model classes, which are "Both", the document belongs to a single-threaded
    // apartment. COM gives a caller in a multithreaded apartment a proxy to it.
    EXPECT_EQ(threadingModelOf(fromProgId), "Apartment");

    ComPtr<IXmlDomDocument> document;
    ASSERT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IXmlDomDocument, document.putVoid()),
              S_OK);
    // Starts as false, so the true expected below must have been written by the call. The HRESULT
    // and this flag are separate answers, and both are checked.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXml(platform::com::ComBstr(u"<a><b>1</b></a>").get(), &loaded), S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE);
    platform::com::ComBstr text;
    ASSERT_EQ(document->get_xml(text.receive()), S_OK);
    // The comparison is exact, so the document has to write its content back without adding a
    // declaration, a line break or indentation.
    EXPECT_EQ(text.toU16String(), u"<a><b>1</b></a>");

    ComPtr<IUnknown> aggregated;
    // An ordinary object that serves as the controlling outer for the attempt below. Any live
    // IUnknown would do, since the creation is expected to be refused.
    ComPtr<IUnknown> outer;
    ASSERT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, outer.putVoid()), S_OK);
    // COM requires an aggregated object to be requested as IUnknown. Asking for just that
    // interface leaves the outer object as the reason for the refusal, and not the interface asked
    // for.
    EXPECT_EQ(CoCreateInstance(fromProgId, outer.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, aggregated.putVoid()),
              CLASS_E_NOAGGREGATION);

    // The document and the outer object are still held here, so the test also requires that
    // unregistering succeeds while objects of the class exist.
    ASSERT_EQ(callEntryPoint("DllUnregisterServer"), S_OK);
    EXPECT_NE(CLSIDFromProgID(u"ReportServer.XmlDocument", &fromProgId), S_OK);
}

}  // namespace
