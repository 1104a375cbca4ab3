// The library's class table, one constant entry per class in the order of its registration
// scripts (the script's number in the comment above each). ProgIDs are "OmbrelReports.<class>.2"
// with the version-independent "OmbrelReports.<class>"; every key's default value is
// "<class> Class"; the threading model is written as each script writes it, "both" in lower case
// included. The texts are literals, as in every library's map, so the table is a constant and
// building it allocates nothing. The creator is null until the class is built; script 102's
// marshaller is in the table but registered by no class.
#include "tolvark/TolvarkClasses.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/Activation.h"
#include "platform/reportserver/models/ModelXmlClasses.h"
#include "shared/lib/xml_util.h"

#include "tolvark/customfunctioncontroller.h"
#include "tolvark/databasecontroller.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/printoutputcontroller.h"
#include "tolvark/qxreportsource.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/saconnectiondirmanager.h"
#include "tolvark/sacubedefcontroller.h"
#include "tolvark/sacubedrillthrucontroller.h"
#include "tolvark/sareportdefcontroller.h"
#include "tolvark/sarowsetcontroller.h"
#include "tolvark/sasearchresultvaluegrid.h"
#include "tolvark/searchcontroller.h"
#include "tolvark/subreportcontroller.h"
#include "tolvark/valueobjects/DrillDownRequestContext.h"
#include "tolvark/valueobjects/DrillReportPartRequestContext.h"
#include "tolvark/valueobjects/ExcelExportFormatOptions.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/FindGroupRequestContext.h"
#include "tolvark/valueobjects/FindTextRequestContext.h"
#include "tolvark/valueobjects/PDFExportFormatOptions.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/PromptingRequestInfo.h"
#include "tolvark/valueobjects/RTFWordExportFormatOptions.h"
#include "tolvark/valueobjects/ReportInfo.h"
#include "tolvark/valueobjects/ReportPartFetchOptions.h"
#include "tolvark/valueobjects/ReportPartNavigationRequestContext.h"
#include "tolvark/valueobjects/ReportPartNavigationResult.h"
#include "tolvark/valueobjects/ReportPartRequestContext.h"
#include "tolvark/valueobjects/ReportStateInfo.h"
#include "tolvark/valueobjects/RequestContext.h"
#include "tolvark/valueobjects/SubreportRequestContext.h"
#include "tolvark/valueobjects/TotallerNodeID.h"
#include "tolvark/valueobjects/TotallerRequestContext.h"

