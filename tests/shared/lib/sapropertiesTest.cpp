// Tests of CSAProperties: entries, their values and set flags, the bounds of every index, loading
// names and values from a model object's property collection (and refusing name arguments that
// are not texts), and the values as an array.
#include "shared/lib/saproperties.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "modelTestSupport.h"
#include "platform/com/ComBstr.h"
#include "sa_errorTestSupport.h"
#include "shared/lib/rescommodule.h"
#include "shared/lib/variantutil.h"

namespace {

using model::test::ComPtr;
using model::test::ComVariant;
using model::test::make;
using model::test::NotAModelObject;
using model::test::StubModelObject;
using model::test::StubPropertyCollection;
using sa_error::test::raised;

// The fixed-width cast settles which ComVariant constructor is taken; the tests below read such a
// value back as VT_I4, so i4(42) gives lVal 42.
ComVariant i4(int number)
{
    return ComVariant(static_cast<std::int32_t>(number));
}

// A VARIANT holding a new one-dimensional array of `type`, filled by `put` with each element.
template <typename Element>
ComVariant arrayOf(VARTYPE type, const std::vector<Element>& elements)
{
    // The vector starts at index 0. With no elements this still yields an array, so names({}) is
    // an empty array and not a null one, a difference AnArrayWithoutNamesChangesNothing relies on.
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(elements.size()));
    EXPECT_NE(array, nullptr);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        LONG index = static_cast<LONG>(i);
        // SafeArrayPutElement takes its last argument in different forms: a BSTR is passed as the
        // string pointer itself, while a VARIANT or a plain number is passed by address. Passing
        // the address of a BSTR would store garbage.
        if constexpr (std::is_same_v<Element, ComVariant>) {
            // This is a shallow copy that still borrows what elements[i] owns. It must not be
            // cleared here, since the array makes its own copy.
            VARIANT element = elements[i].get();
            EXPECT_EQ(SafeArrayPutElement(array, &index, &element), S_OK);
        } else if constexpr (std::is_same_v<Element, std::u16string>) {
            // The array duplicates the string, so this temporary may release its own at the end of
            // the iteration.
            platform::com::ComBstr text(elements[i]);
            EXPECT_EQ(SafeArrayPutElement(array, &index, text.get()), S_OK);
        } else {
            Element value = elements[i];
            EXPECT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
        }
    }
    ComVariant result;
    VARIANT* v = result.receive();
    // From here the result owns the array: clearing the ComVariant destroys the array together
    // with its strings or variants, so nothing here destroys it separately.
    v->vt = static_cast<VARTYPE>(VT_ARRAY | type);
    v->parray = array;
    return result;
}

ComVariant names(const std::vector<std::u16string>& list)
{
    return arrayOf(VT_BSTR, list);
}

ComPtr<CSAProperties> newSet()
{
    ComPtr<CSAProperties> set = CSAProperties::CreateInstance();
    EXPECT_TRUE(set);
    return set;
}

// Reports through found whether the entry was set. For an unset entry GetValue writes nothing, so
// the caller gets back the fresh variant declared here.
ComVariant valueAt(CSAProperties& set, LONG index, bool* found)
{
    ComVariant value;
    *found = set.GetValue(index, value.receive());
    return value;
}

class SAPropertiesTest : public sa_error::test::ErrorTest {};

TEST_F(SAPropertiesTest, CreatingASetTakesNoLockOnTheModule)
{
    // The count is compared with its earlier value and not with zero, so locks held elsewhere in
    // the process don't disturb the test.
    const long before = _Module().lockCount();
    ComPtr<CSAProperties> set = newSet();

    EXPECT_EQ(_Module().lockCount(), before);
    EXPECT_EQ(set->GetCount(), 0);
    EXPECT_TRUE(set.as<ISAObject>(ISAObject::iid));
}

