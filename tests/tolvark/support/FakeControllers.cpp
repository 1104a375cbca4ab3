// The recording fake controllers: one shared call log with programmed failures, and the fakes
// that log into it.
#include "tests/tolvark/support/FakeControllers.h"

#include <algorithm>
#include <utility>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Utf.h"

namespace tolvark::test {

namespace com = platform::com;

namespace {

// The database model a database controller holds, for the fake's "has a database" answer: only
// its presence is read, so its model members are not served. Its one property names it, for a
// script or a log that looks.
class FakeDatabase final : public com::ComClass<FakeDatabase, sa::IPQXDatabase> {
public:
    // The name in this table is what a lookup by name asks for. textProperty looks for "Text", so
    // a FakeDatabase passed to describeArgument should read "fake database" instead of "<object>".
    static const com::DispatchTable<FakeDatabase>& dispatchTable()
    {
        // Built once, on the first call, and shared by every instance after that, so it holds
        // member pointers only and no per-object state.
        static const com::DispatchTable<FakeDatabase> table{
            com::property(u"Text", 1004, &FakeDatabase::get_Text),
        };
        return table;
    }

    HRESULT get_Text(BSTR* text) override
    {
        if (text == nullptr) {
            return E_POINTER;
        }
        *text = SysAllocString(u"fake database");
        // SysAllocString returns null when memory runs out. On success the string belongs to the
        // caller, who frees it.
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Clone(VARIANT_BOOL, sa::IPQXDatabase**) override { return E_NOTIMPL; }
    HRESULT CopyTo(sa::IPQXDatabase*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(sa::IPQXDatabase*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_Tables(sa::IPQXTables**) override { return E_NOTIMPL; }
    HRESULT put_Tables(sa::IPQXTables*) override { return E_NOTIMPL; }
    HRESULT get_TableLinks(sa::IPQXTableLinks**) override { return E_NOTIMPL; }
    HRESULT put_TableLinks(sa::IPQXTableLinks*) override { return E_NOTIMPL; }

private:
    // With construction and destruction private, instances come from Create and live by their
    // reference count, not on the stack or through a plain delete.
    friend com::ClassAccess;
    FakeDatabase() = default;
    ~FakeDatabase() override = default;
};

// Writes eight digits from the top nibble down and keeps leading zeros, so E_FAIL becomes
// "0x80004005": shift 28 gives the 8, shift 0 the final 5.
std::string hex(HRESULT hr)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Made unsigned first, because failure codes are negative and a right shift should not depend
    // on how a sign bit is handled.
    const auto value = static_cast<unsigned long>(hr);
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += digits[(value >> shift) & 0xF];
    }
    return text;
}

// Leaves a readable reason on the calling thread beside the returned code, such as "Modify failed
// (0x80004005)". Any failure in here is swallowed, since the caller still gets the HRESULT itself.
void publishFailure(const std::string& member, HRESULT hr)
{
    ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) {
        return;
    }
    // Not const, because SetDescription takes a pointer to mutable characters.
    std::u16string description = com::utf8ToUtf16(member + " failed (" + hex(hr) + ")");
    create->SetDescription(description.data());
    // The description is written through ICreateErrorInfo, but SetErrorInfo accepts only
    // IErrorInfo, so the same object is asked for its other interface.
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.putVoid()))) {
        SetErrorInfo(0, info.get());
    }
}

// Keeps the type apart from the value in a logged bag, so an I2 of 1 and an I4 of 1 read
// differently. Types without a name here show their number, for example VT5 for VT_R8.
std::string variantTypeName(VARTYPE vt)
{
    switch (vt) {
        case VT_EMPTY:
            return "EMPTY";
        case VT_I2:
            return "I2";
        case VT_I4:
            return "I4";
        case VT_BOOL:
            return "BOOL";
        case VT_BSTR:
            return "BSTR";
        case VT_DISPATCH:
            return "DISPATCH";
        case VT_UNKNOWN:
            return "UNKNOWN";
        default:
            return "VT" + std::to_string(vt);
    }
}

