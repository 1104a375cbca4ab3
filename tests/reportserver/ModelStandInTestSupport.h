// Helpers of the model stand-in tests: the library registered into the test registry for the
// length of each test, objects created by CLSID as a client creates them, and their texts and
// comparisons read back in one call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "tests/reportserver/ReportServerTestSupport.h"

namespace platform::reportserver::test {

// Registers the library before each test and removes it after, checking that every object the test
// made was freed (the library could unload).
class ModelStandInFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(callEntryPoint("DllRegisterServer"), S_OK); }
    void TearDown() override
    {
        EXPECT_EQ(callEntryPoint("DllCanUnloadNow"), S_OK) << "an object of the library outlived its test";
        EXPECT_EQ(callEntryPoint("DllUnregisterServer"), S_OK);
    }
};

template <typename Interface>
com::ComPtr<Interface> create(const CLSID& clsid)
{
    com::ComPtr<Interface> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Interface::iid, object.putVoid()), S_OK);
    return object;
}

template <typename Interface>
std::u16string textOf(Interface* object)
{
    com::ComBstr text;
    EXPECT_EQ(object->get_Text(text.receive()), S_OK);
    return text.toU16String();
}

template <typename Interface>
bool equal(Interface* a, Interface* b)
{
    VARIANT_BOOL result = 7;
    EXPECT_EQ(a->Equals(b, &result), S_OK);
    EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE) << "Equals answers a proper Boolean";
    return result == VARIANT_TRUE;
}

template <typename Interface>
com::ComPtr<Interface> cloneOf(Interface* object, bool deep)
{
    com::ComPtr<Interface> clone;
    EXPECT_EQ(object->Clone(deep ? VARIANT_TRUE : VARIANT_FALSE, clone.put()), S_OK);
    return clone;
}

// Whether two pointers are one object (the same IUnknown).
inline bool sameObject(IUnknown* a, IUnknown* b)
{
    com::ComPtr<IUnknown> identityA;
    com::ComPtr<IUnknown> identityB;
    EXPECT_EQ(a->QueryInterface(IID_IUnknown, identityA.putVoid()), S_OK);
    EXPECT_EQ(b->QueryInterface(IID_IUnknown, identityB.putVoid()), S_OK);
    return identityA == identityB;
}

// A document with one element, "Saved", that objects save into and load from: the XML side of a
// stand-in fixture, mixed into it. Call newDocument() in SetUp and dropDocument() in TearDown.
class ModelXmlDocument {
protected:
    // An empty document whose element "Saved" the next save writes into.
    void newDocument()
    {
        ASSERT_EQ(platform::com::createXmlDocument(document_.put()), S_OK);
        ASSERT_EQ(document_->createElement(com::ComBstr(u"Saved").get(), element_.put()), S_OK);
        ASSERT_EQ(document_->appendChild(element_.get(), nullptr), S_OK);
    }
    void dropDocument()
    {
        element_ = nullptr;
        document_ = nullptr;
    }
    // Saves the object under the element and answers the document's text.
    template <typename Interface>
    std::u16string save(Interface* object)
    {
        const auto persist = com::ComPtr<Interface>(object).template as<ISPersistXml>(ISPersistXml::iid);
        EXPECT_TRUE(persist);
        EXPECT_EQ(persist->SaveXml(element_.get(), 1, nullptr), S_OK);
        return documentText();
    }
    template <typename Interface>
    HRESULT load(Interface* object)
    {
        const auto persist = com::ComPtr<Interface>(object).template as<ISPersistXml>(ISPersistXml::iid);
        EXPECT_TRUE(persist);
        return persist->LoadXml(element_.get(), nullptr);
    }
    std::u16string documentText()
    {
        com::ComBstr xml;
        EXPECT_EQ(document_->get_xml(xml.receive()), S_OK);
        return xml.toU16String();
    }
    // Replaces the document with the text given.
    void parse(std::u16string_view xml)
    {
        VARIANT_BOOL parsed = VARIANT_FALSE;
        ASSERT_EQ(document_->loadXml(com::ComBstr(xml).get(), &parsed), S_OK);
        ASSERT_EQ(parsed, VARIANT_TRUE);
        ASSERT_EQ(document_->get_documentElement(element_.put()), S_OK);
    }

    com::ComPtr<IXmlDomDocument> document_;
    com::ComPtr<IXmlDomElement> element_;
};

}  // namespace platform::reportserver::test
