// Tests of the custom-function stand-ins: a function's name, syntax and body (its Text) beside its
// one-line Description, clones, copies and comparison, the collection's items, bad indexes and its
// look-up by name without case, late-bound use, registration and XML.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "platform/reportserver/models/ModelXmlClasses.h"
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
using platform::reportserver::test::textOf;
using testsupport::callByName;

// Builds functions and collections and reads them back through the interfaces. The getters use
// EXPECT, so a failed call is recorded and the default value goes on to the caller's comparison.
class ModelStandInCustomFunctionTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    static ComPtr<sa::IPQXCustomFunction> function(std::u16string_view name, LONG syntax, std::u16string_view body)
    {
        auto made = create<sa::IPQXCustomFunction>(CLSID_CustomFunction);
        EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
        EXPECT_EQ(made->put_Syntax(syntax), S_OK);
        EXPECT_EQ(made->put_Text(ComBstr(body).get()), S_OK);
        return made;
    }
    // Adds the very objects passed in, in the order given, so a test can keep a pointer to one and
    // later compare it with sameObject or change it behind the collection's back.
    static ComPtr<sa::IPQXCustomFunctions> collectionOf(std::initializer_list<ComPtr<sa::IPQXCustomFunction>> items)
    {
        auto collection = create<sa::IPQXCustomFunctions>(CLSID_CustomFunctions);
        for (const auto& item : items) {
            EXPECT_EQ(collection->Add(item.get()), S_OK);
        }
        return collection;
    }
    static std::u16string nameOf(sa::IPQXCustomFunction* item)
    {
        ComBstr name;
        EXPECT_EQ(item->get_Name(name.receive()), S_OK);
        return name.toU16String();
    }
    // On a function, get_Text gives the body. On a collection the text is the joined descriptions,
    // which is why the tests read that one with textOf instead.
    static std::u16string bodyOf(sa::IPQXCustomFunction* item)
    {
        ComBstr body;
        EXPECT_EQ(item->get_Text(body.receive()), S_OK);
        return body.toU16String();
    }
    static LONG syntaxOf(sa::IPQXCustomFunction* item)
    {
        // No test sets this syntax, so it shows up as a mismatch if the getter writes nothing.
        LONG syntax = -99;
        EXPECT_EQ(item->get_Syntax(&syntax), S_OK);
        return syntax;
    }
    static std::u16string descriptionOf(sa::IPQXCustomFunction* item)
    {
        ComBstr description;
        EXPECT_EQ(item->get_Description(description.receive()), S_OK);
        return description.toU16String();
    }
    static ComPtr<sa::IPQXCustomFunction> itemAt(sa::IPQXCustomFunctions* collection, LONG index)
    {
        ComPtr<sa::IPQXCustomFunction> item;
        EXPECT_EQ(collection->get_Item(index, item.put()), S_OK);
        return item;
    }
    // Takes a raw BSTR so that a test can pass null. The start value is -99 rather than -1,
    // because -1 is the answer for a name not found.
    static LONG find(sa::IPQXCustomFunctions* collection, BSTR name)
    {
        LONG index = -99;
        EXPECT_EQ(collection->FindByName(name, &index), S_OK);
        return index;
    }
};

