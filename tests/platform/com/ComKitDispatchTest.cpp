// Tests of the kit's dispatch tables: a property stated once for its get and put, defaults for
// left-out trailing arguments, by-reference arguments before a result and in event-sink methods
// without one, and the check that refuses a table whose names and DISPIDs have drifted apart.
// A widget class stands in for the library classes, a dispatch-only sink for their event sinks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Utf.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::bstrView;
using platform::com::byReference;
using platform::com::ComBstr;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::DefaultValue;
using platform::com::DispatchImpl;
using platform::com::DispatchTable;
using platform::com::detail::DefaultFit;
using platform::com::detail::defaultFit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::countOf;

// What a default may fill is decided while compiling; a table line with one that does not fit
// fails to build with the matching message.
static_assert(defaultFit<short, VT_I2>(DefaultValue(7)) == DefaultFit::fits);
// A short ends at 32767, so 70000 is refused here while a LONG takes -70000 in the next line.
static_assert(defaultFit<short, VT_I2>(DefaultValue(70000)) == DefaultFit::outOfRange);
static_assert(defaultFit<LONG, VT_I4>(DefaultValue(-70000)) == DefaultFit::fits);
// For an integer parameter, a Boolean or text default is reported as outOfRange too, even if the
// text is a digit.
static_assert(defaultFit<LONG, VT_I4>(DefaultValue(true)) == DefaultFit::outOfRange);
static_assert(defaultFit<LONG, VT_I4>(DefaultValue(u"0")) == DefaultFit::outOfRange);
static_assert(defaultFit<VARIANT_BOOL, VT_BOOL>(DefaultValue(true)) == DefaultFit::fits);
static_assert(defaultFit<VARIANT_BOOL, VT_BOOL>(DefaultValue(VARIANT_TRUE)) == DefaultFit::fits);
// VARIANT_TRUE is -1, so the integer 1 is no valid Boolean and is refused instead of being passed
// on.
static_assert(defaultFit<VARIANT_BOOL, VT_BOOL>(DefaultValue(1)) == DefaultFit::notBoolean);
static_assert(defaultFit<BSTR, VT_BSTR>(DefaultValue(u"")) == DefaultFit::fits);
static_assert(defaultFit<BSTR, VT_BSTR>(DefaultValue(0)) == DefaultFit::notText);
// An empty text default has to be written as u""; a null pointer does not count as text.
static_assert(defaultFit<BSTR, VT_BSTR>(DefaultValue(nullptr)) == DefaultFit::notText);
static_assert(defaultFit<IDispatch*, VT_UNKNOWN>(DefaultValue(nullptr)) == DefaultFit::fits);
// The one default shown to fit an object parameter is nullptr, and a literal 0 is not taken for
// it.
static_assert(defaultFit<IDispatch*, VT_UNKNOWN>(DefaultValue(0)) == DefaultFit::notNull);
// Floating-point and date parameters take no default, not even 0.
static_assert(defaultFit<double, VT_R8>(DefaultValue(0)) == DefaultFit::unsupportedType);
static_assert(defaultFit<DATE, VT_DATE>(DefaultValue(0)) == DefaultFit::unsupportedType);

// Each member has a shape that the dispatch layer handles in its own way: plain value, read-only
// value, Boolean, object, indexed property, VARIANT, and methods with defaults or by-reference
// arguments. Where a member has a result, it is the last pointer parameter.
struct IKitWidget : IDispatch {
    static constexpr IID iid = platform::com::guid("{6B1F3C20-4D7A-4E85-9A21-3C5D7E9F1A01}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_Owner(IKitWidget** owner) = 0;
    virtual HRESULT put_Owner(IKitWidget* owner) = 0;
    virtual HRESULT get_Item(LONG index, BSTR* text) = 0;
    virtual HRESULT put_Item(LONG index, BSTR text) = 0;
    virtual HRESULT get_Tag(VARIANT* tag) = 0;
    virtual HRESULT put_Tag(const VARIANT& tag) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IKitWidget** clone) = 0;
    // Reserved is an in-out argument although it is a pointer in front of the result. It is null
    // when the caller leaves it out.
    virtual HRESULT GetStatement(VARIANT GroupPath, VARIANT* Reserved, BSTR* Statement) = 0;
    virtual HRESULT Find(BSTR text, LONG start, BSTR separator, short limit, IKitWidget* scope, LONG* found) = 0;
    // Has no result. Both pointers are arguments that the caller must supply, which the table has
    // to state with noResult.
    virtual HRESULT Normalize(BSTR* text, VARIANT_BOOL* changed) = 0;

protected:
    // Protected and not virtual, so code holding an interface pointer cannot delete the object and
    // has to release it.
    ~IKitWidget() = default;
};

constexpr DISPID idName = 1;
constexpr DISPID idCount = 2;
constexpr DISPID idVisible = 3;
constexpr DISPID idOwner = 4;
constexpr DISPID idItem = 5;
constexpr DISPID idFind = 6;
constexpr DISPID idNormalize = 7;
constexpr DISPID idTag = 8;
constexpr DISPID idGetStatement = 21;
constexpr DISPID idClone = 1001;

constexpr LONG widgetCount = 12;

// Counts the widgets of a whole test, clones and owners included. The ComKitDispatch fixture
// resets it before a test and compares both counts afterwards, which turns a lost reference into a
// failure.
testsupport::LifeCounts widgetLife;

// What the last call of Find received.
struct FindCall {
    std::u16string text;
    LONG start = -1;
    std::u16string separator;
    // These starting values differ from everything the tests expect, so a Find that never ran
    // shows up in the comparison.
    UINT separatorLength = 99;
    short limit = -1;
    // A null scope is an expected result, so the starting value is a non-null marker. It is
    // compared and must never be dereferenced.
    IKitWidget* scope = reinterpret_cast<IKitWidget*>(1);
};

