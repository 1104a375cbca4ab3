// The licence plate's segments, their characters and their joining.
#include "vurno/weighing/PlateNumber.h"

#include "platform/vb/Strings.h"

#include <algorithm>

namespace vurno {

using platform::vb::Trim;

bool isPlateCharacter(QChar c)
{
    // Only ASCII ranges count, by code unit, where QChar::isLetter or isDigit would let in letters
    // such as "É" and the digits of other scripts.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'-' || u == u' ';
}

QString filterPlateText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isPlateCharacter(c))
            kept += c.toUpper();
    }
    return kept;
}

// joinPlate() in the entry window dereferences this value without a check once ok() is false, so
// each fault needs a segment here; a new one left out would give nullopt.
std::optional<int> PlateJoin::segmentToFill() const
{
    switch (fault) {
        case Fault::FirstSegmentEmpty:
            return 1;
        case Fault::SecondSegmentMissing:
            return 2;
        case Fault::None:
            break;
    }
    return std::nullopt;
}

QString PlateJoin::message() const
{
    switch (fault) {
        case Fault::FirstSegmentEmpty:
            return kFirstSegmentRequired;
        case Fault::SecondSegmentMissing:
            return kSecondSegmentRequired;
        case Fault::None:
            break;
    }
    return {};
}

PlateJoin joinPlateSegments(const QString& first, const QString& second, const QString& third)
{
    const QString one = Trim(first);
    const QString two = Trim(second);
    const QString three = Trim(third);
    // Tested on trimmed text, so a segment of blanks counts as empty. This check goes first: with
    // only the third segment filled, the operator is sent to segment 1, and to segment 2 on the
    // next try.
    if (one.isEmpty())
        return {{}, PlateJoin::Fault::FirstSegmentEmpty};
    if (two.isEmpty() && !three.isEmpty())
        return {{}, PlateJoin::Fault::SecondSegmentMissing};
    QString plate = one;
    if (!two.isEmpty())
        plate += u'-' + two;
    if (!three.isEmpty())
        plate += u'-' + three;
    return {plate, PlateJoin::Fault::None};
}

bool plateTextTooLong(const QString& current, int selected, const QString& added, int maxLength)
{
    // With "ABCDEF" in the box, two characters selected and "xyz" added, 6 - 2 + 3 = 7 is over the
    // limit of 6. The selection is subtracted unfiltered, so `current` must already hold plate
    // characters only.
    const auto kept = filterPlateText(current).size() - selected + filterPlateText(added).size();
    return kept > maxLength;
}

PlateValidator::PlateValidator(int maxLength, QObject* parent) : QValidator(parent), maxLength_(maxLength) {}

QValidator::State PlateValidator::validate(QString& input, int& pos) const
{
    const QString kept = filterPlateText(input);
    // Returns before `input` and `pos` are touched. Exactly maxLength_ characters still pass.
    if (kept.size() > maxLength_)
        return Invalid;
    // The cursor stays behind the same typed characters once the dropped ones are gone.
    const int keptBeforeCursor = static_cast<int>(filterPlateText(input.left(pos)).size());
    // Pasting "b.12" with the cursor at its end, 4, leaves "B12" with the cursor at 3.
    input = kept;
    pos = std::min(keptBeforeCursor, static_cast<int>(input.size()));
    // An empty text is acceptable too, so a box can be cleared; whether a segment may stay empty
    // is decided in joinPlateSegments.
    return Acceptable;
}

void PlateValidator::fixup(QString& input) const
{
    // Never cut: a text that is still too long stays refused.
    input = filterPlateText(input);
}

}  // namespace vurno
