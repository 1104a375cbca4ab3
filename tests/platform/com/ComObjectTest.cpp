// Tests of ComObject (counting, QueryInterface identity, aggregation) and ClassFactory, using
// small counting stand-in classes.
#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/CriticalSection.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::ClassFactory;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::iidOf;
using testsupport::identityOf;

// Exercises reference counting, interface lookup, aggregation and the class factory through small
// COM classes whose constructors and destructors, Throwing's aside, bump global tallies. Tests
// build objects through a class's static Create, often by way of make, act on them through
// interface pointers, then compare the tallies with what the references should have produced. The
// tallies live as long as the program and several classes share one, so the fixture zeroes them
// before each test. Later tests reach the same classes through a factory and check the module's
// lock count.
struct IAlpha : IUnknown {
    static constexpr IID iid = platform::com::guid("{6B1F0E52-3C1D-4C55-9B6A-0A1F3E6D2C01}");
    virtual int alpha() = 0;

protected:
    // Protected and non-virtual, so code holding an IAlpha pointer cannot delete through it;
    // giving up a reference with Release is the way to end its use.
    ~IAlpha() = default;
};

struct IBeta : IUnknown {
    static constexpr IID iid = platform::com::guid("{6B1F0E52-3C1D-4C55-9B6A-0A1F3E6D2C02}");
    virtual int beta() = 0;

protected:
    ~IBeta() = default;
};

// Of the classes here only Outer implements this, so an answer to its IID shows that the outer
// object was asked.
struct IOuter : IUnknown {
    static constexpr IID iid = platform::com::guid("{6B1F0E52-3C1D-4C55-9B6A-0A1F3E6D2C03}");
    virtual int outer() = 0;

protected:
    ~IOuter() = default;
};

// No class here lists this IID, so a query for it has to take the failure path.
constexpr IID IID_Unimplemented = platform::com::guid("{6B1F0E52-3C1D-4C55-9B6A-0A1F3E6D2CFF}");

using Counts = testsupport::LifeCounts;
// Sample, Reentrant and FailingSetup all write here, so a test that mixed them would read their
// sum.
Counts sampleCounts;
Counts innerCounts;
Counts outerCounts;

// Two interfaces give the object two IUnknown bases, which is what makes the shared count and
// single identity worth testing. It declares no aggregatable flag, and the aggregation tests rely
// on it being refused for that.
class Sample final : public ComObject<Sample, IAlpha, IBeta> {
public:
    Sample() { ++sampleCounts.constructed; }
    int alpha() override { return 1; }
    int beta() override { return 2; }

private:
    // Being private, it rules out stack instances and a direct delete by a test, so the tally can
    // rise only through the object's own reference handling.
    ~Sample() override { ++sampleCounts.destroyed; }
};

// Its destructor takes and drops a reference, as cleanup code calling its own methods would.
class Reentrant final : public ComObject<Reentrant, IAlpha> {
public:
    Reentrant() { ++sampleCounts.constructed; }
    int alpha() override { return 3; }

private:
    ~Reentrant() override
    {
        // With the count held at 1 during destruction, this goes to 2 and the Release below
        // returns to 1, so zero is not reached again.
        AddRef();
        Release();
        // Tallied after the pair above, so a nested destruction would show up as a second
        // increment.
        ++sampleCounts.destroyed;
    }
};

class Throwing final : public ComObject<Throwing, IAlpha> {
public:
    // The constructor does not complete, so C++ runs no destructor body for this class; hence it
    // keeps no tally and the test looks only at the result code and the out pointer.
    Throwing() { throw std::runtime_error("construction fails"); }
    int alpha() override { return 0; }

private:
    ~Throwing() override = default;
};

class FailingSetup final : public ComObject<FailingSetup, IAlpha> {
public:
    FailingSetup() { ++sampleCounts.constructed; }
    int alpha() override { return 0; }

private:
    ~FailingSetup() override { ++sampleCounts.destroyed; }
    // E_ABORT differs from the E_FAIL that a throwing constructor yields, so the test can tell
    // that this very code was passed on. The object is complete by now, so its destructor does
    // run.
    HRESULT finalConstruct() noexcept override { return E_ABORT; }
};

