// Tests of the stand-ins a report viewer's calls meet: the byte array (copies in and out, the
// types it takes), the filter and the data definition holding it (and the copy of itself a viewing
// request carries), parameter fields with their current values, the record-search result, the
// triggered alerts and the report options; each compared, cloned, described and read back from
// the XML it saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/PersistXml.h"
#include "platform/com/SafeArray.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/RecordSearchResultInterfaces.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"
#include "reportserver/testing/ByteArrays.h"
#include "reportserver/testing/FakeRemoteAgent.h"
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

using Bytes = std::vector<std::uint8_t>;

// Exercises the model objects that take part in viewing a report, through their COM interfaces and
// in some places by name through IDispatch. The base fixture registers the library for each test,
// and the helpers below build objects in one call or turn their contents into C++ values that can
// be compared. Most tests follow one path: put values in, read them back, clone and compare, then
// save to XML and load into a second object that must compare equal. The fixture keeps the XML
// document of the latest save or load, which has to be released before the base class checks that
// no object is left.
class ModelStandInViewingTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    // Google Test destroys the fixture after TearDown, so the two members would still hold their
    // XML objects during the base class's DllCanUnloadNow check. Releasing them first and calling
    // the base class last lets that check see just what the test itself left behind.
    void TearDown() override
    {
        element_ = nullptr;
        document_ = nullptr;
        ModelStandInFixture::TearDown();
    }

    // Saves the object into a new document and loads that into `target`; answers the saved text.
    template <typename Interface>
    std::u16string saveAndLoad(Interface* object, Interface* target, HRESULT expectedLoad = S_OK)
    {
        // Each call starts a new document, so nothing saved by an earlier call in the same test
        // can be read back by this one.
        EXPECT_EQ(platform::com::createXmlDocument(document_.put()), S_OK);
        EXPECT_EQ(document_->createElement(ComBstr(u"Saved").get(), element_.put()), S_OK);
        EXPECT_EQ(document_->appendChild(element_.get(), nullptr), S_OK);
        const auto saving = ComPtr<Interface>(object).template as<ISPersistXml>(ISPersistXml::iid);
        EXPECT_EQ(saving->SaveXml(element_.get(), 1, nullptr), S_OK);
        ComBstr xml;
        // The text is taken between saving and loading, so the answer is what the object wrote,
        // whatever the load does afterwards.
        EXPECT_EQ(document_->get_xml(xml.receive()), S_OK);
        const auto loading = ComPtr<Interface>(target).template as<ISPersistXml>(ISPersistXml::iid);
        EXPECT_EQ(loading->LoadXml(element_.get(), nullptr), expectedLoad);
        // Many callers ignore this text and compare the two objects instead; the text matters
        // where the saved form itself is being tested.
        return xml.toU16String();
    }
    // Loads the text given into the object.
    template <typename Interface>
    HRESULT loadText(Interface* object, std::u16string_view xml)
    {
        EXPECT_EQ(platform::com::createXmlDocument(document_.put()), S_OK);
        VARIANT_BOOL parsed = VARIANT_FALSE;
        EXPECT_EQ(document_->loadXml(ComBstr(xml).get(), &parsed), S_OK);
        // The object loads from the root element, whatever its name. The texts used in the tests
        // call it "Saved", as saveAndLoad does.
        EXPECT_EQ(document_->get_documentElement(element_.put()), S_OK);
        // The result is returned and not checked here, because callers test refused texts
        // (E_INVALIDARG) as well as accepted ones.
        return ComPtr<Interface>(object).template as<ISPersistXml>(ISPersistXml::iid)->LoadXml(element_.get(), nullptr);
    }

    // Replaced by each saveAndLoad or loadText call and kept until TearDown, so a test may hold a
    // document after its last use of it.
    ComPtr<IXmlDomDocument> document_;
    // The node that objects save into and load from; it belongs to document_.
    ComPtr<IXmlDomElement> element_;
};

// A VT_ARRAY|VT_UI1 VARIANT holding the bytes, with the lower bound given.
ComVariant byteVariant(const Bytes& bytes, LONG lowerBound = 0)
{
    ComVariant value;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lowerBound, static_cast<ULONG>(bytes.size()));
    EXPECT_NE(array, nullptr);
    void* data = nullptr;
    // Access locks the array until SafeArrayUnaccessData is called. A locked array cannot be
    // destroyed, so the two calls have to stay paired.
    EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
    std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    // From here the VARIANT holds the array, which is why this function does not destroy it. The
    // type and the pointer must be set together, as the type tells whoever clears the VARIANT what
    // there is to free.
    VARIANT* slot = value.receive();
    slot->vt = VT_ARRAY | VT_UI1;
    slot->parray = array;
    return value;
}

