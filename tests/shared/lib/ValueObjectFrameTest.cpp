// Tests of the value objects' frame: three small value classes (one nesting another and an
// outside object, one in the plain shape without marshaler or ISupportErrorInfo) built from their
// property tables, and what the frame gives them: defaults, deep and shallow Clone and CopyTo,
// Equals by each kind's rule and stopping at the first difference, IPQXObject, ClassName, the
// getters' null out-pointers and the dispatch table.
#include "shared/lib/valueobject.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "platform/com/PersistXml.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/xml_util.h"
#include "tests/platform/com/FailingAllocation.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/XmlTestSupport.h"

namespace {

using namespace sa_error::test;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::guid;
using testsupport::childNames;
using testsupport::newDocumentElement;
using testsupport::parsedElement;
using testsupport::variantOf;

// ---- An outside object: not a value object, it clones and compares itself. ----

struct ITestShape : IUnknown {
    static constexpr IID iid = guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F01}");
    // The frame calls this for a nested property when it copies deeply and hands its own deep flag
    // on, so any outside object used in an object property needs Clone and Equals of this form.
    virtual HRESULT Clone(VARIANT_BOOL deep, ITestShape** clone) = 0;
    virtual HRESULT Equals(ITestShape* other, VARIANT_BOOL* result) = 0;
    virtual LONG sides() = 0;

protected:
    // Protected and not virtual, so nobody can delete the object through an interface pointer and
    // it goes only by Release. A virtual destructor would add entries to the interface's method
    // table.
    ~ITestShape() = default;
};

// A stand-alone COM object whose whole state is its side count. What the frame asks of it is
// recorded in static members, because a test cannot reach the instance that the frame clones in
// the middle of a copy.
class Shape final : public platform::com::ComObject<Shape, ITestShape> {
public:
    explicit Shape(LONG sides) : sides_(sides) {}

    HRESULT Clone(VARIANT_BOOL deep, ITestShape** clone) override
    {
        // The flag is recorded and the call counted before the failure switch is looked at, so a
        // refused clone counts as well.
        lastDeep = deep;
        ++clones;
        // Leaves the out-pointer untouched, so a caller that wants null on failure has to set it
        // beforehand.
        if (failClone) {
            return E_ACCESSDENIED;
        }
        // The IID and the pointer type behind the cast must name the same interface, since the
        // compiler cannot check one against the other. The deep flag changes nothing here: the
        // side count is copied either way.
        return Create(nullptr, ITestShape::iid, reinterpret_cast<void**>(clone), sides_);
    }
    // Compares through sides() and not through the member, so any implementation of ITestShape
    // would do as the other object. Both pointers must be set, as neither is checked.
    HRESULT Equals(ITestShape* other, VARIANT_BOOL* result) override
    {
        *result = other->sides() == sides_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    LONG sides() override { return sides_; }

    // These three are shared by every Shape in the process and outlive a single test, which is why
    // the fixture resets them in SetUp.
    static inline int clones = 0;
    static inline VARIANT_BOOL lastDeep = 0;
    static inline bool failClone = false;

private:
    ~Shape() override = default;
    LONG sides_;
};

ComPtr<ITestShape> newShape(LONG sides)
{
    return testsupport::makeObject<Shape, ITestShape>(sides);
}

// ---- A small value class. ----

struct ITestInner : IDispatch {
    // Typed callers reach the class under this IID. The order of the methods below is the order of
    // the method table, independent of the DISPIDs in the property table.
    static constexpr IID iid = guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F02}");
    virtual HRESULT get_Count(LONG* value) = 0;
    virtual HRESULT put_Count(LONG value) = 0;
    virtual HRESULT get_Label(BSTR* value) = 0;
    virtual HRESULT put_Label(BSTR value) = 0;
    // CTestInner does not define this method or the three after it. They come from its base class,
    // which builds them from the property table.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, ITestInner** clone) = 0;
    virtual HRESULT CopyTo(ITestInner* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(ITestInner* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~ITestInner() = default;
};

// The one description that defaults, copying, comparing, dispatch and XML work from. Count starts
// at 1, Label as an empty text. The order of the lines is the compare order: Count is compared
// before Label.
inline constexpr auto innerProperties = std::tuple{
    valueobject::longProperty(1, u"Count", &ITestInner::get_Count, &ITestInner::put_Count).byDefault(1).reported(),
    valueobject::textProperty(2, u"Label", &ITestInner::get_Label, &ITestInner::put_Label).byDefault(u""),
};

// The text without a version number is what ClassName answers and what a saved object carries as
// its xsi:type, so it must match the name given to the XML factory in the fixture further down.
constexpr platform::com::ClassRegistration innerRegistration{guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F12}"),
                                                             "TestInner Class",
                                                             "Tests.TestInner.2",
                                                             "Tests.TestInner",
                                                             "Both",
                                                             {},
                                                             {}};

// Supplies the frame with a unit name, a registration, an XML order and the accessors, and leaves
// the rest to the base class. The name of the property table is a template argument, so a change
// to the table changes the class.
class CTestInner final : public ValueClass<CTestInner, ITestInner, innerProperties> {
public:
    // Published as the source file in the error information of a reported getter, as the null
    // out-pointer test checks on CTestOuter.
    static constexpr std::string_view unitName = "testinner";
    static const platform::com::ClassRegistration& classRegistration() { return innerRegistration; }
    // Saved in another order than compared.
    static constexpr std::array<DISPID, 2> xmlOrder{2, 1};

    // The pointer to the interface's getter or setter is the key that finds the table line. It
    // must be the member being implemented: naming another property of the same type would compile
    // and read the wrong value.
    HRESULT get_Count(LONG* value) override { return getValue<&Interface::get_Count>(value); }
    HRESULT put_Count(LONG value) override { return putValue<&Interface::put_Count>(value); }
    HRESULT get_Label(BSTR* value) override { return getValue<&Interface::get_Label>(value); }
    HRESULT put_Label(BSTR value) override { return putValue<&Interface::put_Label>(value); }

private:
    // The constructor and destructor are private, so instances come from the framework's creation
    // code and end by reference count. A value object on the stack does not compile.
    friend platform::com::ClassAccess;
    CTestInner() = default;
    ~CTestInner() override = default;
};

// ---- A value class of every kind, nesting the one above and an outside object; its table
// order is not its DISPID order, and two properties are saved under other element names. ----

struct ITestOuter : IDispatch {
    // The interface declares Inner first, while the property table begins with Limits. The two
    // orders are kept apart on purpose, so that a mix-up of DISPID, method order and table order
    // shows in the tests.
    static constexpr IID iid = guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F03}");
    virtual HRESULT get_Inner(ITestInner** value) = 0;
    virtual HRESULT put_Inner(ITestInner* value) = 0;
    virtual HRESULT get_Title(BSTR* value) = 0;
    virtual HRESULT put_Title(BSTR value) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Mode(LONG* value) = 0;
    virtual HRESULT put_Mode(LONG value) = 0;
    virtual HRESULT get_Limits(VARIANT* value) = 0;
    virtual HRESULT put_Limits(VARIANT value) = 0;
    virtual HRESULT get_Shape(ITestShape** value) = 0;
    virtual HRESULT put_Shape(ITestShape* value) = 0;
    virtual HRESULT get_Size(LONG* value) = 0;
    virtual HRESULT put_Size(LONG value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL deepClone, ITestOuter** clone) = 0;
    virtual HRESULT CopyTo(ITestOuter* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(ITestOuter* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~ITestOuter() = default;
};

using O = ITestOuter;
// Several tests lean on this order. Mode stands before Title, so a Mode difference ends a compare
// before Title is read; Size stands after Shape, so a failing Shape clone leaves Size at its
// default -4. CTestOuter gives no xmlOrder, so its elements are saved in this order too. Move a
// line only together with those tests.
inline constexpr auto outerProperties = std::tuple{
    valueobject::variantProperty(5, u"Limits", &O::get_Limits, &O::put_Limits),
    valueobject::enumProperty(4, u"Mode", &O::get_Mode, &O::put_Mode).named(u"SearchMode"),
    valueobject::objectProperty(1, u"Inner", &O::get_Inner, &O::put_Inner).reported().named(u"InnerPart"),
    valueobject::textProperty(2, u"Title", &O::get_Title, &O::put_Title).comparedThroughGetters(),
    valueobject::booleanProperty(3, u"Enabled", &O::get_Enabled, &O::put_Enabled).byDefault(true),
    valueobject::objectProperty(6, u"Shape", &O::get_Shape, &O::put_Shape),
    valueobject::longProperty(7, u"Size", &O::get_Size, &O::put_Size).byDefault(-4),
};

constexpr platform::com::ClassRegistration outerRegistration{guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F13}"),
                                                             "TestOuter Class",
                                                             "Tests.TestOuter.2",
                                                             "Tests.TestOuter",
                                                             "Both",
                                                             {},
                                                             {}};

// The class with every kind of property. Two things are added to the plain accessors: Title can be
// made to fail and counts its reads, and the raw Enabled value can be looked at.
class CTestOuter final : public ValueClass<CTestOuter, ITestOuter, outerProperties> {
public:
    static constexpr std::string_view unitName = "testouter";
    static const platform::com::ClassRegistration& classRegistration() { return outerRegistration; }

