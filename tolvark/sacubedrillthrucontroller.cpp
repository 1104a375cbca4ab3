// The cube drill-through controller: its stored properties, the record-selection formula a cell's
// members make, and the rowset over a search grid that the formula fills.
#include "tolvark/sacubedrillthrucontroller.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/LocaleText.h"
#include "platform/com/VariantChange.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/sabstrformat.h"
#include "shared/lib/variantutil.h"
#include "tolvark/interfaces/SearchResultValueGrid.h"
#include "tolvark/sasearchresultvaluegrid.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using MonthNames = std::array<std::u16string, 12>;

constexpr std::string_view unit = CSACubeDrillThruController::unitName;

// What the cube view shows its members with: which value of a member, the "All" caption and the
// prefixes of quarter and week captions.
struct CubeDisplay {
    LONG options = 0;
    ComBstr allCaption;
    ComBstr quarterPrefix;
    ComBstr weekPrefix;
};

// The record-selection formula of one cell, its members added one by one: a clause in parentheses
// per restricting position, joined by " AND ". A position that ought to restrict the records but
// yields no clause (no value, a field kind without a comparison, a Boolean level's text that is no
// truth value, a month name that names no month, a level the hierarchy does not have, a dimension
// the cube does not have) refuses the whole cell
// with E_INVALIDARG: left out, the formula would hand back the records of other cells as well.
class SelectionFormula {
public:
    SelectionFormula(const CubeDisplay& display, const MonthNames& months, LCID lcid)
        : display_(display), months_(months), lcid_(lcid)
    {
    }

    void addMember(cube::ICubeDefinition* definition, olap::ICubeMember* member);
    ComBstr text() const { return ComBstr(text_); }

private:
    struct Hierarchy {
        ComPtr<cube::ICubeHierarchy> hierarchy;
        std::vector<ComPtr<cube::ICubeHierarchyLevel>> levels;
        bool hasLevelAll = false;
    };

    Hierarchy firstHierarchyOf(cube::ICubeDefinition* definition, std::u16string_view dimensionName) const;
    void addMemberClauses(const Hierarchy& hierarchy, olap::ICubeMember* member, LONG depth);
    void addDateClauses(const Hierarchy& hierarchy, olap::ICubeMember* member, LONG depth);
    std::optional<SABstr> memberClause(sa::IPQXField* field, const std::u16string& value, olap::ICubeMember* member,
                                       LONG position) const;
    SABstr dateClause(sa::IPQXField* field, LONG option, const std::u16string& value) const;
    std::optional<std::u16string> memberValue(olap::ICubeMember* member, LONG position) const;
    std::u16string requiredValue(olap::ICubeMember* member, LONG position) const;
    LONG monthNumber(std::u16string_view name) const;
    void append(const SABstr& clause);

    [[noreturn]] void refuse(std::source_location where = std::source_location::current()) const
    {
        sa_error::ThrowErrorId(LANGIDFROMLCID(lcid_), E_INVALIDARG, 0, unit, nullptr, where);
    }
    template <typename Call>
    void call(Call&& outgoing, std::source_location where = std::source_location::current()) const
    {
        sa_error::Call(unit, std::forward<Call>(outgoing), where);
    }

    const CubeDisplay& display_;
    const MonthNames& months_;
    LCID lcid_;
    std::u16string text_;
};

std::u16string textOf(BSTR text)
{
    return std::u16string(platform::com::bstrView(text));
}

// The text without the prefix when it begins with it (case counts).
std::u16string withoutPrefix(std::u16string value, std::u16string_view prefix)
{
    if (!prefix.empty() && std::u16string_view(value).starts_with(prefix)) {
        value.erase(0, prefix.size());
    }
    return value;
}

// A text for the inside of a formula's string literal: a double quote is written twice, so the
// value stays one literal however it reads.
std::u16string quotedText(std::u16string_view value)
{
    std::u16string quoted;
    quoted.reserve(value.size() + 2);
    for (const char16_t c : value) {
        quoted += c;
        if (c == u'"') {
            quoted += u'"';
        }
    }
    return quoted;
}

SABstr formatClause(std::u16string_view pattern, const SABstr& formulaName, std::u16string_view value)
{
    return (SABstrFormat(SABstr(pattern)) << formulaName << SABstr(value)).Format();
}

