// The interfaces and enumerations of the report-controller library, so that the controllers, the
// value objects and their tests agree on one declaration of each. Each family of interfaces has a
// header of its own under tolvark/interfaces/, and this header gathers them.
//
// A family that gets its first interface adds its header there and one include here, for
// instance interfaces/Controllers.h (the controllers), interfaces/Requests.h (request contexts
// and fetch options) and interfaces/UndoActions.h (the undo actions of the controllers). Code that
// needs one family includes that family's header rather than this one.
#pragma once

#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/interfaces/ReportInfo.h"
#include "tolvark/interfaces/ReportParts.h"
#include "tolvark/interfaces/ReportState.h"
#include "tolvark/interfaces/RequestContexts.h"
#include "tolvark/interfaces/ValueObjects.h"
