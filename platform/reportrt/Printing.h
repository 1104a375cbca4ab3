// Putting a laid-out report on paper or into a PDF file. A print counts as
// done only when painting really began on a usable printer; anything less
// throws, so a caller never reports a print that did not happen.
#pragma once

#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/PrintTarget.h"

#include <QString>
#include <functional>

class QIODevice;

namespace platform::reportrt {

// True when printed; false when the operator cancelled the print dialog.
// Throws platform::VbError (err::PrinterUnavailable) when there is no usable
// printer or painting cannot begin on it.
bool printPages(const PageModel& model, const PrintTarget& target);

// Told after each page written, with the pages written and the model's page
// count; answering false stops the writing there.
using PageProgress = std::function<bool(int written, int total)>;

// Writes every page of the model into a PDF file, replacing it only once the
// whole file is written. Returns false when `progress` stopped it: the file is
// then left as it was. Throws platform::VbError (err::CannotWritePdf).
bool writePdf(const PageModel& model, const QString& path, const PageProgress& progress = {});
// The same into any device (a benchmark writes into memory); once stopped, the
// device holds a document of the pages written so far.
bool writePdf(const PageModel& model, QIODevice& device, const PageProgress& progress = {});

}  // namespace platform::reportrt
