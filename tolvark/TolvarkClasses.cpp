// The library's class table. ProgIDs are "OmbrelReports.<class>.2" with the version-independent
// "OmbrelReports.<class>"; every key's default value is "<class> Class".
#include "tolvark/TolvarkClasses.h"

#include <string>
#include <vector>

namespace tolvark {

namespace {

using platform::com::guid;

struct TolvarkClass {
    int script;  // the number of the class's registration script
    const char* name;
    CLSID clsid;
    const char* threadingModel;                    // as each script writes it, "both" in lower case included
    bool registered;                               // script 102 is present but registered by no class
    platform::com::CreateInstanceFunction create;  // null until the class is built
};

const TolvarkClass classes[] = {
    {101, "ConnectionDirManager", guid("{BF7C534A-FCA2-434A-BFC7-55C01C9A473F}"), "Both", true, nullptr},
    {102, "FetchDirItemSinkMarshaller", guid("{90F22DB8-29EA-4554-8D61-F02C0D40A347}"), "Both", false, nullptr},
    {103, "ReportDefController", guid("{D59C99BD-FA4C-42BC-A49C-3292C0FC8AA1}"), "Both", true, nullptr},
    {104, "CubeDefController", guid("{521E8A8E-CC81-487C-918D-23E27B698BC7}"), "Both", true, nullptr},
    {105, "CubeDrillThruController", guid("{0F24612A-C78E-401C-8D85-2FEE83692CC0}"), "Both", true, nullptr},
    {106, "SearchResultValueGrid", guid("{DC351090-0B4A-4DB3-B255-C6A45B57BE3E}"), "Both", true, nullptr},
    {109, "ReportSource", guid("{1F309029-73BC-455D-B9F0-3A34F6573936}"), "Both", true, nullptr},
    {111, "RequestContext", guid("{0D0D6C02-EA48-455C-91F9-0841308B21BE}"), "Both", true, nullptr},
    {112, "SubreportRequestContext", guid("{7D190B92-7DF6-47D7-B78A-A5AA3BD03E7C}"), "Both", true, nullptr},
    {115, "TotallerNodeID", guid("{40AF70E2-DAC9-4BAA-BF6A-54C40A6D8FF8}"), "both", true, nullptr},
    {117, "TotallerRequestContext", guid("{F67D2A7B-7EAA-4809-9E02-708507A45796}"), "Both", true, nullptr},
    {121, "PageRequestContext", guid("{C701CCEB-7D34-49D3-A197-3255C24956CF}"), "Both", true, nullptr},
    {123, "DrillDownRequestContext", guid("{6A046314-BE39-4F14-AC44-2F5692C6CFC3}"), "Both", true, nullptr},
    {125, "FindTextRequestContext", guid("{C624CFE2-598C-4BB5-8224-FFE326310623}"), "Both", true, nullptr},
    {127, "FindGroupRequestContext", guid("{E344F9CD-C6BC-4104-8189-3490A4404C40}"), "Both", true, nullptr},
    {130, "ExportOptions", guid("{3BB2DE9A-1C63-4F3E-8F42-C9999506D039}"), "Both", true, nullptr},
    {133, "ReportPartFetchOptions", guid("{DE995A50-E70C-40EF-9135-55B2500851E1}"), "Both", true, nullptr},
    {135, "ReportPartRequestContext", guid("{D75D9563-22E4-4865-A419-C041FE7BE46D}"), "Both", true, nullptr},
    {140, "DrillReportPartRequestContext", guid("{6CC0BC73-A868-4179-B686-331B3298DB22}"), "both", true, nullptr},
    {141, "PromptingRequestInfo", guid("{1995F32B-A139-4A5A-9903-5B6EEE71CFF7}"), "Both", true, nullptr},
    {142, "ReportStateInfo", guid("{E91F4330-BA38-455E-8962-097F94639CB4}"), "Both", true, nullptr},
    {143, "SubreportController", guid("{DB110EE4-20ED-49F9-AABD-D32D4308C152}"), "Both", true, nullptr},
    {144, "ReportDefController2", guid("{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}"), "Both", true, nullptr},
    {145, "SearchController", guid("{2682C95A-5D3B-43F3-8EB7-3D0D42B1C70C}"), "Both", true, nullptr},
    {149, "ReportInfo", guid("{B979F255-DBF1-423C-9E67-518DF2985A44}"), "Both", true, nullptr},
    {150, "ReportPartNavigationRequestContext", guid("{39BC0100-B899-4FB8-AF10-8C1300440796}"), "Both", true, nullptr},
    {151, "ReportPartNavigationResult", guid("{7B0A6D6C-5318-4AE7-8F7E-B7AA2D895F09}"), "Both", true, nullptr},
    {153, "PDFExportFormatOptions", guid("{54AC62FD-8221-4B9D-B4E4-BBB2D9C6E56C}"), "Both", true, nullptr},
    {154, "ExcelExportFormatOptions", guid("{9E80C48C-5767-4BFE-B013-A2227070ED42}"), "Both", true, nullptr},
    {155, "RTFWordExportFormatOptions", guid("{BF3E311A-6C33-40BF-8E73-43C1CB9A05EC}"), "Both", true, nullptr},
    {158, "CustomFunctionController", guid("{7FEFEC29-314F-4E28-98D3-43E4F8B552C5}"), "Both", true, nullptr},
    {159, "PrintOutputController", guid("{8EC533E5-EFAB-4BCE-8BA2-91E06335F1C6}"), "Both", true, nullptr},
    {201, "RowsetController", guid("{B6FACC61-A88A-453D-A835-8910FBF9F185}"), "Both", true, nullptr},
    {202, "DatabaseController", guid("{29AEF66A-38DD-4F32-B323-24AC77A0BCB6}"), "Both", true, nullptr},
    {203, "DataDefController", guid("{50912D04-4F19-4573-8848-CECE466590C7}"), "Both", true, nullptr},
};

// The registration texts of one class, kept for the life of the library.
struct ClassTexts {
    std::string description;
    std::string progId;
    std::string versionIndependentProgId;
};

struct Table {
    std::vector<ClassTexts> texts;
    std::vector<platform::com::ObjectMapEntry> entries;

    Table()
    {
        texts.reserve(std::size(classes));  // entries point into texts: no reallocation after this
        for (const TolvarkClass& c : classes) {
            texts.push_back({std::string(c.name) + " Class", "OmbrelReports." + std::string(c.name) + ".2",
                             "OmbrelReports." + std::string(c.name)});
            const ClassTexts& t = texts.back();
            entries.push_back({{c.clsid,
                                t.description,
                                t.progId,
                                t.versionIndependentProgId,
                                c.threadingModel,
                                LIBID_OmbrelReportsControllersLib,
                                {}},
                               c.create,
                               c.registered});
        }
    }
};

}  // namespace

std::span<const platform::com::ObjectMapEntry> objectMapEntries()
{
    static const Table table;
    return table.entries;
}

}  // namespace tolvark
