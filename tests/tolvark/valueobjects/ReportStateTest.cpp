// Tests of the report-state value classes (report state, prompting request) and of the report
// source's two result objects (report info, destination page info), made in process through the
// library's class table. One table of the value classes (each property with its DISPID, element
// name, default and another value) drives the checks both must pass; the edge cases follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/xml_util.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/ReportInfo.h"
#include "tolvark/interfaces/ReportState.h"
#include "tolvark/valueobjects/DestinationPageInfo.h"
#include "tolvark/valueobjects/PromptingRequestInfo.h"
#include "tolvark/valueobjects/ReportInfo.h"
#include "tolvark/valueobjects/ReportStateInfo.h"

namespace {

using namespace sa_error::test;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using testsupport::boolVariant;
using testsupport::callByName;
using testsupport::variantOf;

const CLSID clsidReportStateInfo = platform::com::guid("{E91F4330-BA38-455E-8962-097F94639CB4}");
const CLSID clsidPromptingRequestInfo = platform::com::guid("{1995F32B-A139-4A5A-9903-5B6EEE71CFF7}");
const CLSID clsidReportInfo = platform::com::guid("{B979F255-DBF1-423C-9E67-518DF2985A44}");

// ---- Making objects ----

ComPtr<IUnknown> createByClsid(const CLSID& clsid)
{
    const auto entries = tolvark::objectMapEntries();
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.registration.clsid == clsid; });
    ComPtr<IUnknown> object;
    if (entry == entries.end() || entry->create == nullptr) {
        ADD_FAILURE() << "no creator in the class table";
        return object;
    }
    EXPECT_EQ(entry->create(nullptr, IID_IUnknown, object.putVoid()), S_OK);
    return object;
}

// A new, empty collection of the report server's library (fields or connection informations).
ComPtr<IUnknown> newModelObject(const CLSID& clsid)
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid()), S_OK);
    return object;
}

template <typename I, typename V>
std::function<HRESULT(IUnknown*)> nullOut(HRESULT (I::*getter)(V*))
{
    return [getter](IUnknown* object) {
        ComPtr<I> typed;
        EXPECT_EQ(object->QueryInterface(I::iid, typed.putVoid()), S_OK);
        return typed ? (typed.get()->*getter)(nullptr) : E_NOINTERFACE;
    };
}

// ---- The table ----

enum class Kind { boolean, text, nullText, object };

struct PropertyCase {
    std::u16string_view name;
    DISPID id;
    std::u16string_view element;
    Kind kind;
    bool defaultTruth;                          // for booleans
    std::function<ComVariant()> other;          // a value unlike the default
    std::function<HRESULT(IUnknown*)> getNull;  // the getter with a null out-pointer
    bool reported;                              // whether that E_POINTER is reported as well
};

struct ClassCase {
    const char* coclass;
    CLSID clsid;
    IID iid;
    std::u16string_view progId;
    std::u16string_view unit;
    bool plain;                            // no marshaler, no ISupportErrorInfo
    std::vector<PropertyCase> properties;  // in compare and save order
};

std::function<ComVariant()> modelObject(const CLSID& clsid)
{
    return [clsid] { return variantOf(newModelObject(clsid).get()); };
}

std::function<ComVariant()> text(std::u16string_view value)
{
    return [value] { return variantOf(value); };
}

std::function<ComVariant()> truth(bool value)
{
    return [value] { return boolVariant(value); };
}

const std::vector<ClassCase>& classCases()
{
    using RS = IPQXReportStateInfo;
    using PI = IPQXPromptingRequestInfo;
    static const std::vector<ClassCase> cases{
        {"ReportStateInfo",
         clsidReportStateInfo,
         RS::iid,
         u"OmbrelReports.ReportStateInfo",
         u"requestcontext",
         true,
         {
             {u"ParameterFields", 3, u"ParameterFields", Kind::object, false, modelObject(CLSID_Fields),
              nullOut(&RS::get_ParameterFields), false},
             {u"DatabaseLogOnInfos", 1, u"ConnectionInfos", Kind::object, false, modelObject(CLSID_ConnectionInfos),
              nullOut(&RS::get_DatabaseLogOnInfos), true},
             {u"SelectionFormula", 2, u"SelectionFormula", Kind::nullText, false, text(u"{Timbang.Berat} > 1000"),
              nullOut(&RS::get_SelectionFormula), false},
             {u"ViewTimeSelectionFormula", 4, u"ViewTimeSelecitonFormula", Kind::nullText, false,
              text(u"{Timbang.Truk} = \"B 1234\""), nullOut(&RS::get_ViewTimeSelectionFormula), false},
         }},
        {"PromptingRequestInfo",
         clsidPromptingRequestInfo,
         PI::iid,
         u"OmbrelReports.PromptingRequestInfo",
         u"promptingrequestinfo",
         false,
         {
             {u"All", 1, u"All", Kind::boolean, true, truth(false), nullOut(&PI::get_All), false},
             {u"IncludeOndemandSubreport", 2, u"IncludeODS", Kind::boolean, false, truth(true),
              nullOut(&PI::get_IncludeOndemandSubreport), false},
             {u"ReportName", 3, u"ReportName", Kind::text, false, text(u"Laporan Harian"), nullOut(&PI::get_ReportName),
              false},
         }},
    };
    return cases;
}