// Copies the contents out and checks the shape on the way: one dimension, starting at index 0, of
// type VT_UI1. The array stays with the caller, which must still free it or leave it to the
// VARIANT that holds it.
Bytes bytesOf(SAFEARRAY* array)
{
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    // The starting values are chosen for a failed call: -1 fails the check for a lower bound of 0,
    // and -2 - (-1) + 1 gives a length of 0, so nothing is read through a bad pointer.
    LONG lower = -1;
    LONG upper = -2;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0) << "handed out from index 0";
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
    const auto* first = static_cast<const std::uint8_t*>(data);
    // The upper bound is inclusive, hence the + 1. Five bytes have the bounds 0 and 4, giving 4 -
    // 0 + 1 = 5; an empty array has the bounds 0 and -1, giving 0.
    Bytes bytes(first, first + (upper - lower + 1));
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    return bytes;
}

// Reads through GetBytes, which gives the caller an array of its own, so this overload destroys it
// after copying.
Bytes bytesOf(IPQXByteArray* byteArray)
{
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(byteArray->GetBytes(&array), S_OK);
    // A null array counts as no bytes, so a test of an emptied object accepts either a null array
    // or one of length 0.
    if (array == nullptr) {
        return {};
    }
    Bytes bytes = bytesOf(array);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    return bytes;
}

// Fills the object through put_Bytes from a VARIANT that exists just for that statement, so
// reading the bytes later relies on the object having made its own copy.
ComPtr<IPQXByteArray> byteArrayOf(const Bytes& bytes)
{
    auto made = create<IPQXByteArray>(CLSID_ByteArray);
    EXPECT_EQ(made->put_Bytes(byteVariant(bytes).get()), S_OK);
    return made;
}

// Builds a filter through its public setter, as a client would. The formula is taken as plain text
// and is not evaluated anywhere in these tests.
ComPtr<sa::IPQXFilter> filterOf(std::u16string_view formula)
{
    auto made = create<sa::IPQXFilter>(CLSID_Filter);
    EXPECT_EQ(made->put_FormulaText(ComBstr(formula).get()), S_OK);
    return made;
}

// Adds the values in the order given, which the tests rely on when they compare lists or read an
// item by index.
ComPtr<sa::IPQXValues> valuesOf(std::initializer_list<ComVariant> values)
{
    auto made = create<sa::IPQXValues>(CLSID_Values);
    for (const ComVariant& value : values) {
        EXPECT_EQ(made->Add(value.get()), S_OK);
    }
    return made;
}

// Gives the bare formula, while textOf gives a description with "filter: " in front of it.
std::u16string formulaOf(sa::IPQXFilter* filter)
{
    ComBstr text;
    EXPECT_EQ(filter->get_FormulaText(text.receive()), S_OK);
    return text.toU16String();
}

// ---- ByteArray ----

TEST_F(ModelStandInViewingTest, AByteArrayHandsOutACopyOfItsBytesThatTheCallerOwns)
{
    // The zero in the middle shows that the bytes are not treated as text ending at a NUL, and
    // 0xFF shows that high values survive.
    const Bytes page{0x25, 0x50, 0x00, 0xFF, 0x0A};
    const auto byteArray = byteArrayOf(page);
    LONG size = -1;
    EXPECT_EQ(byteArray->get_Size(&size), S_OK);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(textOf(byteArray.get()), u"5 bytes");

    SAFEARRAY* first = nullptr;
    ASSERT_EQ(byteArray->GetBytes(&first), S_OK);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(first, &data), S_OK);
    static_cast<std::uint8_t*>(data)[0] = 0x99;  // the caller's copy, changed
    // The lock has to be released before SafeArrayDestroy, which refuses an array that is still
    // being accessed.
    ASSERT_EQ(SafeArrayUnaccessData(first), S_OK);
    ASSERT_EQ(SafeArrayDestroy(first), S_OK);
    EXPECT_EQ(bytesOf(byteArray.get()), page) << "the object's bytes are not the copy handed out";

    ComVariant viaVariant;
    ASSERT_EQ(byteArray->get_Bytes(viaVariant.receive()), S_OK);
    ASSERT_EQ(viaVariant.type(), VT_ARRAY | VT_UI1);
    // The VARIANT holds this array, so it is read in place with the SAFEARRAY overload and not
    // destroyed by the test.
    EXPECT_EQ(bytesOf(viaVariant.get().parray), page);
    EXPECT_EQ(byteArray->GetBytes(nullptr), E_POINTER);
    EXPECT_EQ(byteArray->get_Bytes(nullptr), E_POINTER);
}