TEST_F(ModelStandInCustomFunctionTest, AFunctionKeepsItsNameSyntaxAndBodyAndDescribesItselfWithoutTheBody)
{
    const auto fresh = create<sa::IPQXCustomFunction>(CLSID_CustomFunction);
    EXPECT_EQ(nameOf(fresh.get()), u"");
    EXPECT_EQ(syntaxOf(fresh.get()), 1) << "a new function is of the first syntax";
    EXPECT_EQ(bodyOf(fresh.get()), u"");

    const auto tax = function(u"Tax", 2, u"Function Tax(x)\r\n  Tax = x * 0.11\r\nEnd Function");
    EXPECT_EQ(nameOf(tax.get()), u"Tax");
    EXPECT_EQ(syntaxOf(tax.get()), 2);
    EXPECT_EQ(bodyOf(tax.get()), u"Function Tax(x)\r\n  Tax = x * 0.11\r\nEnd Function")
        << "Text is the body, not the one-line description";
    EXPECT_EQ(descriptionOf(tax.get()), u"Tax (syntax 2)");

    // The function has a body at this point, so the empty text read next shows that null clears it
    // and is not just ignored.
    EXPECT_EQ(tax->put_Text(nullptr), S_OK);
    EXPECT_EQ(bodyOf(tax.get()), u"") << "a null body is an empty one";
    EXPECT_EQ(tax->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(tax->get_Syntax(nullptr), E_POINTER);
    EXPECT_EQ(tax->get_Text(nullptr), E_POINTER);
    EXPECT_EQ(tax->get_Description(nullptr), E_POINTER);
}

TEST_F(ModelStandInCustomFunctionTest, FunctionsCompareByExactNameSyntaxAndBody)
{
    const auto tax = function(u"Tax", 1, u"old");
    struct Row {
        const char* what;
        const char16_t* name;
        LONG syntax;
        const char16_t* body;
        bool equal;
    };
    // Each row after the first changes one property only, so a failure names the property that was
    // left out. Letter case counts here, for the name as well as the body, although FindByName
    // ignores it.
    const Row rows[] = {
        {"all the same", u"Tax", 1, u"old", true},
        {"name in other letter case", u"TAX", 1, u"old", false},
        {"other syntax", u"Tax", 2, u"old", false},
        {"other body", u"Tax", 1, u"new", false},
        {"body in other letter case", u"Tax", 1, u"OLD", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto other = function(row.name, row.syntax, row.body);
        EXPECT_EQ(equal(tax.get(), other.get()), row.equal);
        EXPECT_EQ(equal(other.get(), tax.get()), row.equal);
    }
    EXPECT_TRUE(equal(tax.get(), tax.get()));
    // Starts as true, so the refused call must itself write false. A caller that ignores the error
    // then does not read the two as equal.
    VARIANT_BOOL same = VARIANT_TRUE;
    EXPECT_EQ(tax->Equals(nullptr, &same), E_POINTER);
    EXPECT_EQ(same, VARIANT_FALSE);
    EXPECT_EQ(tax->Equals(tax.get(), nullptr), E_POINTER);
}

TEST_F(ModelStandInCustomFunctionTest, AFunctionsCloneIsANewEqualObjectAndCopyToFillsTheTargetItself)
{
    const auto tax = function(u"Tax", 1, u"old");
    // A function holds no child objects, so both flags must give the same result: a new object
    // with content of its own.
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        const auto clone = cloneOf(tax.get(), deep);
        ASSERT_TRUE(clone);
        EXPECT_FALSE(sameObject(clone.get(), tax.get()));
        EXPECT_TRUE(equal(clone.get(), tax.get()));
        ASSERT_EQ(clone->put_Text(ComBstr(u"changed").get()), S_OK);
        EXPECT_EQ(bodyOf(tax.get()), u"old") << "the clone changes on its own";
    }

    // Differs from tax in name, syntax and body, so the equality checked below holds only if all
    // three were copied.
    const auto target = function(u"Levy", 2, u"other");
    const sa::IPQXCustomFunction* const held = target.get();
    ASSERT_EQ(tax->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(target.get(), held);
    EXPECT_TRUE(equal(target.get(), tax.get()));
    EXPECT_EQ(bodyOf(target.get()), u"old");
    ASSERT_EQ(tax->put_Text(ComBstr(u"new").get()), S_OK);
    EXPECT_EQ(bodyOf(target.get()), u"old") << "a copy is of the content, not a link";

    // The body is "new" by now. Clearing the target before reading the source would lose it here,
    // where both are the same object.
    EXPECT_EQ(tax->CopyTo(tax.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(bodyOf(tax.get()), u"new") << "copying onto itself changes nothing";
    EXPECT_EQ(tax->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(tax->Clone(VARIANT_TRUE, nullptr), E_POINTER);
}

TEST_F(ModelStandInCustomFunctionTest, TheCollectionHoldsTheFunctionsAddedAndRefusesBadIndexes)
{
    const auto empty = collectionOf({});
    LONG count = -1;
    ASSERT_EQ(empty->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(textOf(empty.get()), u"(empty)");

    const auto tax = function(u"Tax", 1, u"old");
    const auto levy = function(u"Levy", 2, u"body");
    const auto collection = collectionOf({tax, levy});
    ASSERT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(sameObject(itemAt(collection.get(), 0).get(), tax.get())) << "the item is the function held";
    EXPECT_TRUE(sameObject(itemAt(collection.get(), 1).get(), levy.get()));
    // Built from each function's Description, joined by "; ". The bodies "old" and "body" do not
    // appear.
    EXPECT_EQ(textOf(collection.get()), u"Tax (syntax 1); Levy (syntax 2)");

    // The valid indexes are 0 and 1, so these are one below, one past and far past the range.
    for (const LONG bad : {-1L, 2L, 1000L}) {
        SCOPED_TRACE(bad);
        // A new null pointer for each index, so the check after the call shows that a refused
        // get_Item hands out no object.
        ComPtr<sa::IPQXCustomFunction> item;
        EXPECT_EQ(collection->get_Item(bad, item.put()), DISP_E_BADINDEX);
        EXPECT_FALSE(item);
    }
    EXPECT_EQ(collection->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(collection->Add(nullptr), E_POINTER);
    ASSERT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2) << "a refused Add adds nothing";
}

TEST_F(ModelStandInCustomFunctionTest, FindByNameAnswersTheFirstIndexOfTheNameWithoutCaseOrMinusOne)
{
    // Tax and TAX, at indexes 0 and 2, are the same name to the look-up but not to Equals. The
    // order of this list fixes the indexes expected in the rows below.
    const auto collection = collectionOf({function(u"Tax", 1, u"a"), function(u"Levy", 2, u"b"),
                                          function(u"TAX", 1, u"c"), function(u"Straße", 1, u"d")});
    struct Row {
        const char16_t* name;
        LONG index;
    };
    // TAX gives 0 and not 2: the first match without case wins, even over a later exact one.
    // STRASSE finds Straße because folding turns ß into ss, so names of 7 and 6 characters can
    // match and a comparison of lengths beforehand would break this. Ta and "Tax " show that
    // neither a prefix nor a trailing space is accepted.
    const Row rows[] = {
        {u"Tax", 0},     {u"tax", 0}, {u"TAX", 0},   {u"Levy", 1},    {u"lEVY", 1},
        {u"STRASSE", 3}, {u"Ta", -1}, {u"Tax ", -1}, {u"Rebate", -1}, {u"", -1},
    };
    for (const Row& row : rows) {
        // Narrows each UTF-16 unit to a char for the trace message. That is enough while the names
        // in rows are plain ASCII; any other character would be garbled in the message, not in the
        // test.
        SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
        EXPECT_EQ(find(collection.get(), ComBstr(row.name).get()), row.index);
    }
    EXPECT_EQ(find(collection.get(), nullptr), -1) << "a null name is the empty name, which no function has";
    EXPECT_EQ(find(collectionOf({}).get(), ComBstr(u"Tax").get()), -1);
    EXPECT_EQ(collection->FindByName(ComBstr(u"Tax").get(), nullptr), E_POINTER);

    // Renames the function inside the collection, which is not told of it. An index of names built
    // at Add would still answer 0 for tax; reading the names at each call gives 0 for rebate and
    // 2, the remaining TAX, for tax.
    ASSERT_EQ(itemAt(collection.get(), 0)->put_Name(ComBstr(u"Rebate").get()), S_OK);
    EXPECT_EQ(find(collection.get(), ComBstr(u"rebate").get()), 0) << "the look-up reads the items' names now";
    EXPECT_EQ(find(collection.get(), ComBstr(u"tax").get()), 2);
}

TEST_F(ModelStandInCustomFunctionTest, ADeepCloneOrCopyOfTheCollectionHoldsNewFunctionsAShallowOneSharesThem)
{
    // Kept in a variable because its body is changed further down, once the clones and the copy
    // have been made.
    const auto tax = function(u"Tax", 1, u"old");
    const auto collection = collectionOf({tax, function(u"Levy", 2, u"b")});

    const auto deep = cloneOf(collection.get(), true);
    ASSERT_TRUE(deep);
    EXPECT_TRUE(equal(deep.get(), collection.get()));
    EXPECT_FALSE(sameObject(itemAt(deep.get(), 0).get(), tax.get()));
    const auto shallow = cloneOf(collection.get(), false);
    ASSERT_TRUE(shallow);
    EXPECT_TRUE(sameObject(itemAt(shallow.get(), 0).get(), tax.get()));

    // Starts with a function of its own, which the copy has to replace. If it were kept, the
    // target would have three functions and not be equal.
    const auto target = collectionOf({function(u"Other", 1, u"x")});
    ASSERT_EQ(collection->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(target.get(), collection.get()));

    // Must come after both clones and the copy. The shallow clone refers to this object and
    // follows the change, while the deep clone and the deep copy were made from the old body and
    // keep it.
    ASSERT_EQ(tax->put_Text(ComBstr(u"new").get()), S_OK);
    EXPECT_EQ(bodyOf(itemAt(shallow.get(), 0).get()), u"new");
    EXPECT_EQ(bodyOf(itemAt(deep.get(), 0).get()), u"old") << "a deep clone's functions change on their own";
    EXPECT_EQ(bodyOf(itemAt(target.get(), 0).get()), u"old") << "a deep copy's functions change on their own";
    EXPECT_FALSE(equal(deep.get(), collection.get()));
    // The single function is the same object as the collection's first, so every pair that can be
    // compared is equal and only the counts, 1 and 2, tell them apart.
    EXPECT_FALSE(equal(collectionOf({tax}).get(), collection.get())) << "a different count is never equal";
}

TEST_F(ModelStandInCustomFunctionTest, FindByNameAndChangesFromSeveralThreadsAgree)
{
    const auto collection = collectionOf({function(u"Tax", 1, u"a"), function(u"Levy", 2, u"b")});
    std::vector<std::thread> threads;
    // One slot for each thread, so the threads write without a lock. A slot still at -99
    // afterwards belongs to a thread that stopped early, and fails the check below.
    std::vector<LONG> found(8, -99);
    for (std::size_t t = 0; t < found.size(); ++t) {
        // The slot number is captured by value, since the loop changes t while the thread runs.
        // The rest is captured by reference and must outlive the threads, which the joins below
        // ensure.
        threads.emplace_back([&, t] {
            const auto item = function(u"Extra", 1, u"x");
            for (int i = 0; i < 200; ++i) {
                LONG index = -99;
                // Levy stays at index 1 however many functions the other threads add, because Add
                // puts them at the end. Any other answer is stored in the slot and ends the
                // thread.
                if (FAILED(collection->FindByName(ComBstr(u"LEVY").get(), &index)) || index != 1) {
                    found[t] = index;
                    return;
                }
                // True for i = 0, 50, 100 and 150, so each thread adds its function four times
                // while the others are searching.
                if (i % 50 == 0 && FAILED(collection->Add(item.get()))) {
                    return;
                }
            }
            found[t] = 1;
        });
    }
    // All threads are joined before found and the count are read, as both may still change until
    // then.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (LONG index : found) {
        EXPECT_EQ(index, 1);
    }
    LONG count = 0;
    ASSERT_EQ(collection->get_Count(&count), S_OK);
    // The two functions from the start plus four adds from each of eight threads make 34. A lost
    // add would give a smaller count.
    EXPECT_EQ(count, 2 + 8 * 4);
}

TEST_F(ModelStandInCustomFunctionTest, LateBoundClientsReachEveryMemberByName)
{
    const auto tax = create<sa::IPQXCustomFunction>(CLSID_CustomFunction);
    ASSERT_EQ(callByName(tax.get(), u"Name", DISPATCH_PROPERTYPUT, {ComVariant(u"Tax")}), S_OK);
    ASSERT_EQ(callByName(tax.get(), u"Syntax", DISPATCH_PROPERTYPUT, {ComVariant(2)}), S_OK);
    // Put under the name "text" and read back below as "Text": a late-bound member name is matched
    // without regard to case.
    ASSERT_EQ(callByName(tax.get(), u"text", DISPATCH_PROPERTYPUT, {ComVariant(u"body")}), S_OK);
    ComVariant text;
    ASSERT_EQ(callByName(tax.get(), u"Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    ASSERT_EQ(text.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(text.get().bstrVal), u"body");
    ComVariant description;
    ASSERT_EQ(callByName(tax.get(), u"Description", DISPATCH_PROPERTYGET, {}, &description), S_OK);
    EXPECT_EQ(platform::com::bstrView(description.get().bstrVal), u"Tax (syntax 2)");

    const auto collection = collectionOf({});
    ASSERT_EQ(callByName(collection.get(), u"Add", DISPATCH_METHOD, {testsupport::variantOf(tax.get())}), S_OK);
    ComVariant index;
    ASSERT_EQ(callByName(collection.get(), u"FindByName", DISPATCH_METHOD, {ComVariant(u"tAx")}, &index), S_OK);
    // The variant's type is checked before lVal is read, since the union holds a meaningful
    // integer only for VT_I4.
    ASSERT_EQ(index.type(), VT_I4);
    EXPECT_EQ(index.get().lVal, 0);
    ComVariant count;
    ASSERT_EQ(callByName(collection.get(), u"Count", DISPATCH_PROPERTYGET, {}, &count), S_OK);
    EXPECT_EQ(count.get().lVal, 1);
    ComVariant item;
    // The collection has one item, so 5 is out of range. The late-bound caller gets the same error
    // code that a direct get_Item returns.
    EXPECT_EQ(callByName(collection.get(), u"Item", DISPATCH_PROPERTYGET, {ComVariant(5)}, &item), DISP_E_BADINDEX);
}

// Adds a document that save() writes to and load() reads from, so a test can save one object and
// load another from the result without passing the document around.
class ModelStandInCustomFunctionXmlTest : public ModelStandInCustomFunctionTest,
                                          protected platform::reportserver::test::ModelXmlDocument {
protected:
    void SetUp() override
    {
        // The document is created after the base fixture is set up and dropped before it is torn
        // down, so it exists only while the base set-up does. Keep the two functions in mirrored
        // order.
        ModelStandInCustomFunctionTest::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInCustomFunctionTest::TearDown();
    }
};

TEST_F(ModelStandInCustomFunctionXmlTest, AFunctionSavesItsBodyAsTextAndACollectionReadsItsFunctionsBack)
{
    // The < in the body has to be escaped in the saved text. The line break is a bare \n because
    // an XML parser turns \r\n into \n, and such a body would not come back the same from text.
    const auto tax = function(u"Tax", 2, u"If x < 0 Then\nTax = 0");
    // Compared as a whole, so the order of the elements and the version attribute are part of what
    // is tested, not only the values.
    EXPECT_EQ(save(tax.get()),
              u"<Saved version=\"2\"><Name>Tax</Name><Syntax>2</Syntax>"
              u"<Text>If x &lt; 0 Then\nTax = 0</Text></Saved>");
    // All three properties differ from the saved ones, so load() has to replace each of them for
    // the two to be equal.
    const auto readFunction = function(u"Other", 1, u"replaced");
    ASSERT_EQ(load(readFunction.get()), S_OK);
    EXPECT_TRUE(equal(readFunction.get(), tax.get()));

    // A new document, so that the collection is not written into the one that already holds the
    // function.
    newDocument();
    const auto collection = collectionOf({tax, function(u"Levy", 1, u"b")});
    const std::u16string xml = save(collection.get());
    // Each item is written with the name of its class. The search text stops before the end of the
    // tag, so further attributes may follow without breaking the test.
    EXPECT_NE(xml.find(u"<Item xsi:type=\"ReportServer.CustomFunction\""), std::u16string::npos);
    const auto read = collectionOf({});
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), collection.get()));
    // Levy at index 1 shows that the order survived, and that functions read from XML are found by
    // name like those added by hand.
    EXPECT_EQ(find(read.get(), ComBstr(u"LEVY").get()), 1);
}

}  // namespace
