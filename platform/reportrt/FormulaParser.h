// Reads a selection formula into its tree: precedence not > and > or,
// nesting capped so no formula can exhaust the stack.
#pragma once

#include "platform/reportrt/Formula.h"

#include <QString>

namespace platform::reportrt::formula {

// How deep parentheses and 'not' may nest; far beyond any formula a person
// writes, far below what the stack can take.
inline constexpr int kMaxNesting = 200;

// The tree of a formula that is not blank. Throws VbError(err::FormulaSyntax)
// naming the place and what was expected there.
Formula::Node parse(const QString& formula);

}  // namespace platform::reportrt::formula
