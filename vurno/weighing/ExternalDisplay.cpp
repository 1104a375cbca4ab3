// The external display's text and its one-character step.
#include "vurno/weighing/ExternalDisplay.h"

#include "platform/vb/Strings.h"

namespace vurno {

QString Balikangka(const QString& angka)
{
    // The count comes from the trimmed text but the characters from the text as given; only a
    // text with blanks around it notices, and the digits the link passes have none.
    const qsizetype n = std::min(platform::vb::Trim(angka).size(), angka.size());
    QString result;
    result.reserve(n + 1);
    for (qsizetype i = n; i >= 1; --i)
        result += angka[i - 1];
    return result + u'=';
}

void ExternalDisplay::step(const QString& text, DisplayPort& port)
{
    if (ExtDisplayPos_ == 0)
        ExtDisplayPos_ = 1;
    if (!port.isOpen())
        return;
    const int length = static_cast<int>(text.size());
    if (ExtDisplayPos_ <= length)
        port.send(text[ExtDisplayPos_ - 1].toLatin1());
    if (ExtDisplayPos_ >= length + 2)
        ExtDisplayPos_ = 1;
    else
        ++ExtDisplayPos_;
}

}  // namespace vurno
