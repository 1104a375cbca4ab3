// The event dispatch's last trap: a failure that escapes an event handler, through Qt's own
// signal delivery, is shown in the support box and the program goes on.
#include "vurno/core/StationApplication.h"

#include "CoreFixture.h"
#include "platform/vb/VbError.h"

#include <QPushButton>
#include <stdexcept>

namespace vurno {
namespace {

using platform::forms::vbCritical;
using platform::forms::vbOK;

class StationApplicationTest : public testing::CoreFixture {};

TEST_F(StationApplicationTest, AFailureOutOfAnEventHandlerIsShownAndTheProgramGoesOn)
{
    const struct {
        const char* what;
        std::function<void()> fail;
        QString prompt;
        QString title;
    } cases[] = {
        {"a runtime error", [] { throw platform::VbError(6, QStringLiteral("Overflow")); },
         "Harap hubungi Divisi IT atau PT Koradun\r\nOverflow Err number : 6", "Pesan Kesalahan no :6"},
        {"a standard exception", [] { throw std::out_of_range("vector::at"); },
         "Harap hubungi Divisi IT atau PT Koradun\r\nvector::at Err number : 51", "Pesan Kesalahan no :51"},
        {"anything else", [] { throw 42; },
         "Harap hubungi Divisi IT atau PT Koradun\r\nKesalahan yang tidak dikenal Err number : 51",
         "Pesan Kesalahan no :51"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton button;
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            c.fail();
        });
        boxes->clear();
        boxes->answer(vbOK);
        // Through the signal delivery as a click event's handler runs.
        EXPECT_FALSE(deliverTrapped([&] {
            button.click();
            return true;
        }));
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().prompt, c.prompt);
        EXPECT_EQ(boxes->last().title, c.title);
        EXPECT_EQ(boxes->last().style, vbCritical);

        // The same button works again: nothing was left half-done in the dispatch.
        boxes->answer(vbOK);
        EXPECT_FALSE(deliverTrapped([&] {
            button.click();
            return true;
        }));
        EXPECT_EQ(clicks, 2);
    }
    EXPECT_TRUE(deliverTrapped([] { return true; })) << "a handled event stays handled";
}

}  // namespace
}  // namespace vurno
