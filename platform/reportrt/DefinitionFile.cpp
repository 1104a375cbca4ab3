// Reading a report definition file into a Definition, checking every name
// it uses, so that a faulty file fails when it is opened, at its line.
#include "platform/reportrt/DefinitionFile.h"

#include "platform/reportrt/DefinitionLines.h"
#include "platform/reportrt/FieldIndex.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <set>

namespace platform::reportrt {

namespace {

// What the texts of a band may fill in.
enum class BandKind {
    Furniture,  // [title], [header], [footer]: parameters and page numbers
    Record,     // [detail], group headers: parameters and fields
    Summary,    // group footers, [totals]: parameters, fields, counts and sums
};

// Builds one Definition from the text of one file. The sections are read in order of dependence,
// not in file order: names get their slots first, then the page, the columns and the bands are
// checked against them. A faulty line ends the reading with a VbError that names the file and,
// where there is one, the line. A reader serves for one read, since read() moves the result out.
class Reader {
public:
    explicit Reader(QString path) { d_.path = std::move(path); }

    Definition read(const QString& text)
    {
        // The section pointers collected below point into this vector, so it must not change or go
        // away until the reading is done.
        std::vector<Section> sections;
        try {
            sections = splitSections(text);
        } catch (const LineError& e) {
            // LineError knows the line but not the file; fail() adds the path and turns it into
            // the VbError that callers expect.
            fail(e.line, e.message);
        }
        std::map<QString, const Section*> single;  // every section but [group] is given once
        std::vector<const Section*> groups;
        // The names are compared exactly as splitSections delivers them, unlike the keys inside a
        // section, which are compared without regard to case.
        static const QStringList known = {
            QStringLiteral("report"), QStringLiteral("query"),  QStringLiteral("computed"), QStringLiteral("logo"),
            QStringLiteral("title"),  QStringLiteral("header"), QStringLiteral("footer"),   QStringLiteral("columns"),
            QStringLiteral("detail"), QStringLiteral("totals"),
        };
        // Groups are collected in file order, which becomes their nesting: the first [group] is
        // the outermost.
        for (const Section& s : sections) {
            if (s.name == u"group")
                groups.push_back(&s);
            else if (!known.contains(s.name))
                fail(s.number, QStringLiteral("there is no section [%1]").arg(s.name));
            else if (!single.emplace(s.name, &s).second)
                fail(s.number, QStringLiteral("the section [%1] is given twice").arg(s.name));
        }
        const auto section = [&single](const char16_t* name) -> const Section* {
            const auto it = single.find(QString::fromUtf16(name));
            return it == single.end() ? nullptr : it->second;
        };
        const Section* query = section(u"query");
        const Section* columns = section(u"columns");
        const Section* detail = section(u"detail");
        if (!query)
            failFile(QStringLiteral("the report has no [query] section"));
        // The section that comes later in the file is the one reported, since it is the one that
        // made the pair.
        if (columns && detail)
            fail(std::max(columns->number, detail->number),
                 QStringLiteral("a report has [columns] or [detail], not both"));
        if (!columns && !detail)
            failFile(QStringLiteral("the report has neither [columns] nor [detail]"));

        // Names first (query, computed fields, columns), then what refers to them.
        readQuery(*query);
        // Computed fields follow the query at once, because their slots continue after the query's
        // and the sort and selection in [report] may need them.
        if (const Section* computed = section(u"computed"))
            readComputed(*computed);
        if (const Section* report = section(u"report"))
            readReport(*report);  // the page before the columns: they must fit on it
        // Columns come before the bands: texts take over the format of a field's column, and sums
        // lines need to know which fields have one.
        if (columns)
            readColumns(*columns);
        // The kind given with a band decides which placeholders its texts may use; textTemplate
        // checks it.
        const struct {
            const char16_t* name;
            Band* band;
            BandKind kind;
        } bands[] = {
            {u"title", &d_.title, BandKind::Furniture},   {u"header", &d_.header, BandKind::Furniture},
            {u"footer", &d_.footer, BandKind::Furniture}, {u"detail", &d_.detail, BandKind::Record},
            {u"totals", &d_.totals, BandKind::Summary},
        };
        for (const auto& b : bands)
            if (const Section* s = section(b.name))
                readBand(*s, *b.band, b.kind);
        for (const Section* g : groups)
            readGroup(*g);
        if (const Section* logo = section(u"logo"))
            readLogo(*logo);
        // A [footer] section that is present suppresses the page numbers even when it has no
        // lines.
        if (!section(u"footer"))
            d_.footer = defaultFooter();
        // The move must be written out, because a member is not moved implicitly on return. It
        // leaves the reader's definition emptied.
        return std::move(d_);
    }

private:
    // Being noreturn lets callers such as alignment() and format() end on a call to it without
    // returning a value.
    [[noreturn]] void fail(int line, const QString& message) const
    {
        throw VbError(err::InvalidReport,
                      QStringLiteral("Report file \"%1\", line %2: %3.").arg(d_.path).arg(line).arg(message));
    }