// Gives the part after the equals sign. Types outside the cases yield an empty string, so an empty
// variant logs as "Name:EMPTY=". A true VARIANT_BOOL is -1 and prints as that.
std::string describeValue(const VARIANT& value)
{
    switch (value.vt) {
        case VT_I2:
            return std::to_string(value.iVal);
        case VT_I4:
            return std::to_string(value.lVal);
        case VT_BOOL:
            return std::to_string(value.boolVal);
        case VT_BSTR:
            return describeArgument(value.bstrVal);
        // IDispatch derives from IUnknown and both pointers share the union's storage, so punkVal
        // serves either type. A bag held as a value comes back through describeArgument and is
        // written out nested.
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return describeArgument(value.punkVal);
        default:
            return "";
    }
}

// Writes the entries in index order, for example "{A:I4=5,B:BOOL=-1}". An empty bag gives "{}",
// and one whose count can't be read gives "{?}". The bag must not be null; describeArgument has
// already ruled that out.
std::string describeBag(sa::IPQXPropertyBag* bag)
{
    LONG count = 0;
    if (FAILED(bag->get_Count(&count))) {
        return "{?}";
    }
    std::string text = "{";
    for (LONG i = 0; i < count; ++i) {
        com::ComBstr name;
        com::ComVariant value;
        if (i > 0) {
            text += ",";
        }
        // An unreadable entry still takes its place, so the others keep their positions:
        // "{A:I4=5,?,C:I2=1}".
        if (FAILED(bag->get_Name(i, name.receive())) || FAILED(bag->get_ValueAt(i, value.receive()))) {
            text += "?";
            continue;
        }
        text +=
            com::utf16ToUtf8(name.view()) + ":" + variantTypeName(value.get().vt) + "=" + describeValue(value.get());
    }
    return text + "}";
}

// An object's Text property through IDispatch, if it has one.
bool textProperty(IUnknown* object, std::string& text)
{
    ComPtr<IDispatch> dispatch;
    if (FAILED(object->QueryInterface(IID_IDispatch, dispatch.putVoid()))) {
        return false;
    }
    // A local array and not a literal, because GetIDsOfNames takes pointers to mutable characters.
    OLECHAR name[] = u"Text";
    LPOLESTR names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
        return false;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    com::ComVariant result;
    // A Text property that exists but isn't a string counts as absent, and the object is then
    // logged as "<object>".
    if (FAILED(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.receive(), nullptr, nullptr)) ||
        result.get().vt != VT_BSTR) {
        return false;
    }
    text = describeArgument(result.get().bstrVal);
    return true;
}

// Shared ending of the getters that return a held object. The copy is made under the fake's mutex,
// so a setter on another thread can't swap the pointer out halfway through.
template <typename I>
HRESULT handOut(std::mutex& mutex, const ComPtr<I>& held, I** out)
{
    if (out == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex);
    return held.copyTo(out);
}

// Guarantees that log_ is set once create returns, which is why the controller methods use it
// without a check. A fake made without a log gets a private one.
std::shared_ptr<ControllerLog> ownLog(std::shared_ptr<ControllerLog> log)
{
    return log ? std::move(log) : std::make_shared<ControllerLog>();
}

}  // namespace

std::string ControllerCall::text() const
{
    // With an empty first argument and "Region" second, the text is "Member(, Region)". Testing
    // for an empty joined string instead of the index would lose that comma.
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // By position: an empty first argument (an empty report name) still takes its place.
        joined += (i > 0 ? ", " : "") + arguments[i];
    }
    return member + "(" + joined + ")";
}

// The n-th call from now fails, once. The stored number is how many calls pass first: n = 3 stores
// 2, and the third call finds 0. Values below 1 are treated as 1, which also keeps them clear of
// the -1 that failAlways uses.
void ControllerLog::failAt(std::string_view member, int n, HRESULT hr)
{
    std::lock_guard lock(mutex_);
    failures_.emplace(std::string(member), Failure{std::max(n, 1) - 1, hr});
}

void ControllerLog::failAlways(std::string_view member, HRESULT hr)
{
    std::lock_guard lock(mutex_);
    // A negative count marks a failure that record neither counts down nor removes; it stays until
    // clearFailures.
    failures_.emplace(std::string(member), Failure{-1, hr});
}

void ControllerLog::clearFailures()
{
    std::lock_guard lock(mutex_);
    failures_.clear();
}

void ControllerLog::onCall(std::string_view member, std::function<void(const ControllerCall&)> hook)
{
    // Held by shared pointer so that record can keep a hook alive while running it without the
    // lock, even if that hook calls clearHooks.
    auto shared = std::make_shared<const std::function<void(const ControllerCall&)>>(std::move(hook));
    std::lock_guard lock(mutex_);
    hooks_.emplace(std::string(member), std::move(shared));
}

