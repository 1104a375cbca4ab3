// Every identifier the library publishes (its classes, interfaces and event interfaces), and
// those of the report server's classes and interfaces it calls through, written here once more as
// literal text and compared with the constants the code uses. A client compiled with its own
// declarations finds nothing under an identifier that drifted (an advise on an event interface
// answers CONNECT_E_NOCONNECTION), so a change to any constant must be a change here too.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/Guid.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "shared/lib/fetchingstatussink.h"
#include "shared/lib/hostservice_interfaces.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/isaobject.h"
#include "shared/lib/saoleundounit.h"
#include "tolvark/OmbrelReportsControllersLib.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/CustomFunctionController.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/PrintOutputController.h"
#include "tolvark/interfaces/ReportDefController.h"
#include "tolvark/interfaces/ReportSource.h"
#include "tolvark/interfaces/RowsetController.h"
#include "tolvark/interfaces/SubreportController.h"

namespace {

// Holds the identifiers to two independent spellings: literal text in the tables here, and the
// constants or class registrations the code is built with. Two tables pair a text with a constant
// and go through expectSame, which formats the constant and compares the texts. The third pairs a
// ProgID with a CLSID text and is looked up in the table that tolvark::objectMapEntries returns.
// The tests share no changing state and can run in any order. A new identifier is covered once it
// has a row, while a new class without a row makes the third test fail on the count.
struct Published {
    // Compared character by character with the formatted constant, so braces, hyphens, letter case
    // and leading zeros all count. It has to be typed as a literal: a text made from the constant
    // would agree with it whatever its value, and the row would prove nothing. The view points at
    // a string literal, which lives as long as the program.
    std::string_view text;
    // A copy of the value the code uses, taken when the table is initialised. A row names either a
    // CLSID_, DIID__ or LIBID_ constant or the iid member of an interface, and both kinds are
    // plain GUIDs, so one table can hold them together.
    GUID constant;
};

// The library's interfaces and event interfaces, and the classes declared beside them.
const Published libraryIdentifiers[] = {
    {"{7FEFEC29-314F-4E28-98D3-43E4F8B552C5}", CLSID_CustomFunctionController},
    {"{3D68703C-A371-4CF2-81F6-B5EFE698252A}", DIID__IPQXCustomFunctionControllerEvents},
    {"{AF27B067-EE49-4320-8021-7B86D71B5F25}", IPQXCustomFunctionController::iid},
    {"{50912D04-4F19-4573-8848-CECE466590C7}", CLSID_DataDefController},
    {"{8B4263B7-EB6F-4981-A407-9A570A9378AC}", DIID__IPQXDataDefControllerEvents},
    {"{D51C90B5-C95E-4F23-9282-91898ED27CAD}", IPQXResultFieldController::iid},
    {"{3E7A1F42-9C58-4B06-A2D1-6F0B84C3E715}", IPQXSummaryFieldController::iid},
    {"{A4C92E17-5B3D-4F80-8E6A-1D27C5B9F034}", IPQXGroupController::iid},
    {"{6D15B8E3-0A47-4C29-B3F8-92E4A61D7C50}", IPQXSortController::iid},
    {"{F2803C6A-D914-47E5-8B2C-5A71E09D4F86}", IPQXFormulaFieldController::iid},
    {"{8646DCBC-48BC-485E-8DFB-A0E8ACEDA8E3}", IPQXParameterFieldController::iid},
    {"{60F5F91E-3358-4C7E-BFE3-29DC4038EF14}", IPQXFilterController::iid},
    {"{E479F2E8-5C63-489D-B0CE-125839706D7D}", IPQXDataDefController::iid},
    {"{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}", CLSID_ReportDefController2},
    {"{F5EEF37D-8B02-4570-A998-617D86979A29}", DIID__IPQXReportDefController2Events},
    {"{CC623ECE-779F-11D4-9E20-00902741EE80}", IPQXReportDefController::iid},
    {"{6B0E2C71-93D4-4E8A-A5F2-4C1D7E90B318}", IPQXReportDefController2::iid},
    {"{A93F6D08-2B57-4C1E-8E44-D07B1F5C29A6}", IPQXReportDefControllerInternal2::iid},
    {"{0CB7275D-175D-4044-8B09-794A78FCA989}", IPQXReportAreaController::iid},
    {"{1A20D6ED-DB48-45D7-A59F-E8B98B644EE0}", IPQXReportSectionController::iid},
    {"{B2865C7F-6544-4995-864B-6ECA50731013}", IPQXReportObjectController::iid},
    {"{29AEF66A-38DD-4F32-B323-24AC77A0BCB6}", CLSID_DatabaseController},
    {"{495C7270-EF67-4DE4-BDE9-C9B7CA3A63A8}", DIID__IPQXDatabaseControllerEvents},
    {"{58486784-55AA-4139-BCA1-F4710B199E31}", IPQXDatabaseController::iid},
    {"{52DF0719-FAA8-4262-9549-9453CE715F71}", IPQXPageBasedExportFormatOptions::iid},
    {"{16BCA8E5-FB16-419B-80CB-29AEEE281379}", IPQXPDFExportFormatOptions::iid},
    {"{2E8FC371-3DEB-4BEE-88D6-7913C5737F05}", IPQXRTFWordExportFormatOptions::iid},
    {"{61783CFB-5169-467B-9B8D-FF831A359C60}", IPQXExcelExportFormatOptions::iid},
    {"{339CA3C4-1955-4C6E-9CC2-B829721A976B}", IPQXExportOptions::iid},
    {"{E9BCADBB-162C-4B10-A2B1-89AF64091093}", IPQXFetchingStatusSink::iid},
    {"{8EC533E5-EFAB-4BCE-8BA2-91E06335F1C6}", CLSID_PrintOutputController},
    {"{794DD121-1484-45DB-BF61-7C5E9DBC2284}", DIID__IPQXPrintOutputControllerEvents},
    {"{E54F0069-7160-486D-ACBC-79EE7B9EA8B7}", IPQXPrintOutputController::iid},
    {"{B1F0499E-0599-40CF-B1BD-69FFB50D456C}", IPQXReportInfo::iid},
    {"{F39C9EFB-CFF7-4E8F-86D1-EACE301D5B1F}", IPQXDestinationPageInfo::iid},
    {"{81B9BBF7-876D-49E9-987D-36136EF92367}", IPQXReportPartFetchOptions::iid},
    {"{16D7D65A-02E5-4A63-8683-B50835090247}", IPQXReportPartRequestContext::iid},
    {"{74B5C04C-DB5C-4F8B-AA0C-B3C39BB8A208}", IPQXDrillReportPartRequestContext::iid},
    {"{499C547F-1B31-4750-8C85-CAF73060C07F}", IPQXReportPartNavigationRequestContext::iid},
    {"{4B9A0116-A30B-4031-BB2D-7188453EE034}", IPQXReportPartNavigationResult::iid},
    {"{1F309029-73BC-455D-B9F0-3A34F6573936}", CLSID_ReportSource},
    {"{562FE762-3577-41EA-A886-F96104DA8644}", IPQXReportSource::iid},
    {"{D80AFA0E-36F6-4156-9D54-B1522F6DB69A}", IPQXAdvancedReportSource::iid},
    {"{3BD8657F-A11A-4743-9472-1D805E91048C}", IPQXReportSourceInternal::iid},
    {"{8DA6F689-2A3D-43E4-8990-96CE868A81CF}", IPQXReportStateInfo::iid},
    {"{CE0117BA-064B-46FF-A950-ED08D01F1013}", IPQXPromptingRequestInfo::iid},
    {"{D0898EF9-8908-11D4-9C4A-00A0C9A41661}", IPQXTotallerNodeID::iid},
    {"{5DD790A1-F3D8-4416-B14D-BC7A147E6BFA}", IPQXSubreportRequestContext::iid},
    {"{537DA0EF-4C93-4FA9-8E9A-E9EC5DF40B2B}", IPQXRequestContext::iid},
    {"{D0898EFF-8908-11D4-9C4A-00A0C9A41661}", IPQXTotallerRequestContext::iid},
    {"{D0898F05-8908-11D4-9C4A-00A0C9A41661}", IPQXPageRequestContext::iid},
    {"{D0898F14-8908-11D4-9C4A-00A0C9A41661}", IPQXDrillDownRequestContext::iid},
    {"{D0898F17-8908-11D4-9C4A-00A0C9A41661}", IPQXFindTextRequestContext::iid},
    {"{D0898F1A-8908-11D4-9C4A-00A0C9A41661}", IPQXFindGroupRequestContext::iid},
    {"{DE08892B-C7F9-4433-B1F5-CA33E14B9A79}", IPQXRowsetController::iid},
    {"{503575AF-433C-11D3-8C41-00A0C9E71919}", DIID__IPQXRowsetControllerEvents},
    {"{DB110EE4-20ED-49F9-AABD-D32D4308C152}", CLSID_SubreportController},
    {"{2359E4AA-1CE2-11D5-9E58-00902741EE80}", IPQXSubreportController::iid},
    {"{2359E4AC-1CE2-11D5-9E58-00902741EE80}", DIID__IPQXSubreportControllerEvents},
    {"{29374B03-4AB2-11D3-916A-00902741EE7C}", IHostServiceFlags::iid},
    {"{F9C44610-5566-4337-8E61-07295BD02432}", IPQXObject::iid},
    {"{EFBAC955-9F82-47BE-8C6B-86165CA7605B}", ISAObject::iid},
    {"{8F113152-0964-4B98-AAC1-FB0170F97E1C}", ISAOleUndoUnit::iid},
    {"{34097DA3-3F6D-46B4-A0B0-066285F76A4B}", tolvark::LIBID_OmbrelReportsControllersLib},
};

// The report server's classes and interfaces that the library creates or calls through.
const Published reportServerIdentifiers[] = {
    {"{FD51A750-3F89-11D3-A682-000000000000}", sa::IPQXRecord::iid},
    {"{86ACA0B9-3E06-11D3-9169-00902741EE7C}", sa::IPQXField::iid},
    {"{FD51A732-3F89-11D3-A682-000000000000}", sa::IPQXModelObject::iid},
    {"{46241067-10DA-4E78-8736-99070476004C}", CLSID_AddElementRequest},
    {"{62A772D8-6C1C-4257-8823-4FA55DE7AF77}", CLSID_RemoveElementRequest},
    {"{53920F7E-6897-4FF0-BEFF-8479587E4EE1}", CLSID_MoveElementRequest},
    {"{07030DA3-28D4-4D58-ABED-D81DCFC9ED69}", CLSID_ElementRequest},
    {"{6497EA8D-D5E1-4861-A328-0307FCB52392}", CLSID_ReplaceFieldRequest},
    {"{AAD31E8B-AEB0-4E9C-874F-2E17CD6CAED3}", CLSID_FilterTextRequest},
    {"{70C0370A-64FA-48DC-A6C8-3A6229FC3EC8}", CLSID_ConnectionInfoRequest},
    {"{CC91BA47-BA47-4D4F-AF17-A6B95C3AF847}", CLSID_ModifyAliasRequest},
    {"{A2C51C5F-FC27-4DD9-8A23-A3693761CC61}", CLSID_GenericRequest},
    {"{659C32F9-CF0E-4FFF-9DDB-E2565CF1DABF}", CLSID_FormulaCheckRequest},
    {"{3166BE21-DD0B-40F5-81C8-A02ACA1CF2BC}", CLSID_AddChartObjectRequest},
    {"{FABA437E-A8C7-403E-BFA6-21DF9F64F702}", ISAAddChartObjectRequest::iid},
    {"{60350074-9422-489A-8CC1-4D86BD9CA82F}", CLSID_FetchReportObjectInfoRequest},
    {"{09DF6F8D-415B-11D3-9D7E-00902741EE80}", ISAFetchReportObjectInfoRequest::iid},
    {"{AB941BD7-411D-11D3-9D7B-00902741EE80}", ISAAddElementRequest::iid},
    {"{F321EB7D-4122-11D3-9D7C-00902741EE80}", ISARemoveElementRequest::iid},
    {"{F321EB79-4122-11D3-9D7C-00902741EE80}", ISAMoveElementRequest::iid},
    {"{F321EB85-4122-11D3-9D7C-00902741EE80}", ISAElementRequest::iid},
    {"{C362EC8C-5F26-11D3-9D9D-00902741EE80}", ISAReplaceFieldRequest::iid},
    {"{F321EB87-4122-11D3-9D7C-00902741EE80}", ISAFilterTextRequest::iid},
    {"{C4D72996-3C66-11D4-8D15-00A0C9E71919}", ISAModifyAliasRequest::iid},
    {"{F321EB71-4122-11D3-9D7C-00902741EE80}", ISARequest::iid},
    {"{81BBA398-4618-11D3-9D7F-00902741EE80}", ISARequestAction::iid},
    {"{5DA2A7BE-4AD1-11D3-9D85-00902741EE80}", ISARequestResultSink::iid},
    {"{E51F4762-4443-11D3-9D7F-00902741EE80}", ISARemoteAgent::iid},
    {"{74EEBC42-6C5D-11D3-9172-00902741EE7C}", sa::IPQXPropertyBag::iid},
    {"{76C63C71-7D74-47D6-8915-BED0EF8FB456}", CLSID_PropertyBag},
    {"{DD2F2151-6244-41C5-B040-D4733763D24F}", CLSID_ResultInfo},
    {"{E51F4753-4443-11D3-9D7F-00902741EE80}", IPQXResultInfo::iid},
    {"{E51F4757-4443-11D3-9D7F-00902741EE80}", IPQXResultInfoList::iid},
    {"{4D635BBC-BA5C-4AB8-9529-84064F62173C}", CLSID_ConnectionInfo},
    {"{09475D1E-7707-420D-8628-FC88CB5C77F1}", CLSID_ConnectionInfos},
    {"{FD51A713-3F89-11D3-A682-000000000000}", sa::IPQXConnectionInfo::iid},
    {"{DEB61295-CFB9-11D3-9DD9-00902741EE80}", sa::IPQXConnectionInfos::iid},
    {"{002F59FF-CD86-480C-8AB1-3B889698C72A}", sa::IPQXCustomFunction::iid},
    {"{64F659C5-AF70-47F9-B751-C3245589D4F5}", sa::IPQXCustomFunctions::iid},
    {"{7727B83D-A55F-4126-ADA4-2FD827380957}", CLSID_DataDefinition},
    {"{D98907A2-11C8-4586-9014-6A1648350FD7}", CLSID_Filter},
    {"{0E16611C-C110-44F1-93DC-D48964F20382}", CLSID_Database},
    {"{86ACA0B1-3E06-11D3-9169-00902741EE7C}", sa::IPQXDataDefinition::iid},
    {"{86ACA0B3-3E06-11D3-9169-00902741EE7C}", sa::IPQXDatabase::iid},
    {"{9D033096-F059-45D8-A6CF-F052B0E2F40A}", CLSID_SummaryField},
    {"{603F8FB4-6AC2-4DEF-8C71-67EB719562F2}", CLSID_GroupNameField},
    {"{31C4396D-4189-4FE3-8D41-75878C433F1D}", CLSID_Sort},
    {"{1A2BBFFC-79E6-40EC-98CD-F3200980BAE3}", CLSID_TopNSort},
    {"{86ACA0BE-3E06-11D3-9169-00902741EE7C}", sa::IPQXFormulaField::iid},
    {"{FD51A742-3F89-11D3-A682-000000000000}", sa::IPQXSummaryField::iid},
    {"{FD51A76A-3F89-11D3-A682-000000000000}", sa::IPQXGroupNameField::iid},
    {"{FD51A740-3F89-11D3-A682-000000000000}", sa::IPQXSpecifiedGroupOptions::iid},
    {"{FD51A73E-3F89-11D3-A682-000000000000}", sa::IPQXDateGroupOptions::iid},
    {"{86ACA0B7-3E06-11D3-9169-00902741EE7C}", sa::IPQXTopNSort::iid},
    {"{C64E46D5-405D-11D3-9169-00902741EE7C}", sa::IPQXFieldRangeFilterItem::iid},
    {"{E92FC3C8-F62D-45B0-B34E-D672B120C34A}", sa::IPQXFieldRangeListFilterItem::iid},
    {"{C83D4674-6ED5-4D3B-BEEA-5CF1CF823980}", CLSID_DataSet},
    {"{C11BF754-FBAA-48AD-9901-45982318C9A6}", CLSID_DataSetMetaData},
    {"{EA9E00D1-A024-4C3C-947C-050E9410C1D9}", CLSID_DataSetFieldDefinition},
    {"{7B0ED053-2E79-449A-858E-13F3F796D968}", CLSID_DataSetRowset},
    {"{4C39A257-77F3-4550-92BF-33EB5BCE9846}", CLSID_DataSetBatch},
    {"{5F4D5FE1-1647-4C3F-AA09-EE12325BDF95}", CLSID_Fields},
    {"{86ACA0BB-3E06-11D3-9169-00902741EE7C}", sa::IPQXDatabaseField::iid},
    {"{FD51A72E-3F89-11D3-A682-000000000000}", sa::IPQXFields::iid},
    {"{1AF8565B-1E0C-4582-9067-6A3F8AFB1794}", CLSID_GroupPath},
    {"{FD51A748-3F89-11D3-A682-000000000000}", sa::IPQXGroupPath::iid},
    {"{E0F48D85-5101-45F2-A211-E7EE9A64D3CC}", CLSID_ParameterField},
    {"{10595EF3-2C7B-4098-A2D3-48A8748B8D2F}", CLSID_Values},
    {"{86ACA0C0-3E06-11D3-9169-00902741EE7C}", sa::IPQXParameterField::iid},
    {"{545C6A63-AAB7-4735-A703-5D4D3E4558FA}", CLSID_ReportPartID},
    {"{74E860DA-CF25-4B9C-AD73-231203974D03}", sa::IPQXReportPart::iid},
    {"{2D5FDED6-FE2A-437E-B25D-ED497D4C81D2}", sa::IPQXReportPartIDs::iid},
    {"{ED338191-7EA3-11D4-9E22-00902741EE80}", sa::IPQXStrings::iid},
    {"{037298C0-60E8-4DA6-AC22-C1DA790533C4}", CLSID_TableLink},
    {"{07C1347C-DA5F-4D32-BFEA-B608CA4F3AE7}", CLSID_TableLinks},
    {"{DB3A4E2D-316F-4DD8-A659-35ADE582C903}", CLSID_Tables},
    {"{FD51A71F-3F89-11D3-A682-000000000000}", sa::IPQXTable::iid},
    {"{FD51A721-3F89-11D3-A682-000000000000}", sa::IPQXParameterTable::iid},
    {"{EC2F9A25-E94D-40C0-BF21-3C9D748CC983}", sa::IPQXCommandTable::iid},
};

// Unlike Published, this has no constant beside the text. The other side of the comparison is
// found at run time by ProgID, which also covers classes for which the tables above have no CLSID
// constant, such as OmbrelReports.SearchController.2.
struct PublishedClass {
    // The key of the lookup, in the form that carries the version, such as
    // OmbrelReports.ReportSource.2. It is matched whole, so the name without ".2" would find
    // nothing. Two rows with the same ProgID would upset the count check in the test, which relies
    // on the rows being distinct.
    std::string_view progId;
    // Written in the same braced upper-case form as Published::text, because it too is compared
    // with the output of formatGuidUtf8. For classes that also have a constant above, the text
    // stands in both tables: {1F309029-73BC-455D-B9F0-3A34F6573936} is given for
    // CLSID_ReportSource and for OmbrelReports.ReportSource.2, so a deliberate change has to be
    // made in both places.
    std::string_view clsid;
};

// The class table, by ProgID.
const PublishedClass libraryClasses[] = {
    {"OmbrelReports.ConnectionDirManager.2", "{BF7C534A-FCA2-434A-BFC7-55C01C9A473F}"},
    {"OmbrelReports.FetchDirItemSinkMarshaller.2", "{90F22DB8-29EA-4554-8D61-F02C0D40A347}"},
    {"OmbrelReports.ReportDefController.2", "{D59C99BD-FA4C-42BC-A49C-3292C0FC8AA1}"},
    {"OmbrelReports.CubeDefController.2", "{521E8A8E-CC81-487C-918D-23E27B698BC7}"},
    {"OmbrelReports.CubeDrillThruController.2", "{0F24612A-C78E-401C-8D85-2FEE83692CC0}"},
    {"OmbrelReports.SearchResultValueGrid.2", "{DC351090-0B4A-4DB3-B255-C6A45B57BE3E}"},
    {"OmbrelReports.ReportSource.2", "{1F309029-73BC-455D-B9F0-3A34F6573936}"},
    {"OmbrelReports.RequestContext.2", "{0D0D6C02-EA48-455C-91F9-0841308B21BE}"},
    {"OmbrelReports.SubreportRequestContext.2", "{7D190B92-7DF6-47D7-B78A-A5AA3BD03E7C}"},
    {"OmbrelReports.TotallerNodeID.2", "{40AF70E2-DAC9-4BAA-BF6A-54C40A6D8FF8}"},
    {"OmbrelReports.TotallerRequestContext.2", "{F67D2A7B-7EAA-4809-9E02-708507A45796}"},
    {"OmbrelReports.PageRequestContext.2", "{C701CCEB-7D34-49D3-A197-3255C24956CF}"},
    {"OmbrelReports.DrillDownRequestContext.2", "{6A046314-BE39-4F14-AC44-2F5692C6CFC3}"},
    {"OmbrelReports.FindTextRequestContext.2", "{C624CFE2-598C-4BB5-8224-FFE326310623}"},
    {"OmbrelReports.FindGroupRequestContext.2", "{E344F9CD-C6BC-4104-8189-3490A4404C40}"},
    {"OmbrelReports.ExportOptions.2", "{3BB2DE9A-1C63-4F3E-8F42-C9999506D039}"},
    {"OmbrelReports.ReportPartFetchOptions.2", "{DE995A50-E70C-40EF-9135-55B2500851E1}"},
    {"OmbrelReports.ReportPartRequestContext.2", "{D75D9563-22E4-4865-A419-C041FE7BE46D}"},
    {"OmbrelReports.DrillReportPartRequestContext.2", "{6CC0BC73-A868-4179-B686-331B3298DB22}"},
    {"OmbrelReports.PromptingRequestInfo.2", "{1995F32B-A139-4A5A-9903-5B6EEE71CFF7}"},
    {"OmbrelReports.ReportStateInfo.2", "{E91F4330-BA38-455E-8962-097F94639CB4}"},
    {"OmbrelReports.SubreportController.2", "{DB110EE4-20ED-49F9-AABD-D32D4308C152}"},
    {"OmbrelReports.ReportDefController2.2", "{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}"},
    {"OmbrelReports.SearchController.2", "{2682C95A-5D3B-43F3-8EB7-3D0D42B1C70C}"},
    {"OmbrelReports.ReportInfo.2", "{B979F255-DBF1-423C-9E67-518DF2985A44}"},
    {"OmbrelReports.ReportPartNavigationRequestContext.2", "{39BC0100-B899-4FB8-AF10-8C1300440796}"},
    {"OmbrelReports.ReportPartNavigationResult.2", "{7B0A6D6C-5318-4AE7-8F7E-B7AA2D895F09}"},
    {"OmbrelReports.PDFExportFormatOptions.2", "{54AC62FD-8221-4B9D-B4E4-BBB2D9C6E56C}"},
    {"OmbrelReports.ExcelExportFormatOptions.2", "{9E80C48C-5767-4BFE-B013-A2227070ED42}"},
    {"OmbrelReports.RTFWordExportFormatOptions.2", "{BF3E311A-6C33-40BF-8E73-43C1CB9A05EC}"},
    {"OmbrelReports.CustomFunctionController.2", "{7FEFEC29-314F-4E28-98D3-43E4F8B552C5}"},
    {"OmbrelReports.PrintOutputController.2", "{8EC533E5-EFAB-4BCE-8BA2-91E06335F1C6}"},
    {"OmbrelReports.RowsetController.2", "{B6FACC61-A88A-453D-A835-8910FBF9F185}"},
    {"OmbrelReports.DatabaseController.2", "{29AEF66A-38DD-4F32-B323-24AC77A0BCB6}"},
    {"OmbrelReports.DataDefController.2", "{50912D04-4F19-4573-8848-CECE466590C7}"},
};

// Checks two things for a row: that the constant still has its published value, and that its text
// has not occurred earlier in the same table. Both are EXPECT checks, so one run lists all the
// rows that differ instead of stopping at the first. An empty span would pass without checking
// anything.
void expectSame(std::span<const Published> identifiers)
{
    // Starts empty on each call, so repeats are found within one table and not between the two.
    // The texts are enough as keys, because a row whose constant differs from its text already
    // fails the comparison.
    std::set<std::string> seen;
    for (const Published& id : identifiers) {
        // Adds the row's text to any failure reported in this pass of the loop. Without it, the
        // message about a repeated identifier would not say which row it means, since the check
        // itself only sees a bool.
        SCOPED_TRACE(std::string(id.text));
        // The constant is turned into text, rather than the text parsed into a GUID, so a failure
        // shows both values in the form used in the table. For CLSID_TableLink the result must be
        // {037298C0-60E8-4DA6-AC22-C1DA790533C4}, with the leading zero kept. If the constant
        // ended in C5 instead of C4, the texts would differ in the last digit and this row alone
        // would fail.
        EXPECT_EQ(platform::com::formatGuidUtf8(id.constant), id.text);
        // insert gives a pair whose second part is false when the text was there already. This
        // finds a row copied whole and left unchanged, which the comparison above accepts because
        // its text and constant still agree. Such a row usually means that the identifier meant to
        // stand there is not being checked.
        EXPECT_TRUE(seen.insert(std::string(id.text)).second) << "an identifier given twice";
    }
}

// Some neighbours in this table differ in a single digit: IPQXTotallerNodeID begins with D0898EF9
// and IPQXTotallerRequestContext with D0898EFF. A digit mistyped in a constant can therefore turn
// one interface into another, which a check for well-formed identifiers would not notice but a
// comparison with the literal does.
TEST(PublishedIdentifiersTest, TheLibrarysInterfacesAreThePublishedOnes)
{
    expectSame(libraryIdentifiers);
}

// These identifiers are a contract with the other side of a call, so the library cannot change
// them on its own. Several request interfaces lie close together: ISARequest begins with F321EB71,
// ISAMoveElementRequest with F321EB79 and ISARemoveElementRequest with F321EB7D. If the constants
// of two of them were swapped, both rows would fail, and the traces would name the two texts.
TEST(PublishedIdentifiersTest, TheReportServersIdentifiersAreThePublishedOnes)
{
    expectSame(reportServerIdentifiers);
}

// Looks at what is registered rather than at the constants: a class can have a correct CLSID
// constant and still stand in the class table under another value. The rows are searched for by
// ProgID, so the order of the class table does not matter and may change freely.
TEST(PublishedIdentifiersTest, EveryClassOfTheTableHasItsPublishedClsid)
{
    // Kept in a local for the whole test, because found points at an element of it after the inner
    // loop has ended.
    const auto entries = tolvark::objectMapEntries();
    // The loop below goes from the literals to the class table, so by itself it would not notice a
    // class that has no literal row. The equal count closes that gap: with 35 distinct rows and 35
    // entries, finding an entry for each row leaves none over. A 36th class added without a row
    // here stops the test at this line.
    ASSERT_EQ(entries.size(), std::size(libraryClasses));
    for (const PublishedClass& published : libraryClasses) {
        // Names the ProgID in a failure. This matters most for the null check, whose own message
        // would show just a null pointer.
        SCOPED_TRACE(std::string(published.progId));
        // Set to null again for each row, so that a ProgID missing from the class table cannot
        // pass on the entry found for the row before it.
        const platform::com::ObjectMapEntry* found = nullptr;
        // The scan does not stop at a match, so if two entries had the same ProgID the later one
        // would be compared. Whole texts are compared, which keeps
        // OmbrelReports.ReportDefController.2 apart from OmbrelReports.ReportDefController2.2;
        // these are two classes with different CLSIDs.
        for (const platform::com::ObjectMapEntry& entry : entries)
            if (entry.registration.progId == published.progId)
                found = &entry;
        // Has to be an ASSERT, since the next line reads through the pointer. It leaves the test
        // at the first ProgID that is not found, so the rows after it are not checked in that run.
        ASSERT_NE(found, nullptr);
        // A wrong CLSID is reported without ending the loop, so several wrong rows show up
        // together. For OmbrelReports.RowsetController.2 the registration must format as
        // {B6FACC61-A88A-453D-A835-8910FBF9F185}, a CLSID that has no row among the constants
        // above, so this is the one place in these tables where it is held to its text.
        EXPECT_EQ(platform::com::formatGuidUtf8(found->registration.clsid), published.clsid);
    }
}

}  // namespace