// The tests call it through IDispatch and then cast back to Widget to read what the member
// received: lastDeep, reservedPassed and lastFind. The conversions are left to the dispatch layer,
// so a wrong value in these fields points there.
class Widget final : public ComObject<Widget, DispatchImpl<Widget, IKitWidget>> {
public:
    // The table is built on the first call and then shared by all widgets. It holds member
    // pointers and no object state, so one instance is enough.
    static const DispatchTable<Widget>& dispatchTable()
    {
        using namespace platform::com;
        // The trailing markers state what the C++ signature cannot. VARIANT_BOOL is a typedef of
        // short, so boolValue and boolAt<1> name the Boolean positions. The four values in
        // defaults belong to Find's last four inputs and leave its text required. optionalArgs<2>
        // lets both inputs of GetStatement be left out. noResult keeps Normalize's last pointer as
        // an argument instead of turning it into the return value.
        static const DispatchTable<Widget> table{
            property(u"Name", idName, &Widget::get_Name, &Widget::put_Name),
            property(u"Count", idCount, &Widget::get_Count),
            property(u"Visible", idVisible, &Widget::get_Visible, &Widget::put_Visible, boolValue),
            property(u"Owner", idOwner, &Widget::get_Owner, &Widget::put_Owner),
            property(u"Item", idItem, &Widget::get_Item, &Widget::put_Item),
            property(u"Tag", idTag, &Widget::get_Tag, &Widget::put_Tag),
            method(u"Clone", idClone, &Widget::Clone, deepDefault),
            method(u"GetStatement", idGetStatement, &Widget::GetStatement, optionalArgs<2>),
            method(u"Find", idFind, &Widget::Find, defaults<0, u",", 5, nullptr>),
            method(u"Normalize", idNormalize, &Widget::Normalize, noResult, boolAt<1>),
        };
        return table;
    }

    Widget() { ++widgetLife.constructed; }

    // The caller gets a string of its own to free, so the widget's name stays valid afterwards.
    HRESULT get_Name(BSTR* name) override
    {
        *name = name_.copy();
        return S_OK;
    }
    HRESULT put_Name(BSTR name) override
    {
        // The argument belongs to the caller and may be freed after the call, so the text is
        // copied.
        name_ = ComBstr(bstrView(name));
        return S_OK;
    }
    HRESULT get_Count(LONG* count) override
    {
        *count = widgetCount;
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL* visible) override
    {
        *visible = visible_;
        return S_OK;
    }
    HRESULT put_Visible(VARIANT_BOOL visible) override
    {
        // Stored as it arrives. When a test puts the text "True" and reads back VARIANT_TRUE, the
        // conversion must have happened before this call.
        visible_ = visible;
        return S_OK;
    }
    // The caller receives a counted reference that it has to release; with no owner set the result
    // is a null pointer.
    HRESULT get_Owner(IKitWidget** owner) override { return owner_.copyTo(owner); }
    HRESULT put_Owner(IKitWidget* owner) override
    {
        // Takes a reference of its own and drops the one on the previous owner. Putting null
        // therefore just releases the old owner.
        owner_ = ComPtr<IKitWidget>(owner);
        return S_OK;
    }
    HRESULT get_Item(LONG index, BSTR* text) override
    {
        // The index is signed, so both ends are checked before the cast to size_t. With three
        // items 0 to 2 are valid, and 3 returns E_INVALIDARG with the output untouched.
        if (index < 0 || index >= static_cast<LONG>(items_.size())) {
            return E_INVALIDARG;
        }
        *text = SysAllocString(items_[static_cast<std::size_t>(index)].c_str());
        return S_OK;
    }
    HRESULT put_Item(LONG index, BSTR text) override
    {
        // A put replaces an existing item and never grows the list, so the same range applies as
        // in get_Item.
        if (index < 0 || index >= static_cast<LONG>(items_.size())) {
            return E_INVALIDARG;
        }
        items_[static_cast<std::size_t>(index)] = bstrView(text);
        return S_OK;
    }
    // VariantCopy clears its destination first, so tag must point at an initialised VARIANT. A
    // string is duplicated, which gives the caller a copy with a lifetime of its own.
    HRESULT get_Tag(VARIANT* tag) override { return VariantCopy(tag, &tag_.get()); }
    HRESULT put_Tag(const VARIANT& tag) override { return tag_.copyFrom(tag); }
    // Creates a new widget and copies the name into it. Visibility, owner, tag and items keep
    // their initial values, and the flag is merely recorded, since the tests look at how it
    // arrives and not at how deep the copy goes.
    HRESULT Clone(VARIANT_BOOL DeepClone, IKitWidget** clone) override
    {
        // Recorded on the widget being cloned, not on the clone.
        lastDeep = DeepClone;
        ComPtr<IKitWidget> copy;
        if (HRESULT hr = Widget::Create(nullptr, IKitWidget::iid, copy.putVoid()); FAILED(hr)) {
            return hr;
        }
        // The downcast holds because Widget::Create has just made the object. The name is copied
        // from the view, so each widget owns its own string.
        static_cast<Widget*>(copy.get())->name_ = ComBstr(name_.view());
        return copy.copyTo(clone);
    }
    // A left-out GroupPath arrives as VT_ERROR with DISP_E_PARAMNOTFOUND, while a left-out
    // Reserved arrives as a null pointer. The two therefore need different tests.
    HRESULT GetStatement(VARIANT GroupPath, VARIANT* Reserved, BSTR* Statement) override
    {
        // Set before anything can fail, so even a refused call leaves a trace whenever a reference
        // got this far. The mismatch test relies on it staying false.
        reservedPassed = Reserved != nullptr;
        std::u16string text = u"SELECT * FROM Weighings";
        if (GroupPath.vt == VT_BSTR) {
            text += u" GROUP BY ";
            text += bstrView(GroupPath.bstrVal);
        } else if (GroupPath.vt != VT_ERROR || GroupPath.scode != DISP_E_PARAMNOTFOUND) {
            // Reached for every other type, an empty VARIANT included, and before Reserved or
            // Statement is written.
            return E_INVALIDARG;
        }
        if (Reserved != nullptr) {
            // In-out: what the caller's variable held is freed before the second text goes in.
            VariantClear(Reserved);
            Reserved->vt = VT_BSTR;
            Reserved->bstrVal = SysAllocString(u"second");
        }
        *Statement = SysAllocString(text.c_str());
        return S_OK;
    }
    // The strings are copied because the BSTRs are only lent for the call. The separator's length
    // is taken with SysStringLen, which reads the length prefix, so a default passed as a bare
    // literal would not give the right number. The scope is kept as an uncounted pointer for
    // comparison.
    HRESULT Find(BSTR text, LONG start, BSTR separator, short limit, IKitWidget* scope, LONG* found) override
    {
        lastFind = FindCall{std::u16string(bstrView(text)), start, std::u16string(bstrView(separator)),
                            SysStringLen(separator),        limit, scope};
        *found = 42;
        return S_OK;
    }
    // Replaces the caller's string by an upper-case copy and reports whether anything differed.
    // Only a to z are changed; digits, spaces and other letters stay. A null string counts as
    // empty and comes back as an allocated empty one.
    HRESULT Normalize(BSTR* text, VARIANT_BOOL* changed) override
    {
        // Works on a copy, so the old text is still there for the comparison that sets changed.
        std::u16string upper(bstrView(*text));
        for (char16_t& c : upper) {
            if (c >= u'a' && c <= u'z') {
                // For 'b' the offset from 'a' is 1, which added to 'A' gives 'B'. The sum is an
                // int, hence the cast back.
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
        }
        *changed = upper != bstrView(*text) ? VARIANT_TRUE : VARIANT_FALSE;
        // Freed only after the comparison above, which still reads it. The variable then takes the
        // new string, and the caller frees that one.
        SysFreeString(*text);
        *text = SysAllocString(upper.c_str());
        return S_OK;
    }

    VARIANT_BOOL lastDeep = 1;  // neither VARIANT_TRUE nor VARIANT_FALSE until Clone runs
    bool reservedPassed = false;
    FindCall lastFind;

private:
    // Private, so a widget cannot live on the stack or be deleted from outside; it ends when its
    // last reference is released.
    ~Widget() override { ++widgetLife.destroyed; }

    ComBstr name_;
    VARIANT_BOOL visible_ = VARIANT_FALSE;
    // A counted reference, so two widgets that own each other would never be destroyed. The tests
    // avoid such a cycle by using a separate owner.
    ComPtr<IKitWidget> owner_;
    ComVariant tag_;
    // Each widget has its own list, so a put in one test cannot change what another test reads.
    std::vector<std::u16string> items_{u"zero", u"one", u"two"};
};

// An event sink: a dispatch-only interface whose vetoing method hands back a code and an error
// object through by-reference arguments.
struct DKitEvents : IDispatch {
    static constexpr IID iid = platform::com::guid("{6B1F3C20-4D7A-4E85-9A21-3C5D7E9F1A02}");

protected:
    ~DKitEvents() = default;
};

constexpr DISPID idOnAdding = 6;

// DKitEvents declares no methods beyond IDispatch, so a caller holding that interface reaches
// OnAdding by DISPID, through the table alone. The public fields let a test switch the veto and
// see what arrived.
class KitSink final : public ComObject<KitSink, DispatchImpl<KitSink, DKitEvents>> {
public:
    static const DispatchTable<KitSink>& dispatchTable()
    {
        using namespace platform::com;
        // Without noResult the trailing VARIANT pointer would be taken for the method's result
        // instead of a fourth argument.
        static const DispatchTable<KitSink> table{
            method(u"OnAdding", idOnAdding, &KitSink::OnAdding, noResult),
        };
        return table;
    }

