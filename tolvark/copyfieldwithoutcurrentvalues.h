// CCopyFieldWithoutCurrentValues: passes the parameter fields that have no current values yet,
// the ones a client still has to prompt for.
#pragma once

#include <string_view>

#include "tolvark/ifieldfilter.h"

namespace tolvark {

class CCopyFieldWithoutCurrentValues final : public IFieldFilter {
public:
    static constexpr std::string_view unitName = "copyfieldwithoutcurrentvalues";

    // A parameter field whose current-value collection is missing or empty; anything else fails.
    bool Accept(sa::IPQXField* field) const override;
};

}  // namespace tolvark
