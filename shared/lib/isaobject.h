// ISAObject: the interface through which the library's internal helper objects (such as the
// named property set CSAProperties) are reference-counted and held. It adds nothing to IUnknown;
// its IID is ours, made up once and kept stable.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

struct ISAObject : IUnknown {
    static constexpr IID iid = platform::com::guid("{EFBAC955-9F82-47BE-8C6B-86165CA7605B}");

protected:
    ~ISAObject() = default;
};
