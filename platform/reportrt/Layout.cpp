// Laying out a report page by page.
#include "platform/reportrt/Layout.h"

#include "platform/reportrt/ReportFonts.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <cmath>

namespace platform::reportrt {

using platform::db::Value;

namespace {

// Places the records of a report on pages as text, rule and image items, measured in millimetres
// from the top left corner. The constructor measures the page, finds which slots need sums and
// opens the first page; addRecord() then takes the records in order, closing and opening groups as
// their values change, and finish() adds the totals and hands the model over. All placing works at
// the cursor y_ on the page pageIndex_ points to. Callers reserve a block's height with
// ensureRoom() before placing it, so a band is not split between pages. Texts that need the page
// count wait in pending_ until finish().
constexpr double kLineFactor = 1.2;     // room around a line of text, as a share of the font's line spacing
constexpr double kCellPaddingMm = 1.0;  // keeps a cell's text off the next column
constexpr double kRuleHeightMm = 1.5;   // a rule line takes this much height, the rule in its middle
constexpr double kFooterGapMm = 2.0;    // between the last row and the page footer
constexpr double kLogoGapMm = 3.0;      // between the logo and the title texts beside it
constexpr double kThinRulePt = 0.5;
constexpr double kSumsGapMm = 1.0;  // above a line of sums, its rules in the middle

// Looks at how the value is stored; a number kept as text is left to readsAsNumber().
bool holdsNumber(const Value& v)
{
    return std::holds_alternative<std::int64_t>(v.storage()) || std::holds_alternative<double>(v.storage());
}

// A number kept as text (a record number): digits, perhaps grouped, perhaps signed.
bool readsAsNumber(QStringView text)
{
    // At least one digit is needed, so "" and "-" are not numbers. "-1,234" is one; "12-3" is not,
    // as the minus may only come first.
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit())
            digit = true;
        else if (!(c == u',' || c == u'.' || c == QChar(vb::thousandsSeparator()) || (i == 0 && c == u'-')))
            return false;
    }
    return digit;
}

}  // namespace

// Both totals run side by side, so a fraction that turns up late loses nothing: 2, 3 and 0.5 leave
// whole at 5 and real at 5.5, and value() returns 5.5. As long as only integers come, the exact
// whole total is used. Null adds nothing.
void Layout::Sum::add(const Value& v)
{
    if (v.isNull())
        return;
    if (const auto* i = std::get_if<std::int64_t>(&v.storage())) {
        whole += *i;
        real += static_cast<double>(*i);
        return;
    }
    isDouble = true;
    real += v.toDouble();
}

Value Layout::Sum::value() const
{
    return isDouble ? Value(real) : Value(static_cast<long long>(whole));
}

Layout::Layout(const Definition& definition, const std::map<int, QString>& parameters, const ReportFonts& fonts,
               QImage logo)
    : def_(definition), parameters_(parameters), fonts_(fonts), logo_(std::move(logo))
{
    // The part of the path after the last '/', or all of it when there is none.
    model_.documentName = definition.path.section(u'/', -1);
    model_.pageSize = definition.pageSize;
    model_.orientation = definition.orientation;
    model_.sizeMm = definition.pageSizeMm();
    model_.noRows = true;

    // These are positions on the page, not sizes. On a page 210 wide and 297 high with margins of
    // 10 and a footer 5 high, right_ is 200, footerTop_ 282 and bodyBottom_ 280.
    left_ = def_.marginsMm.left();
    right_ = model_.sizeMm.width() - def_.marginsMm.right();
    top_ = def_.marginsMm.top();
    footerTop_ = model_.sizeMm.height() - def_.marginsMm.bottom() - bandHeight(def_.footer);
    bodyBottom_ = def_.footer.empty() ? footerTop_ : footerTop_ - kFooterGapMm;
    // The taller of the two weights, so regular and bold columns share one row height.
    rowHeight_ = std::max(lineHeight(def_.fontSizePt, false), lineHeight(def_.fontSizePt, true));

    double x = left_;
    for (const Column& c : def_.columns) {
        columnX_.push_back(x);
        x += c.widthMm;
    }

    // Every field that some footer or the totals add up gets a running sum.
    sumIndex_.assign(static_cast<size_t>(def_.slotCount()), -1);
    // A slot that no number column shows keeps this format for its sum; otherwise the sum looks
    // like its column.
    sumFormats_.assign(static_cast<size_t>(def_.slotCount()), ValueFormat::number(QStringLiteral("#,##0")));
    for (const Column& c : def_.columns)
        if (c.format.kind() == ValueFormat::Kind::Number)
            sumFormats_[static_cast<size_t>(c.slot)] = c.format;
    // Gives each summed slot one place in a tally, however often it is named: slots 5, 2, 5 make
    // summedSlots_ {5, 2}, with sumIndex_[5] at 0 and sumIndex_[2] at 1. The other slots keep -1.
    const auto noteSum = [this](int slot) {
        if (sumIndex_[static_cast<size_t>(slot)] < 0) {
            sumIndex_[static_cast<size_t>(slot)] = static_cast<int>(summedSlots_.size());
            summedSlots_.push_back(slot);
        }
    };
    // A sum can be asked for in two ways, by a line of sums or by a placeholder within a text, and
    // both must be found here because the tallies are sized once, just below.
    const auto noteSums = [&noteSum](const Band& band) {
        for (const BandLine& line : band) {
            for (int slot : line.sumSlots)
                noteSum(slot);
            for (const PlacedText& t : line.texts)
                for (const Template::Part& p : t.text.parts())
                    if (p.kind == Template::Kind::Sum)
                        noteSum(p.index);
        }
    };
    for (const Group& g : def_.groups)
        noteSums(g.footer);
    noteSums(def_.totals);

    totals_.sums.resize(summedSlots_.size());
    groups_.resize(def_.groups.size());
    for (GroupState& g : groups_)
        g.tally.sums.resize(summedSlots_.size());
    noRecord_.resize(static_cast<size_t>(def_.slotCount()));

    // Registered ahead of the styles that the title and the headings bring.
    styleIndex(def_.fontSizePt, false);
    // Comes last because it places the title and column headings, which need the column positions,
    // the margins and the row height set above.
    startPage();
}