TEST_F(SAPropertiesTest, EntriesHoldNamesValuesAndSetFlags)
{
    auto set = newSet();
    set->Resize(3);
    ASSERT_EQ(set->GetCount(), 3);
    EXPECT_FALSE(set->AllSet());

    // Index 1 is left without name or value, so two of the three entries are set and AllSet must
    // still answer false.
    set->SetName(0, u"Size");
    set->SetName(2, u"Owner");
    set->SetValue(0, i4(42).get());
    set->SetValue(2, ComVariant(u"ann").get());

    EXPECT_EQ(set->GetName(0).view(), u"Size");
    EXPECT_TRUE(set->GetName(1).empty());
    EXPECT_TRUE(set->IsSet(0));
    EXPECT_FALSE(set->IsSet(1));
    EXPECT_TRUE(set->IsSet(2));
    EXPECT_FALSE(set->AllSet());

    bool found = false;
    ComVariant size = valueAt(*set, 0, &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(variantutil::VariantEqual(size.get(), i4(42).get()));

    VARIANT untouched;
    VariantInit(&untouched);
    // The variant is seeded with VT_I4 9 so that a write would show. Reading an unset entry is not
    // an error: GetValue answers false and leaves the caller's variant alone.
    untouched.vt = VT_I4;
    untouched.lVal = 9;
    EXPECT_FALSE(set->GetValue(1, &untouched));
    EXPECT_EQ(untouched.vt, VT_I4);
    EXPECT_EQ(untouched.lVal, 9);

    // An empty value still counts as set.
    set->SetValue(1, ComVariant().get());
    // The set flag is kept apart from the value's type: VT_EMPTY stored at index 1 turns IsSet
    // true, and with 0 and 2 already set, AllSet follows.
    EXPECT_TRUE(set->IsSet(1));
    EXPECT_TRUE(set->AllSet());
}

TEST_F(SAPropertiesTest, AnEmptySetHasEverythingSet)
{
    auto set = newSet();
    // With a count of 0 there is no unset entry to find, so the answer is true.
    EXPECT_TRUE(set->AllSet());
}

TEST_F(SAPropertiesTest, ResizeStartsOverWithEmptyEntries)
{
    auto set = newSet();
    set->Resize(2);
    set->SetName(0, u"Size");
    set->SetValue(0, i4(1).get());
    set->SetValue(1, i4(2).get());

    // Growing from 2 to 3 does not keep the first two entries: the name Size and the values 1 and
    // 2 are gone, and three blank entries remain.
    set->Resize(3);

    EXPECT_EQ(set->GetCount(), 3);
    for (LONG i = 0; i < 3; ++i) {
        EXPECT_FALSE(set->IsSet(i)) << i;
        EXPECT_TRUE(set->GetName(i).empty()) << i;
    }
    // A negative size is refused before the present entries are touched, so the count stays 3.
    EXPECT_EQ(raised([&] { set->Resize(-1); }).Error(), E_INVALIDARG);
    EXPECT_EQ(set->GetCount(), 3);
}

TEST_F(SAPropertiesTest, ValuesAreStoredAsCopiesOfWhatTheyReferTo)
{
    auto set = newSet();
    set->Resize(2);
    ComVariant text(u"before");
    set->SetValue(0, text.get());
    // The assignment releases the string "before" that the set was given. Had the set kept the
    // pointer instead of a copy, the later read would touch freed memory.
    text = ComVariant(u"after");

    LONG number = 5;
    VARIANT reference;
    VariantInit(&reference);
    // The value is read through the reference when it is stored. The entry becomes a plain VT_I4
    // holding 5, without VT_BYREF, so changing number to 6 afterwards has no effect on it.
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &number;
    set->SetValue(1, reference);
    number = 6;

    bool found = false;
    // Comparing with a std::u16string compares characters and not pointers, and the temporary that
    // owns the string lives until the end of the statement.
    EXPECT_EQ(valueAt(*set, 0, &found).get().bstrVal, std::u16string(u"before"));
    const ComVariant stored = valueAt(*set, 1, &found);
    EXPECT_EQ(stored.type(), VT_I4);
    EXPECT_EQ(stored.get().lVal, 5);
}

TEST_F(SAPropertiesTest, EveryIndexAccessorRaisesABadIndex)
{
    auto set = newSet();
    set->Resize(2);
    ComVariant out;
    const std::vector<std::pair<const char*, std::function<void(LONG)>>> accessors = {
        {"SetName", [&](LONG i) { set->SetName(i, u"x"); }},
        {"GetName", [&](LONG i) { set->GetName(i); }},
        {"SetValue", [&](LONG i) { set->SetValue(i, i4(1).get()); }},
        {"GetValue", [&](LONG i) { set->GetValue(i, out.receive()); }},
        {"IsSet", [&](LONG i) { set->IsSet(i); }},
    };
    for (const auto& [name, access] : accessors) {
        // With two entries the valid indexes are 0 and 1. The list tries one below, the count
        // itself as the first index past the end, and the largest LONG.
        for (LONG index : {-1L, 2L, 0x7FFFFFFFL}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(index));
            // Besides the code, the raised error must carry a result object that names the unit,
            // so the error information is checked along with DISP_E_BADINDEX.
            const _com_error error = raised([&] { access(static_cast<LONG>(index)); });
            EXPECT_EQ(error.Error(), DISP_E_BADINDEX);
            const auto result = sa_error::test::resultOf(error.ErrorInfo());
            ASSERT_TRUE(result);
            EXPECT_EQ(sa_error::test::textOf(&IPQXResultInfo::get_SourceFile, *result), u"saproperties");
        }
        access(1);  // the last index is inside
    }
    // Index 1 was the only one accepted above, so an unset entry 0 shows that no refused SetValue
    // landed there.
    EXPECT_FALSE(set->IsSet(0));
    // Entry 1 was given a value by the loop, so this call has a valid index and a set entry, and
    // what is refused is the null result pointer.
    EXPECT_EQ(raised([&] { set->GetValue(1, nullptr); }).Error(), E_POINTER);
}

