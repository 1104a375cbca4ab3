// The fuzz targets of the parsers and conversions, of the COM runtime's arrays and streams, and of Tolvark's entry
// points (IDispatch on every class, value objects' XML, the report server's property bag): each a plain function
// over arbitrary bytes, run by libFuzzer (LibFuzzerMain.cpp, clang builds with VURNO_FUZZ=ON) and by the corpus replay
// test of the normal build (tests/fuzz), which runs every file of fuzz/corpus/<name>/.
//
// An entry returns 0 for any input. Refusals the parsers are meant to give (their VbError)
// are caught inside; a crash, an undefined-behaviour report, an exception of any other kind
// or a broken invariant (fuzzCheck) is a fault, and its input joins the corpus once mended.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vurno::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

int fuzzIndicatorSerial(const std::uint8_t* data, std::size_t size);
int fuzzIndicatorTcp(const std::uint8_t* data, std::size_t size);
int fuzzSelectionFormula(const std::uint8_t* data, std::size_t size);
int fuzzComputedField(const std::uint8_t* data, std::size_t size);
int fuzzReportDefinition(const std::uint8_t* data, std::size_t size);
int fuzzPrivateProfile(const std::uint8_t* data, std::size_t size);
int fuzzValFormat(const std::uint8_t* data, std::size_t size);
int fuzzVariantChange(const std::uint8_t* data, std::size_t size);
int fuzzGuidText(const std::uint8_t* data, std::size_t size);
int fuzzRegistryFile(const std::uint8_t* data, std::size_t size);
int fuzzXmlDocument(const std::uint8_t* data, std::size_t size);
int fuzzSafeArray(const std::uint8_t* data, std::size_t size);
int fuzzStream(const std::uint8_t* data, std::size_t size);
int fuzzDispatchCall(const std::uint8_t* data, std::size_t size);
int fuzzValueXml(const std::uint8_t* data, std::size_t size);
int fuzzPropertyBag(const std::uint8_t* data, std::size_t size);
int fuzzFormulaText(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // its corpus folder under fuzz/corpus/ and its program fuzz_<name>
    Entry entry;
};

inline constexpr Target kTargets[] = {
    {"indicator_serial", &fuzzIndicatorSerial},
    {"indicator_tcp", &fuzzIndicatorTcp},
    {"selection_formula", &fuzzSelectionFormula},
    {"computed_field", &fuzzComputedField},
    {"report_definition", &fuzzReportDefinition},
    {"private_profile", &fuzzPrivateProfile},
    {"val_format", &fuzzValFormat},
    {"variant_change", &fuzzVariantChange},
    {"guid_text", &fuzzGuidText},
    {"registry_file", &fuzzRegistryFile},
    {"xml_document", &fuzzXmlDocument},
    {"safe_array", &fuzzSafeArray},
    {"stream", &fuzzStream},
    {"dispatch_call", &fuzzDispatchCall},
    {"value_xml", &fuzzValueXml},
    {"property_bag", &fuzzPropertyBag},
    {"formula_text", &fuzzFormulaText},
};

}  // namespace vurno::fuzz