class Inner final : public ComObject<Inner, IAlpha, IBeta> {
public:
    // Opts in to being created with an outer; without the flag, as with Sample, Create answers
    // CLASS_E_NOAGGREGATION.
    static constexpr bool aggregatable = true;
    Inner() { ++innerCounts.constructed; }
    // The values 10 and 20 differ from Sample's 1 and 2, so a result shows which object answered.
    int alpha() override { return 10; }
    int beta() override { return 20; }

private:
    ~Inner() override { ++innerCounts.destroyed; }
};

// Aggregates an Inner: IAlpha and IBeta of the outer are the inner's.
class Outer final : public ComObject<Outer, IOuter> {
public:
    Outer() { ++outerCounts.constructed; }
    int outer() override { return 100; }

private:
    ~Outer() override { ++outerCounts.destroyed; }
    HRESULT finalConstruct() noexcept override
    {
        // Asks for IID_IUnknown because any other IID is refused when an outer is given. The
        // pointer that comes back is the inner's own unknown, and a failure code here becomes the
        // result of creating the Outer.
        return Inner::Create(controllingUnknown(), IID_IUnknown, inner_.putVoid());
    }
    // Serves IIDs that Outer does not list itself. It must go through the inner's own unknown: an
    // inner interface such as IAlpha sends queries back to the outer, so using one here would loop
    // without end.
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return inner_->QueryInterface(riid, ppv); }

    // Holds the reference that owns the inner, dropped when the Outer is destroyed, so the two
    // objects end together.
    ComPtr<IUnknown> inner_;
};

// Create hands over one reference straight into result, so the caller starts with a count of 1. A
// failure is recorded with EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
template <typename I, typename T>
ComPtr<I> make()
{
    ComPtr<I> result;
    EXPECT_EQ(T::Create(nullptr, iidOf<I>(), result.putVoid()), S_OK);
    return result;
}

class ComObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sampleCounts = {};
        innerCounts = {};
        outerCounts = {};
    }
};

TEST_F(ComObjectTest, CreateHandsOutOneReferenceAndTheLastReleaseDestroys)
{
    // A raw pointer keeps smart-pointer calls out of the sum, so the returned counts can be
    // followed by hand: 1 after Create, then 2, 3, 2, 1, 0.
    IAlpha* alpha = nullptr;
    ASSERT_EQ(Sample::Create(nullptr, IAlpha::iid, reinterpret_cast<void**>(&alpha)), S_OK);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->alpha(), 1);
    EXPECT_EQ(alpha->AddRef(), 2u);
    EXPECT_EQ(alpha->AddRef(), 3u);
    EXPECT_EQ(alpha->Release(), 2u);
    EXPECT_EQ(alpha->Release(), 1u);
    EXPECT_EQ(sampleCounts.destroyed, 0);
    EXPECT_EQ(alpha->Release(), 0u);
    EXPECT_EQ(sampleCounts.constructed, 1);
    EXPECT_EQ(sampleCounts.destroyed, 1);
}

TEST_F(ComObjectTest, EveryInterfaceSharesOneCount)
{
    ComPtr<IAlpha> alpha = make<IAlpha, Sample>();
    ComPtr<IBeta> beta;
    ASSERT_EQ(alpha->QueryInterface(IBeta::iid, beta.putVoid()), S_OK);
    EXPECT_EQ(beta->beta(), 2);
    // alpha and beta hold one each, so this makes 3. The Release through the other interface
    // brings it back to 2, leaving one for each smart pointer to drop.
    EXPECT_EQ(beta->AddRef(), 3u);
    EXPECT_EQ(alpha->Release(), 2u);
    alpha.reset();
    EXPECT_EQ(sampleCounts.destroyed, 0);
    beta.reset();
    EXPECT_EQ(sampleCounts.destroyed, 1);
}

TEST_F(ComObjectTest, IUnknownIsTheSamePointerFromEveryInterface)
{
    ComPtr<IAlpha> alpha = make<IAlpha, Sample>();
    ComPtr<IBeta> beta = alpha.as<IBeta>(IBeta::iid);
    ASSERT_TRUE(beta);
    EXPECT_EQ(identityOf(alpha.get()), identityOf(beta.get()));
    // Pins which of the two IUnknown bases is the identity: the one reached through IAlpha, the
    // first interface in Sample's list.
    EXPECT_EQ(identityOf(alpha.get()), static_cast<IUnknown*>(alpha.get()));
    ComPtr<IUnknown> unknown = alpha.as<IUnknown>(IID_IUnknown);
    EXPECT_EQ(identityOf(unknown.get()), unknown.get());
}