// ---- records

void Layout::addRecord(const std::vector<Value>& record)
{
    // Groups run from the outermost, level 0, inwards. The first level whose value differs is the
    // break, and every level inside it restarts too, even if its own value stayed the same.
    const bool first = model_.rowCount == 0;
    size_t changed = groups_.size();
    for (size_t level = 0; level < groups_.size(); ++level) {
        if (first || !sameGroupValue(groups_[level].value, record[static_cast<size_t>(def_.groups[level].slot)])) {
            changed = level;
            break;
        }
    }
    // Innermost first: with three levels and a change at level 1, the footers of 2 and 1 are
    // placed, then the headers of 1 and 2. The closing must come before openGroup() clears the
    // tallies and before previous_ is replaced, since the footers print from both.
    if (!first)
        for (size_t level = groups_.size(); level-- > changed;)
            closeGroup(level);
    for (size_t level = changed; level < groups_.size(); ++level)
        openGroup(level, record);

    placeRow(record);

    // Counted only after the old groups are closed, so a record never enters the sums of the group
    // before it.
    tallyRecord(totals_, record);
    for (GroupState& g : groups_)
        tallyRecord(g.tally, record);
    previous_ = record;
    ++model_.rowCount;
    model_.noRows = false;
}

// Ends the layout: the model is moved out, so no record may be added afterwards.
PageModel Layout::finish()
{
    if (model_.rowCount > 0)
        for (size_t level = groups_.size(); level-- > 0;)
            closeGroup(level);
    // Placed even when there were no records, with noRecord_ standing in for the last one. This
    // may open another page, so the page count is read only after it.
    if (!def_.totals.empty()) {
        ensureRoom(bandHeight(def_.totals));
        placeBand(def_.totals, context(model_.rowCount > 0 ? &previous_ : &noRecord_, &totals_), false);
    }

    Template::Context c = context(nullptr, nullptr);
    c.pages = model_.pageCount();
    for (const PendingText& t : pending_) {
        c.page = t.page + 1;
        Page& page = model_.pages[static_cast<size_t>(t.page)];
        const QString text = t.placed->text.expand(c);
        // The item was put in place with an empty text. Its characters go to the end of the page's
        // buffer now, and start and length are set to point at them.
        TextItem& item = page.texts[t.text];
        item.start = static_cast<std::uint32_t>(page.chars.size());
        item.length = static_cast<std::uint32_t>(text.size());
        page.chars += text;
    }
    // The footers go on pages laid out already, now that their count is known.
    for (int p = 0; p < c.pages; ++p) {
        c.page = p + 1;
        pageIndex_ = static_cast<size_t>(p);
        // Sets the cursor directly instead of asking for room, since the footer lies below
        // bodyBottom_ and a page break must not happen here.
        y_ = footerTop_;
        placeBand(def_.footer, c, false);
    }
    pending_.clear();
    return std::move(model_);
}

