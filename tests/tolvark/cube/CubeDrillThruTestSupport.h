// What the drill-through tests share: a fixture on the rowset controller's (the fake rowset server
// behind the fake remote agent, 250 records keyed 1 to 250, result fields Name and Amount), the
// report server's cube model and cube view stand-ins served in process, and builders for a cube, a
// cube view document and a cell's selection. The filter, group path and rowset-over-grid classes
// are served through a class object that counts what it makes, so a test sees that a refused
// request made nothing. The formula of a request is read where the server received it: the filter
// text of the search (request 138) in the agent's log.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/TaskMemory.h"
#include "platform/reportserver/OleDbRowset.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/OlapInterfaces.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tests/tolvark/rowset/RowsetTestSupport.h"
#include "tolvark/interfaces/CubeControllers.h"
#include "tolvark/sacubedrillthrucontroller.h"

namespace drillthrutest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

inline constexpr HRESULT qxErrInternal = static_cast<HRESULT>(0x80041014);
inline constexpr LONG booleanKind = 8;
inline constexpr LONG dateTimeKind = 15;

// ---- Counting what is made ----

// Forwards to the library's class object and counts the objects asked for.
class CountingClassObject final : public platform::com::ComObject<CountingClassObject, IClassFactory> {
public:
    CountingClassObject(ComPtr<IClassFactory> inner, std::atomic<int>& made) : inner_(std::move(inner)), made_(made) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        ++made_;
        return inner_->CreateInstance(outer, riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override { return inner_->LockServer(lock); }

private:
    ~CountingClassObject() override = default;
    ComPtr<IClassFactory> inner_;
    std::atomic<int>& made_;
};

// ---- Describing a cube and a cell ----

struct LevelShape {
    std::u16string field;  // a field of table Orders
    LONG valueKind = rowsettest::textKind;
    LONG dateTimeOption = 0;
};
struct DimensionShape {
    std::u16string name;
    std::vector<LevelShape> levels;
    bool hasLevelAll = true;
    LONG shownOptions = 0;  // the date-time options the hierarchy shows
};
struct CubeDisplaySpec {
    CubeDisplaySpec(LONG options = olap::optionCaption, std::u16string allCaption = {},
                    std::u16string quarterPrefix = {}, std::u16string weekPrefix = {})
        : options(options),
          allCaption(std::move(allCaption)),
          quarterPrefix(std::move(quarterPrefix)),
          weekPrefix(std::move(weekPrefix))
    {
    }
    LONG options;
    std::u16string allCaption;
    std::u16string quarterPrefix;
    std::u16string weekPrefix;
};
// One position of a member: its key and its caption.
struct Position {
    ComVariant key;
    ComVariant caption;
};
// A position whose key and caption are the same value.
inline Position at(const ComVariant& value)
{
    return {value, value};
}
struct MemberShape {
    std::u16string dimension;
    std::vector<Position> positions;
};

// What a request did: its code, the formula the server received ("" when none was sent), the
// rowset and the filter, group path and rowset objects it made.
struct Drill {
    HRESULT hr = E_FAIL;
    std::string formula;
    ComPtr<oledb::IRowset> rowset;
    int made = 0;
};

// A table's case shows by its name in test output and in the test's name.
template <typename Case>
requires requires(const Case& c)
{
    std::string(c.name);
}
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}
inline constexpr auto caseName = [](const auto& info) { return std::string(info.param.name); };

class CubeDrillThruTest : public rowsettest::RowsetControllerRowsetTest {
protected:
    void SetUp() override
    {
        RowsetControllerRowsetTest::SetUp();
        for (const CLSID& clsid : {CLSID_Filter, CLSID_GroupPath, CLSID_RowsetOnValueGrid}) {
            const auto inner =
                testsupport::libraryClassObject(REPORTSERVER_LIBRARY, clsid).as<IClassFactory>(IID_IClassFactory);
            ASSERT_TRUE(inner);
            ComPtr<IUnknown> counting;
            ASSERT_EQ(CountingClassObject::Create(nullptr, IID_IUnknown, counting.putVoid(), inner, made_), S_OK);
            ASSERT_TRUE(counted_.add(clsid, counting));
        }
        drill_ = readyDrillThru();
        ASSERT_TRUE(drill_);
    }

