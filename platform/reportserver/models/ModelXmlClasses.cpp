// The stand-ins on this library's XML object factory list, so that a collection reads back the
// items its elements name. They are made directly, not through the registry: the library knows
// its own classes whether or not it is registered.
#include "platform/reportserver/models/ModelXmlClasses.h"

#include <mutex>

#include "platform/reportserver/models/Alert.h"
#include "platform/reportserver/models/Alerts.h"
#include "platform/reportserver/models/ByteArray.h"
#include "platform/reportserver/models/ConnectionInfo.h"
#include "platform/reportserver/models/ConnectionInfos.h"
#include "platform/reportserver/models/CustomFunction.h"
#include "platform/reportserver/models/CustomFunctions.h"
#include "platform/reportserver/models/DataDefinition.h"
#include "platform/reportserver/models/Database.h"
#include "platform/reportserver/models/DatabaseField.h"
#include "platform/reportserver/models/DateGroupOptions.h"
#include "platform/reportserver/models/DiscreteValue.h"
#include "platform/reportserver/models/Field.h"
#include "platform/reportserver/models/FieldRangeFilterItem.h"
#include "platform/reportserver/models/FieldRangeListFilterItem.h"
#include "platform/reportserver/models/Fields.h"
#include "platform/reportserver/models/Filter.h"
#include "platform/reportserver/models/FilterItems.h"
#include "platform/reportserver/models/FormulaField.h"
#include "platform/reportserver/models/Group.h"
#include "platform/reportserver/models/GroupNameField.h"
#include "platform/reportserver/models/GroupOptions.h"
#include "platform/reportserver/models/GroupPath.h"
#include "platform/reportserver/models/Groups.h"
#include "platform/reportserver/models/ModelObject.h"
#include "platform/reportserver/models/OperatorFilterItem.h"
#include "platform/reportserver/models/ParameterField.h"
#include "platform/reportserver/models/RangeValue.h"
#include "platform/reportserver/models/RecordSearchResult.h"
#include "platform/reportserver/models/ReportOptions.h"
#include "platform/reportserver/models/ReportPartID.h"
#include "platform/reportserver/models/ReportPartIDs.h"
#include "platform/reportserver/models/Sort.h"
#include "platform/reportserver/models/Sorts.h"
#include "platform/reportserver/models/SpecifiedGroupOptions.h"
#include "platform/reportserver/models/Strings.h"
#include "platform/reportserver/models/SummaryField.h"
#include "platform/reportserver/models/Table.h"
#include "platform/reportserver/models/TableLink.h"
#include "platform/reportserver/models/TableLinks.h"
#include "platform/reportserver/models/Tables.h"
#include "platform/reportserver/models/TopNSort.h"
#include "platform/reportserver/models/Values.h"
#include "shared/lib/xml_util.h"

namespace platform::reportserver {

namespace {

// Enters each listed class in the XML library's factory list, with its ProgID as the key and a
// creating function as the value. registerModelXmlClasses walks the list once per process; for
// each class, registerClass instantiates createForXml and hands over its address. When the XML
// library later calls that function, it makes a new object through the class's own Create. The
// list has to be filled before the first read that names one of these classes.
template <typename Class>
HRESULT createForXml(REFIID iid, void** object)
{
    return Class::Create(nullptr, iid, object);
}

// Asks two things of a class: a static registration with a progId, and a static Create taking an
// interface id. A class lacking either fails to compile here.
template <typename Class>
void registerClass()
{
    // Widened one char at a time, which is right for ASCII only: "ReportServer.Filter" becomes the
    // same nineteen characters in UTF-16. A ProgID with other characters would need a real
    // conversion.
    const std::string_view progId = Class::registration.progId;
    _xml_util::registerXmlClass(std::u16string(progId.begin(), progId.end()), &createForXml<Class>);
}

}  // namespace

// May be called repeatedly and from several threads; calls after the first successful one do
// nothing. Being noexcept, it has to catch everything itself, since an escaping exception would
// end the process.
void registerModelXmlClasses() noexcept
{
    static std::once_flag once;
    try {
        // Threads arriving during the first run wait until the list is complete. If a registration
        // throws, the flag stays unset, so the next call starts again from the first entry and
        // repeats those already made.
        std::call_once(once, [] {
            // A new model class needs its line here as well as its include above; without the line
            // it compiles, but this function does not enter its ProgID in the list.
            registerClass<GroupPath>();
            registerClass<Field>();
            registerClass<Fields>();
            registerClass<ConnectionInfo>();
            registerClass<ConnectionInfos>();
            registerClass<ReportPartID>();
            registerClass<ReportPartIDs>();
            registerClass<Filter>();
            registerClass<DataDefinition>();
            registerClass<Values>();
            registerClass<ParameterField>();
            registerClass<ByteArray>();
            registerClass<RecordSearchResult>();
            registerClass<Alert>();
            registerClass<Alerts>();
            registerClass<ReportOptions>();
            registerClass<CustomFunction>();
            registerClass<CustomFunctions>();
            registerClass<Database>();
            registerClass<Tables>();
            registerClass<Table>();
            registerClass<DatabaseField>();
            registerClass<TableLinks>();
            registerClass<TableLink>();
            registerClass<Strings>();
            registerClass<FormulaField>();
            registerClass<SummaryField>();
            registerClass<GroupNameField>();
            registerClass<Group>();
            registerClass<GroupOptions>();
            registerClass<SpecifiedGroupOptions>();
            registerClass<DateGroupOptions>();
            registerClass<Sort>();
            registerClass<TopNSort>();
            registerClass<FieldRangeFilterItem>();
            registerClass<OperatorFilterItem>();
            registerClass<FieldRangeListFilterItem>();
            registerClass<Groups>();
            registerClass<Sorts>();
            registerClass<FilterItems>();
            registerClass<DiscreteValue>();
            registerClass<RangeValue>();
        });
    } catch (...) {
        // Out of memory: a later read of an item then fails as a name off the list would.
    }
}

}  // namespace platform::reportserver
