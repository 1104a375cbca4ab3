// The value-object family of the controller library's interfaces: the objects that carry a
// report's definitions and requests by value and can be cloned, copied and compared. IPQXObject,
// their generic side, is declared in shared/lib because the shared variant code needs it too.
#pragma once

#include "shared/lib/ipqxobject.h"
