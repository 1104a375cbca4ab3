// SABstrFormat: fills the "%1", "%2" ... inserts of a message with argument texts, so messages
// from the string table can place their arguments wherever each language needs them.
#pragma once

#include <utility>
#include <vector>

#include "platform/com/Locale.h"
#include "shared/lib/sabstr.h"

class SABstrFormat {
public:
    explicit SABstrFormat(SABstr pattern) : pattern_(std::move(pattern)) {}
    // The pattern is the string-table text of id in that language.
    SABstrFormat(LANGID langId, UINT id) : pattern_(SABstr::LoadString(langId, id)) {}

    // Adds the next argument: the first fills "%1".
    SABstrFormat& operator<<(const SABstr& argument)
    {
        arguments_.push_back(argument);
        return *this;
    }

    // "%%" gives "%"; "%N" (all the digits that follow) gives argument N when there is one.
    // "%0", a number past the last argument and a "%" without digits stay as they are.
    SABstr Format() const;

private:
    SABstr pattern_;
    std::vector<SABstr> arguments_;
};
