// What the controller library's value classes cost over the bare work, on a find-text context whose
// page context's request context holds a subreport context (the rest left at its defaults): the XML
// round trip (saved through ISPersistXml under an element of a new DOM document, the document
// written to text, parsed into a new document and loaded into a new object) beside the same tree
// built, written, parsed and read into plain structs by pugixml alone; and a deep Clone plus Equals
// beside the same data as plain C++ structs copied and compared. The classes are linked in process.
// Then, to show where the time goes: Clone alone, Equals alone, the making of one object, and
// the plain data with each nested context on the heap. The closing lines give the ratios.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/ipqxobject.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/RequestContexts.h"
#include "tolvark/valueobjects/FindTextRequestContext.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/RequestContext.h"
#include "tolvark/valueobjects/SubreportRequestContext.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

using bench::fail;

template <typename Class, typename I>
ComPtr<I> make()
{
    return bench::make<Class, I>("a value class cannot be created");
}

// The context the scenario client saves: find-text over page over request over subreport, the
// search direction set to backward.
ComPtr<IPQXFindTextRequestContext> newFindText()
{
    auto find = make<tolvark::QXFindTextRequestContext, IPQXFindTextRequestContext>();
    auto page = make<tolvark::QXPageRequestContext, IPQXPageRequestContext>();
    auto request = make<tolvark::CRequestContext, IPQXRequestContext>();
    auto subreport = make<tolvark::CSubreportRequestContext, IPQXSubreportRequestContext>();
    if (FAILED(request->put_SubreportRequestContext(subreport.get())) ||
        FAILED(page->put_RequestContext(request.get())) || FAILED(find->put_PageRequestContext(page.get())) ||
        FAILED(find->put_SearchDirection(1)))
        fail("the find-text context cannot be filled");
    return find;
}

bool equal(IUnknown* one, IUnknown* other)
{
    ComPtr<IPQXObject> a = ComPtr<IUnknown>(one).as<IPQXObject>(IPQXObject::iid);
    ComPtr<IPQXObject> b = ComPtr<IUnknown>(other).as<IPQXObject>(IPQXObject::iid);
    VARIANT_BOOL result = VARIANT_FALSE;
    return a && b && SUCCEEDED(a->Equals(b.get(), &result)) && result == VARIANT_TRUE;
}

// The object saved under the one element of a new document, the document written as text.
bool savedText(IUnknown* object, std::string& text)
{
    static const ComBstr tag(u"Context");
    ComPtr<IXmlDomDocument> document;
    ComPtr<IXmlDomElement> element;
    ComPtr<ISPersistXml> persist;
    return SUCCEEDED(platform::com::createXmlDocument(document.put())) &&
           SUCCEEDED(document->createElement(tag.get(), element.put())) &&
           SUCCEEDED(document->appendChild(element.get(), nullptr)) &&
           SUCCEEDED(object->QueryInterface(ISPersistXml::iid, persist.putVoid())) &&
           SUCCEEDED(persist->SaveXml(element.get(), 0, nullptr)) &&
           SUCCEEDED(platform::com::xmlDocumentText(document.get(), &text));
}

// Save, write, parse, load: one round trip through the DOM; the new object, or null on failure.
ComPtr<IUnknown> roundTrip(IUnknown* object)
{
    std::string text;
    if (!savedText(object, text))
        return {};
    ComPtr<IXmlDomDocument> parsed;
    ComPtr<IXmlDomElement> top;
    if (platform::com::parseXmlDocument(text, parsed.put()) != S_OK || parsed->get_documentElement(top.put()) != S_OK)
        return {};
    auto loaded = make<tolvark::QXFindTextRequestContext, ISPersistXml>();
    if (FAILED(loaded->LoadXml(top.get(), nullptr)))
        return {};
    return loaded.as<IUnknown>(IID_IUnknown);
}

// ---- The same data as plain values ----

