// Scenario "valueobjects": the library's value classes as a late-bound client meets them. Each class
// is made by its ProgID, every property set through IDispatch by name (nested contexts made and
// filled the same way, group paths and report-part identifiers made by the report server), cloned
// through IDispatch with the deep flag left to its default, saved as XML and loaded into a new
// object; it prints its class name and whether the clone and the reload both equal it. Then the
// one-line save of a find-text context whose page context's request context holds a subreport
// context.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/PersistXml.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// A VARIANT this scenario owns.
class Value {
public:
    // An empty VARIANT is what VariantClear expects, so a Value that is never filled can still be
    // destroyed.
    Value() { VariantInit(&value_); }
    // Releases by type: the BSTR is freed, the IDispatch reference released, the SAFEARRAY
    // destroyed with its elements.
    ~Value() { VariantClear(&value_); }
    // A bitwise copy would share the BSTR, interface or array, and two destructors would free it
    // twice.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    static Value number(LONG n)
    {
        Value v;
        v.value_.vt = VT_I4;
        v.value_.lVal = n;
        return v;
    }
    // The length is passed along, so the view needs no terminating null and the text may come from
    // the middle of a longer string.
    static Value text(std::u16string_view t)
    {
        Value v;
        v.value_.vt = VT_BSTR;
        v.value_.bstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
        return v;
    }
    // QueryInterface adds the reference that the destructor later gives back, so the caller keeps
    // its own. A null object, or one without IDispatch, gives a VT_EMPTY value instead of an
    // error; callers that care test the pointer first.
    static Value object(IUnknown* o)
    {
        Value v;
        IDispatch* dispatch = nullptr;
        if (o != nullptr && SUCCEEDED(o->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
            v.value_.vt = VT_DISPATCH;
            v.value_.pdispVal = dispatch;
        }
        return v;
    }
    // Builds a zero-based vector of LONGs. SafeArrayPutElement copies the element at the given
    // index, so {50, 0, 7} ends up as 50 at 0, 0 at 1 and 7 at 2.
    static Value counts(std::initializer_list<LONG> levels)
    {
        Value v;
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(levels.size()));
        LONG index = 0;
        for (LONG level : levels) {
            SafeArrayPutElement(array, &index, &level);
            ++index;
        }
        v.value_.vt = VT_ARRAY | VT_I4;
        v.value_.parray = array;
        return v;
    }
    // The factories return by value and may need this. Emptying the source leaves one owner for
    // the resource; without it the source's destructor would free what the new Value holds.
    Value(Value&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }

    const VARIANT& get() const { return value_; }
    // The old content is cleared first because a callee writes its out parameter without freeing
    // what was there. The pointer is good while this Value lives.
    VARIANT* receive()
    {
        VariantClear(&value_);
        return &value_;
    }

private:
    VARIANT value_;
};

// Arguments come as pointers because an initializer_list would have to copy the Values. The vector
// holds bitwise copies that borrow their strings and interfaces and are never cleared here, so the
// Values must outlive the call. No caller passes more than one argument. A null result means that
// no return value is asked for.
HRESULT call(IUnknown* object, std::u16string_view name, WORD flags, std::initializer_list<const Value*> args,
             Value* result)
{
    std::vector<VARIANT> plain;
    for (const Value* arg : args) {
        plain.push_back(arg->get());
    }
    return callByName(object, name, flags, plain, result != nullptr ? result->receive() : nullptr);
}

// Objects go through here too, so they are set with DISPATCH_PROPERTYPUT and not the by-reference
// form. A temporary passed as value lives until the caller's full expression ends, which covers
// the call.
bool put(IUnknown* object, std::u16string_view name, const Value& value)
{
    return SUCCEEDED(call(object, name, DISPATCH_PROPERTYPUT, {&value}, nullptr));
}

// The view has no promised terminator, so the ProgID is built in a string of its own. The HRESULT
// is dropped; a failure shows as a null pointer.
ComPtr<IUnknown> create(std::u16string_view coclass)
{
    const std::u16string progId = u"OmbrelReports." + std::u16string(coclass);
    ComPtr<IUnknown> object;
    createByProgId(progId.c_str(), IID_IUnknown, object.putVoid());
    return object;
}

// The path mixes types on purpose of coverage: a string first, then the number 2, so
// groupPath(u"Nord") has a VT_BSTR level followed by a VT_I4 level, and both must survive cloning
// and XML.
ComPtr<IUnknown> groupPath(std::u16string_view first)
{
    ComPtr<sa::IPQXGroupPath> path;
    if (SUCCEEDED(createByProgId(u"ReportServer.GroupPath", sa::IPQXGroupPath::iid, path.putVoid()))) {
        path->Add(Value::text(first).get());
        path->Add(Value::number(2).get());
    }
    return path.as<IUnknown>(IID_IUnknown);
}

