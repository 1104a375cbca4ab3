// What a report screen offers the viewer that it opens: the values of its own pickers and combo
// boxes at the moment it prints. A window without them (the master lists) need not offer this;
// the viewer then takes the period from ReportPeriod.
#pragma once

#include "vurno/reports/ReportRequest.h"

namespace vurno {

class ReportCaller {
public:
    virtual ~ReportCaller() = default;
    virtual ReportRequestInput reportRequestInput() const = 0;
};

}  // namespace vurno
