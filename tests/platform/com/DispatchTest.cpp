// Tests of table-driven IDispatch: names to DISPIDs, argument checks and coercion, optional
// arguments, properties, error reporting through EXCEPINFO, interface arguments and results with
// exact reference counts, and QueryInterface for IID_IDispatch. A small dual class stands in for
// the components' classes; an event-sink class implements a dispatch-only interface.
#include "platform/com/DispatchImpl.h"

#include <gtest/gtest.h>

#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/ErrorInfo.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::DispatchImpl;
using platform::com::DispatchTable;
using testsupport::countOf;

// The dual interface that the table exposes. Its signatures cover the different conversions: a
// short narrower than the LONG beside it, strings, a Boolean and a date, VARIANTs by value and by
// reference, and interface pointers in both directions.
struct ITestScale : IDispatch {
    static constexpr IID iid = platform::com::guid("{3D0E7A61-58C2-4F0B-9E21-6A7C0D4B1E01}");
    virtual HRESULT Add(short a, LONG b, LONG* sum) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_Created(DATE* created) = 0;
    virtual HRESULT Join(BSTR first, VARIANT second, BSTR* joined) = 0;
    virtual HRESULT Fail(LONG code) = 0;
    virtual HRESULT Refuse() = 0;
    virtual HRESULT get_Child(ITestScale** child) = 0;
    virtual HRESULT Adopt(ITestScale* other) = 0;
    virtual HRESULT Echo(const VARIANT& value, VARIANT* echoed) = 0;
    virtual HRESULT Explode(VARIANT_BOOL outOfMemory) = 0;

protected:
    // Protected, so that delete through an interface pointer does not compile; an object ends
    // through Release.
    ~ITestScale() = default;
};

constexpr DISPID idAdd = 1;
constexpr DISPID idName = 2;
constexpr DISPID idVisible = 3;
constexpr DISPID idCreated = 4;
constexpr DISPID idJoin = 5;
constexpr DISPID idFail = 6;
constexpr DISPID idRefuse = 7;
constexpr DISPID idChild = 8;
constexpr DISPID idAdopt = 9;
// Far away from the other ids, so a lookup that expects small or consecutive DISPIDs would miss
// it.
constexpr DISPID idEcho = 0x60030000;
constexpr DISPID idExplode = 10;
// Has no row in the table and so stands for an unknown member.
constexpr DISPID idMissing = 99;

// The half is part of the time of day, so a conversion that kept whole days would fail. A double
// holds the value exactly, which allows an exact comparison.
constexpr DATE createdDate = 45000.5;

// constructed and destroyed must agree once a test has let go of its objects. calls shows whether
// a refused call still got through, but just Add, both Name accessors, Join, Fail and Adopt raise
// it; it proves nothing about the other members.
struct Counts {
    int constructed = 0;
    int destroyed = 0;
    int calls = 0;  // member calls that reached the class
};
// Shared by all Scale objects, including a child made inside get_Child, and zeroed by the fixture
// before each test.
Counts scaleCounts;

class Scale final : public ComObject<Scale, DispatchImpl<Scale, ITestScale>, ISupportErrorInfo> {
public:
    // The table is a function-local static: it is built on the first call and then shared by all
    // objects of the class.
    static const DispatchTable<Scale>& dispatchTable()
    {
        using namespace platform::com;
        // Each row ties a name and a DISPID to a member function. Name and Visible have two rows
        // with one id, told apart by get or put. boolAt<0> and dateAt<0> mark parameter 0, because
        // VARIANT_BOOL and DATE are plain short and double to C++. optionalArgs<1> lets a caller
        // leave out Join's last argument.
        static const DispatchTable<Scale> table{
            method(u"Add", idAdd, &Scale::Add),
            propertyGet(u"Name", idName, &Scale::get_Name),
            propertyPut(u"Name", idName, &Scale::put_Name),
            propertyGet(u"Visible", idVisible, &Scale::get_Visible, boolAt<0>),
            propertyPut(u"Visible", idVisible, &Scale::put_Visible, boolAt<0>),
            propertyGet(u"Created", idCreated, &Scale::get_Created, dateAt<0>),
            method(u"Join", idJoin, &Scale::Join, optionalArgs<1>),
            method(u"Fail", idFail, &Scale::Fail),
            method(u"Refuse", idRefuse, &Scale::Refuse),
            propertyGet(u"Child", idChild, &ITestScale::get_Child),  // declared on the interface
            method(u"Adopt", idAdopt, &Scale::Adopt),
            method(u"Echo", idEcho, &Scale::Echo),
            method(u"Explode", idExplode, &Scale::Explode, boolAt<0>),
        };
        return table;
    }