void PrintTo(const ClassCase& c, std::ostream* out)
{
    *out << c.coclass;
}

const ClassCase& caseOf(const CLSID& clsid)
{
    const auto& cases = classCases();
    return *std::find_if(cases.begin(), cases.end(), [&](const ClassCase& c) { return c.clsid == clsid; });
}

void put(IUnknown* object, std::u16string_view name, const ComVariant& value)
{
    EXPECT_EQ(callByName(object, name, DISPATCH_PROPERTYPUT, {value}), S_OK) << std::string(name.begin(), name.end());
}

ComVariant get(IUnknown* object, std::u16string_view name)
{
    ComVariant value;
    EXPECT_EQ(callByName(object, name, DISPATCH_PROPERTYGET, {}, &value), S_OK);
    return value;
}

IUnknown* objectIn(const ComVariant& value)
{
    if (value.type() == VT_DISPATCH) {
        return value.get().pdispVal;
    }
    return value.type() == VT_UNKNOWN ? value.get().punkVal : nullptr;
}

ComPtr<IUnknown> filled(const CLSID& clsid)
{
    ComPtr<IUnknown> object = createByClsid(clsid);
    for (const PropertyCase& property : caseOf(clsid).properties) {
        if (object) {
            put(object.get(), property.name, property.other());
        }
    }
    return object;
}

ComPtr<IPQXObject> generic(const ComPtr<IUnknown>& object)
{
    return object.as<IPQXObject>(IID_IPQXObject);
}

bool equals(const ComPtr<IUnknown>& a, const ComPtr<IUnknown>& b)
{
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(generic(a)->Equals(generic(b).get(), &result), S_OK);
    return result != VARIANT_FALSE;
}

ComPtr<IXmlDomElement> newDocumentElement(std::u16string_view name)
{
    ComPtr<IXmlDomDocument> document;
    EXPECT_EQ(platform::com::createXmlDocument(document.put()), S_OK);
    ComPtr<IXmlDomElement> element;
    ComBstr tag(name);
    EXPECT_EQ(document->createElement(tag.get(), element.put()), S_OK);
    EXPECT_EQ(document->appendChild(element.get(), nullptr), S_OK);
    return element;
}

