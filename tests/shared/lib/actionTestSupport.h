// Stand-ins for the tests of undo units, action templates and vetoes: a named item (the model
// object an action clones), a controller over a list of items with its own vetoable events, the
// actions on it built from the templates (add/remove 901/902, move 903, modify 904, replace 117),
// the request classes made creatable by CLSID for a test's lifetime (the report server's, or
// stand-ins that log their setters as they do, or that fail), the undo
// manager and the fake remote agent made ready, and a bare request action that records what is
// called on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/addremoveelementactionimpl.h"
#include "shared/lib/controller.h"
#include "shared/lib/modifyelementactionimpl.h"
#include "shared/lib/moveelementactionimpl.h"
#include "shared/lib/saoleundounit.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"

namespace actiontest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::DispatchTable;

// ---------------------------------------------------------------------------------------------
// The model object: a name, cloned deep or copied into another.

struct ITestItem : IDispatch {
    static constexpr IID iid = platform::com::guid("{3B0F6D52-9A41-4C7E-8E25-61D0A4C9B701}");
    virtual HRESULT Clone(VARIANT_BOOL deep, ITestItem** clone) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;

protected:
    // Protected and not virtual, so nobody can delete an item through the interface; its life ends
    // through Release.
    ~ITestItem() = default;
};

// The name is the whole state of an item and is read and written under mutex_. Each item has its
// own identity, so tests can tell a clone from its source although the names are equal.
class TestItem final : public platform::com::ComClass<TestItem, ITestItem> {
public:
    static const DispatchTable<TestItem>& dispatchTable()
    {
        static const DispatchTable<TestItem> table{
            platform::com::property(u"Name", 1, &TestItem::get_Name, &TestItem::put_Name),
            platform::com::method(u"Clone", 2, &TestItem::Clone, platform::com::deepDefault),
        };
        return table;
    }
    // The deep flag changes nothing, since a name has no parts to share. The clone is a new
    // object: renaming it later leaves the source as it was.
    HRESULT Clone(VARIANT_BOOL, ITestItem** clone) override
    {
        if (failClone) {
            return E_OUTOFMEMORY;
        }
        return Create(nullptr, ITestItem::iid, reinterpret_cast<void**>(clone), name());
    }
    // The parameter hides the method of the same idea, hence this->name(). The BSTR is a fresh
    // allocation that the caller frees.
    HRESULT get_Name(BSTR* name) override
    {
        *name = SysAllocString(this->name().c_str());
        return S_OK;
    }
    HRESULT put_Name(BSTR name) override
    {
        std::lock_guard lock(mutex_);
        name_ = std::u16string(platform::com::bstrView(name));
        return S_OK;
    }
    // Returns a copy made under the lock, so the caller can go on using it while another thread
    // renames the item.
    std::u16string name() const
    {
        std::lock_guard lock(mutex_);
        return name_;
    }
    // Set it before the step that clones the item; Clone then fails with E_OUTOFMEMORY. It is not
    // guarded by mutex_.
    bool failClone = false;

private:
    friend platform::com::ClassAccess;
    explicit TestItem(std::u16string name) : name_(std::move(name)) {}
    ~TestItem() override = default;

    mutable std::mutex mutex_;
    std::u16string name_;
};

inline ComPtr<ITestItem> newItem(std::u16string name)
{
    return testsupport::makeObject<TestItem, ITestItem>(std::move(name));
}

inline std::u16string nameOf(IUnknown* object)
{
    ComPtr<ITestItem> item = testsupport::query<ITestItem>(object);
    return item ? static_cast<TestItem&>(*item).name() : u"<none>";
}

// ---------------------------------------------------------------------------------------------
// The controller: a list of items and its events.