    // Returns S_OK with or without a veto: the refusal travels in the two by-reference arguments
    // and not in the HRESULT. Without a veto neither argument is written.
    HRESULT OnAdding(LONG kind, IDispatch* element, LONG* ErrorCode, VARIANT* ErrorInfo)
    {
        ++calls;
        kinds.push_back(kind);
        // Stored without a reference, so the count on the element shows only what the dispatch
        // call itself did. Good for comparing addresses, not for calls after the event.
        lastElement = element;
        if (veto) {
            *ErrorCode = E_ACCESSDENIED;
            ComPtr<ICreateErrorInfo> error;
            CreateErrorInfo(error.put());
            error->SetDescription(const_cast<LPOLESTR>(u"Not while weighing"));
            // Releases whatever the caller's variable held before it is overwritten, so the caller
            // must pass an initialised VARIANT.
            VariantClear(ErrorInfo);
            ErrorInfo->vt = VT_UNKNOWN;
            // detach() gives the reference to the VARIANT. The local pointers then release nothing
            // that the caller still needs, and the caller's VariantClear drops it.
            ErrorInfo->punkVal = error.as<IUnknown>(IID_IUnknown).detach();
        }
        return S_OK;
    }

    bool veto = true;
    int calls = 0;
    std::vector<LONG> kinds;
    IDispatch* lastElement = nullptr;

private:
    ~KitSink() override = default;
};

// Creates a T and returns it as interface I. An ASSERT cannot be used in a function that returns a
// value, so a failed Create is recorded with EXPECT and the function still returns its pointer.
template <typename I, typename T>
ComPtr<I> make()
{
    ComPtr<I> result;
    EXPECT_EQ(T::Create(nullptr, platform::com::iidOf<I>(), result.putVoid()), S_OK);
    return result;
}

// The Automation convention for an argument that was left out. Unlike a shorter argument list, it
// can stand in the middle and keep the later arguments in their places.
VARIANT missing()
{
    VARIANT v{};
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Borrows the pointer without adding a reference, so the result must not go to VariantClear, which
// would release a reference nobody took. A null pointer gives a VT_DISPATCH that holds no object.
VARIANT object(IDispatch* pointer)
{
    VARIANT v{};
    v.vt = VT_DISPATCH;
    v.pdispVal = pointer;
    return v;
}

// Another type yields a marker text instead of an error, so a failing comparison prints something
// readable and bstrVal is never read from a VARIANT that has none.
std::u16string text(const VARIANT& v)
{
    return v.vt == VT_BSTR ? std::u16string(bstrView(v.bstrVal)) : u"<not a string>";
}

class ComKitDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before the first widget is made, since the constructor adds to the count.
        widgetLife = {};
        widget = make<IKitWidget, Widget>();
    }
    void TearDown() override
    {
        // The fixture's widget has to go before the counts are compared. Objects local to the test
        // body are already gone by now, so a difference means that a reference was left behind.
        widget.reset();
        EXPECT_EQ(widgetLife.destroyed, widgetLife.constructed);
    }

