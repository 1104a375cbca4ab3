// The walk over a report's layout and the small visitors that ride it. The controller walks every
// report object of every section of every area (forwards, or backwards for a visitor that takes
// objects away) and hands each to a visitor, which looks at it, records what it needs and says
// whether to go on. Each visitor is made on the stack by the member that runs it and keeps counted
// references to what it records.
//
// Field and BLOB-field objects name the field they show by its formula name ("{Orders.Amount}");
// the visitors compare those names, and the names of field objects, without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_parts.h"

namespace tolvark {

// What a walk hands every report object to. The indexes are positions in the definition's areas,
// the area's sections and the section's objects.
class CReportDefController2::CForeachAction {
public:
    CForeachAction() = default;
    CForeachAction(const CForeachAction&) = delete;
    CForeachAction& operator=(const CForeachAction&) = delete;

    // True to go on, false to end the walk at once.
    virtual bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
                       sa::IPQXReportObject* object, LONG objectIndex) = 0;

protected:
    ~CForeachAction() = default;
};

// Two names equal without regard to case, as every name of the layout compares.
bool SameName(std::u16string_view a, std::u16string_view b);

// The formula name a field or BLOB-field object shows; none (false) for an object of another kind.
bool DataSourceOf(sa::IPQXReportObject* object, platform::com::ComBstr& name);

// Where a report object stands, as the walks that find one record it. Section empty and indexes
// -1 until found.
struct ReportObjectLocation {
    platform::com::ComPtr<sa::IPQXArea> area;
    LONG areaIndex = -1;
    platform::com::ComPtr<sa::IPQXSection> section;
    LONG sectionIndex = -1;
    platform::com::ComPtr<sa::IPQXReportObject> object;
    LONG objectIndex = -1;

    void record(sa::IPQXArea* a, LONG ai, sa::IPQXSection* s, LONG si, sa::IPQXReportObject* o, LONG oi);
};

// Finds the first object equal to the one sought (the model's test of equal content).
class CForeach_FindObjectByValue final : public CReportDefController2::CForeachAction {
public:
    explicit CForeach_FindObjectByValue(sa::IPQXReportObject* sought) : sought_(sought) {}
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;
    const ReportObjectLocation& found() const noexcept { return found_; }

private:
    sa::IPQXReportObject* sought_;  // the caller's, held by it for the walk
    ReportObjectLocation found_;
};

// Counts the field and BLOB-field objects that show a field.
class CForeach_CountUseCount final : public CReportDefController2::CForeachAction {
public:
    explicit CForeach_CountUseCount(std::u16string_view fieldName) : fieldName_(fieldName) {}
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;
    LONG count() const noexcept { return count_; }

private:
    std::u16string fieldName_;
    LONG count_ = 0;
};

// Gathers the field headings of a field object, by that object's name. The collection is made at
// the first heading found, so none stays null.
class CForeach_FindHeadingTextObject final : public CReportDefController2::CForeachAction {
public:
    explicit CForeach_FindHeadingTextObject(std::u16string_view fieldObjectName) : fieldObjectName_(fieldObjectName) {}
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;
    const platform::com::ComPtr<sa::IPQXReportObjects>& headings() const noexcept { return headings_; }

private:
    std::u16string fieldObjectName_;
    platform::com::ComPtr<sa::IPQXReportObjects> headings_;
};

// Whether any field or BLOB-field object shows a field; stops at the first.
class CForeach_IsFieldUsed final : public CReportDefController2::CForeachAction {
public:
    explicit CForeach_IsFieldUsed(std::u16string_view fieldName) : fieldName_(fieldName) {}
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;
    bool used() const noexcept { return used_; }

private:
    std::u16string fieldName_;
    bool used_ = false;
};

// Adds every chart to a collection (the charts themselves; the caller copies them if it hands them
// on).
class CForeach_QueryChartObjects final : public CReportDefController2::CForeachAction {
public:
    explicit CForeach_QueryChartObjects(sa::IPQXReportObjects* charts) : charts_(charts) {}
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;

private:
    platform::com::ComPtr<sa::IPQXReportObjects> charts_;
};

// Points the field and BLOB-field objects of a table at its new alias once the alias changed.
class CForeach_UpdateTableAlias final : public CReportDefController2::CForeachAction {
public:
    CForeach_UpdateTableAlias(std::u16string_view oldAlias, std::u16string_view newAlias)
        : oldAlias_(oldAlias), newAlias_(newAlias)
    {
    }
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;

    // The name with the old alias replaced whole by the new one ("{dbo.Orders.Amount}" with alias
    // "dbo.Orders" renamed "O" becomes "{O.Amount}"); none when the name does not refer to the old
    // alias: it must open with "{", the alias (without regard to case) and ".".
    static std::optional<std::u16string> Rewritten(std::u16string_view name, std::u16string_view oldAlias,
                                                   std::u16string_view newAlias);

private:
    std::u16string oldAlias_;
    std::u16string newAlias_;
};

// Finds the first field or BLOB-field object that shows a field.
class CForeach_FindReportObjectByFieldName final : public CReportDefController2::CForeachAction {
public:
    explicit CForeach_FindReportObjectByFieldName(std::u16string_view fieldName) : fieldName_(fieldName) {}
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;
    const ReportObjectLocation& found() const noexcept { return found_; }

private:
    std::u16string fieldName_;
    ReportObjectLocation found_;
};

// Removes every field and BLOB-field object that shows a field, each through the controller in the
// mode given (the last object of a result field takes the result field with it). For the backward
// walk.
class CForeach_RemoveFieldObject final : public CReportDefController2::CForeachAction {
public:
    CForeach_RemoveFieldObject(CReportDefController2& controller, std::u16string_view fieldName, LONG mode)
        : controller_(controller), fieldName_(fieldName), mode_(mode)
    {
    }
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;

private:
    CReportDefController2& controller_;
    std::u16string fieldName_;
    LONG mode_;
};

// Points every field object that shows the old data source at the new one: each is replaced by a
// changed deep copy, one modification of its own whose requests go unsent (the server renames the
// field itself), with the check of a changed data source passed by.
class CForeach_UpdateDataSource final : public CReportDefController2::CForeachAction {
public:
    CForeach_UpdateDataSource(CReportDefController2& controller, std::u16string_view oldSource,
                              std::u16string_view newSource)
        : controller_(controller), oldSource_(oldSource), newSource_(newSource)
    {
    }
    bool visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
               sa::IPQXReportObject* object, LONG objectIndex) override;

private:
    CReportDefController2& controller_;
    std::u16string oldSource_;
    std::u16string newSource_;
};

}  // namespace tolvark
