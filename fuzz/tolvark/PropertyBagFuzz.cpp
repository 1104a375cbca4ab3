// Property-bag operations driven by the input on a few bags that may hold one another and
// themselves: puts of plain values and of bags, removals, reads by name and index, shallow and
// deep copies, comparisons and the one-line text. Every call answers; a deep copy of a bag compares
// equal to it, comparison is symmetric, a bag equals itself, and the text of bags that hold
// one another ends.
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/ByteReader.h"
#include "fuzz/tolvark/FuzzVariants.h"
#include "fuzz/tolvark/TolvarkInProcess.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchCall.h"
#include "platform/reportserver/RequestInterfaces.h"

namespace vurno::fuzz {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using Bag = ComPtr<sa::IPQXPropertyBag>;

constexpr std::size_t bagSlots = 4;
// The most bags a deep copy of a run may reach.
constexpr std::size_t largestWeb = 32;

// Names that compare alike without case, and some that only look alike.
const std::u16string_view names[] = {u"A", u"a", u"B", u"Name", u"NAME", u"\u00C4", u"\u00E4", u"\u0130", u"i", u"I"};

Bag newBag()
{
    return createReportServerObject(CLSID_PropertyBag).as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid);
}

ComBstr nameFrom(ByteReader& in)
{
    const std::uint8_t pick = in.byte();
    if (pick < 0xF0) {
        return ComBstr(names[pick % std::size(names)]);
    }
    return ComBstr(std::u16string_view(textFrom(in)));
}

ComVariant bagValue(const Bag& bag, bool asDispatch)
{
    VARIANT v;
    VariantInit(&v);
    if (asDispatch) {
        v.vt = VT_DISPATCH;
        v.pdispVal = bag.get();
    } else {
        v.vt = VT_UNKNOWN;
        v.punkVal = bag.get();
    }
    v.punkVal->AddRef();
    ComVariant value;
    value.attach(&v);
    return value;
}

bool equal(const Bag& a, const Bag& b)
{
    VARIANT_BOOL same = 2;
    fuzzCheck(a->Equals(b.get(), &same) == S_OK, "a comparison failed");
    fuzzCheck(same == VARIANT_TRUE || same == VARIANT_FALSE, "a comparison gave no answer");
    return same == VARIANT_TRUE;
}

void readText(const Bag& bag)
{
    std::u16string member = u"Text";
    LPOLESTR memberNames[] = {member.data()};
    DISPID id = DISPID_UNKNOWN;
    fuzzCheck(bag->GetIDsOfNames(IID_NULL, memberNames, 1, 0, &id) == S_OK, "a bag has no Text");
    ComVariant text;
    fuzzCheck(platform::com::invoke(bag.get(), id, DISPATCH_PROPERTYGET, {}, text.receive()) == S_OK &&
                  text.type() == VT_BSTR,
              "a bag's text cannot be read");
}

// Every bag the run made, and those they reach through the values they hold.
std::vector<Bag> reachableBags(const std::vector<Bag>& made)
{
    std::vector<Bag> found;
    std::set<IUnknown*> met;
    const auto visit = [&](const Bag& bag) {
        if (bag && met.insert(bag.as<IUnknown>(IID_IUnknown).get()).second) {
            found.push_back(bag);
        }
    };
    for (const Bag& bag : made) {
        visit(bag);
    }
    for (std::size_t at = 0; at < found.size(); ++at) {
        LONG count = 0;
        found[at]->get_Count(&count);
        for (LONG index = 0; index < count; ++index) {
            ComVariant value;
            found[at]->get_ValueAt(index, value.receive());
            if ((value.type() == VT_DISPATCH || value.type() == VT_UNKNOWN) && value.get().punkVal != nullptr) {
                visit(ComPtr<IUnknown>(value.get().punkVal).as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid));
            }
        }
    }
    return found;
}

// Empties every bag, so bags that hold one another are freed (as their owner must before it lets
// go of them).
void breakCycles(const std::vector<Bag>& made)
{
    for (const Bag& bag : reachableBags(made)) {
        ComBstr name;
        while (bag->get_Name(0, name.receive()) == S_OK) {
            fuzzCheck(bag->Remove(name.get()) == S_OK, "a bag's own name cannot be removed");
        }
    }
}

}  // namespace