    // Arguments are given in declaration order, first parameter first. DISPPARAMS holds them the
    // other way round, and argErr follows that order: 0 is the last argument, and with two
    // arguments 1 is the first.
    HRESULT call(DISPID id, WORD flags, std::span<const VARIANT> args, ComVariant* result = nullptr,
                 UINT* argErr = nullptr)
    {
        return platform::com::invoke(widget.get(), id, flags, args, result != nullptr ? result->receive() : nullptr,
                                     LOCALE_USER_DEFAULT, nullptr, argErr);
    }
    DISPID idOf(const char16_t* name)
    {
        // GetIDsOfNames takes an array of non-const strings, so the literal needs the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        EXPECT_EQ(widget->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK)
            << platform::com::utf16ToUtf8(name);
        return id;
    }
    // Valid because SetUp creates the object as a Widget. The reference lasts as long as the
    // fixture's pointer.
    Widget& widgetObject() { return *static_cast<Widget*>(widget.get()); }

    // Released in TearDown rather than by the fixture's destructor, which would run after the life
    // counts are compared.
    ComPtr<IKitWidget> widget;
};

TEST_F(ComKitDispatch, TheWidgetAndSinkTablesAreSound)
{
    // Five properties with two entries each, one with a single entry and four methods make the 15
    // entries expected below.
    EXPECT_THAT(Widget::dispatchTable().problems(), IsEmpty());
    EXPECT_THAT(KitSink::dispatchTable().problems(), IsEmpty());
    // property() yields both accessors: six properties, one read-only, and four methods.
    EXPECT_EQ(Widget::dispatchTable().entries().size(), 15u);
}