inline constexpr IID DIID_NamesEvents = platform::com::guid("{3B0F6D52-9A41-4C7E-8E25-61D0A4C9B710}");
inline constexpr DISPID dispIdOnChanged = 1;   // (kind, index, item)
inline constexpr DISPID dispIdOnAdded = 2;     // (kind, index, item)
inline constexpr DISPID dispIdOnRemoved = 3;   // (kind, index, item)
inline constexpr DISPID dispIdOnMoved = 4;     // (kind, from, to, item)
// From here on the events can be vetoed and end with ErrorCode and ErrorInfo. VetoingSink tells
// the two groups apart by comparing with this id, so a new after-change event must not get an id
// of 5 or more.
inline constexpr DISPID dispIdOnChanging = 5;  // (kind, index, item, ErrorCode, ErrorInfo)
inline constexpr DISPID dispIdOnAdding = 6;    // (kind, index, item, ErrorCode, ErrorInfo)
inline constexpr DISPID dispIdOnRemoving = 7;  // (kind, index, item, ErrorCode, ErrorInfo)
inline constexpr DISPID dispIdOnMoving = 8;    // (kind, from, to, item, ErrorCode, ErrorInfo)

struct INamesController : IDispatch {
    static constexpr IID iid = platform::com::guid("{3B0F6D52-9A41-4C7E-8E25-61D0A4C9B702}");
    virtual HRESULT get_Count(LONG* count) = 0;

protected:
    ~INamesController() = default;
};

