// Smart linking: the candidate search over the tables' fields and the growth of link trees from
// the candidates, on plain values.
#include "tolvark/smartlinking.h"

#include <algorithm>
#include <optional>

namespace tolvark::smartlinking {

namespace {

// Whether the two fields could join their tables: same kind, same name without case, and at least
// one of them fit to be a link field. The kind is the cheap test, so it goes first.
bool joins(const Field& a, const Field& b)
{
    return a.valueKind == b.valueKind && (a.linkField || b.linkField) && SABstr::Equal(a.name, b.name, true);
}

std::optional<Link> firstJoin(const Table& source, std::size_t sourceIndex, const Table& target,
                              std::size_t targetIndex)
{
    for (const Field& sourceField : source.fields) {
        for (const Field& targetField : target.fields) {
            if (joins(sourceField, targetField)) {
                return Link{sourceIndex, targetIndex, sourceField.name, targetField.name};
            }
        }
    }
    return std::nullopt;
}

// One growth of a link tree: the tables it may still reach and the candidates it has not used.
class TreeGrowth {
public:
    TreeGrowth(const std::vector<Link>& candidates, const std::vector<bool>& remaining)
        : candidates_(candidates), unused_(candidates.size(), true), reachable_(remaining)
    {
    }

    std::vector<Link> growFrom(std::size_t table)
    {
        grow(table);
        return std::move(tree_);
    }

private:
    // Depth first: each candidate touching the table whose other end is still reachable joins the
    // tree, and the growth goes on from that other end before the next candidate is looked at.
    void grow(std::size_t table)
    {
        reachable_[table] = false;
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            if (!unused_[i]) {
                continue;
            }
            const Link& candidate = candidates_[i];
            std::optional<Link> link;
            if (candidate.source == table) {
                link = candidate;
            } else if (candidate.target == table) {
                link = candidate.reversed();
            }
            if (!link || !reachable_[link->target]) {
                continue;
            }
            unused_[i] = false;
            const std::size_t next = link->target;
            tree_.push_back(std::move(*link));
            grow(next);
        }
    }

    const std::vector<Link>& candidates_;
    std::vector<bool> unused_;
    std::vector<bool> reachable_;
    std::vector<Link> tree_;
};

}  // namespace

std::vector<Link> findCandidates(const std::vector<Table>& tables)
{
    std::vector<Link> candidates;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (std::size_t j = i + 1; j < tables.size(); ++j) {
            if (std::optional<Link> link = firstJoin(tables[i], i, tables[j], j)) {
                candidates.push_back(std::move(*link));
            }
        }
    }
    return candidates;
}

std::vector<Link> chooseLinks(const std::vector<Link>& candidates, std::size_t tableCount)
{
    std::vector<Link> chosen;
    std::vector<bool> remaining(tableCount, true);
    auto anyRemaining = [&] { return std::find(remaining.begin(), remaining.end(), true) != remaining.end(); };
    while (!candidates.empty() && anyRemaining()) {
        std::vector<Link> best;
        for (std::size_t table = 0; table < tableCount; ++table) {
            if (!remaining[table]) {
                continue;
            }
            std::vector<Link> tree = TreeGrowth(candidates, remaining).growFrom(table);
            if (tree.empty()) {
                // Nothing joins it to the tables left, now or later: the set only shrinks.
                remaining[table] = false;
            } else if (tree.size() > best.size()) {
                best = std::move(tree);
            }
        }
        if (best.empty()) {
            break;
        }
        for (Link& link : best) {
            remaining[link.source] = false;
            remaining[link.target] = false;
            chosen.push_back(std::move(link));
        }
    }
    return chosen;
}

std::vector<Link> smartLinks(const std::vector<Table>& tables)
{
    return chooseLinks(findCandidates(tables), tables.size());
}

}  // namespace tolvark::smartlinking