void SelectionFormula::addMember(cube::ICubeDefinition* definition, olap::ICubeMember* member)
{
    if (member == nullptr) {
        refuse();
    }
    LONG depth = 0;
    call([&] { return member->get_Depth(&depth); });
    if (depth <= 0) {
        return;  // a member without positions restricts nothing
    }
    ComBstr dimensionName;
    call([&] { return member->get_DimensionName(dimensionName.receive()); });
    const Hierarchy hierarchy = firstHierarchyOf(definition, dimensionName.view());
    VARIANT_BOOL isDateTime = VARIANT_FALSE;
    call([&] { return hierarchy.hierarchy->get_IsDateTime(&isDateTime); });
    if (isDateTime != VARIANT_FALSE) {
        addDateClauses(hierarchy, member, depth);
    } else {
        addMemberClauses(hierarchy, member, depth);
    }
}

// The first hierarchy of the dimension of that name (case ignored, the first match), with its
// levels; a dimension that is missing or has no hierarchy is refused.
SelectionFormula::Hierarchy SelectionFormula::firstHierarchyOf(cube::ICubeDefinition* definition,
                                                               std::u16string_view dimensionName) const
{
    ComPtr<cube::ICubeDimensions> dimensions;
    call([&] { return definition->get_Dimensions(dimensions.put()); });
    ComPtr<cube::ICubeDimension> dimension;
    for (LONG i = 0, count = countOf(dimensions, unit); i < count && !dimension; ++i) {
        ComPtr<cube::ICubeDimension> candidate;
        call([&] { return dimensions->get_Item(i, candidate.put()); });
        ComBstr name;
        call([&] { return candidate->get_Name(name.receive()); });
        if (platform::com::compareNoCase(name.view(), dimensionName) == 0) {
            dimension = candidate;
        }
    }
    if (!dimension) {
        refuse();
    }
    ComPtr<cube::ICubeHierarchies> hierarchies;
    call([&] { return dimension->get_Hierarchies(hierarchies.put()); });
    if (countOf(hierarchies, unit) == 0) {
        refuse();
    }
    Hierarchy found;
    call([&] { return hierarchies->get_Item(0, found.hierarchy.put()); });
    ComPtr<cube::ICubeHierarchyLevels> levels;
    call([&] { return found.hierarchy->get_Levels(levels.put()); });
    for (LONG i = 0, count = countOf(levels, unit); i < count; ++i) {
        call([&] { return levels->get_Item(i, found.levels.emplace_back().put()); });
    }
    VARIANT_BOOL hasLevelAll = VARIANT_FALSE;
    call([&] { return found.hierarchy->get_HasLevelAll(&hasLevelAll); });
    found.hasLevelAll = hasLevelAll != VARIANT_FALSE;
    return found;
}

// Position g of the member stands for level g, or g - 1 below an "All" level, whose own position
// restricts nothing.
void SelectionFormula::addMemberClauses(const Hierarchy& hierarchy, olap::ICubeMember* member, LONG depth)
{
    for (LONG position = 0; position < depth; ++position) {
        const LONG level = hierarchy.hasLevelAll ? position - 1 : position;
        if (level < 0) {
            continue;
        }
        if (level >= static_cast<LONG>(hierarchy.levels.size())) {
            refuse();
        }
        const std::u16string value = requiredValue(member, position);
        ComPtr<sa::IPQXField> field;
        call([&] { return hierarchy.levels[level]->get_Field(field.put()); });
        if (const std::optional<SABstr> clause = memberClause(field.get(), value, member, position)) {
            append(*clause);
        }
    }
}