class CNamesController final
    : public tolvark::Controller<CNamesController, INamesController, platform::com::Events<DIID_NamesEvents>> {
public:
    static constexpr std::string_view unitName = "namescontroller";
    static const DispatchTable<CNamesController>& dispatchTable()
    {
        static const DispatchTable<CNamesController> table{
            platform::com::property(u"Count", 1, &CNamesController::get_Count),
        };
        return table;
    }
    // Counts under the lock, so a change made by an action on another thread is seen either whole
    // or not at all.
    HRESULT get_Count(LONG* count) override
    {
        *count = locked([&] { return static_cast<LONG>(items_.size()); });
        return S_OK;
    }

    // The events, for the actions.
    platform::com::VetoResult fireAdding(LONG kind, LONG index, IDispatch* item)
    {
        return fireBefore(dispIdOnAdding, kind, index, item);
    }
    // Like the other before-change events, it reports the sinks' answer and neither throws nor
    // touches the list. The caller has to look at the result before it makes the change.
    platform::com::VetoResult fireRemoving(LONG kind, LONG index, IDispatch* item)
    {
        return fireBefore(dispIdOnRemoving, kind, index, item);
    }
    platform::com::VetoResult fireMoving(LONG kind, LONG from, LONG to, IDispatch* item)
    {
        return fireBefore(dispIdOnMoving, kind, from, to, item);
    }
    platform::com::VetoResult fireChanging(LONG kind, LONG index, IDispatch* item)
    {
        return fireBefore(dispIdOnChanging, kind, index, item);
    }
    // The after-change events return nothing, as the change has been made and can no longer be
    // refused; the outcome of firing goes to checkFired.
    void notifyAdded(LONG kind, LONG index, IDispatch* item) { checkFired(fire(dispIdOnAdded, kind, index, item)); }
    void notifyRemoved(LONG kind, LONG index, IDispatch* item) { checkFired(fire(dispIdOnRemoved, kind, index, item)); }
    void fireMoved(LONG kind, LONG from, LONG to, IDispatch* item)
    {
        checkFired(fire(dispIdOnMoved, kind, from, to, item));
    }
    void notifyChanged(LONG kind, LONG index, IDispatch* item) { checkFired(fire(dispIdOnChanged, kind, index, item)); }

    // The collection, for the actions; a bad index is DISP_E_BADINDEX.
    LONG insertItem(LONG index, ITestItem* item)
    {
        // The allowed range is -1 to the size, both included. With A in the list, -1 and 1 both
        // append and return 1, 0 puts the item in front and returns 0, and 2 throws. The returned
        // index is the real place, which a caller passing -1 could not know.
        return locked([&] {
            if (index < -1 || index > static_cast<LONG>(items_.size())) {
                throw _com_error(DISP_E_BADINDEX);
            }
            const LONG at = index == -1 ? static_cast<LONG>(items_.size()) : index;
            items_.insert(items_.begin() + at, ComPtr<ITestItem>(item));
            return at;
        });
    }
    // The check comes before the erase, so a bad index throws with the list unchanged.
    void removeItem(LONG index)
    {
        locked([&] {
            checkIndex(index);
            items_.erase(items_.begin() + index);
        });
    }
    // Gives a counted reference to the item in the list itself, not a clone, so it stays valid
    // when the item is removed afterwards.
    ComPtr<ITestItem> itemAt(LONG index)
    {
        return locked([&] {
            checkIndex(index);
            return items_[static_cast<std::size_t>(index)];
        });
    }
    // The target is the index the item has after the move, counted with the item already taken
    // out. Moving 0 to 2 in A, B, C leaves B, C after the erase and then B, C, A. The largest
    // target is therefore size minus one, the same bound checkIndex applies to both indexes.
    LONG moveItem(LONG from, LONG to)
    {
        return locked([&] {
            checkIndex(from);
            checkIndex(to);
            // This reference keeps the item alive between the erase and the insert, when the list
            // does not hold it.
            ComPtr<ITestItem> item = items_[static_cast<std::size_t>(from)];
            items_.erase(items_.begin() + from);
            items_.insert(items_.begin() + to, item);
            return to;
        });
    }
    // The content of content goes into the item at index, which stays the same object.
    void replaceItem(LONG index, ITestItem* content)
    {
        // itemAt takes and releases the lock itself, so the rename happens outside it. Whoever
        // already holds the item sees the new name, because the object in the list is not
        // exchanged.
        ComPtr<ITestItem> target = itemAt(index);
        // Null content is accepted and gives the item an empty name.
        ComBstr name(content != nullptr ? nameOf(content) : u"");
        target->put_Name(name.get());
    }

    std::vector<std::u16string> names()
    {
        // Copies the references under the lock and reads the names after it, so the item's mutex
        // is not taken while the controller's lock is held. The list may change meanwhile; the
        // result describes the moment of the copy.
        std::vector<ComPtr<ITestItem>> items = locked([&] { return items_; });
        std::vector<std::u16string> result;
        for (const ComPtr<ITestItem>& item : items) {
            result.push_back(nameOf(item.get()));
        }
        return result;
    }
    // Appends to what is there and does not clear the list first: calling it with B on a list
    // holding A gives A, B.
    void setNames(std::initializer_list<std::u16string> names)
    {
        for (const std::u16string& name : names) {
            insertItem(-1, newItem(name).get());
        }
    }

private:
    friend platform::com::ClassAccess;
    CNamesController() = default;
    ~CNamesController() override = default;

    // Must be called inside locked, as it reads items_ without taking the lock. insertItem has its
    // own check because it also accepts -1 and the size.
    void checkIndex(LONG index) const
    {
        if (index < 0 || index >= static_cast<LONG>(items_.size())) {
            throw _com_error(DISP_E_BADINDEX);
        }
    }

    // Read and changed inside locked. Holding references here keeps the items alive on their own,
    // apart from the actions' clones.
    std::vector<ComPtr<ITestItem>> items_;
};

// The item kind given to the action templates here, except by CReplaceNameAction, which passes 1.
inline constexpr LONG nameKind = 2;