std::vector<std::u16string> childNames(IXmlDomNode* parent)
{
    std::vector<std::u16string> names;
    ComPtr<IXmlDomNode> child;
    parent->get_firstChild(child.put());
    while (child) {
        ComBstr name;
        child->get_nodeName(name.receive());
        names.push_back(name.toU16String());
        ComPtr<IXmlDomNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
    return names;
}

ComPtr<IXmlDomElement> saved(const ComPtr<IUnknown>& object)
{
    ComPtr<IXmlDomElement> element = newDocumentElement(u"State");
    EXPECT_EQ(object.as<ISPersistXml>(IID_ISPersistXml)->SaveXml(element.get(), 0, nullptr), S_OK);
    return element;
}

std::u16string elementText(IXmlDomElement* parent, std::u16string_view name)
{
    const ComPtr<IXmlDomElement> child = _xml_util::findChildElement(parent, name);
    if (!child) {
        return u"(no element)";
    }
    const ComVariant value = _xml_util::elementText(child.get());
    return value.type() == VT_BSTR ? std::u16string(platform::com::bstrView(value.get().bstrVal)) : u"";
}

// The report server's model classes come from its built library, registered in this process by
// their class objects; the value classes go on the XML object factory's list.
class ReportStateTest : public ErrorTest {
protected:
    static ComPtr<IUnknown> modelClassObject(const CLSID& clsid)
    {
        ComPtr<IUnknown> classObject;
        void* library = ::dlopen(REPORTSERVER_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        void* symbol = library != nullptr ? ::dlsym(library, "DllGetClassObject") : nullptr;
        EXPECT_NE(symbol, nullptr);
        if (symbol != nullptr) {
            DllGetClassObjectFunction entry = nullptr;
            std::memcpy(&entry, &symbol, sizeof(entry));
            EXPECT_EQ(entry(clsid, IID_IUnknown, classObject.putVoid()), S_OK);
        }
        return classObject;
    }

    void SetUp() override
    {
        ErrorTest::SetUp();
        tolvark::registerXmlClasses();
        for (const CLSID& clsid : {CLSID_Fields, CLSID_ConnectionInfos, CLSID_GroupPath}) {
            DWORD cookie = 0;
            EXPECT_EQ(platform::com::registerClassObject(clsid, modelClassObject(clsid), &cookie), S_OK);
            cookies_.push_back(cookie);
        }
    }
    void TearDown() override
    {
        for (DWORD cookie : cookies_) {
            platform::com::revokeClassObject(cookie);
        }
        ErrorTest::TearDown();
    }

private:
    std::vector<DWORD> cookies_;
};

class ValueObjectReportState : public ReportStateTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ValueObjectReportState, IsMadeByItsClsidWithTheDefaultsAndItsDispIds)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> object = createByClsid(c.clsid);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object.as<IUnknown>(c.iid));
    EXPECT_TRUE(object.as<IUnknown>(IID_ISPersistXml));
    EXPECT_TRUE(object.as<IUnknown>(IID_IPQXObject));
    const ComVariant className = get(object.get(), u"ClassName");
    ASSERT_EQ(className.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(className.get().bstrVal), c.progId);
    ComPtr<IDispatch> dispatch = object.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    for (const PropertyCase& property : c.properties) {
        SCOPED_TRACE(std::string(property.name.begin(), property.name.end()));
        std::u16string name(property.name);
        LPOLESTR names = name.data();
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, property.id);
        const ComVariant value = get(object.get(), property.name);
        switch (property.kind) {
            case Kind::boolean:
                ASSERT_EQ(value.type(), VT_BOOL);
                EXPECT_EQ(value.get().boolVal, property.defaultTruth ? VARIANT_TRUE : VARIANT_FALSE);
                break;
            case Kind::text:
                ASSERT_EQ(value.type(), VT_BSTR);
                EXPECT_NE(value.get().bstrVal, nullptr) << "an empty text, not the null string";
                EXPECT_EQ(platform::com::bstrView(value.get().bstrVal), u"");
                break;
            case Kind::nullText:
                ASSERT_EQ(value.type(), VT_BSTR);
                EXPECT_EQ(value.get().bstrVal, nullptr) << "an unset formula reads as the null string";
                break;
            case Kind::object:
                EXPECT_EQ(objectIn(value), nullptr);
                break;
        }
    }
}

TEST_P(ValueObjectReportState, SavesEveryPropertyUnderItsElementInOrderAndLoadsBackEqual)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> source = filled(c.clsid);
    ASSERT_TRUE(source);
    ComPtr<IXmlDomElement> element = saved(source);
    std::vector<std::u16string> elements;
    for (const PropertyCase& property : c.properties) {
        elements.emplace_back(property.element);
    }
    EXPECT_EQ(childNames(element.get()), elements);

    ComPtr<IUnknown> loaded = createByClsid(c.clsid);
    ASSERT_EQ(loaded.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element.get(), nullptr), S_OK);
    EXPECT_TRUE(equals(source, loaded));
    EXPECT_FALSE(equals(createByClsid(c.clsid), loaded)) << "the load did not leave the defaults";
    for (const PropertyCase& property : c.properties) {
        if (property.kind == Kind::object) {
            EXPECT_NE(objectIn(get(loaded.get(), property.name)), nullptr);
        }
    }
}

