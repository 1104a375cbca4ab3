// What the report source's tests share: a fixture with the report server's stand-ins and the
// library's own classes creatable by CLSID in this process, a fake remote agent and the recording
// fake controllers handed to a new report source, and short ways to build the contexts, replies
// and model objects the tests feed it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Guid.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tests/tolvark/support/FakeControllers.h"
#include "tolvark/interfaces/ReportSource.h"

namespace reportsourcetest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;

// A new object of a class registered in this process, under interface I; a test failure and an
// empty pointer when it cannot be made.
template <typename I>
ComPtr<I> make(const CLSID& clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, 1, platform::com::iidOf<I>(), object.putVoid()), S_OK);
    return object;
}

// A byte array holding these bytes (no NUL added).
ComPtr<IPQXByteArray> byteArray(std::string_view bytes);
// A result of status 0 replying with a byte array of these bytes.
ComPtr<IPQXResultInfo> bytesReply(std::string_view bytes);
// A property bag with the named values, in order.
ComPtr<sa::IPQXPropertyBag> bag(std::initializer_list<std::pair<std::u16string_view, ComVariant>> values);
// A group path of these levels (numbers as VT_I4).
ComPtr<sa::IPQXGroupPath> groupPath(std::initializer_list<LONG> levels);
// A parameter field of the report (empty: the main report) with the values.
ComPtr<sa::IPQXParameterField> parameterField(std::u16string_view reportName, std::u16string_view name,
                                              std::initializer_list<LONG> values);
ComPtr<sa::IPQXFields> fieldsOf(std::initializer_list<ComPtr<sa::IPQXParameterField>> fields);
// A data definition whose record filter has this formula text (no filter for a null text).
ComPtr<sa::IPQXDataDefinition> definitionWithFilter(const char16_t* formula);
// The bytes a VT_ARRAY|VT_UI1 VARIANT holds, as text.
std::string bytesIn(const VARIANT& value);
// An object's Text property (model objects), "" for none.
std::string textOf(IUnknown* object);
std::string narrow(std::u16string_view text);

// The report source's fixture: stand-ins and the library's classes registered, a fake agent given
// to a new report source; the fake controllers are made but handed over by the tests that need them.
class ReportSourceTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the source the database, data-definition and rowset fakes.
    void handOverControllers();
    // The last send the agent took (a failure when there is none).
    AgentCall lastSend() const;
    // The sends' ids, in order.
    std::vector<LONG> sentIds() const { return agent_->sentIds(); }
    // The thread's error information as a result (empty when there is none or it is no result).
    static ComPtr<IPQXResultInfo> publishedError();

    ComPtr<IPQXReportSource> source_;
    ComPtr<IPQXReportSourceInternal> internal_;
    ComPtr<FakeRemoteAgent> agent_;
    tolvark::test::FakeControllers fakes_;

private:
    // The library's classes and the stand-ins, registered for one test.
    std::optional<testsupport::ServedClasses> classes_;
};

}  // namespace reportsourcetest