// The add action (add flag set) or the remove action on the list: ids 901 add, 902 remove.
class CNameAction final
    : public tolvark::CAddRemoveElementActionImpl<CNameAction, ITestItem, CNamesController, nameKind> {
public:
    static constexpr std::string_view unitName = "nameaction";

    // Passes back the index really used, so a target of -1 turns into the place where the item
    // went, which a later removal needs.
    LONG insertElement(LONG index, ITestItem* item) { return controller()->insertItem(index, item); }
    void removeElement(LONG index) { controller()->removeItem(index); }
    ComPtr<ITestItem> getElement(LONG index) { return controller()->itemAt(index); }

    // The element the action holds (its clone).
    ComPtr<ITestItem> held()
    {
        // Returns a reference taken under the lock, so the element outlives a dropElement that
        // follows.
        return locked([&] { return element_; });
    }
    void useOption(LONG option) { setRequestOption(option); }
    void useKind(LONG kind)
    {
        locked([&] { setItemKind(kind); });
    }
    // Leaves the action without its element, so a test can see how a later step copes. With
    // refuseWithoutElement set, readyToSend stops that step with E_POINTER.
    void dropElement()
    {
        locked([&] { element_ = nullptr; });
    }

    // Run first in each step: each direction checked, and a step without an element refused when
    // refuseWithoutElement is set.
    void readyToSend(tolvark::RequestDirection direction)
    {
        // Recorded before the refusal below, so a refused step shows up in checked too.
        checked.push_back(direction);
        if (refuseWithoutElement && !element_) {
            throw _com_error(E_POINTER);
        }
    }
    std::vector<tolvark::RequestDirection> checked;
    bool refuseWithoutElement = false;

private:
    friend platform::com::ClassAccess;
    // True gives the add action, false the remove action; the ids stay in the same order for both,
    // and the flag alone sets the direction.
    explicit CNameAction(bool add)
    {
        // A remove action is its add action run the other way: the same ids, add first.
        setRequestIds(901, 902);
        setAddFlag(add);
    }
    ~CNameAction() override = default;
};

// The same add action, sending its own request through a hook before the list changes, as a
// directly committing database action does.
class CSendingNameAction final
    : public tolvark::CAddRemoveElementActionImpl<CSendingNameAction, ITestItem, CNamesController, nameKind> {
public:
    static constexpr std::string_view unitName = "sendingnameaction";

    LONG insertElement(LONG index, ITestItem* item) { return controller()->insertItem(index, item); }
    void removeElement(LONG index) { controller()->removeItem(index); }
    ComPtr<ITestItem> getElement(LONG index) { return controller()->itemAt(index); }
    void sendChange(ISARequest& request)
    {
        // Notes the id and the content of the list at the moment of sending. As the hook runs
        // before the change, the first add to a list holding A records 901 and the names A,
        // without the new item.
        LONG id = 0;
        request.get_RequestCommandId(&id);
        sentIds.push_back(id);
        namesWhenSent.push_back(controller()->names());
        if (sendFails) {
            throw _com_error(E_ABORT);
        }
    }

    std::vector<LONG> sentIds;
    std::vector<std::vector<std::u16string>> namesWhenSent;
    bool sendFails = false;

private:
    friend platform::com::ClassAccess;
    CSendingNameAction() { setRequestIds(901, 902); }
    ~CSendingNameAction() override = default;
};

class CMoveNameAction final
    : public tolvark::CMoveElementActionImpl<CMoveNameAction, ITestItem, CNamesController, nameKind> {
public:
    static constexpr std::string_view unitName = "movenameaction";

    // Returns the index after the move, which the controller counts with the item already taken
    // out.
    LONG moveElement(LONG from, LONG to) { return controller()->moveItem(from, to); }
    ComPtr<ITestItem> getElement(LONG index) { return controller()->itemAt(index); }

private:
    friend platform::com::ClassAccess;
    // 903 is the one request id a move gives; -1 stands where the add and remove actions pass
    // their second id.
    CMoveNameAction() { setRequestIds(903, -1); }
    ~CMoveNameAction() override = default;
};

class CModifyNameAction final
    : public tolvark::CModifyElementActionImpl<CModifyNameAction, ITestItem, CNamesController, nameKind> {
public:
    static constexpr std::string_view unitName = "modifynameaction";

    // Changes the name of the item in the list and keeps the object, so references taken earlier
    // still point at the current element.
    void replaceElement(LONG index, ITestItem* content) { controller()->replaceItem(index, content); }
    ComPtr<ITestItem> getElement(LONG index) { return controller()->itemAt(index); }

private:
    friend platform::com::ClassAccess;
    CModifyNameAction() { setRequestIds(904, -1); }
    ~CModifyNameAction() override = default;
};