TEST_F(ModelStandInViewingTest, AByteArrayTakesByteArraysByValueOrByReferenceAndNothingElse)
{
    // The object starts with contents, so each accepted value below must replace the bytes and not
    // add to them.
    const auto byteArray = byteArrayOf({1, 2, 3});

    // A lower bound other than 0 is read from where it starts.
    ASSERT_EQ(byteArray->put_Bytes(byteVariant({7, 8}, 5).get()), S_OK);
    // The source array had the indexes 5 and 6. The bytes come back at 0 and 1, since bytesOf also
    // checks that the lower bound is 0.
    EXPECT_EQ(bytesOf(byteArray.get()), (Bytes{7, 8}));

    ComVariant held = byteVariant({4, 5, 6});
    // A plain VARIANT, because it merely points at an array that "held" still holds. Clearing it
    // as an owner would free that array twice.
    VARIANT byReference;
    VariantInit(&byReference);
    byReference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    SAFEARRAY* array = held.get().parray;
    // VT_BYREF needs the address of a pointer to the array, so the local variable must stay alive
    // for the length of the call.
    byReference.pparray = &array;
    ASSERT_EQ(byteArray->put_Bytes(byReference), S_OK);
    EXPECT_EQ(bytesOf(byteArray.get()), (Bytes{4, 5, 6}));

    // Each entry gives a count and then a lower bound, so this is a 2 by 2 array starting at 0 in
    // both dimensions.
    SAFEARRAYBOUND square[] = {{2, 0}, {2, 0}};
    ComVariant twoDimensions;
    VARIANT* slot = twoDimensions.receive();
    // The element type is the accepted one, which leaves the number of dimensions as the reason
    // for the refusal.
    slot->vt = VT_ARRAY | VT_UI1;
    slot->parray = SafeArrayCreate(VT_UI1, 2, square);
    // A text, a number and an array of the wrong shape. The VARIANT with the array is moved, so
    // there is still one holder to free it.
    const ComVariant rejected[] = {ComVariant(u"42"), ComVariant(LONG{42}), std::move(twoDimensions)};
    for (const ComVariant& value : rejected) {
        SCOPED_TRACE(value.type());
        EXPECT_EQ(byteArray->put_Bytes(value.get()), E_INVALIDARG);
        EXPECT_EQ(bytesOf(byteArray.get()), (Bytes{4, 5, 6})) << "a refused value changes nothing";
    }

    ASSERT_EQ(byteArray->put_Bytes(ComVariant().get()), S_OK);
    EXPECT_EQ(bytesOf(byteArray.get()), Bytes{}) << "VT_EMPTY empties it";
    EXPECT_EQ(textOf(byteArray.get()), u"0 bytes");
}