    HRESULT get_Inner(ITestInner** value) override { return getValue<&Interface::get_Inner>(value); }
    HRESULT put_Inner(ITestInner* value) override { return putValue<&Interface::put_Inner>(value); }
    // Counts its reads and fails on demand: the compare must not reach it after a difference.
    HRESULT get_Title(BSTR* value) override
    {
        // Counted before the failure switch, so a failed read shows too. That lets a test tell
        // "not called" (0) from "called and refused" (1).
        ++titleReads;
        return failTitle ? E_ACCESSDENIED : getValue<&Interface::get_Title>(value);
    }
    HRESULT put_Title(BSTR value) override
    {
        // Writes are refused as well but not counted, so titleReads speaks of reads alone.
        return failTitle ? E_ACCESSDENIED : putValue<&Interface::put_Title>(value);
    }
    HRESULT get_Enabled(VARIANT_BOOL* value) override { return getValue<&Interface::get_Enabled>(value); }
    HRESULT put_Enabled(VARIANT_BOOL value) override { return putValue<&Interface::put_Enabled>(value); }
    HRESULT get_Mode(LONG* value) override { return getValue<&Interface::get_Mode>(value); }
    HRESULT put_Mode(LONG value) override { return putValue<&Interface::put_Mode>(value); }
    HRESULT get_Limits(VARIANT* value) override { return getValue<&Interface::get_Limits>(value); }
    HRESULT put_Limits(VARIANT value) override { return putValue<&Interface::put_Limits>(value); }
    HRESULT get_Shape(ITestShape** value) override { return getValue<&Interface::get_Shape>(value); }
    HRESULT put_Shape(ITestShape* value) override { return putValue<&Interface::put_Shape>(value); }
    HRESULT get_Size(LONG* value) override { return getValue<&Interface::get_Size>(value); }
    HRESULT put_Size(LONG value) override { return putValue<&Interface::put_Size>(value); }

