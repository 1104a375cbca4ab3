// The formula tokenizer, the group-name and summary parsers and the name rules on arbitrary UTF-16
// (lone surrogates included), the tokenizer with a quote and escape the input picks. Every call
// answers; the tokenizer ends within one token per unit; parsed fields are braced and trimmed; an
// identifier made from any text passes the name check.
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/ByteReader.h"
#include "tolvark/reportdefnames.h"
#include "tolvark/tokeniterator.h"

namespace vurno::fuzz {

namespace {

// Quotes and escapes of different lengths, the escape longer, shorter or missing.
const std::u16string_view quotes[] = {u"", u"\"", u"'", u"<q>", u"\u300C"};
const std::u16string_view escapes[] = {u"", u"\"\"", u"''", u"!", u"\u300C\u300C"};
const std::u16string_view delimiters[] = {u"(", u"{", u"}", u")", u",", u"", u"\u2192\u2192", u"(("};

void tokenize(std::u16string_view text, std::uint8_t quote, std::uint8_t escape, std::uint8_t delimiterMask)
{
    tolvark::TokenIterator tokens;
    tokens.SetQuote(quotes[quote % std::size(quotes)]);
    tokens.SetEscape(escapes[escape % std::size(escapes)]);
    for (std::size_t i = 0; i < std::size(delimiters); ++i) {
        if (delimiterMask & (1u << i)) {
            tokens.AddDelimiter(delimiters[i]);
        }
    }
    tokens.SetText(text);
    std::u16string token;
    unsigned char isDelimiter = 0;
    std::size_t count = 0;
    while (count <= text.size() && tokens.Next(token, isDelimiter)) {
        ++count;
        fuzzCheck(isDelimiter <= 1, "the delimiter flag is 0 or 1");
    }
    fuzzCheck(count <= text.size(), "every token reads at least one unit");
}

}  // namespace

int fuzzFormulaText(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const std::uint8_t quote = in.byte();
    const std::uint8_t escape = in.byte();
    const std::uint8_t delimiterMask = in.byte();
    std::u16string text;
    while (!in.done()) {
        const std::uint8_t low = in.byte();
        text += static_cast<char16_t>(low | (in.byte() << 8));
    }

    tokenize(text, quote, escape, delimiterMask);

    if (const auto name = tolvark::ParseGroupNameFormula(text); name && !name->empty()) {
        fuzzCheck(name->front() == u'{' && name->back() == u'}', "a group name's field is braced");
    }
    if (const auto summary = tolvark::ParseSummaryFormula(text)) {
        fuzzCheck(summary->operation >= 0 && summary->operation <= 9, "a summary operation is a row's");
        fuzzCheck(summary->fieldName == tolvark::TokenIterator::Trim(summary->fieldName), "fields are trimmed");
        fuzzCheck(!summary->secondFieldName || !summary->secondFieldName->empty(), "a second field is not empty");
    }
    const SABstr identifier = tolvark::MakeIdentifierName(SABstr(text));
    fuzzCheck(identifier.empty() || tolvark::FindNameIdFault(identifier) == tolvark::NameIdFault::None,
              "an identifier passes the name check");
    tolvark::FindNameIdFault(SABstr(text));
    return 0;
}

}  // namespace vurno::fuzz
