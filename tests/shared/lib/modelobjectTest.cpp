// Creating a model object by class id: the object under the interface asked for, or a failure
// raised in the caller's unit at the caller's line that names the object it could not make.
#include "shared/lib/modelobject.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/LibraryClasses.h"

namespace {

using namespace sa_error::test;

// A class id nothing serves.
constexpr CLSID unservedClass = platform::com::guid("{5E0F3A52-8C1D-4B7E-A6F9-2D4C8B1E7A30}");

// Makes the property bag the one class this fixture registers for creation, which gives the tests
// a class that can be created and leaves other ids unserved by it.
class CreateModelObjectTest : public ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its served class.
        ASSERT_TRUE(served_.addFrom(REPORTSERVER_LIBRARY, CLSID_PropertyBag));
    }

    testsupport::ServedClasses served_;
};

TEST_F(CreateModelObjectTest, AServedClassGivesItsObjectUnderTheInterfaceAsked)
{
    const ComPtr<sa::IPQXPropertyBag> bag =
        tolvark::createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", "databasecontroller");
    ASSERT_TRUE(bag);
    // Starts at -1 so that the 0 expected below can only come from the call.
    LONG count = -1;
    EXPECT_EQ(bag->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

struct CreationFailure {
    const char* what;
    CLSID clsid;
    HRESULT expected;
};

TEST_F(CreateModelObjectTest, AFailureIsRaisedInTheCallersUnitAndLineNamingTheObject)
{
    // Creation can fail at two points: no class is found for the id, or the class is there but its
    // object lacks the interface asked for.
    const CreationFailure failures[] = {
        {"a class nothing serves", unservedClass, REGDB_E_CLASSNOTREG},
        {"a class without the interface", CLSID_PropertyBag, E_NOINTERFACE},
    };
    for (const CreationFailure& failure : failures) {
        SCOPED_TRACE(failure.what);
        // Captured by reference, so the value set inside the lambda is still there after the error
        // has been raised.
        LONG callLine = 0;
        const _com_error error = raised([&] {
            // The call must start on the very next line; a line inserted between the two would
            // make the comparison with the reported line fail.
            callLine = __LINE__ + 1;
            tolvark::createModelObject<sa::IPQXFields>(failure.clsid, u"Fields", "datadefcontroller");
        });
        EXPECT_EQ(error.Error(), failure.expected);
        const ComPtr<IPQXResultInfo> result = resultOf(error.ErrorInfo());
        // Fatal, because the checks below dereference the result.
        ASSERT_TRUE(result);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result),
                  sa_error::GetSystemMessage(0x400, failure.expected) + u" - Fields");
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"datadefcontroller");
        EXPECT_EQ(lineOf(*result), callLine);
    }
}

}  // namespace