// A model object whose collection holds Size and Owner.
struct Model {
    ComPtr<StubPropertyCollection> properties = make<StubPropertyCollection>();
    ComPtr<StubModelObject> object;

    Model()
    {
        properties->entries[u"Size"] = i4(42);
        properties->entries[u"Owner"] = ComVariant(u"ann");
        object = make<StubModelObject>(properties.get());
    }
    // The cast goes through IPQXModelObject, so the pointer handed out is the IUnknown of that
    // interface.
    IUnknown* unknown() const { return static_cast<sa::IPQXModelObject*>(object.get()); }
};

TEST_F(SAPropertiesTest, LoadValuesTakesWhatTheModelObjectHolds)
{
    Model model;
    auto set = newSet();
    // The five blank entries are there to be replaced: loading sizes the set by the number of
    // names, here three.
    set->Resize(5);

    // Entries follow the order of the names asked for. "Missing" is not in the collection, yet it
    // keeps its place and name and is merely left unset; nothing is raised.
    set->LoadValues(names({u"Owner", u"Missing", u"Size"}).get(), model.unknown());

    ASSERT_EQ(set->GetCount(), 3);
    EXPECT_EQ(set->GetName(0).view(), u"Owner");
    EXPECT_EQ(set->GetName(1).view(), u"Missing");
    EXPECT_EQ(set->GetName(2).view(), u"Size");
    bool found = false;
    EXPECT_EQ(valueAt(*set, 0, &found).get().bstrVal, std::u16string(u"ann"));
    EXPECT_TRUE(found);
    EXPECT_FALSE(set->IsSet(1));
    EXPECT_EQ(valueAt(*set, 2, &found).get().lVal, 42);
    EXPECT_FALSE(set->AllSet());
    const std::vector<std::u16string> asked{u"Owner", u"Missing", u"Size"};
    // The stub records its lookups: one per name, in the order given, including the name that is
    // not found.
    EXPECT_EQ(model.properties->lookedUp, asked);
}

TEST_F(SAPropertiesTest, ALookupThatFailsLeavesItsEntryUnset)
{
    Model model;
    // Size does exist in the collection, but its lookup is made to fail. The failure stays with
    // that entry, and Owner after it is still loaded.
    model.properties->lookupResults[u"Size"] = DISP_E_UNKNOWNNAME;
    auto set = newSet();

    set->LoadValues(names({u"Size", u"Owner"}).get(), model.unknown());

    EXPECT_FALSE(set->IsSet(0));
    EXPECT_TRUE(set->IsSet(1));
}

TEST_F(SAPropertiesTest, AnArrayWithoutNamesChangesNothing)
{
    auto set = newSet();
    set->Resize(1);
    set->SetValue(0, i4(1).get());

    // A null object passes here because there is no name to look up. With one name the same null
    // raises E_POINTER, as LoadValuesNeedsAModelObject shows.
    set->LoadValues(names({}).get(), nullptr);
    ComVariant nullArray;
    nullArray.receive()->vt = VT_ARRAY | VT_BSTR;  // an array never dimensioned
    set->LoadValues(nullArray.get(), nullptr);

    EXPECT_EQ(set->GetCount(), 1);
    EXPECT_TRUE(set->IsSet(0));
}

