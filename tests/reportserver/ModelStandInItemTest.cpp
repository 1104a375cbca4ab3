// Tests of the single model objects (field, connection information, report-part identifier): new
// objects are blank, every property takes part in the comparison, their texts, and the field's
// older face that Tolvark's shared code calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// Checks single model objects by creating them from their class ids, filling them through their
// setters, and looking at them through getters, text, comparison, clone and copy. The read and
// write helpers carry strings across the COM boundary, while logOn and part build filled objects
// that the tests then vary one property at a time. The later tests go beyond one object on one
// thread: two connection infos are copied into each other concurrently, and a field class defined
// here is placed in a field collection beside the model's own.
class ModelStandInItemTest : public platform::reportserver::test::ModelStandInFixture {};

// Takes the getter as a member pointer, so one helper serves any interface with a BSTR getter. The
// ComBstr receives the returned string and frees it. A null string cannot be told from an empty
// one in the result.
template <typename Interface>
std::u16string read(Interface* object, HRESULT (Interface::*getter)(BSTR*))
{
    ComBstr text;
    EXPECT_EQ((object->*getter)(text.receive()), S_OK);
    return text.toU16String();
}

template <typename Interface>
void write(Interface* object, HRESULT (Interface::*setter)(BSTR), std::u16string_view text)
{
    // The temporary BSTR is freed at the end of this statement, so the object must keep its own
    // copy of the text.
    EXPECT_EQ((object->*setter)(ComBstr(text).get()), S_OK);
}

// Returns a new object on each call with every property set to something other than its blank
// value, so a caller may change one without affecting another test object.
ComPtr<sa::IPQXConnectionInfo> logOn()
{
    auto info = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    EXPECT_EQ(info->put_Kind(2), S_OK);
    write(info.get(), &sa::IPQXConnectionInfo::put_ServerName, u"timbangan01");
    write(info.get(), &sa::IPQXConnectionInfo::put_DatabaseName, u"dbVurno");
    write(info.get(), &sa::IPQXConnectionInfo::put_UserName, u"admin");
    write(info.get(), &sa::IPQXConnectionInfo::put_Password, u"rahasia");
    return info;
}

TEST_F(ModelStandInItemTest, ANewConnectionInfoIsBlankAndKeepsWhatIsPut)
{
    const auto blank = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    LONG kind = -1;
    EXPECT_EQ(blank->get_Kind(&kind), S_OK);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(read(blank.get(), &sa::IPQXConnectionInfo::get_ServerName), u"");
    EXPECT_EQ(blank->get_Password(nullptr), E_POINTER);

    const auto info = logOn();
    // The variable still holds 0 from the blank object, so reading 2 proves that the getter wrote
    // it.
    EXPECT_EQ(info->get_Kind(&kind), S_OK);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(read(info.get(), &sa::IPQXConnectionInfo::get_ServerName), u"timbangan01");
    EXPECT_EQ(read(info.get(), &sa::IPQXConnectionInfo::get_DatabaseName), u"dbVurno");
    EXPECT_EQ(read(info.get(), &sa::IPQXConnectionInfo::get_UserName), u"admin");
    EXPECT_EQ(read(info.get(), &sa::IPQXConnectionInfo::get_Password), u"rahasia");
    EXPECT_EQ(textOf(info.get()), u"kind 2 server=timbangan01 database=dbVurno user=admin")
        << "the password stays out of the text";
}