    // Kept per object, unlike the statics of Shape: a test can make one side of a compare fail
    // while the other goes on working.
    int titleReads = 0;
    bool failTitle = false;
    LCID localeId() const { return LocaleID; }
    // The raw value held, to see what a setter stored.
    VARIANT_BOOL heldEnabled() const { return stored<&Interface::get_Enabled>(); }

private:
    friend platform::com::ClassAccess;
    CTestOuter() = default;
    ~CTestOuter() override = default;
};

// An unchecked downcast from the interface to the class. It holds only because each ITestOuter in
// these tests is a CTestOuter; the reference is borrowed and lives no longer than the caller's
// pointer.
CTestOuter& outerOf(ITestOuter* object)
{
    return static_cast<CTestOuter&>(*object);
}

// ---- The plain shape: no marshaler, no ISupportErrorInfo, no critical section; a property after
// ClassName in its interface and a member of its own in the dispatch table. ----

struct ITestState : IDispatch {
    static constexpr IID iid = guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F04}");
    virtual HRESULT get_Formula(BSTR* value) = 0;
    virtual HRESULT put_Formula(BSTR value) = 0;
    virtual HRESULT get_Fields(ITestShape** value) = 0;
    virtual HRESULT put_Fields(ITestShape* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL deepClone, ITestState** clone) = 0;
    virtual HRESULT CopyTo(ITestState* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(ITestState* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;
    // Declared after get_ClassName, which shows that the properties need not stand together at the
    // front of the interface.
    virtual HRESULT get_Note(BSTR* value) = 0;
    virtual HRESULT put_Note(BSTR value) = 0;
    // Not a property and not one of the frame's members, so the dispatch table has to be told
    // about it separately.
    virtual HRESULT Reset() = 0;

protected:
    ~ITestState() = default;
};

// With nullWhenEmpty the getter answers the null string for an empty text, where Label in the
// inner class answers an empty, non-null one. The first line has DISPID 2, so this table is out of
// DISPID order as well.
inline constexpr auto stateProperties = std::tuple{
    valueobject::objectProperty(2, u"Fields", &ITestState::get_Fields, &ITestState::put_Fields),
    valueobject::textProperty(1, u"Formula", &ITestState::get_Formula, &ITestState::put_Formula)
        .nullWhenEmpty()
        .reported(),
    valueobject::textProperty(3, u"Note", &ITestState::get_Note, &ITestState::put_Note).nullWhenEmpty(),
};

// Registered without a ProgID, so ClassName is an empty text.
constexpr platform::com::ClassRegistration stateRegistration{
    guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F14}"), "TestState Class", "", "", "Both", {}, {}};

// Works from a property table like the other classes, but its base leaves out IMarshal and
// ISupportErrorInfo, so a query for either fails.
class CTestState final : public PlainValueClass<CTestState, ITestState, stateProperties> {
public:
    static constexpr std::string_view unitName = "teststate";
    static const platform::com::ClassRegistration& classRegistration() { return stateRegistration; }

    // Replaces the table the base would offer: the property lines and the frame's members stay,
    // and Reset joins them under DISPID 10. That number must stay clear of the property DISPIDs 1
    // to 3 and of the frame's 1001 to 1004.
    static const platform::com::DispatchTable<CTestState>& dispatchTable()
    {
        // A local static is built once on the first call, and the language makes that safe for
        // threads arriving together. The returned reference stays valid for the rest of the run.
        static const platform::com::DispatchTable<CTestState> table =
            valueDispatchTable(platform::com::method(u"Reset", 10, &ITestState::Reset));
        return table;
    }

    HRESULT get_Formula(BSTR* value) override { return getValue<&Interface::get_Formula>(value); }
    HRESULT put_Formula(BSTR value) override { return putValue<&Interface::put_Formula>(value); }
    HRESULT get_Fields(ITestShape** value) override { return getValue<&Interface::get_Fields>(value); }
    HRESULT put_Fields(ITestShape* value) override { return putValue<&Interface::put_Fields>(value); }
    HRESULT get_Note(BSTR* value) override { return getValue<&Interface::get_Note>(value); }
    HRESULT put_Note(BSTR value) override { return putValue<&Interface::put_Note>(value); }
    HRESULT Reset() override
    {
        // Writes the held values directly and not through the setters. A property added to the
        // table must be added here by hand, as Reset does not walk the table.
        stored<&Interface::get_Formula>() = SABstr();
        stored<&Interface::get_Note>() = SABstr();
        stored<&Interface::get_Fields>() = nullptr;
        return S_OK;
    }

private:
    friend platform::com::ClassAccess;
    CTestState() = default;
    ~CTestState() override = default;
};

// ---- A getter that makes its object on first use: compared through the getters on both sides,
// copied as held. ----

struct ITestNavigation : IDispatch {
    static constexpr IID iid = guid("{3C1F6E20-7A41-4B8E-9D52-0E6A1B7C9F05}");
    virtual HRESULT get_Part(ITestShape** value) = 0;
    virtual HRESULT put_Part(ITestShape* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL deepClone, ITestNavigation** clone) = 0;
    virtual HRESULT CopyTo(ITestNavigation* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(ITestNavigation* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~ITestNavigation() = default;
};

// comparedThroughGetters makes Equals call get_Part on the comparing object too, and not just on
// the other one. Without it a part not yet made on this side would count as null against a made
// one.
inline constexpr auto navigationProperties = std::tuple{
    valueobject::objectProperty(1, u"Part", &ITestNavigation::get_Part, &ITestNavigation::put_Part)
        .comparedThroughGetters(),
};

class CTestNavigation final : public ValueClass<CTestNavigation, ITestNavigation, navigationProperties> {
public:
    static constexpr std::string_view unitName = "testnavigation";
    // Shares the registration that has no ProgID. The tests of this class do not ask it for its
    // name.
    static const platform::com::ClassRegistration& classRegistration() { return stateRegistration; }

    HRESULT get_Part(ITestShape** value) override
    {
        // A part is made only when the caller can receive it; a null out-pointer falls through to
        // getValue, which answers it. Made parts have 8 sides each, so those of two fresh objects
        // compare equal.
        if (value != nullptr && !stored<&Interface::get_Part>()) {
            stored<&Interface::get_Part>() = newShape(8);
        }
        return getValue<&Interface::get_Part>(value);
    }
    HRESULT put_Part(ITestShape* value) override { return putValue<&Interface::put_Part>(value); }

    // Looks at the held part without making one, which get_Part could not do. The pointer is
    // borrowed: no reference is added for the caller.
    ITestShape* heldPart() const { return stored<&Interface::get_Part>().get(); }

private:
    friend platform::com::ClassAccess;
    CTestNavigation() = default;
    ~CTestNavigation() override = default;
};

// ---- The table check: what must not compile is a static_assert. ----

using I = ITestInner;
// Two sound lines from which the faulty tables below are made by changing one thing at a time, so
// each assertion fails for a single reason.
constexpr auto countLine = valueobject::longProperty(1, u"Count", &I::get_Count, &I::put_Count);
constexpr auto labelLine = valueobject::textProperty(2, u"Label", &I::get_Label, &I::put_Label);
// tableProblem answers null for a sound table. As it runs at compile time, a bad table stops the
// build before any test runs.
static_assert(valueobject::tableProblem(innerProperties) == nullptr);
static_assert(valueobject::tableProblem(outerProperties) == nullptr);
static_assert(valueobject::tableProblem(std::tuple{countLine, labelLine}) == nullptr);
// Label is given DISPID 1, which Count already has. A dispatch call by number could not tell the
// two apart.
static_assert(valueobject::tableProblem(std::tuple{
                  countLine, valueobject::textProperty(1, u"Label", &I::get_Label, &I::put_Label)}) != nullptr,
              "two properties under one DISPID");
// Names are looked up through IDispatch without regard to case, so COUNT and Count would be the
// same member to a script.
static_assert(valueobject::tableProblem(std::tuple{
                  countLine, valueobject::textProperty(2, u"COUNT", &I::get_Label, &I::put_Label)}) != nullptr,
              "two names that differ in case alone");
// The property names still differ here; only the element name clashes. Saving would write two
// Count elements, and loading could not tell which belongs to which property.
static_assert(valueobject::tableProblem(std::tuple{countLine, labelLine.named(u"Count")}) != nullptr,
              "two properties under one XML element");
// The frame itself uses 1001 to 1004 for Clone, CopyTo, Equals and ClassName, so a property table
// must keep off these numbers.
static_assert(valueobject::tableProblem(std::tuple{
                  countLine, valueobject::textProperty(1003, u"Other", &I::get_Label, &I::put_Label)}) != nullptr,
              "a property on Equals' DISPID");
// DISPID 9 is free, so only the name is at fault: it equals Clone once case is ignored.
static_assert(valueobject::tableProblem(std::tuple{
                  countLine, valueobject::textProperty(9, u"clone", &I::get_Label, &I::put_Label)}) != nullptr,
              "a property named as a frame member");
// The index is the position in the tuple, counted from 0, and not the DISPID: Inner has DISPID 1
// but is the third line.
static_assert(std::get<2>(outerProperties).element() == u"InnerPart");
static_assert(std::get<3>(outerProperties).element() == u"Title", "the element is the name unless named");

// ---- Table-driven helpers over any class's property table. ----

template <typename Table, typename Visit>
void forEachLine(const Table& table, Visit&& visit)
{
    // Unpacks the tuple and calls visit once per line, left to right, thus in table order. visit
    // is not forwarded because it is called repeatedly. Each line has a type of its own, so the
    // visitor must be generic and choose its code with if constexpr.
    std::apply([&](const auto&... line) { (visit(line), ...); }, table);
}

template <typename Line>
using KindOf = typename Line::KindType;
// These predicates sort the lines by the kind tag and not by the C++ type of the value.
// VARIANT_BOOL is a short, so the value type alone would not tell a Boolean from a number.
template <typename Line>
constexpr bool isText = std::is_same_v<KindOf<Line>, valueobject::TextKind>;
template <typename Line>
constexpr bool isBoolean = std::is_same_v<KindOf<Line>, valueobject::BooleanKind>;
// Long and enum properties both travel as LONG through their accessors, so the helpers treat them
// alike.
template <typename Line>
constexpr bool isWhole =
    std::is_same_v<KindOf<Line>, valueobject::LongKind> || std::is_same_v<KindOf<Line>, valueobject::EnumKind>;

// Another object of the nested interface, unequal to every value the tests give it.
ComPtr<ITestInner> otherObject(ITestInner*)
{
    // The parameter is there only to select the overload by type; its value is not read, so a null
    // pointer will do.
    ComPtr<ITestInner> inner = testsupport::makeObject<CTestInner, ITestInner>();
    // The tests give Count small positive values such as 5, 6 and 77, so -999 differs from them.
    inner->put_Count(-999);
    return inner;
}
ComPtr<ITestShape> otherObject(ITestShape*)
{
    return newShape(-999);
}

// Changes one property of object to a value it did not hold.
template <typename Dual, typename Line>
void changeLine(Dual* object, const Line& line)
{
    // The branches are chosen at compile time, since the accessor signatures differ from kind to
    // kind and the wrong ones would not compile.
    if constexpr (isWhole<Line>) {
        LONG value = 0;
        ASSERT_EQ((object->*line.get)(&value), S_OK);
        // Adding one is sure to give another value, for example Size 12 becomes 13. The held value
        // must be below the largest LONG.
        ASSERT_EQ((object->*line.put)(value + 1), S_OK);
    } else if constexpr (isBoolean<Line>) {
        VARIANT_BOOL value = VARIANT_FALSE;
        ASSERT_EQ((object->*line.get)(&value), S_OK);
        // Flips the truth of the value and not its bits, because Booleans compare by truth: going
        // from 1 to -1 would not count as a change.
        ASSERT_EQ((object->*line.put)(value != VARIANT_FALSE ? VARIANT_FALSE : VARIANT_TRUE), S_OK);
    } else if constexpr (isText<Line>) {
        ComBstr value;
        ASSERT_EQ((object->*line.get)(value.receive()), S_OK);
        // An appended letter changes every text, the empty and the null one included: "Timbangan"
        // becomes "Timbanganx" and an empty text becomes "x".
        ComBstr changed(value.toU16String() + u"x");
        ASSERT_EQ((object->*line.put)(changed.get()), S_OK);
    } else if constexpr (valueobject::isVariantKind<KindOf<Line>>) {
        ComVariant value;
        ASSERT_EQ((object->*line.get)(value.receive()), S_OK);
        const ComVariant other = variantOf(LONG{-999});
        // Checks the assumption that the replacement differs from the held value. If a test one
        // day stored -999, this would fail here instead of leaving a puzzling "equal" later.
        ASSERT_FALSE(variantutil::VariantEqual(value.get(), other.get()));
        ASSERT_EQ((object->*line.put)(other.get()), S_OK);
    } else {
        typename KindOf<Line>::Stored value;
        ASSERT_EQ((object->*line.get)(value.put()), S_OK);
        // The held pointer only picks the overload for its interface, so this works for a property
        // that holds null as well.
        const auto other = otherObject(value.get());
        ASSERT_EQ((object->*line.put)(other.get()), S_OK);
    }
}

// Reads every property of a new object and compares it with the table's default.
template <typename Dual, typename Table>
void expectDefaults(Dual* object, const Table& table)
{
    // An ASSERT inside the lambda returns from the lambda alone, so a failure in one property
    // still lets the following ones be checked.
    forEachLine(table, [&](const auto& line) {
        using Line = std::remove_cvref_t<decltype(line)>;
        // Copies the UTF-16 name character by character into a narrow string. That is enough for
        // the plain ASCII property names used in these tables.
        SCOPED_TRACE(std::string(line.name.begin(), line.name.end()));
        if constexpr (isWhole<Line>) {
            // Starts from a value that is no default in these tables, so a getter that answers
            // S_OK without writing is noticed. The Boolean branch does the same with a value that
            // is neither VARIANT_TRUE nor VARIANT_FALSE.
            LONG value = 12345;
            ASSERT_EQ((object->*line.get)(&value), S_OK);
            EXPECT_EQ(value, line.defaultValue);
        } else if constexpr (isBoolean<Line>) {
            VARIANT_BOOL value = 12345;
            ASSERT_EQ((object->*line.get)(&value), S_OK);
            EXPECT_EQ(value, line.defaultValue ? VARIANT_TRUE : VARIANT_FALSE);
        } else if constexpr (isText<Line>) {
            ComBstr value;
            ASSERT_EQ((object->*line.get)(value.receive()), S_OK);
            EXPECT_EQ(value.view(), line.defaultValue.text);
            // Empty and null must be told apart here, as view() shows both as empty. Formula is
            // nullWhenEmpty with an empty default and must read as null; Label, with the same
            // default, must read as a non-null empty string.
            EXPECT_EQ(value.isNull(), line.emptyReadsAsNull && line.defaultValue.text.empty());
        } else if constexpr (valueobject::isVariantKind<KindOf<Line>>) {
            ComVariant value;
            ASSERT_EQ((object->*line.get)(value.receive()), S_OK);
            EXPECT_EQ(value.type(), VT_EMPTY);
        } else {
            // Object properties have no default in the table, so a new object must answer S_OK
            // with a null pointer.
            typename KindOf<Line>::Stored value;
            ASSERT_EQ((object->*line.get)(value.put()), S_OK);
            EXPECT_FALSE(value);
        }
    });
}

// Each property changed in turn on a deep copy makes the two unequal, either way round.
template <typename Dual, typename Table>
void expectEachChangeCompares(Dual* source, const Table& table)
{
    forEachLine(table, [&](const auto& line) {
        SCOPED_TRACE(std::string(line.name.begin(), line.name.end()));
        ComPtr<Dual> copy;
        // A fresh copy for each property, so that changes do not add up and every "unequal" comes
        // from a single line. It has to be deep, or the copy would share its nested objects with
        // the source.
        ASSERT_EQ(source->Clone(VARIANT_TRUE, copy.put()), S_OK);
        VARIANT_BOOL equal = VARIANT_FALSE;
        ASSERT_EQ(source->Equals(copy.get(), &equal), S_OK);
        // Without this check a compare that answered "unequal" every time would pass the rest of
        // the loop.
        ASSERT_EQ(equal, VARIANT_TRUE) << "a deep copy equals its source";
        changeLine(copy.get(), line);
        ASSERT_EQ(source->Equals(copy.get(), &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_FALSE);
        // Asked from the other side too, since each direction runs with a different object reading
        // its own values.
        ASSERT_EQ(copy->Equals(source, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_FALSE);
    });
}

// ---- Fixtures and objects. ----

class ValueObjectFrameTest : public ErrorTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The counters of Shape are then cleared, because a test
        // that set failClone or made clones would otherwise reach into the next one.
        ErrorTest::SetUp();
        Shape::clones = 0;
        Shape::lastDeep = 0;
        Shape::failClone = false;
    }
};

ComPtr<ITestOuter> newOuter()
{
    return testsupport::makeObject<CTestOuter, ITestOuter>();
}
ComPtr<ITestInner> newInner(LONG count, std::u16string_view label)
{
    ComPtr<ITestInner> inner = testsupport::makeObject<CTestInner, ITestInner>();
    ComBstr text(label);
    // EXPECT and not ASSERT: the latter returns without a value and so does not compile in a
    // function that returns one. A failed setter is still recorded, but the object is returned
    // regardless.
    EXPECT_EQ(inner->put_Count(count), S_OK);
    EXPECT_EQ(inner->put_Label(text.get()), S_OK);
    return inner;
}

// Every property set away from its default.
ComPtr<ITestOuter> fullOuter()
{
    // Differs from the table in every line, for example Enabled is false against true and Size 12
    // against -4, so a property that is left out of a copy cannot hide behind its default.
    ComPtr<ITestOuter> outer = newOuter();
    ComBstr title(u"Timbangan");
    // The temporary pointer lets go of the inner object at the end of this statement, so from then
    // on the object lives by the reference that put_Inner took. The Shape below depends on the
    // same rule.
    EXPECT_EQ(outer->put_Inner(newInner(5, u"Netto").get()), S_OK);
    EXPECT_EQ(outer->put_Title(title.get()), S_OK);
    EXPECT_EQ(outer->put_Enabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(outer->put_Mode(1), S_OK);
    EXPECT_EQ(outer->put_Limits(variantOf(LONG{40}).get()), S_OK);
    EXPECT_EQ(outer->put_Shape(newShape(3).get()), S_OK);
    EXPECT_EQ(outer->put_Size(12), S_OK);
    return outer;
}

// Reads an object property into an owning pointer, which is empty when the property is null. The
// interface type is deduced from the getter, so one helper serves Inner, Shape and Fields.
template <typename Dual, typename Object>
ComPtr<Object> nested(Dual* owner, HRESULT (Dual::*get)(Object**))
{
    ComPtr<Object> value;
    EXPECT_EQ((owner->*get)(value.put()), S_OK);
    return value;
}

bool equals(ITestOuter* a, ITestOuter* b)
{
    // The starting value is neither true nor false, so the check two lines on proves that Equals
    // wrote one of the two exact values and not just something non-zero.
    VARIANT_BOOL equal = 12345;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    EXPECT_TRUE(equal == VARIANT_TRUE || equal == VARIANT_FALSE);
    return equal == VARIANT_TRUE;
}

// ---- Tests. ----

TEST_F(ValueObjectFrameTest, NewObjectsHoldTheirTablesDefaults)
{
    expectDefaults(newOuter().get(), outerProperties);
    expectDefaults(testsupport::makeObject<CTestInner, ITestInner>().get(), innerProperties);
    expectDefaults(testsupport::makeObject<CTestState, ITestState>().get(), stateProperties);
}

TEST_F(ValueObjectFrameTest, ADeepCloneIsEqualWithNestedObjectsOfItsOwn)
{
    ComPtr<ITestOuter> source = fullOuter();
    ComPtr<ITestOuter> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, clone.put()), S_OK);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), source.get());
    EXPECT_TRUE(equals(source.get(), clone.get()));
    EXPECT_TRUE(equals(clone.get(), source.get()));

    ComPtr<ITestInner> sourceInner = nested(source.get(), &ITestOuter::get_Inner);
    ComPtr<ITestInner> cloneInner = nested(clone.get(), &ITestOuter::get_Inner);
    EXPECT_NE(cloneInner.get(), sourceInner.get());
    EXPECT_NE(nested(clone.get(), &ITestOuter::get_Shape).get(), nested(source.get(), &ITestOuter::get_Shape).get());
    // Just the one Shape that the source holds was cloned. The compares and getters above do not
    // clone, or the count would be higher.
    EXPECT_EQ(Shape::clones, 1);
    EXPECT_EQ(Shape::lastDeep, VARIANT_TRUE) << "the outside object is cloned with the same deep flag";

    // The clone's Count goes from 5 to 6 while the source keeps 5. Were the inner object shared,
    // both would read 6 and still compare equal.
    ASSERT_EQ(cloneInner->put_Count(6), S_OK);
    EXPECT_FALSE(equals(source.get(), clone.get())) << "a change of the clone's nested object stays its own";
}

TEST_F(ValueObjectFrameTest, AShallowCloneSharesTheNestedObjects)
{
    ComPtr<ITestOuter> source = fullOuter();
    ComPtr<ITestOuter> clone;
    ASSERT_EQ(source->Clone(VARIANT_FALSE, clone.put()), S_OK);
    EXPECT_TRUE(equals(source.get(), clone.get()));
    ComPtr<ITestInner> sourceInner = nested(source.get(), &ITestOuter::get_Inner);
    EXPECT_EQ(nested(clone.get(), &ITestOuter::get_Inner).get(), sourceInner.get());
    EXPECT_EQ(nested(clone.get(), &ITestOuter::get_Shape).get(), nested(source.get(), &ITestOuter::get_Shape).get());
    // Together with the equal pointers above this shows that the reference was handed on, with no
    // copy made and thrown away.
    EXPECT_EQ(Shape::clones, 0);

    ASSERT_EQ(sourceInner->put_Count(77), S_OK);
    LONG seen = 0;
    ASSERT_EQ(nested(clone.get(), &ITestOuter::get_Inner)->get_Count(&seen), S_OK);
    EXPECT_EQ(seen, 77) << "a change through one object shows in the other";
    EXPECT_TRUE(equals(source.get(), clone.get()));
}

TEST_F(ValueObjectFrameTest, CopyToCopiesEveryPropertyAndANullNestedObjectAsNull)
{
    for (const VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        ComPtr<ITestOuter> source = fullOuter();
        // The source's Inner becomes null while the target starts with one of its own. A copy that
        // skipped null properties would leave the target's old object in place and fail the check
        // below.
        ASSERT_EQ(source->put_Inner(nullptr), S_OK);
        ComPtr<ITestOuter> target = fullOuter();
        ASSERT_EQ(source->CopyTo(target.get(), deep), S_OK);
        EXPECT_FALSE(nested(target.get(), &ITestOuter::get_Inner));
        EXPECT_TRUE(equals(target.get(), source.get()));
    }
}

TEST_F(ValueObjectFrameTest, EachPropertyChangedInTurnComparesUnequal)
{
    expectEachChangeCompares(fullOuter().get(), outerProperties);
    expectEachChangeCompares(newInner(3, u"Brutto").get(), innerProperties);
    // Note is left unset, so this run also covers the change from a null text to "x", and Fields
    // brings in the outside object's own Equals.
    ComPtr<ITestState> state = testsupport::makeObject<CTestState, ITestState>();
    ComBstr formula(u"{Timbang.Netto} > 0");
    ASSERT_EQ(state->put_Formula(formula.get()), S_OK);
    ASSERT_EQ(state->put_Fields(newShape(4).get()), S_OK);
    expectEachChangeCompares(state.get(), stateProperties);
}

TEST_F(ValueObjectFrameTest, TheCompareStopsAtTheFirstDifference)
{
    ComPtr<ITestOuter> source = fullOuter();
    ComPtr<ITestOuter> target;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, target.put()), S_OK);
    // Switched on only after the clone has been filled, so the failure can touch nothing but the
    // compares that follow.
    outerOf(target.get()).failTitle = true;

    // Limits and Mode come before Title in the table: a difference there decides.
    ASSERT_EQ(target->put_Mode(0), S_OK);
    // Set to the opposite of the expected answer, so the check proves that Equals wrote the
    // result. Other tests here preset their results for the same reason.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(source->Equals(target.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(outerOf(target.get()).titleReads, 0) << "a later getter is not called";

    // With no earlier difference the failing getter's error is the answer, and nothing is equal.
    ASSERT_EQ(target->put_Mode(1), S_OK);
    equal = VARIANT_TRUE;
    EXPECT_EQ(source->Equals(target.get(), &equal), E_ACCESSDENIED);
    // The result is written even though the call fails, so a caller that overlooks the HRESULT
    // does not take the objects for equal.
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(outerOf(target.get()).titleReads, 1);
}

