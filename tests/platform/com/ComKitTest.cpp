// Tests of the class kit: a small class declared on ComClass, reached through its vtable and by
// name, its interfaces and their bases, its ISupportErrorInfo, and typed events with vetoes.
#include "platform/com/ComClass.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::Bool;
using platform::com::ClassAccess;
using platform::com::ComBstr;
using platform::com::ComClass;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::DispatchTable;
using platform::com::Events;
using platform::com::VetoResult;
using testsupport::advise;
using testsupport::callByName;
using testsupport::makeObject;
using testsupport::makeSink;
using testsupport::query;
using testsupport::RecordingSink;
using testsupport::variantOf;

// Three levels of interface: the class lists only the most derived one.
struct IKitRoot : IDispatch {
    static constexpr IID iid = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5E01}");
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT put_Count(LONG count) = 0;

protected:
    // The destructor is protected and not virtual: nobody can delete an object through an
    // interface pointer, since lifetime belongs to Release, and no destructor entry is added to
    // the vtable that COM callers index into.
    ~IKitRoot() = default;
};

struct IKitBase : IKitRoot {
    // An interface carries its own IID as a member, so a derived one must declare a fresh value;
    // without it, lookup by name would silently find the IID of the parent.
    static constexpr IID iid = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5E02}");
    using Base = IKitRoot;
    virtual HRESULT get_Name(BSTR* name) = 0;

protected:
    ~IKitBase() = default;
};

struct IKitSample : IKitBase {
    static constexpr IID iid = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5E03}");
    using Base = IKitBase;
    // *product = a * b and text "a*b"; b may be left out (2), product is passed by reference.
    virtual HRESULT Compute(LONG a, LONG* product, LONG b, BSTR* text) = 0;
    // Fires OnRenaming (vetoable) and OnRenamed.
    virtual HRESULT Rename(BSTR name) = 0;

protected:
    ~IKitSample() = default;
};

// A further interface of the class's own, not derived from its dual one.
struct IKitOther : IUnknown {
    static constexpr IID iid = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5E04}");
    virtual HRESULT Ping(LONG* answer) = 0;

protected:
    ~IKitOther() = default;
};

// An internal interface: its failures carry no error information.
struct IKitInternal : IUnknown {
    static constexpr IID iid = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5E05}");
    virtual HRESULT Reset() = 0;

protected:
    ~IKitInternal() = default;
};

constexpr IID DIID_KitEvents = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5E10}");
constexpr IID DIID_KitOtherEvents = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5E11}");
// No class here implements this IID. It serves as the negative case for QueryInterface and for
// InterfaceSupportsErrorInfo.
constexpr IID IID_Unrelated = platform::com::guid("{3A6E1C40-5B7D-4E21-8F90-1D2C3B4A5EFF}");

// The raiser passes just the name. fireBefore appends ErrorCode and ErrorInfo itself, so a sink
// sees three arguments where Rename supplied one.
constexpr DISPID dispIdOnRenaming = 1;  // (BSTR name, LONG* ErrorCode, VARIANT* ErrorInfo)
constexpr DISPID dispIdOnRenamed = 2;   // (BSTR name, LONG count)

