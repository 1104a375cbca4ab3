// Painting one page of a laid-out report on any painter: the screen, a
// printer or a PDF file get the same page from the same code.
#pragma once

#include "platform/reportrt/PageModel.h"

class QPainter;

namespace platform::reportrt {

class ShapedTexts;

// Paints page `index` (0-based) with the paper's top-left corner at the
// painter's origin, `dotsPerMm` device pixels to a millimetre (a printer's
// resolution / 25.4; on screen also the zoom). Paints no paper background.
// Throws platform::VbError (err::FontMissing) when the fonts cannot be loaded.
void paintPage(QPainter& painter, const PageModel& model, int index, double dotsPerMm);

// The same, with texts shaped once for all the pages painted with `shaped`: a store serves one
// model at one `dotsPerMm` on one device.
void paintPage(QPainter& painter, const PageModel& model, int index, double dotsPerMm, ShapedTexts& shaped);

}  // namespace platform::reportrt