    // A drill-through on the fixture's rowset controller and data definition.
    ComPtr<IPQXCubeDrillThruController> readyDrillThru(const char* locale = nullptr)
    {
        const ComPtr<IPQXCubeDrillThruController> drill = makeDrillThru(locale);
        if (drill) {
            EXPECT_EQ(drill->put_RowsetController(controller_.get()), S_OK);
            EXPECT_EQ(drill->put_DataDefinition(definition_.get()), S_OK);
        }
        return drill;
    }

    // A drill-through made while the user's language is `locale` (LC_ALL), or the process's own.
    static ComPtr<IPQXCubeDrillThruController> makeDrillThru(const char* locale = nullptr)
    {
        const char* before = std::getenv("LC_ALL");
        const std::optional<std::string> saved = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
        if (locale != nullptr) {
            setenv("LC_ALL", locale, 1);
        }
        auto made = testsupport::makeObject<tolvark::CSACubeDrillThruController, IPQXCubeDrillThruController>();
        if (locale != nullptr) {
            saved ? setenv("LC_ALL", saved->c_str(), 1) : unsetenv("LC_ALL");
        }
        return made;
    }

    static ComPtr<sa::IPQXField> ordersField(const std::u16string& name, LONG valueKind)
    {
        const ComPtr<sa::IPQXField> field = rowsettest::newField(name, valueKind);
        const auto database = testsupport::query<sa::IPQXDatabaseField>(field);
        EXPECT_TRUE(database);
        if (database) {
            database->put_TableAlias(ComBstr(u"Orders").get());
        }
        return field;
    }