TEST_F(ModelStandInViewingTest, AByteArrayIsReachedThroughIDispatchAndComparesItsBytes)
{
    const auto byteArray = create<IPQXByteArray>(CLSID_ByteArray);
    // Goes through the name and the argument conversion of IDispatch, the way a script client
    // reaches the property.
    ASSERT_EQ(callByName(byteArray.get(), u"Bytes", DISPATCH_PROPERTYPUT, {byteVariant({0x34, 0x32})}), S_OK);
    ComVariant size;
    ASSERT_EQ(callByName(byteArray.get(), u"Size", DISPATCH_PROPERTYGET, {}, &size), S_OK);
    EXPECT_EQ(size.get().lVal, 2);
    ComVariant bytes;
    ASSERT_EQ(callByName(byteArray.get(), u"Bytes", DISPATCH_PROPERTYGET, {}, &bytes), S_OK);
    ASSERT_EQ(bytes.type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(bytesOf(bytes.get().parray), (Bytes{0x34, 0x32}));

    const auto clone = cloneOf(byteArray.get(), true);
    EXPECT_FALSE(sameObject(clone.get(), byteArray.get()));
    EXPECT_TRUE(equal(clone.get(), byteArray.get()));
    // A prefix of the contents is not equal to them, so the lengths have to be compared too.
    EXPECT_FALSE(equal(byteArrayOf({0x34}).get(), byteArray.get()));
    EXPECT_FALSE(equal(byteArrayOf({0x32, 0x34}).get(), byteArray.get())) << "order counts";
}

TEST_F(ModelStandInViewingTest, AByteArraySavesItsBytesAsHexadecimalTextAndRefusesBrokenText)
{
    const auto saved = byteArrayOf({0x00, 0xAB, 0x7F});
    const auto read = create<IPQXByteArray>(CLSID_ByteArray);
    // Each byte becomes two upper-case digits with the leading zero kept, so 0x00 is written as 00
    // and the three bytes give six digits. The version is an attribute of the element that was
    // passed in.
    EXPECT_EQ(saveAndLoad(saved.get(), read.get()), u"<Saved version=\"2\"><Bytes>00AB7F</Bytes></Saved>");
    EXPECT_TRUE(equal(read.get(), saved.get()));

    // The first text has an odd number of digits, so its last byte is incomplete; the second has a
    // character that is not a hexadecimal digit. In both, some digits are valid before the fault,
    // so the object may not store bytes until the whole text has been read.
    for (const char16_t* broken : {u"<Saved><Bytes>ABC</Bytes></Saved>", u"<Saved><Bytes>0G</Bytes></Saved>"}) {
        SCOPED_TRACE(std::u16string(broken).size());
        EXPECT_EQ(loadText(read.get(), broken), E_INVALIDARG);
        EXPECT_EQ(bytesOf(read.get()), (Bytes{0x00, 0xAB, 0x7F})) << "a failed read changes nothing";
    }
    // This text has no version attribute and must load all the same.
    ASSERT_EQ(loadText(read.get(), u"<Saved><Bytes>ff01</Bytes></Saved>"), S_OK);
    EXPECT_EQ(bytesOf(read.get()), (Bytes{0xFF, 0x01})) << "lower-case digits are read too";
}

TEST_F(ModelStandInViewingTest, AFakeReplysByteArrayIsMadeFromBytesOrTextWithoutAClosingNul)
{
    // The literal has a closing NUL in memory, but the view covers two characters, so two bytes
    // are expected.
    const auto page = platform::reportserver::makeByteArray(std::string_view("42"));
    ASSERT_TRUE(page);
    EXPECT_EQ(bytesOf(page.get()), (Bytes{'4', '2'}));
    // 262144 is 4 times 65536, so a length cut down to 16 bits would become 0 and fail the
    // comparison.
    const Bytes large(262144, 0x5A);
    const auto export_ = platform::reportserver::makeByteArray(large);
    ASSERT_TRUE(export_);
    EXPECT_EQ(bytesOf(export_.get()), large);
    // An empty view gives an object without bytes, not a null pointer, so a caller can tell an
    // empty reply from none.
    const auto empty = platform::reportserver::makeByteArray(std::string_view());
    ASSERT_TRUE(empty);
    EXPECT_EQ(textOf(empty.get()), u"0 bytes");

    // As the agent hands it back: the result's reply is the very object given.
    const auto result = platform::reportserver::FakeRemoteAgent::makeResult(S_OK, page.get());
    ASSERT_TRUE(result);
    ComPtr<IUnknown> reply;
    ASSERT_EQ(result->get_ReplyObject(reply.put()), S_OK);
    EXPECT_TRUE(sameObject(reply.get(), page.get()));
}

// ---- Filter and DataDefinition ----

TEST_F(ModelStandInViewingTest, FiltersCompareTheirFormulaCaseSensitively)
{
    const auto filter = filterOf(u"{tbTimbang.NoPol} = \"B 1234 XY\"");
    // The description adds a prefix and shows the formula unchanged, quotation marks included.
    EXPECT_EQ(textOf(filter.get()), u"filter: {tbTimbang.NoPol} = \"B 1234 XY\"");
    EXPECT_TRUE(equal(filter.get(), filterOf(u"{tbTimbang.NoPol} = \"B 1234 XY\"").get()));
    EXPECT_FALSE(equal(filter.get(), filterOf(u"{tbTimbang.NoPol} = \"b 1234 xy\"").get()))
        << "a change of case changes the formula";
    // A filter that was never given a formula answers empty text and reports success.
    EXPECT_EQ(formulaOf(create<sa::IPQXFilter>(CLSID_Filter).get()), u"");

    const auto read = create<sa::IPQXFilter>(CLSID_Filter);
    saveAndLoad(filter.get(), read.get());
    // The formula contains quotation marks, so it has to come through being written as XML and
    // parsed again.
    EXPECT_TRUE(equal(read.get(), filter.get()));
}

TEST_F(ModelStandInViewingTest, ADataDefinitionHoldsItsRecordFilterItselfAndDeepClonesIt)
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ComPtr<sa::IPQXFilter> none;
    ASSERT_EQ(definition->get_RecordFilter(none.put()), S_OK);
    EXPECT_FALSE(none) << "a new definition has no record filter";
    EXPECT_EQ(textOf(definition.get()), u"data definition: no record filter");

    const auto filter = filterOf(u"{tbTimbang.Netto} > 0");
    // The definition keeps a reference to this very filter and not a copy, which the later steps
    // depend on.
    ASSERT_EQ(definition->put_RecordFilter(filter.get()), S_OK);
    ComPtr<sa::IPQXFilter> held;
    ASSERT_EQ(definition->get_RecordFilter(held.put()), S_OK);
    EXPECT_TRUE(sameObject(held.get(), filter.get()));
    // The definition's description contains the filter's own description, so "filter: " appears
    // inside it.
    EXPECT_EQ(textOf(definition.get()), u"data definition: filter: {tbTimbang.Netto} > 0");

    const auto deep = cloneOf(definition.get(), true);
    // The shallow clone refers to the same filter as the original, while the deep clone has a
    // filter of its own.
    const auto shallow = cloneOf(definition.get(), false);
    ComPtr<sa::IPQXFilter> deepFilter;
    ComPtr<sa::IPQXFilter> shallowFilter;
    ASSERT_EQ(deep->get_RecordFilter(deepFilter.put()), S_OK);
    ASSERT_EQ(shallow->get_RecordFilter(shallowFilter.put()), S_OK);
    EXPECT_FALSE(sameObject(deepFilter.get(), filter.get()));
    EXPECT_TRUE(sameObject(shallowFilter.get(), filter.get()));
    EXPECT_TRUE(equal(deep.get(), definition.get()));

    // The change is made on the filter itself and is seen through the definition that holds it.
    // The deep clone keeps the old formula, so the two stop being equal.
    ASSERT_EQ(filter->put_FormulaText(ComBstr(u"{tbTimbang.Netto} > 10").get()), S_OK);
    EXPECT_FALSE(equal(deep.get(), definition.get())) << "a change to the held filter changes the definition";
    EXPECT_FALSE(equal(definition.get(), create<sa::IPQXDataDefinition>(CLSID_DataDefinition).get()));

    // Putting null removes the filter, after which the definition equals one that was just
    // created.
    ASSERT_EQ(definition->put_RecordFilter(nullptr), S_OK);
    EXPECT_TRUE(equal(definition.get(), create<sa::IPQXDataDefinition>(CLSID_DataDefinition).get()));
}