    Scale() { ++scaleCounts.constructed; }

    HRESULT Add(short a, LONG b, LONG* sum) override
    {
        ++scaleCounts.calls;
        *sum = a + b;
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) override
    {
        ++scaleCounts.calls;
        *name = name_.copy();
        return S_OK;
    }
    HRESULT put_Name(BSTR name) override
    {
        ++scaleCounts.calls;
        // The BSTR is only lent for the call, so the text goes into a string of the object's own.
        name_ = ComBstr(platform::com::bstrView(name));
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL* visible) override
    {
        *visible = visible_;
        return S_OK;
    }
    HRESULT put_Visible(VARIANT_BOOL visible) override
    {
        visible_ = visible;
        return S_OK;
    }
    HRESULT get_Created(DATE* created) override
    {
        *created = createdDate;
        return S_OK;
    }
    // Returns a text that shows what arrived: "a" and "b" give "a|b", and a left-out second
    // argument gives "a|missing". With another type it fails before joined is written.
    HRESULT Join(BSTR first, VARIANT second, BSTR* joined) override
    {
        ++scaleCounts.calls;
        std::u16string text(platform::com::bstrView(first));
        // COM marks an omitted argument with VT_ERROR and this one code; a VT_ERROR with another
        // code ends in E_INVALIDARG.
        if (second.vt == VT_ERROR && second.scode == DISP_E_PARAMNOTFOUND) {
            text += u"|missing";
        } else if (second.vt == VT_BSTR) {
            text += u"|";
            text += platform::com::bstrView(second.bstrVal);
        } else {
            return E_INVALIDARG;
        }
        *joined = SysAllocString(text.c_str());
        return S_OK;
    }
    // Leaves complete error information on the thread and returns the code it was given, so a test
    // chooses the failure and can check every EXCEPINFO field against a known value.
    HRESULT Fail(LONG code) override
    {
        ++scaleCounts.calls;
        ComPtr<ICreateErrorInfo> error;
        CreateErrorInfo(error.put());
        error->SetSource(const_cast<LPOLESTR>(u"Scale"));
        error->SetDescription(const_cast<LPOLESTR>(u"The scale is not ready"));
        error->SetHelpFile(const_cast<LPOLESTR>(u"scale.hlp"));
        error->SetHelpContext(17);
        // SetErrorInfo takes a reference of its own, so the temporary from as() may release its
        // one at the end of the statement.
        SetErrorInfo(0, error.as<IErrorInfo>(IID_IErrorInfo).get());
        return code;
    }
    HRESULT Refuse() override { return E_ACCESSDENIED; }  // fails without error information
    // Makes the child on the first read and keeps it, so later reads give the same object. copyTo
    // gives the caller a separate reference, which it must release.
    HRESULT get_Child(ITestScale** child) override
    {
        if (!child_) {
            if (HRESULT hr = Scale::Create(nullptr, ITestScale::iid, child_.putVoid()); FAILED(hr)) {
                return hr;
            }
        }
        return child_.copyTo(child);
    }
    HRESULT Adopt(ITestScale* other) override
    {
        ++scaleCounts.calls;
        // The ComPtr holds its own reference, so the object outlives the call's arguments. The
        // assignment releases the object adopted before, and a null argument just does that.
        adopted_ = ComPtr<ITestScale>(other);
        return S_OK;
    }
    HRESULT Echo(const VARIANT& value, VARIANT* echoed) override { return VariantCopy(echoed, &value); }

    // A member that breaks the rule and throws.
    HRESULT Explode(VARIANT_BOOL outOfMemory) override
    {
        if (outOfMemory) {
            throw std::bad_alloc();
        }
        throw std::runtime_error("a broken member");
    }

    // Tells callers that failures of ITestScale's methods can come with error information; S_FALSE
    // is the interface's answer for no.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == ITestScale::iid ? S_OK : S_FALSE; }

