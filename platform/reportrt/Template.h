// A text of a report file with places filled in when it is laid out:
//   {?1} .. {?99}      the parameter value at that position
//   {Table.Field}      a field of the record; {Table.Field:#,##0} with a format
//   {Computed}         a computed field, also with ":format"
//   {count}            the rows counted (group footers and totals)
//   {sum:Field}        the sum of a field (group footers and totals), ":format" optional
//   {page} {pages}     this page's number and the number of pages (title, header, footer)
// "{{" and "}}" stand for a brace.
#pragma once

#include "platform/db/Value.h"
#include "platform/reportrt/ValueFormat.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform::reportrt {

class Template {
public:
    enum class Kind { Literal, Parameter, Field, Count, Sum, PageNumber, PageCount };
    struct Part {
        Kind kind = Kind::Literal;
        QString literal;
        int index = 0;  // parameter position, or record slot of the field (Field, Sum)
        ValueFormat format;
    };

    // What the parser needs to resolve names: the record slot of a field
    // (-1 when unknown) and a field's own format (the format of its column).
    struct Names {
        std::function<int(const QString&)> slot;
        std::function<ValueFormat(int slot)> defaultFormat;
    };

    // Throws platform::VbError (err::InvalidReport) naming the fault; the
    // caller adds the file and line.
    static Template parse(const QString& text, const Names& names);

    const std::vector<Part>& parts() const { return parts_; }
    bool uses(Kind kind) const;
    bool isLiteral() const;  // nothing to fill in
    // Fills in a number (a count, a sum, a page number, or a field shown
    // with a number format): its text is never to be cut.
    bool holdsNumber() const;

    // What filling in reads from; each is asked only for parts the template has.
    struct Context {
        std::function<QString(int position)> parameter;
        const std::vector<platform::db::Value>* record = nullptr;
        std::int64_t count = 0;
        std::function<platform::db::Value(int slot)> sum;
        int page = 0;
        int pages = 0;
    };
    QString expand(const Context& context) const;

private:
    std::vector<Part> parts_;
};

}  // namespace platform::reportrt