TEST_F(ValueObjectFrameTest, TextsCompareCaseSensitivelyWithNullEqualToEmpty)
{
    // The null and empty pairs are given both ways round, since the two sides are read by
    // different objects and might be treated differently.
    const struct {
        const char16_t* a;  // nullptr: the null string
        const char16_t* b;
        bool equal;
    } cases[] = {
        {nullptr, u"", true},    {u"", nullptr, true},   {nullptr, nullptr, true},
        {u"Abc", u"abc", false}, {u"Abc", u"Abc", true}, {nullptr, u"a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            ComBstr(std::u16string(c.a != nullptr ? c.a : u"(null)") + u" / " + (c.b != nullptr ? c.b : u"(null)"))
                .toUtf8());
        ComPtr<ITestOuter> a = newOuter();
        ComPtr<ITestOuter> b = newOuter();
        ComBstr textA(c.a);
        ComBstr textB(c.b);
        ASSERT_EQ(a->put_Title(textA.get()), S_OK);
        ASSERT_EQ(b->put_Title(textB.get()), S_OK);
        EXPECT_EQ(equals(a.get(), b.get()), c.equal);
    }
}

TEST_F(ValueObjectFrameTest, BooleansCompareByTruthAndAreCopiedAsTrueOrFalse)
{
    ComPtr<ITestOuter> a = newOuter();
    ComPtr<ITestOuter> b = newOuter();
    // 1 is not VARIANT_TRUE, which is -1, but counts as true. A plain number compare would call 1
    // and -1 different.
    ASSERT_EQ(a->put_Enabled(1), S_OK);
    ASSERT_EQ(b->put_Enabled(-1), S_OK);
    EXPECT_EQ(outerOf(a.get()).heldEnabled(), 1) << "the setter stores what it is given";
    EXPECT_TRUE(equals(a.get(), b.get()));
    ASSERT_EQ(b->put_Enabled(0), S_OK);
    EXPECT_FALSE(equals(a.get(), b.get()));

    // The target holds 0 and the source the raw 1, and the copy must arrive as -1. Thus a copy can
    // hold another raw value than its source and still be equal to it.
    ASSERT_EQ(a->CopyTo(b.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(outerOf(b.get()).heldEnabled(), VARIANT_TRUE);
}

TEST_F(ValueObjectFrameTest, EqualsWithItselfIsTrueAndCopyOntoItselfDoesNothing)
{
    ComPtr<ITestOuter> outer = fullOuter();
    outerOf(outer.get()).failTitle = true;  // any read or write of Title would fail
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(outer->Equals(outer.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(outer->CopyTo(outer.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(outerOf(outer.get()).titleReads, 0);
    EXPECT_EQ(Shape::clones, 0);

    // The same object reached through another of its interfaces is still itself.
    ComPtr<ITestOuter> again = outer.as<ITestOuter>(ITestOuter::iid);
    ComPtr<IPQXObject> generic = outer.as<IPQXObject>(IID_IPQXObject);
    // failTitle is still on, so the answer can only be true if the identity is recognised before a
    // single property is read.
    EXPECT_EQ(generic->Equals(generic.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(ValueObjectFrameTest, NullArgumentsAnswerEPointer)
{
    ComPtr<ITestOuter> outer = fullOuter();
    VARIANT_BOOL equal = VARIANT_TRUE;
    // A missing target is an error and not "unequal", yet the result is still set to false.
    EXPECT_EQ(outer->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(outer->Equals(outer.get(), nullptr), E_POINTER);
    EXPECT_EQ(outer->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(outer->Clone(VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_EQ(outer->get_ClassName(nullptr), E_POINTER);
}

TEST_F(ValueObjectFrameTest, AFailingNestedCloneFailsTheCopyAndLeavesWhatWasSet)
{
    ComPtr<ITestOuter> source = fullOuter();
    ComPtr<ITestOuter> target = newOuter();
    Shape::failClone = true;
    // The copy runs Limits, Mode, Inner, Title, Enabled and then fails at Shape. Size is the one
    // line left, which is why it still holds its default.
    EXPECT_EQ(source->CopyTo(target.get(), VARIANT_TRUE), E_ACCESSDENIED);
    LONG mode = 0;
    ASSERT_EQ(target->get_Mode(&mode), S_OK);
    EXPECT_EQ(mode, 1) << "the properties before the failing one stay set";
    LONG size = 0;
    ASSERT_EQ(target->get_Size(&size), S_OK);
    EXPECT_EQ(size, -4) << "those after it are not reached";

    ComPtr<ITestOuter> clone;
    EXPECT_EQ(source->Clone(VARIANT_TRUE, clone.put()), E_ACCESSDENIED);
    // Unlike CopyTo, where the caller's target keeps what was set, a failed Clone hands out
    // nothing: the half-filled object is not passed on.
    EXPECT_FALSE(clone);
    EXPECT_EQ(source->Clone(VARIANT_FALSE, clone.put()), S_OK) << "a shallow clone does not clone the shape";
}

TEST_F(ValueObjectFrameTest, IPQXObjectWorksOnTheTypedOperationsAndRefusesAnotherClass)
{
    // The typed pointer is a temporary, so from here on the object is kept alive by its IPQXObject
    // reference alone.
    ComPtr<IPQXObject> source = fullOuter().as<IPQXObject>(IID_IPQXObject);
    ASSERT_TRUE(source);
    ComPtr<IPQXObject> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, clone.put()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(source->Equals(clone.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    ComPtr<IPQXObject> blank = newOuter().as<IPQXObject>(IID_IPQXObject);
    ASSERT_EQ(source->CopyTo(blank.get(), VARIANT_FALSE), S_OK);
    ASSERT_EQ(blank->Equals(source.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);

    // Another value class: it does answer IPQXObject, but not the interface of the outer class, so
    // the typed operations have nothing to work on.
    ComPtr<IPQXObject> other = newInner(5, u"Netto").as<IPQXObject>(IID_IPQXObject);
    equal = VARIANT_TRUE;
    EXPECT_EQ(source->Equals(other.get(), &equal), E_POINTER) << "not unequal: not comparable";
    EXPECT_EQ(source->CopyTo(other.get(), VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(source->Clone(VARIANT_TRUE, nullptr), E_POINTER);
}

TEST_F(ValueObjectFrameTest, ClassNameIsTheVersionIndependentProgId)
{
    ComBstr name;
    ASSERT_EQ(newOuter()->get_ClassName(name.receive()), S_OK);
    EXPECT_EQ(name.view(), u"Tests.TestOuter");
    ComPtr<ITestState> state = testsupport::makeObject<CTestState, ITestState>();
    ASSERT_EQ(state->get_ClassName(name.receive()), S_OK);
    // The empty name must be a real, zero-length string. view() alone would not show the
    // difference from the null string.
    EXPECT_FALSE(name.isNull());
    EXPECT_EQ(name.view(), u"") << "a class without a ProgID has an empty name";
}

TEST_F(ValueObjectFrameTest, GettersAnswerANullOutPointerAsTheirLineSays)
{
    ComPtr<ITestOuter> outer = newOuter();
    // The Size line has no reported(), so the HRESULT is all the caller gets. Inner, checked next,
    // has it and publishes an error object for the thread.
    EXPECT_EQ(outer->get_Size(nullptr), E_POINTER);
    EXPECT_FALSE(takeThreadError()) << "a plain getter leaves no error information";

    EXPECT_EQ(outer->get_Inner(nullptr), E_POINTER);
    // Takes the error off the thread before reading it, so it is not left behind for a later
    // check.
    ComPtr<IPQXResultInfo> error = resultOf(takeThreadError().get());
    ASSERT_TRUE(error) << "a reported getter publishes its error";
    EXPECT_EQ(codeOf(*error), E_POINTER);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), u"testouter");
    EXPECT_GT(lineOf(*error), 0) << "the getter's line in the class's unit";
}

TEST_F(ValueObjectFrameTest, AValueClassAnswersTheMarshalerAndErrorInfoForItsOwnInterface)
{
    ComPtr<ITestOuter> outer = newOuter();
    testsupport::expectSoundTable(CTestOuter::dispatchTable());
    testsupport::expectSoundTable(CTestInner::dispatchTable());
    EXPECT_TRUE(outer.as<IUnknown>(IID_IMarshal));
    ComPtr<ISupportErrorInfo> support = outer.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ITestOuter::iid), S_OK);
    // Only the class's own interface reports error information; IPQXObject and IDispatch are
    // implemented all the same but answer S_FALSE.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPQXObject), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(outerOf(outer.get()).localeId(), 0x400u);
}

// The marshaler is made when IMarshal is first asked for, not with the object: a marshaled value
// object, its clone and one asked on several threads at once all still find the free-threaded
// marshaler under their own identity.
TEST_F(ValueObjectFrameTest, AMarshaledValueObjectAndItsCloneGetTheFreeThreadedMarshaler)
{
    ComPtr<ITestOuter> outer = fullOuter();
    ComPtr<ITestOuter> clone;
    ASSERT_EQ(outer->Clone(VARIANT_TRUE, clone.put()), S_OK);
    for (ITestOuter* object : {outer.get(), clone.get()}) {
        ComPtr<IMarshal> marshal = ComPtr<ITestOuter>(object).as<IMarshal>(IID_IMarshal);
        ASSERT_TRUE(marshal);
        // Starts at 1 so that the 0 expected below must have been written, even though the call
        // answers E_NOTIMPL.
        DWORD size = 1;
        EXPECT_EQ(marshal->GetMarshalSizeMax(ITestOuter::iid, object, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &size),
                  E_NOTIMPL);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(marshal->DisconnectObject(0), S_OK);
        // COM identity is decided by the IUnknown pointer. Had the marshaler an identity of its
        // own, this would yield another pointer than the one asked from the object.
        EXPECT_EQ(marshal.as<IUnknown>(IID_IUnknown).get(), ComPtr<ITestOuter>(object).as<IUnknown>(IID_IUnknown).get())
            << "the marshaler answers for the object";
        EXPECT_EQ(ComPtr<ITestOuter>(object).as<IMarshal>(IID_IMarshal).get(), marshal.get()) << "made once";
    }

    // A new object on which nobody has asked for IMarshal yet, so the threads below may meet in
    // the very step that makes the marshaler.
    ComPtr<ITestOuter> fresh = newOuter();
    std::array<ComPtr<IMarshal>, 6> seen;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Every thread writes
        // its own element of a fixed-size array, so the results need no lock.
        threads.emplace_back([&, i] { seen[i] = fresh.as<IMarshal>(IID_IMarshal); });
    }
    // Every thread must be joined before the results are read, and a std::thread destroyed while
    // still joinable would end the process.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const ComPtr<IMarshal>& marshal : seen) {
        ASSERT_TRUE(marshal);
        EXPECT_EQ(marshal.get(), seen[0].get()) << "one marshaler, whoever asked first";
    }
}

TEST_F(ValueObjectFrameTest, ThePlainShapeHasNoMarshalerNorErrorInfoAndItsOwnMembers)
{
    ComPtr<ITestState> state = testsupport::makeObject<CTestState, ITestState>();
    testsupport::expectSoundTable(CTestState::dispatchTable());
    EXPECT_FALSE(state.as<IUnknown>(IID_IMarshal));
    EXPECT_FALSE(state.as<IUnknown>(IID_ISupportErrorInfo));
    EXPECT_TRUE(state.as<IUnknown>(IID_IPQXObject));

    ComBstr empty(u"");
    // Stores an empty but non-null string; the null comes out when it is read, through
    // nullWhenEmpty in the Note line.
    ASSERT_EQ(state->put_Note(empty.get()), S_OK);
    ComBstr note(u"unchanged");
    ASSERT_EQ(state->get_Note(note.receive()), S_OK);
    EXPECT_TRUE(note.isNull()) << "an empty formula reads as the null string";

    ASSERT_EQ(state->put_Fields(newShape(4).get()), S_OK);
    // Goes by name through the dispatch table and so proves that the entry added in dispatchTable
    // leads to the class's Reset, which the cleared Fields then confirms.
    EXPECT_EQ(testsupport::callByName(state.get(), u"Reset", DISPATCH_METHOD), S_OK);
    EXPECT_FALSE(nested(state.get(), &ITestState::get_Fields));
    EXPECT_EQ(CTestState::dispatchTable().idOf(u"Note"), 3);
    EXPECT_EQ(CTestState::dispatchTable().idOf(u"Reset"), 10);
}

TEST_F(ValueObjectFrameTest, TheFrameAnswersThroughIDispatchByName)
{
    ComPtr<ITestOuter> source = fullOuter();

    ComVariant result;
    // Called with no arguments, so the deep flag takes its default from the dispatch table. The
    // unequal Inner pointers below show that this default is deep.
    ASSERT_EQ(testsupport::callByName(source.get(), u"Clone", DISPATCH_METHOD, {}, &result), S_OK);
    ASSERT_EQ(result.type(), VT_DISPATCH);
    // The pointer in the variant belongs to the variant. The query gets a reference of its own, so
    // result can be used again for the calls that follow.
    ComPtr<ITestOuter> clone = testsupport::query<ITestOuter>(result.get().pdispVal);
    ASSERT_TRUE(clone);
    EXPECT_TRUE(equals(source.get(), clone.get()));
    EXPECT_NE(nested(clone.get(), &ITestOuter::get_Inner).get(), nested(source.get(), &ITestOuter::get_Inner).get())
        << "Clone without its flag is deep";

    ComPtr<ITestOuter> target = newOuter();
    ASSERT_EQ(testsupport::callByName(source.get(), u"CopyTo", DISPATCH_METHOD, {variantOf(target.get())}), S_OK);
    EXPECT_NE(nested(target.get(), &ITestOuter::get_Inner).get(), nested(source.get(), &ITestOuter::get_Inner).get())
        << "CopyTo without its flag is deep";
    // Lower case shows that the lookup ignores case. The target already has an inner object of its
    // own from the deep copy, so finding the source's pointer there afterwards proves that this
    // shallow copy replaced it.
    const HRESULT shallow = testsupport::callByName(source.get(), u"copyto", DISPATCH_METHOD,
                                                    {variantOf(target.get()), testsupport::boolVariant(false)});
    ASSERT_EQ(shallow, S_OK);
    EXPECT_EQ(nested(target.get(), &ITestOuter::get_Inner).get(), nested(source.get(), &ITestOuter::get_Inner).get());

    const HRESULT compared =
        testsupport::callByName(source.get(), u"Equals", DISPATCH_METHOD, {variantOf(target.get())}, &result);
    ASSERT_EQ(compared, S_OK);
    ASSERT_EQ(result.type(), VT_BOOL);
    EXPECT_EQ(result.get().boolVal, VARIANT_TRUE);

    ASSERT_EQ(testsupport::callByName(source.get(), u"ClassName", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(result.get().bstrVal), u"Tests.TestOuter");

    ASSERT_EQ(testsupport::callByName(source.get(), u"Enabled", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    // VARIANT_BOOL is only another name for short, so the C++ type could not give this result; it
    // rests on the property being declared with booleanProperty.
    EXPECT_EQ(result.type(), VT_BOOL) << "a Boolean property travels as VT_BOOL";
    // A variant property takes the value with its own type: the number 40 is replaced by a text,
    // which reads back as VT_BSTR and is not turned into a number.
    ASSERT_EQ(testsupport::callByName(source.get(), u"Limits", DISPATCH_PROPERTYPUT, {variantOf(u"semua")}), S_OK);
    ASSERT_EQ(testsupport::callByName(source.get(), u"Limits", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(result.get().bstrVal), u"semua");

    const platform::com::DispatchTableBase& table = CTestOuter::dispatchTable();
    // Properties keep the DISPIDs from their table, and the frame's members follow with the fixed
    // numbers 1001 to 1004. Scripts may hold on to these numbers, so they should not change.
    EXPECT_EQ(table.idOf(u"Inner"), 1);
    EXPECT_EQ(table.idOf(u"Size"), 7);
    EXPECT_EQ(table.idOf(u"Clone"), 1001);
    EXPECT_EQ(table.idOf(u"CopyTo"), 1002);
    EXPECT_EQ(table.idOf(u"Equals"), 1003);
    EXPECT_EQ(table.idOf(u"ClassName"), 1004);
}

TEST_F(ValueObjectFrameTest, VariantsCompareByValueAcrossNumericTypes)
{
    ComPtr<ITestOuter> a = newOuter();
    ComPtr<ITestOuter> b = newOuter();
    // A short 5 and a double 5.0 are equal by value although their variant types differ. The text
    // "5" further down is not a number and stays unequal to the short.
    ASSERT_EQ(a->put_Limits(variantOf(short{5}).get()), S_OK);
    ASSERT_EQ(b->put_Limits(variantOf(5.0).get()), S_OK);
    EXPECT_TRUE(equals(a.get(), b.get()));
    ASSERT_EQ(b->put_Limits(variantOf(u"5").get()), S_OK);
    EXPECT_FALSE(equals(a.get(), b.get()));
}

TEST_F(ValueObjectFrameTest, ALineComparedThroughGettersReadsBothSidesAndCopiesWhatIsHeld)
{
    ComPtr<ITestNavigation> a = testsupport::makeObject<CTestNavigation, ITestNavigation>();
    ComPtr<ITestNavigation> b = testsupport::makeObject<CTestNavigation, ITestNavigation>();
    VARIANT_BOOL equal = VARIANT_FALSE;
    // Neither object has a part yet. Comparing makes one on each side through get_Part, and
    // Shape::Equals finds 8 sides on both. Equals may therefore change what an object holds, as
    // the next checks confirm.
    ASSERT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "the two parts made on first use compare by their own comparison";
    auto& first = static_cast<CTestNavigation&>(*a);
    auto& second = static_cast<CTestNavigation&>(*b);
    EXPECT_NE(first.heldPart(), nullptr) << "the comparing object read its own part through its getter";
    EXPECT_NE(second.heldPart(), nullptr);

    ComPtr<ITestNavigation> fresh = testsupport::makeObject<CTestNavigation, ITestNavigation>();
    // Copying takes what is held and does not call the getter: fresh has no part, so the one that
    // a got from the compare is replaced by null. Had the getter been used, both objects would
    // hold a part now.
    ASSERT_EQ(fresh->CopyTo(a.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(first.heldPart(), nullptr) << "a part never made copies as null";
    EXPECT_EQ(static_cast<CTestNavigation&>(*fresh).heldPart(), nullptr);
}

TEST_F(ValueObjectFrameTest, RunningOutOfMemoryIsAnsweredNotThrown)
{
    ComPtr<ITestOuter> a = fullOuter();
    ComPtr<ITestOuter> b = fullOuter();
    // Made beforehand, like both objects, because allocations are refused inside the block below.
    ComBstr title(u"Tara");
    ComPtr<ITestOuter> clone;
    VARIANT_BOOL equal = VARIANT_TRUE;
    HRESULT put = S_OK;
    HRESULT cloned = S_OK;
    HRESULT compared = S_OK;
    std::size_t refused = 0;
    {
        // Allocations fail as long as this object lives. The block therefore only stores results
        // in locals, and the checks wait until it has ended, since the test framework needs memory
        // of its own to report a failure.
        testsupport::FailingAllocation failing;
        put = a->put_Title(title.get());
        cloned = a->Clone(VARIANT_TRUE, clone.put());
        compared = a->Equals(b.get(), &equal);  // reading the other's title takes a copy
        refused = failing.refused();
    }
    // Proves that at least one allocation was really refused; otherwise the checks that follow
    // would say nothing.
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(put, E_OUTOFMEMORY);
    EXPECT_EQ(cloned, E_OUTOFMEMORY);
    EXPECT_FALSE(clone);
    EXPECT_EQ(compared, E_OUTOFMEMORY);
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_TRUE(equals(a.get(), b.get())) << "the refused title was not stored";
}

// ---- Saving and loading as XML. ----

// The test classes on the XML object factory's allow-list while a test runs.
class ValueObjectFrameXmlTest : public ValueObjectFrameTest {
protected:
    // The names must be those a saved object carries as xsi:type, as the loader finds the class to
    // create by them. Being members of the fixture, the registrations live just as long as one
    // test.
    _xml_util::XmlClassRegistration innerClass{u"Tests.TestInner", &CTestInner::createForXml};
    _xml_util::XmlClassRegistration outerClass{u"Tests.TestOuter", &CTestOuter::createForXml};
    _xml_util::XmlClassRegistration navigationClass{u"Tests.TestNavigation", &CTestNavigation::createForXml};
};

std::u16string textOf(IXmlDomElement* parent, std::u16string_view name)
{
    const ComVariant text = _xml_util::elementText(_xml_util::findChildElement(parent, name).get());
    // Anything that is not a string variant reads as an empty text, so this helper cannot tell a
    // missing text from an empty one.
    return text.type() == VT_BSTR ? std::u16string(platform::com::bstrView(text.get().bstrVal)) : u"";
}

template <typename I>
ComPtr<ISPersistXml> persistOf(const ComPtr<I>& object)
{
    // The template keyword is required because the type of object depends on the parameter. The
    // result is empty if the object does not answer ISPersistXml.
    return object.template as<ISPersistXml>(IID_ISPersistXml);
}

TEST_F(ValueObjectFrameXmlTest, ASavedObjectLoadsBackEqual)
{
    ComPtr<ITestOuter> source = fullOuter();
    ASSERT_EQ(source->put_Shape(nullptr), S_OK);  // the outside shape does not save itself
    ComPtr<IXmlDomElement> element = newDocumentElement(u"Outer");
    ASSERT_EQ(persistOf(source)->SaveXml(element.get(), 0, nullptr), S_OK);

    ComPtr<ITestOuter> loaded = newOuter();
    ASSERT_EQ(persistOf(loaded)->LoadXml(element.get(), nullptr), S_OK);
    EXPECT_TRUE(equals(source.get(), loaded.get()));
    ComPtr<ITestInner> inner = nested(loaded.get(), &ITestOuter::get_Inner);
    ASSERT_TRUE(inner);
    // The loaded object has an inner object of its own, made from the XML; equality above came
    // from its values and not from a shared pointer.
    EXPECT_NE(inner.get(), nested(source.get(), &ITestOuter::get_Inner).get());
}

TEST_F(ValueObjectFrameXmlTest, PropertiesAreSavedInXmlOrderUnderTheirElementNames)
{
    ComPtr<ITestOuter> source = fullOuter();
    ASSERT_EQ(source->put_Shape(nullptr), S_OK);
    ComPtr<IXmlDomElement> element = newDocumentElement(u"Outer");
    ASSERT_EQ(persistOf(source)->SaveXml(element.get(), 0, nullptr), S_OK);

    // CTestOuter gives no xmlOrder, so this is the table order, with SearchMode and InnerPart in
    // place of Mode and Inner. Shape holds null and still gets its element.
    EXPECT_EQ(childNames(element.get()), (std::vector<std::u16string>{u"Limits", u"SearchMode", u"InnerPart", u"Title",
                                                                      u"Enabled", u"Shape", u"Size"}));
    // The fallback text makes a missing attribute fail with a readable "none" and not with an
    // empty string.
    EXPECT_EQ(_xml_util::readAttribute(element.get(), u"version").value_or(SABstr(u"none")).view(), u"2");
    EXPECT_EQ(textOf(element.get(), u"SearchMode"), u"1");
    EXPECT_EQ(textOf(element.get(), u"Enabled"), u"false");
    EXPECT_EQ(textOf(element.get(), u"Size"), u"12");
    EXPECT_EQ(textOf(element.get(), u"Title"), u"Timbangan");

    ComPtr<IXmlDomElement> inner = _xml_util::findChildElement(element.get(), u"InnerPart");
    ASSERT_TRUE(inner);
    // The type is written on the nested element so that loading knows which class to create for
    // it.
    EXPECT_EQ(_xml_util::readAttribute(inner.get(), u"xsi:type").value_or(SABstr()).view(), u"Tests.TestInner");
    EXPECT_EQ(childNames(inner.get()), (std::vector<std::u16string>{u"Label", u"Count"}))
        << "the class's xmlOrder, not its compare order";
}

TEST_F(ValueObjectFrameXmlTest, LoadingReadsBooleansByTheWordTrueAndEnumsAsShorts)
{
    ComPtr<IXmlDomElement> element =
        parsedElement("<Outer version=\"2\"><SearchMode>7</SearchMode><Enabled>TRUE</Enabled><Size>-3</Size></Outer>");
    // Starts from a full object, so every loaded value replaces another one: Mode 1 becomes 7,
    // Size 12 becomes -3, Enabled turns from false to true, and Inner and Shape are cleared.
    ComPtr<ITestOuter> loaded = fullOuter();
    ASSERT_EQ(persistOf(loaded)->LoadXml(element.get(), nullptr), S_OK);
    EXPECT_EQ(outerOf(loaded.get()).heldEnabled(), VARIANT_TRUE);
    LONG mode = 0;
    ASSERT_EQ(loaded->get_Mode(&mode), S_OK);
    EXPECT_EQ(mode, 7);
    LONG size = 0;
    ASSERT_EQ(loaded->get_Size(&size), S_OK);
    EXPECT_EQ(size, -3);
    EXPECT_FALSE(nested(loaded.get(), &ITestOuter::get_Inner)) << "a missing object element reads as none";
    EXPECT_FALSE(nested(loaded.get(), &ITestOuter::get_Shape));

    // Enabled is true from the first load, so a false afterwards comes from reading "yes" and is
    // not a leftover. This element has no version attribute and loads all the same.
    element = parsedElement("<Outer><Enabled>yes</Enabled></Outer>");
    ASSERT_EQ(persistOf(loaded)->LoadXml(element.get(), nullptr), S_OK);
    EXPECT_EQ(outerOf(loaded.get()).heldEnabled(), VARIANT_FALSE) << "anything but true is false";
}

TEST_F(ValueObjectFrameXmlTest, AnObjectWithoutThePropertysInterfaceLoadsAsNone)
{
    // The named type is on the allow-list and can be created, but it does not implement
    // ITestInner. The load still succeeds and the property ends up null, replacing the inner
    // object that fullOuter had set.
    ComPtr<IXmlDomElement> element =
        parsedElement("<Outer><InnerPart xsi:type=\"Tests.TestOuter\"><Size>5</Size></InnerPart></Outer>");
    ComPtr<ITestOuter> loaded = fullOuter();
    ASSERT_EQ(persistOf(loaded)->LoadXml(element.get(), nullptr), S_OK);
    EXPECT_FALSE(nested(loaded.get(), &ITestOuter::get_Inner));
}

TEST_F(ValueObjectFrameXmlTest, ANestedObjectThatCannotSaveItselfFailsTheSave)
{
    ComPtr<ITestOuter> source = fullOuter();  // its shape answers no ISPersistXml
    ComPtr<IXmlDomElement> element = newDocumentElement(u"Outer");
    // The save as a whole fails because of the one nested object; it is not left out without a
    // word.
    EXPECT_EQ(persistOf(source)->SaveXml(element.get(), 0, nullptr), E_NOINTERFACE);
    // This source would fail at its shape anyway, so E_INVALIDARG here shows that the element is
    // checked before any property is saved.
    EXPECT_EQ(persistOf(source)->SaveXml(nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(persistOf(source)->LoadXml(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(ValueObjectFrameXmlTest, ThePersistenceInterfaceDescribesTheObject)
{
    // The IIDs are compared in order and not as a set. The plain shape has the same first four
    // kinds of interface and lacks ISupportErrorInfo and IMarshal at the end.
    const struct {
        const char* what;
        ComPtr<ISPersistXml> object;
        std::vector<IID> iids;
        std::u16string className;
    } cases[] = {
        {"a value class",
         persistOf(newOuter()),
         {ITestOuter::iid, IID_IDispatch, IID_IPQXObject, IID_ISPersistXml, IID_ISupportErrorInfo, IID_IMarshal},
         u"Tests.TestOuter"},
        {"the plain shape",
         persistOf(testsupport::makeObject<CTestState, ITestState>()),
         {ITestState::iid, IID_IDispatch, IID_IPQXObject, IID_ISPersistXml},
         u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.object);
        ULONG count = 0;
        IID* iids = nullptr;
        ASSERT_EQ(c.object->GetInterfaceIDs(&count, &iids), S_OK);
        EXPECT_EQ(std::vector<IID>(iids, iids + count), c.iids);
        // GetInterfaceIDs hands over an array from the COM task allocator, and the caller has to
        // free it. The line above has copied the values for the compare by then.
        CoTaskMemFree(iids);
        EXPECT_EQ(c.object->GetInterfaceIDs(nullptr, &iids), E_POINTER);

        ComBstr name;
        ASSERT_EQ(c.object->GetXmlClassName(name.receive()), S_OK);
        // For the plain shape the expected name is empty, so this makes sure that it comes as an
        // empty string and not as null.
        EXPECT_FALSE(name.isNull());
        EXPECT_EQ(name.view(), c.className);
        EXPECT_EQ(c.object->GetXmlClassName(nullptr), E_POINTER);

        LONG flag = 0;
        EXPECT_EQ(c.object->GetXmlFlag(&flag), S_OK);
        EXPECT_EQ(flag, 1);
        // A null pointer is accepted here with S_OK, while GetInterfaceIDs and GetXmlClassName
        // answer E_POINTER for theirs.
        EXPECT_EQ(c.object->GetXmlFlag(nullptr), S_OK);
    }
}

}  // namespace
