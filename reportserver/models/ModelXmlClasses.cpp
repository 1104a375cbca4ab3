// The stand-ins on this library's XML object factory list, so that a collection reads back the
// items its elements name. They are made directly, not through the registry: the library knows
// its own classes whether or not it is registered.
#include "platform/reportserver/models/ModelXmlClasses.h"

#include <mutex>

#include "reportserver/models/Alert.h"
#include "reportserver/models/Alerts.h"
#include "reportserver/models/Area.h"
#include "reportserver/models/ByteArray.h"
#include "reportserver/models/ChartDefinition.h"
#include "reportserver/models/ConnectionInfo.h"
#include "reportserver/models/ConnectionInfos.h"
#include "reportserver/models/CustomFunction.h"
#include "reportserver/models/CustomFunctions.h"
#include "reportserver/models/DataDefinition.h"
#include "reportserver/models/Database.h"
#include "reportserver/models/DatabaseField.h"
#include "reportserver/models/DateGroupOptions.h"
#include "reportserver/models/DiscreteValue.h"
#include "reportserver/models/Field.h"
#include "reportserver/models/FieldRangeFilterItem.h"
#include "reportserver/models/FieldRangeListFilterItem.h"
#include "reportserver/models/Fields.h"
#include "reportserver/models/Filter.h"
#include "reportserver/models/FilterItems.h"
#include "reportserver/models/FormulaField.h"
#include "reportserver/models/Group.h"
#include "reportserver/models/GroupNameField.h"
#include "reportserver/models/GroupOptions.h"
#include "reportserver/models/GroupPath.h"
#include "reportserver/models/Groups.h"
#include "reportserver/models/ModelObject.h"
#include "reportserver/models/OperatorFilterItem.h"
#include "reportserver/models/ParameterField.h"
#include "reportserver/models/RangeValue.h"
#include "reportserver/models/RecordSearchResult.h"
#include "reportserver/models/ReportDefCollections.h"
#include "reportserver/models/ReportDefFormats.h"
#include "reportserver/models/ReportDefinition.h"
#include "reportserver/models/ReportObject.h"
#include "reportserver/models/ReportObjectKinds.h"
#include "reportserver/models/ReportObjectParts.h"
#include "reportserver/models/ReportOptions.h"
#include "reportserver/models/ReportPartID.h"
#include "reportserver/models/ReportPartIDs.h"
#include "reportserver/models/Section.h"
#include "reportserver/models/Sort.h"
#include "reportserver/models/Sorts.h"
#include "reportserver/models/SpecifiedGroupOptions.h"
#include "reportserver/models/Strings.h"
#include "reportserver/models/SummaryField.h"
#include "reportserver/models/Table.h"
#include "reportserver/models/TableLink.h"
#include "reportserver/models/TableLinks.h"
#include "reportserver/models/Tables.h"
#include "reportserver/models/TextObject.h"
#include "reportserver/models/TextParts.h"
#include "reportserver/models/TopNSort.h"
#include "reportserver/models/Values.h"
#include "shared/lib/xml_util.h"

namespace platform::reportserver {

namespace {

// Adapts a class's static Create to the plain two-argument function that registerClass passes on
// by address. Each instantiation is a function of its own, so the class to make is fixed by which
// function is called. Create must accept null as its first argument, and its HRESULT goes back
// unchanged.
template <typename Class>
HRESULT createForXml(REFIID iid, void** object)
{
    return Class::Create(nullptr, iid, object);
}

// Puts one class on the list under the progId from the class's own static registration record, so
// the name is not repeated here. For OperatorFilterItem the record says
// ReportServer.OperatorFilterItem, and that name is paired with the createForXml made for that
// class. A class without a static registration or Create does not compile here.
template <typename Class>
void registerClass()
{
    const std::string_view progId = Class::registration.progId;
    // Each char becomes one char16_t, a widening that is right only for ASCII, so a progId must
    // stay within it. Building the string may allocate and throw, which registerModelXmlClasses
    // catches.
    _xml_util::registerXmlClass(std::u16string(progId.begin(), progId.end()), &createForXml<Class>);
}

}  // namespace

// Fills the list on the first call that gets through, however often and from however many threads
// it is called; a caller that arrives during a run waits for it to finish. Nothing is returned, so
// a caller cannot tell from here whether every class got on.
void registerModelXmlClasses() noexcept
{
    // The flag counts as done only when the lambda returns normally. If a registration throws, the
    // next call runs the whole list again from GroupPath, names already registered included.
    static std::once_flag once;
    // The function is noexcept, so an exception that got past this block would end the process
    // through std::terminate.
    try {
        std::call_once(once, [] {
            // No line here relies on an earlier one, but a throw stops the run where it happens:
            // if Sort failed, GroupPath to DateGroupOptions would be registered and Sort to
            // FieldElement would not, until a later call. A new model class that is to be read
            // back from XML by name needs a line of its own.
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
            registerClass<ReportDefinition>();
            // Areas, like AreaPair, Sections and others below, has no header of its own name among
            // the includes, so the include list cannot be used to check this one for gaps.
            registerClass<Areas>();
            registerClass<AreaPair>();
            registerClass<Area>();
            registerClass<Sections>();
            registerClass<Section>();
            registerClass<ReportObjects>();
            registerClass<ReportObject>();
            registerClass<ObjectFormat>();
            registerClass<NumberFormat>();
            registerClass<SectionFormat>();
            registerClass<AreaFormat>();
            registerClass<PictureFormat>();
            registerClass<Bookmark>();
            registerClass<Hyperlink>();
            registerClass<FieldObject>();
            registerClass<BlobFieldObject>();
            registerClass<FieldHeadingObject>();
            registerClass<DrawingObject>();
            registerClass<PictureObject>();
            registerClass<ChartObject>();
            registerClass<ChartDefinition>();
            registerClass<TextObject>();
            registerClass<Paragraphs>();
            registerClass<Paragraph>();
            registerClass<TabStops>();
            registerClass<TabStop>();
            registerClass<ParagraphElements>();
            registerClass<TextElement>();
            registerClass<FieldElement>();
        });
    } catch (...) {
        // Out of memory: a later read of an item then fails as a name off the list would.
    }
}

}  // namespace platform::reportserver