TEST_P(ValueObjectReportState, DeepCloneCopiesHeldObjectsShallowCloneSharesThem)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> source = filled(c.clsid);
    for (const VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        ComPtr<IPQXObject> clone;
        ASSERT_EQ(generic(source)->Clone(deep, clone.put()), S_OK);
        ComPtr<IUnknown> copy = clone.as<IUnknown>(IID_IUnknown);
        EXPECT_NE(copy.get(), source.as<IUnknown>(IID_IUnknown).get());
        EXPECT_TRUE(equals(source, copy));
        for (const PropertyCase& property : c.properties) {
            if (property.kind != Kind::object) {
                continue;
            }
            SCOPED_TRACE(std::string(property.name.begin(), property.name.end()));
            const ComVariant own = get(source.get(), property.name);
            const ComVariant copied = get(copy.get(), property.name);
            ASSERT_NE(objectIn(copied), nullptr);
            if (deep) {
                EXPECT_NE(objectIn(copied), objectIn(own));
            } else {
                EXPECT_EQ(objectIn(copied), objectIn(own));
            }
        }
    }
}

TEST_P(ValueObjectReportState, EachPropertyChangedAloneComparesUnequal)
{
    const ClassCase& c = GetParam();
    for (const PropertyCase& property : c.properties) {
        SCOPED_TRACE(std::string(property.name.begin(), property.name.end()));
        ComPtr<IUnknown> plain = createByClsid(c.clsid);
        ComPtr<IUnknown> changed = createByClsid(c.clsid);
        const ComVariant value = property.other();
        put(changed.get(), property.name, value);
        EXPECT_FALSE(equals(plain, changed));
        EXPECT_FALSE(equals(changed, plain));
        put(plain.get(), property.name, value);
        EXPECT_TRUE(equals(plain, changed)) << "the same value set on both";
    }
}

TEST_P(ValueObjectReportState, GettersAnswerANullOutPointerWithEPointer)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> object = createByClsid(c.clsid);
    for (const PropertyCase& property : c.properties) {
        SCOPED_TRACE(std::string(property.name.begin(), property.name.end()));
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(property.getNull(object.get()), E_POINTER);
        ComPtr<IErrorInfo> error = takeThreadError();
        if (!property.reported) {
            EXPECT_FALSE(error) << "returned plainly";
            continue;
        }
        ComPtr<IPQXResultInfo> result = resultOf(error.get());
        ASSERT_TRUE(result) << "reported";
        EXPECT_EQ(codeOf(*result), E_POINTER);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), c.unit);
    }
}

TEST_P(ValueObjectReportState, AnswersTheFramesInterfacesAndIsOnTheXmlList)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> object = createByClsid(c.clsid);
    ASSERT_TRUE(object);
    EXPECT_EQ(static_cast<bool>(object.as<IUnknown>(IID_IMarshal)), !c.plain);
    ComPtr<ISupportErrorInfo> support = object.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    EXPECT_EQ(static_cast<bool>(support), !c.plain);
    if (support) {
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), S_OK);
    }
    EXPECT_EQ(tolvark::classRegistration(c.clsid).versionIndependentProgId,
              std::string(c.progId.begin(), c.progId.end()));

    // A saved object names its class by ProgID; the XML object factory makes it again from that.
    const std::u16string progId(c.progId);
    ComPtr<IUnknown> made;
    try {
        _xml_util::createObject(progId.c_str(), c.iid, made.putVoid());
    } catch (const _com_error& error) {
        ADD_FAILURE() << "not on the allow-list: " << std::hex << error.Error();
    }
    EXPECT_TRUE(made);
}

INSTANTIATE_TEST_SUITE_P(Family, ValueObjectReportState, ::testing::ValuesIn(classCases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.coclass; });

// ---- The family's own edge cases ----

using ValueObjectReportStateEdges = ReportStateTest;

ComPtr<IPQXReportStateInfo> newReportState()
{
    return createByClsid(clsidReportStateInfo).as<IPQXReportStateInfo>(IPQXReportStateInfo::iid);
}

ComPtr<IPQXPromptingRequestInfo> newPromptingInfo()
{
    return createByClsid(clsidPromptingRequestInfo).as<IPQXPromptingRequestInfo>(IPQXPromptingRequestInfo::iid);
}

bool statesEqual(IPQXReportStateInfo* a, IPQXReportStateInfo* b)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &result), S_OK);
    return result != VARIANT_FALSE;
}

