// IFieldFilter: the question a copy of fields asks of each field, whether it goes into the target.
// The prompting code picks one per request (the parameters still to be answered, the ones the
// report uses ...); the rowset side picks one by group level. A filter is a plain C++ object owned
// by whoever copies; it reads the field through its interfaces and changes nothing.
#pragma once

#include "platform/reportserver/ModelInterfaces.h"

namespace tolvark {

class IFieldFilter {
public:
    virtual ~IFieldFilter() = default;

    // Whether the field passes. A null field never does. A failing read of the field is raised as
    // _com_error.
    virtual bool Accept(sa::IPQXField* field) const = 0;

protected:
    IFieldFilter() = default;
    IFieldFilter(const IFieldFilter&) = default;
    IFieldFilter& operator=(const IFieldFilter&) = default;
};

}  // namespace tolvark
