// The rowset controller's totaller tree on the fake server: fetched once a level, walked by index
// or name, its refusals (an index past the children, a level of no usable type), and the display
// text of a group path.
#include <gtest/gtest.h>

#include <string>

#include "tests/tolvark/rowset/RowsetControllerSupport.h"

namespace rowsetcontrollertest {
namespace {

using Group = FakeRowsetServer::Group;

// The tests share one tree of two levels: North with A and B, South with C. An index in a path
// counts from 0 among the children of the level above, so 0 then 1 leads to B.
class RowsetControllerTotallerTest : public RowsetControllerFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so that the groups are given to a server the fixture has finished
        // setting up.
        RowsetControllerFixture::SetUp();
        // Records from index 0, keys from 1.
        server.setGroups({Group{u"North", 0, 150, {Group{u"A", 0, 100, {}}, Group{u"B", 100, 50, {}}}},
                          Group{u"South", 150, 100, {Group{u"C", 150, 100, {}}}}});
    }

    // Returns a copy of the text, so the result stays valid after the node and its BSTR are
    // released.
    std::u16string nameOf(sa::IPQXTotallerNode* node)
    {
        ComBstr name;
        EXPECT_EQ(node->get_Name(name.receive()), S_OK);
        return name.toU16String();
    }

    // sentIds() lists requests of every sort, so only those with the id this suite takes for the
    // totallers are counted.
    std::size_t totallerRequests() const
    {
        std::size_t count = 0;
        for (LONG id : sentIds()) {
            count += id == 145 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(RowsetControllerTotallerTest, ReportLevelChildrenAreFetchedOnce)
{
    // The second pass repeats the first exactly. It must be answered from what the controller
    // kept, since the test releases its own references at the end of each pass.
    for (int pass = 0; pass < 2; ++pass) {
        ComPtr<sa::IPQXTotallerNodes> children;
        ASSERT_EQ(controller->GetSubTotallerNodes(nullptr, children.put()), S_OK);
        ASSERT_TRUE(children);
        LONG count = 0;
        ASSERT_EQ(children->get_Count(&count), S_OK);
        ASSERT_EQ(count, 2);
        ComPtr<sa::IPQXTotallerNode> second;
        ASSERT_EQ(children->get_Item(1, second.put()), S_OK);
        EXPECT_EQ(nameOf(second.get()), u"South");
    }
    // Two passes, one request: the null path means the report level, and its children are asked
    // for only the first time.
    EXPECT_EQ(totallerRequests(), 1u);
    EXPECT_EQ(eventsOf(*sink), (std::vector<std::string>{"3:4"})) << "the children fetched, told once";
}

TEST_F(RowsetControllerTotallerTest, PathsByIndexAndByNameFindTheirNode)
{
    ComPtr<sa::IPQXTotallerNode> node;
    // Index 0 picks North and index 1 its second child, B.
    ASSERT_EQ(controller->GetTotallerNode(pathOf({ComVariant(std::int32_t{0}), ComVariant(std::int32_t{1})}).get(),
                                          node.put()),
              S_OK);
    EXPECT_EQ(nameOf(node.get()), u"B");
    LONG key = 0;
    ASSERT_EQ(node->get_FirstRecordKey(&key), S_OK);
    // B starts at record index 100 and keys run from 1, which makes its first key 101.
    EXPECT_EQ(key, 101);

    ASSERT_EQ(controller->GetTotallerNode(pathOf({ComVariant(u"South"), ComVariant(u"C")}).get(), node.put()), S_OK);
    EXPECT_EQ(nameOf(node.get()), u"C");

    LONG firstKey = 0;
    // The same sum without fetching a node first: index 1 is South, which starts at record 150, so
    // its key is 151.
    ASSERT_EQ(controller->GetFirstRecordKey(pathOf({ComVariant(std::int32_t{1})}).get(), &firstKey), S_OK);
    EXPECT_EQ(firstKey, 151);
}

TEST_F(RowsetControllerTotallerTest, PathsThatLeadNowhereAreRefusedWithTheirMessage)
{
    struct Row {
        std::vector<ComVariant> levels;
        std::u16string message;
    };
    // In turn: an index past North's two children, an unknown name, a name differing only in case,
    // a step below A, which has no children, and a date, which is neither index nor name. Names in
    // a path are thus matched with case, unlike the sort fields. The message repeats the levels as
    // given, so index 0 stays 0 and does not become North.
    const Row rows[] = {
        {{ComVariant(std::int32_t{0}), ComVariant(std::int32_t{5})}, u"Group path \"0/5\" does not exist."},
        {{ComVariant(u"West")}, u"Group path \"West\" does not exist."},
        {{ComVariant(u"North"), ComVariant(u"a")}, u"Group path \"North/a\" does not exist."},
        {{ComVariant(std::int32_t{0}), ComVariant(std::int32_t{0}), ComVariant(std::int32_t{0})},
         u"Group path \"0/0/0\" does not exist."},
        {{ComVariant(platform::com::AsDate{45000.0})}, u"The given group path is invalid."},
    };
    for (const Row& row : rows) {
        ComPtr<sa::IPQXTotallerNode> node;
        EXPECT_EQ(controller->GetTotallerNode(pathOf(row.levels).get(), node.put()), E_INVALIDARG);
        // Read directly after the refused call, before another call can replace the error it
        // reported.
        const Reported reported = takeReported();
        EXPECT_EQ(reported.description, row.message);
        EXPECT_EQ(reported.sourceFile, u"sarowsetcontroller");
        EXPECT_FALSE(node);
    }
}

TEST_F(RowsetControllerTotallerTest, DisplayTextOfTheReportLevelNeedsNoTotallers)
{
    BSTR text = nullptr;
    ASSERT_EQ(controller->GetGroupPathDisplayText(nullptr, ComBstr(u" / ").get(), &text), S_OK);
    EXPECT_EQ(platform::com::bstrView(text), u"");
    // The caller owns the returned string, even an empty one, and frees it before the variable is
    // used again.
    SysFreeString(text);
    ASSERT_EQ(controller->GetGroupPathDisplayText(pathOf({}).get(), ComBstr(u" / ").get(), &text), S_OK);
    EXPECT_EQ(platform::com::bstrView(text), u"");
    SysFreeString(text);
    // Neither the null path nor the path without levels caused a request.
    EXPECT_TRUE(sentIds().empty());

    // A level needs the tree, which a text never fetches.
    text = nullptr;
    // The constant is unsigned and does not fit the signed HRESULT, so it is cast for the
    // comparison.
    EXPECT_EQ(controller->GetGroupPathDisplayText(pathOf({ComVariant(std::int32_t{0})}).get(), nullptr, &text),
              static_cast<HRESULT>(0x80042012));
    EXPECT_EQ(takeReported().description, u"Totaller for group path has not fetched yet.");
    EXPECT_EQ(text, nullptr);
}

TEST_F(RowsetControllerTotallerTest, DisplayTextNamesEachLevelFromTheFetchedTree)
{
    ComPtr<sa::IPQXTotallerNode> node;
    // Called for its effect: it brings in the tree that the display text reads. Without it the
    // next call would be refused as in the test above.
    ASSERT_EQ(controller->GetTotallerNode(pathOf({ComVariant(std::int32_t{0})}).get(), node.put()), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(
        controller->GetGroupPathDisplayText(pathOf({ComVariant(std::int32_t{0}), ComVariant(std::int32_t{1})}).get(),
                                            ComBstr(u" / ").get(), &text),
        S_OK);
    EXPECT_EQ(platform::com::bstrView(text), u"North / B");
    SysFreeString(text);
    // A name is shown as it is and does not move down the tree.
    ASSERT_EQ(controller->GetGroupPathDisplayText(pathOf({ComVariant(u"Anything"), ComVariant(std::int32_t{1})}).get(),
                                                  ComBstr(u"-").get(), &text),
              S_OK);
    // The name did not descend, so index 1 is still looked up at the report level and gives South,
    // not B.
    EXPECT_EQ(platform::com::bstrView(text), u"Anything-South");
    SysFreeString(text);
}

TEST_F(RowsetControllerTotallerTest, WithoutAgentNothingIsFetched)
{
    ASSERT_EQ(controller->put_RemoteAgent(nullptr), S_OK);
    ComPtr<sa::IPQXTotallerNode> node;
    EXPECT_EQ(controller->GetTotallerNode(nullptr, node.put()), remoteAgentNotSet);
    EXPECT_EQ(takeReported().description, u"The remote agent is not set");
    LONG key = 0;
    EXPECT_EQ(controller->GetFirstRecordKey(nullptr, &key), remoteAgentNotSet);
    // The variable started at 0, so the -1 was written by the failing call: GetFirstRecordKey sets
    // its out value even when it fails.
    EXPECT_EQ(key, -1);
}

}  // namespace
}  // namespace rowsetcontrollertest