// A report without columns prints its detail band for each record; otherwise each column gives one
// cell. An empty cell adds no item, but the row still takes its full height.
void Layout::placeRow(const std::vector<Value>& record)
{
    if (def_.columns.empty()) {
        const double h = bandHeight(def_.detail);
        ensureRoom(h);
        placeBand(def_.detail, context(&record, nullptr), false);
        return;
    }
    ensureRoom(rowHeight_);
    const auto regular = styleIndex(def_.fontSizePt, false);
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        const Column& c = def_.columns[i];
        const Value& value = record[static_cast<size_t>(c.slot)];
        const QString text = c.format.apply(value);
        if (text.isEmpty())
            continue;
        TextItem& item = page().addText(text);
        item.x = static_cast<float>(columnX_[i] + kCellPaddingMm);
        item.y = static_cast<float>(y_);
        item.width = static_cast<float>(c.widthMm - 2 * kCellPaddingMm);
        item.height = static_cast<float>(rowHeight_);
        // The regular style is looked up once per row, as styleIndex() searches a list.
        item.style = c.bold ? styleIndex(def_.fontSizePt, true) : regular;
        item.align = c.align;
        // Any one sign is enough: the column's number format, the stored type, or a text that
        // reads as a number.
        item.whole = c.format.kind() == ValueFormat::Kind::Number || holdsNumber(value) || readsAsNumber(text);
    }
    y_ += rowHeight_;
    freshPage_ = false;
}

// The tally is cleared before the check for an empty header, because a group without a header can
// still have a footer with sums.
void Layout::openGroup(size_t level, const std::vector<Value>& record)
{
    GroupState& g = groups_[level];
    g.value = record[static_cast<size_t>(def_.groups[level].slot)];
    g.tally.count = 0;
    std::fill(g.tally.sums.begin(), g.tally.sums.end(), Sum{});
    const Band& header = def_.groups[level].header;
    if (header.empty())
        return;
    // Kept with the group's first row, so that no header ends a page alone.
    ensureRoom(bandHeight(header) + (def_.columns.empty() ? bandHeight(def_.detail) : rowHeight_));
    placeBand(header, context(&record, nullptr), false);
}

// Prints from previous_, the last record of the group that ends, so it must run before addRecord()
// stores the new one.
void Layout::closeGroup(size_t level)
{
    const Band& footer = def_.groups[level].footer;
    if (footer.empty())
        return;
    ensureRoom(bandHeight(footer));
    placeBand(footer, context(&previous_, &groups_[level].tally), false);
}

void Layout::tallyRecord(Tally& tally, const std::vector<Value>& record) const
{
    ++tally.count;
    for (size_t i = 0; i < summedSlots_.size(); ++i)
        tally.sums[i].add(record[static_cast<size_t>(summedSlots_[i])]);
}

// Null matches only Null. Two texts compare without case, so "Abc" and "ABC" stay in one group;
// byte arrays must be equal exactly; a text against another type compares as text; what remains
// compares as numbers, so 3 and 3.0 match.
bool Layout::sameGroupValue(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const auto& sa = a.storage();
    const auto& sb = b.storage();
    // Text without case, as the database compares it.
    if (std::holds_alternative<QString>(sa) && std::holds_alternative<QString>(sb))
        return std::get<QString>(sa).compare(std::get<QString>(sb), Qt::CaseInsensitive) == 0;
    if (std::holds_alternative<QByteArray>(sa) || std::holds_alternative<QByteArray>(sb))
        return sa == sb;
    if (std::holds_alternative<QString>(sa) != std::holds_alternative<QString>(sb))
        return a.toString() == b.toString();
    return a.toDouble() == b.toDouble();
}

// The result refers to the record and the tally without owning them, so it must be used before
// either changes or goes away. Sums and the count are supplied only when a tally is given. A
// parameter that was not passed expands to an empty text.
Template::Context Layout::context(const std::vector<Value>* record, const Tally* tally) const
{
    Template::Context c;
    c.parameter = [this](int position) {
        const auto it = parameters_.find(position);
        return it == parameters_.end() ? QString() : it->second;
    };
    c.record = record;
    if (tally) {
        c.count = tally->count;
        c.sum = [this, tally](int slot) {
            return tally->sums[static_cast<size_t>(sumIndex_[static_cast<size_t>(slot)])].value();
        };
    }
    return c;
}

// ---- pages

