// Tests of ObjectsAreEqual over a stand-in value interface: the same object without asking it,
// nulls, the first object's own Equals deciding, and a failing Equals raised with the error
// information only an object that declares it for that interface leaves.
#include "shared/lib/objectsareequal.h"

#include <gtest/gtest.h>

#include "modelTestSupport.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "sa_errorTestSupport.h"

namespace {

using model::test::CallLog;
using model::test::ComObject;
using model::test::ComPtr;
using model::test::DispatchStub;
using model::test::make;

// A value interface as the value objects have them: Equals with another of its kind.
struct ITestValue : IDispatch {
    static constexpr IID iid = platform::com::guid("{841CBF78-7BAD-4EA8-901A-D162A103C141}");
    virtual HRESULT Equals(ITestValue* other, VARIANT_BOOL* equal) = 0;

protected:
    ~ITestValue() = default;
};

static_assert(SelfComparable<ITestValue>);
static_assert(SelfComparable<sa::IPQXGroupOptions>);
static_assert(!SelfComparable<sa::IPQXField>);

// Its Equals answers `answer` whatever it is given (false even for itself), or fails with
// `failure`, leaving an error object on the thread that it declares for `errorInterface`.
class TestValue final : public ComObject<TestValue, DispatchStub<ITestValue>, ISupportErrorInfo> {
public:
    using Primary = DispatchStub<ITestValue>;

    explicit TestValue(VARIANT_BOOL answer, HRESULT failure = S_OK, IID errorInterface = ITestValue::iid)
        : answer_(answer), failure_(failure), errorInterface_(errorInterface)
    {
    }

    HRESULT Equals(ITestValue* other, VARIANT_BOOL* equal) override
    {
        log.enter("Equals");
        lastOther = other;
        if (FAILED(failure_)) {
            SetErrorInfo(0, sa_error::test::plainError(u"TestValue", u"cannot compare").get());
            return failure_;
        }
        *equal = answer_;
        return S_OK;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == errorInterface_ ? S_OK : S_FALSE; }

    CallLog log;
    ITestValue* lastOther = nullptr;

private:
    VARIANT_BOOL answer_;
    HRESULT failure_;
    IID errorInterface_;
};

// Declares error information for its interface, but its failure leaves none of its own.
class SilentFailure final : public ComObject<SilentFailure, DispatchStub<ITestValue>, ISupportErrorInfo> {
public:
    using Primary = DispatchStub<ITestValue>;
    HRESULT Equals(ITestValue*, VARIANT_BOOL*) override { return E_FAIL; }
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
};

class ObjectsAreEqualTest : public sa_error::test::ErrorTest {};

TEST_F(ObjectsAreEqualTest, TheSameObjectIsEqualWithoutBeingAsked)
{
    auto value = make<TestValue>(VARIANT_FALSE);

    EXPECT_TRUE(ObjectsAreEqual<ITestValue>(value.get(), value.get()));
    EXPECT_EQ(value->log.count("Equals"), 0);
}

TEST_F(ObjectsAreEqualTest, NullsAreEqualOnlyToEachOther)
{
    auto value = make<TestValue>(VARIANT_TRUE);

    EXPECT_TRUE(ObjectsAreEqual<ITestValue>(nullptr, nullptr));
    EXPECT_FALSE(ObjectsAreEqual<ITestValue>(value.get(), nullptr));
    EXPECT_FALSE(ObjectsAreEqual<ITestValue>(nullptr, value.get()));
    EXPECT_EQ(value->log.count("Equals"), 0);
}

TEST_F(ObjectsAreEqualTest, TheFirstObjectsEqualsDecides)
{
    struct Case {
        VARIANT_BOOL firstAnswers;
        VARIANT_BOOL secondAnswers;
        bool expected;
    };
    const Case cases[] = {
        {VARIANT_TRUE, VARIANT_FALSE, true},
        {VARIANT_FALSE, VARIANT_TRUE, false},
        {1, VARIANT_FALSE, true},  // any non-zero answer is true
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstAnswers);
        auto first = make<TestValue>(c.firstAnswers);
        auto second = make<TestValue>(c.secondAnswers);

        EXPECT_EQ(ObjectsAreEqual<ITestValue>(first.get(), second.get()), c.expected);

        EXPECT_EQ(first->log.count("Equals"), 1);
        EXPECT_EQ(first->lastOther, static_cast<ITestValue*>(second.get()));
        EXPECT_EQ(second->log.count("Equals"), 0);
    }
}

TEST_F(ObjectsAreEqualTest, AFailingEqualsIsRaisedWithItsErrorForTheInterface)
{
    auto first = make<TestValue>(VARIANT_TRUE, E_ACCESSDENIED);
    auto second = make<TestValue>(VARIANT_TRUE);

    const _com_error error = sa_error::test::raised([&] { ObjectsAreEqual<ITestValue>(first.get(), second.get()); });

    EXPECT_EQ(error.Error(), E_ACCESSDENIED);
    ASSERT_NE(error.ErrorInfo(), nullptr);
    EXPECT_EQ(error.Description(), u"cannot compare");
}

TEST_F(ObjectsAreEqualTest, ErrorInformationNotDeclaredForTheInterfaceIsNotTaken)
{
    auto first = make<TestValue>(VARIANT_TRUE, E_FAIL, IID_IDispatch);
    auto second = make<TestValue>(VARIANT_TRUE);

    const _com_error error = sa_error::test::raised([&] { ObjectsAreEqual<ITestValue>(first.get(), second.get()); });

    EXPECT_EQ(error.Error(), E_FAIL);
    EXPECT_EQ(error.ErrorInfo(), nullptr);
}

TEST_F(ObjectsAreEqualTest, ErrorInformationLeftBeforeTheCallIsNotTaken)
{
    auto first = make<SilentFailure>();
    auto second = make<TestValue>(VARIANT_TRUE);
    SetErrorInfo(0, sa_error::test::plainError(u"earlier", u"an earlier error").get());

    const _com_error error = sa_error::test::raised([&] { ObjectsAreEqual<ITestValue>(first.get(), second.get()); });

    EXPECT_EQ(error.Error(), E_FAIL);
    EXPECT_EQ(error.ErrorInfo(), nullptr);
}

}  // namespace
