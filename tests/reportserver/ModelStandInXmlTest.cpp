// Tests of the model stand-ins' XML persistence: what each writes under its element, reading it
// back into an object that equals the saved one, collections reading their items back through the
// object factory, and the names a reader's factory resolves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/PersistXml.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/ModelXmlClasses.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/xml_util.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::modelXmlClasses;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::textOf;

class ModelStandInXmlTest : public platform::reportserver::test::ModelStandInFixture,
                            protected platform::reportserver::test::ModelXmlDocument {
protected:
    void SetUp() override
    {
        // The document is made once the base fixture is up, and TearDown undoes the two in
        // reverse, so the base's set-up holds for the document's whole life.
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }
};

// A field with its name and kind set and its other properties left as created. The checks are
// EXPECT because gtest's ASSERT macros return void and would not compile in a function that
// returns a value.
ComPtr<sa::IPQXModelField> field(std::u16string_view name, LONG kind)
{
    auto made = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    return made;
}

TEST_F(ModelStandInXmlTest, EachStandInSavesUnderItsProgIdAsClassName)
{
    // The test walks the table itself, so a class added to modelXmlClasses is covered without a
    // change here. An ASSERT that fails ends the whole test, not just the entry being checked.
    for (const platform::reportserver::ModelXmlClass& entry : modelXmlClasses) {
        SCOPED_TRACE(std::string(entry.className.begin(), entry.className.end()));
        ComPtr<ISPersistXml> persist;
        ASSERT_EQ(CoCreateInstance(entry.clsid, nullptr, CLSCTX_INPROC_SERVER, ISPersistXml::iid, persist.putVoid()),
                  S_OK);
        ComBstr className;
        ASSERT_EQ(persist->GetXmlClassName(className.receive()), S_OK);
        EXPECT_EQ(className.view(), entry.className);
        // Takes the name the object gave back to a CLSID. The name written in the XML has to be a
        // registered ProgID of the same class, or a reader could not get from the element to the
        // object.
        CLSID named{};
        EXPECT_EQ(CLSIDFromProgID(className.get(), &named), S_OK);
        EXPECT_EQ(named, entry.clsid);

        LONG flag = 0;
        EXPECT_EQ(persist->GetXmlFlag(&flag), S_OK);
        EXPECT_EQ(flag, 1);
        ULONG count = 0;
        IID* iids = nullptr;
        ASSERT_EQ(persist->GetInterfaceIDs(&count, &iids), S_OK);
        // The callee allocated the array with the task allocator and the caller frees it. Copying
        // it out and freeing it before the first check means a failing check cannot leak it.
        const std::vector<IID> answered(iids, iids + count);
        CoTaskMemFree(iids);
        EXPECT_NE(std::find(answered.begin(), answered.end(), ISPersistXml::iid), answered.end());
        for (const IID& iid : answered) {
            ComPtr<IUnknown> face;
            EXPECT_EQ(persist->QueryInterface(iid, face.putVoid()), S_OK) << "every IID listed is answered";
        }
        EXPECT_EQ(persist->GetInterfaceIDs(nullptr, &iids), E_POINTER);
    }
}

TEST_F(ModelStandInXmlTest, AGroupPathSavesOneLevelElementPerLevelAndReadsBackEqual)
{
    const auto path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    // A 16-bit level is built by hand in the slot that receive() exposes. It is written with the
    // same VariantType as the plain 2, so the XML does not keep the width, and the equality check
    // after loading has to hold without it.
    ComVariant shortLevel;
    VARIANT* slot = shortLevel.receive();
    slot->vt = VT_I2;
    slot->iVal = 7;
    ASSERT_EQ(path->Add(ComVariant(2).get()), S_OK);
    ASSERT_EQ(path->Add(ComVariant(u"Jakarta").get()), S_OK);
    ASSERT_EQ(path->Add(shortLevel.get()), S_OK);

    EXPECT_EQ(save(path.get()),
              u"<Saved version=\"2\"><Level VariantType=\"Integer\">2</Level>"
              u"<Level VariantType=\"String\">Jakarta</Level>"
              u"<Level VariantType=\"Integer\">7</Level></Saved>");
    const auto read = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    // The target holds a level before the load, which shows that loading replaces the contents.
    // Appending would give "replaced/2/Jakarta/7".
    ASSERT_EQ(read->Add(ComVariant(u"replaced").get()), S_OK);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), path.get()));
    EXPECT_EQ(textOf(read.get()), u"2/Jakarta/7") << "the old levels are gone";
}