TEST_F(SAPropertiesTest, LoadValuesNeedsAModelObject)
{
    struct Case {
        const char* what;
        ComPtr<NotAModelObject> object;
        HRESULT expected;
    };
    // An object that lacks the interface is reported like an absent one, as E_POINTER, while
    // another failure code such as E_OUTOFMEMORY reaches the caller unchanged.
    const Case cases[] = {
        {"absent", nullptr, E_POINTER},
        {"without the model interface", make<NotAModelObject>(E_NOINTERFACE), E_POINTER},
        {"failing another way", make<NotAModelObject>(E_OUTOFMEMORY), E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto set = newSet();
        set->Resize(1);
        set->SetValue(0, i4(1).get());
        IUnknown* object = c.object ? static_cast<ISAObject*>(c.object.get()) : nullptr;

        EXPECT_EQ(raised([&] { set->LoadValues(names({u"Size"}).get(), object); }).Error(), c.expected);

        // A refused load must leave the old entry and its flag in place, so the object has to be
        // checked before the set is resized.
        EXPECT_EQ(set->GetCount(), 1);
        EXPECT_TRUE(set->IsSet(0));
    }
}

TEST_F(SAPropertiesTest, AFailingPropertyCollectionIsRaised)
{
    Model model;
    model.object->log.failures["get_Properties"] = E_ACCESSDENIED;
    auto set = newSet();

    const _com_error error = raised([&] { set->LoadValues(names({u"Size"}).get(), model.unknown()); });

    EXPECT_EQ(error.Error(), E_ACCESSDENIED);
    // The set began empty and still is: the name Size was not stored ahead of the failing
    // collection call.
    EXPECT_EQ(set->GetCount(), 0);
}

// A VARIANT whose declared type differs from what it holds; the array it holds is destroyed with it.
ComVariant relabelled(ComVariant value, VARTYPE declared)
{
    VARIANT raw;
    // Ownership moves from value to raw and then into result, so there is one owner throughout and
    // the array is destroyed once.
    value.detach(&raw);
    raw.vt = declared;
    ComVariant result;
    result.attach(&raw);
    return result;
}

ComVariant twoDimensionalNames()
{
    // Each bound is an element count followed by a lower bound, so this is a 1 by 1 array. Its
    // element type is right, and the number of dimensions is what gets it refused.
    SAFEARRAYBOUND bounds[2] = {{1, 0}, {1, 0}};
    VARIANT raw;
    VariantInit(&raw);
    raw.parray = SafeArrayCreate(VT_BSTR, 2, bounds);
    raw.vt = VT_ARRAY | VT_BSTR;
    ComVariant result;
    result.attach(&raw);
    return result;
}

TEST_F(SAPropertiesTest, NamesMustBeTexts)
{
    struct Case {
        const char* what;
        ComVariant value;
        bool byReference;  // passed as a reference to the array
        bool accepted;
    };
    // The declared type alone does not decide. An array of VARIANTs passes when its elements are
    // BSTRs, one I4 among them spoils the whole array, and an array labelled VT_BSTR that really
    // holds VARIANTs is refused.
    const Case cases[] = {
        {"SAFEARRAY of BSTR", names({u"Size", u"Owner"}), false, true},
        {"SAFEARRAY of VARIANT holding BSTRs",
         arrayOf(VT_VARIANT, std::vector<ComVariant>{ComVariant(u"Size"), ComVariant(u"Owner")}), false, true},
        {"SAFEARRAY of BSTR by reference", names({u"Size", u"Owner"}), true, true},
        {"SAFEARRAY of I4", arrayOf(VT_I4, std::vector<LONG>{1, 2}), false, false},
        {"SAFEARRAY of VARIANT holding an I4", arrayOf(VT_VARIANT, std::vector<ComVariant>{i4(1)}), false, false},
        {"SAFEARRAY of VARIANT holding a BSTR and an I4",
         arrayOf(VT_VARIANT, std::vector<ComVariant>{ComVariant(u"Size"), i4(1)}), false, false},
        {"SAFEARRAY of I4 by reference", arrayOf(VT_I4, std::vector<LONG>{1}), true, false},
        {"VARIANTs declared as BSTRs",
         relabelled(arrayOf(VT_VARIANT, std::vector<ComVariant>{ComVariant(u"Size")}), VT_ARRAY | VT_BSTR), false,
         false},
        {"two dimensions", twoDimensionalNames(), false, false},
        {"a text, not an array", ComVariant(u"Size"), false, false},
        {"nothing", ComVariant(), false, false},
    };
    Model model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto set = newSet();
        set->Resize(1);
        set->SetValue(0, i4(1).get());
        // A shallow copy of the struct; c.value keeps ownership, so argument must not be cleared.
        VARIANT argument = c.value.get();
        if (c.byReference) {
            argument.vt = static_cast<VARTYPE>(argument.vt | VT_BYREF);
            // pparray shares its storage with parray in the union, so it has to point at the field
            // inside c.value. Pointing at argument's own parray would make it refer to itself.
            argument.pparray = &const_cast<VARIANT&>(c.value.get()).parray;
        }

        if (c.accepted) {
            set->LoadValues(argument, model.unknown());
            ASSERT_EQ(set->GetCount(), 2);
            EXPECT_EQ(set->GetName(0).view(), u"Size");
            EXPECT_EQ(set->GetName(1).view(), u"Owner");
            EXPECT_TRUE(set->AllSet());
        } else {
            EXPECT_EQ(raised([&] { set->LoadValues(argument, model.unknown()); }).Error(), E_INVALIDARG);
            // The old single entry survives a refusal, even for the array whose first name is
            // valid and whose second element is not.
            EXPECT_EQ(set->GetCount(), 1);
            EXPECT_TRUE(set->IsSet(0));
        }
    }
}

