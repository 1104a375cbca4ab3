// Stand-ins for the report server's model objects in the tests of Tolvark's shared code: a record,
// fields, groups and their options, a property collection and the model object that carries it.
// Each keeps a log of the operations called on it and can be told to fail one of them, so a test
// sees what the code under test asked, in which order, and what it does with a failure.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "shared/lib/isaobject.h"

namespace model::test {

using platform::com::ComBstr;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ComVariant;

// The IDispatch part of an automation interface, which the code under test never calls.
template <typename Interface>
class DispatchStub : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

}  // namespace model::test

// In ComObject's interface list the stub stands for its interface.
template <typename Interface>
struct platform::com::InterfaceId<model::test::DispatchStub<Interface>> : platform::com::InterfaceId<Interface> {
};

namespace model::test {

// The operations called, by name, and the failures to answer with.
class CallLog {
public:
    // One entry per call in the order made, repeats included, so a test can compare the whole
    // sequence or count one name.
    std::vector<std::string> calls;
    // Keyed by the exact text passed to enter. A code stays in force for every later call of that
    // operation until the test removes it.
    std::map<std::string, HRESULT> failures;

    HRESULT enter(const std::string& operation)
    {
        calls.push_back(operation);
        const auto failure = failures.find(operation);
        return failure == failures.end() ? S_OK : failure->second;
    }
    int count(const std::string& operation) const
    {
        int n = 0;
        for (const std::string& call : calls) {
            n += call == operation ? 1 : 0;
        }
        return n;
    }
};

// A new stand-in, held by its class; Primary is the interface listed first.
template <typename T, typename... Args>
ComPtr<T> make(Args&&... args)
{
    // Create hands the object back as an untyped pointer to the interface whose id was passed,
    // here Primary.
    void* created = nullptr;
    EXPECT_EQ(T::Create(nullptr, platform::com::iidOf<typename T::Primary>(), &created, std::forward<Args>(args)...),
              S_OK);
    ComPtr<T> object;
    // The untyped pointer has to go back to Primary, the type it was made from, before the
    // downcast to T; casting straight to T would be wrong wherever Primary does not sit at the
    // start of the object. Attaching takes over the reference Create returned instead of adding
    // one, so the object goes away with its last holder.
    object.attach(static_cast<T*>(static_cast<typename T::Primary*>(created)));
    return object;
}

// A record kept in a plain vector. The five logged operations work on it with the index and count
// rules below, and tests can fill or read the vector directly without leaving a trace in the log.
class StubRecord final : public ComObject<StubRecord, DispatchStub<sa::IPQXRecord>> {
public:
    using Primary = DispatchStub<sa::IPQXRecord>;

    explicit StubRecord(std::vector<ComVariant> initial = {}) : values(std::move(initial)) {}