// Two report-part identifiers of the report server, made by their ProgIDs and filled by name.
ComPtr<IUnknown> reportPart(std::u16string_view objectName)
{
    ComPtr<IUnknown> part;
    createByProgId(u"ReportServer.ReportPartID", IID_IUnknown, part.putVoid());
    // A part with one name missing is not handed out: if either property is refused, the caller
    // gets a null pointer.
    return part && put(part.get(), u"ReportName", Value::text(u"Timbangan.rpt")) &&
                   put(part.get(), u"ObjectName", Value::text(objectName))
               ? part
               : ComPtr<IUnknown>();
}

// The result is whole or null: a failure on the second part also drops the collection that already
// holds the first.
ComPtr<IUnknown> reportPartIds()
{
    ComPtr<IUnknown> ids;
    createByProgId(u"ReportServer.ReportPartIDs", IID_IUnknown, ids.putVoid());
    for (const std::u16string_view name : {u"Tabel", u"Grafik"}) {
        const ComPtr<IUnknown> part = reportPart(name);
        // With a null part this is an empty value, but the test on the next line returns before
        // Add could receive it.
        const Value item = Value::object(part.get());
        if (!ids || !part || FAILED(call(ids.get(), u"Add", DISPATCH_METHOD, {&item}, nullptr))) {
            return {};
        }
    }
    return ids;
}

// Every property of the class away from its default; false where a step failed.
bool fill(IUnknown* object, std::u16string_view coclass);

// Calls fill, which calls back here for nested contexts. The recursion ends because no class
// contains itself, directly or through others: DrillDownRequestContext leads to
// PageRequestContext, RequestContext, SubreportRequestContext and TotallerNodeID, which needs just
// a group path. A failure at any depth turns into null at the top.
ComPtr<IUnknown> filled(std::u16string_view coclass)
{
    ComPtr<IUnknown> object = create(coclass);
    return object && fill(object.get(), coclass) ? object : ComPtr<IUnknown>();
}

// A null value means that making the nested object failed, so it is reported as false instead of
// being put as an empty value.
bool putObject(IUnknown* object, std::u16string_view name, const ComPtr<IUnknown>& value)
{
    return value && put(object, name, Value::object(value.get()));
}

