// A report definition as read from its file: what to query, what to show and
// where. Immutable once read; every Report opened from the file shares it.
// The file format is described in DefinitionFile.h.
#pragma once

#include "platform/reportrt/Expression.h"
#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/Template.h"
#include "platform/reportrt/ValueFormat.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform::reportrt {

// One text placed on a line of a band.
struct PlacedText {
    Template text;
    double sizePt = 0;  // 0: the report's font size
    bool bold = false;
    Align align = Align::Left;
    double xMm = 0;      // from the left margin
    double widthMm = 0;  // 0: up to the right margin
};

// One line of a band: texts side by side, a rule, blank space, or the sums
// of some fields placed under their columns (texts[0], if any, is the label).
struct BandLine {
    enum class Kind { Texts, Rule, Space, Sums };
    Kind kind = Kind::Texts;
    std::vector<PlacedText> texts;
    double amount = 0;            // Rule: thickness in points; Space: height in mm
    double xMm = 0, widthMm = 0;  // Rule: its extent (width 0: up to the right margin)
    std::vector<int> sumSlots;    // Sums: record slots of the summed fields
    bool bold = false;            // Sums: the sums in bold
    int line = 0;                 // its line in the file, for messages
};

using Band = std::vector<BandLine>;

struct Column {
    int slot = -1;
    QString heading;
    double widthMm = 0;
    ValueFormat format;
    Align align = Align::Left;
    bool bold = false;
};

struct Group {
    int slot = -1;
    Band header;
    Band footer;
};

struct SortKey {
    int slot = -1;
    bool descending = false;
};

struct ComputedField {
    QString name;
    Expression expression;
};

struct Logo {
    QString query;  // its first row's first column is the image
    double widthMm = 0, heightMm = 0;
};

struct Definition {
    QString path;

    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    double fontSizePt = 8;
    // "," groups thousands whatever the machine's settings (a ticket's fixed layout).
    bool fixedNumbers = false;

    std::vector<int> parameters;  // declared positions, ascending
    QString selection;            // the default record selection formula
    QString query;
    QStringList queryFields;              // the query's columns, "Table.Field" as aliased
    std::vector<ComputedField> computed;  // record slots after the query's fields
    std::vector<SortKey> sort;

    std::optional<Logo> logo;
    Band title;                   // first page only
    Band header;                  // every page
    Band footer;                  // every page, at the bottom
    std::vector<Column> columns;  // a table of rows ...
    Band detail;                  // ... or a band per record
    std::vector<Group> groups;    // outermost first
    Band totals;

    int slotCount() const { return static_cast<int>(queryFields.size() + computed.size()); }
    QString slotName(int slot) const;
    // The record slot of a field name, without regard to case; -1 when unknown.
    int slotOf(const QString& name) const;
    bool declares(int position) const;
    // Paper width and height in millimetres as the page is read.
    QSizeF pageSizeMm() const;
};

}  // namespace platform::reportrt