// The clause of one position; none for a value that is the "All" caption.
std::optional<SABstr> SelectionFormula::memberClause(sa::IPQXField* field, const std::u16string& value,
                                                     olap::ICubeMember* member, LONG position) const
{
    if (!display_.allCaption.view().empty()) {
        // "%1" in the caption stands for the parent member's value (none above the top).
        const std::u16string parent = position == 0 ? u"" : memberValue(member, position - 1).value_or(u"");
        const SABstr caption = (SABstrFormat(SABstr(display_.allCaption.view())) << SABstr(parent)).Format();
        if (caption.view() == value) {
            return std::nullopt;
        }
    }
    if (field == nullptr) {
        refuse();
    }
    LONG kind = -1;
    call([&] { return field->get_ValueKind(&kind); });
    const SABstr name = fieldutil::FormulaName(field);
    if (fieldutil::IsNumericValueKind(kind)) {
        return formatClause(u"%1 = %2", name, value);
    }
    constexpr LONG booleanKind = 8;
    if (kind == booleanKind) {
        VARIANT_BOOL truth = value == u"1" ? VARIANT_TRUE : VARIANT_FALSE;
        if (value != u"1" && value != u"0" && FAILED(variantutil::TextToBool(value.c_str(), &truth, lcid_))) {
            refuse();  // a text that is no truth value selects nothing
        }
        return formatClause(truth != VARIANT_FALSE ? u"%1" : u"not(%1)", name, value);
    }
    constexpr LONG firstTextKind = 11;
    constexpr LONG lastTextKind = 13;
    if (kind >= firstTextKind && kind <= lastTextKind) {
        return formatClause(u"%1 = \"%2\"", name, quotedText(value));
    }
    refuse();
}

// The levels of a date-time hierarchy whose part of the date the hierarchy shows, in order: the
// member's positions (after "All") stand for them one by one.
void SelectionFormula::addDateClauses(const Hierarchy& hierarchy, olap::ICubeMember* member, LONG depth)
{
    struct ShownLevel {
        ComPtr<sa::IPQXField> field;
        LONG option = 0;
    };
    std::vector<ShownLevel> shown;
    for (const ComPtr<cube::ICubeHierarchyLevel>& level : hierarchy.levels) {
        LONG option = 0;
        call([&] { return level->get_DateTimeOption(&option); });
        HRESULT has = S_FALSE;
        call([&] { return has = hierarchy.hierarchy->HasDateTimeOption(option); });
        if (has == S_OK) {
            ShownLevel& entry = shown.emplace_back();
            entry.option = option;
            call([&] { return level->get_Field(entry.field.put()); });
        }
    }
    for (LONG position = 0; position < depth; ++position) {
        const LONG index = hierarchy.hasLevelAll ? position - 1 : position;
        if (index < 0) {
            continue;
        }
        if (index >= static_cast<LONG>(shown.size()) || !shown[index].field) {
            refuse();
        }
        append(dateClause(shown[index].field.get(), shown[index].option, requiredValue(member, position)));
    }
}

SABstr SelectionFormula::dateClause(sa::IPQXField* field, LONG option, const std::u16string& value) const
{
    const SABstr name = fieldutil::FormulaName(field);
    switch (option) {
        case cube::dateTimeYear:
            return formatClause(u"Year( %1 ) = %2", name, value);
        case cube::dateTimeQuarter:
            return formatClause(u"Truncate((Month (%1) + 2) /3) = %2", name,
                                withoutPrefix(value, display_.quarterPrefix.view()));
        case cube::dateTimeMonth: {
            const std::string number = std::to_string(monthNumber(value));
            return formatClause(u"Month( %1 ) = %2", name, std::u16string(number.begin(), number.end()));
        }
        case cube::dateTimeWeek:
            return formatClause(u"Truncate ((Date(%1) - Date (Year (%1), 1, 1))/7 + 1) = %2", name,
                                withoutPrefix(value, display_.weekPrefix.view()));
        case cube::dateTimeDay:
            return formatClause(u"Day( %1 ) = %2", name, value);
        case cube::dateTimeHour:
            return formatClause(u"Hour( %1 ) = %2", name, value);
        case cube::dateTimeMinute:
            return formatClause(u"Minute( %1 ) = %2", name, value);
        case cube::dateTimeSecond:
            return formatClause(u"Second( %1 ) = %2", name, value);
        default:
            refuse();
    }
}

// 1 to 12 for the first month whose name in the user's language equals the text, case ignored.
LONG SelectionFormula::monthNumber(std::u16string_view name) const
{
    for (std::size_t i = 0; i < months_.size(); ++i) {
        if (!months_[i].empty() && platform::com::compareNoCase(months_[i], name) == 0) {
            return static_cast<LONG>(i) + 1;
        }
    }
    refuse();
}