// IKitSample is the dual interface, whose members the dispatch table offers by name. The other
// arguments add the event source, a second interface and one that is reachable but excluded from
// error information.
class KitSample final : public ComClass<KitSample, IKitSample, Events<DIID_KitEvents>, IKitOther,
                                        platform::com::WithoutErrorInfo<IKitInternal>> {
public:
    static const DispatchTable<KitSample>& dispatchTable()
    {
        // Built on the first call and shared by all objects of the class. The number after a name
        // is its DISPID. Count has a getter and a setter, Name a getter alone. defaults<2>
        // supplies b when a caller by name leaves it out: Compute with 6 and a product reference
        // runs as 6 * 2, giving 12 and the text "6*2".
        static const DispatchTable<KitSample> table{
            platform::com::property(u"Count", 1, &KitSample::get_Count, &KitSample::put_Count),
            platform::com::property(u"Name", 2, &KitSample::get_Name),
            platform::com::method(u"Compute", 3, &KitSample::Compute, platform::com::defaults<2>),
            platform::com::method(u"Rename", 4, &KitSample::Rename),
        };
        return table;
    }

    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = count_;
        return S_OK;
    }
    HRESULT put_Count(LONG count) override
    {
        count_ = count;
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) override
    {
        // The caller receives a copy it must free, so a later Rename cannot change or release a
        // string already handed out.
        if (name == nullptr) {
            return E_POINTER;
        }
        *name = name_.copy();
        return S_OK;
    }
    HRESULT Compute(LONG a, LONG* product, LONG b, BSTR* text) override
    {
        // Both pointers are checked before either is written, so a call refused with E_POINTER
        // leaves the outputs as they were. On success detach hands the new string to the caller,
        // who frees it.
        if (product == nullptr || text == nullptr) {
            return E_POINTER;
        }
        *product = a * b;
        *text = ComBstr::fromUtf8(std::to_string(a) + "*" + std::to_string(b)).detach();
        return S_OK;
    }
    // The order is the contract: ask the sinks, stop on a veto, store the name, then announce it.
    // Storing first would leave a vetoed name in place, and OnRenamed must find the change already
    // made.
    HRESULT Rename(BSTR name) override
    {
        const VetoResult veto = fireBefore(dispIdOnRenaming, name);
        if (veto.vetoed()) {
            // publish does two things: it returns the sink's code as the result of Rename and
            // makes the sink's error object, if there is one, the thread's current error
            // information.
            return veto.publish();
        }
        // The incoming BSTR stays the caller's property, so the object keeps its own copy instead
        // of the pointer.
        name_ = ComBstr(platform::com::bstrView(name));
        return fire(dispIdOnRenamed, name, count_);
    }
    HRESULT Ping(LONG* answer) override
    {
        *answer = 42;
        return S_OK;
    }
    HRESULT Reset() override
    {
        count_ = 0;
        return S_OK;
    }

    // Raises one event with every kind of argument the kit converts.
    template <typename... Values>
    HRESULT fireAny(DISPID dispId, const Values&... values)
    {
        // A public way to raise an event with a DISPID and arguments of the test's choosing,
        // without going through Rename.
        return fire(dispId, values...);
    }
    // Hands back the result unpublished, so a test can look at the code and the error object while
    // the thread's error information is left alone.
    template <typename... Values>
    VetoResult fireBeforeAny(DISPID dispId, const Values&... values)
    {
        return fireBefore(dispId, values...);
    }

private:
    // Constructor and destructor are private, so outside code can neither place the object on the
    // stack nor delete it directly. ClassAccess is the one door through which it is made.
    friend ClassAccess;
    KitSample() = default;
    ~KitSample() override = default;

    LONG count_ = 0;
    ComBstr name_;
};

// Two event interfaces: fire<IID> picks one.
class KitTwoEvents final : public ComClass<KitTwoEvents, IKitRoot, Events<DIID_KitEvents, DIID_KitOtherEvents>> {
public:
    static const DispatchTable<KitTwoEvents>& dispatchTable()
    {
        static const DispatchTable<KitTwoEvents> table{
            platform::com::property(u"Count", 1, &KitTwoEvents::get_Count, &KitTwoEvents::put_Count),
        };
        return table;
    }
    HRESULT get_Count(LONG* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT put_Count(LONG count) override
    {
        // The plain event goes out first and its result is ignored, so those sinks have heard it
        // even when the second event is vetoed. With put_Count(11) and a sink that leaves -3 on
        // event 8, the other interface still receives event 7 with 11, and the call returns -3.
        fire<DIID_KitOtherEvents>(7, count);
        const VetoResult veto = fireBefore<DIID_KitEvents>(8, count);
        return veto.vetoed() ? veto.publish() : S_OK;
    }

private:
    friend ClassAccess;
    KitTwoEvents() = default;
    ~KitTwoEvents() override = default;
};

// The one friend is enough for Create to reach a private constructor; without it nothing can.
class KitWithoutFriend final : public ComClass<KitWithoutFriend, IKitOther> {
public:
    HRESULT Ping(LONG*) override { return S_OK; }

private:
    // Private as in KitSample but with no friend declared, which is the one difference the
    // assertions below turn on.
    KitWithoutFriend() = default;
};
// Checked at compile time through a trait, so the refused case can be stated as a fact instead of
// as code that would not build.
static_assert(ClassAccess::canMake<KitSample>);
static_assert(!ClassAccess::canMake<KitWithoutFriend>);

// An unchecked downcast from the interface to the class, valid because the tests obtain the
// pointer from makeObject<KitSample, IKitSample>. The reference holds no count, so the ComPtr must
// outlive its use.
KitSample& objectOf(const ComPtr<IKitSample>& sample)
{
    return static_cast<KitSample&>(*sample);
}

// An error object whose identity the tests compare.
ComPtr<IErrorInfo> newErrorObject(std::u16string_view description)
{
    // The error object is filled through ICreateErrorInfo and read through IErrorInfo, two
    // interfaces of the same object. The description is copied into a local string first because
    // SetDescription takes a pointer to non-const characters.
    ComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(create.put()), S_OK);
    std::u16string text(description);
    create->SetDescription(text.data());
    return create.as<IErrorInfo>(IID_IErrorInfo);
}

