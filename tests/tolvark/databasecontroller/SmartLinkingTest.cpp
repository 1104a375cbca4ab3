// The smart-linking search on plain values: which field pairs make candidates, and how the link
// trees grown from them choose the links and their direction.
#include "tolvark/smartlinking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tolvark::smartlinking;

constexpr long number = 3;
constexpr long text = 8;

Field field(const char16_t* name, long kind = number, bool linkField = true)
{
    return Field{SABstr(name), kind, linkField};
}

std::string describe(const std::vector<Table>& tables, const std::vector<Link>& links)
{
    std::string out;
    const auto utf8 = [](const SABstr& s) { return std::string(s.view().begin(), s.view().end()); };
    for (const Link& link : links) {
        out += out.empty() ? "" : ",";
        out += utf8(tables[link.source].alias) + "-" + utf8(tables[link.target].alias) + "(" + utf8(link.sourceField) +
               "=" + utf8(link.targetField) + ")";
    }
    return out;
}

struct Case {
    const char* what;
    std::vector<Table> tables;
    std::string links;
};

TEST(DatabaseControllerSmartLinking, ChoosesLinksByNameKindAndLinkFieldAndGrowsTreesDepthFirst)
{
    const Case cases[] = {
        {"names compare without case; the first pair in field order wins",
         {{SABstr(u"A"), {field(u"Code"), field(u"ID")}}, {SABstr(u"B"), {field(u"id"), field(u"code")}}},
         "A-B(Code=code)"},
        {"equal names of other kinds make no candidate",
         {{SABstr(u"A"), {field(u"ID", number)}}, {SABstr(u"B"), {field(u"ID", text)}}},
         ""},
        {"one end fit to link is enough",
         {{SABstr(u"A"), {field(u"ID", number, false)}}, {SABstr(u"B"), {field(u"ID", number, true)}}},
         "A-B(ID=ID)"},
        {"a pair of which neither end may link is passed over for the next",
         {{SABstr(u"A"), {field(u"X", number, false), field(u"ID")}},
          {SABstr(u"B"), {field(u"X", number, false), field(u"ID")}}},
         "A-B(ID=ID)"},
        // From A the tree reaches C, and from C it reaches B through the B-C candidate seen from
        // its other end, so that link is added reversed.
        {"a link reached from its target end is reversed",
         {{SABstr(u"A"), {field(u"K")}}, {SABstr(u"B"), {field(u"M")}}, {SABstr(u"C"), {field(u"K"), field(u"M")}}},
         "A-C(K=K),C-B(M=M)"},
        {"the largest tree wins over an earlier smaller one",
         {{SABstr(u"A"), {field(u"Z")}},
          {SABstr(u"B"), {field(u"Z")}},
          {SABstr(u"C"), {field(u"K")}},
          {SABstr(u"D"), {field(u"K"), field(u"M")}},
          {SABstr(u"E"), {field(u"M")}}},
         "C-D(K=K),D-E(M=M),A-B(Z=Z)"},
        {"a table of its own stays unlinked", {{SABstr(u"A"), {field(u"ID")}}}, ""},
        {"no tables", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(c.tables, smartLinks(c.tables)), c.links);
    }
}

TEST(DatabaseControllerSmartLinking, EveryPairOfTablesGivesAtMostOneCandidateInTableOrder)
{
    const std::vector<Table> tables = {{SABstr(u"A"), {field(u"ID"), field(u"Code")}},
                                       {SABstr(u"B"), {field(u"Code"), field(u"ID")}},
                                       {SABstr(u"C"), {field(u"ID")}}};
    EXPECT_EQ(describe(tables, findCandidates(tables)), "A-B(ID=ID),A-C(ID=ID),B-C(ID=ID)");
    // A tree from A takes A-B, then from B reaches C; A-C is not needed once C is in the tree.
    EXPECT_EQ(describe(tables, smartLinks(tables)), "A-B(ID=ID),B-C(ID=ID)");
}

}  // namespace