TEST_F(ModelStandInViewingTest, TheViewingDataDefinitionIsANewDeepCloneTakenWhenAsked)
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    const auto filter = filterOf(u"{tbTimbang.Shift} = 1");
    ASSERT_EQ(definition->put_RecordFilter(filter.get()), S_OK);

    // The property answers IDispatch, so the test has to query for the definition's own interface
    // before it can compare.
    ComPtr<IDispatch> viewing;
    ASSERT_EQ(definition->get_ViewingDataDefinition(viewing.put()), S_OK);
    ASSERT_TRUE(viewing);
    EXPECT_FALSE(sameObject(viewing.get(), definition.get()));
    const auto asDefinition = viewing.as<sa::IPQXDataDefinition>(sa::IPQXDataDefinition::iid);
    ASSERT_TRUE(asDefinition);
    EXPECT_TRUE(equal(asDefinition.get(), definition.get()));

    // The filter is changed after the copy was taken. The copy must keep the old formula, which a
    // copy that shared the filter would not.
    ASSERT_EQ(filter->put_FormulaText(ComBstr(u"changed while the request travels").get()), S_OK);
    EXPECT_EQ(textOf(asDefinition.get()), u"data definition: filter: {tbTimbang.Shift} = 1");

    ComVariant viaDispatch;
    ASSERT_EQ(callByName(definition.get(), u"ViewingDataDefinition", DISPATCH_PROPERTYGET, {}, &viaDispatch), S_OK);
    // By name, the object arrives in the VARIANT as VT_DISPATCH, which is the form script clients
    // can call.
    EXPECT_EQ(viaDispatch.type(), VT_DISPATCH);
    EXPECT_EQ(definition->get_ViewingDataDefinition(nullptr), E_POINTER);
}