TEST_F(ValueObjectReportStateEdges, FormulasCompareWithCaseAndAnEmptyOneReadsAndComparesAsNull)
{
    ComPtr<IPQXReportStateInfo> a = newReportState();
    ComPtr<IPQXReportStateInfo> b = newReportState();
    ASSERT_TRUE(a && b);

    ComBstr empty(u"");
    ASSERT_EQ(a->put_SelectionFormula(empty.get()), S_OK);
    ASSERT_EQ(a->put_ViewTimeSelectionFormula(empty.get()), S_OK);
    BSTR formula = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(a->get_SelectionFormula(&formula), S_OK);
    EXPECT_EQ(formula, nullptr) << "an empty formula reads as the null string";
    formula = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(a->get_ViewTimeSelectionFormula(&formula), S_OK);
    EXPECT_EQ(formula, nullptr);
    EXPECT_TRUE(statesEqual(a.get(), b.get())) << "empty equals unset";

    ComBstr lower(u"a");
    ComBstr upper(u"A");
    ASSERT_EQ(a->put_ViewTimeSelectionFormula(lower.get()), S_OK);
    ASSERT_EQ(b->put_ViewTimeSelectionFormula(upper.get()), S_OK);
    EXPECT_FALSE(statesEqual(a.get(), b.get())) << "differ only in the view-time formula's case";
    ASSERT_EQ(b->put_ViewTimeSelectionFormula(lower.get()), S_OK);
    EXPECT_TRUE(statesEqual(a.get(), b.get()));
    ASSERT_EQ(b->put_SelectionFormula(upper.get()), S_OK);
    ASSERT_EQ(a->put_SelectionFormula(lower.get()), S_OK);
    EXPECT_FALSE(statesEqual(a.get(), b.get()));

    ComBstr read;
    ASSERT_EQ(a->get_ViewTimeSelectionFormula(read.receive()), S_OK);
    EXPECT_EQ(read.toU16String(), u"a");
}

TEST_F(ValueObjectReportStateEdges, TheViewTimeFormulaKeepsItsSlotAfterClassNameAndDispIdFour)
{
    ComPtr<IPQXReportStateInfo> state = newReportState();
    ASSERT_TRUE(state);
    ComBstr formula(u"{Timbang.Tanggal} = CurrentDate");
    ASSERT_EQ(state->put_ViewTimeSelectionFormula(formula.get()), S_OK);

    ComVariant byId;
    ComPtr<IDispatch> dispatch = state.as<IDispatch>(IID_IDispatch);
    DISPPARAMS none{};
    ASSERT_EQ(dispatch->Invoke(4, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, byId.receive(), nullptr,
                               nullptr),
              S_OK);
    ASSERT_EQ(byId.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(byId.get().bstrVal), u"{Timbang.Tanggal} = CurrentDate");
    ComBstr className;
    ASSERT_EQ(state->get_ClassName(className.receive()), S_OK);
    EXPECT_EQ(className.toU16String(), u"OmbrelReports.ReportStateInfo");

    ComPtr<IXmlDomElement> element = saved(state.as<IUnknown>(IID_IUnknown));
    EXPECT_EQ(elementText(element.get(), u"ViewTimeSelecitonFormula"), u"{Timbang.Tanggal} = CurrentDate");
}

TEST_F(ValueObjectReportStateEdges, PromptingTruthValuesCompareByTruthAndAreWrittenAsWords)
{
    ComPtr<IPQXPromptingRequestInfo> a = newPromptingInfo();
    ComPtr<IPQXPromptingRequestInfo> b = newPromptingInfo();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->put_All(1), S_OK);
    ASSERT_EQ(b->put_All(-1), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "1 and -1 are both true";

    ComPtr<IPQXPromptingRequestInfo> copy = newPromptingInfo();
    ASSERT_EQ(copy->put_All(VARIANT_FALSE), S_OK);
    ASSERT_EQ(a->CopyTo(copy.get(), VARIANT_TRUE), S_OK);
    VARIANT_BOOL all = 0;
    ASSERT_EQ(copy->get_All(&all), S_OK);
    EXPECT_EQ(all, VARIANT_TRUE) << "copied as VARIANT_TRUE";

    ASSERT_EQ(a->put_IncludeOndemandSubreport(2), S_OK);
    ComPtr<IXmlDomElement> element = saved(a.as<IUnknown>(IID_IUnknown));
    EXPECT_EQ(elementText(element.get(), u"All"), u"true");
    EXPECT_EQ(elementText(element.get(), u"IncludeODS"), u"true");
    EXPECT_EQ(elementText(element.get(), u"ReportName"), u"");

    ComPtr<IPQXPromptingRequestInfo> loaded = newPromptingInfo();
    ASSERT_EQ(loaded.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element.get(), nullptr), S_OK);
    VARIANT_BOOL include = 0;
    ASSERT_EQ(loaded->get_IncludeOndemandSubreport(&include), S_OK);
    EXPECT_EQ(include, VARIANT_TRUE) << "loads as VARIANT_TRUE";
}