    // For faults with no line to point at, such as a section that is absent.
    [[noreturn]] void failFile(const QString& message) const
    {
        throw VbError(err::InvalidReport, QStringLiteral("Report file \"%1\": %2.").arg(d_.path, message));
    }

    // ---- [query], [computed]

    void readQuery(const Section& s)
    {
        // The lines are joined again with line breaks, so a "--" comment in the SQL still ends at
        // its own line.
        QStringList sql;
        for (const SourceLine& l : s.lines)
            sql << l.value;
        while (!sql.isEmpty() && sql.last().trimmed().isEmpty())
            sql.removeLast();
        d_.query = sql.join(u'\n').trimmed();
        if (d_.query.isEmpty())
            fail(s.number, QStringLiteral("the [query] section is empty"));
        // The backslash before the last quote matters to C++, not to the pattern: a bare quote
        // after the bracket would end the raw string there.
        static const QRegularExpression alias(QStringLiteral(R"(\bAS\s+"([^"]+)\")"),
                                              QRegularExpression::CaseInsensitiveOption);
        // Slots follow the order of the aliases in the text: SELECT a AS "T.A", b AS "T.B" gives
        // T.A slot 0 and T.B slot 1. A column with an unquoted alias gets no slot from this scan.
        for (auto it = alias.globalMatch(d_.query); it.hasNext();) {
            const QString name = it.next().captured(1).trimmed();
            // The name is registered before it is appended, because addField derives the slot from
            // the current count.
            if (!addField(name))
                fail(s.number, QStringLiteral("the query selects \"%1\" twice").arg(name));
            d_.queryFields << name;
        }
        // Records are addressed by slot, so a query without a quoted alias would leave nothing to
        // show.
        if (d_.queryFields.isEmpty())
            fail(s.number, QStringLiteral("the query names no field: select each column AS \"Table.Field\""));
    }

    void readComputed(const Section& s)
    {
        for (const SourceLine& l : s.lines) {
            requireValue(l);
            // Checked before the expression is parsed, so a clash with a query field or an earlier
            // computed field is reported as such.
            if (slotOf(l.key) >= 0)
                fail(l.number, QStringLiteral("the field \"%1\" exists already").arg(l.key));
            ComputedField f;
            f.name = l.key;
            try {
                // The lookup sees the fields registered so far. An expression can therefore use
                // the query's fields and computed fields above it, but neither itself nor one
                // further down, which also rules out cycles.
                f.expression = Expression::parse(l.value, [this](const QString& n) { return slotOf(n); });
            } catch (const VbError& e) {
                // The parser's error has no place in the file, so its description is kept and
                // wrapped with path and line.
                fail(l.number, e.description());
            }
            // An overflow while the report runs names the file, the line and the field.
            f.expression.describeAs(
                QStringLiteral("Report file \"%1\", line %2, computed field %3").arg(d_.path).arg(l.number).arg(l.key));
            // Registered before the push, while slotCount() still equals the new field's slot:
            // after 5 query fields, the second computed field gets slot 6.
            addField(l.key);
            d_.computed.push_back(std::move(f));
        }
    }

    // ---- [report]

    void readReport(const Section& s)
    {
        // Holds the lower-case keys seen so far, so "Page" and "page" count as the same setting
        // given twice.
        std::set<QString> keys;
        for (const SourceLine& l : s.lines) {
            const QString key = l.key.toLower();
            if (!keys.insert(key).second)
                fail(l.number, QStringLiteral("\"%1\" is given twice").arg(l.key));
            requireValue(l);
            if (key == u"page")
                readPage(l);
            else if (key == u"margins")
                readMargins(l);
            else if (key == u"font")
                d_.fontSizePt = number(l, l.value, 1, 72);
            else if (key == u"parameters")
                readParameters(l);
            else if (key == u"selection")
                readSelection(l);
            else if (key == u"sort")
                readSort(l);
            else if (key == u"numbers")
                readNumbers(l);
            else
                fail(l.number, QStringLiteral("[report] has no setting \"%1\"").arg(l.key));
        }
    }

    // "fixed": "," groups thousands; "system": the machine's separator (the default).
    void readNumbers(const SourceLine& l)
    {
        // The value is compared in lower case, but the message quotes it as it was written.
        const QString value = l.value.trimmed().toLower();
        if (value == u"fixed")
            d_.fixedNumbers = true;
        else if (value == u"system")
            d_.fixedNumbers = false;
        else
            fail(l.number, QStringLiteral("numbers must be \"fixed\" or \"system\", not \"%1\"").arg(l.value));
    }

    void readPage(const SourceLine& l)
    {
        // The words may come in either order, and what is left out keeps its default: "landscape"
        // alone means A4 landscape. Of two contradicting words the later one counts.
        const QStringList words = l.value.toLower().split(u' ', Qt::SkipEmptyParts);
        for (const QString& w : words) {
            if (w == u"a4")
                d_.pageSize = QPageSize(QPageSize::A4);
            else if (w == u"a5")
                d_.pageSize = QPageSize(QPageSize::A5);
            else if (w == u"portrait")
                d_.orientation = QPageLayout::Portrait;
            else if (w == u"landscape")
                d_.orientation = QPageLayout::Landscape;
            else
                fail(l.number, QStringLiteral("\"%1\" is not a page (A4 or A5, portrait or landscape)").arg(w));
        }
    }

    void readMargins(const SourceLine& l)
    {
        // Commas and blanks both separate, in any mixture, so "10, 15 10 15" gives four margins.
        const QStringList parts = l.value.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
        if (parts.size() == 1) {
            // One number serves for the four sides.
            const double m = number(l, parts[0], 0, 100);
            d_.marginsMm = QMarginsF(m, m, m, m);
        } else if (parts.size() == 4) {
            // The order is left, top, right, bottom, which is also the order of QMarginsF.
            d_.marginsMm = QMarginsF(number(l, parts[0], 0, 100), number(l, parts[1], 0, 100),
                                     number(l, parts[2], 0, 100), number(l, parts[3], 0, 100));
        } else {
            fail(l.number, QStringLiteral("margins are one number or four (left, top, right, bottom)"));
        }
    }

    void readParameters(const SourceLine& l)
    {
        // The set sorts and removes duplicates: "3-5, 1, 4" becomes 1, 3, 4, 5.
        // Definition::declares depends on that order for its binary search.
        std::set<int> positions;
        // Matches one position or a range such as "2-6", with blanks allowed around the numbers.
        // The second group stays empty for a single position.
        static const QRegularExpression range(QStringLiteral(R"(^\s*(\d+)\s*(?:-\s*(\d+)\s*)?$)"));
        for (const QString& part : l.value.split(u',')) {
            const auto m = range.match(part);
            if (!m.hasMatch())
                fail(l.number, QStringLiteral("\"%1\" is not a parameter position or range (1-6)").arg(part.trimmed()));
            const int from = m.captured(1).toInt();
            const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
            // A number too large for int is read as 0 by toInt, so it is refused here as well. The
            // limit of 99 also keeps the loop below short.
            if (from < 1 || to > 99 || to < from)
                fail(l.number, QStringLiteral("parameter positions run from 1 to 99"));
            for (int p = from; p <= to; ++p)
                positions.insert(p);
        }
        d_.parameters.assign(positions.begin(), positions.end());
    }

    void readSelection(const SourceLine& l)
    {
        try {
            // The formula is parsed here to find its faults when the file is opened; the
            // definition keeps the text, not the parsed form.
            const Formula f = Formula::parse(l.value);
            for (const QString& field : f.fields())
                if (slotOf(field) < 0)
                    fail(l.number,
                         QStringLiteral("the selection names {%1}, which the query does not select").arg(field));
        } catch (const VbError& e) {
            // The fail() in the loop above throws inside this try block. Its error already names
            // file and line, so it passes through instead of being wrapped a second time.
            if (e.number() == err::InvalidReport)
                throw;
            fail(l.number, QStringLiteral("the selection formula is not valid: %1").arg(e.description()));
        }
        d_.selection = l.value;
    }

    void readSort(const SourceLine& l)
    {
        // The order of the parts is the order of the sort keys: "T.Day desc, T.No" sorts by T.Day
        // downwards, then by T.No upwards.
        for (const QString& part : l.value.split(u',')) {
            QStringList words = part.split(u' ', Qt::SkipEmptyParts);
            SortKey key;
            // The direction is taken off only when exactly two words are there, which leaves the
            // field name as the single word.
            if (words.size() == 2 && (words[1].compare(u"desc", Qt::CaseInsensitive) == 0 ||
                                      words[1].compare(u"asc", Qt::CaseInsensitive) == 0)) {
                key.descending = words[1].compare(u"desc", Qt::CaseInsensitive) == 0;
                words.removeLast();
            }
            // An empty part, as after a trailing comma, has no words and fails here. A field name
            // containing a blank leaves more than one word and is refused too.
            if (words.size() != 1)
                fail(l.number,
                     QStringLiteral("\"%1\" is not \"field\", \"field asc\" or \"field desc\"").arg(part.trimmed()));
            key.slot = slot(l, words[0]);
            d_.sort.push_back(key);
        }
    }

    // ---- [columns]

    void readColumns(const Section& s)
    {
        // Adds up the widths in mm for the comparison with the page at the end, which needs the
        // page size and margins already read.
        double total = 0;
        for (const SourceLine& l : s.lines) {
            if (l.key.compare(u"column", Qt::CaseInsensitive) != 0)
                fail(l.number, QStringLiteral("[columns] holds \"column = ...\" lines only"));
            requireValue(l);
            const Item item = splitItem(l.value);
            Column c;
            // The slot may belong to a query field or a computed one, and several columns may show
            // the same slot.
            c.slot = slot(l, item.main);
            for (const Attribute& a : item.attributes) {
                if (a.name == u"heading")
                    c.heading = a.value;
                else if (a.name == u"width")
                    c.widthMm = number(l, a.value, 0.1, 1000);
                else if (a.name == u"format")
                    c.format = format(l, a.value);
                else if (a.name == u"align")
                    c.align = alignment(l, a.value);
                else if (a.name == u"bold")
                    c.bold = flag(l, a);
                else
                    fail(l.number, QStringLiteral("a column has no attribute \"%1\"").arg(a.name));
            }
            // number() refuses widths below 0.1, so a width of 0 here means that the attribute was
            // not given.
            if (c.widthMm <= 0)
                fail(l.number, QStringLiteral("the column needs a width in mm (width=20)"));
            total += c.widthMm;
            // Must come before the push, while size() is still the new column's index. emplace
            // keeps an existing entry, so the first column of a slot stays the one that lends its
            // format.
            columnOfSlot_.emplace(c.slot, d_.columns.size());
            d_.columns.push_back(std::move(c));
        }
        if (d_.columns.empty())
            fail(s.number, QStringLiteral("[columns] has no column"));
        const double room = contentWidth();
        // The 0.01 mm absorbs rounding in the sum and the page size. On upright A4 with 10 mm
        // margins there is room for about 190 mm: columns of 100, 60 and 30 fit, one more mm does
        // not.
        if (total > room + 0.01)
            fail(s.number, QStringLiteral("the columns are %1 mm wide; the page holds %2 mm between its margins")
                               .arg(total, 0, 'f', 1)
                               .arg(room, 0, 'f', 1));
    }

    // ---- bands

    void readBand(const Section& s, Band& band, BandKind kind)
    {
        // Lines are appended in file order, which is their order in the band. A "sums" line
        // outside a summary band drops through to the error, as if the key were unknown.
        for (const SourceLine& l : s.lines) {
            const QString key = l.key.toLower();
            if (key == u"text")
                band.push_back(textLine(l, kind));
            else if (key == u"more")
                addBeside(band, l, kind);
            else if (key == u"rule")
                band.push_back(ruleLine(l));
            else if (key == u"space")
                band.push_back(spaceLine(l));
            else if (key == u"sums" && kind == BandKind::Summary)
                band.push_back(sumsLine(l));
            else
                fail(l.number, QStringLiteral("[%1] has no line \"%2\"").arg(s.name, l.key));
        }
    }

    void readGroup(const Section& s)
    {
        Group g;
        // Points to the band of the latest header, footer or sums line, the one a following "more"
        // continues. It points into the local g, so it must not be used once g is moved away.
        Band* last = nullptr;
        BandKind lastKind = BandKind::Record;
        for (const SourceLine& l : s.lines) {
            const QString key = l.key.toLower();
            if (key == u"field") {
                requireValue(l);
                // The slot starts at -1, so a value from 0 up shows that a field line was already
                // read.
                if (g.slot >= 0)
                    fail(l.number, QStringLiteral("a group has one field"));
                g.slot = slot(l, l.value);
            } else if (key == u"header") {
                g.header.push_back(textLine(l, BandKind::Record));
                last = &g.header;
                lastKind = BandKind::Record;
            } else if (key == u"footer") {
                g.footer.push_back(textLine(l, BandKind::Summary));
                last = &g.footer;
                lastKind = BandKind::Summary;
            } else if (key == u"sums") {
                // Sums go to the footer, in sequence with its text lines, since a group's totals
                // are known when it ends.
                g.footer.push_back(sumsLine(l));
                last = &g.footer;
                lastKind = BandKind::Summary;
            } else if (key == u"more") {
                if (!last)
                    fail(l.number, QStringLiteral("\"more\" follows a header or footer line"));
                // The kind travels with the band, so a "more" after a header may not count or sum
                // while one after a footer may. After a sums line addBeside refuses it.
                addBeside(*last, l, lastKind);
            } else {
                fail(l.number, QStringLiteral("[group] has no line \"%1\"").arg(l.key));
            }
        }
        if (g.slot < 0)
            fail(s.number, QStringLiteral("the group needs \"field = ...\""));
        // The group is stored once its field is known to exist; header and footer lines are
        // optional.
        d_.groups.push_back(std::move(g));
    }

    BandLine textLine(const SourceLine& l, BandKind kind)
    {
        BandLine line;
        line.kind = BandLine::Kind::Texts;
        // The line number stays with the band line so that later messages can still point into the
        // file.
        line.line = l.number;
        line.texts.push_back(placedText(l, kind));
        return line;
    }

    void addBeside(Band& band, const SourceLine& l, BandKind kind)
    {
        // A rule, a space or a sums line in between breaks the link: "more" extends the text line
        // directly above it.
        if (band.empty() || band.back().kind != BandLine::Kind::Texts)
            fail(l.number, QStringLiteral("\"more\" follows a text line"));
        band.back().texts.push_back(placedText(l, kind));
    }

    PlacedText placedText(const SourceLine& l, BandKind kind)
    {
        // The part before the attributes is the text itself; the attributes place and style it.
        const Item item = splitItem(l.value);
        PlacedText t;
        t.text = textTemplate(l, item.main, kind);
        for (const Attribute& a : item.attributes) {
            if (a.name == u"size")
                t.sizePt = number(l, a.value, 1, 200);
            else if (a.name == u"bold")
                t.bold = flag(l, a);
            else if (a.name == u"align")
                t.align = alignment(l, a.value);
            else if (a.name == u"x")
                t.xMm = number(l, a.value, 0, 1000);
            else if (a.name == u"width")
                t.widthMm = number(l, a.value, 0.1, 1000);
            else
                fail(l.number, QStringLiteral("a text has no attribute \"%1\"").arg(a.name));
        }
        // A width of 0 means up to the right margin, so the first test alone would accept a text
        // with no room at all. With 190 mm of content, x=190 without a width passes the first test
        // and is caught by the second.
        if (t.xMm + t.widthMm > contentWidth() + 0.01 || t.xMm >= contentWidth())
            fail(l.number, QStringLiteral("the text goes past the right margin"));
        return t;
    }

    BandLine ruleLine(const SourceLine& l)
    {
        const Item item = splitItem(l.value);
        BandLine line;
        line.kind = BandLine::Kind::Rule;
        line.line = l.number;
        // A rule without a number is 0.5 points thick; a given one must lie between 0.1 and 10.
        line.amount = item.main.isEmpty() ? 0.5 : number(l, item.main, 0.1, 10);
        for (const Attribute& a : item.attributes) {
            if (a.name == u"x")
                line.xMm = number(l, a.value, 0, 1000);
            else if (a.name == u"width")
                line.widthMm = number(l, a.value, 0.1, 1000);
            else
                fail(l.number, QStringLiteral("a rule has no attribute \"%1\"").arg(a.name));
        }
        return line;
    }

    BandLine spaceLine(const SourceLine& l)
    {
        requireValue(l);
        BandLine line;
        line.kind = BandLine::Kind::Space;
        line.line = l.number;
        // A height of 0 is accepted, a negative one is not.
        line.amount = number(l, l.value, 0, 500);
        return line;
    }

    BandLine sumsLine(const SourceLine& l)
    {
        requireValue(l);
        // Sums take their position from the columns, so this depends on readColumns having run
        // before the bands.
        if (d_.columns.empty())
            fail(l.number,
                 QStringLiteral("sums stand under columns; a report without [columns] uses {sum:Field} in a text"));
        const Item item = splitItem(l.value);
        BandLine line;
        line.kind = BandLine::Kind::Sums;
        line.line = l.number;
        for (const QString& name : item.main.split(u',', Qt::SkipEmptyParts)) {
            const int s = slot(l, name);
            // Having a slot is not enough: a field that the query selects but no column shows has
            // no place for its sum.
            if (!columnOfSlot_.contains(s))
                fail(l.number,
                     QStringLiteral("\"%1\" is summed under its column, and it has none").arg(name.trimmed()));
            line.sumSlots.push_back(s);
        }
        // Empty parts are skipped above, so a value such as "," arrives here with no field at all.
        if (line.sumSlots.empty())
            fail(l.number, QStringLiteral("sums name the fields to add up"));
        // The label is added even when none is given, so texts[0] exists in a sums line read from
        // a file. "bold" applies to the label and the sums together.
        PlacedText label;
        for (const Attribute& a : item.attributes) {
            if (a.name == u"label")
                label.text = textTemplate(l, a.value, BandKind::Summary);
            else if (a.name == u"bold")
                line.bold = label.bold = flag(l, a);
            else
                fail(l.number, QStringLiteral("sums have no attribute \"%1\"").arg(a.name));
        }
        line.texts.push_back(std::move(label));
        return line;
    }

    // Parses a text with its placeholders and then checks that each of them can be filled where
    // the text stands. A misplaced one thus fails on opening, not while the report is printing.
    Template textTemplate(const SourceLine& l, const QString& text, BandKind kind)
    {
        Template t;
        try {
            // The two lookups give the template the slot of a field name and the format of that
            // slot's first column, so a field in a text can look as it does in the table.
            t = Template::parse(text, Template::Names{[this](const QString& n) { return slotOf(n); },
                                                      [this](int s) { return columnFormat(s); }});
        } catch (const VbError& e) {
            fail(l.number, e.description());
        }
        using K = Template::Kind;
        // Title, header and footer belong to a page and have no record, so fields are refused
        // there. Counts and sums need a finished set of records, so they are left to the summary
        // bands.
        for (const Template::Part& p : t.parts()) {
            if (p.kind == K::Parameter && !d_.declares(p.index))
                fail(l.number, QStringLiteral("{?%1} is not among the report's parameters").arg(p.index));
            if ((p.kind == K::PageNumber || p.kind == K::PageCount) && kind != BandKind::Furniture)
                fail(l.number, QStringLiteral("{page} and {pages} belong in [title], [header] and [footer]"));
            if (p.kind == K::Field && kind == BandKind::Furniture)
                fail(l.number, QStringLiteral("fields belong in [detail], [group] and [totals]"));
            if ((p.kind == K::Count || p.kind == K::Sum) && kind != BandKind::Summary)
                fail(l.number, QStringLiteral("{count} and {sum:...} belong in group footers and [totals]"));
        }
        return t;
    }

    // ---- [logo]

    void readLogo(const Section& s)
    {
        // Starts with an empty query and a width of 0, which is how the final check tells that a
        // setting is absent. A setting given twice keeps the later value.
        Logo logo;
        for (const SourceLine& l : s.lines) {
            const QString key = l.key.toLower();
            requireValue(l);
            if (key == u"query") {
                logo.query = l.value;
            } else if (key == u"size") {
                // "40 x 15" becomes 40 mm wide and 15 mm high. Lower-casing first lets a capital X
                // separate too, and number() trims the blanks.
                const QStringList wh = l.value.toLower().split(u'x');
                if (wh.size() != 2)
                    fail(l.number, QStringLiteral("the logo's size is \"width x height\" in mm"));
                logo.widthMm = number(l, wh[0], 1, 500);
                logo.heightMm = number(l, wh[1], 1, 500);
            } else {
                fail(l.number, QStringLiteral("[logo] has no setting \"%1\"").arg(l.key));
            }
        }
        // Testing the width is enough, because width and height come from the same line and
        // number() refuses less than 1.
        if (logo.query.isEmpty() || logo.widthMm <= 0)
            fail(s.number, QStringLiteral("the logo needs \"query = ...\" and \"size = width x height\""));
        d_.logo = std::move(logo);
    }

    // ---- small readers

    Band defaultFooter()
    {
        // The line number stays 0, because this footer stands in no file.
        BandLine line;
        line.kind = BandLine::Kind::Texts;
        PlacedText t;
        // Empty lookups are enough, as the text holds page placeholders and no field.
        t.text = Template::parse(QStringLiteral("Halaman {page} dari {pages}"), Template::Names{});
        t.align = Align::Right;
        line.texts.push_back(std::move(t));
        return {line};
    }

    // Uses the page as it is read, so turning A4 to landscape raises the room from 190 to 277 mm
    // with the default margins. Correct only after readReport has set page and margins.
    double contentWidth() const { return d_.pageSizeMm().width() - d_.marginsMm.left() - d_.marginsMm.right(); }

    // The format of the first column that shows the slot.
    ValueFormat columnFormat(int s) const
    {
        // A slot without a column gets the default format. The entries are filled by readColumns,
        // so texts parsed earlier would miss their formats.
        const auto it = columnOfSlot_.find(s);
        return it == columnOfSlot_.end() ? ValueFormat() : d_.columns[it->second].format;
    }

    void requireValue(const SourceLine& l) const
    {
        // Tells a key written alone from one with an empty value after "=", and refuses both.
        if (!l.hasValue || l.value.isEmpty())
            fail(l.number, QStringLiteral("\"%1\" needs a value (%1 = ...)").arg(l.key));
    }

    int slot(const SourceLine& l, const QString& name) const
    {
        // The checked form of slotOf for names that must exist: callers get a slot from 0 up or
        // the error at their line.
        const int s = slotOf(name);
        if (s < 0)
            fail(l.number,
                 QStringLiteral("the report has no field \"%1\" (the query's AS \"...\" names and [computed])")
                     .arg(name.trimmed()));
        return s;
    }

    double number(const SourceLine& l, const QString& text, double min, double max) const
    {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || v < min || v > max)
            fail(l.number,
                 QStringLiteral("\"%1\" is not a number from %2 to %3").arg(text.trimmed()).arg(min).arg(max));
        return v;
    }

    Align alignment(const SourceLine& l, const QString& text) const
    {
        // Both spellings of the middle alignment are accepted, in upper or lower case.
        const QString a = text.trimmed().toLower();
        if (a == u"left")
            return Align::Left;
        if (a == u"center" || a == u"centre")
            return Align::Center;
        if (a == u"right")
            return Align::Right;
        fail(l.number, QStringLiteral("\"%1\" is not an alignment (left, center, right)").arg(text));
    }

    ValueFormat format(const SourceLine& l, const QString& pattern) const
    {
        try {
            // A faulty pattern is reported at the column's line rather than when the first value
            // is shown.
            return ValueFormat::fromPattern(pattern);
        } catch (const VbError& e) {
            fail(l.number, e.description());
        }
    }

    bool flag(const SourceLine& l, const Attribute& a) const
    {
        // Presence alone means true, so "bold=no" is refused instead of being taken for bold.
        if (a.hasValue)
            fail(l.number, QStringLiteral("\"%1\" is written alone, without \"=\"").arg(a.name));
        return true;
    }

    // The record slots by name, as Definition::slotOf finds them but without a
    // search per name: a query may select thousands of columns.
    int slotOf(const QString& name) const { return slots_.find(name.trimmed()); }

    // Gives the name the next slot; false when a field of that name exists.
    bool addField(const QString& name)
    {
        // The new name gets the slot equal to the current field count, and a different answer from
        // insert means that the name was taken. The count does not grow here: the caller must
        // append the field to queryFields or computed before the next call, or two names would
        // claim the same slot.
        const int next = d_.slotCount();
        return slots_.insert(name.trimmed(), next) == next;
    }

    // Filled section by section; later readers look up what earlier ones stored in it.
    Definition d_;
    // Must stay in step with the definition's queryFields and computed, whose positions it
    // mirrors.
    FieldIndex slots_;
    // Holds indexes rather than pointers, since the vector of columns moves its elements as it
    // grows.
    std::map<int, std::size_t> columnOfSlot_;  // slot -> its first column
};

}  // namespace

// The path is not opened here; it is stored in the definition and named in the messages.
Definition parseDefinition(const QString& text, const QString& path)
{
    return Reader(path).read(text);
}

Definition readDefinitionFile(const QString& path)
{
    // Asked before opening, so that a folder gets a plain message of its own instead of the
    // system's text.
    if (QFileInfo(path).isDir())
        throw VbError(err::CannotOpenReport,
                      QStringLiteral("Cannot open the report file \"%1\": it is a folder.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VbError(err::CannotOpenReport,
                      QStringLiteral("Cannot open the report file \"%1\": %2.").arg(path, file.errorString()));
    // readAll cannot report a failure through its result, which may just be short or empty, so the
    // file's error state is asked afterwards.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VbError(err::CannotOpenReport,
                      QStringLiteral("Cannot read the report file \"%1\": %2.").arg(path, file.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        throw VbError(err::InvalidReport,
                      QStringLiteral("Report file \"%1\", line %2: this is not a report definition (not UTF-8 text).")
                          .arg(path)
                          .arg(bytes.left(std::max<qsizetype>(bytes.indexOf('\0'), 0)).count('\n') + 1));
    return parseDefinition(text, path);
}

}  // namespace platform::reportrt