    // The record's other slots are not called by the code under test.
    HRESULT Clone(sa::IPQXRecord**) override { return E_NOTIMPL; }
    HRESULT CopyTo(sa::IPQXRecord*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(sa::IPQXRecord*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_ClassText(BSTR*) override { return E_NOTIMPL; }
    HRESULT Append(VARIANT) override { return E_NOTIMPL; }
    HRESULT Reserve(LONG) override { return E_NOTIMPL; }
    HRESULT InsertValue(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT RemoveValue(LONG) override { return E_NOTIMPL; }
    HRESULT get_Capacity(LONG*) override { return E_NOTIMPL; }
    HRESULT PeekValue(LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT CopyCompare(sa::IPQXRecord*, VARIANT_BOOL, VARIANT_BOOL*, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelf(void**) override { return E_NOTIMPL; }
    HRESULT get_Count(LONG* count) override
    {
        if (const HRESULT hr = log.enter("get_Count"); FAILED(hr)) {
            return hr;
        }
        *count = static_cast<LONG>(values.size());
        return S_OK;
    }
    HRESULT get_Value(LONG index, VARIANT* value) override
    {
        if (const HRESULT hr = log.enter("get_Value"); FAILED(hr)) {
            return hr;
        }
        // Valid positions run from 0 to size - 1: with three values, 0 to 2 pass, while -1 and 3
        // give DISP_E_BADINDEX. The sign is checked before the cast below, which would turn -1
        // into a huge unsigned index.
        if (index < 0 || index >= static_cast<LONG>(values.size())) {
            return DISP_E_BADINDEX;
        }
        // VariantCopy clears the destination before writing, so the caller must pass an
        // initialised VARIANT.
        return VariantCopy(value, &values[static_cast<std::size_t>(index)].get());
    }
    HRESULT put_Value(LONG index, VARIANT value) override
    {
        if (const HRESULT hr = log.enter("put_Value"); FAILED(hr)) {
            return hr;
        }
        // Writing never grows the record. After Clear every index is refused until put_Count has
        // made room; put_Count(2) opens positions 0 and 1.
        if (index < 0 || index >= static_cast<LONG>(values.size())) {
            return DISP_E_BADINDEX;
        }
        return values[static_cast<std::size_t>(index)].copyFrom(value);
    }
    HRESULT Clear() override
    {
        if (const HRESULT hr = log.enter("Clear"); FAILED(hr)) {
            return hr;
        }
        values.clear();
        return S_OK;
    }
    HRESULT put_Count(LONG count) override
    {
        if (const HRESULT hr = log.enter("put_Count"); FAILED(hr)) {
            return hr;
        }
        // Growing keeps the present values and appends default-constructed ones; shrinking drops
        // values from the end. The count must not be negative, since it is converted to an
        // unsigned size.
        values.resize(static_cast<std::size_t>(count));
        return S_OK;
    }

    std::vector<ComVariant> values;
    CallLog log;
};

class StubField final : public ComObject<StubField, DispatchStub<sa::IPQXField>> {
public:
    using Primary = DispatchStub<sa::IPQXField>;

    // A null name stands for a field that has none.
    explicit StubField(const char16_t* name) : name_(name) {}

    // Of the field's own operations only get_Name gives a real answer; the name is fixed at
    // construction.
    HRESULT Clone(VARIANT_BOOL, sa::IPQXField**) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR* name) override
    {
        if (const HRESULT hr = log.enter("get_Name"); FAILED(hr)) {
            return hr;
        }
        *name = name_.copy();
        return S_OK;
    }
    HRESULT get_ValueKind(LONG*) override { return E_NOTIMPL; }

    CallLog log;

private:
    ComBstr name_;
};

// Options equal when their keys are equal.
class StubGroupOptions final : public ComObject<StubGroupOptions, DispatchStub<sa::IPQXGroupOptions>> {
public:
    using Primary = DispatchStub<sa::IPQXGroupOptions>;

    explicit StubGroupOptions(int key) : key_(key) {}

    // The other object must itself be a StubGroupOptions, because its key is read through a
    // downcast. The call is logged on this object only, and before the null check, so a call with
    // a null argument is counted too.
    HRESULT Equals(sa::IPQXGroupOptions* other, VARIANT_BOOL* equal) override
    {
        if (const HRESULT hr = log.enter("Equals"); FAILED(hr)) {
            return hr;
        }
        if (other == nullptr || equal == nullptr) {
            return E_POINTER;
        }
        *equal =
            static_cast<StubGroupOptions*>(static_cast<Primary*>(other))->key_ == key_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // The clone carries the same key but starts with an empty log and no failures of its own.
    // Detaching passes its single reference to the caller.
    HRESULT Clone(VARIANT_BOOL, sa::IPQXGroupOptions** clone) override
    {
        if (const HRESULT hr = log.enter("Clone"); FAILED(hr)) {
            return hr;
        }
        if (clone == nullptr) {
            return E_POINTER;
        }
        *clone = make<StubGroupOptions>(key_).detach();
        return S_OK;
    }
    HRESULT CopyTo(sa::IPQXGroupOptions* target, VARIANT_BOOL) override
    {
        if (const HRESULT hr = log.enter("CopyTo"); FAILED(hr)) {
            return hr;
        }
        if (target == nullptr) {
            return E_POINTER;
        }
        // Only the key is overwritten; the target keeps its own log and failures, and nothing is
        // recorded on it.
        static_cast<StubGroupOptions*>(static_cast<Primary*>(target))->key_ = key_;
        return S_OK;
    }
    // "options <key>".
    HRESULT get_Text(BSTR* text) override
    {
        if (const HRESULT hr = log.enter("get_Text"); FAILED(hr)) {
            return hr;
        }
        if (text == nullptr) {
            return E_POINTER;
        }
        // Digits and a minus sign are ASCII, so each char widens to one char16_t unchanged: key 7
        // gives "options 7".
        const std::string digits = std::to_string(key_);
        *text = ComBstr(u"options " + std::u16string(digits.begin(), digits.end())).copy();
        return S_OK;
    }

    CallLog log;

private:
    int key_;
};

// Holds a condition field and options, either of which may be null. The getters hand out the held
// objects themselves, not copies, so a change made through them shows in the group.
class StubGroup final : public ComObject<StubGroup, DispatchStub<sa::IPQXGroup>> {
public:
    using Primary = DispatchStub<sa::IPQXGroup>;

    StubGroup(sa::IPQXField* condition, sa::IPQXGroupOptions* options) : condition_(condition), options_(options) {}

    HRESULT Clone(VARIANT_BOOL, sa::IPQXGroup**) override { return E_NOTIMPL; }
    HRESULT get_ConditionField(sa::IPQXField** field) override
    {
        if (const HRESULT hr = log.enter("get_ConditionField"); FAILED(hr)) {
            return hr;
        }
        return condition_.copyTo(field);
    }
    HRESULT get_GroupOptions(sa::IPQXGroupOptions** options) override
    {
        if (const HRESULT hr = log.enter("get_GroupOptions"); FAILED(hr)) {
            return hr;
        }
        return options_.copyTo(options);
    }
    // The same objects put into the target (a deep copy clones the options).
    HRESULT CopyTo(sa::IPQXGroup* target, VARIANT_BOOL deepCopy) override
    {
        if (const HRESULT hr = log.enter("CopyTo"); FAILED(hr)) {
            return hr;
        }
        if (target == nullptr) {
            return E_POINTER;
        }
        ComPtr<sa::IPQXGroupOptions> options = options_;
        // Any non-zero flag counts as deep. Without options there is nothing to clone, and the
        // target ends up with none.
        if (deepCopy != VARIANT_FALSE && options_) {
            options = nullptr;
            // Cloning comes before the target is touched, so when it fails the target keeps both
            // its old condition field and its old options. The call shows up as "Clone" in the log
            // of the source's options.
            if (const HRESULT hr = options_->Clone(VARIANT_TRUE, options.put()); FAILED(hr)) {
                return hr;
            }
        }
        // The target must be a StubGroup. Its members are written directly, so its log shows no
        // put_ConditionField or put_GroupOptions. The condition field is shared even in a deep
        // copy.
        auto* other = static_cast<StubGroup*>(static_cast<Primary*>(target));
        other->condition_ = condition_;
        other->options_ = options;
        return S_OK;
    }
    // The same condition field object or name (ASCII letters without regard to case) and equal
    // options (both missing counts as equal).
    HRESULT Equals(sa::IPQXGroup* other, VARIANT_BOOL* equal) override
    {
        if (const HRESULT hr = log.enter("Equals"); FAILED(hr)) {
            return hr;
        }
        if (other == nullptr || equal == nullptr) {
            return E_POINTER;
        }
        auto* that = static_cast<StubGroup*>(static_cast<Primary*>(other));
        *equal = VARIANT_FALSE;
        // Only names are compared, so two different field objects called "Region" and "REGION"
        // match. Reading them adds a get_Name entry to the log of each condition field.
        if (lowered(conditionName()) != lowered(that->conditionName())) {
            return S_OK;
        }
        // With at least one side missing, comparing the pointers is enough: two nulls are equal,
        // one null is not. This has to come before the call below, which goes through options_.
        if (!options_ || !that->options_) {
            *equal = options_ == that->options_ ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        // The options' own verdict and any failure code pass straight through. The answer was set
        // to VARIANT_FALSE above, so it stays false when StubGroupOptions is told to fail.
        return options_->Equals(that->options_.get(), equal);
    }
    // "group on <condition field's name>".
    HRESULT get_Text(BSTR* text) override
    {
        if (const HRESULT hr = log.enter("get_Text"); FAILED(hr)) {
            return hr;
        }
        if (text == nullptr) {
            return E_POINTER;
        }
        *text = ComBstr(u"group on " + conditionName()).copy();
        return S_OK;
    }
    HRESULT put_ConditionField(sa::IPQXField* field) override
    {
        if (const HRESULT hr = log.enter("put_ConditionField"); FAILED(hr)) {
            return hr;
        }
        // Replaces the held field; passing null leaves the group without a condition field.
        condition_ = ComPtr<sa::IPQXField>(field);
        return S_OK;
    }
    HRESULT put_GroupOptions(sa::IPQXGroupOptions* options) override
    {
        if (const HRESULT hr = log.enter("put_GroupOptions"); FAILED(hr)) {
            return hr;
        }
        options_ = ComPtr<sa::IPQXGroupOptions>(options);
        return S_OK;
    }

    CallLog log;

private:
    // Asks the field through its interface, so the call is logged there and obeys the failures set
    // on it. The returned code is not passed on: a field told to fail leaves the name as it was
    // constructed, just as a missing field does.
    std::u16string conditionName() const
    {
        ComBstr name;
        if (condition_) {
            condition_->get_Name(name.receive());
        }
        return name.toU16String();
    }
    // Works on its own copy of the text. 'R' becomes 'r' by its distance from 'A'; characters
    // outside A to Z stay as they are, so "Ä" and "ä" remain different.
    static std::u16string lowered(std::u16string text)
    {
        for (char16_t& c : text) {
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
        }
        return text;
    }

    ComPtr<sa::IPQXField> condition_;
    ComPtr<sa::IPQXGroupOptions> options_;
};

// Named values; a name listed in lookupResults answers with that code instead.
class StubPropertyCollection final
    : public ComObject<StubPropertyCollection, DispatchStub<sa::IPQXPropertyCollection>> {
public:
    using Primary = DispatchStub<sa::IPQXPropertyCollection>;

    HRESULT Lookup(BSTR name, VARIANT* value) override
    {
        const std::u16string key(platform::com::bstrView(name));
        // Noted before any answer is chosen, so names that are missing or have a forced result are
        // listed too.
        lookedUp.push_back(key);
        // A forced result wins over an entry of the same name and leaves the caller's value
        // unwritten.
        if (const auto result = lookupResults.find(key); result != lookupResults.end()) {
            return result->second;
        }
        const auto found = entries.find(key);
        if (found == entries.end()) {
            // S_FALSE is a success code, so a caller testing only with FAILED does not notice the
            // missing name; the value is left as it was.
            return S_FALSE;
        }
        return VariantCopy(value, &found->second.get());
    }
    HRESULT Put(BSTR name, VARIANT value) override
    {
        // Adds the name or replaces its value. Names match exactly, case included, and a forced
        // lookup result for the name stays in force.
        return entries[std::u16string(platform::com::bstrView(name))].copyFrom(value);
    }

    std::map<std::u16string, ComVariant> entries;
    std::map<std::u16string, HRESULT> lookupResults;
    std::vector<std::u16string> lookedUp;
};

class StubModelObject final : public ComObject<StubModelObject, DispatchStub<sa::IPQXModelObject>> {
public:
    using Primary = DispatchStub<sa::IPQXModelObject>;

    explicit StubModelObject(sa::IPQXPropertyCollection* properties) : properties_(properties) {}

    HRESULT get_Properties(sa::IPQXPropertyCollection** properties) override
    {
        if (const HRESULT hr = log.enter("get_Properties"); FAILED(hr)) {
            return hr;
        }
        // Each call hands out the same collection, so entries a test changes later are seen by
        // code that already holds it.
        return properties_.copyTo(properties);
    }

    CallLog log;

private:
    ComPtr<sa::IPQXPropertyCollection> properties_;
};

// An object that is no model object: asked for the model interface it answers `answer`.
class NotAModelObject final : public ComObject<NotAModelObject, ISAObject> {
public:
    using Primary = ISAObject;

    explicit NotAModelObject(HRESULT answer) : answer_(answer) {}

protected:
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        *ppv = nullptr;
        // The out pointer is already null whatever is answered, so a success code given as the
        // answer yields success without an object.
        return riid == sa::IPQXModelObject::iid ? answer_ : E_NOINTERFACE;
    }

private:
    HRESULT answer_;
};

}  // namespace model::test