TEST_F(ValueObjectReportStateEdges, ADeepCopyOfAReportStateClonesItsFieldsAndAShallowOneSharesThem)
{
    ComPtr<IPQXReportStateInfo> source = newReportState();
    ComPtr<sa::IPQXFields> fields = newModelObject(CLSID_Fields).as<sa::IPQXFields>(sa::IPQXFields::iid);
    ASSERT_TRUE(source && fields);
    ASSERT_EQ(source->put_ParameterFields(fields.get()), S_OK);
    for (const VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        ComPtr<IPQXReportStateInfo> target = newReportState();
        ASSERT_EQ(source->CopyTo(target.get(), deep), S_OK);
        ComPtr<sa::IPQXFields> copied;
        ASSERT_EQ(target->get_ParameterFields(copied.put()), S_OK);
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied.get() == fields.get(), deep == VARIANT_FALSE);
    }
}

// ---- The report source's result objects ----

using ReportInfoTest = ReportStateTest;

TEST_F(ReportInfoTest, AReportInfoIsMadeByItsClsidHoldsItsValuesAndIsNoValueObject)
{
    ComPtr<IPQXReportInfo> info = createByClsid(clsidReportInfo).as<IPQXReportInfo>(IPQXReportInfo::iid);
    ASSERT_TRUE(info);
    EXPECT_EQ(tolvark::classRegistration(clsidReportInfo).versionIndependentProgId, "OmbrelReports.ReportInfo");
    EXPECT_TRUE(info.as<IUnknown>(IID_IMarshal));
    EXPECT_FALSE(info.as<IUnknown>(IID_IPQXObject)) << "not cloned or compared";
    EXPECT_FALSE(info.as<IUnknown>(IID_ISPersistXml)) << "not saved";
    testsupport::expectSoundTable(tolvark::CReportInfo::dispatchTable());

    LONG width = -1;
    LONG height = -1;
    ASSERT_EQ(info->get_PageWidth(&width), S_OK);
    ASSERT_EQ(info->get_PageHeight(&height), S_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    ComPtr<IPQXReportStateInfo> state;
    ASSERT_EQ(info->get_ReportStateInfo(state.put()), S_OK);
    EXPECT_FALSE(state);

    ASSERT_EQ(info->put_PageWidth(12240), S_OK);
    ASSERT_EQ(info->put_PageHeight(15840), S_OK);
    EXPECT_EQ(testsupport::variantOf(LONG{12240}).get().lVal, get(info.get(), u"PageWidth").get().lVal);
    EXPECT_EQ(get(info.get(), u"PageHeight").get().lVal, 15840);

    ComPtr<IPQXReportStateInfo> held = newReportState();
    ASSERT_EQ(info->put_ReportStateInfo(held.get()), S_OK);
    IPQXReportStateInfo* raw = held.get();
    held = nullptr;  // the report info keeps its own reference
    ASSERT_EQ(info->get_ReportStateInfo(state.put()), S_OK);
    EXPECT_EQ(state.get(), raw);
    ComBstr className;
    EXPECT_EQ(state->get_ClassName(className.receive()), S_OK);

    ASSERT_EQ(info->put_ReportStateInfo(nullptr), S_OK);
    ASSERT_EQ(info->get_ReportStateInfo(state.put()), S_OK);
    EXPECT_FALSE(state) << "a null report state reads back as null with S_OK";
}

TEST_F(ReportInfoTest, AReportInfoReportsANullOutPointerOfEachGetter)
{
    ComPtr<IPQXReportInfo> info = createByClsid(clsidReportInfo).as<IPQXReportInfo>(IPQXReportInfo::iid);
    ASSERT_TRUE(info);
    const std::vector<std::function<HRESULT()>> getters{
        [&] { return info->get_PageWidth(nullptr); },
        [&] { return info->get_PageHeight(nullptr); },
        [&] { return info->get_ReportStateInfo(nullptr); },
    };
    for (const auto& getter : getters) {
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(getter(), E_POINTER);
        ComPtr<IPQXResultInfo> result = resultOf(takeThreadError().get());
        ASSERT_TRUE(result);
        EXPECT_EQ(codeOf(*result), E_POINTER);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"ReportInfo");
    }
}

