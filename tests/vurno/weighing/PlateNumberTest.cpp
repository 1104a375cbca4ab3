// The plate's segments: the characters a segment takes and the joining into the whole plate.
#include "vurno/weighing/PlateNumber.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace vurno {
namespace {

TEST(PlateNumberTest, SegmentsJoinTrimmedWithDashes)
{
    const struct {
        const char* first;
        const char* second;
        const char* third;
        const char* plate;  // nullptr: refused
        PlateJoin::Fault fault;
    } cases[] = {
        {"B", "123", "XY", "B-123-XY", PlateJoin::Fault::None},
        {" B ", " 123", "XY  ", "B-123-XY", PlateJoin::Fault::None},
        {"B", "", "", "B", PlateJoin::Fault::None},
        {"B", "123", "", "B-123", PlateJoin::Fault::None},
        {"B", "123", "   ", "B-123", PlateJoin::Fault::None},
        {"B", "1 23", "XY", "B-1 23-XY", PlateJoin::Fault::None},  // only the ends are trimmed
        {"", "123", "XY", nullptr, PlateJoin::Fault::FirstSegmentEmpty},
        {"   ", "", "", nullptr, PlateJoin::Fault::FirstSegmentEmpty},
        {"", "", "XY", nullptr, PlateJoin::Fault::FirstSegmentEmpty},  // the first segment is asked first
        {"B", "", "XY", nullptr, PlateJoin::Fault::SecondSegmentMissing},
        {"B", "  ", "XY", nullptr, PlateJoin::Fault::SecondSegmentMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1|%2|%3").arg(c.first, c.second, c.third).toStdString());
        const PlateJoin joined = joinPlateSegments(c.first, c.second, c.third);
        EXPECT_EQ(joined.fault, c.fault);
        EXPECT_EQ(joined.ok(), c.plate != nullptr);
        EXPECT_EQ(joined.plate, c.plate ? QString::fromLatin1(c.plate) : QString());
    }
}

TEST(PlateNumberTest, RefusalsNameTheirSegmentAndText)
{
    const PlateJoin noFirst = joinPlateSegments("", "1", "");
    EXPECT_EQ(noFirst.segmentToFill(), 1);
    EXPECT_EQ(noFirst.message(), QStringLiteral("Segmen pertama dari no polisi harus diisi"));

    const PlateJoin noSecond = joinPlateSegments("B", "", "XY");
    EXPECT_EQ(noSecond.segmentToFill(), 2);
    EXPECT_EQ(
        noSecond.message(),
        QStringLiteral("Bila bagian ketiga no polisi tidak kosong, maka Segmen Kedua dari no polisi harus diisi"));

    const PlateJoin joined = joinPlateSegments("B", "1", "");
    EXPECT_EQ(joined.segmentToFill(), std::nullopt);
    EXPECT_EQ(joined.message(), QString());
}

TEST(PlateNumberTest, FilterKeepsPlateCharactersUpperCased)
{
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {"b", "B"},
        {"xy", "XY"},
        {"0123456789", "0123456789"},
        {"ab-c d", "AB-C D"},
        {"b/1.2*x", "B12X"},
        {"\t#@!?,;:_+=()[]'\"\\", ""},
        {QStringLiteral("\u00e41\u00df2"), "12"},  // letters outside A-Z are no plate letters
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(filterPlateText(c.typed), c.kept);
    }
}

TEST(PlateNumberTest, ValidatorRewritesAndKeepsTheCursorBehindTheSameCharacters)
{
    const PlateValidator validator(6);
    QString input = QStringLiteral("b/1x.y");
    int pos = 4;  // behind "b/1x"
    EXPECT_EQ(validator.validate(input, pos), QValidator::Acceptable);
    EXPECT_EQ(input, QStringLiteral("B1XY"));
    EXPECT_EQ(pos, 3);  // behind "B1X"
}

TEST(PlateNumberTest, ValidatorRefusesMoreThanASegmentHoldsAndNeverCuts)
{
    const PlateValidator validator(6);
    const struct {
        QString input;
        QValidator::State state;
        QString kept;  // what the box would hold; a refused input is left as it was
    } cases[] = {
        {"a.b/c*d-e", QValidator::Acceptable, "ABCD-E"},  // 9 typed, 6 kept: fits
        {"123456", QValidator::Acceptable, "123456"},
        {"", QValidator::Acceptable, ""},
        {"1234567", QValidator::Invalid, "1234567"},
        {"a.b/c*d-e f", QValidator::Invalid, "a.b/c*d-e f"},  // 7 kept: one too many
        {"B 1234 XY", QValidator::Invalid, "B 1234 XY"},      // a whole plate pasted into one segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        QString input = c.input;
        int pos = static_cast<int>(input.size());
        EXPECT_EQ(validator.validate(input, pos), c.state);
        EXPECT_EQ(input, c.kept);
    }

    // The box's repair of a text it holds drops characters but never cuts one it keeps.
    QString held = QStringLiteral("12/34.56-7");
    validator.fixup(held);
    EXPECT_EQ(held, QStringLiteral("123456-7"));
}

TEST(PlateNumberTest, TooLongCountsThePlateCharactersThatWouldBeKept)
{
    const struct {
        const char* current;
        int selected;
        const char* added;
        bool tooLong;
    } cases[] = {
        {"12345", 0, "6", false},       {"123456", 0, "7", true},
        {"123456", 1, "7", false},  // the selection is replaced
        {"123456", 0, "/", false},  // a character a plate cannot hold is dropped, not counted
        {"123456", 6, "ABCDEF", false}, {"", 0, "ABCDEFG", true},
        {"B", 0, "1.2.3.4.5", false},  // 1 + 5 kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + " + c.added);
        EXPECT_EQ(plateTextTooLong(c.current, c.selected, c.added, 6), c.tooLong);
    }
}

}  // namespace
}  // namespace vurno
