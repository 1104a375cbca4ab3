// What the custom-function controller's tests share: the report server's classes the controller,
// its action and the agent make by CLSID, served in process from the built library; the functions
// and collections a client makes; and a fixture with a new controller on the fake remote agent
// (whose reply to 275 is a collection of "Tax" (syntax 1, "old") and "Discount" (syntax 2,
// "rate")), an undo manager and a recording sink on the controller's events.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/customfunctioncontroller.h"
#include "tolvark/interfaces/CustomFunctionController.h"

namespace customfunctiontest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;
using Texts = std::vector<std::string>;

inline constexpr std::u16string_view unit = u"customfunctioncontroller";

// The report server's classes the controller, its action and the agent make by CLSID, served in
// this process from the built library for the object's lifetime.
class ReportServerClasses : public testsupport::ServedClasses {
public:
    ReportServerClasses()
        : ServedClasses(REPORTSERVER_LIBRARY, {CLSID_CustomFunction, CLSID_CustomFunctions, CLSID_ElementRequest})
    {
    }
};

// A new function as a client makes one.
inline ComPtr<sa::IPQXCustomFunction> newFunction(std::u16string_view name, LONG syntax, std::u16string_view text)
{
    ComPtr<sa::IPQXCustomFunction> function;
    EXPECT_EQ(CoCreateInstance(CLSID_CustomFunction, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXCustomFunction::iid,
                               function.putVoid()),
              S_OK);
    if (function) {
        EXPECT_EQ(function->put_Name(ComBstr(name).get()), S_OK);
        EXPECT_EQ(function->put_Syntax(syntax), S_OK);
        EXPECT_EQ(function->put_Text(ComBstr(text).get()), S_OK);
    }
    return function;
}

// The report's functions as the server answers 275.
inline ComPtr<sa::IPQXCustomFunctions> newReportFunctions()
{
    ComPtr<sa::IPQXCustomFunctions> functions;
    EXPECT_EQ(CoCreateInstance(CLSID_CustomFunctions, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXCustomFunctions::iid,
                               functions.putVoid()),
              S_OK);
    if (functions) {
        EXPECT_EQ(functions->Add(newFunction(u"Tax", 1, u"old").get()), S_OK);
        EXPECT_EQ(functions->Add(newFunction(u"Discount", 2, u"rate").get()), S_OK);
    }
    return functions;
}

inline std::string utf8(std::u16string_view text)
{
    return ComBstr(text).toUtf8();
}

// A function's body; "" for none.
inline std::string bodyOf(IUnknown* object)
{
    const ComPtr<sa::IPQXCustomFunction> function = testsupport::query<sa::IPQXCustomFunction>(object);
    if (!function) {
        return "";
    }
    ComBstr text;
    EXPECT_EQ(function->get_Text(text.receive()), S_OK);
    return text.toUtf8();
}

// A collection's functions as "name:body" joined by ","; "null" for none.
inline std::string functionsText(sa::IPQXCustomFunctions* functions)
{
    if (functions == nullptr) {
        return "null";
    }
    LONG count = 0;
    EXPECT_EQ(functions->get_Count(&count), S_OK);
    std::string text;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXCustomFunction> function;
        EXPECT_EQ(functions->get_Item(i, function.put()), S_OK);
        ComBstr name;
        if (function) {
            EXPECT_EQ(function->get_Name(name.receive()), S_OK);
        }
        text += (i > 0 ? "," : "") + name.toUtf8() + ":" + bodyOf(function.get());
    }
    return text;
}

// The body the function in a sent request carried when it was sent.
inline std::string sentBody(const AgentCall& call)
{
    const platform::reportserver::RequestValue* element = call.argument("Element");
    return element != nullptr ? bodyOf(element->clone.get()) : "";
}

// The thread's error information after a failed call: its description ("" for none).
inline std::string takeErrorText()
{
    const ComPtr<IErrorInfo> error = sa_error::test::takeThreadError();
    if (!error) {
        return "";
    }
    ComBstr description;
    error->GetDescription(description.receive());
    return description.toUtf8();
}

using testsupport::unitsOn;

class CustomFunctionControllerTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(agent_);
        ASSERT_TRUE(controller_);
        ASSERT_TRUE(served_);
        agent_->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(S_OK, served_.get()));
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXCustomFunctionControllerEvents, sink_.get());
    }
    void TearDown() override
    {
        // The units hold the controller, which holds the manager: emptied as a container does.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        if (cookie_ != 0) {
            testsupport::unadvise(controller_.get(), DIID__IPQXCustomFunctionControllerEvents, cookie_);
        }
        ErrorTest::TearDown();
    }

    HRESULT modify(const ComVariant& old, sa::IPQXCustomFunction* replacement)
    {
        return controller_->Modify(old.get(), replacement);
    }
    // The body of the served function at index.
    std::string servedBody(LONG index) const
    {
        ComPtr<sa::IPQXCustomFunction> function;
        EXPECT_EQ(served_->get_Item(index, function.put()), S_OK);
        return bodyOf(function.get());
    }
    ComPtr<IDispatch> servedItem(LONG index) const
    {
        ComPtr<sa::IPQXCustomFunction> function;
        EXPECT_EQ(served_->get_Item(index, function.put()), S_OK);
        return ComPtr<IDispatch>(function.get());
    }
    std::size_t undoable() const { return unitsOn(*manager_); }
    // The calls the agent logged from `from` on, as text.
    Texts callsFrom(std::size_t from) const
    {
        const Texts all = agent_->callTexts();
        return from < all.size() ? Texts(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : Texts{};
    }

    ReportServerClasses classes_;
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<sa::IPQXCustomFunctions> served_ = newReportFunctions();
    ComPtr<IPQXCustomFunctionController> controller_ =
        testsupport::makeObject<tolvark::CCustomFunctionController, IPQXCustomFunctionController>();
    ComPtr<IOleUndoManager> manager_;
    ComPtr<testsupport::RecordingSink> sink_ = testsupport::makeSink(DIID__IPQXCustomFunctionControllerEvents);
    DWORD cookie_ = 0;
};

}  // namespace customfunctiontest