TEST_F(ReportInfoTest, AFreshDestinationPageInfoReadsNoPageNoSectionNoPathAndNoFullMatch)
{
    ComPtr<IPQXDestinationPageInfo> info;
    ASSERT_EQ(tolvark::CDestinationPageInfo::createNew(info), S_OK);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info.as<IUnknown>(IID_IMarshal));
    EXPECT_FALSE(info.as<IUnknown>(IID_IPQXObject));
    testsupport::expectSoundTable(tolvark::CDestinationPageInfo::dispatchTable());

    LONG page = 0;
    LONG section = 0;
    VARIANT_BOOL fullMatch = VARIANT_TRUE;
    ComPtr<sa::IPQXGroupPath> path;
    ASSERT_EQ(info->get_PageNumber(&page), S_OK);
    ASSERT_EQ(info->get_SectionNumber(&section), S_OK);
    ASSERT_EQ(info->get_IsFullMatch(&fullMatch), S_OK);
    ASSERT_EQ(info->get_GroupPath(path.put()), S_OK);
    EXPECT_EQ(page, -1);
    EXPECT_EQ(section, -1);
    EXPECT_EQ(fullMatch, VARIANT_FALSE);
    EXPECT_FALSE(path);
    const ComVariant byName = get(info.get(), u"IsFullMatch");
    ASSERT_EQ(byName.type(), VT_BOOL);
    EXPECT_EQ(byName.get().boolVal, VARIANT_FALSE);
}

TEST_F(ReportInfoTest, TheCreatorFillsADestinationPageInfoThatClientsOnlyRead)
{
    ComPtr<IPQXDestinationPageInfo> info;
    ASSERT_EQ(tolvark::CDestinationPageInfo::createNew(info), S_OK);
    tolvark::CDestinationPageInfo& creator = tolvark::CDestinationPageInfo::of(*info);
    EXPECT_EQ(creator.self(), info.get());
    creator.setPageNumber(4);
    creator.setSectionNumber(17);
    creator.setIsFullMatch(1);  // any non-zero value is true
    ComPtr<sa::IPQXGroupPath> path = newModelObject(CLSID_GroupPath).as<sa::IPQXGroupPath>(sa::IPQXGroupPath::iid);
    ASSERT_TRUE(path);
    creator.setGroupPath(path.get());

    LONG page = 0;
    LONG section = 0;
    VARIANT_BOOL fullMatch = VARIANT_FALSE;
    ComPtr<sa::IPQXGroupPath> read;
    ASSERT_EQ(info->get_PageNumber(&page), S_OK);
    ASSERT_EQ(info->get_SectionNumber(&section), S_OK);
    ASSERT_EQ(info->get_IsFullMatch(&fullMatch), S_OK);
    ASSERT_EQ(info->get_GroupPath(read.put()), S_OK);
    EXPECT_EQ(page, 4);
    EXPECT_EQ(section, 17);
    EXPECT_EQ(fullMatch, VARIANT_TRUE) << "reads as -1";
    EXPECT_EQ(read.get(), path.get());

    // Clients cannot write it.
    EXPECT_NE(callByName(info.get(), u"PageNumber", DISPATCH_PROPERTYPUT, {variantOf(LONG{9})}), S_OK);
    ASSERT_EQ(info->get_PageNumber(&page), S_OK);
    EXPECT_EQ(page, 4);

    creator.setIsFullMatch(VARIANT_FALSE);
    ASSERT_EQ(info->get_IsFullMatch(&fullMatch), S_OK);
    EXPECT_EQ(fullMatch, VARIANT_FALSE);
}

TEST_F(ReportInfoTest, ADestinationPageInfoAnswersANullOutPointerPlainly)
{
    ComPtr<IPQXDestinationPageInfo> info;
    ASSERT_EQ(tolvark::CDestinationPageInfo::createNew(info), S_OK);
    const std::vector<std::function<HRESULT()>> getters{
        [&] { return info->get_PageNumber(nullptr); },
        [&] { return info->get_SectionNumber(nullptr); },
        [&] { return info->get_GroupPath(nullptr); },
        [&] { return info->get_IsFullMatch(nullptr); },
    };
    for (const auto& getter : getters) {
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(getter(), E_POINTER);
        EXPECT_FALSE(takeThreadError()) << "no error information";
    }
}

}  // namespace
