// Tests of a connection information's attribute bag (held from the start, part of the comparison,
// copied by a deep clone, saved and read back with the log-on bag nested in it) and of the
// property bag's own comparison that decides it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using testsupport::variantOf;

using Bag = ComPtr<sa::IPQXPropertyBag>;

// A failed put is recorded by EXPECT and the test goes on, so a later check may fail as a
// consequence. The temporary ComBstr lives to the end of the full expression, which covers the
// whole call.
void put(sa::IPQXPropertyBag* bag, std::u16string_view name, const ComVariant& value)
{
    EXPECT_EQ(bag->put_Value(ComBstr(name).get(), value.get()), S_OK);
}

ComVariant get(sa::IPQXPropertyBag* bag, std::u16string_view name)
{
    ComVariant value;
    EXPECT_EQ(bag->get_Value(ComBstr(name).get(), value.receive()), S_OK);
    return value;
}

// The result may be null, since a connection information can hold a null bag; callers that put or
// read values through it rely on the bag being there. It asks the object afresh on each call,
// which lets the tests see a replaced bag and compare identities.
Bag attributesOf(sa::IPQXConnectionInfo* info)
{
    Bag bag;
    EXPECT_EQ(info->get_Attributes(bag.put()), S_OK);
    return bag;
}

// A kind-5 log-on with a nested log-on bag, the shape that exercises every part of the bag.
ComPtr<sa::IPQXConnectionInfo> logOn()
{
    // Two calls build two unrelated objects, each with its own attribute bag and nested bag.
    // Equality between them can therefore come only from comparing values, and a change to one
    // can't reach the other.
    auto info = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    EXPECT_EQ(info->put_Kind(5), S_OK);
    EXPECT_EQ(info->put_UserName(ComBstr(u"admin").get()), S_OK);
    const Bag attributes = attributesOf(info.get());
    // The order of the puts matters to the save test, which expects "Database DLL" as the first
    // entry of the attributes and "Data Source" as the first of the nested bag.
    put(attributes.get(), u"Database DLL", variantOf(u"pdvurno.dll"));
    put(attributes.get(), u"QE_DatabaseType", variantOf(u"ODBC"));
    put(attributes.get(), u"QE_SQLDB", ComVariant(true));
    const Bag logon = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    put(logon.get(), u"Data Source", variantOf(u"timbangan01"));
    put(logon.get(), u"Port", variantOf(LONG{1433}));
    put(attributes.get(), u"QE_LogonProperties", variantOf(logon.get()));
    return info;
}

class ConnectionInfoStandInTest : public platform::reportserver::test::ModelStandInFixture,
                                  protected platform::reportserver::test::ModelXmlDocument {
protected:
    void SetUp() override
    {
        // The fixture is set up before the document is made, and TearDown undoes the two in the
        // opposite order.
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }
};

