// What answering a client's request for the parameter fields to prompt for costs once the
// controller holds the server's answer:
//   prompt from cache   IPQXParameterFieldController::GetPromptParameterFields without a bag
//                       (option 0, every field) on a controller whose cache is filled: the main
//                       report's 50 parameter fields and those of 20 subreports of 50 fields each,
//                       deep-copied into a new collection (1,050 fields).
//     bare              the same 1,050 fields deep-copied into a new collection by hand.
// The cache is filled once before the timing by a first call, which asks the quiet fake agent
// (request 211) for the subreports. The controller comes from libtolvark.so and the models and
// undo manager from libreportserver.so, both registered into a registry file of the benchmark's
// own. The closing line gives the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/QuietAgent.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/PropertyBagsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tolvark/interfaces/DataDefController.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;

using bench::check;
using bench::createByClsid;
using bench::fail;

constexpr LONG textKind = 11;
constexpr LONG fieldsPerReport = 50;
constexpr LONG subreportCount = 20;
constexpr LONG promptRequest = 211;
constexpr LONG answerCount = fieldsPerReport * (subreportCount + 1);

std::u16string textOf(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// A report's parameters, each with a default value as a report has them.
ComPtr<sa::IPQXFields> parametersOf(const std::string& report)
{
    const auto fields = createByClsid<sa::IPQXFields>(CLSID_Fields, "a field collection cannot be made");
    check(fields->Reserve(fieldsPerReport), "Reserve failed");
    for (LONG i = 0; i < fieldsPerReport; ++i) {
        const auto field =
            createByClsid<sa::IPQXParameterField>(CLSID_ParameterField, "a parameter field cannot be made");
        check(field->put_Name(ComBstr(textOf(report + "Parameter" + std::to_string(i))).get()), "put_Name failed");
        check(field->put_ValueKind(textKind), "put_ValueKind failed");
        check(field->put_ReportName(ComBstr(textOf(report)).get()), "put_ReportName failed");
        const auto values = createByClsid<sa::IPQXValues>(CLSID_Values, "a value collection cannot be made");
        check(values->Add(ComVariant(u"default").get()), "Add failed");
        check(field->put_DefaultValues(values.get()), "put_DefaultValues failed");
        ComPtr<sa::IPQXField> asField;
        check(field->QueryInterface(sa::IPQXField::iid, asField.putVoid()), "a parameter field is no field");
        check(fields->Add(asField.get()), "Add failed");
    }
    return fields;
}

std::string subreportName(LONG i)
{
    return "Sub" + std::to_string(i);
}

// The server's answer: one bag per subreport (none on demand).
ComPtr<sa::IPQXPropertyBags> serverAnswer()
{
    const auto bags = createByClsid<sa::IPQXPropertyBags>(CLSID_PropertyBags, "the reply cannot be made");
    for (LONG i = 0; i < subreportCount; ++i) {
        const auto bag = createByClsid<sa::IPQXPropertyBag>(CLSID_PropertyBag, "a bag cannot be made");
        const ComPtr<sa::IPQXFields> fields = parametersOf(subreportName(i));
        VARIANT held{};
        held.vt = VT_DISPATCH;
        held.pdispVal = fields.get();
        check(bag->put_Value(ComBstr(u"ReportName").get(), ComVariant(textOf(subreportName(i))).get()),
              "put_Value failed");
        check(bag->put_Value(ComBstr(u"ParameterFields").get(), held), "put_Value failed");
        check(bag->put_Value(ComBstr(u"IsOnDemandSubreport").get(), ComVariant(false).get()), "put_Value failed");
        check(bags->Add(bag.get()), "Add failed");
    }
    return bags;
}

LONG countOf(sa::IPQXFields* fields)
{
    LONG count = 0;
    check(fields->get_Count(&count), "a collection cannot be counted");
    return count;
}

// The controller on the quiet agent with the main report's parameters and its cache filled.
struct Fixture {
    Fixture()
    {
        agent = bench::quietAgent();
        agent->respond(promptRequest, FakeRemoteAgent::makeResult(S_OK, serverAnswer().get()));
        controller = createByClsid<IPQXDataDefController>(CLSID_DataDefController, "the controller cannot be made");
        check(controller->put_RemoteAgent(agent->asAgent()), "put_RemoteAgent failed");
        const auto definition =
            createByClsid<sa::IPQXDataDefinition>(CLSID_DataDefinition, "a data definition cannot be made");
        ComPtr<sa::IPQXFields> own;
        check(definition->get_ParameterFields(own.put()), "the parameter fields cannot be read");
        main = parametersOf("");
        for (LONG i = 0; i < fieldsPerReport; ++i) {
            ComPtr<sa::IPQXField> field;
            check(main->get_Item(i, field.put()), "get_Item failed");
            check(own->Add(field.get()), "Add failed");
        }
        check(controller->put_DataDefinition(definition.get()), "put_DataDefinition failed");
        check(controller->get_ParameterFieldController(parameters.put()), "no parameter-field controller");
        // Without a host the controller asks the server once; from then on the cache answers.
        ComPtr<sa::IPQXFields> first;
        check(parameters->GetPromptParameterFields(nullptr, first.put()), "GetPromptParameterFields failed");
        if (countOf(first.get()) != answerCount ||
            agent->callCount(platform::reportserver::AgentOperation::ExecuteRequest) != 1) {
            fail("the first call did not fill the cache");
        }
        subreports = serverAnswer();
    }
    ~Fixture()
    {
        parameters.reset();
        controller->put_RemoteAgent(nullptr);
    }

    ComPtr<FakeRemoteAgent> agent;
    ComPtr<IPQXDataDefController> controller;
    ComPtr<IPQXParameterFieldController> parameters;
    ComPtr<sa::IPQXFields> main;
    ComPtr<sa::IPQXPropertyBags> subreports;
};

void BM_PromptFromCache(benchmark::State& state)
{
    Fixture fixture;
    ComPtr<sa::IPQXFields> answer;
    for (auto _ : state) {
        answer.reset();
        check(fixture.parameters->GetPromptParameterFields(nullptr, answer.put()), "GetPromptParameterFields failed");
    }
    if (countOf(answer.get()) != answerCount ||
        fixture.agent->callCount(platform::reportserver::AgentOperation::ExecuteRequest) != 1) {
        fail("the cache did not answer every call");
    }
    state.SetItemsProcessed(state.iterations() * answerCount);
}

void BM_PromptFromCacheBare(benchmark::State& state)
{
    std::vector<ComPtr<sa::IPQXFields>> sources{parametersOf("")};
    for (LONG i = 0; i < subreportCount; ++i) {
        sources.push_back(parametersOf(subreportName(i)));
    }
    ComPtr<sa::IPQXFields> answer;
    for (auto _ : state) {
        answer = createByClsid<sa::IPQXFields>(CLSID_Fields, "a field collection cannot be made");
        for (const ComPtr<sa::IPQXFields>& source : sources) {
            const LONG count = countOf(source.get());
            check(answer->Reserve(countOf(answer.get()) + count), "Reserve failed");
            for (LONG i = 0; i < count; ++i) {
                ComPtr<sa::IPQXField> field;
                check(source->get_Item(i, field.put()), "get_Item failed");
                ComPtr<sa::IPQXField> copy;
                check(field->Clone(VARIANT_TRUE, copy.put()), "Clone failed");
                check(answer->Add(copy.get()), "Add failed");
            }
        }
    }
    if (countOf(answer.get()) != answerCount) {
        fail("the bare copy did not copy every field");
    }
    state.SetItemsProcessed(state.iterations() * answerCount);
}

BENCHMARK(BM_PromptFromCache);
BENCHMARK(BM_PromptFromCacheBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "prompting_bench");
    bench::registerServerLibrary(TOLVARK_LIBRARY, "prompting_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nthrough the controller / bare work\n");
        bench::printRatio("prompt from cache", reporter.time("BM_PromptFromCache"),
                          reporter.time("BM_PromptFromCacheBare"), 2);
    });
}
