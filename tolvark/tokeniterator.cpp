// The formula tokenizer and the group-name and summary parsers over it.
#include "tolvark/tokeniterator.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/com/LocaleText.h"

namespace tolvark {

namespace {

constexpr std::u16string_view quote = u"\"";
constexpr std::u16string_view escapedQuote = u"\"\"";

// The display texts are what a summary text's operation word is looked up in, so their order
// decides between rows that hold the same word ("Count " is in Count and in DistinctCount).
constexpr std::array<SummaryOperation, 10> summaryOperations{{
    {0, u"Sum (...)"},
    {1, u"Average (...)"},
    {2, u"Variance (...)"},
    {3, u"StdDev (...)"},
    {4, u"Maximum (...)"},
    {5, u"Minimum (...)"},
    {6, u"Count (...)"},
    {7, u"PopulationVariance (...)"},
    {8, u"PopulationStdDev (...)"},
    {9, u"DistinctCount (...)"},
}};

// A tokenizer over a formula text: double quotes, two of them for one inside a quoted part, and
// the given delimiters in that order.
void configure(TokenIterator& tokens, std::u16string_view text, std::initializer_list<std::u16string_view> delimiters)
{
    tokens.SetQuote(quote);
    tokens.SetEscape(escapedQuote);
    for (const std::u16string_view delimiter : delimiters) {
        tokens.AddDelimiter(delimiter);
    }
    tokens.SetText(text);
}

// Starting from the token just read (name holds it), appends tokens to name until the token read
// last is the closing brace; false when the text ends first.
bool readToClosingBrace(TokenIterator& tokens, std::u16string& token, std::u16string& name)
{
    unsigned char isDelimiter = 0;
    while (token != u"}") {
        if (!tokens.Next(token, isDelimiter)) {
            return false;
        }
        name += token;
    }
    return true;
}

}  // namespace

void TokenIterator::SetText(std::u16string_view text)
{
    text_ = text;
    position_ = 0;
}

void TokenIterator::SetQuote(std::u16string_view quote)
{
    quote_ = quote;
    noteStartingUnit(quote);
}

void TokenIterator::SetEscape(std::u16string_view escape)
{
    escape_ = escape;
    noteStartingUnit(escape);
}

void TokenIterator::AddDelimiter(std::u16string_view delimiter)
{
    if (!delimiter.empty()) {
        delimiters_.emplace_back(delimiter);
        noteStartingUnit(delimiter);
    }
}

// A unit left over from a quote or escape replaced since only costs a closer look.
void TokenIterator::noteStartingUnit(std::u16string_view what)
{
    if (what.empty()) {
        return;
    }
    const char16_t unit = what.front();
    if (unit < startsSomething_.size()) {
        startsSomething_[unit] = true;
    } else if (wideStartingUnits_.find(unit) == std::u16string::npos) {
        wideStartingUnits_ += unit;
    }
}

std::size_t TokenIterator::endOfPlainRun() const
{
    std::size_t end = position_;
    for (; end < text_.size(); ++end) {
        const char16_t unit = text_[end];
        if (unit < startsSomething_.size() ? startsSomething_[unit]
                                           : wideStartingUnits_.find(unit) != std::u16string::npos) {
            break;
        }
    }
    return end;
}

bool TokenIterator::startsHere(std::u16string_view what) const
{
    return std::u16string_view(text_).substr(position_).starts_with(what);
}

void TokenIterator::reserve(std::size_t needed)
{
    if (capacity_ >= needed) {
        return;
    }
    const std::size_t capacity = std::max(needed, capacity_ + 100);
    auto grown = std::make_unique_for_overwrite<char16_t[]>(capacity);  // throws std::bad_alloc
    if (length_ > 0) {
        std::memcpy(grown.get(), buffer_.get(), length_ * sizeof(char16_t));
    }
    buffer_ = std::move(grown);
    capacity_ = capacity;
}

void TokenIterator::append(std::u16string_view what)
{
    // A quote longer than its escape makes a token longer than the text: grow rather than overrun.
    reserve(length_ + what.size());
    std::memcpy(buffer_.get() + length_, what.data(), what.size() * sizeof(char16_t));
    length_ += what.size();
}

bool TokenIterator::Next(std::u16string& token, unsigned char& isDelimiter)
{
    if (position_ >= text_.size()) {
        return false;
    }
    isDelimiter = 0;
    reserve(text_.size() + 1);
    length_ = 0;
    bool insideQuote = false;
    bool emptyQuotedString = false;
    while (position_ < text_.size()) {
        if (const std::size_t end = endOfPlainRun(); end > position_) {
            append(std::u16string_view(text_).substr(position_, end - position_));
            position_ = end;
            continue;
        }
        if (insideQuote && !escape_.empty() && startsHere(escape_)) {
            append(quote_);
            position_ += escape_.size();
            continue;
        }
        if (!quote_.empty() && startsHere(quote_)) {
            position_ += quote_.size();
            if (insideQuote) {
                emptyQuotedString = length_ == 0;
            }
            insideQuote = !insideQuote;
            continue;
        }
        if (!insideQuote) {
            const auto delimiter = std::find_if(
                delimiters_.begin(), delimiters_.end(),
                [this](const std::u16string& d) { return d.front() == text_[position_] && startsHere(d); });
            if (delimiter != delimiters_.end()) {
                // A delimiter after collected characters, or after an empty quoted part, is left
                // for the next call.
                if (!emptyQuotedString && length_ == 0) {
                    append(*delimiter);
                    position_ += delimiter->size();
                    isDelimiter = 1;
                }
                break;
            }
        }
        append(std::u16string_view(text_).substr(position_, 1));
        ++position_;
    }
    token.assign(buffer_.get(), length_);
    return true;
}

std::u16string TokenIterator::Trim(std::u16string_view text)
{
    return std::u16string(platform::com::trimWhiteSpace(text));
}

std::optional<std::u16string> ParseGroupNameFormula(std::u16string_view text)
{
    TokenIterator tokens;
    configure(tokens, text, {u"(", u"{", u"}", u")"});
    std::u16string token;
    unsigned char isDelimiter = 0;
    if (!tokens.Next(token, isDelimiter) || token != u"GroupName ") {
        return std::nullopt;
    }
    // The opening parenthesis is taken on trust; what follows it decides.
    if (!tokens.Next(token, isDelimiter) || !tokens.Next(token, isDelimiter)) {
        return std::nullopt;
    }
    if (token != u"{") {
        return std::u16string();
    }
    std::u16string name = token;
    if (!readToClosingBrace(tokens, token, name)) {
        return std::nullopt;
    }
    return name;
}

std::optional<SummaryOperation> FindSummaryOperation(std::u16string_view token)
{
    for (const SummaryOperation& row : summaryOperations) {
        if (row.text.find(token) != std::u16string_view::npos) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<SummaryFormula> ParseSummaryFormula(std::u16string_view text)
{
    TokenIterator tokens;
    configure(tokens, text, {u"(", u"{", u"}", u")", u","});
    std::u16string token;
    unsigned char isDelimiter = 0;
    if (!tokens.Next(token, isDelimiter)) {
        return std::nullopt;
    }
    const std::optional<SummaryOperation> operation = FindSummaryOperation(token);
    if (!operation) {
        return std::nullopt;
    }
    // The opening parenthesis and brace are taken on trust: the field runs to the closing brace.
    if (!tokens.Next(token, isDelimiter) || !tokens.Next(token, isDelimiter)) {
        return std::nullopt;
    }
    std::u16string first = token;
    if (!readToClosingBrace(tokens, token, first) || !tokens.Next(token, isDelimiter)) {
        return std::nullopt;
    }
    std::u16string second;
    if (token == u",") {
        if (!tokens.Next(token, isDelimiter)) {
            return std::nullopt;
        }
        second = token;
        if (!readToClosingBrace(tokens, token, second)) {
            return std::nullopt;
        }
    }
    SummaryFormula formula{operation->number, TokenIterator::Trim(first), std::nullopt};
    if (std::u16string trimmed = TokenIterator::Trim(second); !trimmed.empty()) {
        formula.secondFieldName = std::move(trimmed);
    }
    return formula;
}

}  // namespace tolvark
