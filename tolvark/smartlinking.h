// Smart linking on plain values: which links join the report's tables by their field names. The
// database controller reads each table's fields once into these containers, asks for the links
// and adds them through its own AddTableLink; the search itself touches no COM object, so its cost
// is the comparisons alone.
//
// A candidate joins two tables, the earlier as source, by the first pair of fields (in field
// order) whose names are equal without case and whose value kinds are equal, where at least one of
// the two may serve as a link field. The candidates are then grown into link trees, depth first
// from each remaining table; the largest tree (the earlier table on equal size) is taken, its
// tables leave the remaining set, and the search repeats until no tree grows.
#pragma once

#include <cstddef>
#include <vector>

#include "shared/lib/sabstr.h"

namespace tolvark::smartlinking {

struct Field {
    SABstr name;
    long valueKind = 0;
    bool linkField = true;
};

struct Table {
    SABstr alias;
    std::vector<Field> fields;
};

// A link between tables[source] and tables[target] by one pair of fields.
struct Link {
    std::size_t source = 0;
    std::size_t target = 0;
    SABstr sourceField;
    SABstr targetField;

    // The same link seen from its other end.
    Link reversed() const { return {target, source, targetField, sourceField}; }
};

// For every pair (i, j) with i < j, the first field pair that could join them; none for a pair
// without one. In order of i, then j.
std::vector<Link> findCandidates(const std::vector<Table>& tables);

// The links to add, in the order to add them, chosen from the candidates over tableCount tables.
std::vector<Link> chooseLinks(const std::vector<Link>& candidates, std::size_t tableCount);

// findCandidates, then chooseLinks.
std::vector<Link> smartLinks(const std::vector<Table>& tables);

}  // namespace tolvark::smartlinking