void ControllerLog::clearHooks()
{
    std::lock_guard lock(mutex_);
    hooks_.clear();
}

// Returns a copy, so a test can walk the calls while other threads, or hooks, go on recording.
std::vector<ControllerCall> ControllerLog::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<ControllerCall> ControllerLog::callsOf(std::string_view member) const
{
    std::lock_guard lock(mutex_);
    std::vector<ControllerCall> found;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                 [&](const ControllerCall& call) { return call.member == member; });
    return found;
}

// Joins the calls in the order they were recorded, for example "Database() | Refresh()", so one
// string comparison checks both order and arguments.
std::string ControllerLog::logText() const
{
    std::lock_guard lock(mutex_);
    std::string text;
    for (const ControllerCall& call : calls_) {
        if (!text.empty()) {
            text += " | ";
        }
        text += call.text();
    }
    return text;
}

// Drops the recorded calls only. Programmed failures, with their remaining counts, and hooks stay
// in place.
void ControllerLog::clear()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The path every fake method takes: settle the outcome, log the call with it, run the hooks, then
// set the thread's error info. The caller must return a failing result as it is and hand out
// nothing.
HRESULT ControllerLog::record(std::string member, std::vector<std::string> arguments, IUnknown* object)
{
    HRESULT hr = S_OK;
    ControllerCall call;
    std::vector<std::shared_ptr<const std::function<void(const ControllerCall&)>>> hooks;
    {
        std::lock_guard lock(mutex_);
        // Every failure set up for the member counts the call; the first one due answers it.
        auto [first, last] = failures_.equal_range(member);
        for (auto it = first; it != last;) {
            Failure& failure = it->second;
            if (failure.remaining < 0) {
                // Later failures due on the same call don't replace the first failing code, but
                // they are still used up: two failAt entries for call 2 both go on call 2.
                if (SUCCEEDED(hr)) {
                    hr = failure.hr;
                }
                ++it;
            } else if (failure.remaining == 0) {
                if (SUCCEEDED(hr)) {
                    hr = failure.hr;
                }
                // A one-time failure is removed when it falls due; erase returns the next entry,
                // so the loop must not advance again here.
                it = failures_.erase(it);
            } else {
                --failure.remaining;
                ++it;
            }
        }
        // Logged before the hooks run, so a hook that reads the log finds its own call there, and
        // calls it makes come after it.
        calls_.push_back(ControllerCall{member, std::move(arguments), ComPtr<IUnknown>(object), hr});
        // Hooks get this copy because, once the lock is released, another call may grow calls_ or
        // clear may empty it, leaving a reference into it dangling.
        call = calls_.back();
        auto [firstHook, lastHook] = hooks_.equal_range(member);
        for (auto it = firstHook; it != lastHook; ++it) {
            hooks.push_back(it->second);
        }
    }
    // Outside the lock: a hook may call the fakes (or the caller, which calls them) again.
    for (const auto& hook : hooks) {
        (*hook)(call);
    }
    // Done after the hooks, since fakes called from a hook set or clear the same thread's error
    // info. A success clears it, so an earlier failure's text isn't taken for this call's.
    if (FAILED(hr)) {
        publishFailure(member, hr);
    } else {
        SetErrorInfo(0, nullptr);
    }
    return hr;
}

std::string describeArgument(BSTR text)
{
    return text == nullptr ? "null" : com::utf16ToUtf8(com::bstrView(text));
}

// Tries the most telling form first: a property bag's contents, then a filter's formula, then a
// Text property, and "<object>" if none applies. A filter whose formula can't be read gives "?"
// and doesn't fall through to Text.
std::string describeArgument(IUnknown* object)
{
    if (object == nullptr) {
        return "null";
    }
    ComPtr<sa::IPQXPropertyBag> bag;
    if (SUCCEEDED(object->QueryInterface(sa::IPQXPropertyBag::iid, bag.putVoid()))) {
        return describeBag(bag.get());
    }
    ComPtr<sa::IPQXFilter> filter;
    if (SUCCEEDED(object->QueryInterface(sa::IPQXFilter::iid, filter.putVoid()))) {
        com::ComBstr formula;
        return SUCCEEDED(filter->get_FormulaText(formula.receive())) ? describeArgument(formula.get()) : "?";
    }
    std::string text;
    return textProperty(object, text) ? text : "<object>";
}

