// The report source's readings of plain data: a page number that the server answers as text, and
// the node counts a client gives a totaller request. Free functions over plain values, so that
// each rule is tested on its own; the report source raises what they answer.
#pragma once

#include <span>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

namespace tolvark::reportsource {

// The number at the start of a reply's text, read as atol reads it (leading white space, one
// sign, then the digits up to the first other byte; no digits read 0), but never past the bytes
// given: the server's text need not end in NUL. DISP_E_OVERFLOW when the number does not fit a
// LONG, rather than a value cut to 32 bits.
HRESULT parsePageNumber(std::span<const unsigned char> text, LONG* page) noexcept;

// The elements of the first dimension of an integer array, from its lower to its upper bound, as
// longs. `counts` is an array VARIANT, possibly by reference. Each element is read by the array's
// own element type; 16-bit elements are read unsigned, as the server counts nodes in unsigned
// 16-bit numbers and a client without an unsigned short hands the upper half in as negatives.
// E_FAIL for anything but an integer array; DISP_E_OVERFLOW for an element beyond a LONG.
HRESULT readMaxNodeCounts(const VARIANT& counts, std::vector<LONG>& values);

}  // namespace tolvark::reportsource
