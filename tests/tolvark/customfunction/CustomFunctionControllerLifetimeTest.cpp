// The custom-function controller as the built libtolvark.so serves it: a change's unit on the undo
// manager keeps the controller (and so the library) alive; emptying the manager frees the
// controller and its action, and the library may then be unloaded.
#include <gtest/gtest.h>

#include "tests/tolvark/customfunction/CustomFunctionControllerSupport.h"

namespace customfunctiontest {
namespace {

using DllCanUnloadNowFunction = HRESULT (*)();

// Not on the in-process fixture: its controller comes from the class table linked into the test.
class CustomFunctionControllerLifetime : public sa_error::test::ErrorTest {
protected:
    ReportServerClasses classes_;
};

TEST_F(CustomFunctionControllerLifetime, EmptyingTheUndoManagerFreesTheControllerAndTheLibraryMayUnload)
{
    const auto getClassObject =
        testsupport::libraryEntry<DllGetClassObjectFunction>(TOLVARK_LIBRARY, "DllGetClassObject");
    const auto canUnloadNow = testsupport::libraryEntry<DllCanUnloadNowFunction>(TOLVARK_LIBRARY, "DllCanUnloadNow");
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);

    const ComPtr<sa::IPQXCustomFunctions> served = newReportFunctions();
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ASSERT_TRUE(agent);
    agent->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(S_OK, served.get()));
    ComPtr<IOleUndoManager> manager;
    ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()), S_OK);
    const ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXCustomFunctionControllerEvents);

    ComPtr<IPQXCustomFunctionController> controller;
    {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(CLSID_CustomFunctionController, IID_IClassFactory, factory.putVoid()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IPQXCustomFunctionController::iid, controller.putVoid()), S_OK);
    }
    ASSERT_EQ(controller->put_RemoteAgent(agent->asAgent()), S_OK);
    ASSERT_EQ(controller->put_UndoManager(manager.get()), S_OK);
    EXPECT_NE(testsupport::advise(controller.get(), DIID__IPQXCustomFunctionControllerEvents, sink.get()), 0u);
    ASSERT_EQ(controller->Modify(testsupport::variantOf(u"Tax").get(), newFunction(u"Tax", 1, u"new").get()), S_OK);
    ASSERT_EQ(unitsOn(*manager), 1u);
    EXPECT_EQ(sink->callCount(), 2u);

    // The client lets go; the unit on the manager still holds the controller.
    controller.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    // The controller holds the sink through its connection point while it lives.
    EXPECT_GT(sink->AddRef(), 2u);
    sink->Release();

    ASSERT_EQ(manager->DiscardFrom(nullptr), S_OK);
    EXPECT_EQ(canUnloadNow(), S_OK) << "no object of the library is left";
    EXPECT_EQ(sink->AddRef(), 2u) << "the controller let go of the sink";
    sink->Release();
}

}  // namespace
}  // namespace customfunctiontest