// Each nested context held by value: a copy is one flat copy, as a value type's would be.
struct PlainTotallerNode {
    std::string groupName, groupNamePath;
    bool operator==(const PlainTotallerNode&) const = default;
};
struct PlainSubreport {
    std::optional<PlainTotallerNode> totallerNode;
    std::string name;
    long x = 0, y = 0, pageNumber = 1;
    bool operator==(const PlainSubreport&) const = default;
};
struct PlainRequest {
    std::optional<PlainSubreport> subreport;
    std::optional<PlainTotallerNode> totallerNode;
    bool operator==(const PlainRequest&) const = default;
};
struct PlainPage {
    std::optional<PlainRequest> request;
    long pageNumber = 1;
    bool operator==(const PlainPage&) const = default;
};
struct PlainFindText {
    std::optional<PlainPage> page;
    std::string text;
    long searchDirection = 0;
    bool operator==(const PlainFindText&) const = default;
};

// The same tree with each nested context on the heap, as the objects are: a box that copies what
// it holds and compares by content. Not a pair of its own: it shows what the allocations alone cost.
template <typename T>
class Box {
public:
    Box() = default;
    explicit Box(T value) : held_(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : held_(other.held_ ? std::make_unique<T>(*other.held_) : nullptr) {}
    Box& operator=(const Box& other)
    {
        held_ = other.held_ ? std::make_unique<T>(*other.held_) : nullptr;
        return *this;
    }
    bool operator==(const Box& other) const
    {
        return held_ == other.held_ || (held_ && other.held_ && *held_ == *other.held_);
    }

private:
    std::unique_ptr<T> held_;
};
struct HeapSubreport {
    Box<PlainTotallerNode> totallerNode;
    std::string name;
    long x = 0, y = 0, pageNumber = 1;
    bool operator==(const HeapSubreport&) const = default;
};
struct HeapRequest {
    Box<HeapSubreport> subreport;
    Box<PlainTotallerNode> totallerNode;
    bool operator==(const HeapRequest&) const = default;
};
struct HeapPage {
    Box<HeapRequest> request;
    long pageNumber = 1;
    bool operator==(const HeapPage&) const = default;
};
struct HeapFindText {
    Box<HeapPage> page;
    std::string text;
    long searchDirection = 0;
    bool operator==(const HeapFindText&) const = default;
};

PlainFindText plainFindText()
{
    PlainFindText find;
    find.page.emplace().request.emplace().subreport.emplace();
    find.searchDirection = 1;
    return find;
}

// The pugixml tree the DOM save makes of it, element for element and attribute for attribute.
void number(pugi::xml_node parent, const char* name, long value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(std::string(digits, end).c_str());
}
// Written with its text node even when empty, as the DOM writes it: an open and a close tag.
void text(pugi::xml_node parent, const char* name, const std::string& value)
{
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(value.c_str());
}
pugi::xml_node object(pugi::xml_node parent, const char* name, const char* type)
{
    pugi::xml_node element = parent.append_child(name);
    element.append_attribute("xsi:type") = type;
    element.append_attribute("version") = "2";
    return element;
}
void write(pugi::xml_node parent, const char* name, const std::optional<PlainTotallerNode>& node)
{
    pugi::xml_node element = node ? object(parent, name, "OmbrelReports.TotallerNodeID") : parent.append_child(name);
    if (node) {
        text(element, "GroupName", node->groupName);
        text(element, "GroupNamePath", node->groupNamePath);
    }
}
void write(pugi::xml_document& document, const PlainFindText& find)
{
    pugi::xml_node top = document.append_child("Context");
    top.append_attribute("version") = "2";
    if (find.page) {
        pugi::xml_node page = object(top, "PageRequestContext", "OmbrelReports.PageRequestContext");
        if (find.page->request) {
            pugi::xml_node request = object(page, "RequestContext", "OmbrelReports.RequestContext");
            if (const auto& sub = find.page->request->subreport) {
                pugi::xml_node element = object(request, "SubreportContext", "OmbrelReports.SubreportRequestContext");
                write(element, "TotallerNode", sub->totallerNode);
                text(element, "SubreportName", sub->name);
                number(element, "xPos", sub->x);
                number(element, "yPos", sub->y);
                number(element, "PageNumber", sub->pageNumber);
            } else {
                request.append_child("SubreportContext");
            }
            write(request, "TotallerNodeID", find.page->request->totallerNode);
            request.append_child("ReportStateInfo");
        } else {
            page.append_child("RequestContext");
        }
        number(page, "PageNumber", find.page->pageNumber);
    } else {
        top.append_child("PageRequestContext");
    }
    text(top, "Text", find.text);
    number(top, "SearchMode", find.searchDirection);
}

long readNumber(pugi::xml_node element)
{
    const std::string_view digits = element.child_value();
    long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}
// An element stands for an object when it names its class; an empty one is a null object.
bool holdsObject(pugi::xml_node element)
{
    return !element.attribute("xsi:type").empty();
}
std::optional<PlainTotallerNode> readNode(pugi::xml_node element)
{
    if (!holdsObject(element))
        return std::nullopt;
    return PlainTotallerNode{element.child_value("GroupName"), element.child_value("GroupNamePath")};
}
PlainFindText read(const pugi::xml_document& document)
{
    PlainFindText find;
    const pugi::xml_node top = document.child("Context");
    if (const pugi::xml_node page = top.child("PageRequestContext"); holdsObject(page)) {
        PlainPage& p = find.page.emplace();
        if (const pugi::xml_node request = page.child("RequestContext"); holdsObject(request)) {
            PlainRequest& r = p.request.emplace();
            if (const pugi::xml_node sub = request.child("SubreportContext"); holdsObject(sub)) {
                PlainSubreport& s = r.subreport.emplace();
                s.totallerNode = readNode(sub.child("TotallerNode"));
                s.name = sub.child_value("SubreportName");
                s.x = readNumber(sub.child("xPos"));
                s.y = readNumber(sub.child("yPos"));
                s.pageNumber = readNumber(sub.child("PageNumber"));
            }
            r.totallerNode = readNode(request.child("TotallerNodeID"));
        }
        p.pageNumber = readNumber(page.child("PageNumber"));
    }
    find.text = top.child_value("Text");
    find.searchDirection = readNumber(top.child("SearchMode"));
    return find;
}

// Build and write: the text the DOM save gives, by pugixml alone.
std::string plainXmlText(const PlainFindText& find)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    write(document, find);
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return out.str();
}

