// CCopyFieldInUseWithoutCurrentValuesFilter: the two simpler filters together, so that each rule
// lives in one place.
#include "tolvark/copyfieldinusewithoutcurrentvaluesfilter.h"

#include "tolvark/copyfieldinusefilter.h"
#include "tolvark/copyfieldwithoutcurrentvalues.h"

namespace tolvark {

bool CCopyFieldInUseWithoutCurrentValuesFilter::Accept(sa::IPQXField* field) const
{
    return CCopyFieldInUseFilter{}.Accept(field) && CCopyFieldWithoutCurrentValues{}.Accept(field);
}

}  // namespace tolvark