TEST_F(ComKitDispatch, APropertyLineGivesItsGetAndPutOneDispId)
{
    EXPECT_EQ(idOf(u"name"), idName);
    EXPECT_EQ(idOf(u"VISIBLE"), idVisible);
    ComVariant name(u"Bridge 1");
    // The put looks its DISPID up as "Name" and the get below as "nAmE". Both reach the same
    // property, and only the flag chooses the accessor.
    ASSERT_EQ(call(idOf(u"Name"), DISPATCH_PROPERTYPUT, std::span(&name.get(), 1)), S_OK);
    ComVariant result;
    ASSERT_EQ(call(idOf(u"nAmE"), DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(text(result.get()), u"Bridge 1");

    // boolValue makes the value VT_BOOL in both accessors, so text reads as a Boolean.
    ComVariant yes(u"True");
    ASSERT_EQ(call(idVisible, DISPATCH_PROPERTYPUT, std::span(&yes.get(), 1)), S_OK);
    ASSERT_EQ(call(idVisible, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.type(), VT_BOOL);
    EXPECT_EQ(result.get().boolVal, VARIANT_TRUE);

    // An indexed property: the index comes first in both accessors.
    ComVariant two(u"TWO");
    // get() of a temporary gives a plain copy of the VARIANT that outlives its holder. That works
    // for a number, which owns nothing. Text has to stay in a named ComVariant such as two, or the
    // copied pointer would refer to a freed string.
    const VARIANT put[] = {ComVariant(2).get(), two.get()};
    ASSERT_EQ(call(idItem, DISPATCH_PROPERTYPUT, put), S_OK);
    const VARIANT index = ComVariant(2).get();
    ASSERT_EQ(call(idItem, DISPATCH_PROPERTYGET, std::span(&index, 1), &result), S_OK);
    EXPECT_EQ(text(result.get()), u"TWO");
    // One past the last item. The E_INVALIDARG from get_Item comes back unchanged as the result of
    // the call.
    const VARIANT outOfRange = ComVariant(3).get();
    EXPECT_EQ(call(idItem, DISPATCH_PROPERTYGET, std::span(&outOfRange, 1), &result), E_INVALIDARG);

    // A VARIANT value goes in and comes back as it was, whatever its type.
    const ComVariant tagText(u"tag");
    ASSERT_EQ(call(idTag, DISPATCH_PROPERTYPUT, std::span(&tagText.get(), 1)), S_OK);
    ASSERT_EQ(call(idTag, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(text(result.get()), u"tag");
    EXPECT_NE(result.get().bstrVal, tagText.get().bstrVal);  // a copy of its own
    // A number put over a string: the stored type has to change along with the value.
    const ComVariant tagNumber(2.5);
    ASSERT_EQ(call(idTag, DISPATCH_PROPERTYPUT, std::span(&tagNumber.get(), 1)), S_OK);
    ASSERT_EQ(call(idTag, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.type(), VT_R8);
    EXPECT_EQ(result.get().dblVal, 2.5);
}

TEST_F(ComKitDispatch, AReadOnlyPropertyRefusesAPut)
{
    ComVariant result;
    ASSERT_EQ(call(idOf(u"count"), DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.type(), VT_I4);
    EXPECT_EQ(result.get().lVal, widgetCount);
    // A number would suit the LONG property, so the refusal comes from the missing put accessor
    // and not from the argument's type.
    const VARIANT value = ComVariant(3).get();
    for (WORD flags : {DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF}) {
        EXPECT_EQ(call(idCount, flags, std::span(&value, 1)), DISP_E_MEMBERNOTFOUND);
    }
}

TEST_F(ComKitDispatch, AnObjectPropertyIsPutByReferenceOrByAPlainPut)
{
    ComPtr<IKitWidget> owner = make<IKitWidget, Widget>();
    // Adds no reference, so the owner's count is 1 before each put and 2 while the widget holds
    // it.
    const VARIANT ownerArgument = object(owner.get());
    const struct {
        const char* what;
        WORD flags;
    } cases[] = {{"Set (put by reference)", DISPATCH_PROPERTYPUTREF},
                 {"plain put of an object", DISPATCH_PROPERTYPUT},
                 {"both flags, as some scripting clients send", DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(call(idOwner, c.flags, std::span(&ownerArgument, 1)), S_OK);
        EXPECT_EQ(countOf(owner.get()), 2u);  // ours and the widget's
        ComVariant result;
        ASSERT_EQ(call(idOwner, DISPATCH_PROPERTYGET, {}, &result), S_OK);
        ASSERT_EQ(result.type(), VT_DISPATCH);
        EXPECT_EQ(result.get().pdispVal, static_cast<IDispatch*>(owner.get()));
        // Drops the reference that the get returned. Otherwise the count after the null put would
        // be 2 and not 1.
        result.clear();

        // An object argument without an object clears the property, and the widget lets go of its
        // owner.
        const VARIANT nothing = object(nullptr);
        ASSERT_EQ(call(idOwner, c.flags, std::span(&nothing, 1)), S_OK);
        EXPECT_EQ(countOf(owner.get()), 1u);
    }

    // Not an object: a type mismatch on the only argument, and the owner is left as it was.
    ASSERT_EQ(call(idOwner, DISPATCH_PROPERTYPUTREF, std::span(&ownerArgument, 1)), S_OK);
    const VARIANT number = ComVariant(5).get();
    // Starts at a value the call would not report, so the 0 checked below must have been written
    // by it.
    UINT argErr = 77;
    EXPECT_EQ(call(idOwner, DISPATCH_PROPERTYPUT, std::span(&number, 1), nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(countOf(owner.get()), 2u);

    // A value property is not put by reference.
    ComVariant name(u"x");
    EXPECT_EQ(call(idName, DISPATCH_PROPERTYPUTREF, std::span(&name.get(), 1)), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ComKitDispatch, TheDeepFlagDefaultsToTrue)
{
    // The rows with no argument and with a missing marker both have to end in the table's default.
    // The number 0 is coerced and becomes VARIANT_FALSE.
    const struct {
        const char* what;
        std::vector<VARIANT> args;
        VARIANT_BOOL deep;
    } cases[] = {
        {"left out", {}, VARIANT_TRUE},
        {"passed as missing", {missing()}, VARIANT_TRUE},
        {"False", {ComVariant(false).get()}, VARIANT_FALSE},
        {"True", {ComVariant(true).get()}, VARIANT_TRUE},
        {"a number, coerced", {ComVariant(0).get()}, VARIANT_FALSE},
    };
    ComVariant name(u"original");
    ASSERT_EQ(call(idName, DISPATCH_PROPERTYPUT, std::span(&name.get(), 1)), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComVariant clone;
        ASSERT_EQ(call(idOf(u"clone"), DISPATCH_METHOD, c.args, &clone), S_OK);
        // Shows the flag exactly as the member received it. VARIANT_TRUE is -1, so a plain 1 would
        // fail here.
        EXPECT_EQ(widgetObject().lastDeep, c.deep);
        ASSERT_EQ(clone.type(), VT_DISPATCH);
        ComVariant cloneName;
        // Goes through invoke directly because call() always addresses the fixture's widget, and
        // here the clone has to answer.
        ASSERT_EQ(platform::com::invoke(clone.get().pdispVal, idName, DISPATCH_PROPERTYGET, {}, cloneName.receive()),
                  S_OK);
        EXPECT_EQ(text(cloneName.get()), u"original");
    }
    // The method takes one argument. The clone pointer is its result and does not count, so a
    // second argument is one too many.
    const VARIANT two[] = {ComVariant(true).get(), ComVariant(true).get()};
    EXPECT_EQ(call(idClone, DISPATCH_METHOD, two), DISP_E_BADPARAMCOUNT);
}

TEST_F(ComKitDispatch, DefaultsFillTheTrailingArgumentsLeftOut)
{
    ComPtr<IKitWidget> scope = make<IKitWidget, Widget>();
    // The case rows hold plain VARIANT copies that share these strings, so the three holders must
    // live until the loop is done.
    ComVariant needle(u"needle");
    ComVariant semicolon(u";");
    ComVariant empty(u"");
    // In the third row start is marked missing and becomes 0, while the ";" after it is still used
    // and limit falls back to 5. In the fourth row the empty separator was passed on purpose, so
    // it stays empty and is not replaced by the default comma.
    const struct {
        const char* what;
        std::vector<VARIANT> args;
        LONG start;
        std::u16string separator;
        short limit;
        IKitWidget* scope;
    } cases[] = {
        {"all four defaults", {needle.get()}, 0, u",", 5, nullptr},
        {"three defaults", {needle.get(), ComVariant(3).get()}, 3, u",", 5, nullptr},
        {"one passed as missing in the middle", {needle.get(), missing(), semicolon.get()}, 0, u";", 5, nullptr},
        {"none",
         {needle.get(), ComVariant(1).get(), empty.get(), ComVariant(2).get(), object(scope.get())},
         1,
         u"",
         2,
         scope.get()},
        {"an object passed as missing",
         {needle.get(), ComVariant(1).get(), empty.get(), ComVariant(2).get(), missing()},
         1,
         u"",
         2,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComVariant found;
        ASSERT_EQ(call(idFind, DISPATCH_METHOD, c.args, &found), S_OK);
        EXPECT_EQ(found.get().lVal, 42);
        // Refers to the record of the one widget that all rows share, so each successful call
        // overwrites what the row before left.
        const FindCall& seen = widgetObject().lastFind;
        EXPECT_EQ(seen.text, u"needle");
        EXPECT_EQ(seen.start, c.start);
        EXPECT_EQ(seen.separator, c.separator);
        EXPECT_EQ(seen.separatorLength, c.separator.size());  // a real BSTR, also for the default
        EXPECT_EQ(seen.limit, c.limit);
        EXPECT_EQ(seen.scope, c.scope);
    }
    EXPECT_EQ(call(idFind, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);  // the text has no default
}

TEST_F(ComKitDispatch, AnOptionalByReferenceArgumentBeforeTheResultIsWrittenOrNull)
{
    ComVariant plates(u"Plates");
    // One variable serves all rows. byReference stores its address, so it has to outlive the
    // calls, and what a call writes is visible here.
    VARIANT reserved;
    VariantInit(&reserved);
    // Arguments are matched by position, so the last row needs an explicit missing marker for the
    // group path before it can pass the reference. reservedPassed says whether the member saw a
    // pointer at all.
    const struct {
        const char* what;
        std::vector<VARIANT> args;
        bool reservedPassed;
        std::u16string statement;
    } cases[] = {
        {"nothing", {}, false, u"SELECT * FROM Weighings"},
        {"a group path", {plates.get()}, false, u"SELECT * FROM Weighings GROUP BY Plates"},
        {"reserved passed as missing", {plates.get(), missing()}, false, u"SELECT * FROM Weighings GROUP BY Plates"},
        {"both", {plates.get(), byReference(&reserved)}, true, u"SELECT * FROM Weighings GROUP BY Plates"},
        {"the group path missing, reserved passed",
         {missing(), byReference(&reserved)},
         true,
         u"SELECT * FROM Weighings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees what the previous row left, "old" or "second", before a new string is stored.
        VariantClear(&reserved);
        // A variable that already holds a string: the member frees it (the sanitizer build sees a leak).
        reserved.vt = VT_BSTR;
        reserved.bstrVal = SysAllocString(u"old");
        ComVariant statement;
        ASSERT_EQ(call(idOf(u"getstatement"), DISPATCH_METHOD, c.args, &statement), S_OK);
        EXPECT_EQ(text(statement.get()), c.statement);
        EXPECT_EQ(widgetObject().reservedPassed, c.reservedPassed);
        // When the argument is left out or marked missing, the variable must still hold "old".
        EXPECT_EQ(text(reserved), c.reservedPassed ? u"second" : u"old");
    }
    VariantClear(&reserved);
}

TEST_F(ComKitDispatch, ByReferenceArgumentsOfTheWrongTypeAreMismatches)
{
    LONG number = 0;
    // One variable is used with both VT_I2 and VT_BOOL. The C++ type of the two is the same, so
    // byReference is told the VARIANT type explicitly.
    short small = 0;
    BSTR textVariable = nullptr;
    VARIANT emptyVariable;
    VariantInit(&emptyVariable);
    ComVariant plates(u"Plates");
    // argErr counts from the last argument. In the row with a short in place of a BSTR the first
    // of two arguments is wrong, hence 1; in the other rows it is the last one, hence 0.
    const struct {
        const char* what;
        DISPID id;
        std::vector<VARIANT> args;
        UINT argErr;
    } cases[] = {
        {"a LONG where a VARIANT is referred to", idGetStatement, {plates.get(), byReference(&number)}, 0},
        {"a value where a reference is needed", idGetStatement, {plates.get(), ComVariant(1).get()}, 0},
        {"a null reference", idGetStatement, {plates.get(), byReference(VT_VARIANT, nullptr)}, 0},
        {"a short where a BSTR is referred to",
         idNormalize,
         {byReference(VT_I2, &small), byReference(VT_BOOL, &small)},
         1},
        {"a short where a VARIANT_BOOL is referred to",
         idNormalize,
         {byReference(&textVariable), byReference(VT_I2, &small)},
         0},
        {"a LONG where a VARIANT_BOOL is referred to",
         idNormalize,
         {byReference(&emptyVariable), byReference(&number)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UINT argErr = 77;
        ComVariant result;
        EXPECT_EQ(call(c.id, DISPATCH_METHOD, c.args, &result, &argErr), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(argErr, c.argErr);
        // The result was empty before the call and has to stay so, as no member ran that could
        // fill it.
        EXPECT_EQ(result.type(), VT_EMPTY);
        EXPECT_FALSE(widgetObject().reservedPassed);
    }
    // Normalize turns even a null string into an allocated empty one, so a null pointer here shows
    // that it was never called.
    EXPECT_EQ(textVariable, nullptr);
    // The variable was passed by reference, so whatever a call may have put into it is released
    // here.
    VariantClear(&emptyVariable);
}

TEST_F(ComKitDispatch, AByReferenceVariantIsMadeTheParameterTypeInPlace)
{
    // The empty variable arrives as a string without text, and the number 12 as "12". Neither
    // contains a letter to raise, so both report VARIANT_FALSE.
    const struct {
        const char* what;
        ComVariant before;
        std::u16string after;
        VARIANT_BOOL changed;
    } cases[] = {
        {"already a string", ComVariant(u"plate b 12"), u"PLATE B 12", VARIANT_TRUE},
        {"empty: a null string", ComVariant(), u"", VARIANT_FALSE},
        {"a number, coerced to text", ComVariant(12), u"12", VARIANT_FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT variable;
        VariantInit(&variable);
        // Normalize frees the string it is given, so it gets a copy and the row keeps its own.
        ASSERT_EQ(VariantCopy(&variable, &c.before.get()), S_OK);
        VARIANT changed;
        VariantInit(&changed);
        const VARIANT args[] = {byReference(&variable), byReference(&changed)};
        ASSERT_EQ(call(idNormalize, DISPATCH_METHOD, args), S_OK);
        ASSERT_EQ(variable.vt, VT_BSTR);
        EXPECT_EQ(bstrView(variable.bstrVal), c.after);
        // The variable started empty and takes the Boolean type that boolAt<1> gives this
        // parameter. It owns nothing, so it needs no clearing, unlike variable.
        ASSERT_EQ(changed.vt, VT_BOOL);
        EXPECT_EQ(changed.boolVal, c.changed);
        VariantClear(&variable);
    }
}

TEST_F(ComKitDispatch, ExactByReferenceArgumentsAreWrittenThrough)
{
    // Normalize frees this string and stores a new one in the same variable, so the SysFreeString
    // below releases the replacement.
    BSTR plate = SysAllocString(u"b 1234 xy");
    VARIANT_BOOL changed = VARIANT_FALSE;
    const VARIANT args[] = {byReference(&plate), byReference(VT_BOOL, &changed)};
    ASSERT_EQ(call(idNormalize, DISPATCH_METHOD, args), S_OK);
    EXPECT_EQ(bstrView(plate), u"B 1234 XY");
    EXPECT_EQ(changed, VARIANT_TRUE);
    SysFreeString(plate);
    // noResult: both pointers are arguments, so one alone is too few.
    EXPECT_EQ(call(idNormalize, DISPATCH_METHOD, std::span(args, 1)), DISP_E_BADPARAMCOUNT);
}

class ComKitDispatchSink : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use events
    // without checking it.
    void SetUp() override
    {
        ASSERT_EQ(KitSink::Create(nullptr, DKitEvents::iid, events.putVoid()), S_OK);
        element = make<IKitWidget, Widget>();
    }
    // Valid because SetUp creates the object as a KitSink.
    KitSink& sink() { return *static_cast<KitSink*>(events.get()); }

    ComPtr<DKitEvents> events;
    // The object the event is about. Its count is 1 outside a call, which lets a test see whether
    // the call kept a reference.
    ComPtr<IKitWidget> element;
};

TEST_F(ComKitDispatchSink, AVetoComesBackThroughTheByReferenceArguments)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"onadding")};
    DISPID id = 0;
    ASSERT_EQ(events->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    ASSERT_EQ(id, idOnAdding);

    LONG errorCode = 0;
    VARIANT errorInfo;
    VariantInit(&errorInfo);
    // The first two arguments go by value and the last two as addresses of the locals above, where
    // the sink's answer is read after the call.
    const VARIANT args[] = {ComVariant(6).get(), object(element.get()), byReference(&errorCode),
                            byReference(&errorInfo)};
    ASSERT_EQ(platform::com::invoke(events.get(), id, DISPATCH_METHOD, args, nullptr), S_OK);
    EXPECT_EQ(sink().kinds, std::vector<LONG>{6});
    EXPECT_EQ(sink().lastElement, static_cast<IDispatch*>(element.get()));
    EXPECT_EQ(errorCode, E_ACCESSDENIED);
    ASSERT_EQ(errorInfo.vt, VT_UNKNOWN);
    ComPtr<IErrorInfo> error;
    // The VARIANT carries a bare IUnknown, so asking it for IErrorInfo shows that a real error
    // object came through.
    ASSERT_EQ(errorInfo.punkVal->QueryInterface(IID_IErrorInfo, error.putVoid()), S_OK);
    ComBstr description;
    error->GetDescription(description.receive());
    EXPECT_EQ(description.view(), u"Not while weighing");
    EXPECT_EQ(countOf(element.get()), 1u);  // the call's own reference is gone
    VariantClear(&errorInfo);               // the caller owns what the sink left there
}

TEST_F(ComKitDispatchSink, LateBoundVariablesAreAcceptedForByReferenceArguments)
{
    // A script passes its variables as references to VARIANTs; an empty one takes the code.
    VARIANT errorCode;
    VariantInit(&errorCode);
    VARIANT errorInfo;
    VariantInit(&errorInfo);
    const VARIANT args[] = {ComVariant(1).get(), object(element.get()), byReference(&errorCode),
                            byReference(&errorInfo)};
    ASSERT_EQ(platform::com::invoke(events.get(), idOnAdding, DISPATCH_METHOD, args, nullptr), S_OK);
    // The empty variable has become a VT_I4 because the parameter is a LONG pointer.
    ASSERT_EQ(errorCode.vt, VT_I4);
    EXPECT_EQ(errorCode.lVal, E_ACCESSDENIED);
    EXPECT_EQ(errorInfo.vt, VT_UNKNOWN);
    // Releases the error object and sets the variable back to VT_EMPTY, which the last check of
    // this test relies on.
    VariantClear(&errorInfo);

    // Without a veto the sink leaves both as they came.
    sink().veto = false;
    // Only the value is reset. The variable is still a VT_I4 from the first call, so this time it
    // already has the parameter's type.
    errorCode.lVal = 0;
    ASSERT_EQ(platform::com::invoke(events.get(), idOnAdding, DISPATCH_METHOD, args, nullptr), S_OK);
    EXPECT_EQ(errorCode.lVal, 0);
    EXPECT_EQ(errorInfo.vt, VT_EMPTY);
}

TEST_F(ComKitDispatchSink, WrongByReferenceArgumentsNeverReachTheSink)
{
    LONG errorCode = 0;
    short wrongWidth = 0;
    VARIANT errorInfo;
    VariantInit(&errorInfo);
    ComVariant word(u"abc");
    // Shares the string that word owns, so it must not be cleared itself, and word has to stay
    // alive until the last check.
    VARIANT notANumber = word.get();
    const VARIANT kind = ComVariant(1).get();
    const VARIANT item = object(element.get());
    // Of four arguments the code is the third and the error info the last, which counted from the
    // end makes 1 and 0.
    const struct {
        const char* what;
        std::vector<VARIANT> args;
        UINT argErr;
    } cases[] = {
        {"the code by value", {kind, item, ComVariant(0).get(), byReference(&errorInfo)}, 1},
        {"the code as a short", {kind, item, byReference(VT_I2, &wrongWidth), byReference(&errorInfo)}, 1},
        {"the code in a variable holding text", {kind, item, byReference(&notANumber), byReference(&errorInfo)}, 1},
        {"the error info as a LONG", {kind, item, byReference(&errorCode), byReference(&errorCode)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UINT argErr = 77;
        EXPECT_EQ(platform::com::invoke(events.get(), idOnAdding, DISPATCH_METHOD, c.args, nullptr, LOCALE_USER_DEFAULT,
                                        nullptr, &argErr),
                  DISP_E_TYPEMISMATCH);
        EXPECT_EQ(argErr, c.argErr);
    }
    // Each row was refused before the sink was called, including those with only one bad argument
    // among four.
    EXPECT_EQ(sink().calls, 0);
    EXPECT_EQ(text(notANumber), u"abc");  // a failed coercion leaves the variable as it was
    // With noResult all four parameters are required, so leaving out the error info is a wrong
    // count and not a default.
    const VARIANT tooFew[] = {kind, item, byReference(&errorCode)};
    EXPECT_EQ(platform::com::invoke(events.get(), idOnAdding, DISPATCH_METHOD, tooFew, nullptr), DISP_E_BADPARAMCOUNT);
}

TEST(ComKitDispatchCheck, ASoundTableHasNoProblemsAndADriftedOneNamesThem)
{
    using namespace platform::com;
    // A null member pointer with the type of a LONG getter, so propertyGet can still deduce the
    // property's type from it.
    HRESULT (Widget::*none)(LONG*) = nullptr;
    // The rows hold functions, so each table is built inside the loop under its own trace.
    // unchecked() hands back a table whatever its state, which lets problems() be read as a list.
    const struct {
        const char* what;
        std::function<std::vector<std::string>()> problems;
        std::vector<std::string> expected;
    } cases[] = {
        {"sound: a property's get and put share a DISPID",
         [] {
             return DispatchTable<Widget>::unchecked(property(u"Name", 1, &Widget::get_Name, &Widget::put_Name),
                                                     property(u"Owner", 2, &Widget::get_Owner, &Widget::put_Owner),
                                                     propertyGet(u"Item", 3, &Widget::get_Item),
                                                     propertyPut(u"Item", 3, &Widget::put_Item),
                                                     method(u"Clone", 1001, &Widget::Clone, deepDefault))
                 .problems();
         },
         {}},
        {"a DISPID copied onto another property",
         [] {
             // Both entries are gets, so the shared DISPID is reported twice: once for the two
             // names and once for the two members of one kind.
             return DispatchTable<Widget>::unchecked(property(u"Name", 1, &Widget::get_Name, &Widget::put_Name),
                                                     property(u"Count", 1, &Widget::get_Count))
                 .problems();
         },
         {"DISPID 1 has two names: \"Name\" and \"Count\"",
          "DISPID 1 has two of one kind: property get \"Name\" and \"Count\""}},
        {"a name under two DISPIDs, in another case",
         [] {
             // Names are compared without case, and the message shows the spelling that was
             // entered first.
             return DispatchTable<Widget>::unchecked(property(u"Name", 1, &Widget::get_Name),
                                                     method(u"NAME", 2, &Widget::Clone))
                 .problems();
         },
         {"name \"Name\" has two DISPIDs: 1 and 2"}},
        {"an accessor declared twice",
         [] {
             // The table holds two gets and one put under one name. The put may share the DISPID
             // with a get, so only the second get is reported.
             return DispatchTable<Widget>::unchecked(propertyGet(u"Name", 1, &Widget::get_Name),
                                                     property(u"Name", 1, &Widget::get_Name, &Widget::put_Name))
                 .problems();
         },
         {"DISPID 1 has two of one kind: property get \"Name\" and \"Name\""}},
        {"no member and no name",
         [none] {
             // Two unrelated problems in one table: both are listed, in the order of the entries.
             return DispatchTable<Widget>::unchecked(propertyGet(u"Count", 2, none),
                                                     method(u"", 7, &Widget::Normalize, noResult))
                 .problems();
         },
         {"\"Count\" (DISPID 2) has no member to call", "DISPID 7 has an empty name"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole list, so an extra message or another order fails as well.
        EXPECT_EQ(c.problems(), c.expected);
    }
}

TEST(ComKitDispatchCheck, NamesAreFoundWithoutCaseAmongNamesThatShareAPrefix)
{
    using namespace platform::com;
    // The names are entered unsorted, in mixed case, and most begin with another one. The members
    // are never called here, so it does not matter that several names share one.
    const auto table = DispatchTable<Widget>::unchecked(
        propertyGet(u"Item", 1, &Widget::get_Item), propertyGet(u"items", 2, &Widget::get_Item),
        propertyGet(u"It", 3, &Widget::get_Item), method(u"ItemZ", 4, &Widget::Normalize, noResult),
        method(u"i", 5, &Widget::Normalize, noResult));
    // The unknown names lie close to real ones: "ite" falls between "It" and "Item", "itemss" is
    // one letter longer than "items", and "j" sorts after all of them. A lookup that compared only
    // a common prefix would accept some of these.
    const struct {
        std::u16string_view name;
        DISPID id;
    } cases[] = {{u"item", 1},
                 {u"ITEMS", 2},
                 {u"iT", 3},
                 {u"itemz", 4},
                 {u"I", 5},
                 {u"", DISPID_UNKNOWN},
                 {u"ite", DISPID_UNKNOWN},
                 {u"itemss", DISPID_UNKNOWN},
                 {u"j", DISPID_UNKNOWN}};
    for (const auto& c : cases) {
        EXPECT_EQ(table.idOf(c.name), c.id) << platform::com::utf16ToUtf8(c.name);
    }
}

// A table whose second property took the first one's DISPID.
[[maybe_unused]] void buildDriftedTable()
{
    using namespace platform::com;
    // Uses the ordinary constructor, which in a debug build checks the table and ends the process.
    // With unchecked() the same entries would only be listed as problems.
    const DispatchTable<Widget> table{property(u"Name", 1, &Widget::get_Name, &Widget::put_Name),
                                      property(u"Count", 1, &Widget::get_Count)};
    static_cast<void>(table);
}

TEST(ComKitDispatchCheckDeathTest, ADebugBuildRefusesADriftedTableWhenItIsBuilt)
{
#ifdef NDEBUG
    GTEST_SKIP() << "tables are checked when built only in debug builds";
#else
    // This style runs the test program anew for the child process instead of only forking, which
    // matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern may match any part of the error output, so the second problem of this table, the
    // two gets under DISPID 1, need not be written out.
    EXPECT_DEATH(buildDriftedTable(), "Widget is not sound:\n  DISPID 1 has two names: \"Name\" and \"Count\"");
#endif
}

}  // namespace