// The modify action whose server wants the field put in and the field it replaces.
class CReplaceNameAction final
    : public tolvark::CModifyElementActionImpl<CReplaceNameAction, ITestItem, CNamesController, 1> {
public:
    static constexpr std::string_view unitName = "replacenameaction";
    static constexpr bool replacesField = true;

    // The list changes just as with the plain modify action; what sets this class apart is
    // replacesField, its kind and its request id.
    void replaceElement(LONG index, ITestItem* content) { controller()->replaceItem(index, content); }
    ComPtr<ITestItem> getElement(LONG index) { return controller()->itemAt(index); }

private:
    friend platform::com::ClassAccess;
    CReplaceNameAction() { setRequestIds(117, -1); }
    ~CReplaceNameAction() override = default;
};

// The extra arguments go to the action's constructor, such as the add flag of CNameAction. The
// controller is set before the action is returned, since the list hooks all go through it.
template <typename Action, typename... Args>
ComPtr<Action> newAction(CNamesController& controller, Args&&... args)
{
    ComPtr<ISAOleUndoUnit> unit = testsupport::makeObject<Action, ISAOleUndoUnit>(std::forward<Args>(args)...);
    // Failed creation gives an empty pointer, so nothing below touches a missing object.
    if (!unit) {
        return {};
    }
    ComPtr<Action> action(static_cast<Action*>(unit.get()));
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_EQ(action->put_Controller(&controller), S_OK);
    return action;
}

inline ComPtr<CNamesController> newController()
{
    ComPtr<INamesController> made = testsupport::makeObject<CNamesController, INamesController>();
    return ComPtr<CNamesController>(static_cast<CNamesController*>(made.get()));
}

// ---------------------------------------------------------------------------------------------
// Request classes that log their setters, made by CLSID while a LocalRequestClasses lives.

