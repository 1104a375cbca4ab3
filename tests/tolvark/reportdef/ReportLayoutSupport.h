// Helpers of the report-definition controller's rule tests: the report server's layout classes
// served in process, a controller holding a report definition built from areas, sections and
// report objects written as nested lists, and what a rule raised read back as its code and text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "shared/res/EnglishStrings.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/interfaces/ReportDefController.h"
#include "tolvark/reportdefcontroller2.h"

namespace reportlayouttest {

using platform::com::ComBstr;
using platform::com::ComPtr;

// A new object of the report server's class clsid under I.
template <typename I>
ComPtr<I> make(REFCLSID clsid)
{
    ComPtr<I> made;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, made.putVoid()), S_OK)
        << platform::com::formatGuidUtf8(clsid);
    return made;
}

// The same object under another interface (null for none).
template <typename I, typename From>
ComPtr<I> face(From* object)
{
    ComPtr<I> answered;
    if (object != nullptr) {
        object->QueryInterface(I::iid, answered.putVoid());
    }
    return answered;
}

template <typename Element>
std::u16string elementName(Element* element)
{
    ComBstr name;
    EXPECT_EQ(element->get_Name(name.receive()), S_OK);
    return name.toU16String();
}

// A report object of class clsid, under I, named name (none for an empty one), of kind.
template <typename I = sa::IPQXReportObject>
ComPtr<I> reportObjectOf(REFCLSID clsid, std::u16string_view name, LONG kind, std::u16string_view dataSource = {})
{
    const ComPtr<I> made = make<I>(clsid);
    if (!name.empty()) {
        EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    }
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    if constexpr (requires { made->put_DataSource(nullptr); }) {
        if (!dataSource.empty()) {
            EXPECT_EQ(made->put_DataSource(ComBstr(dataSource).get()), S_OK);
        }
    }
    return made;
}

inline ComPtr<sa::IPQXSection> sectionOf(std::u16string_view name, LONG kind,
                                         const std::vector<ComPtr<sa::IPQXReportObject>>& objects = {})
{
    const auto made = make<sa::IPQXSection>(CLSID_Section);
    if (!name.empty()) {
        EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    }
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    EXPECT_EQ(made->put_Width(11520), S_OK);
    ComPtr<sa::IPQXReportObjects> held;
    EXPECT_EQ(made->get_ReportObjects(held.put()), S_OK);
    for (const auto& object : objects) {
        EXPECT_EQ(held->Add(object.get()), S_OK);
    }
    return made;
}

inline ComPtr<sa::IPQXArea> areaOf(std::u16string_view name, LONG kind,
                                   const std::vector<ComPtr<sa::IPQXSection>>& sections = {})
{
    const auto made = make<sa::IPQXArea>(CLSID_Area);
    if (!name.empty()) {
        EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    }
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    ComPtr<sa::IPQXSections> held;
    EXPECT_EQ(made->get_Sections(held.put()), S_OK);
    for (const auto& section : sections) {
        EXPECT_EQ(held->Add(section.get()), S_OK);
    }
    return made;
}

// What a rule raised: its code and its text (nothing raised: S_OK and no text).
struct RaisedRule {
    HRESULT hr = S_OK;
    std::u16string description;
};

template <typename Body>
RaisedRule raisedRule(Body&& body)
{
    try {
        body();
    } catch (const _com_error& error) {
        return {error.Error(), error.Description()};
    }
    return {};
}

// The English text of message id in the library's string table.
inline std::u16string englishText(UINT id)
{
    const auto strings = tolvark::resources::englishStrings();
    const auto found = std::find_if(strings.begin(), strings.end(), [&](const auto& entry) { return entry.id == id; });
    EXPECT_NE(found, strings.end()) << "message " << id << " is in the string table";
    return found != strings.end() ? std::u16string(found->text) : std::u16string();
}

// A controller served with the report server's layout classes, holding the definition it is given.
class ReportLayoutFixture : public sa_error::test::ErrorTest {
public:
    tolvark::CReportDefController2& core() { return *static_cast<tolvark::CReportDefController2*>(controller_.get()); }

