// CCopyFieldInUseWithoutCurrentValuesFilter: passes the parameter fields the report uses and that
// have no current values yet: what a client must still prompt for before the report can run.
#pragma once

#include "tolvark/ifieldfilter.h"

namespace tolvark {

class CCopyFieldInUseWithoutCurrentValuesFilter final : public IFieldFilter {
public:
    // Both the in-use and the no-current-values filters pass the field.
    bool Accept(sa::IPQXField* field) const override;
};

}  // namespace tolvark
