// What the report-definition rules cost over their bare work, in process:
//   tokenize summaries  TokenIterator, set up as the summary parser sets it up (a quote, its escape
//                       and five delimiters), reading every token of 1 MiB of summary texts.
//     bare              the same texts scanned once, each unit tested against the delimiters.
// The closing lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "tolvark/tokeniterator.h"

namespace {

using bench::fail;

constexpr std::size_t summaryBytes = std::size_t{1} << 20;
constexpr char16_t delimiters[] = {u'(', u'{', u'}', u')', u','};

// Summary texts as a report holds them, one or two fields, some names quoted, cycled up to 1 MiB
// of UTF-16.
const std::vector<std::u16string>& summaryTexts()
{
    static const std::vector<std::u16string> texts = [] {
        const std::u16string shapes[] = {
            u"Sum ({Orders.Amount})",
            u"Maximum ({Orders.Amount}, {Customer.Region})",
            u"DistinctCount ({\"Order Lines\".Product})",
            u"Average ({Penimbangan.Berat1})",
            u"PopulationStdDev ({Orders.Freight}, {Orders.\"Ship, Country\"})",
            u"Count ({Customer.CustomerName})",
        };
        std::vector<std::u16string> made;
        std::size_t bytes = 0;
        for (std::size_t i = 0; bytes < summaryBytes; ++i) {
            made.push_back(shapes[i % std::size(shapes)]);
            bytes += made.back().size() * sizeof(char16_t);
        }
        return made;
    }();
    return texts;
}

std::size_t summaryUnits()
{
    std::size_t units = 0;
    for (const std::u16string& text : summaryTexts()) {
        units += text.size();
    }
    return units;
}

void BM_TokenizeSummaries(benchmark::State& state)
{
    const std::vector<std::u16string>& texts = summaryTexts();
    tolvark::TokenIterator tokens;
    tokens.SetQuote(u"\"");
    tokens.SetEscape(u"\"\"");
    for (const char16_t delimiter : delimiters) {
        tokens.AddDelimiter(std::u16string_view(&delimiter, 1));
    }
    std::u16string token;
    unsigned char isDelimiter = 0;
    std::size_t delimiterTokens = 0;
    for (auto _ : state) {
        delimiterTokens = 0;
        for (const std::u16string& text : texts) {
            tokens.SetText(text);
            while (tokens.Next(token, isDelimiter)) {
                delimiterTokens += isDelimiter;
            }
        }
        benchmark::DoNotOptimize(delimiterTokens);
    }
    if (delimiterTokens == 0) {
        fail("the tokenizer found no delimiter");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * summaryUnits() * sizeof(char16_t)));
}

void BM_TokenizeSummariesBare(benchmark::State& state)
{
    const std::vector<std::u16string>& texts = summaryTexts();
    std::size_t delimiterUnits = 0;
    for (auto _ : state) {
        delimiterUnits = 0;
        for (const std::u16string& text : texts) {
            for (const char16_t unit : text) {
                for (const char16_t delimiter : delimiters) {
                    if (unit == delimiter) {
                        ++delimiterUnits;
                        break;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(delimiterUnits);
    }
    if (delimiterUnits == 0) {
        fail("the scan found no delimiter");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * summaryUnits() * sizeof(char16_t)));
}

BENCHMARK(BM_TokenizeSummaries);
BENCHMARK(BM_TokenizeSummariesBare);

// The walk over the report objects (a visitor's count beside the same model calls in a nested
// loop) joins these pairs when the visitors arrive.

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nthe rules / bare work\n");
    bench::printRatio("tokenize summaries", reporter.time("BM_TokenizeSummaries"),
                      reporter.time("BM_TokenizeSummariesBare"), 4);
    benchmark::Shutdown();
    return 0;
}