void Layout::startPage()
{
    // Read before the new page is added, while back() is still the page just filled.
    const size_t previousTexts = model_.pages.empty() ? 0 : model_.pages.back().texts.size();
    const qsizetype previousChars = model_.pages.empty() ? 0 : model_.pages.back().chars.size();
    model_.pages.emplace_back();
    pageIndex_ = model_.pages.size() - 1;
    // The pages of a long report hold about as much each; a little more for the footer.
    page().texts.reserve(previousTexts + 16);
    page().chars.reserve(previousChars + 256);
    y_ = top_;
    const bool firstPage = model_.pages.size() == 1;
    if (firstPage) {
        double indent = 0;
        double logoBottom = top_;
        if (def_.logo && !logo_.isNull()) {
            page().images.push_back(ImageItem{QRectF(left_, top_, def_.logo->widthMm, def_.logo->heightMm), logo_});
            indent = def_.logo->widthMm + kLogoGapMm;
            logoBottom = top_ + def_.logo->heightMm + 1.0;
        }
        placeBand(def_.title, context(nullptr, nullptr), true, indent);
        // The body starts below the title or the logo, whichever reaches lower.
        y_ = std::max(y_, logoBottom);
    }
    placeBand(def_.header, context(nullptr, nullptr), true);
    if (!def_.columns.empty())
        placeColumnHeadings();
    // Set last, so the first item after the headings is accepted whatever its height.
    freshPage_ = true;
}

// The small tolerance absorbs rounding from adding many heights; without it a row that fits
// exactly could move to the next page.
void Layout::ensureRoom(double height)
{
    // On a page that holds only its headings the item goes on it whatever its height,
    // or a too-tall band would open pages without end.
    if (y_ + height > bodyBottom_ + 1e-6 && !freshPage_)
        startPage();
}

void Layout::placeColumnHeadings()
{
    // The rules span the columns, which need not reach the right margin. The caller makes sure
    // there is at least one column.
    const double right = columnX_.back() + def_.columns.back().widthMm;
    addRule(left_, right, y_, kThinRulePt);
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        const Column& c = def_.columns[i];
        if (!c.heading.isEmpty())
            addText(c.heading, columnX_[i] + kCellPaddingMm, y_, c.widthMm - 2 * kCellPaddingMm, rowHeight_,
                    def_.fontSizePt, true, Align::Center);
    }
    y_ += rowHeight_;
    addRule(left_, right, y_, kThinRulePt);
    y_ += 0.5;
}

// Furniture is what startPage() repeats or places by itself, the title and headings. It leaves
// freshPage_ alone, so a page with nothing else on it still counts as fresh.
void Layout::placeBand(const Band& band, const Template::Context& context, bool furniture, double indentMm)
{
    for (const BandLine& line : band)
        placeLine(line, context, furniture, indentMm);
    if (!furniture && !band.empty())
        freshPage_ = false;
}

void Layout::placeLine(const BandLine& line, const Template::Context& context, bool furniture, double indentMm)
{
    // The same measure bandHeight() adds up, so the cursor moves by just the height that was
    // reserved.
    const double h = lineHeightOf(line);
    switch (line.kind) {
        case BandLine::Kind::Texts:
            placeTexts(line, h, context, furniture, indentMm);
            break;
        case BandLine::Kind::Sums:
            placeSums(line, h, context);
            break;
        case BandLine::Kind::Rule: {
            // A width of zero runs the rule to the right margin. For a rule, amount is its
            // thickness in points; for a space it is the height in millimetres.
            const double x = left_ + line.xMm;
            const double w = line.widthMm > 0 ? line.widthMm : right_ - x;
            addRule(x, x + w, y_ + h / 2, line.amount);
            break;
        }
        case BandLine::Kind::Space:
            break;
    }
    y_ += h;
}

void Layout::placeTexts(const BandLine& line, double height, const Template::Context& context, bool furniture,
                        double indentMm)
{
    for (const PlacedText& placed : line.texts) {
        // Titles and headings are placed while the page count is still unknown, so such a text is
        // expanded in finish().
        const bool pagesLater =
            furniture && (placed.text.uses(Template::Kind::PageNumber) || placed.text.uses(Template::Kind::PageCount));
        // A left-aligned text from the left margin moves right of the logo.
        const double shift = placed.align == Align::Left && placed.xMm < indentMm ? indentMm - placed.xMm : 0;
        // With an indent of 33, a text at 10 shifts by 23 and one at 40 stays. The shift also
        // comes off the width, so the right edge does not move.
        const double x = left_ + placed.xMm + shift;
        const double w = (placed.widthMm > 0 ? placed.widthMm : right_ - left_ - placed.xMm) - shift;
        const double size = placed.sizePt > 0 ? placed.sizePt : def_.fontSizePt;
        const QString text = pagesLater ? QString() : placed.text.expand(context);
        if (text.isEmpty() && !pagesLater)
            continue;
        // Must run before addText(): the current number of texts is the index the new item will
        // get. The pointer leads into the band, which has to stay in place until finish().
        if (pagesLater)
            pending_.push_back(PendingText{static_cast<int>(pageIndex_), page().texts.size(), &placed});
        addText(text, x, y_, std::max(w, 0.0), height, size, placed.bold, placed.align,
                placed.text.holdsNumber() || readsAsNumber(text));
    }
}

