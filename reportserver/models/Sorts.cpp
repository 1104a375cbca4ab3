// Sorts: the sort collection's dispatch table; the items compare and describe themselves.
#include "reportserver/models/Sorts.h"

namespace platform::reportserver {

const com::DispatchTable<Sorts>& Sorts::dispatchTable()
{
    static const com::DispatchTable<Sorts> table =
        modelTable(com::property(u"Count", 1, &Sorts::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &Sorts::get_Item), com::method(u"Insert", 4, &Sorts::Insert),
                   com::method(u"Remove", 5, &Sorts::Remove), com::method(u"Move", 6, &Sorts::Move),
                   com::method(u"IndexOf", 7, &Sorts::IndexOf), com::method(u"Reserve", 8, &Sorts::Reserve));
    return table;
}

}  // namespace platform::reportserver