    // A borrowed pointer without a reference of its own, so a test can compare it without
    // disturbing the counts.
    ITestScale* adopted() const { return adopted_.get(); }

private:
    // Private, so outside code cannot delete the object, yet virtual, so that the base class can
    // destroy it.
    ~Scale() override { ++scaleCounts.destroyed; }

    ComBstr name_;
    VARIANT_BOOL visible_ = VARIANT_FALSE;
    ComPtr<ITestScale> child_;
    ComPtr<ITestScale> adopted_;
};

// An event sink: a dispatch-only interface, members that are the class's own plain functions.
struct DTestEvents : IDispatch {
    static constexpr IID iid = platform::com::guid("{3D0E7A61-58C2-4F0B-9E21-6A7C0D4B1E02}");

protected:
    ~DTestEvents() = default;
};

class Sink final : public ComObject<Sink, DispatchImpl<Sink, DTestEvents>> {
public:
    static const DispatchTable<Sink>& dispatchTable()
    {
        // Weighed is not virtual and not part of DTestEvents, so this row is the only way to it
        // for a caller that holds just the interface.
        static const DispatchTable<Sink> table{platform::com::method(u"Weighed", 1, &Sink::Weighed)};
        return table;
    }
    HRESULT Weighed(LONG weight, BSTR plate)
    {
        weights.push_back(weight);
        // Copies the characters, since the BSTR need not outlive the call.
        plates.emplace_back(platform::com::bstrView(plate));
        return S_OK;
    }
    std::vector<LONG> weights;
    std::vector<std::u16string> plates;

private:
    ~Sink() override = default;
};

template <typename I, typename T>
ComPtr<I> make()
{
    ComPtr<I> result;
    EXPECT_EQ(T::Create(nullptr, platform::com::iidOf<I>(), result.putVoid()), S_OK);
    return result;
}

// Makes a VARIANT that points at the caller's variable and owns nothing, so target must outlive
// it. vt is the type of the variable itself: VT_I2 for a short.
VARIANT byRef(VARTYPE vt, void* target)
{
    VARIANT v;
    v.vt = static_cast<VARTYPE>(VT_BYREF | vt);
    v.byref = target;
    return v;
}

