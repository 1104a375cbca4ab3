// Every input that ever crashed a parser, and the seeds of its fuzz target, run through the
// same entry functions libFuzzer calls: a fault that comes back crashes this test. Inputs
// too large to keep as files are made here.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <string>

namespace vurno::fuzz {
namespace {

// Feeds stored and generated byte strings to the fuzz entry functions listed in kTargets and
// expects every call to return 0. The parameterized test walks one corpus folder per target, named
// like the target, while the two runaway tests look their entries up by name and build deeply
// nested or very long inputs in memory.
int run(Entry entry, const QByteArray& input)
{
    return entry(reinterpret_cast<const std::uint8_t*>(input.constData()), static_cast<std::size_t>(input.size()));
}

Entry entryOf(const char* name)
{
    // The names are C strings, so one side is wrapped in std::string to compare characters instead
    // of addresses.
    for (const Target& t : kTargets)
        if (std::string(t.name) == name)
            return t.entry;
    ADD_FAILURE() << "no fuzz target " << name;
    return nullptr;
}

class CorpusReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplayTest, EveryKeptInputPasses)
{
    const Target target = GetParam();
    const QDir corpus(QStringLiteral(VURNO_FUZZ_CORPUS "/%1").arg(QString::fromUtf8(target.name)));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    // A missing folder gives an empty list, and the loop below would then pass without having run
    // anything.
    EXPECT_FALSE(files.isEmpty()) << "the corpus of " << target.name << " is missing: " << corpus.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(run(target.entry, file.readAll()), 0);
    }
}

// Each instance is named after its target, so target names must be unique and hold nothing but
// letters, digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

QByteArray repeated(const char* part, int times)
{
    QByteArray s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// Each of these overflowed the stack while parsing, evaluating or destroying a computed field.
TEST(CorpusReplayTest, RunawayComputedFieldsOfEverySize)
{
    const Entry computed = entryOf("computed_field");
    const Entry report = entryOf("report_definition");
    const QByteArray inputs[] = {
        repeated("(", 20000),        repeated("(", 20000) + "1" + repeated(")", 20000),
        repeated("-", 50000) + "1",  repeated("abs(", 20000),
        "1" + repeated("+1", 47600), "T.A" + repeated("*T.A-T.A", 30000),
        repeated("1+(", 20000),
    };
    // The head stops right after "X = ", so each input appended to it becomes the formula of X and
    // goes through the report parser as well as the formula parser.
    const QByteArray reportHead =
        "[query]\nSELECT T.A AS \"T.A\" FROM T\n[columns]\ncolumn = T.A; width=10\n"
        "[computed]\nX = ";
    for (const QByteArray& input : inputs) {
        // The trace takes the first 12 bytes, since whole inputs run to tens of thousands.
        SCOPED_TRACE(input.left(12).toStdString());
        EXPECT_EQ(run(computed, input), 0);
        EXPECT_EQ(run(report, reportHead + input), 0);
    }
}

TEST(CorpusReplayTest, RunawaySelectionFormulas)
{
    const Entry selection = entryOf("selection_formula");
    const QByteArray inputs[] = {
        repeated("(", 20000) + "{T.A} = 1" + repeated(")", 20000),
        repeated("not ", 20000) + "{T.A} = 1",
        "{T.A} = 1" + repeated(" and {T.A} = 1", 50000),
        "{T.F0} = 0" +
            [] {
                QByteArray s;
                // Starts at 1 because the text before it already holds {T.F0}; the result is 32000
                // comparisons on distinct fields, joined by "or".
                for (int i = 1; i < 32000; ++i)
                    s += " or {T.F" + QByteArray::number(i) + "} = " + QByteArray::number(i);
                return s;
            }(),
    };
    for (const QByteArray& input : inputs)
        EXPECT_EQ(run(selection, input), 0);
}

}  // namespace
}  // namespace vurno::fuzz
