// What the tests of every value-class family do the same way: make an object through the library's
// class table, read and write its properties by name through IDispatch, compare, clone, save and
// load it, check its getters' null out-pointers, and run with the report server's classes that the
// values hold registered in this process. Each family keeps its own table of classes and its edge
// cases in its own test file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Guid.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/ipqxobject.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/XmlTestSupport.h"

namespace valueobjecttest {

using platform::com::ComPtr;
using platform::com::ComVariant;

// ---- Making objects ----

// A new object of the class through the library's class table, as its class object makes it.
ComPtr<IUnknown> createByClsid(const CLSID& clsid);

template <typename I>
ComPtr<I> created(const CLSID& clsid)
{
    return createByClsid(clsid).as<I>(platform::com::iidOf<I>());
}

// A getter of interface I called with a null out-pointer, for a table of the class's properties.
template <typename I, typename V>
std::function<HRESULT(IUnknown*)> nullOut(HRESULT (I::*getter)(V*))
{
    return [getter](IUnknown* object) {
        ComPtr<I> typed;
        EXPECT_EQ(object->QueryInterface(platform::com::iidOf<I>(), typed.putVoid()), S_OK);
        return typed ? (typed.get()->*getter)(nullptr) : E_NOINTERFACE;
    };
}

// ---- Properties by name ----

void put(IUnknown* object, std::u16string_view name, const ComVariant& value);
ComVariant get(IUnknown* object, std::u16string_view name);
// The object a value holds, or null when it holds none.
IUnknown* objectIn(const ComVariant& value);
// The value is a text that is empty, not the null string.
void expectEmptyText(const ComVariant& value);
// A property name as a trace line.
std::string narrow(std::u16string_view name);
// The DISPID IDispatch gives the name.
DISPID dispidOf(IDispatch* dispatch, std::u16string_view name);

// The case of the class in a family's table.
template <typename Case>
const Case& caseIn(const std::vector<Case>& cases, const CLSID& clsid)
{
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return c.clsid == clsid; });
    EXPECT_NE(found, cases.end()) << "not in the table";
    return found != cases.end() ? *found : cases.front();
}

// The names of a table's properties that the predicate picks, in table order.
template <typename Properties, typename Predicate>
std::vector<std::u16string_view> namesWhere(const Properties& properties, Predicate picks)
{
    std::vector<std::u16string_view> names;
    for (const auto& property : properties) {
        if (picks(property)) {
            names.push_back(property.name);
        }
    }
    return names;
}

// An object of the class with every property that has a value to set set away from its default.
template <typename Properties>
ComPtr<IUnknown> filledWith(const CLSID& clsid, const Properties& properties)
{
    ComPtr<IUnknown> object = createByClsid(clsid);
    for (const auto& property : properties) {
        if (object && property.other) {
            put(object.get(), property.name, property.other());
        }
    }
    return object;
}

// The object answers its interface, the persistence and the generic interface, and names its class.
void expectMadeAsItsClass(IUnknown* object, const IID& iid, std::u16string_view progId);

// A new object of the class is made as its class and gives each property of the table under its
// DISPID; `checkDefault(property, value)` checks the value a new object reads.
template <typename Properties, typename CheckDefault>
void expectMadeWithDefaults(const CLSID& clsid, const IID& iid, std::u16string_view progId,
                            const Properties& properties, CheckDefault checkDefault)
{
    ComPtr<IUnknown> object = createByClsid(clsid);
    ASSERT_TRUE(object);
    expectMadeAsItsClass(object.get(), iid, progId);
    ComPtr<IDispatch> dispatch = object.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    for (const auto& property : properties) {
        SCOPED_TRACE(narrow(property.name));
        EXPECT_EQ(dispidOf(dispatch.get(), property.name), property.id) << "numbered in slot order";
        checkDefault(property, get(object.get(), property.name));
    }
}

// ---- Comparing and cloning ----

ComPtr<IPQXObject> generic(const ComPtr<IUnknown>& object);
// The generic Equals, which must succeed and answer.
bool equals(const ComPtr<IUnknown>& a, const ComPtr<IUnknown>& b);

