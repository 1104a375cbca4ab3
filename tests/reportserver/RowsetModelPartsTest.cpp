// The rowset's smaller model objects: the metadata whose Copy shares its field collection, the
// special field (a model field of Kind 4 with its special-field type), the totaller nodes with
// their defaults and their deep and shallow clones, and the SQL reply.
#include <gtest/gtest.h>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tests/reportserver/RowsetModelSupport.h"

namespace platform::reportserver::test {
namespace {

using com::ComBstr;
using com::ComPtr;

// Runs the tests of the smaller model objects against a new XML document each time, although only
// the special-field test saves and loads. The objects are made by CLSID and then driven through
// their interfaces. Much of the checking is about identity: whether a copy or clone holds the same
// inner object as its source, which is seen by comparing pointers, or a new one with equal
// content.
class RowsetModelPartsTest : public ModelStandInFixture, public ModelXmlDocument {
protected:
    void SetUp() override
    {
        // This override replaces the base's SetUp, so the base has to be called by hand. It goes
        // first, and TearDown undoes the two steps in the reverse order.
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }
};

TEST_F(RowsetModelPartsTest, AMetaDataCopySharesTheFieldCollectionUntilGivenItsOwn)
{
    const auto metaData = create<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(metaData->get_Fields(fields.put()), S_OK);
    ASSERT_TRUE(fields) << "never null";
    // One field is added so that the count at the end of the test has something to lose if a
    // capacity change touched the collection.
    ASSERT_EQ(fields->Add(create<sa::IPQXField>(CLSID_Field).get()), S_OK);

    ComPtr<sa::IPQXRowsetMetaData> copy;
    ASSERT_EQ(metaData->Copy(copy.put()), S_OK);
    EXPECT_NE(copy.get(), metaData.get());
    ComPtr<sa::IPQXFields> copied;
    ASSERT_EQ(copy->get_Fields(copied.put()), S_OK);
    EXPECT_EQ(copied.get(), fields.get()) << "the copy shares the collection";

    const auto own = create<sa::IPQXFields>(CLSID_Fields);
    // Replaces only the collection that the copy refers to. The shared one is not altered, so the
    // original metadata still returns it below.
    ASSERT_EQ(copy->put_Fields(own.get()), S_OK);
    ASSERT_EQ(copy->get_Fields(copied.put()), S_OK);
    EXPECT_EQ(copied.get(), own.get());
    ASSERT_EQ(metaData->get_Fields(copied.put()), S_OK);
    EXPECT_EQ(copied.get(), fields.get()) << "the original keeps its own";
    // Refusing null keeps the rule that get_Fields always has a collection to give.
    EXPECT_EQ(copy->put_Fields(nullptr), E_POINTER);

    LONG capacity = -1;
    EXPECT_EQ(metaData->get_Capacity(&capacity), S_OK);
    EXPECT_EQ(capacity, 0);
    // Capacity is a stored number of its own. Setting it to 12 leaves the one field alone, and a
    // negative value is refused.
    EXPECT_EQ(metaData->put_Capacity(12), S_OK);
    EXPECT_EQ(metaData->get_Capacity(&capacity), S_OK);
    EXPECT_EQ(capacity, 12);
    EXPECT_EQ(metaData->put_Capacity(-1), E_INVALIDARG);
    LONG count = 0;
    EXPECT_EQ(fields->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1) << "capacity changes no content";
}

TEST_F(RowsetModelPartsTest, ASpecialFieldIsAModelFieldOfKindFourWithItsSpecialFieldType)
{
    const auto special = create<sa::IPQXSpecialField>(CLSID_SpecialField);
    ASSERT_TRUE(special);
    LONG kind = 0;
    LONG type = -1;
    // Nothing has put a kind yet: 4 comes with the class.
    EXPECT_EQ(special->get_Kind(&kind), S_OK);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(special->get_SpecialFieldType(&type), S_OK);
    // A new special field starts as recordKey. The checks below therefore use cursorValue, which
    // can only be there if it was carried over.
    EXPECT_EQ(type, sa::special_field::recordKey);
    ASSERT_EQ(special->put_SpecialFieldType(sa::special_field::cursorValue), S_OK);
    ASSERT_EQ(special->put_Name(ComBstr(u"Cursor").get()), S_OK);

    // Found through the model-field interface, as a client walking metadata finds it.
    const auto asField = testsupport::query<sa::IPQXModelField>(special);
    ASSERT_TRUE(asField);
    ComPtr<sa::IPQXField> clone;
    // Clone is declared on the general field interface and returns an IPQXField. The query that
    // follows shows that the clone is still a special field and did not shrink to a plain one.
    ASSERT_EQ(asField->Clone(VARIANT_TRUE, clone.put()), S_OK);
    const auto cloned = testsupport::query<sa::IPQXSpecialField>(clone);
    ASSERT_TRUE(cloned);
    EXPECT_EQ(cloned->get_SpecialFieldType(&type), S_OK);
    EXPECT_EQ(type, sa::special_field::cursorValue);
    EXPECT_TRUE(equal<sa::IPQXModelField>(asField.get(), cloned.get()));
    // Changes the type alone, while name and kind stay the same, so the inequality below can only
    // come from the type.
    ASSERT_EQ(cloned->put_SpecialFieldType(sa::special_field::recordKey), S_OK);
    EXPECT_FALSE(equal<sa::IPQXModelField>(asField.get(), cloned.get())) << "the type counts";
    // asField still has cursorValue, which the text prints as 20; only the clone was set back to
    // recordKey.
    EXPECT_EQ(textOf<sa::IPQXModelField>(asField.get()), u"Cursor (kind 4) (special 20)");

    // Not equal to a plain field of the same name and kind.
    const auto plain = create<sa::IPQXModelField>(CLSID_Field);
    ASSERT_EQ(plain->put_Name(ComBstr(u"Cursor").get()), S_OK);
    // The plain field is given kind 4 by hand to match the special one. What is left to set them
    // apart is that it has no special-field type.
    ASSERT_EQ(plain->put_Kind(4), S_OK);
    EXPECT_FALSE(equal<sa::IPQXModelField>(plain.get(), asField.get()));

    // Copied onto another special field, and kept through XML.
    const auto target = create<sa::IPQXSpecialField>(CLSID_SpecialField);
    // target was created with recordKey, so finding cursorValue afterwards proves that CopyTo
    // carried the type as well.
    ASSERT_EQ(asField->CopyTo(target.get(), VARIANT_FALSE), S_OK);
    EXPECT_EQ(target->get_SpecialFieldType(&type), S_OK);
    EXPECT_EQ(type, sa::special_field::cursorValue);
    save(special.get());
    // Loading into a new object, which again starts as recordKey, shows that the type was written
    // to the XML and read back.
    const auto reread = create<sa::IPQXSpecialField>(CLSID_SpecialField);
    ASSERT_EQ(load(reread.get()), S_OK);
    EXPECT_EQ(reread->get_SpecialFieldType(&type), S_OK);
    EXPECT_EQ(type, sa::special_field::cursorValue);
}

// -1 marks a record count or first key as not filled in yet, which keeps it apart from a real 0.
// Flags has no such mark and starts at 0.
TEST_F(RowsetModelPartsTest, ATotallerNodeStartsUnfilledAndKeepsWhatItIsGiven)
{
    const auto node = create<sa::IPQXTotallerNode>(CLSID_TotallerNode);
    LONG number = 0;
    EXPECT_EQ(node->get_NumberOfRecords(&number), S_OK);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(node->get_FirstRecordKey(&number), S_OK);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(node->get_Flags(&number), S_OK);
    EXPECT_EQ(number, 0);
    ComPtr<sa::IPQXTotallerNodes> children;
    // Children is not made on demand, unlike the field collection of the metadata. Callers must
    // expect null with S_OK.
    EXPECT_EQ(node->get_Children(children.put()), S_OK);
    EXPECT_FALSE(children) << "null until put";
    ComPtr<sa::IPQXGroupPath> path;
    EXPECT_EQ(node->get_GroupPath(path.put()), S_OK);
    EXPECT_FALSE(path);

    const auto own = create<sa::IPQXTotallerNodes>(CLSID_TotallerNodes);
    ASSERT_EQ(node->put_Children(own.get()), S_OK);
    ASSERT_EQ(node->get_Children(children.put()), S_OK);
    EXPECT_EQ(children.get(), own.get()) << "held as given";
    ASSERT_EQ(node->put_Name(ComBstr(u"Jakarta").get()), S_OK);
    ComBstr name;
    EXPECT_EQ(node->get_Name(name.receive()), S_OK);
    EXPECT_EQ(name.view(), u"Jakarta");
}

// Builds a tree of two levels. nodes holds "Bandung" with first key 10 and 7 records, and that
// node's Children holds one node with 3 records and flags 1. Both levels are checked, so a deep
// clone that stopped after the first would be noticed.
TEST_F(RowsetModelPartsTest, ADeepCloneOfTotallerNodesCopiesTheSubtreeAndAShallowOneSharesIt)
{
    const auto child = create<sa::IPQXTotallerNode>(CLSID_TotallerNode);
    ASSERT_EQ(child->put_NumberOfRecords(3), S_OK);
    ASSERT_EQ(child->put_Flags(1), S_OK);
    // Despite its name, this is the collection that becomes the Children of node below; child is
    // its only member.
    const auto grandchildren = create<sa::IPQXTotallerNodes>(CLSID_TotallerNodes);
    ASSERT_EQ(grandchildren->Add(child.get()), S_OK);
    const auto node = create<sa::IPQXTotallerNode>(CLSID_TotallerNode);
    ASSERT_EQ(node->put_Name(ComBstr(u"Bandung").get()), S_OK);
    ASSERT_EQ(node->put_FirstRecordKey(10), S_OK);
    ASSERT_EQ(node->put_NumberOfRecords(7), S_OK);
    ASSERT_EQ(node->put_Children(grandchildren.get()), S_OK);
    const auto path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(node->put_GroupPath(path.get()), S_OK);
    const auto nodes = create<sa::IPQXTotallerNodes>(CLSID_TotallerNodes);
    ASSERT_EQ(nodes->Add(node.get()), S_OK);
    EXPECT_EQ(nodes->Add(nullptr), E_POINTER);

    ComPtr<sa::IPQXTotallerNodes> shallow;
    ASSERT_EQ(nodes->Clone(VARIANT_FALSE, shallow.put()), S_OK);
    ComPtr<sa::IPQXTotallerNode> item;
    ASSERT_EQ(shallow->get_Item(0, item.put()), S_OK);
    // A shallow clone lists the same node objects, so a change made through one list is seen
    // through the other.
    EXPECT_EQ(item.get(), node.get());

    ComPtr<sa::IPQXTotallerNodes> deep;
    ASSERT_EQ(nodes->Clone(VARIANT_TRUE, deep.put()), S_OK);
    ASSERT_EQ(deep->get_Item(0, item.put()), S_OK);
    // From here on item is the cloned node. Each object it refers to must be a new one, while the
    // plain values must equal the source's.
    EXPECT_NE(item.get(), node.get());
    LONG number = 0;
    ComBstr name;
    EXPECT_EQ(item->get_Name(name.receive()), S_OK);
    EXPECT_EQ(name.view(), u"Bandung");
    EXPECT_EQ(item->get_FirstRecordKey(&number), S_OK);
    EXPECT_EQ(number, 10);
    EXPECT_EQ(item->get_NumberOfRecords(&number), S_OK);
    EXPECT_EQ(number, 7);
    ComPtr<sa::IPQXGroupPath> clonedPath;
    ASSERT_EQ(item->get_GroupPath(clonedPath.put()), S_OK);
    ASSERT_TRUE(clonedPath);
    // The group path is cloned along with the node, so changing the clone's path leaves the
    // original's alone.
    EXPECT_NE(clonedPath.get(), path.get());
    ComPtr<sa::IPQXTotallerNodes> clonedChildren;
    ASSERT_EQ(item->get_Children(clonedChildren.put()), S_OK);
    ASSERT_TRUE(clonedChildren);
    EXPECT_NE(clonedChildren.get(), grandchildren.get());
    ComPtr<sa::IPQXTotallerNode> clonedChild;
    ASSERT_EQ(clonedChildren->get_Item(0, clonedChild.put()), S_OK);
    // A new collection would not be enough if it still listed the old child, so the child's own
    // pointer is compared too.
    EXPECT_NE(clonedChild.get(), child.get());
    EXPECT_EQ(clonedChild->get_NumberOfRecords(&number), S_OK);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(clonedChild->get_Flags(&number), S_OK);
    EXPECT_EQ(number, 1);
}

TEST_F(RowsetModelPartsTest, TheSqlReplyKeepsItsStatementCountAndSecondText)
{
    const auto reply = create<ISASQLStatementReply>(CLSID_SQLStatementReply);
    ASSERT_TRUE(reply);
    // The query must fail, so code that sorts objects by asking for ISARequest does not take a
    // reply for a request.
    EXPECT_FALSE(testsupport::query<ISARequest>(reply)) << "a reply, not a request";
    ASSERT_EQ(reply->put_Statement(ComBstr(u"SELECT berat FROM timbang").get()), S_OK);
    // The count is a stored value and not worked out from the text: the statement put above is a
    // single SELECT, yet 2 comes back.
    ASSERT_EQ(reply->put_StatementCount(2), S_OK);
    ASSERT_EQ(reply->put_SecondText(ComBstr(u"timbang").get()), S_OK);
    ComBstr text;
    LONG count = 0;
    EXPECT_EQ(reply->get_Statement(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"SELECT berat FROM timbang");
    EXPECT_EQ(reply->get_StatementCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(reply->get_SecondText(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"timbang");
    EXPECT_EQ(reply->get_Statement(nullptr), E_POINTER);
}

}  // namespace
}  // namespace platform::reportserver::test
