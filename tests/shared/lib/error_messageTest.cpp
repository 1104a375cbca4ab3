// Error-message texts by id.
#include "shared/lib/error_message.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/com/ComBstr.h"

namespace {

using platform::com::ComBstr;

struct MessageCase {
    LANGID langId;
    UINT id;
    std::u16string text;
};

// Both numbers print in decimal, so a failure under 0x0409 is reported as LANGID 1033.
void PrintTo(const MessageCase& c, std::ostream* out)
{
    *out << "LANGID " << c.langId << ", id " << c.id;
}

class ErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessage, AlwaysGivesANewString)
{
    const ComBstr previous(u"previous");
    ComBstr message;
    // The out pointer starts on a string that another owner holds, so a call that left it alone
    // would show as the same pointer. LoadErrorMessage has to overwrite it without freeing it,
    // since previous still frees it at the end.
    BSTR out = previous.get();
    sa_error::LoadErrorMessage(GetParam().langId, GetParam().id, &out);
    message.attach(out);

    ASSERT_NE(out, previous.get());
    EXPECT_EQ(message.view(), GetParam().text);
}

// An id without a text still yields a string, "Unknown Error", whichever LANGID is asked for; a
// caller gets no null to handle.
INSTANTIATE_TEST_SUITE_P(Ids, ErrorMessage,
                         ::testing::Values(MessageCase{0x0409, 16957, u"Database Field Not Found"},
                                           MessageCase{0x0409, 17021,
                                                       u"Cannot have qxParameterValueRangeKindDiscreteAndRange when "
                                                       u"AllowMultiValue is set to false."},
                                           MessageCase{0x0409, 17121, u"Unknown Error"},
                                           MessageCase{0x0421, 1, u"Unknown Error"},
                                           MessageCase{1024, 20480, u"Unknown Error"}));

}  // namespace