// Two new objects of the class compare equal, unequal both ways once the value is set on one, and
// equal again once it is set on the other too.
void expectChangedAloneComparesUnequal(const CLSID& clsid, std::u16string_view name, const ComVariant& value);

// The value set under one name is read back under that name and under no other: an accessor
// that reaches another property's value (two properties of one kind swapped) fails here.
void expectSetReadsBackAloneUnder(const CLSID& clsid, std::u16string_view name, const ComVariant& value,
                                  const std::vector<std::u16string_view>& names);

// Both for each property of a table that has a value to set (`other`, a maker of one).
template <typename Properties>
void expectEachChangedAloneComparesUnequal(const CLSID& clsid, const Properties& properties)
{
    std::vector<std::u16string_view> names;
    for (const auto& property : properties) {
        names.push_back(property.name);
    }
    for (const auto& property : properties) {
        if (property.other) {
            SCOPED_TRACE(narrow(property.name));
            expectChangedAloneComparesUnequal(clsid, property.name, property.other());
            expectSetReadsBackAloneUnder(clsid, property.name, property.other(), names);
        }
    }
}

// Deep and shallow clones are new, equal objects of the interface; of the named properties that
// hold objects, a deep clone holds copies and a shallow one the same objects.
void expectClones(const ComPtr<IUnknown>& source, const IID& iid, const std::vector<std::u16string_view>& heldObjects);

// ---- Saving and loading ----

using testsupport::childNames;
using testsupport::newDocumentElement;
// The object saved under a new document's element.
ComPtr<IXmlDomElement> saved(const ComPtr<IUnknown>& object);
// A new object of the class loaded from the element.
ComPtr<IUnknown> loadedFrom(const CLSID& clsid, IXmlDomElement* element);

template <typename I>
ComPtr<I> loaded(const CLSID& clsid, IXmlDomElement* element)
{
    ComPtr<I> object = loadedFrom(clsid, element).as<I>(platform::com::iidOf<I>());
    EXPECT_TRUE(object);
    return object;
}

// The text of the parent's child element: "(no element)" when there is none, so a missing element
// never passes for an empty one.
std::u16string elementText(IXmlDomElement* parent, std::u16string_view name);

// The element names of a table's properties, in table order.
template <typename Properties>
std::vector<std::u16string> elementsOf(const Properties& properties)
{
    std::vector<std::u16string> elements;
    for (const auto& property : properties) {
        elements.emplace_back(property.element);
    }
    return elements;
}

// The source saves these elements in this order, and a new object loaded from them compares equal
// to it both ways and unlike a new one, and holds an object in each of the named properties.
// Returns the loaded object for the family's own checks.
ComPtr<IUnknown> expectSavesAndLoadsBackEqual(const CLSID& clsid, const ComPtr<IUnknown>& source,
                                              const std::vector<std::u16string>& elements,
                                              const std::vector<std::u16string_view>& heldObjects);

// ---- Errors ----

// The getter answers its null out-pointer with E_POINTER, reported as an error of the source unit
// when `reported`, else returned plainly with no error information.
void expectEPointer(const std::function<HRESULT(IUnknown*)>& getNull, IUnknown* object, bool reported,
                    std::u16string_view unit);

// The same for each getter of a table (`getNull`), reported where the table says `reported` and
// plainly in a family whose table has no such column.
template <typename Properties>
void expectEachGetterAnswersEPointer(const CLSID& clsid, const Properties& properties, std::u16string_view unit)
{
    ComPtr<IUnknown> object = createByClsid(clsid);
    ASSERT_TRUE(object);
    for (const auto& property : properties) {
        SCOPED_TRACE(narrow(property.name));
        if constexpr (requires { property.reported; }) {
            expectEPointer(property.getNull, object.get(), property.reported, unit);
        } else {
            expectEPointer(property.getNull, object.get(), false, unit);
        }
    }
}

// ---- The fixture ----

// Every test runs with the value classes on the XML object factory's list; the report server's
// classes a family's values hold come from its built library, registered in this process by their
// class objects for the test's length.
class ValueObjectTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void registerServerClass(const CLSID& clsid);
    // Takes the class away again, as when it is not installed.
    void revokeServerClass(const CLSID& clsid);

private:
    std::vector<std::pair<CLSID, DWORD>> registered_;
};

}  // namespace valueobjecttest
