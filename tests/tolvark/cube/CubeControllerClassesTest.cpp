// The two cube controllers as the library's class table makes them: each answers its own
// interfaces (the cube-definition controller its event connection point, the drill-through the
// provider a cube view asks for rowsets), and each may be aggregated.
#include <gtest/gtest.h>

#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ObjectMap.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/CubeControllers.h"

namespace {

using platform::com::ComPtr;

const platform::com::ObjectMapEntry* entryOf(REFCLSID clsid)
{
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid == clsid) {
            return &entry;
        }
    }
    return nullptr;
}

TEST(CubeControllerClassesTest, TheCubeDefinitionControllerAnswersItsInterfacesAndItsEvents)
{
    const platform::com::ObjectMapEntry* entry = entryOf(CLSID_CubeDefController);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->create, nullptr);
    ComPtr<IPQXCubeDefController> controller;
    ASSERT_EQ(entry->create(nullptr, IPQXCubeDefController::iid, controller.putVoid()), S_OK);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(controller->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IPQXCubeDefControllerEvents, point.put()), S_OK);
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(controller->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
}

TEST(CubeControllerClassesTest, TheDrillThroughControllerAnswersTheRowsetProvider)
{
    const platform::com::ObjectMapEntry* entry = entryOf(CLSID_CubeDrillThruController);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->create, nullptr);
    ComPtr<IPQXCubeDrillThruController> controller;
    ASSERT_EQ(entry->create(nullptr, IPQXCubeDrillThruController::iid, controller.putVoid()), S_OK);
    ComPtr<olap::ISADrillThruRowsetProvider> provider;
    EXPECT_EQ(controller->QueryInterface(olap::ISADrillThruRowsetProvider::iid, provider.putVoid()), S_OK);
    // A cube view never learns the grid behind the rowset through the controller.
    ComPtr<IUnknown> other;
    EXPECT_EQ(controller->QueryInterface(oledb::IRowset::iid, other.putVoid()), E_NOINTERFACE);
}

}  // namespace