TEST_F(SAPropertiesTest, TheCallersArrayIsLeftUnlocked)
{
    Model model;
    ComVariant list = names({u"Size"});
    auto set = newSet();

    set->LoadValues(list.get(), model.unknown());

    // LoadValues may lock the array while reading but must give the lock back: SafeArrayDestroy
    // fails on an array whose lock count is not zero.
    EXPECT_EQ(list.get().parray->cLocks, 0u);
}

TEST_F(SAPropertiesTest, ToArrayGivesOneVariantPerEntryWithUnsetOnesEmpty)
{
    auto set = newSet();
    set->Resize(3);
    // Index 1 is skipped on purpose, to show that an unset entry keeps its position in the array
    // as VT_EMPTY and is not left out.
    set->SetValue(0, i4(7).get());
    set->SetValue(2, ComVariant(u"ann").get());

    SafeArrayHolder array = set->ToArray();

    ASSERT_NE(array.get(), nullptr);
    VARTYPE type = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(array.get(), &type), S_OK);
    EXPECT_EQ(type, VT_VARIANT);
    ASSERT_EQ(SafeArrayGetDim(array.get()), 1u);
    LONG lower = -1;
    LONG upper = -1;
    SafeArrayGetLBound(array.get(), 1, &lower);
    SafeArrayGetUBound(array.get(), 1, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    std::vector<ComVariant> elements(3);
    for (LONG i = 0; i < 3; ++i) {
        // SafeArrayGetElement copies the element, so each ComVariant owns its string independently
        // of the array.
        EXPECT_EQ(SafeArrayGetElement(array.get(), &i, elements[static_cast<std::size_t>(i)].receive()), S_OK);
    }
    EXPECT_EQ(elements[0].type(), VT_I4);
    EXPECT_EQ(elements[0].get().lVal, 7);
    EXPECT_EQ(elements[1].type(), VT_EMPTY);
    EXPECT_EQ(elements[2].get().bstrVal, std::u16string(u"ann"));

    // The array holds copies: the set keeps its own values.
    set->SetValue(0, i4(8).get());
    ComVariant again;
    LONG first = 0;
    SafeArrayGetElement(array.get(), &first, again.receive());
    EXPECT_EQ(again.get().lVal, 7);
}

TEST_F(SAPropertiesTest, ToArrayOfAnEmptySetIsAnEmptyArray)
{
    auto set = newSet();

    SafeArrayHolder array = set->ToArray();

    ASSERT_NE(array.get(), nullptr);
    // Seeded with 0 so that the expected -1 must come from the call. The element count is upper -
    // lower + 1, which is 0 for bounds 0 and -1.
    LONG upper = 0;
    SafeArrayGetUBound(array.get(), 1, &upper);
    EXPECT_EQ(upper, -1);
}

}  // namespace
