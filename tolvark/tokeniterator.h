// Reading the two small formula texts the report model keeps as plain text: the group-name text of
// a group-name field ("GroupName ({Customer.Country})") and the summary text of a summary field
// ("Maximum ({Orders.Amount}, {Customer.Region})"). Both go through TokenIterator, a tokenizer set
// up per use with a quote, an escape and an ordered list of delimiters. Field names come back in
// their formula form, braces included; a summary operation comes back as the number the
// data-definition model expects.
//
// The parsers never throw for a bad text: they answer none and the caller raises its own error.
// Only a token buffer that cannot be had throws (std::bad_alloc).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvark {

// White space is not a separator: it stays inside tokens ("GroupName " before "(" is one token).
// A delimiter met at the start of a token is returned alone, flagged; after collected characters
// (or after an empty quoted part) it is left for the next call. Inside quotes delimiters are
// ordinary characters and the escape stands for one quote; a quote never closed runs to the end.
// Comparisons are exact, unit by unit.
class TokenIterator {
public:
    TokenIterator() = default;
    virtual ~TokenIterator() = default;
    TokenIterator(const TokenIterator&) = delete;
    TokenIterator& operator=(const TokenIterator&) = delete;

    // Copies the text and starts reading at its first character.
    void SetText(std::u16string_view text);
    void SetQuote(std::u16string_view quote);
    void SetEscape(std::u16string_view escape);
    // Delimiters are tried in the order they were added. An empty one is ignored: it would match
    // everywhere and read nothing, so a caller reading to the end would never get there.
    void AddDelimiter(std::u16string_view delimiter);

    // The next token into token, true; false (token untouched) when the text is read to its end.
    // isDelimiter is 1 when the token is a delimiter by itself, else 0.
    bool Next(std::u16string& token, unsigned char& isDelimiter);

    // The text without leading and trailing white space, white space as the whole system reads
    // it (the six ASCII blanks, the Unicode space and line separators; a no-break space is kept).
    static std::u16string Trim(std::u16string_view text);

private:
    bool startsHere(std::u16string_view what) const;
    // The end of the run from the position on of units that begin no quote, escape or delimiter.
    std::size_t endOfPlainRun() const;
    void noteStartingUnit(std::u16string_view what);
    // Room for at least needed units, keeping what the buffer holds.
    void reserve(std::size_t needed);
    void append(std::u16string_view what);

    std::u16string text_;
    std::size_t position_ = 0;
    std::u16string quote_;
    std::u16string escape_;
    std::vector<std::u16string> delimiters_;
    // The first units of the quote, the escape and the delimiters: any other unit is plain text,
    // copied in runs without trying each of them. Units below 256 are looked up in a table.
    std::array<bool, 256> startsSomething_{};
    std::u16string wideStartingUnits_;
    std::unique_ptr<char16_t[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
};

// A row of the summary operation table: the operation's number and its display text.
struct SummaryOperation {
    long number;
    std::u16string_view text;
};

// What a summary text names: the operation and one or two fields in formula form.
struct SummaryFormula {
    long operation = 0;
    std::u16string fieldName;
    std::optional<std::u16string> secondFieldName;
};

// The field of a group-name text ("GroupName (" then a braced name); an empty name when the part in
// parentheses is not braced; none when the text is not a group-name text.
std::optional<std::u16string> ParseGroupNameFormula(std::u16string_view text);

// The first row of the ten whose display text holds token (exactly, case included): "Count " finds
// Count before DistinctCount, and an empty token finds Sum. None when no row holds it.
std::optional<SummaryOperation> FindSummaryOperation(std::u16string_view token);

// The operation and the fields of a summary text, both fields trimmed; no second field when the
// text names one field (or an empty second one). None when the text is not a summary text.
std::optional<SummaryFormula> ParseSummaryFormula(std::u16string_view text);

}  // namespace tolvark