TEST_F(ConnectionInfoStandInTest, ANewConnectionInfoHoldsAnEmptyBagThatTakesValuesInPlace)
{
    const auto info = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    const Bag attributes = attributesOf(info.get());
    ASSERT_TRUE(attributes);
    // Starting at -1 means that a call which wrote nothing could not pass for a count of 0.
    LONG count = -1;
    EXPECT_EQ(attributes->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    put(attributes.get(), u"Server Name", variantOf(u"timbangan01"));
    EXPECT_TRUE(sameObject(attributesOf(info.get()).get(), attributes.get())) << "the held bag itself";
    // The value was put as "Server Name" and is read as "server name", so the lookup has to ignore
    // the case of names to give back a text.
    EXPECT_EQ(get(attributesOf(info.get()).get(), u"server name").get().vt, VT_BSTR);

    EXPECT_EQ(info->get_Attributes(nullptr), E_POINTER);
    EXPECT_EQ(info->put_Attributes(nullptr), S_OK);
    EXPECT_FALSE(attributesOf(info.get())) << "a null bag is kept as null";
}

TEST_F(ConnectionInfoStandInTest, TheAttributesTakePartInTheComparison)
{
    using Change = std::function<void(sa::IPQXConnectionInfo*)>;
    // The change is applied to the second of two freshly built log-ons, and equal is the answer
    // expected afterwards.
    struct Case {
        const char* what;
        Change change;
        bool equal;
    };
    // Names match without regard to case, but values must agree in type and exact content.
    // VARIANT_TRUE is -1, so a LONG of -1 holds the same number as the original QE_SQLDB and
    // differs only in type. An added name counts even when its text is empty: five entries against
    // four.
    const Case cases[] = {
        {"nothing changed", [](sa::IPQXConnectionInfo*) {}, true},
        {"a name in other case", [](auto* i) { put(attributesOf(i).get(), u"qe_sqldb", ComVariant(true)); }, true},
        {"a value", [](auto* i) { put(attributesOf(i).get(), u"QE_SQLDB", ComVariant(false)); }, false},
        {"a value of another type", [](auto* i) { put(attributesOf(i).get(), u"QE_SQLDB", variantOf(LONG{-1})); },
         false},
        {"a text in other case", [](auto* i) { put(attributesOf(i).get(), u"QE_DatabaseType", variantOf(u"odbc")); },
         false},
        {"one more name", [](auto* i) { put(attributesOf(i).get(), u"URI", variantOf(u"")); }, false},
        {"one name fewer", [](auto* i) { EXPECT_EQ(attributesOf(i)->Remove(ComBstr(u"Database DLL").get()), S_OK); },
         false},
        {"a nested value",
         [](auto* i) {
             // The nested bag is edited where it stands and not put back. The comparison sees the
             // new port because the variant hands out the held bag itself, not a copy.
             const ComVariant nested = get(attributesOf(i).get(), u"QE_LogonProperties");
             ComPtr<sa::IPQXPropertyBag> logon(
                 ComPtr<IUnknown>(nested.get().punkVal).as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid));
             put(logon.get(), u"Port", variantOf(LONG{1434}));
         },
         false},
        {"no bag", [](auto* i) { EXPECT_EQ(i->put_Attributes(nullptr), S_OK); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = logOn();
        const auto b = logOn();
        c.change(b.get());
        // Both directions are asked because a comparison that walked only one side's names would
        // miss an extra name on the other side.
        EXPECT_EQ(equal(a.get(), b.get()), c.equal);
        EXPECT_EQ(equal(b.get(), a.get()), c.equal);
    }
}

TEST_F(ConnectionInfoStandInTest, ADeepCloneCopiesTheBagAndAShallowOneSharesIt)
{
    const auto info = logOn();
    // The second argument chooses a deep clone (true) or a shallow one (false).
    const auto deep = cloneOf(info.get(), true);
    const auto shallow = cloneOf(info.get(), false);
    // Equality is checked before the edit below, which then shows that the two equal bags are
    // separate objects.
    EXPECT_TRUE(equal(deep.get(), info.get()));
    EXPECT_FALSE(sameObject(attributesOf(deep.get()).get(), attributesOf(info.get()).get()));
    EXPECT_TRUE(sameObject(attributesOf(shallow.get()).get(), attributesOf(info.get()).get()));

    put(attributesOf(deep.get()).get(), u"Database DLL", variantOf(u"pdgudang.dll"));
    EXPECT_FALSE(equal(deep.get(), info.get()));
    EXPECT_EQ(ComBstr(get(attributesOf(info.get()).get(), u"Database DLL").get().bstrVal).view(), u"pdvurno.dll")
        << "editing the clone's bag leaves the original alone";
}

TEST_F(ConnectionInfoStandInTest, TheBagIsSavedWithItsNestedBagAndReadsBackEqual)
{
    const auto info = logOn();
    const std::u16string xml = save(info.get());
    // The opening tag and the first entry are searched for as one string, so the match also proves
    // that nothing stands between them.
    EXPECT_NE(xml.find(u"<Attributes><Entry name=\"Database DLL\""), std::u16string::npos) << "entries in order";
    EXPECT_NE(xml.find(u"<Entry name=\"QE_LogonProperties\" bag=\"1\"><Entry name=\"Data Source\""),
              std::u16string::npos);

    const auto read = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), info.get()));
    // The type has to survive the trip through text: a flag read back as a string would no longer
    // equal the original.
    EXPECT_EQ(get(attributesOf(read.get()).get(), u"QE_SQLDB").get().vt, VT_BOOL);

    const auto bare = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    // A new object starts with an empty bag, so null has to be set explicitly to test the case
    // without one.
    ASSERT_EQ(bare->put_Attributes(nullptr), S_OK);
    // A fresh document keeps the attributes saved above out of the search below.
    dropDocument();
    newDocument();
    EXPECT_EQ(save(bare.get()).find(u"Attributes"), std::u16string::npos) << "a null bag writes nothing";
    const auto readBare = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    ASSERT_EQ(load(readBare.get()), S_OK);
    // The object read into began with an empty bag, so loading must replace it with null when the
    // element is absent; null and empty stay distinct.
    EXPECT_FALSE(attributesOf(readBare.get())) << "and reads back as null";
    EXPECT_TRUE(equal(readBare.get(), bare.get()));
}