    // A new report definition of these areas, given to the controller.
    ComPtr<sa::IPQXReportDefinition> holdReport(const std::vector<ComPtr<sa::IPQXArea>>& areas)
    {
        const auto definition = make<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
        ComPtr<sa::IPQXAreas> held;
        EXPECT_EQ(definition->get_Areas(held.put()), S_OK);
        for (const auto& area : areas) {
            EXPECT_EQ(held->Add(area.get()), S_OK);
        }
        EXPECT_EQ(controller_->put_ReportDefinition(definition.get()), S_OK);
        return definition;
    }

    // Compares what body raised with an expected code and message id (0: no message compared).
    template <typename Body>
    void expectRule(Body&& body, HRESULT hr, UINT messageId, const std::string& what)
    {
        const RaisedRule raised = raisedRule(std::forward<Body>(body));
        EXPECT_EQ(raised.hr, hr) << what;
        if (messageId != 0) {
            EXPECT_EQ(raised.description, englishText(messageId)) << what;
        }
    }

    // A data definition over a database of one table T of these fields (name, value kind), given
    // to the controller.
    ComPtr<sa::IPQXDataDefinition> holdData(const std::vector<std::pair<std::u16string, LONG>>& fields)
    {
        const auto table = make<sa::IPQXTable>(CLSID_Table);
        EXPECT_EQ(table->put_Alias(ComBstr(u"T").get()), S_OK);
        EXPECT_EQ(table->put_Name(ComBstr(u"T").get()), S_OK);
        ComPtr<sa::IPQXFields> held;
        EXPECT_EQ(table->get_Fields(held.put()), S_OK);
        for (const auto& [name, valueKind] : fields) {
            const auto field = make<sa::IPQXDatabaseField>(CLSID_DatabaseField);
            EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
            EXPECT_EQ(field->put_ValueKind(valueKind), S_OK);
            EXPECT_EQ(field->put_TableAlias(ComBstr(u"T").get()), S_OK);
            EXPECT_EQ(held->Add(face<sa::IPQXField>(field.get()).get()), S_OK);
        }
        const auto tables = make<sa::IPQXTables>(CLSID_Tables);
        EXPECT_EQ(tables->Add(table.get()), S_OK);
        const auto database = make<sa::IPQXDatabase>(CLSID_Database);
        EXPECT_EQ(database->put_Tables(tables.get()), S_OK);
        EXPECT_EQ(database->put_TableLinks(make<sa::IPQXTableLinks>(CLSID_TableLinks).get()), S_OK);
        EXPECT_EQ(core().dataDefController().put_Database(database.get()), S_OK);
        const auto definition = make<sa::IPQXDataDefinition>(CLSID_DataDefinition);
        EXPECT_EQ(controller_->put_DataDefinition(definition.get()), S_OK);
        return definition;
    }

protected:
    testsupport::ServedClasses classes_{REPORTSERVER_LIBRARY,
                                        {CLSID_DataDefinition,  CLSID_ReportDefinition,   CLSID_Area,
                                         CLSID_Section,         CLSID_ReportObject,       CLSID_FieldObject,
                                         CLSID_BlobFieldObject, CLSID_FieldHeadingObject, CLSID_TextObject,
                                         CLSID_DrawingObject,   CLSID_PictureObject,      CLSID_ChartObject,
                                         CLSID_ChartDefinition, CLSID_Paragraph,          CLSID_TabStop,
                                         CLSID_TextElement,     CLSID_FieldElement,       CLSID_Bookmark,
                                         CLSID_Hyperlink,       CLSID_NumberFormat,       CLSID_ObjectFormat,
                                         CLSID_PictureFormat,   CLSID_ByteArray,          CLSID_DatabaseField,
                                         CLSID_Field,           CLSID_Database,           CLSID_Tables,
                                         CLSID_Table,           CLSID_TableLinks,         CLSID_SummaryField,
                                         CLSID_Group,           CLSID_SectionFormat,      CLSID_AreaFormat,
                                         CLSID_ReportObjects}};
    ComPtr<IPQXReportDefController2> controller_ =
        testsupport::makeObject<tolvark::CReportDefController2, IPQXReportDefController2>();
};

}  // namespace reportlayouttest
