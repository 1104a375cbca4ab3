// The class names under which the model stand-ins save themselves as XML ("xsi:type"), with the
// class each names. A component that reads such XML puts these names on its XML object factory's
// list, creating each class by its CLSID; the library does so for its own reads.
#pragma once

#include <array>
#include <string_view>

#include "platform/com/Guid.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/RecordSearchResultInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

namespace platform::reportserver {

// Holds a constant table that pairs the class name found in XML with the CLSID that creates the
// object. A reader walks modelXmlClasses and takes className and clsid from the same row; there is
// no look-up function, no set-up call and no mutable state, so threads can read it without a lock.
// The CLSID constants come from the included interface headers, so a row for a new model class
// needs that class's header here too. Names are written out separately from the classes'
// registrations: ParameterField registers CLSID_ParameterField as "ReportServer.ParameterField",
// and its row repeats that pair.
struct ModelXmlClass {
    // A view of a string literal, so it owns nothing, needs no freeing and stays valid for the
    // whole run. Comparing it with == is case-sensitive and covers the prefix:
    // "ReportServer.Values" is 19 UTF-16 units, and a bare "Values" does not match it.
    std::u16string_view className;
    // The CLSID is held by value. It must stay the second member, because the rows below fill the
    // two members by position.
    CLSID clsid;
};

// The size is written by hand and must match the number of rows. One row too many does not
// compile, but one too few does: the last element is then value-initialized, with an empty name
// and an all-zero CLSID. So adding a class means adding its row and raising 73 to 74. The rows are
// not sorted by name (Field stands after GroupPath), so a search has to be linear. The names are
// what saved XML carries; after a rename here, XML written under the old name no longer finds its
// row. The outer braces are the array, the inner ones its elements.
inline constexpr std::array<ModelXmlClass, 73> modelXmlClasses{{
    {u"ReportServer.GroupPath", CLSID_GroupPath},
    {u"ReportServer.Field", CLSID_Field},
    {u"ReportServer.Fields", CLSID_Fields},
    {u"ReportServer.ConnectionInfo", CLSID_ConnectionInfo},
    {u"ReportServer.ConnectionInfos", CLSID_ConnectionInfos},
    {u"ReportServer.ReportPartID", CLSID_ReportPartID},
    {u"ReportServer.ReportPartIDs", CLSID_ReportPartIDs},
    {u"ReportServer.Filter", CLSID_Filter},
    {u"ReportServer.DataDefinition", CLSID_DataDefinition},
    {u"ReportServer.Values", CLSID_Values},
    {u"ReportServer.ParameterField", CLSID_ParameterField},
    {u"ReportServer.ByteArray", CLSID_ByteArray},
    {u"ReportServer.RecordSearchResult", CLSID_RecordSearchResult},
    {u"ReportServer.Alert", CLSID_Alert},
    {u"ReportServer.Alerts", CLSID_Alerts},
    {u"ReportServer.ReportOptions", CLSID_ReportOptions},
    {u"ReportServer.CustomFunction", CLSID_CustomFunction},
    {u"ReportServer.CustomFunctions", CLSID_CustomFunctions},
    {u"ReportServer.Database", CLSID_Database},
    {u"ReportServer.Tables", CLSID_Tables},
    {u"ReportServer.Table", CLSID_Table},
    {u"ReportServer.DatabaseField", CLSID_DatabaseField},
    {u"ReportServer.TableLinks", CLSID_TableLinks},
    {u"ReportServer.TableLink", CLSID_TableLink},
    {u"ReportServer.Strings", CLSID_Strings},
    {u"ReportServer.FormulaField", CLSID_FormulaField},
    {u"ReportServer.SummaryField", CLSID_SummaryField},
    {u"ReportServer.GroupNameField", CLSID_GroupNameField},
    {u"ReportServer.Group", CLSID_Group},
    {u"ReportServer.GroupOptions", CLSID_GroupOptions},
    {u"ReportServer.SpecifiedGroupOptions", CLSID_SpecifiedGroupOptions},
    {u"ReportServer.DateGroupOptions", CLSID_DateGroupOptions},
    {u"ReportServer.Sort", CLSID_Sort},
    {u"ReportServer.TopNSort", CLSID_TopNSort},
    {u"ReportServer.FieldRangeFilterItem", CLSID_FieldRangeFilterItem},
    {u"ReportServer.OperatorFilterItem", CLSID_OperatorFilterItem},
    {u"ReportServer.FieldRangeListFilterItem", CLSID_FieldRangeListFilterItem},
    {u"ReportServer.Groups", CLSID_Groups},
    {u"ReportServer.Sorts", CLSID_Sorts},
    {u"ReportServer.FilterItems", CLSID_FilterItems},
    {u"ReportServer.DiscreteValue", CLSID_DiscreteValue},
    {u"ReportServer.RangeValue", CLSID_RangeValue},
    {u"ReportServer.ReportDefinition", CLSID_ReportDefinition},
    {u"ReportServer.Areas", CLSID_Areas},
    {u"ReportServer.AreaPair", CLSID_AreaPair},
    {u"ReportServer.Area", CLSID_Area},
    {u"ReportServer.Sections", CLSID_Sections},
    {u"ReportServer.Section", CLSID_Section},
    {u"ReportServer.ReportObjects", CLSID_ReportObjects},
    {u"ReportServer.ReportObject", CLSID_ReportObject},
    {u"ReportServer.ObjectFormat", CLSID_ObjectFormat},
    {u"ReportServer.NumberFormat", CLSID_NumberFormat},
    {u"ReportServer.SectionFormat", CLSID_SectionFormat},
    {u"ReportServer.AreaFormat", CLSID_AreaFormat},
    {u"ReportServer.PictureFormat", CLSID_PictureFormat},
    {u"ReportServer.Bookmark", CLSID_Bookmark},
    {u"ReportServer.Hyperlink", CLSID_Hyperlink},
    {u"ReportServer.FieldObject", CLSID_FieldObject},
    {u"ReportServer.BlobFieldObject", CLSID_BlobFieldObject},
    {u"ReportServer.FieldHeadingObject", CLSID_FieldHeadingObject},
    {u"ReportServer.DrawingObject", CLSID_DrawingObject},
    {u"ReportServer.PictureObject", CLSID_PictureObject},
    {u"ReportServer.ChartObject", CLSID_ChartObject},
    {u"ReportServer.ChartDefinition", CLSID_ChartDefinition},
    {u"ReportServer.TextObject", CLSID_TextObject},
    {u"ReportServer.Paragraphs", CLSID_Paragraphs},
    {u"ReportServer.Paragraph", CLSID_Paragraph},
    {u"ReportServer.TabStops", CLSID_TabStops},
    {u"ReportServer.TabStop", CLSID_TabStop},
    {u"ReportServer.ParagraphElements", CLSID_ParagraphElements},
    {u"ReportServer.TextElement", CLSID_TextElement},
    {u"ReportServer.FieldElement", CLSID_FieldElement},
    {u"ReportServer.SpecialField", CLSID_SpecialField},
}};

}  // namespace platform::reportserver