TEST_F(ModelStandInViewingTest, ADataDefinitionSavesItsRecordFilterAsAnObjectAndReadsItBack)
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    // The test lets go of the filter at the end of this statement, so the definition's own
    // reference keeps it alive for the save.
    ASSERT_EQ(definition->put_RecordFilter(filterOf(u"{tbTimbang.Netto} > 0").get()), S_OK);
    const auto read = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    const std::u16string xml = saveAndLoad(definition.get(), read.get());
    // The type is saved as the ProgID of the class, which tells the reader what kind of object to
    // create. The text searched for stops before the closing bracket, so further attributes may
    // follow it.
    EXPECT_NE(xml.find(u"<RecordFilter xsi:type=\"ReportServer.Filter\""), std::u16string::npos) << "saved: ";
    EXPECT_TRUE(equal(read.get(), definition.get()));

    const auto empty = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    // "read" still holds the filter from the load above, so loading a definition without one has
    // to remove it and not just leave the member alone.
    saveAndLoad(empty.get(), read.get());
    EXPECT_TRUE(equal(read.get(), empty.get())) << "no filter reads back as no filter";
}

// ---- Values and ParameterField ----

TEST_F(ModelStandInViewingTest, ValuesKeepPlainValuesInOrderAndRefuseObjects)
{
    const auto values = valuesOf({ComVariant(LONG{2026}), ComVariant(u"Jakarta")});
    LONG count = 0;
    EXPECT_EQ(values->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(textOf(values.get()), u"2026; Jakarta");
    ComVariant item;
    ASSERT_EQ(values->get_Item(1, item.receive()), S_OK);
    EXPECT_EQ(platform::com::bstrView(item.get().bstrVal), u"Jakarta");
    // Indexes start at 0, so a list of two accepts 0 and 1. Both the count itself and a negative
    // index are refused with an error.
    EXPECT_EQ(values->get_Item(2, item.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(values->get_Item(-1, item.receive()), DISP_E_BADINDEX);

    EXPECT_EQ(values->Add(testsupport::variantOf(values.get()).get()), E_INVALIDARG);
    // An array is refused as well as an object, so each item is a single plain value.
    EXPECT_EQ(values->Add(byteVariant({1}).get()), E_INVALIDARG);
    EXPECT_EQ(textOf(values.get()), u"2026; Jakarta");

    EXPECT_TRUE(equal(values.get(), valuesOf({ComVariant(LONG{2026}), ComVariant(u"Jakarta")}).get()));
    EXPECT_FALSE(equal(values.get(), valuesOf({ComVariant(u"2026"), ComVariant(u"Jakarta")}).get()))
        << "a text is not the number it reads as";
    EXPECT_FALSE(equal(values.get(), valuesOf({ComVariant(LONG{2026})}).get()));
    EXPECT_EQ(textOf(create<sa::IPQXValues>(CLSID_Values).get()), u"(empty)");

    const auto read = create<sa::IPQXValues>(CLSID_Values);
    saveAndLoad(values.get(), read.get());
    // Because comparison tells the number 2026 from the text "2026", this passes only if the XML
    // keeps the type of each value and not just its text.
    EXPECT_TRUE(equal(read.get(), values.get()));
}

TEST_F(ModelStandInViewingTest, AParameterFieldHoldsItsCurrentValuesAndIsAFieldByItsName)
{
    const auto field = create<sa::IPQXParameterField>(CLSID_ParameterField);
    // Starts with text in it, so the null expected below must have come from the call.
    ComBstr name(u"not read");
    ASSERT_EQ(field->get_Name(name.receive()), S_OK);
    EXPECT_TRUE(name.isNull()) << "a field without a name gives a null name";

    ASSERT_EQ(field->put_Name(ComBstr(u"Region").get()), S_OK);
    ASSERT_EQ(field->put_ReportName(ComBstr(u"Sub1").get()), S_OK);
    const auto values = valuesOf({ComVariant(LONG{1}), ComVariant(LONG{2})});
    ASSERT_EQ(field->put_CurrentValues(values.get()), S_OK);
    // The description joins the report name and the field name with an exclamation mark, followed
    // by the values as their own list describes them.
    EXPECT_EQ(textOf(field.get()), u"Sub1!Region = 1; 2");
    ComPtr<sa::IPQXValues> held;
    ASSERT_EQ(field->get_CurrentValues(held.put()), S_OK);
    EXPECT_TRUE(sameObject(held.get(), values.get()));

    // As an item of a field collection it is named as any field is.
    const auto fields = create<sa::IPQXFields>(CLSID_Fields);
    // The collection takes the general field interface, so the parameter field is queried for it
    // first. The collection then shows the field's name without the report name or the values.
    ASSERT_EQ(fields->Add(field.as<sa::IPQXField>(sa::IPQXField::iid).get()), S_OK);
    EXPECT_EQ(textOf(fields.get()), u"Region");

    ComPtr<sa::IPQXField> clone;
    // Clone answers the general field interface here, so the cloneOf helper does not fit and the
    // result is queried back to the parameter field.
    ASSERT_EQ(field->Clone(VARIANT_TRUE, clone.put()), S_OK);
    const auto cloned = clone.as<sa::IPQXParameterField>(sa::IPQXParameterField::iid);
    ASSERT_TRUE(cloned);
    ComPtr<sa::IPQXValues> clonedValues;
    ASSERT_EQ(cloned->get_CurrentValues(clonedValues.put()), S_OK);
    EXPECT_FALSE(sameObject(clonedValues.get(), values.get())) << "a deep clone clones the values";
    EXPECT_TRUE(equal(cloned.get(), field.get()));
    // The value is added through the test's own pointer and reaches the field, because the field
    // holds that same list. The clone still has 1 and 2, while the field now has 1, 2 and 3.
    ASSERT_EQ(values->Add(ComVariant(LONG{3}).get()), S_OK);
    EXPECT_FALSE(equal(cloned.get(), field.get())) << "the current values take part in the comparison";

    const auto main = create<sa::IPQXParameterField>(CLSID_ParameterField);
    ASSERT_EQ(main->put_Name(ComBstr(u"Region").get()), S_OK);
    EXPECT_EQ(textOf(main.get()), u"Region = none") << "the main report's field shows no report name";

    const auto read = create<sa::IPQXParameterField>(CLSID_ParameterField);
    // By now the field has a name, a report name and three values, so the round trip covers all
    // three properties.
    saveAndLoad(field.get(), read.get());
    EXPECT_TRUE(equal(read.get(), field.get()));
}

// ---- RecordSearchResult, Alerts, ReportOptions ----

TEST_F(ModelStandInViewingTest, ANewRecordSearchResultReadsNoPlaceAndKeepsWhatIsPut)
{
    const auto result = create<sa::IPQXRecordSearchResult>(CLSID_RecordSearchResult);
    // The variables start with values other than the expected ones, so each getter has to write
    // its result for the test to pass.
    LONG page = 0;
    LONG section = 0;
    VARIANT_BOOL full = VARIANT_TRUE;
    ComPtr<sa::IPQXGroupPath> path;
    ASSERT_EQ(result->get_PageNumber(&page), S_OK);
    ASSERT_EQ(result->get_SectionNumber(&section), S_OK);
    ASSERT_EQ(result->get_IsFullMatch(&full), S_OK);
    ASSERT_EQ(result->get_GroupPath(path.put()), S_OK);
    EXPECT_EQ(page, -1);
    EXPECT_EQ(section, -1);
    EXPECT_EQ(full, VARIANT_FALSE);
    EXPECT_FALSE(path);
    EXPECT_EQ(textOf(result.get()), u"page -1, section -1, group none, partial");

    const auto group = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(group->Add(ComVariant(LONG{2}).get()), S_OK);
    ASSERT_EQ(result->put_PageNumber(12), S_OK);
    ASSERT_EQ(result->put_SectionNumber(3), S_OK);
    ASSERT_EQ(result->put_GroupPath(group.get()), S_OK);
    // VARIANT_TRUE is -1, so a client that passes 1 for true still reads back the standard value.
    ASSERT_EQ(result->put_IsFullMatch(1), S_OK);
    ASSERT_EQ(result->get_IsFullMatch(&full), S_OK);
    EXPECT_EQ(full, VARIANT_TRUE) << "any non-zero flag is stored as true";
    EXPECT_EQ(textOf(result.get()), u"page 12, section 3, group \"2\", full");

    const auto deep = cloneOf(result.get(), true);
    ComPtr<sa::IPQXGroupPath> clonedPath;
    ASSERT_EQ(deep->get_GroupPath(clonedPath.put()), S_OK);
    EXPECT_FALSE(sameObject(clonedPath.get(), group.get()));
    EXPECT_TRUE(equal(deep.get(), result.get()));
    // Changes one property of the clone from 3 to 4; the original keeps 3, so the two now differ.
    ASSERT_EQ(deep->put_SectionNumber(4), S_OK);
    EXPECT_FALSE(equal(deep.get(), result.get()));

    const auto read = create<sa::IPQXRecordSearchResult>(CLSID_RecordSearchResult);
    saveAndLoad(result.get(), read.get());
    EXPECT_TRUE(equal(read.get(), result.get()));
}

TEST_F(ModelStandInViewingTest, TriggeredAlertsAreAListOfNamedAlerts)
{
    const auto alerts = create<sa::IPQXAlerts>(CLSID_Alerts);
    EXPECT_EQ(textOf(alerts.get()), u"(empty)");
    for (const char16_t* name : {u"Overweight", u"Late truck"}) {
        // The test's pointer is released at the end of each pass, so the list has to keep its own
        // reference to the alert.
        const auto alert = create<sa::IPQXAlert>(CLSID_Alert);
        ASSERT_EQ(alert->put_Name(ComBstr(name).get()), S_OK);
        ASSERT_EQ(alerts->Add(alert.get()), S_OK);
    }
    LONG count = 0;
    EXPECT_EQ(alerts->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(textOf(alerts.get()), u"Overweight; Late truck");
    ComPtr<sa::IPQXAlert> second;
    ASSERT_EQ(alerts->get_Item(1, second.put()), S_OK);
    EXPECT_EQ(textOf(second.get()), u"Late truck");
    ComPtr<sa::IPQXAlert> beyond;
    EXPECT_EQ(alerts->get_Item(2, beyond.put()), DISP_E_BADINDEX);
    // A refused index leaves the caller's pointer null, so there is nothing to release.
    EXPECT_FALSE(beyond);

    const auto read = create<sa::IPQXAlerts>(CLSID_Alerts);
    saveAndLoad(alerts.get(), read.get());
    EXPECT_TRUE(equal(read.get(), alerts.get()));
    // "second" is the item inside the list and not a copy, so renaming it changes the list. The
    // list read from the XML has alerts of its own and keeps the old name.
    ASSERT_EQ(second->put_Name(ComBstr(u"late truck").get()), S_OK);
    EXPECT_FALSE(equal(read.get(), alerts.get())) << "names compare case-sensitively";
}

TEST_F(ModelStandInViewingTest, ReportOptionsKeepTheInitialPartNamesAndDataContext)
{
    const auto options = create<sa::IPQXReportOptions>(CLSID_ReportOptions);
    ComBstr names;
    ASSERT_EQ(options->get_InitialReportPartNames(names.receive()), S_OK);
    // A new object answers empty text for the part names.
    EXPECT_EQ(names.view(), u"");
    // The semicolons are not interpreted: a setter that split the text and joined it again could
    // lose the empty piece in the middle.
    ASSERT_EQ(options->put_InitialReportPartNames(ComBstr(u"A;;B").get()), S_OK);
    ASSERT_EQ(options->put_InitialDataContext(ComBstr(u"/Jakarta").get()), S_OK);
    ASSERT_EQ(options->get_InitialReportPartNames(names.receive()), S_OK);
    EXPECT_EQ(names.view(), u"A;;B") << "kept as one text, empty pieces and all";
    // The description shows the part names first and the data context in square brackets after
    // them.
    EXPECT_EQ(textOf(options.get()), u"initial parts A;;B [/Jakarta]");

    ComVariant viaDispatch;
    ASSERT_EQ(callByName(options.get(), u"InitialDataContext", DISPATCH_PROPERTYGET, {}, &viaDispatch), S_OK);
    EXPECT_EQ(platform::com::bstrView(viaDispatch.get().bstrVal), u"/Jakarta");

    const auto read = create<sa::IPQXReportOptions>(CLSID_ReportOptions);
    saveAndLoad(options.get(), read.get());
    EXPECT_TRUE(equal(read.get(), options.get()));
    // Just one letter changes from upper to lower case, so the data context is compared
    // case-sensitively as well.
    ASSERT_EQ(read->put_InitialDataContext(ComBstr(u"/jakarta").get()), S_OK);
    EXPECT_FALSE(equal(read.get(), options.get()));
}

}  // namespace