// The line needs a label as its first text and a context made with a tally, so it belongs in a
// group footer or the totals.
void Layout::placeSums(const BandLine& line, double height, const Template::Context& context)
{
    const auto summed = [&line](const Column& c) {
        return std::find(line.sumSlots.begin(), line.sumSlots.end(), c.slot) != line.sumSlots.end();
    };
    // The label fills the room left of the first summed column; the sums follow, left to right.
    double firstSumX = right_;
    for (size_t i = 0; i < def_.columns.size(); ++i)
        if (summed(def_.columns[i]))
            firstSumX = std::min(firstSumX, columnX_[i]);
    const double y = y_ + kSumsGapMm;
    const double h = height - kSumsGapMm;
    const PlacedText& label = line.texts.front();
    // If the first summed column starts at the left margin there is no room, and the label is left
    // out. If it starts 60 mm further right, the label gets 58 mm.
    if (firstSumX - left_ > 2 * kCellPaddingMm)
        addText(label.text.expand(context), left_ + kCellPaddingMm, y, firstSumX - left_ - 2 * kCellPaddingMm, h,
                def_.fontSizePt, label.bold, Align::Left, label.text.holdsNumber());
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        const Column& c = def_.columns[i];
        if (!summed(c))
            continue;
        addRule(columnX_[i] + kCellPaddingMm, columnX_[i] + c.widthMm - kCellPaddingMm, y_ + kSumsGapMm / 2,
                kThinRulePt);
        addText(sumFormats_[static_cast<size_t>(c.slot)].apply(context.sum(c.slot)), columnX_[i] + kCellPaddingMm, y,
                c.widthMm - 2 * kCellPaddingMm, h, def_.fontSizePt, line.bold, c.align, true);
    }
}

void Layout::addText(const QString& text, double x, double y, double width, double height, double sizePt, bool bold,
                     Align align, bool whole)
{
    TextItem& item = page().addText(text);
    item.x = static_cast<float>(x);
    item.y = static_cast<float>(y);
    item.width = static_cast<float>(width);
    item.height = static_cast<float>(height);
    item.style = styleIndex(sizePt, bold);
    item.align = align;
    item.whole = whole;
}

void Layout::addRule(double x1, double x2, double y, double widthPt)
{
    page().lines.push_back(LineItem{static_cast<float>(x1), static_cast<float>(y), static_cast<float>(x2),
                                    static_cast<float>(y), static_cast<float>(widthPt)});
}

// ---- measures

double Layout::lineHeight(double sizePt, bool bold) const
{
    return fonts_.lineSpacingMm(sizePt, bold) * kLineFactor;
}

// A line of texts is as high as its tallest text, sizes not above zero counting as the report's
// own font size.
double Layout::lineHeightOf(const BandLine& line) const
{
    switch (line.kind) {
        case BandLine::Kind::Texts: {
            double h = 0;
            for (const PlacedText& t : line.texts)
                h = std::max(h, lineHeight(t.sizePt > 0 ? t.sizePt : def_.fontSizePt, t.bold));
            return h;
        }
        case BandLine::Kind::Sums:
            return rowHeight_ + kSumsGapMm;
        case BandLine::Kind::Rule:
            return kRuleHeightMm;
        case BandLine::Kind::Space:
            return line.amount;
    }
    return 0;
}

double Layout::bandHeight(const Band& band) const
{
    double h = 0;
    for (const BandLine& line : band)
        h += lineHeightOf(line);
    return h;
}

// Returns the place of a style in the model's list and adds it if it is new, so equal styles share
// one entry.
std::uint16_t Layout::styleIndex(double sizePt, bool bold)
{
    // Narrowed to float before the search, because the stored sizes are floats: 9.1 as a double
    // would not equal its stored form and would be added again each time.
    const TextStyle style{static_cast<float>(sizePt), bold};
    const auto it = std::find(model_.styles.begin(), model_.styles.end(), style);
    if (it != model_.styles.end())
        return static_cast<std::uint16_t>(it - model_.styles.begin());
    model_.styles.push_back(style);
    return static_cast<std::uint16_t>(model_.styles.size() - 1);
}

}  // namespace platform::reportrt