// COM guarantees a stable pointer per object just for IUnknown obtained by QueryInterface.
// Pointers to two other interfaces of one object may differ, so identity has to be compared
// through this. The argument must not be null.
ComPtr<IUnknown> identityOf(IUnknown* object)
{
    ComPtr<IUnknown> identity;
    object->QueryInterface(IID_IUnknown, identity.putVoid());
    return identity;
}

class ComKitTest : public ::testing::Test {
protected:
    // Error information is state of the thread, not of an object. Clearing it before and after a
    // test keeps an error left by one test from being taken for the result of another.
    void SetUp() override { SetErrorInfo(0, nullptr); }
    void TearDown() override { SetErrorInfo(0, nullptr); }

    ComPtr<IErrorInfo> takeThreadError()
    {
        // GetErrorInfo moves the object out and empties the thread's slot, so a second call
        // without a new error yields null.
        ComPtr<IErrorInfo> error;
        GetErrorInfo(0, error.put());
        return error;
    }
};

TEST_F(ComKitTest, APropertyAndAMethodAnswerThroughTheVtableAndByName)
{
    ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample->put_Count(5), S_OK);
    LONG count = 0;
    ASSERT_EQ(sample->get_Count(&count), S_OK);
    EXPECT_EQ(count, 5);

    ComVariant result;
    // The lower-case name is deliberate: names are matched without regard to case. The value 9
    // differs from the 5 set through the vtable, so the read that follows proves that this write
    // arrived.
    ASSERT_EQ(callByName(sample.get(), u"count", DISPATCH_PROPERTYPUT, {variantOf(LONG{9})}), S_OK);
    ASSERT_EQ(callByName(sample.get(), u"Count", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.type(), VT_I4);
    EXPECT_EQ(result.get().lVal, 9);

    LONG product = 0;
    ComBstr text;
    ASSERT_EQ(sample->Compute(3, &product, 4, text.receive()), S_OK);
    EXPECT_EQ(product, 12);
    EXPECT_EQ(text.view(), u"3*4");

    // By name: the product comes back through the by-reference argument, the text as the result.
    product = 0;
    // The product had to be reset beforehand: 3*4 above and 6*2 here both give 12, so a value left
    // over would hide a by-reference argument that was not written. The text parameter is not
    // passed, as it becomes the result.
    ASSERT_EQ(callByName(sample.get(), u"Compute", DISPATCH_METHOD, {variantOf(LONG{6}), testsupport::byRef(product)},
                         &result),
              S_OK);
    ASSERT_EQ(result.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(result.get().bstrVal), u"6*2") << "the factor left out is its default";
    EXPECT_EQ(product, 12);
    ASSERT_EQ(callByName(sample.get(), u"compute", DISPATCH_METHOD,
                         {variantOf(LONG{6}), testsupport::byRef(product), variantOf(LONG{5})}, &result),
              S_OK);
    EXPECT_EQ(platform::com::bstrView(result.get().bstrVal), u"6*5");
    EXPECT_EQ(product, 30);
    // One argument supplies a and nothing else. b has a default but product has none, so the call
    // must fail; which error it gives is left open.
    EXPECT_NE(callByName(sample.get(), u"Compute", DISPATCH_METHOD, {variantOf(LONG{6})}, &result), S_OK)
        << "the by-reference product is not optional";
}