TEST_F(ModelStandInItemTest, EveryPropertyOfAConnectionInfoTakesPartInItsComparison)
{
    using Change = std::function<void(sa::IPQXConnectionInfo*)>;
    // The change is a std::function so that lambdas of different types fit in one array; the
    // generic ones are called with the connection info pointer.
    struct Case {
        const char* what;
        Change change;
        bool equal;
    };
    // The database and user cases change only the case of a letter, so they also show that the
    // comparison is case-sensitive. The password counts in the comparison although the object's
    // text leaves it out.
    const Case cases[] = {
        {"nothing changed", [](sa::IPQXConnectionInfo*) {}, true},
        {"kind", [](sa::IPQXConnectionInfo* i) { EXPECT_EQ(i->put_Kind(5), S_OK); }, false},
        {"server", [](auto* i) { write(i, &sa::IPQXConnectionInfo::put_ServerName, u"timbangan02"); }, false},
        {"database", [](auto* i) { write(i, &sa::IPQXConnectionInfo::put_DatabaseName, u"dbvurno"); }, false},
        {"user", [](auto* i) { write(i, &sa::IPQXConnectionInfo::put_UserName, u"Admin"); }, false},
        {"password", [](auto* i) { write(i, &sa::IPQXConnectionInfo::put_Password, u""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pair for each case, so a change made for one case cannot reach the next. Only b
        // is changed.
        const auto a = logOn();
        const auto b = logOn();
        c.change(b.get());
        EXPECT_EQ(equal(a.get(), b.get()), c.equal);
        EXPECT_EQ(equal(b.get(), a.get()), c.equal);
    }
}

// All three arguments have the same type, so swapping them compiles without complaint; the order
// is report, object, data context.
ComPtr<sa::IPQXReportPart> part(std::u16string_view report, std::u16string_view object, std::u16string_view context)
{
    auto made = create<sa::IPQXReportPart>(CLSID_ReportPartID);
    write(made.get(), &sa::IPQXReportPart::put_ReportName, report);
    write(made.get(), &sa::IPQXReportPart::put_ObjectName, object);
    write(made.get(), &sa::IPQXReportPart::put_DataContext, context);
    return made;
}

TEST_F(ModelStandInItemTest, ReportPartIdentifiersCompareAllThreeTextsCaseSensitively)
{
    struct Case {
        const char* what;
        std::u16string_view report, object, context;
        bool equal;
    };
    const Case cases[] = {
        {"the same", u"Harian.rpt", u"Grafik1", u"/Jakarta", true},
        {"report", u"Bulanan.rpt", u"Grafik1", u"/Jakarta", false},
        {"object", u"Harian.rpt", u"grafik1", u"/Jakarta", false},
        {"data context", u"Harian.rpt", u"Grafik1", u"/Bandung", false},
    };
    // Shared by all the cases, which is possible because none of them changes it.
    const auto reference = part(u"Harian.rpt", u"Grafik1", u"/Jakarta");
    EXPECT_EQ(textOf(reference.get()), u"Harian.rpt!Grafik1 [/Jakarta]");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The part made here is a temporary that lives until the comparison is done, so passing
        // its raw pointer is enough.
        EXPECT_EQ(equal(reference.get(), part(c.report, c.object, c.context).get()), c.equal);
    }
    const auto blank = create<sa::IPQXReportPart>(CLSID_ReportPartID);
    EXPECT_EQ(read(blank.get(), &sa::IPQXReportPart::get_DataContext), u"");
    // Texts set to empty compare equal to texts never set.
    EXPECT_TRUE(equal(blank.get(), part(u"", u"", u"").get()));
}

TEST_F(ModelStandInItemTest, CopyToKeepsTheTargetObjectAndCloneMakesANewOne)
{
    const auto source = part(u"Harian.rpt", u"Grafik1", u"/Jakarta");
    // Differs from the source in all three texts, so any text the copy missed would show up below.
    const auto target = part(u"x", u"y", u"z");
    const ComPtr<sa::IPQXReportPart> holder = target;
    ASSERT_EQ(source->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(textOf(holder.get()), u"Harian.rpt!Grafik1 [/Jakarta]");
    // Changed after the copy and before the clone: the target must keep Grafik1, while the clone
    // made below must match the source with Grafik2.
    write(source.get(), &sa::IPQXReportPart::put_ObjectName, u"Grafik2");
    EXPECT_EQ(textOf(holder.get()), u"Harian.rpt!Grafik1 [/Jakarta]") << "a copy, not a link";

    const auto clone = cloneOf(source.get(), false);
    ASSERT_TRUE(clone);
    EXPECT_FALSE(sameObject(clone.get(), source.get()));
    EXPECT_TRUE(equal(clone.get(), source.get()));
}

TEST_F(ModelStandInItemTest, AFieldComparesByNameAndKindAndAnswersTheOlderFieldInterface)
{
    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    ComBstr name;
    // Called directly rather than through read, whose std::u16string result would hide the
    // difference between a null and an empty name.
    ASSERT_EQ(field->get_Name(name.receive()), S_OK);
    EXPECT_TRUE(name.isNull()) << "a field without a name has a null name";
    write(field.get(), &sa::IPQXModelField::put_Name, u"{tbTimbang.Netto}");
    EXPECT_EQ(field->put_Kind(1), S_OK);
    EXPECT_EQ(textOf(field.get()), u"{tbTimbang.Netto} (kind 1)");

    const auto older = field.as<sa::IPQXField>(sa::IPQXField::iid);
    ASSERT_TRUE(older);
    // Both interfaces belong to one COM object, so a name put through one is read back through the
    // other.
    EXPECT_TRUE(sameObject(older.get(), field.get()));
    EXPECT_EQ(read(older.get(), &sa::IPQXField::get_Name), u"{tbTimbang.Netto}");
    ComPtr<sa::IPQXField> clone;
    ASSERT_EQ(older->Clone(VARIANT_TRUE, clone.put()), S_OK);
    // The older Clone hands back the older interface, so the clone is asked for the model
    // interface before its kind can be set or compared.
    const auto cloneAsModel = clone.as<sa::IPQXModelField>(sa::IPQXModelField::iid);
    ASSERT_TRUE(cloneAsModel);
    EXPECT_FALSE(sameObject(clone.get(), field.get()));
    EXPECT_TRUE(equal(cloneAsModel.get(), field.get()));

    EXPECT_EQ(cloneAsModel->put_Kind(2), S_OK);
    EXPECT_FALSE(equal(cloneAsModel.get(), field.get()));
    // Puts the kind back to match the original, so that only the letter case of the name can make
    // the next comparison fail.
    EXPECT_EQ(cloneAsModel->put_Kind(1), S_OK);
    write(cloneAsModel.get(), &sa::IPQXModelField::put_Name, u"{tbtimbang.netto}");
    EXPECT_FALSE(equal(cloneAsModel.get(), field.get()));
}

TEST_F(ModelStandInItemTest, TwoThreadsCopyingTwoObjectsIntoEachOtherOnlyEverMoveWholeStates)
{
    const auto a = logOn();
    const auto b = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    const std::u16string wholeA = textOf(a.get());
    const std::u16string wholeB = textOf(b.get());
    // The result of Equals is not checked, because the other thread may change either object
    // between the copy and the compare. Only the call's success and the text, which must be one of
    // the two captured before the threads start, are certain.
    auto work = [&](sa::IPQXConnectionInfo* from, sa::IPQXConnectionInfo* to) {
        for (int i = 0; i < 500; ++i) {
            EXPECT_EQ(from->CopyTo(to, VARIANT_TRUE), S_OK);
            VARIANT_BOOL same = VARIANT_FALSE;
            EXPECT_EQ(to->Equals(from, &same), S_OK);
            const std::u16string seen = textOf(to);
            EXPECT_TRUE(seen == wholeA || seen == wholeB) << "never a mix of two states";
        }
    };
    std::thread one(work, a.get(), b.get());
    // Runs the copy in the opposite direction, so an implementation that locked the source and
    // then the target could deadlock here and hang the test.
    std::thread two(work, b.get(), a.get());
    // Both threads must finish before the final checks, and before the lambda and the texts it
    // refers to go out of scope.
    one.join();
    two.join();
    // Which state wins depends on timing, and both objects may end up the same: if a is copied to
    // b first, both hold the log-on from then on.
    for (sa::IPQXConnectionInfo* info : {a.get(), b.get()}) {
        const std::u16string seen = textOf(info);
        EXPECT_TRUE(seen == wholeA || seen == wholeB);
        // The text leaves out the password, so it is checked separately: the filled text must go
        // with the password logOn set, and the blank text with an empty one.
        EXPECT_EQ(read(info, &sa::IPQXConnectionInfo::get_Password), seen == wholeA ? u"rahasia" : u"");
    }
}

// A field of another implementation, answering the older field interface only.
class ForeignField final
    : public platform::com::ComObject<ForeignField, platform::com::DispatchImpl<ForeignField, sa::IPQXField>> {
public:
    explicit ForeignField(std::u16string name) : name_(std::move(name)) {}

    // One table for the whole class, built on the first call and handed out by reference
    // afterwards. It lists only the name.
    static const platform::com::DispatchTable<ForeignField>& dispatchTable()
    {
        static const platform::com::DispatchTable<ForeignField> table{
            platform::com::property(u"Name", 1, &ForeignField::get_Name),
        };
        return table;
    }
    // This refusal is what makes the deep clone of a collection holding such a field fail.
    HRESULT Clone(VARIANT_BOOL, sa::IPQXField**) override { return E_NOTIMPL; }
    // Allocates a new string for each call, which the caller must free. The length is passed
    // explicitly, so the copy does not depend on a terminator.
    HRESULT get_Name(BSTR* name) override
    {
        *name = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
        return S_OK;
    }
    // The kind is not available from this field, so comparing and describing it have to manage
    // with the name alone.
    HRESULT get_ValueKind(LONG*) override { return E_NOTIMPL; }

private:
    std::u16string name_;
};

// Returns the field only as the older interface, which is what a collection's Add accepts. The
// name is moved on into the new object.
ComPtr<sa::IPQXField> foreignField(std::u16string name)
{
    ComPtr<sa::IPQXField> field;
    EXPECT_EQ(ForeignField::Create(nullptr, sa::IPQXField::iid, field.putVoid(), std::move(name)), S_OK);
    return field;
}

TEST_F(ModelStandInItemTest, AFieldOfAnotherImplementationIsComparedAndDescribedByItsName)
{
    const auto ours = create<sa::IPQXModelField>(CLSID_Field);
    write(ours.get(), &sa::IPQXModelField::put_Name, u"{tbTimbang.Netto}");
    const auto withOurs = create<sa::IPQXFields>(CLSID_Fields);
    // The collection takes fields through the older interface, so the model's own field must be
    // asked for it first.
    ASSERT_EQ(withOurs->Add(ours.as<sa::IPQXField>(sa::IPQXField::iid).get()), S_OK);

    const auto withForeign = create<sa::IPQXFields>(CLSID_Fields);
    ASSERT_EQ(withForeign->Add(foreignField(u"{tbTimbang.Netto}").get()), S_OK);
    EXPECT_EQ(textOf(withForeign.get()), u"{tbTimbang.Netto}");
    EXPECT_TRUE(equal(withOurs.get(), withForeign.get()));
    // Compared both ways, so that each kind of field is once on the calling side and once on the
    // argument side.
    EXPECT_TRUE(equal(withForeign.get(), withOurs.get()));

    const auto otherName = create<sa::IPQXFields>(CLSID_Fields);
    ASSERT_EQ(otherName->Add(foreignField(u"{tbTimbang.Bruto}").get()), S_OK);
    EXPECT_FALSE(equal(withOurs.get(), otherName.get()));

    ComPtr<sa::IPQXFields> clone;
    EXPECT_EQ(withForeign->Clone(VARIANT_TRUE, clone.put()), E_NOTIMPL) << "a deep clone needs every field's clone";
    EXPECT_FALSE(clone);
    // Succeeds although the field's own Clone is not implemented, so a shallow clone does not
    // depend on it. The pointer is still empty after the failed deep clone and can be reused.
    EXPECT_EQ(withForeign->Clone(VARIANT_FALSE, clone.put()), S_OK);

    ComPtr<IXmlDomDocument> document;
    ASSERT_EQ(platform::com::createXmlDocument(document.put()), S_OK);
    ComPtr<IXmlDomElement> element;
    ASSERT_EQ(document->createElement(ComBstr(u"Fields").get(), element.put()), S_OK);
    // The collection does support saving, so the error below comes from the field inside it, which
    // offers no such interface.
    const auto persist = withForeign.as<ISPersistXml>(ISPersistXml::iid);
    ASSERT_TRUE(persist);
    EXPECT_EQ(persist->SaveXml(element.get(), 1, nullptr), E_NOINTERFACE) << "a field that cannot save itself";
}

}  // namespace