TEST_F(ModelStandInXmlTest, SingleObjectsSaveEachPropertyAsAnElementOfItsName)
{
    const auto saved = field(u"{tbTimbang.Netto}", 1);
    // ValueKind was not set, yet it is written as 0: a property left at its default still gets its
    // element.
    EXPECT_EQ(save(saved.get()),
              u"<Saved version=\"2\"><Name>{tbTimbang.Netto}</Name><Kind>1</Kind><ValueKind>0</ValueKind></Saved>");
    const auto read = create<sa::IPQXModelField>(CLSID_Field);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), saved.get()));

    // Hand-written input with no version attribute and no DataContext element. The part is given a
    // DataContext of "old" first, so the empty brackets in its text prove that a missing element
    // clears the property instead of leaving the earlier value.
    parse(u"<Saved><ObjectName>Grafik1</ObjectName><ReportName>Harian.rpt</ReportName></Saved>");
    const auto part = create<sa::IPQXReportPart>(CLSID_ReportPartID);
    ASSERT_EQ(part->put_DataContext(ComBstr(u"old").get()), S_OK);
    ASSERT_EQ(load(part.get()), S_OK);
    EXPECT_EQ(textOf(part.get()), u"Harian.rpt!Grafik1 []") << "elements are found by name; a missing one is empty";
}

TEST_F(ModelStandInXmlTest, ACollectionSavesItsItemsAndReadsBackNewEqualOnes)
{
    const auto infos = create<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    for (const char16_t* server : {u"timbangan01", u"timbangan02"}) {
        const auto info = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
        ASSERT_EQ(info->put_Kind(2), S_OK);
        ASSERT_EQ(info->put_ServerName(ComBstr(server).get()), S_OK);
        ASSERT_EQ(info->put_Password(ComBstr(u"rahasia").get()), S_OK);
        ASSERT_EQ(infos->Add(info.get()), S_OK);
    }
    const std::u16string xml = save(infos.get());
    // Searches for a fragment instead of comparing the whole text, so the properties after
    // ServerName can change without breaking this test. The xsi:type value is the class name from
    // which the factory makes the item again on loading.
    EXPECT_NE(xml.find(u"<Item xsi:type=\"ReportServer.ConnectionInfo\" version=\"2\"><Kind>2</Kind>"
                       u"<ServerName>timbangan01</ServerName>"),
              std::u16string::npos)
        << "each item is an element naming its class";

    const auto read = create<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), infos.get()));
    ComPtr<sa::IPQXConnectionInfo> first;
    // Indexes start at 0, so this is the timbangan01 item. Its password is read separately, so the
    // test shows that it survives the round trip without relying on what Equals compares.
    ASSERT_EQ(read->get_Item(0, first.put()), S_OK);
    ComBstr password;
    ASSERT_EQ(first->get_Password(password.receive()), S_OK);
    EXPECT_EQ(password.view(), u"rahasia");
}

TEST_F(ModelStandInXmlTest, EveryCollectionKindReadsBackWhatItSaved)
{
    const auto fields = create<sa::IPQXFields>(CLSID_Fields);
    // Add takes the IPQXField interface, so the model field is queried for it. Both temporary
    // pointers live until the end of the full expression, which covers the call; after that the
    // collection's own reference keeps the field alive.
    ASSERT_EQ(fields->Add(field(u"{?Periode}", 3).as<sa::IPQXField>(sa::IPQXField::iid).get()), S_OK);
    ASSERT_EQ(fields->Add(field(u"{tbTimbang.Bruto}", 1).as<sa::IPQXField>(sa::IPQXField::iid).get()), S_OK);
    save(fields.get());
    const auto readFields = create<sa::IPQXFields>(CLSID_Fields);
    ASSERT_EQ(load(readFields.get()), S_OK);
    EXPECT_TRUE(equal(readFields.get(), fields.get()));

    // Puts an empty element in place of the one holding the saved fields, so none of them can be
    // read back as a report part.
    parse(u"<Saved/>");
    const auto parts = create<sa::IPQXReportPartIDs>(CLSID_ReportPartIDs);
    const auto part = create<sa::IPQXReportPart>(CLSID_ReportPartID);
    ASSERT_EQ(part->put_ObjectName(ComBstr(u"Grafik1").get()), S_OK);
    ASSERT_EQ(parts->Add(part.get()), S_OK);
    save(parts.get());
    const auto readParts = create<sa::IPQXReportPartIDs>(CLSID_ReportPartIDs);
    ASSERT_EQ(load(readParts.get()), S_OK);
    EXPECT_TRUE(equal(readParts.get(), parts.get()));
    EXPECT_EQ(textOf(readParts.get()), u"!Grafik1 []");
}

