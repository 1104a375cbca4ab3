// The identifiers of the connection interfaces, one definition each for the whole process.
#include "platform/com/ConnectionPoints.h"

using platform::com::guid;

const IID IID_IConnectionPointContainer = guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
const IID IID_IEnumConnectionPoints = guid("{B196B285-BAB4-101A-B69C-00AA00341D07}");
const IID IID_IConnectionPoint = guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
const IID IID_IEnumConnections = guid("{B196B287-BAB4-101A-B69C-00AA00341D07}");