TEST_F(ComKitTest, TheKitClassTablesAreSoundAndTheCheckRefusesADriftedOne)
{
    // The real tables must pass the same check that the altered ones below must fail, otherwise a
    // check that refuses everything would look correct.
    testsupport::expectSoundTable(KitSample::dispatchTable());
    testsupport::expectSoundTable(KitTwoEvents::dispatchTable());

    // One DISPID under two names, and one name under two DISPIDs.
    EXPECT_NONFATAL_FAILURE(testsupport::expectSoundTable(DispatchTable<KitSample>::unchecked(
                                platform::com::property(u"Count", 1, &KitSample::get_Count, &KitSample::put_Count),
                                platform::com::property(u"Name", 1, &KitSample::get_Name))),
                            "Name");
    // The expected text is "ename" because it occurs in both "Rename" and "rename", so the test
    // does not depend on which spelling the message reports. The two count as one name since
    // lookup ignores case.
    EXPECT_NONFATAL_FAILURE(testsupport::expectSoundTable(DispatchTable<KitSample>::unchecked(
                                platform::com::method(u"Rename", 4, &KitSample::Rename),
                                platform::com::method(u"rename", 5, &KitSample::Rename))),
                            "ename");
}

TEST_F(ComKitTest, QueryInterfaceAnswersTheListedInterfacesAndTheBasesOfTheDualOne)
{
    ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
    ASSERT_TRUE(sample);
    // Kept as a plain address for comparison. The dual chain is single inheritance from IDispatch,
    // so one vtable pointer serves all its levels.
    void* dual = sample.get();
    // The bases of the dual interface and IDispatch are the same pointer as the dual interface.
    for (const IID* iid : {&IKitSample::iid, &IKitBase::iid, &IKitRoot::iid, &IID_IDispatch}) {
        ComPtr<IUnknown> answered;
        ASSERT_EQ(sample->QueryInterface(*iid, answered.putVoid()), S_OK);
        EXPECT_EQ(static_cast<void*>(answered.get()), dual);
    }
    for (const IID* iid :
         {&IKitOther::iid, &IKitInternal::iid, &IID_ISupportErrorInfo, &IID_IConnectionPointContainer}) {
        ComPtr<IUnknown> answered;
        EXPECT_EQ(sample->QueryInterface(*iid, answered.putVoid()), S_OK);
        // Must stop the test here, because identityOf calls through the pointer.
        ASSERT_TRUE(answered);
        EXPECT_EQ(identityOf(answered.get()), identityOf(sample.get())) << "one identity for every interface";
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(sample->QueryInterface(IID_Unrelated, none.putVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);
    LONG answer = 0;
    // Calling a method shows more than a successful query: the pointer must also lead to the
    // vtable of IKitOther.
    ASSERT_EQ(query<IKitOther>(sample)->Ping(&answer), S_OK);
    EXPECT_EQ(answer, 42);
}

TEST_F(ComKitTest, ErrorInformationIsPromisedForTheClassesOwnInterfacesOnly)
{
    // The object is created as a temporary, so after this statement the support pointer alone
    // keeps it alive.
    ComPtr<ISupportErrorInfo> support = query<ISupportErrorInfo>(makeObject<KitSample, IKitSample>());
    ASSERT_TRUE(support);
    const struct {
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {&IKitSample::iid, S_OK},          {&IKitOther::iid, S_OK},   {&IKitBase::iid, S_FALSE},
        {&IID_IDispatch, S_FALSE},         {&IID_IUnknown, S_FALSE},  {&IID_IConnectionPointContainer, S_FALSE},
        {&IID_ISupportErrorInfo, S_FALSE}, {&IID_Unrelated, S_FALSE},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Compared exactly, because S_FALSE is itself a success code and a SUCCEEDED test would
        // accept both answers. IKitBase gives S_FALSE even though QueryInterface answers it: it is
        // a base and not listed by the class itself.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(*cases[i].iid), cases[i].expected) << "case " << i;
    }
}

TEST_F(ComKitTest, FireTurnsEachCppValueIntoItsVariant)
{
    ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
    ComPtr<RecordingSink> sink = makeSink(DIID_KitEvents);
    advise(sample.get(), DIID_KitEvents, sink.get());

    ComBstr borrowed(u"borrowed");
    // Not the sink itself: what it records it holds, and holding itself it would never go.
    ComPtr<RecordingSink> passed = makeSink(DIID_KitOtherEvents);
    ComPtr<IUnknown> unknownObject = identityOf(passed.get());
    ComVariant asIs = variantOf(2.5);
    enum class Kind { table = 2 };
    // The sink records whatever DISPID it is sent, so 9 needs no declared event. The arguments
    // cover numbers, a flag, three sources of text, two kinds of object pointer, a finished
    // variant and a scoped enum, which arrives as the integer 2.
    ASSERT_EQ(objectOf(sample).fireAny(9, LONG{-4}, short{3}, Bool{true}, borrowed.get(), std::u16string_view(u"made"),
                                       u"literal", static_cast<IDispatch*>(passed.get()), unknownObject, asIs.get(),
                                       Kind::table),
              S_OK);

    const std::vector<testsupport::SinkCall> calls = sink->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dispId, 9);
    const std::vector<ComVariant>& args = calls[0].args;
    // The indexes below follow the order of the fireAny call, so args[0] is the -4, although
    // DISPPARAMS itself carries arguments last first.
    ASSERT_EQ(args.size(), 10u);
    EXPECT_EQ(args[0].type(), VT_I4);
    EXPECT_EQ(args[0].get().lVal, -4);
    EXPECT_EQ(args[1].type(), VT_I2);
    EXPECT_EQ(args[1].get().iVal, 3);
    EXPECT_EQ(args[2].type(), VT_BOOL);
    // VARIANT_TRUE is -1, not 1, so a bool merely widened to a number would fail here.
    EXPECT_EQ(args[2].get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(args[3].type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(args[3].get().bstrVal), u"borrowed");
    EXPECT_EQ(args[4].type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(args[4].get().bstrVal), u"made");
    EXPECT_EQ(args[5].type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(args[5].get().bstrVal), u"literal");
    EXPECT_EQ(args[6].type(), VT_DISPATCH);
    // An IDispatch pointer need not equal the object's IUnknown pointer, so this one is compared
    // by identity. The next was passed as IUnknown and can be compared directly.
    EXPECT_EQ(identityOf(args[6].get().pdispVal), unknownObject);
    EXPECT_EQ(args[7].type(), VT_UNKNOWN);
    EXPECT_EQ(args[7].get().punkVal, unknownObject.get());
    EXPECT_EQ(args[8].type(), VT_R8);
    EXPECT_EQ(args[8].get().dblVal, 2.5);
    EXPECT_EQ(args[9].type(), VT_I4);
    EXPECT_EQ(args[9].get().lVal, 2);
}

TEST_F(ComKitTest, AnEventReachesEverySinkInConnectionOrder)
{
    ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
    ComPtr<RecordingSink> first = makeSink(DIID_KitEvents);
    ComPtr<RecordingSink> second = makeSink(DIID_KitEvents);
    advise(sample.get(), DIID_KitEvents, first.get());
    advise(sample.get(), DIID_KitEvents, second.get());
    // A count other than the initial 0 makes the second argument of OnRenamed tell a value that
    // was passed from one left blank.
    sample->put_Count(3);

    ComBstr name(u"Gross");
    ASSERT_EQ(sample->Rename(name.get()), S_OK);
    for (RecordingSink* sink : {first.get(), second.get()}) {
        const std::vector<testsupport::SinkCall> calls = sink->calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].dispId, dispIdOnRenaming);
        ASSERT_EQ(calls[0].args.size(), 3u) << "the name, then ErrorCode and ErrorInfo";
        EXPECT_EQ(platform::com::bstrView(calls[0].args[0].get().bstrVal), u"Gross");
        EXPECT_EQ(calls[0].args[1].type(), VT_I4) << "ErrorCode arrives cleared";
        EXPECT_EQ(calls[0].args[1].get().lVal, 0);
        EXPECT_EQ(calls[0].args[2].type(), VT_EMPTY) << "ErrorInfo arrives cleared";
        EXPECT_EQ(calls[1].dispId, dispIdOnRenamed);
        ASSERT_EQ(calls[1].args.size(), 2u);
        EXPECT_EQ(calls[1].args[1].get().lVal, 3);
    }
}