VARIANT missing()
{
    VARIANT v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// A VARIANT of another type gives a marker that matches no expected text, so a wrong type fails
// the comparison instead of having its bits read as a string pointer.
std::u16string text(const VARIANT& v)
{
    return v.vt == VT_BSTR ? std::u16string(platform::com::bstrView(v.bstrVal)) : u"<not a string>";
}

class DispatchTest : public ::testing::Test {
protected:
    // The counts are zeroed before the object is made, so that its construction is included. The
    // error object belongs to the thread and would otherwise carry over from an earlier test.
    void SetUp() override
    {
        scaleCounts = {};
        SetErrorInfo(0, nullptr);
        scale = make<ITestScale, Scale>();
    }
    void TearDown() override
    {
        // The fixture's reference has to go before the counts are compared. The test's local
        // pointers are gone by now, so a difference means that a reference was leaked or released
        // too often.
        scale.reset();
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(scaleCounts.destroyed, scaleCounts.constructed);
    }

    // Takes the arguments in their natural order. It passes no EXCEPINFO, so a failing member's
    // own HRESULT comes back and not DISP_E_EXCEPTION. Without a result, Invoke gets a null
    // pointer and has to dispose of what the member returns.
    HRESULT call(DISPID id, WORD flags, std::span<const VARIANT> args, ComVariant* result = nullptr,
                 UINT* argErr = nullptr)
    {
        return platform::com::invoke(scale.get(), id, flags, args, result != nullptr ? result->receive() : nullptr,
                                     LOCALE_USER_DEFAULT, nullptr, argErr);
    }

    ComPtr<ITestScale> scale;
};

TEST_F(DispatchTest, NamesWithoutCaseGiveTheirDispIds)
{
    const struct {
        const char16_t* name;
        DISPID id;
    } cases[] = {{u"Add", idAdd}, {u"ADD", idAdd}, {u"name", idName}, {u"vIsIbLe", idVisible}, {u"echo", idEcho}};
    for (const auto& c : cases) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        EXPECT_EQ(scale->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(DispatchTest, UnknownNamesAndParameterNamesGiveDispIdUnknown)
{
    // Begins with the known name Add, so a lookup that compared only the start would wrongly find
    // it.
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Adder")};
    DISPID id = 0;
    EXPECT_EQ(scale->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // Names after the first are parameter names, which the table does not hold. The member's id is
    // still delivered, although the call as a whole fails.
    LPOLESTR withParameter[] = {const_cast<LPOLESTR>(u"Join"), const_cast<LPOLESTR>(u"first")};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(scale->GetIDsOfNames(IID_NULL, withParameter, 2, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], idJoin);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);

    // The interface id is reserved and must be IID_NULL; even the object's own interface is
    // refused.
    EXPECT_EQ(scale->GetIDsOfNames(ITestScale::iid, unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, NoTypeInformation)
{
    // The 5 here and the made-up pointer below must both be overwritten: the count becomes 0, and
    // typeInfo becomes null although GetTypeInfo fails. The pointer is never followed.
    UINT count = 5;
    EXPECT_EQ(scale->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo* typeInfo = reinterpret_cast<ITypeInfo*>(&count);
    EXPECT_EQ(scale->GetTypeInfo(0, LOCALE_USER_DEFAULT, &typeInfo), E_NOTIMPL);
    EXPECT_EQ(typeInfo, nullptr);
}

TEST_F(DispatchTest, ArgumentsAreCoercedToTheParameterTypes)
{
    short byRefShort = 30;
    LONG byRefLong = 400;
    ComVariant inner(u"3");
    // A plain copy of the structure that borrows inner's string. inner alone frees it and must
    // live until the calls are done.
    VARIANT innerValue = inner.get();
    // The pairs are read as short and LONG and then added: the text "3" behind a reference gives 3
    // + 4 = 7, True gives -1 + 1 = 0, and 2.5 lies halfway and goes to the even 2. The temporaries
    // may die at once, since their numbers are copied and own nothing.
    const struct {
        const char* what;
        VARIANT a;
        VARIANT b;
        LONG sum;
    } cases[] = {
        {"I4 into short", ComVariant(5).get(), ComVariant(7).get(), 12},
        {"by-reference short and long", byRef(VT_I2, &byRefShort), byRef(VT_I4, &byRefLong), 430},
        {"by-reference VARIANT holding text", byRef(VT_VARIANT, &innerValue), ComVariant(4).get(), 7},
        {"Boolean True is -1", ComVariant(true).get(), ComVariant(1).get(), 0},
        {"double rounds half to even", ComVariant(2.5).get(), ComVariant(0).get(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VARIANT args[] = {c.a, c.b};
        ComVariant result;
        ASSERT_EQ(call(idAdd, DISPATCH_METHOD, args, &result), S_OK);
        EXPECT_EQ(result.type(), VT_I4);
        EXPECT_EQ(result.get().lVal, c.sum);
    }
    // Text into a LONG owns a converted copy; the caller's string stays the caller's.
    ComVariant twelve(u"12");
    const VARIANT withText[] = {ComVariant(5).get(), twelve.get()};
    ComVariant result;
    ASSERT_EQ(call(idAdd, DISPATCH_METHOD, withText, &result), S_OK);
    EXPECT_EQ(result.get().lVal, 17);
    EXPECT_EQ(text(twelve.get()), u"12");
}

TEST_F(DispatchTest, ArgumentErrorsNameTheArgumentAndSkipTheMember)
{
    // Above 32767, the largest short, though it would fit the LONG of the second parameter.
    ComVariant big(70000);
    ComVariant one(1);
    ComVariant word(u"abc");
    const struct {
        const char* what;
        std::vector<VARIANT> args;
        HRESULT expected;
        UINT argErr;  // index in rgvarg, where the last argument is 0
    } cases[] = {
        {"first overflows a short", {big.get(), one.get()}, DISP_E_OVERFLOW, 1},
        {"second is not a number", {one.get(), word.get()}, DISP_E_TYPEMISMATCH, 0},
        {"by-reference to nothing", {one.get(), byRef(VT_I4, nullptr)}, DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No index in these calls can be 77, so an argErr that was not written is noticed.
        UINT argErr = 77;
        ComVariant result;
        EXPECT_EQ(call(idAdd, DISPATCH_METHOD, c.args, &result, &argErr), c.expected);
        EXPECT_EQ(argErr, c.argErr);
        EXPECT_EQ(result.type(), VT_EMPTY);
    }
    // Conversion of all arguments comes before the call: in the second and third rows the first
    // argument is good, and still Add is not entered.
    EXPECT_EQ(scaleCounts.calls, 0);
}

TEST_F(DispatchTest, WrongArgumentCountsAreRefused)
{
    const VARIANT one = ComVariant(1).get();
    // Add takes exactly two arguments, Join one or two, and Refuse none. Add's sum and Join's
    // joined are results and do not count.
    const struct {
        DISPID id;
        std::vector<VARIANT> args;
    } cases[] = {
        {idAdd, {}},       {idAdd, {one}}, {idAdd, {one, one, one}}, {idJoin, {}}, {idJoin, {one, one, one}},
        {idRefuse, {one}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.args.size());
        EXPECT_EQ(call(c.id, DISPATCH_METHOD, c.args), DISP_E_BADPARAMCOUNT);
    }
    EXPECT_EQ(scaleCounts.calls, 0);
}

TEST_F(DispatchTest, AMissingOptionalArgumentArrivesAsParamNotFound)
{
    ComVariant first(u"a");
    ComVariant second(u"b");
    // Join must see the same VARIANT whether the argument is absent from the call or passed as the
    // marker, so the first two rows give the same text.
    const struct {
        std::vector<VARIANT> args;
        std::u16string joined;
    } cases[] = {
        {{first.get()}, u"a|missing"},
        {{first.get(), missing()}, u"a|missing"},  // left out in the middle of a call, as scripts do
        {{first.get(), second.get()}, u"a|b"},
    };
    for (const auto& c : cases) {
        ComVariant result;
        ASSERT_EQ(call(idJoin, DISPATCH_METHOD, c.args, &result), S_OK);
        EXPECT_EQ(text(result.get()), c.joined);
    }
}

TEST_F(DispatchTest, PropertiesGetAndPut)
{
    ComVariant name(u"Bridge 1");
    // The span holds only the new value. The helper adds its DISPID_PROPERTYPUT name, without
    // which dispatch answers DISP_E_PARAMNOTFOUND.
    ASSERT_EQ(call(idName, DISPATCH_PROPERTYPUT, std::span(&name.get(), 1)), S_OK);
    ComVariant result;
    ASSERT_EQ(call(idName, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(text(result.get()), u"Bridge 1");

    // VARIANT_BOOL is a short in C++: the table's boolAt makes it VT_BOOL, so text reads as a Boolean.
    ComVariant yes(u"True");
    ASSERT_EQ(call(idVisible, DISPATCH_PROPERTYPUT, std::span(&yes.get(), 1)), S_OK);
    ASSERT_EQ(call(idVisible, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.type(), VT_BOOL);
    EXPECT_EQ(result.get().boolVal, VARIANT_TRUE);

    ASSERT_EQ(call(idCreated, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.type(), VT_DATE);
    EXPECT_EQ(result.get().date, createdDate);
}

TEST_F(DispatchTest, MethodAndPropertyGetTogetherReachEither)
{
    ComVariant name(u"Bridge 2");
    ASSERT_EQ(call(idName, DISPATCH_PROPERTYPUT, std::span(&name.get(), 1)), S_OK);
    ComVariant result;
    // Script languages often cannot tell a property read from a call without arguments and set
    // both flags. The kind of the table row has to decide, here for a property and below for a
    // method.
    ASSERT_EQ(call(idName, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(text(result.get()), u"Bridge 2");
    const std::vector<VARIANT> args{ComVariant(2).get(), ComVariant(3).get()};
    ASSERT_EQ(call(idAdd, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result), S_OK);
    EXPECT_EQ(result.get().lVal, 5);
}

TEST_F(DispatchTest, DispatchRulesAreChecked)
{
    ComVariant value(u"x");
    VARIANT args[] = {value.get(), value.get()};
    DISPID putName = DISPID_PROPERTYPUT;
    DISPID otherNames[] = {DISPID_PROPERTYPUT, 1};
    DISPID firstParam = 0;
    // These cases go straight to Invoke, because the helper builds DISPPARAMS itself and would not
    // produce such named arguments. The fields are the arguments, the names, the number of
    // arguments and the number of names.
    const struct {
        const char* what;
        DISPID id;
        WORD flags;
        DISPPARAMS params;
        HRESULT expected;
    } cases[] = {
        {"unknown member", idMissing, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND},
        {"property called as a method", idName, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND},
        {"method read as a property", idAdd, DISPATCH_PROPERTYGET, {args, nullptr, 2, 0}, DISP_E_MEMBERNOTFOUND},
        {"put of a read-only property", idChild, DISPATCH_PROPERTYPUT, {args, &putName, 1, 1}, DISP_E_MEMBERNOTFOUND},
        {"put without its named argument", idName, DISPATCH_PROPERTYPUT, {args, nullptr, 1, 0}, DISP_E_PARAMNOTFOUND},
        {"put with another named argument",
         idName,
         DISPATCH_PROPERTYPUT,
         {args, &firstParam, 1, 1},
         DISP_E_NONAMEDARGS},
        {"put with two named arguments", idName, DISPATCH_PROPERTYPUT, {args, otherNames, 2, 2}, DISP_E_NONAMEDARGS},
        {"method with a named argument", idJoin, DISPATCH_METHOD, {args, &firstParam, 1, 1}, DISP_E_NONAMEDARGS},
        {"property get with an argument", idName, DISPATCH_PROPERTYGET, {args, nullptr, 1, 0}, DISP_E_BADPARAMCOUNT},
        {"put with an extra argument", idName, DISPATCH_PROPERTYPUT, {args, &putName, 2, 1}, DISP_E_BADPARAMCOUNT},
    };
    // A copy of the row, because Invoke wants a pointer to DISPPARAMS that is not const.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scale->Invoke(c.id, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &c.params, nullptr, nullptr, nullptr),
                  c.expected);
    }
    // Refuse takes no arguments, so the interface id is the only thing wrong with this call.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(scale->Invoke(idRefuse, ITestScale::iid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                            nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(scaleCounts.calls, 0);
}

TEST_F(DispatchTest, AFailingMemberFillsExcepInfoFromTheErrorInformation)
{
    const VARIANT code = ComVariant(E_ABORT).get();
    EXCEPINFO excepInfo{};
    // With an EXCEPINFO to fill, the return value only says that there was an exception, and the
    // member's own code moves to scode.
    ASSERT_EQ(platform::com::invoke(scale.get(), idFail, DISPATCH_METHOD, std::span(&code, 1), nullptr,
                                    LOCALE_USER_DEFAULT, &excepInfo),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excepInfo.scode, E_ABORT);
    EXPECT_EQ(platform::com::bstrView(excepInfo.bstrSource), u"Scale");
    EXPECT_EQ(platform::com::bstrView(excepInfo.bstrDescription), u"The scale is not ready");
    EXPECT_EQ(platform::com::bstrView(excepInfo.bstrHelpFile), u"scale.hlp");
    EXPECT_EQ(excepInfo.dwHelpContext, 17u);
    // The three strings now belong to the caller and have to be freed here.
    platform::com::clearExcepInfo(&excepInfo);

    // Moved, not copied: the thread has no error left to report twice.
    ComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, left.put()), S_FALSE);
}

TEST_F(DispatchTest, WithoutExcepInfoTheErrorStaysOnTheThread)
{
    const VARIANT code = ComVariant(E_ABORT).get();
    EXPECT_EQ(call(idFail, DISPATCH_METHOD, std::span(&code, 1)), E_ABORT);
    ComPtr<IErrorInfo> left;
    // Stops the test on failure, since left is used below. GetErrorInfo hands over the error
    // object and clears it from the thread.
    ASSERT_EQ(GetErrorInfo(0, left.put()), S_OK);
    ComBstr description;
    left->GetDescription(description.receive());
    EXPECT_EQ(description.view(), u"The scale is not ready");
}

TEST_F(DispatchTest, AnOldErrorIsNotBlamedOnAMemberThatLeftNone)
{
    // Puts a stale error on the thread. Refuse sets none of its own, so only its code may show up,
    // with no source or description from the earlier failure.
    platform::com::reportError(E_FAIL, IID_NULL, u"Earlier", u"an earlier failure");
    EXCEPINFO excepInfo{};
    ASSERT_EQ(
        platform::com::invoke(scale.get(), idRefuse, DISPATCH_METHOD, {}, nullptr, LOCALE_USER_DEFAULT, &excepInfo),
        DISP_E_EXCEPTION);
    EXPECT_EQ(excepInfo.scode, E_ACCESSDENIED);
    EXPECT_EQ(excepInfo.bstrSource, nullptr);
    EXPECT_EQ(excepInfo.bstrDescription, nullptr);
    platform::com::clearExcepInfo(&excepInfo);
}

TEST_F(DispatchTest, AThrowingMemberBecomesAnErrorCode)
{
    // An exception must not leave a COM method. std::bad_alloc becomes E_OUTOFMEMORY and the
    // runtime_error E_UNEXPECTED, which is the return value without EXCEPINFO and the scode with
    // it.
    const struct {
        bool outOfMemory;
        HRESULT expected;
    } cases[] = {{true, E_OUTOFMEMORY}, {false, E_UNEXPECTED}};
    for (const auto& c : cases) {
        const VARIANT flag = ComVariant(c.outOfMemory).get();
        EXPECT_EQ(call(idExplode, DISPATCH_METHOD, std::span(&flag, 1)), c.expected);
        EXCEPINFO excepInfo{};
        EXPECT_EQ(platform::com::invoke(scale.get(), idExplode, DISPATCH_METHOD, std::span(&flag, 1), nullptr,
                                        LOCALE_USER_DEFAULT, &excepInfo),
                  DISP_E_EXCEPTION);
        EXPECT_EQ(excepInfo.scode, c.expected);
        platform::com::clearExcepInfo(&excepInfo);
    }
}

TEST_F(DispatchTest, QueryInterfaceForIDispatchGivesTheDualInterface)
{
    ComPtr<IDispatch> dispatch = scale.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    // IDispatch is a base of ITestScale, so both must be the same address in the same object, not
    // a separate dispatch object.
    EXPECT_EQ(static_cast<IDispatch*>(scale.get()), dispatch.get());
    // COM's identity rule: asking for IUnknown gives the same pointer whichever interface was
    // asked.
    EXPECT_EQ(dispatch.as<IUnknown>(IID_IUnknown).get(), scale.as<IUnknown>(IID_IUnknown).get());
    EXPECT_EQ(dispatch.as<ITestScale>(ITestScale::iid).get(), scale.get());
    EXPECT_TRUE(scale.as<ISupportErrorInfo>(IID_ISupportErrorInfo));
    // The pointers that as() returned in the checks above were temporaries and have released their
    // references by now.
    EXPECT_EQ(countOf(scale.get()), 2u);  // ours and dispatch's
}

TEST_F(DispatchTest, StringResultsAreHandedOverOrFreed)
{
    ComVariant name(u"Bridge 3");
    ASSERT_EQ(call(idName, DISPATCH_PROPERTYPUT, std::span(&name.get(), 1)), S_OK);
    // Without a result VARIANT the string the member made is freed (the sanitizer build sees a leak).
    EXPECT_EQ(call(idName, DISPATCH_PROPERTYGET, {}), S_OK);
    ComVariant echoed;
    ASSERT_EQ(call(idEcho, DISPATCH_METHOD, std::span(&name.get(), 1), &echoed), S_OK);
    EXPECT_EQ(text(echoed.get()), u"Bridge 3");
    // Equal text at another address: VariantCopy made a second string, so each VARIANT can free
    // its own.
    EXPECT_NE(echoed.get().bstrVal, name.get().bstrVal);
    EXPECT_EQ(call(idEcho, DISPATCH_METHOD, std::span(&name.get(), 1)), S_OK);
}

TEST_F(DispatchTest, InterfaceResultsCarryExactlyOneReference)
{
    ComVariant child;
    ASSERT_EQ(call(idChild, DISPATCH_PROPERTYGET, {}, &child), S_OK);
    ASSERT_EQ(child.type(), VT_DISPATCH);  // ITestScale derives from IDispatch
    IDispatch* pointer = child.get().pdispVal;
    EXPECT_EQ(countOf(pointer), 2u);  // the parent's and the result's
    ComPtr<ITestScale> typed;
    ASSERT_EQ(pointer->QueryInterface(ITestScale::iid, typed.putVoid()), S_OK);
    EXPECT_EQ(static_cast<IDispatch*>(typed.get()), pointer);
    // Gives back the queried reference, so that only the parent's and the result's remain for the
    // next count.
    typed.reset();

    // No result VARIANT: the reference the member handed out is released again.
    EXPECT_EQ(call(idChild, DISPATCH_PROPERTYGET, {}), S_OK);
    EXPECT_EQ(countOf(pointer), 2u);
    // Releases the result's reference. The parent still keeps the child alive until TearDown.
    child.clear();
    // The fixture's object and one child: the second read of the property did not make another.
    EXPECT_EQ(scaleCounts.constructed, 2);
}

TEST_F(DispatchTest, InterfaceArgumentsAreQueriedForTheParameterInterface)
{
    ComPtr<ITestScale> other = make<ITestScale, Scale>();
    // Valid because the fixture created a Scale; the interface has no way to ask what was adopted.
    Scale* adopter = static_cast<Scale*>(scale.get());
    // A bare VARIANT that borrows the pointer: no AddRef here and no clearing later, so the counts
    // below show only what the call did.
    VARIANT asDispatch;
    asDispatch.vt = VT_DISPATCH;
    asDispatch.pdispVal = other.get();
    ASSERT_EQ(call(idAdopt, DISPATCH_METHOD, std::span(&asDispatch, 1)), S_OK);
    EXPECT_EQ(adopter->adopted(), other.get());
    EXPECT_EQ(countOf(other.get()), 2u);  // ours and the adopter's; the call's own reference is gone

    // A null object is a valid argument, not a type mismatch. It reaches Adopt, which lets go of
    // the earlier object, and the count falls from 2 to 1.
    VARIANT nothing;
    nothing.vt = VT_DISPATCH;
    nothing.pdispVal = nullptr;
    ASSERT_EQ(call(idAdopt, DISPATCH_METHOD, std::span(&nothing, 1)), S_OK);
    EXPECT_EQ(adopter->adopted(), nullptr);
    EXPECT_EQ(countOf(other.get()), 1u);

    // Only known as IUnknown here, so the call has to query for ITestScale before it can pass the
    // object on. The variable is read through the reference and must stay as it was.
    IUnknown* otherUnknown = other.get();
    const VARIANT byReference = byRef(VT_UNKNOWN, &otherUnknown);
    ASSERT_EQ(call(idAdopt, DISPATCH_METHOD, std::span(&byReference, 1)), S_OK);
    EXPECT_EQ(adopter->adopted(), other.get());
    EXPECT_EQ(countOf(other.get()), 2u);
    EXPECT_EQ(otherUnknown, other.get());
}

TEST_F(DispatchTest, InterfaceArgumentsOfTheWrongKindAreTypeMismatches)
{
    ComPtr<IUnknown> sink = make<IUnknown, Sink>();  // answers no ITestScale
    VARIANT wrongObject;
    wrongObject.vt = VT_UNKNOWN;
    wrongObject.punkVal = sink.get();
    const VARIANT number = ComVariant(3).get();
    // The first argument is an object without the wanted interface, the second no object at all;
    // both have to give the same error for argument 0.
    for (const VARIANT& argument : {wrongObject, number}) {
        UINT argErr = 77;
        EXPECT_EQ(call(idAdopt, DISPATCH_METHOD, std::span(&argument, 1), nullptr, &argErr), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(argErr, 0u);
    }
    // The failed query must leave no reference behind.
    EXPECT_EQ(countOf(sink.get()), 1u);
    EXPECT_EQ(scaleCounts.calls, 0);
}

TEST(DispatchSink, ADispatchOnlyInterfaceIsCalledThroughItsTable)
{
    ComPtr<DTestEvents> events;
    ASSERT_EQ(Sink::Create(nullptr, DTestEvents::iid, events.putVoid()), S_OK);
    ComPtr<IDispatch> dispatch = events.as<IDispatch>(IID_IDispatch);
    ASSERT_EQ(dispatch.get(), static_cast<IDispatch*>(events.get()));
    ComVariant weight(25000);
    ComVariant plate(u"B 1234 XY");
    // Both VARIANTs borrow from weight and plate, which therefore have to outlive the call.
    const VARIANT args[] = {weight.get(), plate.get()};
    ASSERT_EQ(platform::com::invoke(dispatch.get(), 1, DISPATCH_METHOD, args, nullptr), S_OK);
    // DTestEvents gives no access to the recorded values, so the test goes back to the class it
    // created above. Both vectors hold one entry, in the order weight and then plate, so the
    // arguments were not swapped.
    Sink* sink = static_cast<Sink*>(events.get());
    EXPECT_EQ(sink->weights, std::vector<LONG>{25000});
    EXPECT_EQ(sink->plates, std::vector<std::u16string>{u"B 1234 XY"});
}

}  // namespace