TEST_F(ComObjectTest, QueryInterfaceIsReflexiveSymmetricAndTransitive)
{
    ComPtr<IAlpha> alpha = make<IAlpha, Sample>();
    ComPtr<IAlpha> alphaAgain = alpha.as<IAlpha>(IAlpha::iid);
    EXPECT_EQ(alphaAgain.get(), alpha.get());  // reflexive
    ComPtr<IBeta> beta = alpha.as<IBeta>(IBeta::iid);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta.as<IAlpha>(IAlpha::iid).get(), alpha.get());  // symmetric
    ComPtr<IUnknown> unknown = beta.as<IUnknown>(IID_IUnknown);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown.as<IAlpha>(IAlpha::iid).get(), alpha.get());  // transitive: alpha → beta → unknown → alpha
}

TEST_F(ComObjectTest, UnknownInterfaceAndNullOutParameterFail)
{
    ComPtr<IAlpha> alpha = make<IAlpha, Sample>();
    // A non-null marker, so that finding null afterwards proves the callee wrote it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(alpha->QueryInterface(IID_Unimplemented, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(alpha->QueryInterface(IAlpha::iid, nullptr), E_POINTER);
    // make left the count at 1, so 2 is right here; a reference leaked by either failed query
    // would give 3.
    EXPECT_EQ(alpha->AddRef(), 2u) << "a failed query must not take a reference";
    // Undoes the probing AddRef, so that alpha's own release is the last.
    alpha->Release();
}

TEST_F(ComObjectTest, CreateForAnUnsupportedInterfaceDestroysTheObject)
{
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(Sample::Create(nullptr, IID_Unimplemented, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sampleCounts.constructed, 1);
    EXPECT_EQ(sampleCounts.destroyed, 1);
    // The constructed tally stays at 1 from the call before, which shows that a null out pointer
    // is rejected before an object is built.
    EXPECT_EQ(Sample::Create(nullptr, IAlpha::iid, nullptr), E_POINTER);
    EXPECT_EQ(sampleCounts.constructed, 1);
}

TEST_F(ComObjectTest, DestructorThatTakesAReferenceDestroysOnce)
{
    // Without the count reset to 1 before destroying, the destructor's own Release would reach
    // zero again and destroy a second time.
    ComPtr<IAlpha> alpha = make<IAlpha, Reentrant>();
    alpha.reset();
    EXPECT_EQ(sampleCounts.constructed, 1);
    EXPECT_EQ(sampleCounts.destroyed, 1);
}

TEST_F(ComObjectTest, ReferencesReleasedOnManyThreadsAtOnceDestroyTheObjectOnceAtTheLast)
{
    // The last reference is dropped without a locked decrement when the count reads one: a thread
    // that saw a stale count there would destroy the object under the others' feet, or twice.
    constexpr int threads = 8;
    constexpr int rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        // detach leaves make's reference with the raw pointer and the loop adds seven more, so the
        // count of 8 matches eight threads releasing once each.
        IAlpha* alpha = make<IAlpha, Sample>().detach();
        for (int i = 1; i < threads; ++i) {
            alpha->AddRef();
        }
        // Holds all the threads until the last has arrived, so that their releases really overlap.
        std::latch start(threads);
        std::atomic<int> lastReleases{0};
        std::vector<std::jthread> releasers;
        for (int i = 0; i < threads; ++i) {
            releasers.emplace_back([&] {
                start.arrive_and_wait();
                if (alpha->Release() == 0) {
                    ++lastReleases;
                }
            });
        }
        releasers.clear();  // joins
        ASSERT_EQ(lastReleases.load(), 1) << "round " << round;
        // The tally is not reset between rounds, so it has to equal the number of rounds finished
        // so far.
        ASSERT_EQ(sampleCounts.destroyed, round + 1) << "round " << round;
    }
    EXPECT_EQ(sampleCounts.constructed, rounds);
}