class TestRequest final
    : public platform::com::ComObject<TestRequest, ISAAddElementRequest, ISARemoveElementRequest, ISAMoveElementRequest,
                                      ISAElementRequest, ISAReplaceFieldRequest, ISARequestLog> {
public:
    // One class stands in for all five request classes; className is just the text by which a test
    // tells them apart. Every setter goes through log, which keeps the calls in order, repeated
    // ones included.
    explicit TestRequest(std::u16string className) : className_(std::move(className)) {}

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Late binding is not offered, so a request must be filled through its interfaces' setters to
    // show up in the log.
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // The number getters have no fields of their own: they look the value up in the log under the
    // setter's name and give -1 if it was never set.
    HRESULT get_RequestCommandId(LONG* id) override { return read(u"RequestCommandId", id); }
    HRESULT put_RequestCommandId(LONG id) override { return log(u"RequestCommandId", ComVariant(id)); }
    HRESULT get_RequestOption(LONG* option) override { return read(u"RequestOption", option); }
    HRESULT put_RequestOption(LONG option) override { return log(u"RequestOption", ComVariant(option)); }
    HRESULT get_Element(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_Element(IDispatch* element) override { return log(u"Element", testsupport::variantOf(element)); }
    HRESULT get_OldName(BSTR*) override { return E_NOTIMPL; }
    // A null name is logged as an empty text, so the log does not tell the two apart.
    HRESULT put_OldName(BSTR name) override { return log(u"OldName", ComVariant(name != nullptr ? name : u"")); }
    HRESULT get_Index(LONG* index) override { return read(u"Index", index); }
    HRESULT put_Index(LONG index) override { return log(u"Index", ComVariant(index)); }
    HRESULT get_FromIndex(LONG* from) override { return read(u"FromIndex", from); }
    HRESULT put_FromIndex(LONG from) override { return log(u"FromIndex", ComVariant(from)); }
    HRESULT get_ToIndex(LONG* to) override { return read(u"ToIndex", to); }
    HRESULT put_ToIndex(LONG to) override { return log(u"ToIndex", ComVariant(to)); }
    HRESULT get_NewField(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_NewField(IDispatch* field) override { return log(u"NewField", testsupport::variantOf(field)); }
    HRESULT get_ReplacedField(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_ReplacedField(IDispatch* field) override
    {
        return log(u"ReplacedField", testsupport::variantOf(field));
    }

    HRESULT get_ClassName(BSTR* name) override
    {
        *name = SysAllocString(className_.c_str());
        return S_OK;
    }
    HRESULT get_SetterCount(LONG* count) override
    {
        *count = static_cast<LONG>(setters_.size());
        return S_OK;
    }
    HRESULT GetSetter(LONG index, BSTR* name, VARIANT* value) override
    {
        if (index < 0 || index >= static_cast<LONG>(setters_.size())) {
            return DISP_E_BADINDEX;
        }
        const auto& [setter, given] = setters_[static_cast<std::size_t>(index)];
        *name = SysAllocString(setter.c_str());
        // The out value may arrive uninitialised. VariantCopy clears its target first and would
        // try to free whatever bits it found there, so the variant has to be made empty before.
        VariantInit(value);
        return VariantCopy(value, &given.get());
    }

private:
    ~TestRequest() override = default;

    // Appends without looking for an earlier entry, so setting a property twice leaves two entries
    // and a test can spot the repetition.
    HRESULT log(std::u16string name, ComVariant value)
    {
        setters_.emplace_back(std::move(name), std::move(value));
        return S_OK;
    }
    HRESULT read(std::u16string_view name, LONG* out)
    {
        *out = -1;
        // The loop runs on to the end, so the last value wins: Index set to 0 and then to 3 reads
        // as 3. Entries that are not VT_I4 are passed over, which leaves out objects and texts.
        for (const auto& [setter, given] : setters_) {
            if (setter == name && given.type() == VT_I4) {
                *out = given.get().lVal;
            }
        }
        return S_OK;
    }

    std::u16string className_;
    std::vector<std::pair<std::u16string, ComVariant>> setters_;
};

// A class object making TestRequests; or, with a failure, making nothing.
class TestRequestFactory final : public platform::com::ComObject<TestRequestFactory, IClassFactory> {
public:
    // The failure is looked at before noObject, so with both given the creation returns the
    // failure.
    TestRequestFactory(std::u16string className, HRESULT failure, bool noObject)
        : className_(std::move(className)), failure_(failure), noObject_(noObject)
    {
    }
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (FAILED(failure_)) {
            return failure_;
        }
        // Success with a null object: a caller that checks the HRESULT alone would go on to use a
        // null pointer, and this lets a test cover that case.
        if (noObject_) {
            return S_OK;
        }
        return TestRequest::Create(nullptr, riid, ppv, className_);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~TestRequestFactory() override = default;
    std::u16string className_;
    HRESULT failure_;
    bool noObject_;
};

// The class object of a class of the built libreportserver.so, loaded as CoCreateInstance loads it.
inline ComPtr<IUnknown> reportServerClassObjectOf(REFCLSID clsid)
{
    return testsupport::libraryClassObject(REPORTSERVER_LIBRARY, clsid);
}

// Makes the request classes the actions use creatable by CLSID for the object's lifetime: the
// report server's own classes, or the logging stand-ins above. A class may then be made to fail
// (its creation's HRESULT, or no object at all).
class LocalRequestClasses {
public:
    enum class Source { reportServer, standIns };

    // Both branches end with one cookie per class in cookies_, so the destructor need not know
    // which source was chosen.
    explicit LocalRequestClasses(Source source = Source::reportServer)
    {
        const std::pair<const CLSID*, std::u16string> classes[] = {
            {&CLSID_AddElementRequest, u"AddElementRequest"},
            {&CLSID_RemoveElementRequest, u"RemoveElementRequest"},
            {&CLSID_MoveElementRequest, u"MoveElementRequest"},
            {&CLSID_ElementRequest, u"ElementRequest"},
            {&CLSID_ReplaceFieldRequest, u"ReplaceFieldRequest"},
        };
        for (const auto& [clsid, name] : classes) {
            if (source == Source::reportServer) {
                DWORD cookie = 0;
                EXPECT_EQ(platform::com::registerClassObject(*clsid, reportServerClassObjectOf(*clsid), &cookie), S_OK);
                cookies_.push_back(cookie);
            } else {
                add(*clsid, name);
            }
        }
    }
    ~LocalRequestClasses()
    {
        // Revokes in reverse order, so classes added later by a test go before the ones registered
        // by the constructor.
        for (auto it = cookies_.rbegin(); it != cookies_.rend(); ++it) {
            platform::com::revokeClassObject(*it);
        }
    }
    // A copy would hold the same cookies and revoke each registration a second time.
    LocalRequestClasses(const LocalRequestClasses&) = delete;
    LocalRequestClasses& operator=(const LocalRequestClasses&) = delete;

    // With the defaults the class makes logging requests. A failing HRESULT in failure becomes the
    // result of each creation, and noObject makes creation succeed without an object.
    void add(REFCLSID clsid, std::u16string className, HRESULT failure = S_OK, bool noObject = false)
    {
        ComPtr<IUnknown> factory;
        EXPECT_EQ(TestRequestFactory::Create(nullptr, IID_IUnknown, factory.putVoid(), std::move(className), failure,
                                             noObject),
                  S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(platform::com::registerClassObject(clsid, factory, &cookie), S_OK);
        cookies_.push_back(cookie);
    }

private:
    std::vector<DWORD> cookies_;
};

// What a request was built with: its class and its setters in order, as "Name=value" texts (an
// object as its item name).
inline std::vector<std::string> settersOf(IUnknown* request)
{
    // The class name comes first and one text per setter call follows, for example
    // "ElementRequest" and then "RequestCommandId=904".
    std::vector<std::string> result;
    ComPtr<ISARequestLog> log = testsupport::query<ISARequestLog>(request);
    if (!log) {
        // A request without ISARequestLog fails the test here and gives an empty list, so the
        // caller needs no check of its own.
        ADD_FAILURE() << "the request keeps no log";
        return result;
    }
    ComBstr className;
    log->get_ClassName(className.receive());
    // Each UTF-16 unit is narrowed to one char, which holds for ASCII. Class and item names used
    // with this helper should stay within it.
    result.push_back(std::string(className.view().begin(), className.view().end()));
    LONG count = 0;
    log->get_SetterCount(&count);
    for (LONG i = 0; i < count; ++i) {
        ComBstr name;
        ComVariant value;
        log->GetSetter(i, name.receive(), value.receive());
        std::u16string text;
        if (value.type() == VT_DISPATCH || value.type() == VT_UNKNOWN) {
            // punkVal can be read for VT_DISPATCH too: both pointers share the union's storage and
            // IDispatch derives from IUnknown.
            text = value.get().punkVal != nullptr ? nameOf(value.get().punkVal) : u"null";
        } else {
            // Converts a copy to text and leaves the value read from the log as it is; a VT_I4 of
            // 901 becomes "901".
            ComVariant copy(value);
            copy.changeType(VT_BSTR);
            text = std::u16string(platform::com::bstrView(copy.get().bstrVal));
        }
        std::u16string entry = name.toU16String() + u"=" + text;
        result.push_back(std::string(entry.begin(), entry.end()));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The undo manager and the remote agent the units run with.

using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;

inline ComPtr<IOleUndoManager> newUndoManager()
{
    ComPtr<IOleUndoManager> manager;
    EXPECT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()), S_OK);
    return manager;
}

// The units of the manager's undo or redo stack, the most recent first.
inline std::vector<ComPtr<IOleUndoUnit>> unitsOf(IOleUndoManager& manager, bool undo)
{
    std::vector<ComPtr<IOleUndoUnit>> units;
    ComPtr<IEnumOleUndoUnits> all;
    EXPECT_EQ(undo ? manager.EnumUndoable(all.put()) : manager.EnumRedoable(all.put()), S_OK);
    IOleUndoUnit* unit = nullptr;
    ULONG fetched = 0;
    // Fetches one unit per call until Next no longer answers S_OK, as it does at the end of the
    // stack. The test of all covers an enumerator that could not be made.
    while (all && all->Next(1, &unit, &fetched) == S_OK && fetched == 1) {
        // Next hands over a reference with the unit. attach takes it as it is; a ComPtr built from
        // the pointer would add one more and the unit would never be freed.
        units.emplace_back().attach(unit);
    }
    return units;
}

// A names controller holding "A", the report server's request classes, a fake agent and an undo
// manager. The manager is emptied after each test as a container empties it: its units hold the
// controller.
class NamesUnitFixture : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        // The base goes first. The controller exists by now, as the members are initialised when
        // googletest constructs the fixture, which it does afresh for each test.
        ErrorTest::SetUp();
        controller_->setNames({u"A"});
    }
    void TearDown() override
    {
        // Null discards the units of both stacks. It has to happen while the manager and the
        // controller are still members of the live fixture.
        manager_->DiscardFrom(nullptr);
        ErrorTest::TearDown();
    }

    // Declared first and so destroyed last: the request classes stay registered until the manager,
    // the agent and the controller have been released.
    LocalRequestClasses requests_;
    ComPtr<CNamesController> controller_ = newController();
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IOleUndoManager> manager_ = newUndoManager();
};

// ---------------------------------------------------------------------------------------------
// A bare request action (no undo unit of its own) recording its calls; a call can be made to fail.

class RecordingAction final : public platform::com::ComClass<RecordingAction, ISARequestAction> {
public:
    static const DispatchTable<RecordingAction>& dispatchTable()
    {
        return tolvark::requestActionDispatchTable<RecordingAction>();
    }
    HRESULT CommitDo() override { return record("CommitDo"); }
    HRESULT CommitUndo() override { return record("CommitUndo"); }
    // The do request carries id 1 and the undo request id 2, so a test can tell from a request
    // which of the two methods built it.
    HRESULT CreateDoRequest(ISARequest** request) override { return build("CreateDoRequest", 1, request); }
    HRESULT CreateUndoRequest(ISARequest** request) override { return build("CreateUndoRequest", 2, request); }

    std::vector<std::string> calls;
    // The key must be the exact text in calls, such as "CommitUndo". A success code other than
    // S_OK may be set as well and is returned unchanged by the commit methods.
    std::map<std::string, HRESULT> failures;  // call name -> its result

private:
    friend platform::com::ClassAccess;
    RecordingAction() = default;
    ~RecordingAction() override = default;

    HRESULT record(const std::string& call)
    {
        // Recorded before the result is looked up, so calls also lists those that were made to
        // fail.
        calls.push_back(call);
        const auto found = failures.find(call);
        return found != failures.end() ? found->second : S_OK;
    }
    HRESULT build(const std::string& call, LONG id, ISARequest** request)
    {
        *request = nullptr;
        // With a failure set, the caller gets that HRESULT and a null request. A success code lets
        // the building go on, and the result is then that of Create.
        if (HRESULT hr = record(call); FAILED(hr)) {
            return hr;
        }
        ComPtr<ISARequest> made;
        HRESULT hr = TestRequest::Create(nullptr, ISARequest::iid, made.putVoid(), std::u16string(u"ElementRequest"));
        if (SUCCEEDED(hr)) {
            // The id is set before the request is given out; detach then passes the single
            // reference to the caller.
            made->put_RequestCommandId(id);
            *request = made.detach();
        }
        return hr;
    }
};

inline ComPtr<RecordingAction> newRecordingAction()
{
    ComPtr<ISARequestAction> made = testsupport::makeObject<RecordingAction, ISARequestAction>();
    return ComPtr<RecordingAction>(static_cast<RecordingAction*>(made.get()));
}

}  // namespace actiontest