// The value the cube view shows at the position, as text: the caption (option 1), the caption or,
// when it is no text or empty, the key (option 2); none without either option, or for an empty
// value.
std::optional<std::u16string> SelectionFormula::memberValue(olap::ICubeMember* member, LONG position) const
{
    ComVariant value;
    if ((display_.options & olap::optionCaption) != 0) {
        call([&] { return member->get_Value(position, olap::memberCaption, value.receive()); });
    } else if ((display_.options & olap::optionCaptionOrKey) != 0) {
        call([&] { return member->get_Value(position, olap::memberCaption, value.receive()); });
        if (value.type() != VT_BSTR || platform::com::bstrView(value.get().bstrVal).empty()) {
            call([&] { return member->get_Value(position, olap::memberKey, value.receive()); });
        }
    } else {
        return std::nullopt;
    }
    if (value.type() == VT_EMPTY || value.type() == VT_NULL) {
        return std::nullopt;
    }
    ComVariant text;
    call([&] { return VariantChangeType(text.receive(), &value.get(), 0, VT_BSTR); });
    return textOf(text.get().bstrVal);
}

std::u16string SelectionFormula::requiredValue(olap::ICubeMember* member, LONG position) const
{
    std::optional<std::u16string> value = memberValue(member, position);
    if (!value) {
        refuse();
    }
    return std::move(*value);
}

void SelectionFormula::append(const SABstr& clause)
{
    if (!text_.empty()) {
        text_ += u" AND ";
    }
    text_ += u'(';
    text_ += clause.view();
    text_ += u')';
}

}  // namespace

const platform::com::DispatchTable<CSACubeDrillThruController>& CSACubeDrillThruController::dispatchTable()
{
    using platform::com::property;
    using C = CSACubeDrillThruController;
    namespace id = dispid::cube_drill;
    static const platform::com::DispatchTable<C> table{
        property(u"RowsetController", id::RowsetController, &C::get_RowsetController, &C::put_RowsetController),
        property(u"CubeViewDocument", id::CubeViewDocument, &C::get_CubeViewDocument, &C::put_CubeViewDocument),
        property(u"DataDefinition", id::DataDefinition, &C::get_DataDefinition, &C::put_DataDefinition),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
    };
    return table;
}

CSACubeDrillThruController::CSACubeDrillThruController() : monthNames_(platform::com::userMonthNames()) {}

// ---- Properties ----

HRESULT CSACubeDrillThruController::get_RowsetController(IPQXRowsetController** controller)
{
    if (HRESULT hr = checkPointer(controller); FAILED(hr)) {
        return hr;
    }
    *controller = locked([&] { return rowsetController_; }).detach();
    return S_OK;
}

HRESULT CSACubeDrillThruController::put_RowsetController(IPQXRowsetController* controller)
{
    locked([&] { rowsetController_ = ComPtr<IPQXRowsetController>(controller); });
    return S_OK;
}

HRESULT CSACubeDrillThruController::get_CubeViewDocument(olap::ICubeViewDocument** document)
{
    if (HRESULT hr = checkPointer(document); FAILED(hr)) {
        return hr;
    }
    *document = locked([&] { return cubeViewDocument_; }).detach();
    return S_OK;
}

HRESULT CSACubeDrillThruController::put_CubeViewDocument(olap::ICubeViewDocument* document)
{
    locked([&] { cubeViewDocument_ = ComPtr<olap::ICubeViewDocument>(document); });
    return S_OK;
}

HRESULT CSACubeDrillThruController::get_DataDefinition(sa::IPQXDataDefinition** definition)
{
    if (HRESULT hr = checkPointer(definition); FAILED(hr)) {
        return hr;
    }
    *definition = locked([&] { return dataDefinition_; }).detach();
    return S_OK;
}

HRESULT CSACubeDrillThruController::put_DataDefinition(sa::IPQXDataDefinition* definition)
{
    locked([&] { dataDefinition_ = ComPtr<sa::IPQXDataDefinition>(definition); });
    return S_OK;
}

HRESULT CSACubeDrillThruController::get_LocaleID(LONG* localeId)
{
    if (HRESULT hr = checkPointer(localeId); FAILED(hr)) {
        return hr;
    }
    *localeId = static_cast<LONG>(LocaleID.load());
    return S_OK;
}

