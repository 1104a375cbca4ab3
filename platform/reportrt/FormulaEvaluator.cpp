// One row through the condition tree: 'and' and 'or' stop at the first term
// that decides; a comparison with a Null is false, and 'not' of it is true.
#include "platform/reportrt/FormulaEvaluator.h"

#include "platform/reportrt/FormulaCompare.h"

namespace platform::reportrt::formula {
namespace {

// Walks the condition tree recursively: the visitor has one call operator per node type, and each
// returns whether the row passes that node. Nodes that hold operands turn them into Sides and
// leave the comparing to compare, holds and withLikeText. Nothing is kept between rows; the field
// values are only borrowed for the call.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17, the fuzz build).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

class Evaluator {
public:
    explicit Evaluator(std::span<const db::Value* const> fields) : fields_(fields) {}

    // Passes the visitor itself to std::visit, so a nested condition comes back through this
    // operator, one level of recursion per level of the tree.
    bool operator()(const Condition& c) const { return std::visit(*this, c.test); }

    bool operator()(const Constant& c) const { return c.value; }

    bool operator()(const AllOf& all) const
    {
        for (const Condition& term : all.terms) {
            if (!(*this)(term))
                return false;
        }
        // An empty list of terms passes here, while in AnyOf it fails.
        return true;
    }

    bool operator()(const AnyOf& any) const
    {
        for (const Condition& term : any.terms) {
            if ((*this)(term))
                return true;
        }
        return false;
    }

    bool operator()(const Negation& n) const { return !(*this)(*n.term); }

    bool operator()(const Comparison& c) const { return holds(c.op, compare(side(c.left), side(c.right))); }

    bool operator()(const OneOf& o) const
    {
        Side value = side(o.value);
        // Returns before negated is applied, so a Null fails the negated form as well as the plain
        // one.
        if (value.kind == Side::Kind::Null)
            return false;
        bool found = false;
        for (const Literal& literal : o.values) {
            const Side candidate = sideOf(literal);
            // Value is not const so that the first date in the list can store its reading for the
            // later ones.
            if (isDateKind(candidate))
                readStoredDateTime(value);
            if (compare(value, candidate) == Order::Equal) {
                found = true;
                break;
            }
        }
        // Flips the result when negated: 3 against the list 1, 3 is found, so the negated form
        // gives false.
        return found != o.negated;
    }

    bool operator()(const Between& b) const
    {
        Side value = side(b.value);
        const Side low = side(b.low);
        const Side high = side(b.high);
        if (isDateKind(low) || isDateKind(high))
            readStoredDateTime(value);
        // Both bounds are inclusive, and Null or Unordered fails. Bounds are not swapped: with low
        // 10 and high 1, the value 5 fails here and 15 fails at the high bound.
        const Order fromLow = compare(value, low);
        if (fromLow != Order::Equal && fromLow != Order::Greater)
            return false;
        const Order toHigh = compare(value, high);
        return toHigh == Order::Equal || toHigh == Order::Less;
    }

    bool operator()(const Like& l) const
    {
        // Decided before the operand is looked at, so even a Null passes.
        if (l.everything)
            return true;
        return withLikeText(side(l.value), [&](QStringView text) {
            for (const LikePattern& p : l.patterns) {
                if (p.matches(text))
                    return true;
            }
            return false;
        });
    }

private:
    Side side(const Operand& operand) const
    {
        // A field's index selects its slot in fields_, whose pointers are dereferenced unchecked;
        // Formula::matches throws for an unknown field before it evaluates.
        return std::visit(Overloaded{
                              [&](const FieldRef& f) { return sideOf(*fields_[f.index]); },
                              [](const Literal& l) { return sideOf(l); },
                          },
                          operand);
    }

    std::span<const db::Value* const> fields_;
};

}  // namespace

bool evaluate(const Condition& condition, std::span<const db::Value* const> fields)
{
    return Evaluator(fields)(condition);
}

}  // namespace platform::reportrt::formula