TEST_F(ComKitTest, TheFirstSinkThatVetoesStopsTheEventAndItsErrorReachesTheCaller)
{
    ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
    ComPtr<RecordingSink> first = makeSink(DIID_KitEvents);
    ComPtr<RecordingSink> second = makeSink(DIID_KitEvents);
    advise(sample.get(), DIID_KitEvents, first.get());
    advise(sample.get(), DIID_KitEvents, second.get());
    // The high bit makes this negative as an HRESULT, which is what turns a sink's code into a
    // veto. The cast is needed because the literal is unsigned.
    const HRESULT refused = static_cast<HRESULT>(0x80041234);
    ComPtr<IErrorInfo> reason = newErrorObject(u"not that name");
    first->vetoOn(dispIdOnRenaming, refused, reason.get());

    ComBstr name(u"Tare");
    EXPECT_EQ(sample->Rename(name.get()), refused);
    ComPtr<IErrorInfo> error = takeThreadError();
    ASSERT_TRUE(error);
    EXPECT_EQ(identityOf(error.get()), identityOf(reason.get())) << "the sink's own error object";
    EXPECT_EQ(first->callCount(), 1u);
    EXPECT_EQ(second->callCount(), 0u) << "no sink hears the event after a veto";
    ComBstr kept;
    // name_ was not set before the attempt, so an empty string proves that Rename returned ahead
    // of its assignment.
    sample->get_Name(kept.receive());
    EXPECT_TRUE(kept.view().empty()) << "the change did not happen";
}