// ---- FakeDatabaseController ----

ComPtr<FakeDatabaseController> FakeDatabaseController::create(std::shared_ptr<ControllerLog> log)
{
    ComPtr<IPQXDatabaseController> made;
    if (FAILED(Create(nullptr, IPQXDatabaseController::iid, made.putVoid()))) {
        return {};
    }
    // The downcast holds because this class's own Create has just made the object. The log is
    // attached afterwards, before anyone else sees the fake.
    ComPtr<FakeDatabaseController> fake(static_cast<FakeDatabaseController*>(made.get()));
    fake->log_ = ownLog(std::move(log));
    return fake;
}

void FakeDatabaseController::setHasDatabase(bool has)
{
    // Declared before the lock, so after the swap the old database is released only once the mutex
    // is free. The other setters get the same effect from their by-value parameter.
    ComPtr<sa::IPQXDatabase> database;
    if (has) {
        FakeDatabase::Create(nullptr, sa::IPQXDatabase::iid, database.putVoid());
    }
    std::lock_guard lock(mutex_);
    database_.swap(database);
}

void FakeDatabaseController::setConnectionInfos(ComPtr<sa::IPQXConnectionInfos> infos)
{
    std::lock_guard lock(mutex_);
    infos_.swap(infos);
}

HRESULT FakeDatabaseController::get_Database(sa::IPQXDatabase** database)
{
    // The hooks run inside record, before the held pointer is read and with no mutex held. A hook
    // on "Database" can therefore call setHasDatabase and change what this very call returns.
    if (HRESULT hr = log_->record("Database", {}); FAILED(hr)) {
        return hr;
    }
    return handOut(mutex_, database_, database);
}

HRESULT FakeDatabaseController::GetConnectionInfos(sa::IPQXPropertyBag* PromptProperties,
                                                   sa::IPQXConnectionInfos** infos)
{
    // The bag is logged both as text, fixed at the time of the call, and as the object itself, for
    // a test that needs to look closer.
    if (HRESULT hr = log_->record("GetConnectionInfos", {describeArgument(PromptProperties)}, PromptProperties);
        FAILED(hr)) {
        return hr;
    }
    return handOut(mutex_, infos_, infos);
}

HRESULT FakeDatabaseController::SetConnectionInfos(sa::IPQXConnectionInfos* infos)
{
    // Only recorded: GetConnectionInfos goes on returning what setConnectionInfos was given.
    return log_->record("SetConnectionInfos", {describeArgument(infos)}, infos);
}

// ---- FakeDataDefController ----

ComPtr<FakeDataDefController> FakeDataDefController::create(std::shared_ptr<ControllerLog> log)
{
    ComPtr<IPQXDataDefController> made;
    if (FAILED(Create(nullptr, IPQXDataDefController::iid, made.putVoid()))) {
        return {};
    }
    ComPtr<FakeDataDefController> fake(static_cast<FakeDataDefController*>(made.get()));
    fake->log_ = ownLog(std::move(log));
    return fake;
}

void FakeDataDefController::setDataDefinition(ComPtr<sa::IPQXDataDefinition> definition)
{
    std::lock_guard lock(mutex_);
    definition_.swap(definition);
}

void FakeDataDefController::setParameterFieldController(ComPtr<IPQXParameterFieldController> controller)
{
    std::lock_guard lock(mutex_);
    parameterFields_.swap(controller);
}

void FakeDataDefController::setRecordFilterController(ComPtr<IPQXFilterController> controller)
{
    std::lock_guard lock(mutex_);
    recordFilter_.swap(controller);
}

HRESULT FakeDataDefController::get_DataDefinition(sa::IPQXDataDefinition** definition)
{
    if (HRESULT hr = log_->record("DataDefinition", {}); FAILED(hr)) {
        return hr;
    }
    return handOut(mutex_, definition_, definition);
}

HRESULT FakeDataDefController::get_ParameterFieldController(IPQXParameterFieldController** controller)
{
    if (HRESULT hr = log_->record("ParameterFieldController", {}); FAILED(hr)) {
        return hr;
    }
    return handOut(mutex_, parameterFields_, controller);
}

HRESULT FakeDataDefController::get_RecordFilterController(IPQXFilterController** controller)
{
    if (HRESULT hr = log_->record("RecordFilterController", {}); FAILED(hr)) {
        return hr;
    }
    return handOut(mutex_, recordFilter_, controller);
}

