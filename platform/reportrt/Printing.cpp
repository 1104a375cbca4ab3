// Printing and PDF writing of a laid-out report.
#include "platform/reportrt/Printing.h"

#include "platform/reportrt/PagePainter.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/reportrt/ShapedTexts.h"
#include "platform/vb/VbError.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace platform::reportrt {

namespace {

[[noreturn]] void noPrinter()
{
    // The operator reads this one.
    throw VbError(err::PrinterUnavailable, QStringLiteral("Printer tidak ditemukan atau tidak dapat dipakai."));
}

// Qt calls a printer valid even when the machine has none, and paints into
// nothing; only a named printer the system knows, or a file, is real.
bool isUsable(const QPrinter& printer)
{
    // A PDF file needs only a file name; the check against the system's printers applies to real
    // printers alone.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

void preparePrinter(QPrinter& printer, const PageModel& model)
{
    printer.setFullPage(true);  // the model's coordinates start at the paper's corner
    printer.setDocName(model.documentName);
    // When the whole layout is refused, paper size and orientation are set one by one, so that one
    // can still take effect if the other does not.
    if (!printer.setPageLayout(model.pageLayout())) {
        printer.setPageSize(model.pageSize);
        printer.setPageOrientation(model.orientation);
    }
}

void printOn(QPrinter& printer, const PageModel& model)
{
    preparePrinter(printer, model);
    int first = 1;
    int last = model.pageCount();
    // Pages count from 1 here, and a from or to page of 0 means unset. For a 10-page report, a
    // range of 3 to 20 prints pages 3 to 10.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    QPainter painter;
    // The printer is checked first, so that no print job is begun on one that fails the check.
    if (!isUsable(printer) || !painter.begin(&printer))
        noPrinter();
    const double dotsPerMm = printer.resolution() / 25.4;
    ShapedTexts shaped;  // the pages share their texts' shapes
    for (int page = first; page <= last; ++page) {
        // Beginning the painter already opened the first sheet, so a new one is asked for only
        // between pages.
        if (page > first && !printer.newPage())
            noPrinter();
        paintPage(painter, model, page - 1, dotsPerMm, shaped);
    }
    // Ended by hand because the painter's destructor would drop the result, and a failed job would
    // pass for a printed one.
    if (!painter.end())
        noPrinter();
}

}  // namespace

// False means only that the operator cancelled the dialog; an unusable printer or a failed job
// throws instead.
bool printPages(const PageModel& model, const PrintTarget& target)
{
    switch (target.kind) {
        case PrintTarget::Kind::Printer:
            if (!target.printer)
                noPrinter();
            printOn(*target.printer, model);
            return true;
        case PrintTarget::Kind::DefaultPrinter: {
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (info.isNull())
                noPrinter();
            QPrinter printer(info, QPrinter::HighResolution);
            printOn(printer, model);
            return true;
        }
        case PrintTarget::Kind::Dialog: {
            QPrinter printer(QPrinter::HighResolution);
            // Prepared before the dialog so that it opens with the report's paper. printOn
            // prepares the printer again afterwards, so the model's paper replaces whatever was
            // picked there, while the page range is kept.
            preparePrinter(printer, model);
            printer.setFromTo(1, model.pageCount());
            QPrintDialog dialog(&printer, target.dialogParent);
            dialog.setMinMax(1, model.pageCount());
            if (dialog.exec() != QDialog::Accepted)
                return false;
            printOn(printer, model);
            return true;
        }
    }
    // Reached only by a kind outside the enum; since noPrinter never returns, no return value is
    // needed here.
    noPrinter();
}

// Progress is told after each painted page and stops the writing by returning false. The result
// says whether every page was written; errors throw.
bool writePdf(const PageModel& model, QIODevice& device, const PageProgress& progress)
{
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Vurno"));
    writer.setTitle(model.documentName);
    writer.setPageLayout(model.pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        throw VbError(err::CannotWritePdf,
                      QStringLiteral("Cannot begin writing the PDF of \"%1\".").arg(model.documentName));
    const double dotsPerMm = writer.resolution() / 25.4;
    ShapedTexts shaped;  // the pages share their texts' shapes
    bool whole = true;
    for (int page = 0; page < model.pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        paintPage(painter, model, page, dotsPerMm, shaped);
        if (progress && !progress(page + 1, model.pageCount())) {
            // A stop asked for after the last page comes too late to lose anything: at page index
            // 4 of 5 the PDF still counts as whole.
            whole = page + 1 == model.pageCount();
            break;
        }
    }
    // Runs after a stop too, since the device must receive the end of the PDF before the caller
    // decides to keep or discard it.
    if (!painter.end())
        throw VbError(err::CannotWritePdf, QStringLiteral("Cannot finish the PDF of \"%1\".").arg(model.documentName));
    return whole;
}

bool writePdf(const PageModel& model, const QString& path, const PageProgress& progress)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an exception
    // on the way also leaves an existing PDF as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw VbError(err::CannotWritePdf,
                      QStringLiteral("Cannot write the PDF file \"%1\": %2.").arg(path, file.errorString()));
    if (!writePdf(model, file, progress)) {
        file.cancelWriting();  // the unfinished copy goes; a file already there stays
        return false;
    }
    if (!file.commit())
        throw VbError(err::CannotWritePdf,
                      QStringLiteral("Cannot write the PDF file \"%1\": %2.").arg(path, file.errorString()));
    return true;
}

}  // namespace platform::reportrt