TEST_F(ComObjectTest, ConstructorExceptionBecomesAResultCode)
{
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(Throwing::Create(nullptr, IAlpha::iid, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ComObjectTest, FailedFinalConstructDestroysTheObjectAndReportsItsCode)
{
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(FailingSetup::Create(nullptr, IAlpha::iid, &out), E_ABORT);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sampleCounts.constructed, 1);
    EXPECT_EQ(sampleCounts.destroyed, 1);
}

struct AggregationCase {
    const char* name;
    bool aggregatableClass;
    const IID* iid;
    HRESULT expected;
};

TEST_F(ComObjectTest, AggregationRulesOnCreate)
{
    // Built before the loop, which then zeroes sampleCounts in each case; a later count of 0
    // therefore means that no further Sample was made.
    ComPtr<IAlpha> outer = make<IAlpha, Sample>();
    const AggregationCase cases[] = {
        {"class refuses aggregation", false, &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {"outer asks for an interface", true, &IAlpha::iid, CLASS_E_NOAGGREGATION},
        {"outer asks for IUnknown", true, &IID_IUnknown, S_OK},
    };
    for (const AggregationCase& c : cases) {
        SCOPED_TRACE(c.name);
        innerCounts = {};
        sampleCounts = {};
        ComPtr<IUnknown> inner;
        // Writes a junk address into the smart pointer's own slot. A refusing Create has to
        // replace it with null, or inner would call Release on that address at the end of the
        // case.
        void** slot = inner.putVoid();
        *slot = reinterpret_cast<void*>(0x1);
        const HRESULT hr =
            c.aggregatableClass ? Inner::Create(outer.get(), *c.iid, slot) : Sample::Create(outer.get(), *c.iid, slot);
        EXPECT_EQ(hr, c.expected);
        EXPECT_EQ(inner.get() != nullptr, SUCCEEDED(c.expected));
        EXPECT_EQ(sampleCounts.constructed, 0) << "a refused aggregation must not build the object";
    }
}

TEST_F(ComObjectTest, AggregatedInterfacesAnswerThroughTheOuter)
{
    ComPtr<IOuter> outer = make<IOuter, Outer>();
    ASSERT_EQ(innerCounts.constructed, 1);

    ComPtr<IAlpha> alpha = outer.as<IAlpha>(IAlpha::iid);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->alpha(), 10);
    // The inner's interfaces delegate identity and every query to the outer.
    EXPECT_EQ(identityOf(alpha.get()), identityOf(outer.get()));
    // Inner does not implement IOuter, so this succeeds only if the inner's interface passes the
    // query to the outer.
    EXPECT_EQ(alpha.as<IOuter>(IOuter::iid).get(), outer.get());
    ComPtr<IBeta> beta = alpha.as<IBeta>(IBeta::iid);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->beta(), 20);
}

TEST_F(ComObjectTest, AggregatedReferencesCountOnTheOuter)
{
    ComPtr<IOuter> outer = make<IOuter, Outer>();
    ComPtr<IAlpha> alpha = outer.as<IAlpha>(IAlpha::iid);
    ASSERT_TRUE(alpha);
    // outer + alpha are two references on the outer's count; a third comes from this AddRef.
    EXPECT_EQ(alpha->AddRef(), 3u);
    EXPECT_EQ(outer->AddRef(), 4u);
    EXPECT_EQ(alpha->Release(), 3u);
    EXPECT_EQ(outer->Release(), 2u);

    outer.reset();
    EXPECT_EQ(outerCounts.destroyed, 0) << "the inner's interface keeps the outer alive";
    EXPECT_EQ(innerCounts.destroyed, 0);
    // The last reference on the outer's count: Outer is destroyed, and its inner_ member then lets
    // go of the Inner.
    alpha.reset();
    EXPECT_EQ(outerCounts.destroyed, 1);
    EXPECT_EQ(innerCounts.destroyed, 1);
}