// ---- FakeParameterFieldController ----

ComPtr<FakeParameterFieldController> FakeParameterFieldController::create(std::shared_ptr<ControllerLog> log)
{
    ComPtr<IPQXParameterFieldController> made;
    if (FAILED(Create(nullptr, IPQXParameterFieldController::iid, made.putVoid()))) {
        return {};
    }
    ComPtr<FakeParameterFieldController> fake(static_cast<FakeParameterFieldController*>(made.get()));
    fake->log_ = ownLog(std::move(log));
    return fake;
}

void FakeParameterFieldController::setPromptParameterFields(ComPtr<sa::IPQXFields> fields)
{
    std::lock_guard lock(mutex_);
    fields_.swap(fields);
}

HRESULT FakeParameterFieldController::GetPromptParameterFields(sa::IPQXPropertyBag* PromptProperties,
                                                               sa::IPQXFields** fields)
{
    if (HRESULT hr = log_->record("GetPromptParameterFields", {describeArgument(PromptProperties)}, PromptProperties);
        FAILED(hr)) {
        return hr;
    }
    return handOut(mutex_, fields_, fields);
}

HRESULT FakeParameterFieldController::SetCurrentValues(BSTR ReportName, BSTR ParameterFieldName, sa::IPQXValues* Values)
{
    // Values is the object kept with the call; the two names survive only as text, with a null
    // string shown as "null" and an empty one as nothing.
    return log_->record("SetCurrentValues",
                        {describeArgument(ReportName), describeArgument(ParameterFieldName), describeArgument(Values)},
                        Values);
}

// ---- FakeFilterController ----

ComPtr<FakeFilterController> FakeFilterController::create(std::shared_ptr<ControllerLog> log)
{
    ComPtr<IPQXFilterController> made;
    if (FAILED(Create(nullptr, IPQXFilterController::iid, made.putVoid()))) {
        return {};
    }
    ComPtr<FakeFilterController> fake(static_cast<FakeFilterController*>(made.get()));
    fake->log_ = ownLog(std::move(log));
    return fake;
}

HRESULT FakeFilterController::Modify(sa::IPQXFilter* NewFilter)
{
    return log_->record("Modify", {describeArgument(NewFilter)}, NewFilter);
}

// ---- FakeRowsetController ----

ComPtr<FakeRowsetController> FakeRowsetController::create(std::shared_ptr<ControllerLog> log)
{
    ComPtr<IPQXRowsetController> made;
    if (FAILED(Create(nullptr, IPQXRowsetController::iid, made.putVoid()))) {
        return {};
    }
    ComPtr<FakeRowsetController> fake(static_cast<FakeRowsetController*>(made.get()));
    fake->log_ = ownLog(std::move(log));
    return fake;
}

HRESULT FakeRowsetController::Refresh()
{
    return log_->record("Refresh", {});
}

HRESULT FakeRowsetController::get_RefreshOptions(LONG* options)
{
    const HRESULT hr = log_->record("RefreshOptions", {});
    if (SUCCEEDED(hr)) {
        *options = refreshOptions_.load();
    }
    return hr;
}

// All five fakes share one log, so calls to different controllers appear in their true order.
// Failures and hooks are keyed by member name alone, not by controller.
FakeControllers FakeControllers::make()
{
    FakeControllers fakes;
    fakes.log = std::make_shared<ControllerLog>();
    fakes.database = FakeDatabaseController::create(fakes.log);
    fakes.dataDef = FakeDataDefController::create(fakes.log);
    fakes.parameterFields = FakeParameterFieldController::create(fakes.log);
    fakes.recordFilter = FakeFilterController::create(fakes.log);
    fakes.rowset = FakeRowsetController::create(fakes.log);
    // Wires the children in, so the controllers reached through dataDef are the same objects as
    // the parameterFields and recordFilter members, and a test can program either side. Skipped if
    // dataDef couldn't be created.
    if (fakes.dataDef) {
        fakes.dataDef->setParameterFieldController(ComPtr<IPQXParameterFieldController>(fakes.parameterFields.get()));
        fakes.dataDef->setRecordFilterController(ComPtr<IPQXFilterController>(fakes.recordFilter.get()));
    }
    return fakes;
}

}  // namespace tolvark::test