// The && chains stop at the first refused property. A class added to the list in
// valueObjectsScenario needs a branch here, or it is reported as failed.
bool fill(IUnknown* object, std::u16string_view coclass)
{
    if (coclass == u"RequestContext") {
        // Two separate TotallerNodeID objects result: one inside the subreport context and one
        // held directly.
        return putObject(object, u"SubreportRequestContext", filled(u"SubreportRequestContext")) &&
               putObject(object, u"TotallerNodeID", filled(u"TotallerNodeID"));
    }
    if (coclass == u"SubreportRequestContext") {
        // The negative position makes a sign lost in the XML show up as an unequal reload.
        return putObject(object, u"TotallerNodeID", filled(u"TotallerNodeID")) &&
               put(object, u"SubreportName", Value::text(u"Ringkasan")) &&
               put(object, u"PageNumber", Value::number(4)) && put(object, u"XPosition", Value::number(-20)) &&
               put(object, u"YPosition", Value::number(880));
    }
    if (coclass == u"TotallerNodeID") {
        return putObject(object, u"GroupPath", groupPath(u"Nord")) &&
               put(object, u"GroupName", Value::text(u"Material")) &&
               put(object, u"GroupNamePath", Value::text(u"Company/Material"));
    }
    if (coclass == u"TotallerRequestContext") {
        // The array has a zero between two other counts, so a dropped element or a changed order
        // would be noticed by a comparison of the elements.
        return putObject(object, u"RequestContext", filled(u"RequestContext")) &&
               put(object, u"StartingChildNumber", Value::number(10)) &&
               put(object, u"NumberLevelsPastRoot", Value::number(2)) &&
               put(object, u"MaxNodeCounts", Value::counts({50, 0, 7})) &&
               putObject(object, u"RootGroupPath", groupPath(u"Selatan"));
    }
    if (coclass == u"PageRequestContext") {
        return putObject(object, u"RequestContext", filled(u"RequestContext")) &&
               put(object, u"PageNumber", Value::number(9));
    }
    if (coclass == u"DrillDownRequestContext") {
        return putObject(object, u"PageRequestContext", filled(u"PageRequestContext")) &&
               put(object, u"XPosition", Value::number(1440)) && put(object, u"YPosition", Value::number(720));
    }
    if (coclass == u"FindTextRequestContext") {
        return putObject(object, u"PageRequestContext", filled(u"PageRequestContext")) &&
               put(object, u"Text", Value::text(u"B 1234 KX")) && put(object, u"SearchDirection", Value::number(1));
    }
    if (coclass == u"FindGroupRequestContext") {
        return putObject(object, u"RequestContext", filled(u"RequestContext")) &&
               putObject(object, u"GroupPath", groupPath(u"Timur"));
    }
    if (coclass == u"ReportStateInfo") {
        // The formulas contain braces, quotes and a > sign, which have to come back from the XML
        // unchanged.
        return put(object, u"SelectionFormula", Value::text(u"{Timbang.Berat} > 1000")) &&
               put(object, u"ViewTimeSelectionFormula", Value::text(u"{Timbang.Truk} = 'B 1234 KX'"));
    }
    if (coclass == u"PromptingRequestInfo") {
        // -1 is the number of VARIANT_TRUE, but it is sent as VT_I4 like the other numbers, so a
        // property of another type depends on the callee converting it.
        return put(object, u"All", Value::number(0)) && put(object, u"IncludeOndemandSubreport", Value::number(-1)) &&
               put(object, u"ReportName", Value::text(u"Laporan Harian"));
    }
    if (coclass == u"ReportPartFetchOptions") {
        return put(object, u"BookmarkDataContext", Value::text(u"Gudang=3")) &&
               put(object, u"IsSearchForward", Value::number(-1)) && put(object, u"PageNumber", Value::number(2)) &&
               put(object, u"PageSize", Value::number(25));
    }
    if (coclass == u"ReportPartRequestContext") {
        return putObject(object, u"ReportPartIDs", reportPartIds()) &&
               putObject(object, u"ReportPartFetchOptions", filled(u"ReportPartFetchOptions"));
    }
    if (coclass == u"DrillReportPartRequestContext") {
        return putObject(object, u"ReportPartIDs", reportPartIds()) && put(object, u"XOffset", Value::number(-30)) &&
               put(object, u"YOffset", Value::number(1440));
    }
    if (coclass == u"ReportPartNavigationRequestContext") {
        return putObject(object, u"ReportPart", reportPart(u"Ringkasan"));
    }
    if (coclass == u"ReportPartNavigationResult") {
        // The property is named DrillDownContext, yet the object it is given is a TotallerNodeID.
        return put(object, u"PageNumber", Value::number(7)) && put(object, u"SectionNumber", Value::number(3)) &&
               putObject(object, u"DrillDownContext", filled(u"TotallerNodeID"));
    }
    if (coclass == u"ExportOptions") {
        return put(object, u"ExportFormatType", Value::number(2)) &&
               putObject(object, u"FormatOptions", filled(u"ExcelExportFormatOptions"));
    }
    if (coclass == u"PDFExportFormatOptions" || coclass == u"RTFWordExportFormatOptions") {
        return put(object, u"StartPageNumber", Value::number(2)) && put(object, u"EndPageNumber", Value::number(5));
    }
    if (coclass == u"ExcelExportFormatOptions") {
        return put(object, u"StartPageNumber", Value::number(1)) && put(object, u"EndPageNumber", Value::number(3)) &&
               put(object, u"BaseAreaType", Value::number(4)) &&
               put(object, u"ExcelTabHasColumnHeadings", Value::number(0)) &&
               put(object, u"UseConstantColWidth", Value::number(0)) &&
               put(object, u"BaseAreaGroupNumber", Value::number(2)) &&
               put(object, u"ConstantColWidth", Value::number(1440));
    }
    // Reached for a name without a branch, so filled returns null for it.
    return false;
}

// A new document with one element, the object saved under it.
ComPtr<IXmlDomDocument> saved(IUnknown* object, ComPtr<IXmlDomElement>& element)
{
    ComPtr<IXmlDomDocument> document;
    ComPtr<ISPersistXml> persist;
    ComBstr tag(u"Context");
    // The element is attached to the document before the object writes into it. When a later step
    // fails, element may already be set, so callers must test the returned document and not the
    // element.
    if (FAILED(platform::com::createXmlDocument(document.put())) ||
        FAILED(document->createElement(tag.get(), element.put())) ||
        FAILED(document->appendChild(element.get(), nullptr)) ||
        FAILED(object->QueryInterface(ISPersistXml::iid, persist.putVoid())) ||
        FAILED(persist->SaveXml(element.get(), 0, nullptr))) {
        return {};
    }
    return document;
}

// A failed call, a result that is not a VT_BOOL and a plain "not equal" all give false; the caller
// cannot tell them apart.
bool equals(IUnknown* object, IUnknown* other)
{
    Value result;
    const Value target = Value::object(other);
    return SUCCEEDED(call(object, u"Equals", DISPATCH_METHOD, {&target}, &result)) && result.get().vt == VT_BOOL &&
           result.get().boolVal == VARIANT_TRUE;
}