TEST_F(ComObjectTest, InnerUnknownDoesNotDelegate)
{
    ComPtr<IAlpha> controller = make<IAlpha, Sample>();
    ComPtr<IUnknown> inner;
    ASSERT_EQ(Inner::Create(controller.get(), IID_IUnknown, inner.putVoid()), S_OK);
    // The inner unknown answers IUnknown with itself, not with the outer.
    EXPECT_EQ(identityOf(inner.get()), inner.get());
    EXPECT_NE(inner.get(), identityOf(controller.get()));
    // Its interfaces count on the outer: the outer's count moves, the inner's object stays.
    ComPtr<IBeta> beta = inner.as<IBeta>(IBeta::iid);
    ASSERT_TRUE(beta);
    // controller holds one and beta another, since beta counts on the outer; this makes 3. The
    // inner unknown is not part of that sum.
    EXPECT_EQ(controller->AddRef(), 3u);
    controller->Release();
    // beta has to go before inner: its reference does not keep the Inner alive, so dropping inner
    // first would leave beta pointing into a destroyed object.
    beta.reset();
    inner.reset();
    EXPECT_EQ(innerCounts.destroyed, 1);
    EXPECT_EQ(sampleCounts.destroyed, 0);
}

TEST_F(ComObjectTest, IidOfNamesTheBaseInterfaces)
{
    EXPECT_EQ(iidOf<IUnknown>(), IID_IUnknown);
    EXPECT_EQ(iidOf<IClassFactory>(), IID_IClassFactory);
    EXPECT_EQ(iidOf<IErrorInfo>(), IID_IErrorInfo);
    EXPECT_EQ(iidOf<IAlpha>(), IAlpha::iid);
}

// Inherits the reset of the tallies and only gives the factory tests a suite name of their own.
class ComObjectFactoryTest : public ComObjectTest {};

TEST_F(ComObjectFactoryTest, CreateInstanceMakesObjectsAndKeepsTheRules)
{
    ComPtr<IClassFactory> factory = make<IClassFactory, ClassFactory<Sample>>();
    ComPtr<IBeta> beta;
    ASSERT_EQ(factory->CreateInstance(nullptr, IBeta::iid, beta.putVoid()), S_OK);
    EXPECT_EQ(beta->beta(), 2);

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->CreateInstance(beta.get(), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_Unimplemented, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    beta.reset();
    // One is beta's object, the other was built for the unsupported IID and destroyed at once; the
    // refused aggregation adds none.
    EXPECT_EQ(sampleCounts.constructed, 2);
    EXPECT_EQ(sampleCounts.destroyed, 2);
}

TEST_F(ComObjectFactoryTest, FactoryOfAnAggregatableClassAcceptsAnOuter)
{
    ComPtr<IAlpha> controller = make<IAlpha, Sample>();
    ComPtr<IClassFactory> factory = make<IClassFactory, ClassFactory<Inner>>();
    // Declared after controller, so it is released first, while the outer it delegates to still
    // exists.
    ComPtr<IUnknown> inner;
    EXPECT_EQ(factory->CreateInstance(controller.get(), IID_IUnknown, inner.putVoid()), S_OK);
    EXPECT_TRUE(inner);
}

TEST_F(ComObjectFactoryTest, LockServerCountsTheModuleLock)
{
    ComPtr<IClassFactory> factory = make<IClassFactory, ClassFactory<Sample>>();
    // The count belongs to the module rather than to one factory, so the test compares against its
    // starting value.
    const long before = platform::com::moduleLockCount();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(platform::com::moduleLockCount(), before + 2);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(platform::com::moduleLockCount(), before + 1);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(platform::com::moduleLockCount(), before);
}

TEST_F(ComObjectFactoryTest, UnlockWithoutLockKeepsTheCountAtZero)
{
    // Drains locks that may be left over, since the test needs to start from exactly zero.
    while (platform::com::moduleLockCount() > 0) {
        platform::com::unlockModule();
    }
    platform::com::unlockModule();
    EXPECT_EQ(platform::com::moduleLockCount(), 0);
    // Shows that the extra unlock left nothing hidden: had the count dropped to -1, this lock
    // would only bring it to 0.
    platform::com::lockModule();
    EXPECT_EQ(platform::com::moduleLockCount(), 1);
    platform::com::unlockModule();
}

TEST(ComObjectCriticalSectionTest, IsRecursive)
{
    platform::com::CriticalSection section;
    platform::com::CriticalSectionLock outer(section);
    platform::com::CriticalSectionLock inner(section);  // would deadlock on a plain mutex
    SUCCEED();
}

}  // namespace
