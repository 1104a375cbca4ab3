// Parsing and filling in the texts of a report file.
#include "platform/reportrt/Template.h"

#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

#include <algorithm>

namespace platform::reportrt {

namespace {

// Ends by throwing, so the callers need no return value after it.
[[noreturn]] void fail(const QString& text, const QString& what)
{
    // Both arguments go in one arg call, so a "%1" inside the report's own text is not replaced in
    // turn.
    throw VbError(err::InvalidReport, QStringLiteral("%1 in the text \"%2\"").arg(what, text));
}

// Rethrows a refused pattern as InvalidReport, so the message quotes the whole text around the
// placeholder as well as the pattern's fault.
ValueFormat formatOf(const QString& text, const QString& pattern)
{
    try {
        return ValueFormat::fromPattern(pattern);
    } catch (const VbError& e) {
        fail(text, e.description());
    }
}

// The fixed words are tested before the field lookup, so a field named "page", "pages" or "count"
// is not reached by its bare name.
Template::Part placeholder(const QString& text, const QString& inside, const Template::Names& names)
{
    using Kind = Template::Kind;
    Template::Part part;
    const QString name = inside.trimmed();
    if (name.startsWith(u'?')) {
        bool ok = false;
        part.kind = Kind::Parameter;
        // toInt gives 0 and clears ok for text that is no number, so "?", "?x" and "?0" are all
        // refused.
        part.index = name.mid(1).toInt(&ok);
        if (!ok || part.index < 1)
            fail(text, QStringLiteral("\"{%1}\" is not a parameter position").arg(inside));
        return part;
    }
    if (name.compare(u"page", Qt::CaseInsensitive) == 0) {
        part.kind = Kind::PageNumber;
        return part;
    }
    if (name.compare(u"pages", Qt::CaseInsensitive) == 0) {
        part.kind = Kind::PageCount;
        return part;
    }
    if (name.compare(u"count", Qt::CaseInsensitive) == 0) {
        part.kind = Kind::Count;
        part.format = ValueFormat::number(QStringLiteral("#,##0"));
        return part;
    }
    // "sum:Field[:format]" or "Field[:format]"; a date format holds ":" itself, so
    // only the first ":" after the field name separates.
    QString rest = name;
    if (rest.startsWith(u"sum:", Qt::CaseInsensitive)) {
        part.kind = Kind::Sum;
        rest = rest.mid(4);
    } else {
        part.kind = Kind::Field;
    }
    // "sum: Amount : #,##0" gives the field "Amount" and the pattern " #,##0", whose blanks
    // fromPattern trims.
    const qsizetype colon = rest.indexOf(u':');
    const QString field = (colon < 0 ? rest : rest.left(colon)).trimmed();
    part.index = names.slot(field);
    if (part.index < 0)
        fail(text, QStringLiteral("The report has no field \"%1\"").arg(field));
    // A colon with nothing after it still counts as a format: "{Name:}" shows plain text, not the
    // column's own format.
    if (colon >= 0)
        part.format = formatOf(text, rest.mid(colon + 1));
    else
        part.format = names.defaultFormat(part.index);
    // A sum is shown as a number whatever was asked for: a text or date format, from the column or
    // written out, gives way to "#,##0".
    if (part.kind == Kind::Sum && part.format.kind() != ValueFormat::Kind::Number)
        part.format = ValueFormat::number(QStringLiteral("#,##0"));
    return part;
}

}  // namespace

Template Template::parse(const QString& text, const Names& names)
{
    Template t;
    QString literal;
    // Empty runs add no part, so "{page}{pages}" gives exactly two parts and an empty text gives
    // none.
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Part p;
            p.literal = literal;
            t.parts_.push_back(std::move(p));
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Doubled braces are tested first, so "{{page}}" stays the literal "{page}". In "{page}}}"
        // the placeholder ends at the first "}", and the two left make one literal brace.
        if ((c == u'{' || c == u'}') && i + 1 < text.size() && text[i + 1] == c) {
            literal += c;
            ++i;
        } else if (c == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close < 0)
                fail(text, QStringLiteral("A \"}\" is missing"));
            // The literal before the placeholder goes in first, as expand writes the parts in
            // order.
            flush();
            t.parts_.push_back(placeholder(text, text.mid(i + 1, close - i - 1), names));
            i = close;
        } else if (c == u'}') {
            fail(text, QStringLiteral("A \"}\" stands alone (write \"}}\")"));
        } else {
            literal += c;
        }
    }
    flush();
    return t;
}

bool Template::uses(Kind kind) const
{
    return std::any_of(parts_.begin(), parts_.end(), [kind](const Part& p) { return p.kind == kind; });
}

// Also true for an empty text, which has no parts.
bool Template::isLiteral() const
{
    return std::all_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.kind == Kind::Literal; });
}

// A parameter does not count, even if its value is digits, because it arrives as ready text.
bool Template::holdsNumber() const
{
    return std::any_of(parts_.begin(), parts_.end(), [](const Part& p) {
        switch (p.kind) {
            case Kind::Count:
            case Kind::Sum:
            case Kind::PageNumber:
            case Kind::PageCount:
                return true;
            case Kind::Field:
                return p.format.kind() == ValueFormat::Kind::Number;
            default:
                return false;
        }
    });
}

// The context must supply what the parts use: a field part dereferences record and indexes it by
// slot without a check, so the record must follow the layout that Names::slot resolved against.
QString Template::expand(const Context& context) const
{
    if (parts_.size() == 1 && parts_[0].kind == Kind::Literal)
        return parts_[0].literal;
    QString out;
    for (const Part& p : parts_) {
        switch (p.kind) {
            case Kind::Literal:
                out += p.literal;
                break;
            case Kind::Parameter:
                out += context.parameter(p.index);
                break;
            case Kind::Field:
                out += p.format.apply((*context.record)[static_cast<size_t>(p.index)]);
                break;
            case Kind::Count:
                out += p.format.apply(platform::db::Value(static_cast<long long>(context.count)));
                break;
            case Kind::Sum:
                out += p.format.apply(context.sum(p.index));
                break;
            case Kind::PageNumber:
                // Page numbers bypass ValueFormat, so page 1234 is written "1234", while a count
                // goes through "#,##0".
                out += QString::number(context.page);
                break;
            case Kind::PageCount:
                out += QString::number(context.pages);
                break;
        }
    }
    return out;
}

}  // namespace platform::reportrt
