// Putting a laid-out report on paper or into a PDF file. A print counts as
// done only when painting really began on a usable printer; anything less
// throws, so a caller never reports a print that did not happen.
#pragma once

#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/PrintTarget.h"

#include <QString>

class QIODevice;

namespace platform::reportrt {

// True when printed; false when the operator cancelled the print dialog.
// Throws platform::VbError (err::PrinterUnavailable) when there is no usable
// printer or painting cannot begin on it.
bool printPages(const PageModel& model, const PrintTarget& target);

// Writes every page of the model into a PDF file, replacing it only once the
// whole file is written. Throws platform::VbError (err::CannotWritePdf).
void writePdf(const PageModel& model, const QString& path);
// The same into any device (a benchmark writes into memory).
void writePdf(const PageModel& model, QIODevice& device);

}  // namespace platform::reportrt
