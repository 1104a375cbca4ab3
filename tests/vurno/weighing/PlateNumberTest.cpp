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

TEST(PlateNumberTest, ValidatorCutsToTheLengthAfterDroppingCharacters)
{
    const PlateValidator validator(6);
    QString input = QStringLiteral("a.b/c*d-e f");  // 11 typed, 9 kept, 6 fit
    int pos = static_cast<int>(input.size());
    validator.validate(input, pos);
    EXPECT_EQ(input, QStringLiteral("ABCD-E"));
    EXPECT_EQ(pos, 6);
}

}  // namespace
}  // namespace vurno