// Build, write, parse, read: the bare round trip.
std::optional<PlainFindText> plainRoundTrip(const PlainFindText& find)
{
    const std::string text = plainXmlText(find);
    pugi::xml_document parsed;
    if (!parsed.load_buffer(text.data(), text.size()))
        return std::nullopt;
    return read(parsed);
}

// ---- The benchmarks ----

void BM_XmlRoundTrip(benchmark::State& state)
{
    ComPtr<IPQXFindTextRequestContext> find = newFindText();
    for (auto _ : state) {
        ComPtr<IUnknown> loaded = roundTrip(find.get());
        benchmark::DoNotOptimize(loaded.get());
    }
}

void BM_PugixmlRoundTrip(benchmark::State& state)
{
    const PlainFindText find = plainFindText();
    for (auto _ : state) {
        std::optional<PlainFindText> loaded = plainRoundTrip(find);
        benchmark::DoNotOptimize(loaded);
    }
}

void BM_CloneEquals(benchmark::State& state)
{
    ComPtr<IPQXObject> find = newFindText().as<IPQXObject>(IPQXObject::iid);
    for (auto _ : state) {
        ComPtr<IPQXObject> clone;
        find->Clone(VARIANT_TRUE, clone.put());
        VARIANT_BOOL same = VARIANT_FALSE;
        find->Equals(clone.get(), &same);
        benchmark::DoNotOptimize(same);
    }
}

void BM_PlainCopyEquals(benchmark::State& state)
{
    PlainFindText find = plainFindText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&find);  // the compiler may no longer assume what it holds
        const PlainFindText copy = find;
        bool same = copy == find;
        benchmark::DoNotOptimize(same);
    }
}

// The two halves of the pair and what one object costs to make, to show where the time goes.
void BM_CloneOnly(benchmark::State& state)
{
    ComPtr<IPQXObject> find = newFindText().as<IPQXObject>(IPQXObject::iid);
    for (auto _ : state) {
        ComPtr<IPQXObject> clone;
        find->Clone(VARIANT_TRUE, clone.put());
        benchmark::DoNotOptimize(clone.get());
    }
}