    static ComPtr<cube::ICubeDefinition> cubeOf(const std::vector<DimensionShape>& shapes)
    {
        const auto cube = rowsettest::newModel<cube::ICubeDefinition>(CLSID_CubeDefinition);
        ComPtr<cube::ICubeDimensions> dimensions;
        EXPECT_EQ(cube->get_Dimensions(dimensions.put()), S_OK);
        for (const DimensionShape& shape : shapes) {
            const auto dimension = rowsettest::newModel<cube::ICubeDimension>(CLSID_CubeDimension);
            EXPECT_EQ(dimension->put_Name(ComBstr(shape.name).get()), S_OK);
            const auto hierarchy = rowsettest::newModel<cube::ICubeHierarchy>(CLSID_CubeHierarchy);
            EXPECT_EQ(hierarchy->put_HasLevelAll(shape.hasLevelAll ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
            EXPECT_EQ(hierarchy->put_AllLevelName(ComBstr(u"All").get()), S_OK);
            ComPtr<cube::ICubeHierarchyLevels> levels;
            EXPECT_EQ(hierarchy->get_Levels(levels.put()), S_OK);
            for (const LevelShape& levelShape : shape.levels) {
                const auto level = rowsettest::newModel<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel);
                EXPECT_EQ(level->put_Name(ComBstr(levelShape.field).get()), S_OK);
                EXPECT_EQ(level->put_Field(ordersField(levelShape.field, levelShape.valueKind).get()), S_OK);
                EXPECT_EQ(level->put_DateTimeOption(levelShape.dateTimeOption), S_OK);
                EXPECT_EQ(levels->Add(level.get()), S_OK);
            }
            if (shape.shownOptions != 0) {
                EXPECT_EQ(hierarchy->AddDateTimeOptions(shape.shownOptions), S_OK);
            }
            ComPtr<cube::ICubeHierarchies> hierarchies;
            EXPECT_EQ(dimension->get_Hierarchies(hierarchies.put()), S_OK);
            EXPECT_EQ(hierarchies->Add(hierarchy.get()), S_OK);
            EXPECT_EQ(dimensions->Add(dimension.get()), S_OK);
        }
        return cube;
    }

    static ComPtr<olap::ICubeData> cubeDataOf(const CubeDisplaySpec& display)
    {
        const auto data = rowsettest::newModel<olap::ICubeData>(CLSID_CubeData);
        EXPECT_EQ(data->put_Options(display.options), S_OK);
        EXPECT_EQ(data->put_AllCaption(ComBstr(display.allCaption).get()), S_OK);
        EXPECT_EQ(data->put_QuarterPrefix(ComBstr(display.quarterPrefix).get()), S_OK);
        EXPECT_EQ(data->put_WeekPrefix(ComBstr(display.weekPrefix).get()), S_OK);
        return data;
    }

    static ComPtr<olap::ICubeViewDocument> documentOf(const ComPtr<cube::ICubeDefinition>& cube,
                                                      const ComPtr<olap::ICubeData>& data)
    {
        const auto document = rowsettest::newModel<olap::ICubeViewDocument>(CLSID_CubeViewDocument);
        EXPECT_EQ(document->put_CubeDefinition(cube.get()), S_OK);
        EXPECT_EQ(document->put_CubeData(data.get()), S_OK);
        return document;
    }

    static ComPtr<olap::ICubeSelection> selectionOf(const std::vector<MemberShape>& members)
    {
        const auto selection = rowsettest::newModel<olap::ICubeSelection>(CLSID_CubeSelection);
        for (const MemberShape& shape : members) {
            const auto member = rowsettest::newModel<olap::ICubeMember>(CLSID_CubeMember);
            EXPECT_EQ(member->put_DimensionName(ComBstr(shape.dimension).get()), S_OK);
            for (const Position& position : shape.positions) {
                EXPECT_EQ(member->AddPosition(position.key.get(), position.caption.get()), S_OK);
            }
            EXPECT_EQ(selection->Add(member.get()), S_OK);
        }
        return selection;
    }

    // The request for the selection's rowset through the cube view's interface.
    Drill drillInto(IPQXCubeDrillThruController* drill, olap::ICubeSelection* selection)
    {
        const std::size_t sendsBefore = agent_->calls().size();
        const int madeBefore = made_;
        Drill result;
        const auto provider = testsupport::query<olap::ISADrillThruRowsetProvider>(drill);
        EXPECT_TRUE(provider);
        result.hr = provider->GetRowset(selection, result.rowset.put());
        result.made = made_ - madeBefore;
        const std::vector<platform::reportserver::AgentCall> calls = agent_->calls();
        for (std::size_t i = sendsBefore; i < calls.size(); ++i) {
            if (calls[i].isSend() && calls[i].id == 138) {
                result.formula = argument(calls[i], "FilterText");
            }
        }
        return result;
    }
    Drill drillInto(olap::ICubeSelection* selection) { return drillInto(drill_.get(), selection); }
    // The request while the server knows that formula (its cell: the first three records).
    Drill drillKnowing(const std::string& formula, IPQXCubeDrillThruController* drill, olap::ICubeSelection* selection)
    {
        server_->setSearchFilter(ComBstr::fromUtf8(formula).toU16String(), [](LONG, LONG key) { return key <= 3; });
        return drillInto(drill, selection);
    }

    std::atomic<int> made_{0};
    testsupport::ServedClasses cubeClasses_{
        REPORTSERVER_LIBRARY,
        {CLSID_CubeDefinition, CLSID_CubeDimension, CLSID_CubeHierarchy, CLSID_CubeHierarchyLevel, CLSID_CubeMeasure,
         CLSID_CubeViewDocument, CLSID_CubeData, CLSID_CubeSelection, CLSID_CubeMember}};
    testsupport::ServedClasses counted_;
    ComPtr<IPQXCubeDrillThruController> drill_;
};

}  // namespace drillthrutest