TEST_F(ConnectionInfoStandInTest, TwoBagsAreEqualWithTheSameNamesAndValuesInAnyOrder)
{
    const auto filled = [](std::initializer_list<std::pair<std::u16string_view, ComVariant>> entries) {
        Bag bag = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        for (const auto& [name, value] : entries) {
            put(bag.get(), name, value);
        }
        return bag;
    };
    const Bag nested = filled({{u"Port", variantOf(LONG{1})}});
    struct Case {
        const char* what;
        Bag a, b;
        bool equal;
    };
    // The number of entries alone doesn't decide: {A} and {B} both hold one empty value and are
    // still unequal. An empty value also counts as an entry, so {A, B} with B empty differs from
    // {A}. LONG 2 and short 2 differ by type.
    const Case cases[] = {
        {"both empty", filled({}), filled({}), true},
        {"another order, names in other case", filled({{u"A", variantOf(u"x")}, {u"B", variantOf(LONG{2})}}),
         filled({{u"b", variantOf(LONG{2})}, {u"a", variantOf(u"x")}}), true},
        {"texts compare exactly", filled({{u"A", variantOf(u"x")}}), filled({{u"A", variantOf(u"X")}}), false},
        {"a long and a short", filled({{u"A", variantOf(LONG{2})}}), filled({{u"A", variantOf(short{2})}}), false},
        {"a missing name", filled({{u"A", variantOf(u"x")}}), filled({{u"A", variantOf(u"x")}, {u"B", ComVariant()}}),
         false},
        {"the same names, one different", filled({{u"A", ComVariant()}}), filled({{u"B", ComVariant()}}), false},
        {"nested bags by value", filled({{u"L", variantOf(nested.get())}}),
         filled({{u"L", variantOf(filled({{u"port", variantOf(LONG{1})}}).get())}}), true},
        {"nested bags that differ", filled({{u"L", variantOf(nested.get())}}),
         filled({{u"L", variantOf(filled({{u"Port", variantOf(LONG{2})}}).get())}}), false},
        {"a bag and a null object", filled({{u"L", variantOf(nested.get())}}),
         filled({{u"L", variantOf(static_cast<IUnknown*>(nullptr))}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at VARIANT_TRUE means an unequal pair passes only if the first call writes its
        // answer.
        VARIANT_BOOL same = VARIANT_TRUE;
        EXPECT_EQ(c.a->Equals(c.b.get(), &same), S_OK);
        EXPECT_EQ(same != VARIANT_FALSE, c.equal);
        EXPECT_EQ(c.b->Equals(c.a.get(), &same), S_OK);
        EXPECT_EQ(same != VARIANT_FALSE, c.equal);
    }
    const Bag bag = filled({{u"A", variantOf(u"x")}});
    VARIANT_BOOL same = VARIANT_TRUE;
    EXPECT_EQ(bag->Equals(nullptr, &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE) << "a null bag is unequal";
    EXPECT_EQ(bag->Equals(bag.get(), nullptr), E_POINTER);
}

TEST_F(ConnectionInfoStandInTest, BagsThatHoldThemselvesCompareToAnEnd)
{
    // The bag is put into itself under "Self". Comparing two such bags by value leads from the
    // pair back to the same pair, so a comparison that simply followed nested bags would never
    // return.
    const auto selfHolding = [](const char16_t* text) {
        Bag bag = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        put(bag.get(), u"Text", variantOf(text));
        put(bag.get(), u"Self", variantOf(bag.get()));
        return bag;
    };
    const Bag a = selfHolding(u"x");
    const Bag b = selfHolding(u"x");
    const Bag c = selfHolding(u"y");
    // Here the start value is VARIANT_FALSE, so the equal answer has to be written by the call.
    // Bag c differs from a only in "Text", which must still be noticed despite the cycle.
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b.get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    EXPECT_EQ(a->Equals(c.get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE);
    // The cycles are broken by hand: the bags hold references to themselves.
    for (const Bag* bag : {&a, &b, &c}) {
        EXPECT_EQ((*bag)->Remove(ComBstr(u"Self").get()), S_OK);
    }
}

}  // namespace