bool roundTrip(IUnknown* object, std::u16string_view coclass)
{
    // Owns the clone until the function returns, so the pdispVal used in the comparison below is
    // just borrowed.
    Value clone;
    if (FAILED(call(object, u"Clone", DISPATCH_METHOD, {}, &clone)) || clone.get().vt != VT_DISPATCH) {
        return false;
    }
    ComPtr<IXmlDomElement> element;
    // The reload reads the very element that was written, in memory; no XML text is produced or
    // parsed here.
    ComPtr<IXmlDomDocument> document = saved(object, element);
    ComPtr<IUnknown> reloaded = create(coclass);
    ComPtr<ISPersistXml> persist;
    if (!document || !reloaded || FAILED(reloaded->QueryInterface(ISPersistXml::iid, persist.putVoid())) ||
        FAILED(persist->LoadXml(element.get(), nullptr))) {
        return false;
    }
    // The last comparison guards the first two: a fresh object with default values must differ
    // from the reload. Otherwise an Equals that says yes to everything, or properties that never
    // took their values, would pass as a round trip.
    return equals(object, clone.get().pdispVal) && equals(object, reloaded.get()) &&
           !equals(create(coclass).get(), reloaded.get());
}

// Cuts each UTF-16 unit down to one char without encoding it, so this must not be used for text
// beyond ASCII.
std::string utf8Of(std::u16string_view text)
{
    return std::string(text.begin(), text.end());  // the class names are ASCII
}

void findTextXml()
{
    // Made with create and not filled, so apart from the links and the search direction the
    // properties keep their defaults in the saved XML.
    ComPtr<IUnknown> find = create(u"FindTextRequestContext");
    ComPtr<IUnknown> page = create(u"PageRequestContext");
    ComPtr<IUnknown> request = create(u"RequestContext");
    ComPtr<IUnknown> subreport = create(u"SubreportRequestContext");
    // Linked from the inside out: subreport into request, request into page, page into find. Each
    // context is complete before it is handed on, so the result is the same whether a property
    // keeps the object or a copy.
    if (!find || !page || !request || !subreport || !putObject(request.get(), u"SubreportRequestContext", subreport) ||
        !putObject(page.get(), u"RequestContext", request) || !putObject(find.get(), u"PageRequestContext", page) ||
        !put(find.get(), u"SearchDirection", Value::number(1))) {
        printLine("findtext.xml", "failed");
        return;
    }
    ComPtr<IXmlDomElement> element;
    ComPtr<IXmlDomDocument> document = saved(find.get(), element);
    std::string text;
    if (!document || FAILED(platform::com::xmlDocumentText(document.get(), &text))) {
        printLine("findtext.xml", "failed");
        return;
    }
    // The result must fit on one printed line. Only CR and LF go: "<a>\r\n  <b/>" becomes "<a>
    // <b/>", with the indentation kept.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }), text.end());
    printLine("findtext.xml", text);
}

}  // namespace

// Failures show in the printed lines alone: a class that fails does not stop the ones after it,
// and the return value is 0 either way.
int valueObjectsScenario()
{
    for (const std::u16string_view coclass :
         {u"RequestContext", u"SubreportRequestContext", u"TotallerNodeID", u"TotallerRequestContext",
          u"PageRequestContext", u"DrillDownRequestContext", u"FindTextRequestContext", u"FindGroupRequestContext",
          u"ReportPartFetchOptions", u"ReportPartRequestContext", u"DrillReportPartRequestContext",
          u"ReportPartNavigationRequestContext", u"ReportPartNavigationResult", u"ReportStateInfo",
          u"PromptingRequestInfo", u"ExportOptions", u"PDFExportFormatOptions", u"RTFWordExportFormatOptions",
          u"ExcelExportFormatOptions"}) {
        const std::string name = utf8Of(coclass);
        ComPtr<IUnknown> object = filled(coclass);
        // Null covers more than creation: a refused property or a nested object that could not be
        // made also ends in the ".create" line.
        if (!object) {
            printLine(name + ".create", "failed");
            continue;
        }
        Value className;
        // When the property cannot be read as a string, the classname line is left out, and the
        // round trip still runs.
        if (SUCCEEDED(call(object.get(), u"ClassName", DISPATCH_PROPERTYGET, {}, &className)) &&
            className.get().vt == VT_BSTR) {
            printLine(name + ".classname", ComBstr(className.get().bstrVal).toUtf8());
        }
        printLine(name + ".roundtrip", roundTrip(object.get(), coclass) ? "1" : "0");
    }
    findTextXml();
    return 0;
}

}  // namespace tolvark::client