namespace tolvark {

namespace {

using platform::com::guid;

// Describes the library's COM classes in one constant table and puts the classes that occur in
// saved XML on the XML object factory's list. The object map takes the whole table as a span,
// while a lookup by CLSID hands out a single entry's registration data. The XML registration runs
// separately: it gives the factory a name and a creator function for each value class and for each
// model object, and creates no object itself. The table is constant-initialised, so these
// functions can read it from the library's load hook without depending on the order of dynamic
// initialisers.
constexpr platform::com::ObjectMapEntry classes[] = {
    // 101
    {{guid("{BF7C534A-FCA2-434A-BFC7-55C01C9A473F}"),
      "ConnectionDirManager Class",
      "OmbrelReports.ConnectionDirManager.2",
      "OmbrelReports.ConnectionDirManager",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSAConnectionDirManager::Create},
    // 102
    {{guid("{90F22DB8-29EA-4554-8D61-F02C0D40A347}"),
      "FetchDirItemSinkMarshaller Class",
      "OmbrelReports.FetchDirItemSinkMarshaller.2",
      "OmbrelReports.FetchDirItemSinkMarshaller",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     nullptr,
     false},
    // 103
    {{guid("{D59C99BD-FA4C-42BC-A49C-3292C0FC8AA1}"),
      "ReportDefController Class",
      "OmbrelReports.ReportDefController.2",
      "OmbrelReports.ReportDefController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSAReportDefController::Create},
    // 104
    {{guid("{521E8A8E-CC81-487C-918D-23E27B698BC7}"),
      "CubeDefController Class",
      "OmbrelReports.CubeDefController.2",
      "OmbrelReports.CubeDefController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSACubeDefController::Create},
    // 105
    {{guid("{0F24612A-C78E-401C-8D85-2FEE83692CC0}"),
      "CubeDrillThruController Class",
      "OmbrelReports.CubeDrillThruController.2",
      "OmbrelReports.CubeDrillThruController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSACubeDrillThruController::Create},
    // 106
    {{guid("{DC351090-0B4A-4DB3-B255-C6A45B57BE3E}"),
      "SearchResultValueGrid Class",
      "OmbrelReports.SearchResultValueGrid.2",
      "OmbrelReports.SearchResultValueGrid",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSASearchResultValueGrid::Create},
    // 109
    {{guid("{1F309029-73BC-455D-B9F0-3A34F6573936}"),
      "ReportSource Class",
      "OmbrelReports.ReportSource.2",
      "OmbrelReports.ReportSource",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &QXReportSource::Create},
    // 111
    {{guid("{0D0D6C02-EA48-455C-91F9-0841308B21BE}"),
      "RequestContext Class",
      "OmbrelReports.RequestContext.2",
      "OmbrelReports.RequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CRequestContext::Create},
    // 112
    {{guid("{7D190B92-7DF6-47D7-B78A-A5AA3BD03E7C}"),
      "SubreportRequestContext Class",
      "OmbrelReports.SubreportRequestContext.2",
      "OmbrelReports.SubreportRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSubreportRequestContext::Create},
    // 115
    {{guid("{40AF70E2-DAC9-4BAA-BF6A-54C40A6D8FF8}"),
      "TotallerNodeID Class",
      "OmbrelReports.TotallerNodeID.2",
      "OmbrelReports.TotallerNodeID",
      "both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &QXTotallerNodeID::Create},
    // 117
    {{guid("{F67D2A7B-7EAA-4809-9E02-708507A45796}"),
      "TotallerRequestContext Class",
      "OmbrelReports.TotallerRequestContext.2",
      "OmbrelReports.TotallerRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &QXTotallerRequestContext::Create},
    // 121
    {{guid("{C701CCEB-7D34-49D3-A197-3255C24956CF}"),
      "PageRequestContext Class",
      "OmbrelReports.PageRequestContext.2",
      "OmbrelReports.PageRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &QXPageRequestContext::Create},
    // 123
    {{guid("{6A046314-BE39-4F14-AC44-2F5692C6CFC3}"),
      "DrillDownRequestContext Class",
      "OmbrelReports.DrillDownRequestContext.2",
      "OmbrelReports.DrillDownRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &QXDrillDownRequestContext::Create},
    // 125
    {{guid("{C624CFE2-598C-4BB5-8224-FFE326310623}"),
      "FindTextRequestContext Class",
      "OmbrelReports.FindTextRequestContext.2",
      "OmbrelReports.FindTextRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &QXFindTextRequestContext::Create},
    // 127
    {{guid("{E344F9CD-C6BC-4104-8189-3490A4404C40}"),
      "FindGroupRequestContext Class",
      "OmbrelReports.FindGroupRequestContext.2",
      "OmbrelReports.FindGroupRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &QXFindGroupRequestContext::Create},
    // 130
    {{guid("{3BB2DE9A-1C63-4F3E-8F42-C9999506D039}"),
      "ExportOptions Class",
      "OmbrelReports.ExportOptions.2",
      "OmbrelReports.ExportOptions",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CExportOptions::Create},
    // 133
    {{guid("{DE995A50-E70C-40EF-9135-55B2500851E1}"),
      "ReportPartFetchOptions Class",
      "OmbrelReports.ReportPartFetchOptions.2",
      "OmbrelReports.ReportPartFetchOptions",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &ReportPartFetchOptions::Create},
    // 135
    {{guid("{D75D9563-22E4-4865-A419-C041FE7BE46D}"),
      "ReportPartRequestContext Class",
      "OmbrelReports.ReportPartRequestContext.2",
      "OmbrelReports.ReportPartRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &ReportPartRequestContext::Create},
    // 140
    {{guid("{6CC0BC73-A868-4179-B686-331B3298DB22}"),
      "DrillReportPartRequestContext Class",
      "OmbrelReports.DrillReportPartRequestContext.2",
      "OmbrelReports.DrillReportPartRequestContext",
      "both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &DrillReportPartRequestContext::Create},
    // 141
    {{guid("{1995F32B-A139-4A5A-9903-5B6EEE71CFF7}"),
      "PromptingRequestInfo Class",
      "OmbrelReports.PromptingRequestInfo.2",
      "OmbrelReports.PromptingRequestInfo",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CPromptingRequestInfo::Create},
    // 142
    {{guid("{E91F4330-BA38-455E-8962-097F94639CB4}"),
      "ReportStateInfo Class",
      "OmbrelReports.ReportStateInfo.2",
      "OmbrelReports.ReportStateInfo",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CReportStateInfo::Create},
    // 143
    {{guid("{DB110EE4-20ED-49F9-AABD-D32D4308C152}"),
      "SubreportController Class",
      "OmbrelReports.SubreportController.2",
      "OmbrelReports.SubreportController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSubreportController::Create},
    // 144
    {{guid("{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}"),
      "ReportDefController2 Class",
      "OmbrelReports.ReportDefController2.2",
      "OmbrelReports.ReportDefController2",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CReportDefController2::Create},
    // 145
    {{guid("{2682C95A-5D3B-43F3-8EB7-3D0D42B1C70C}"),
      "SearchController Class",
      "OmbrelReports.SearchController.2",
      "OmbrelReports.SearchController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSearchController::Create},
    // 149
    {{guid("{B979F255-DBF1-423C-9E67-518DF2985A44}"),
      "ReportInfo Class",
      "OmbrelReports.ReportInfo.2",
      "OmbrelReports.ReportInfo",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CReportInfo::Create},
    // 150
    {{guid("{39BC0100-B899-4FB8-AF10-8C1300440796}"),
      "ReportPartNavigationRequestContext Class",
      "OmbrelReports.ReportPartNavigationRequestContext.2",
      "OmbrelReports.ReportPartNavigationRequestContext",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CPQXReportPartNavigationRequestContext::Create},
    // 151
    {{guid("{7B0A6D6C-5318-4AE7-8F7E-B7AA2D895F09}"),
      "ReportPartNavigationResult Class",
      "OmbrelReports.ReportPartNavigationResult.2",
      "OmbrelReports.ReportPartNavigationResult",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CPQXReportPartNavigationResult::Create},
    // 153
    {{guid("{54AC62FD-8221-4B9D-B4E4-BBB2D9C6E56C}"),
      "PDFExportFormatOptions Class",
      "OmbrelReports.PDFExportFormatOptions.2",
      "OmbrelReports.PDFExportFormatOptions",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CPDFExportFormatOptions::Create},
    // 154
    {{guid("{9E80C48C-5767-4BFE-B013-A2227070ED42}"),
      "ExcelExportFormatOptions Class",
      "OmbrelReports.ExcelExportFormatOptions.2",
      "OmbrelReports.ExcelExportFormatOptions",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CExcelExportFormatOptions::Create},
    // 155
    {{guid("{BF3E311A-6C33-40BF-8E73-43C1CB9A05EC}"),
      "RTFWordExportFormatOptions Class",
      "OmbrelReports.RTFWordExportFormatOptions.2",
      "OmbrelReports.RTFWordExportFormatOptions",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CRTFWordExportFormatOptions::Create},
    // 158
    {{guid("{7FEFEC29-314F-4E28-98D3-43E4F8B552C5}"),
      "CustomFunctionController Class",
      "OmbrelReports.CustomFunctionController.2",
      "OmbrelReports.CustomFunctionController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CCustomFunctionController::Create},
    // 159
    {{guid("{8EC533E5-EFAB-4BCE-8BA2-91E06335F1C6}"),
      "PrintOutputController Class",
      "OmbrelReports.PrintOutputController.2",
      "OmbrelReports.PrintOutputController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CPrintOutputController::Create},
    // 201
    {{guid("{B6FACC61-A88A-453D-A835-8910FBF9F185}"),
      "RowsetController Class",
      "OmbrelReports.RowsetController.2",
      "OmbrelReports.RowsetController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CSARowsetController::Create},
    // 202
    {{guid("{29AEF66A-38DD-4F32-B323-24AC77A0BCB6}"),
      "DatabaseController Class",
      "OmbrelReports.DatabaseController.2",
      "OmbrelReports.DatabaseController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CDatabaseController::Create},
    // 203
    {{guid("{50912D04-4F19-4573-8848-CECE466590C7}"),
      "DataDefController Class",
      "OmbrelReports.DataDefController.2",
      "OmbrelReports.DataDefController",
      "Both",
      LIBID_OmbrelReportsControllersLib,
      {}},
     &CDataDefController::Create},
};

// Saved value objects name their class by its version-independent ProgID.
template <typename Class>
void registerValueClass()
{
    // The view only borrows the ProgID's characters. That is sound for a ProgID from the class
    // table, since its texts are string literals and last as long as the library is loaded.
    const std::string_view progId = Class::classRegistration().versionIndependentProgId;
    // The iterator pair widens the text one char to one UTF-16 unit, with no decoding:
    // "OmbrelReports.ExportOptions" becomes 27 units from 27 chars. This is right only for ASCII,
    // so a ProgID must stay within it. Building the string may allocate and so may throw;
    // registerXmlClasses catches that. Because the name carries no version suffix, changing a
    // class's version-independent ProgID also changes the name under which the factory knows it.
    _xml_util::registerXmlClass(std::u16string(progId.begin(), progId.end()), &Class::createForXml);
}

// The report server's model objects a saved value object holds are made by their CLSID, in
// process, through the activation API: the library does not contain their classes.
template <std::size_t Index>
HRESULT createModelObjectForXml(REFIID iid, void** object)
{
    // The factory's creator takes just an interface id and an output pointer, with no room to say
    // which class is wanted, so the index is a template argument and each model class gets a
    // function of its own. Activation happens when the factory calls the function, not at
    // registration, so loading the library does not need the model classes to be available yet.
    // The null argument means the object is not aggregated. The HRESULT goes back unchanged, and
    // on success the caller owns the returned reference.
    return CoCreateInstance(platform::reportserver::modelXmlClasses[Index].clsid, nullptr, CLSCTX_INPROC_SERVER, iid,
                            object);
}

// Turns the compile-time indexes into one registration per model class. The unnamed parameter
// exists only so that the compiler can deduce the indexes. The comma fold runs from left to right:
// for three classes the pack is 0, 1, 2, and className[0] is registered with
// createModelObjectForXml<0> first, then 1, then 2. An ordinary loop could not do this, as its
// counter cannot be a template argument. An empty pack registers nothing.
template <std::size_t... Index>
void registerModelClasses(std::index_sequence<Index...>)
{
    (_xml_util::registerXmlClass(platform::reportserver::modelXmlClasses[Index].className,
                                 &createModelObjectForXml<Index>),
     ...);
}

}  // namespace

// The span points straight at the constant table and copies nothing. It stays valid while the
// library is loaded, so the object map built from it in DllMain.cpp can keep it, and several
// threads can read it without a lock.
std::span<const platform::com::ObjectMapEntry> objectMapEntries()
{
    // The span's length comes from the array type, so an entry added to the table is included here
    // with no count to update.
    return classes;
}

// Searches the table from the front and returns a reference, never a copy. The CLSID that script
// 133 registers, for example, is compared with the 16 entries before it and matches the 17th. The
// creator is not looked at, so the marshaller's entry is found too, although its creator is null.
// An unknown CLSID is no error: the caller gets the empty registration and must be ready for its
// empty fields. CLSIDs have to be unique in the table, since the first match hides a later one.
const platform::com::ClassRegistration& classRegistration(REFCLSID clsid)
{
    // It is static because a reference to it leaves the function; a plain local would be gone by
    // the time the caller read it. Each failed lookup returns this same object.
    static constexpr platform::com::ClassRegistration none{};
    const auto* entry =
        std::find_if(std::begin(classes), std::end(classes),
                     [&](const platform::com::ObjectMapEntry& e) { return e.registration.clsid == clsid; });
    // Both branches are const lvalues of the same type, so the conditional yields a reference to
    // the existing object. If either branch became a temporary, the function would return a
    // dangling reference. The end test comes first because the end pointer must not be
    // dereferenced.
    return entry == std::end(classes) ? none : entry->registration;
}

// Runs from the library's load hook, where no caller could handle an exception, so failures stay
// inside. A failure part way leaves the names registered so far in place and does not mark the
// work as done. The next call then starts again from the first class and passes those names to the
// factory a second time.
void registerXmlClasses() noexcept
{
    // The flag is constant-initialised, so it is ready even when the load hook calls this function
    // before dynamic initialisers have run. It is shared by all callers: a thread that arrives
    // during the registration waits for it to finish.
    static std::once_flag once;
    // The try block encloses call_once itself, so that the exception first passes through
    // call_once, which leaves the flag unset. Catching inside the lambda would count a
    // half-finished run as complete.
    try {
        std::call_once(once, [] {
            // The list is kept by hand and is not derived from the table: a new table entry makes
            // a class known to COM but not to the XML factory. A class added here must offer a
            // static classRegistration and a createForXml.
            registerValueClass<CRequestContext>();
            registerValueClass<CSubreportRequestContext>();
            registerValueClass<QXTotallerNodeID>();
            registerValueClass<QXTotallerRequestContext>();
            registerValueClass<QXPageRequestContext>();
            registerValueClass<QXDrillDownRequestContext>();
            registerValueClass<QXFindTextRequestContext>();
            registerValueClass<QXFindGroupRequestContext>();
            registerValueClass<CReportStateInfo>();
            registerValueClass<CPromptingRequestInfo>();
            registerValueClass<ReportPartFetchOptions>();
            registerValueClass<ReportPartRequestContext>();
            registerValueClass<DrillReportPartRequestContext>();
            registerValueClass<CPQXReportPartNavigationRequestContext>();
            registerValueClass<CPQXReportPartNavigationResult>();
            registerValueClass<CExportOptions>();
            registerValueClass<CPDFExportFormatOptions>();
            registerValueClass<CExcelExportFormatOptions>();
            registerValueClass<CRTFWordExportFormatOptions>();
            // The number of model classes is a compile-time constant, so a class added to
            // modelXmlClasses is registered here after a rebuild, with no change to this call.
            registerModelClasses(std::make_index_sequence<platform::reportserver::modelXmlClasses.size()>{});
        });
    } catch (...) {
        // Out of memory: a later load of such an object then fails as a name off the list would.
    }
}

}  // namespace tolvark