int fuzzPropertyBag(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    Bag slots[bagSlots];
    // A bag a slot no longer holds may still hold itself: it is kept until its cycle is broken.
    std::vector<Bag> made;
    for (Bag& bag : slots) {
        bag = newBag();
        fuzzCheck(static_cast<bool>(bag), "no property bag could be made");
        made.push_back(bag);
    }
    // Arrays and references never compare equal, so a bag holding an array is unequal even to its copy.
    bool heldArray = false;
    while (!in.done()) {
        const std::uint8_t op = in.byte();
        const Bag& bag = slots[op & 3];
        const Bag& other = slots[(op >> 2) & 3];
        switch ((op >> 4) % 9) {
            case 0: {
                const ComBstr name = nameFrom(in);
                const ComVariant value = plainValueFrom(in);
                heldArray = heldArray || (value.type() & VT_ARRAY) != 0;
                const HRESULT hr = bag->put_Value(name.get(), value.get());
                fuzzCheck(hr == S_OK || (hr == E_INVALIDARG && name.view().empty()), "a put failed");
                break;
            }
            case 1: {
                // A bag held by another, or by itself.
                const ComBstr name = nameFrom(in);
                const HRESULT hr = bag->put_Value(name.get(), bagValue(other, (in.byte() & 1) != 0).get());
                fuzzCheck(hr == S_OK || (hr == E_INVALIDARG && name.view().empty()), "a put of a bag failed");
                break;
            }
            case 2: {
                const ComBstr name = nameFrom(in);
                const HRESULT hr = bag->Remove(name.get());
                fuzzCheck(hr == S_OK || hr == S_FALSE, "a removal failed");
                break;
            }
            case 3: {
                LONG count = 0;
                fuzzCheck(bag->get_Count(&count) == S_OK && count >= 0, "a bag has no count");
                const LONG index = static_cast<LONG>(in.byte()) - 2;
                ComBstr name;
                ComVariant value;
                const HRESULT named = bag->get_Name(index, name.receive());
                const HRESULT valued = bag->get_ValueAt(index, value.receive());
                const bool inside = index >= 0 && index < count;
                fuzzCheck(named == (inside ? S_OK : DISP_E_BADINDEX) && valued == named, "an index read failed");
                if (inside) {
                    ComVariant byName;
                    fuzzCheck(bag->get_Value(name.get(), byName.receive()) == S_OK, "a bag lost one of its names");
                }
                break;
            }
            case 4: {
                const ComBstr name = nameFrom(in);
                ComVariant value;
                const HRESULT hr = bag->get_Value(name.get(), value.receive());
                fuzzCheck(hr == S_OK || (hr == S_FALSE && value.type() == VT_EMPTY), "a read by name failed");
                break;
            }
            case 5: {
                // A deep copy shares a bag it meets again while copying it, so copying copies of
                // bags that hold one another doubles what is reachable each time: a run copies
                // only webs of a few bags, so it never grows past what the input asked for.
                const bool deep = (in.byte() & 1) != 0 && reachableBags({bag}).size() <= largestWeb;
                Bag copy;
                fuzzCheck(bag->Copy(deep ? VARIANT_TRUE : VARIANT_FALSE, copy.put()) == S_OK && copy, "a copy failed");
                if (!heldArray) {
                    fuzzCheck(equal(bag, copy) && equal(copy, bag), "a copy is unlike its bag");
                }
                made.push_back(copy);
                slots[(op >> 2) & 3] = copy;
                break;
            }
            case 6: {
                const bool forward = equal(bag, other);
                fuzzCheck(forward == equal(other, bag), "comparison is not symmetric");
                if (!heldArray) {
                    fuzzCheck(equal(bag, bag), "a bag is unlike itself");
                }
                break;
            }
            default:
                readText(bag);
                break;
        }
    }
    breakCycles(made);
    return 0;
}

}  // namespace vurno::fuzz
