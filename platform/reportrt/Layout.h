// Laying out a report: records go in one at a time, in their final order;
// pages of positioned texts, lines and images come out. One pass, no row
// kept but the one before (group footers read it), so a long report costs
// time in proportion to its rows.
#pragma once

#include "platform/db/Value.h"
#include "platform/reportrt/Definition.h"
#include "platform/reportrt/PageModel.h"

#include <QImage>
#include <QString>
#include <map>
#include <vector>

namespace platform::reportrt {

class ReportFonts;

class Layout {
public:
    // `parameters` holds the values given by position; `logo` may be null.
    Layout(const Definition& definition, const std::map<int, QString>& parameters, const ReportFonts& fonts,
           QImage logo = {});

    // A record holds Definition::slotCount() values: the query's fields, then the computed ones.
    void addRecord(const std::vector<platform::db::Value>& record);
    // Closes the groups, lays out the totals and the page footers.
    PageModel finish();

private:
    // Running count and sums of one group, or of the whole report.
    struct Sum {
        bool isDouble = false;
        std::int64_t whole = 0;
        double real = 0;
        void add(const platform::db::Value& v);
        platform::db::Value value() const;
    };
    struct Tally {
        std::int64_t count = 0;
        std::vector<Sum> sums;  // by sumIndex_
    };
    struct GroupState {
        platform::db::Value value;
        Tally tally;
    };
    // A text of the title or header whose page numbers are known only at the end.
    struct PendingText {
        int page;
        size_t text;
        const PlacedText* placed;
    };

    void startPage();
    Page& page() { return model_.pages[pageIndex_]; }
    void ensureRoom(double height);
    void placeBand(const Band& band, const Template::Context& context, bool furniture, double indentMm = 0);
    void placeLine(const BandLine& line, const Template::Context& context, bool furniture, double indentMm);
    void placeTexts(const BandLine& line, double height, const Template::Context& context, bool furniture,
                    double indentMm);
    void placeSums(const BandLine& line, double height, const Template::Context& context);
    void placeColumnHeadings();
    void placeRow(const std::vector<platform::db::Value>& record);
    void addText(const QString& text, double x, double y, double width, double height, double sizePt, bool bold,
                 Align align, bool whole = false);
    void addRule(double x1, double x2, double y, double widthPt);
    void openGroup(size_t level, const std::vector<platform::db::Value>& record);
    void closeGroup(size_t level);
    void tallyRecord(Tally& tally, const std::vector<platform::db::Value>& record) const;
    Template::Context context(const std::vector<platform::db::Value>* record, const Tally* tally) const;
    static bool sameGroupValue(const platform::db::Value& a, const platform::db::Value& b);

    double lineHeight(double sizePt, bool bold) const;
    double bandHeight(const Band& band) const;
    double lineHeightOf(const BandLine& line) const;
    std::uint16_t styleIndex(double sizePt, bool bold);

    const Definition& def_;
    const std::map<int, QString>& parameters_;
    const ReportFonts& fonts_;
    QImage logo_;
    PageModel model_;

    double left_ = 0, right_ = 0, top_ = 0, bodyBottom_ = 0, footerTop_ = 0;
    double rowHeight_ = 0;
    std::vector<double> columnX_;
    std::vector<ValueFormat> sumFormats_;  // by record slot, for sums under columns
    std::vector<int> sumIndex_;            // record slot -> index into Tally::sums, -1 when not summed
    std::vector<int> summedSlots_;         // index into Tally::sums -> record slot

    size_t pageIndex_ = 0;  // the page being filled
    double y_ = 0;
    bool freshPage_ = true;  // nothing but page furniture on the current page yet
    std::vector<PendingText> pending_;
    std::vector<GroupState> groups_;
    Tally totals_;
    std::vector<platform::db::Value> previous_;
    std::vector<platform::db::Value> noRecord_;  // Nulls, for totals of a report without rows
};

}  // namespace platform::reportrt
