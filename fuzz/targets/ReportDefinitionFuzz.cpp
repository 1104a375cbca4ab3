// A report file of any content: read, and when it is a valid definition, each of its
// computed fields, its selection, column formats and texts used over sample records.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "fuzz/targets/SampleValues.h"
#include "platform/reportrt/DefinitionFile.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

namespace vurno::fuzz {
namespace {

using platform::VbError;
using platform::db::Value;
namespace rr = platform::reportrt;

// One record: each field's sample, then its computed fields in order, as a run fills it.
std::vector<Value> recordOf(const rr::Definition& d)
{
    std::vector<Value> record(static_cast<std::size_t>(d.slotCount()));
    for (qsizetype i = 0; i < d.queryFields.size(); ++i)
        record[static_cast<std::size_t>(i)] = sampleFor(d.queryFields[i]);
    const auto first = static_cast<std::size_t>(d.queryFields.size());
    for (std::size_t i = 0; i < d.computed.size(); ++i) {
        try {
            record[first + i] = d.computed[i].expression.evaluate(record);
        } catch (const VbError& e) {
            if (e.number() != rr::err::Overflow)
                fuzzUnexpectedError(e.number(), e.description());
        }
    }
    return record;
}

void expandBand(const rr::Band& band, const std::vector<Value>& record)
{
    rr::Template::Context context;
    context.parameter = [](int position) { return QString::number(position); };
    context.record = &record;
    context.count = 3;
    context.sum = [&record](int slot) { return record[static_cast<std::size_t>(slot)]; };
    context.page = 1;
    context.pages = 2;
    for (const rr::BandLine& line : band)
        for (const rr::PlacedText& t : line.texts)
            t.text.expand(context);
}

void useDefinition(const rr::Definition& d)
{
    const std::vector<Value> record = recordOf(d);
    const rr::Formula selection = rr::Formula::parse(d.selection);  // the reader has checked it
    selection.matches([&d, &record](const QString& name) -> const Value* {
        const int slot = d.slotOf(name);
        return slot < 0 ? nullptr : &record[static_cast<std::size_t>(slot)];
    });
    for (const rr::Column& c : d.columns) {
        c.format.apply(record[static_cast<std::size_t>(c.slot)]);
        for (const Value& v : sampleValues())
            c.format.apply(v);
    }
    for (const rr::Band* band : {&d.title, &d.header, &d.footer, &d.detail, &d.totals})
        expandBand(*band, record);
    for (const rr::Group& g : d.groups) {
        expandBand(g.header, record);
        expandBand(g.footer, record);
    }
}

}  // namespace

int fuzzReportDefinition(const std::uint8_t* data, std::size_t size)
{
    rr::Definition d;
    try {
        d = rr::parseDefinition(textOf(data, size), QStringLiteral("fuzz.rpt"));
    } catch (const VbError& e) {
        if (e.number() != rr::err::InvalidReport)
            fuzzUnexpectedError(e.number(), e.description());
        return 0;
    }
    try {
        useDefinition(d);
    } catch (const VbError& e) {
        // A format may refuse a value it cannot show (VbError 5, as Format does), no more.
        if (e.number() != 5 && e.number() != rr::err::Overflow)
            fuzzUnexpectedError(e.number(), e.description());
    }
    return 0;
}

}  // namespace vurno::fuzz