TEST_F(ModelStandInXmlTest, AnItemOfAClassOffTheFactorysListFailsTheLoadAndChangesNothing)
{
    // The first item is good and the second is not, so the load fails after it has already read
    // one. The collection must therefore build the new list aside and take it over only at the
    // end: clearing or appending on the way would lose "kept" or leave "A" behind.
    parse(
        u"<Saved version=\"2\"><Item xsi:type=\"ReportServer.Field\"><Name>A</Name></Item>"
        u"<Item xsi:type=\"Scripting.FileSystemObject\"/></Saved>");
    const auto fields = create<sa::IPQXFields>(CLSID_Fields);
    ASSERT_EQ(fields->Add(field(u"kept", 1).as<sa::IPQXField>(sa::IPQXField::iid).get()), S_OK);
    EXPECT_EQ(load(fields.get()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(textOf(fields.get()), u"kept (kind 1)");

    parse(u"<Saved><Item xsi:type=\"ReportServer.GroupPath\"/></Saved>");
    // GroupPath is on the factory's list, so the object is made, but it does not answer the
    // interface this collection holds. Hence E_NOINTERFACE here and CLASS_E_CLASSNOTAVAILABLE
    // above, with the contents kept in both cases.
    EXPECT_EQ(load(fields.get()), E_NOINTERFACE) << "an item of another model class";
    EXPECT_EQ(textOf(fields.get()), u"kept (kind 1)");
}

// A reader in another component finds the stand-ins by their class names once it has put them on
// its own factory's list, as Tolvark does for the value objects that hold them.
TEST_F(ModelStandInXmlTest, AReaderWhoseFactoryListsTheClassNamesReadsTheObjectsBack)
{
    // Captures nothing, so the unary + at the registration can turn it into the plain function
    // pointer passed there.
    static const auto createGroupPath = [](REFIID iid, void** object) {
        return CoCreateInstance(CLSID_GroupPath, nullptr, CLSCTX_INPROC_SERVER, iid, object);
    };
    const auto path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(path->Add(ComVariant(u"Jakarta").get()), S_OK);
    const _xml_util::XmlContext noContext(nullptr);
    _xml_util::writeObject(element_.get(), path.as<ISPersistXml>(ISPersistXml::iid).get(), noContext);
    try {
        // Reads the element before the name is listed. readObject reports failure by throwing
        // _com_error, so getting past the call is itself a failure. The same element is read again
        // below, where the registration is the one thing that has changed.
        _xml_util::readObject(element_.get(), nullptr, noContext);
        ADD_FAILURE() << "a name off the reader's list was resolved";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), CLASS_E_CLASSNOTAVAILABLE);
    }

    // A named local, so the registration object lives past the read that depends on it.
    const _xml_util::XmlClassRegistration listed(u"ReportServer.GroupPath", +createGroupPath);
    ASSERT_TRUE(listed.registered());
    try {
        const ComPtr<ISPersistXml> read = _xml_util::readObject(element_.get(), nullptr, noContext);
        ASSERT_TRUE(read);
        const auto readPath = read.as<sa::IPQXGroupPath>(sa::IPQXGroupPath::iid);
        ASSERT_TRUE(readPath);
        EXPECT_TRUE(equal(readPath.get(), path.get()));
    } catch (const _com_error& error) {
        FAIL() << "raised " << std::hex << error.Error();
    }
}

}  // namespace