HRESULT CSACubeDrillThruController::put_LocaleID(LONG localeId)
{
    locked([&] { LocaleID = static_cast<LCID>(localeId); });
    return S_OK;
}

// ---- The rowset of a cell ----

HRESULT CSACubeDrillThruController::GetRowset(olap::ICubeSelection* selection, oledb::IRowset** rowset)
{
    if (HRESULT hr = checkPointer(rowset); FAILED(hr)) {
        return hr;
    }
    *rowset = nullptr;
    if (HRESULT hr = checkPointer(selection); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        const auto [rowsetController, document, dataDefinition] =
            locked([&] { return std::tuple(rowsetController_, cubeViewDocument_, dataDefinition_); });
        if (!rowsetController) {
            raise(qxErrInternal, noRowsetControllerMessage);
        }
        if (!dataDefinition) {
            raise(qxErrInternal, noDataDefinitionMessage);
        }

        // The whole formula before any object is made: a cell that cannot be selected leaves nothing.
        const ComBstr formula = selectionFormula(document.get(), selection);
        const auto filter = createModelObject<sa::IPQXFilter>(CLSID_Filter, u"Filter", unitName);
        call([&] { return filter->put_FormulaText(formula.get()); });

        const auto rowsetOnGrid =
            createModelObject<IRowsetOnValueGrid>(CLSID_RowsetOnValueGrid, u"CIRowsetOnValueGrid", unitName);
        ComPtr<oledb::IRowset> made;
        call([&] { return rowsetOnGrid->QueryInterface(oledb::IRowset::iid, made.putVoid()); });
        ComPtr<ISAValueGrid> grid;
        sa_error::CheckHResult(unitName, CSASearchResultValueGrid::Create(nullptr, ISAValueGrid::iid, grid.putVoid()),
                               u"SearchResultValueGrid");
        call([&] { return rowsetOnGrid->SetValueGrid(grid.get()); });
        const auto emptyPath = createModelObject<sa::IPQXGroupPath>(CLSID_GroupPath, u"GroupPath", unitName);

        const auto search = grid.as<IPQXSearchResultValueGrid>(IPQXSearchResultValueGrid::iid);
        ComPtr<sa::IPQXFields> resultFields;
        call([&] { return dataDefinition->get_ResultFields(resultFields.put()); });
        call([&] { return search->put_RowsetController(rowsetController.get()); });
        call([&] { return search->put_SearchGroupPath(emptyPath.get()); });
        call([&] { return search->put_SearchFilter(filter.get()); });
        call([&] { return search->put_SearchFields(resultFields.get()); });
        call([&] { return grid->Refresh(); });
        *rowset = made.detach();
        return S_OK;
    });
}

ComBstr CSACubeDrillThruController::selectionFormula(olap::ICubeViewDocument* document, olap::ICubeSelection* selection)
{
    // Without a document there is no cube definition either.
    if (document == nullptr) {
        raise(qxErrInternal, noCubeDefinitionMessage);
    }
    ComPtr<cube::ICubeDefinition> definition;
    call([&] { return document->get_CubeDefinition(definition.put()); });
    if (!definition) {
        raise(qxErrInternal, noCubeDefinitionMessage);
    }
    ComPtr<olap::ICubeData> data;
    call([&] { return document->get_CubeData(data.put()); });
    if (!data) {
        raise(qxErrInternal, noCubeDataMessage);
    }
    CubeDisplay display;
    call([&] { return data->get_Options(&display.options); });
    call([&] { return data->get_AllCaption(display.allCaption.receive()); });
    call([&] { return data->get_QuarterPrefix(display.quarterPrefix.receive()); });
    call([&] { return data->get_WeekPrefix(display.weekPrefix.receive()); });

    SelectionFormula formula(display, monthNames_, LocaleID.load());
    LONG count = 0;
    call([&] { return selection->get_Count(&count); });
    for (LONG i = 0; i < count; ++i) {
        ComPtr<olap::ICubeMember> member;
        call([&] { return selection->get_Member(i, member.put()); });
        formula.addMember(definition.get(), member.get());
    }
    return formula.text();
}

}  // namespace tolvark