void BM_EqualsOnly(benchmark::State& state)
{
    ComPtr<IPQXObject> find = newFindText().as<IPQXObject>(IPQXObject::iid);
    ComPtr<IPQXObject> clone;
    find->Clone(VARIANT_TRUE, clone.put());
    for (auto _ : state) {
        VARIANT_BOOL same = VARIANT_FALSE;
        find->Equals(clone.get(), &same);
        benchmark::DoNotOptimize(same);
    }
}

void BM_CreateOne(benchmark::State& state)
{
    for (auto _ : state) {
        ComPtr<IPQXPageRequestContext> page = make<tolvark::QXPageRequestContext, IPQXPageRequestContext>();
        benchmark::DoNotOptimize(page.get());
    }
}

void BM_HeapCopyEquals(benchmark::State& state)
{
    HeapRequest request;
    request.subreport = Box<HeapSubreport>(HeapSubreport{});
    HeapPage page;
    page.request = Box<HeapRequest>(std::move(request));
    HeapFindText find;
    find.page = Box<HeapPage>(std::move(page));
    find.searchDirection = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&find);
        const HeapFindText copy = find;
        bool same = copy == find;
        benchmark::DoNotOptimize(same);
    }
}

BENCHMARK(BM_XmlRoundTrip);
BENCHMARK(BM_PugixmlRoundTrip);
BENCHMARK(BM_CloneEquals);
BENCHMARK(BM_PlainCopyEquals);
BENCHMARK(BM_CloneOnly);
BENCHMARK(BM_EqualsOnly);
BENCHMARK(BM_CreateOne);
BENCHMARK(BM_HeapCopyEquals);

// Each side once before timing: a wrong round trip or clone would make its figure meaningless.
void checkBothSides()
{
    ComPtr<IPQXFindTextRequestContext> find = newFindText();
    ComPtr<IUnknown> loaded = roundTrip(find.get());
    if (!loaded || !equal(find.get(), loaded.get()))
        fail("the XML round trip does not give an equal context");
    ComPtr<IPQXObject> clone;
    if (FAILED(find.as<IPQXObject>(IPQXObject::iid)->Clone(VARIANT_TRUE, clone.put())) ||
        !equal(find.get(), clone.get()))
        fail("the deep clone is not equal");
    ComPtr<IPQXFindTextRequestContext> other = make<tolvark::QXFindTextRequestContext, IPQXFindTextRequestContext>();
    if (equal(find.get(), other.get()))
        fail("a default context compares equal to the filled one");
    // The bare side must write the very text the DOM writes, line ends apart, or it does less work.
    std::string domText;
    if (!savedText(find.get(), domText))
        fail("the find-text context cannot be saved");
    std::erase(domText, '\n');
    if (const std::string plainText = plainXmlText(plainFindText()); plainText != domText) {
        std::fprintf(stderr, "DOM:     %s\npugixml: %s\n", domText.c_str(), plainText.c_str());
        fail("pugixml alone does not write the text the DOM save writes");
    }
    if (plainRoundTrip(plainFindText()) != plainFindText())
        fail("the pugixml round trip does not give equal values");
}

}  // namespace

int main(int argc, char** argv)
{
    tolvark::registerXmlClasses();
    checkBothSides();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Pair {
        const char* what;
        const char* work;
        const char* bare;
        double goal;
    };
    std::printf("\nvalue classes / bare work\n");
    for (const Pair& pair : {Pair{"xml round trip", "BM_XmlRoundTrip", "BM_PugixmlRoundTrip", 10},
                             Pair{"clone and equals", "BM_CloneEquals", "BM_PlainCopyEquals", 10}}) {
        const double work = reporter.time(pair.work);
        const double bare = reporter.time(pair.bare);
        if (work > 0 && bare > 0)
            std::printf("  %-40s %8.1f ns / %8.1f ns = %5.1f  (goal <= %.0f)\n", pair.what, work, bare, work / bare,
                        pair.goal);
    }
    benchmark::Shutdown();
    return 0;
}