TEST_F(ComKitTest, WhatTheSinksLeaveDecidesTheVeto)
{
    // The sign of the code alone decides. The row with 5 and an error object is the telling one:
    // the result carries both, yet it is no veto, so Rename succeeds and publishes nothing.
    const struct {
        const char* what;
        bool connect;
        LONG code;
        bool withErrorObject;
        bool vetoed;
    } cases[] = {
        {"no sinks", false, 0, false, false},
        {"a sink that leaves 0", true, 0, false, false},
        {"a positive code", true, 5, true, false},
        {"a negative code without an error object", true, static_cast<LONG>(0x80004005), false, true},
        {"a negative code with an error object", true, static_cast<LONG>(0x80004005), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
        ComPtr<RecordingSink> sink = makeSink(DIID_KitEvents);
        ComPtr<IErrorInfo> reason = newErrorObject(u"why");
        if (c.connect) {
            advise(sample.get(), DIID_KitEvents, sink.get());
            sink->vetoOn(dispIdOnRenaming, c.code, c.withErrorObject ? reason.get() : nullptr);
        }
        // The event is raised twice per row: here to inspect the raw result, then through Rename
        // to see what a caller gets. The sink therefore has to answer both times alike.
        const VetoResult veto = objectOf(sample).fireBeforeAny(dispIdOnRenaming, std::u16string_view(u"x"));
        EXPECT_EQ(veto.vetoed(), c.vetoed);
        EXPECT_EQ(veto.code, c.code);
        EXPECT_EQ(static_cast<bool>(veto.info), c.withErrorObject);

        ComBstr name(u"x");
        EXPECT_EQ(sample->Rename(name.get()), c.vetoed ? c.code : S_OK);
        ComPtr<IErrorInfo> error = takeThreadError();
        EXPECT_EQ(static_cast<bool>(error), c.vetoed && c.withErrorObject);
    }
}

TEST_F(ComKitTest, ASinkThatUnadvisesItselfDuringAnEventIsNotCalledAgain)
{
    ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
    ComPtr<RecordingSink> leaving = makeSink(DIID_KitEvents);
    ComPtr<RecordingSink> staying = makeSink(DIID_KitEvents);
    const DWORD cookie = advise(sample.get(), DIID_KitEvents, leaving.get());
    advise(sample.get(), DIID_KitEvents, staying.get());
    // E_FAIL doubles as the mark for "not tried yet", so the callback disconnects once and does
    // not overwrite the answer on a further call.
    HRESULT unadvised = E_FAIL;
    IUnknown* source = sample.get();
    // The callback captures locals by reference, so it may run no later than the end of this test.
    // It drops its own connection while the source is still delivering OnRenaming, which must not
    // disturb delivery to the other sink.
    leaving->onInvoke([&](RecordingSink&, const testsupport::SinkCall&) {
        if (unadvised == E_FAIL) {
            unadvised = testsupport::unadvise(source, DIID_KitEvents, cookie);
        }
    });

    ComBstr name(u"Netto");
    ASSERT_EQ(sample->Rename(name.get()), S_OK);
    EXPECT_EQ(unadvised, S_OK);
    EXPECT_EQ(leaving->callCount(), 1u) << "OnRenaming only: gone before OnRenamed";
    EXPECT_EQ(staying->callCount(), 2u) << "the other sink hears both events";
}

TEST_F(ComKitTest, ABeforeEventWithManyInputsStillEndsInErrorCodeAndErrorInfo)
{
    ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
    ComPtr<RecordingSink> sink = makeSink(DIID_KitEvents);
    advise(sample.get(), DIID_KitEvents, sink.get());
    sink->vetoOn(5, -7);
    // More inputs than fit the firing's stack buffer.
    const VetoResult veto = objectOf(sample).fireBeforeAny(5, 1, 2, 3, 4, 5, 6, 7, 8, 9, std::u16string_view(u"ten"));
    EXPECT_EQ(veto.code, -7);
    const std::vector<testsupport::SinkCall> calls = sink->calls();
    ASSERT_EQ(calls.size(), 1u);
    // Ten inputs plus ErrorCode and ErrorInfo make 12. The last inputs are checked, args[8] being
    // 9 and args[9] "ten", because those are the ones a buffer too short would lose.
    ASSERT_EQ(calls[0].args.size(), 12u);
    EXPECT_EQ(calls[0].args[8].get().lVal, 9);
    EXPECT_EQ(platform::com::bstrView(calls[0].args[9].get().bstrVal), u"ten");
}

TEST_F(ComKitTest, AClassWithTwoEventInterfacesFiresEachToItsOwnSinks)
{
    ComPtr<IKitRoot> object = makeObject<KitTwoEvents, IKitRoot>();
    ComPtr<RecordingSink> main = makeSink(DIID_KitEvents);
    ComPtr<RecordingSink> other = makeSink(DIID_KitOtherEvents);
    advise(object.get(), DIID_KitEvents, main.get());
    advise(object.get(), DIID_KitOtherEvents, other.get());
    // Only the sink on the first interface objects, so the result -3 must have come from event 8
    // and not from event 7.
    main->vetoOn(8, -3);

    EXPECT_EQ(object->put_Count(11), -3);
    ASSERT_EQ(other->callCount(), 1u);
    EXPECT_EQ(other->calls()[0].dispId, 7);
    EXPECT_EQ(other->calls()[0].args[0].get().lVal, 11);
    ASSERT_EQ(main->callCount(), 1u);
    EXPECT_EQ(main->calls()[0].dispId, 8);
}

TEST_F(ComKitTest, ReleasingTheSourceReleasesTheSinksAndNoEventFollowsAnUnadvise)
{
    // Declared outside the block so that it outlives the source and its count can be read
    // afterwards.
    ComPtr<RecordingSink> sink = makeSink(DIID_KitEvents);
    {
        ComPtr<IKitSample> sample = makeObject<KitSample, IKitSample>();
        const DWORD cookie = advise(sample.get(), DIID_KitEvents, sink.get());
        ASSERT_EQ(testsupport::unadvise(sample.get(), DIID_KitEvents, cookie), S_OK);
        ComBstr name(u"gone");
        ASSERT_EQ(sample->Rename(name.get()), S_OK);
        EXPECT_EQ(sink->callCount(), 0u);
        // Connected again on purpose, so the source holds a reference when it is destroyed at the
        // end of the block and has something to release.
        advise(sample.get(), DIID_KitEvents, sink.get());
    }
    // Only the test's own reference is left: one AddRef and Release show the count.
    sink->AddRef();
    // Release returns the count that remains. AddRef takes it from 1 to 2 and this back to 1; a
    // reference still held by the source would make it 2.
    EXPECT_EQ(sink->Release(), 1u);
}

}  // namespace
