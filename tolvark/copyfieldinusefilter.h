// CCopyFieldInUseFilter: passes the parameter fields the report actually uses; a parameter nothing
// refers to need not be asked for.
#pragma once

#include <string_view>

#include "tolvark/ifieldfilter.h"

namespace tolvark {

class CCopyFieldInUseFilter final : public IFieldFilter {
public:
    static constexpr std::string_view unitName = "copyfieldinusefilter";

    // A parameter field whose in-use flag is set; anything else fails.
    bool Accept(sa::IPQXField* field) const override;
};

}  // namespace tolvark
