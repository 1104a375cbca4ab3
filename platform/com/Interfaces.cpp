// The identifiers of the base interfaces, one definition each for the whole process.
#include "platform/com/Interfaces.h"

#include "platform/com/Dispatch.h"

using platform::com::guid;

const IID IID_IClassFactory = guid("{00000001-0000-0000-C000-000000000046}");
const IID IID_IErrorInfo = guid("{1CF2B120-547D-101B-8E65-08002B2BD119}");
const IID IID_ICreateErrorInfo = guid("{22F03340-547D-101B-8E65-08002B2BD119}");
const IID IID_ISupportErrorInfo = guid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
const IID IID_IDispatch = guid("{00020400-0000-0000-C000-000000000046}");
