// The default printer over the printing system: the destination list searched
// and marked in memory (built with the library's own calls), the errors and
// their texts, and the machine's printing system read with no scheduler to
// answer. Nothing here stores a default: as root that would change the
// default printer of the machine running the tests.
#include "platform/printing/CupsDefaultPrinter.h"
#include "platform/printing/CupsDestinations.h"
#include "platform/printing/DefaultPrinter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform::printing {
namespace {

CupsDestinations listOf(std::initializer_list<const char*> names)
{
    CupsDestinations list;
    for (const char* name : names)
        list.add(QString::fromUtf8(name));
    return list;
}

TEST(CupsDestinationsTest, AFreshListHasNoDefault)
{
    const CupsDestinations list = listOf({"Kasir", "Gudang"});
    EXPECT_EQ(list.names(), (QStringList{QStringLiteral("Gudang"), QStringLiteral("Kasir")}));
    EXPECT_TRUE(list.defaultName().isEmpty());
}

TEST(CupsDestinationsTest, MarkingADefaultLeavesExactlyThatOne)
{
    CupsDestinations list = listOf({"Kasir", "Gudang", "Timbangan"});
    EXPECT_EQ(list.markDefault(QStringLiteral("Kasir")), QStringLiteral("Kasir"));
    EXPECT_EQ(list.defaultName(), QStringLiteral("Kasir"));
    EXPECT_EQ(list.markDefault(QStringLiteral("Timbangan")), QStringLiteral("Timbangan"));
    EXPECT_EQ(list.defaultName(), QStringLiteral("Timbangan"));
}

TEST(CupsDestinationsTest, NamesAreFoundAsThePrintingSystemFindsThem)
{
    struct Case {
        const char* asked;
        std::optional<QString> found;
    };
    const std::vector<Case> cases = {
        {"Kasir", QStringLiteral("Kasir")},
        {"kasir", QStringLiteral("Kasir")},  // names are matched without case
        {"Kasir/draft", QStringLiteral("Kasir/draft")},
        {"Kasir/tebal", std::nullopt},  // no such instance
        {"Dapur", std::nullopt},
        {"Kasi", std::nullopt},
        {"", std::nullopt},
        {"/draft", std::nullopt},
    };
    for (const Case& c : cases) {
        CupsDestinations list = listOf({"Kasir", "Kasir/draft", "Gudang"});
        ASSERT_EQ(list.markDefault(QStringLiteral("Gudang")), QStringLiteral("Gudang"));
        EXPECT_EQ(list.markDefault(QString::fromUtf8(c.asked)), c.found) << c.asked;
        // An unknown name leaves the default as it was.
        EXPECT_EQ(list.defaultName(), c.found.value_or(QStringLiteral("Gudang"))) << c.asked;
    }
}

TEST(CupsDestinationsTest, AMovedListKeepsItsDestinations)
{
    CupsDestinations list = listOf({"Kasir", "Gudang"});
    ASSERT_TRUE(list.markDefault(QStringLiteral("Kasir")));
    CupsDestinations moved = std::move(list);
    EXPECT_EQ(moved.defaultName(), QStringLiteral("Kasir"));
    EXPECT_TRUE(list.names().isEmpty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
    list = listOf({"Dapur"});
    moved = std::move(list);
    EXPECT_EQ(moved.names(), QStringList{QStringLiteral("Dapur")});
}

TEST(DefaultPrinterErrorTest, EachKindHasItsNumberAndText)
{
    struct Case {
        DefaultPrinterFailure kind;
        QString printer;
        QString systemText;
        int number;
        QString description;
    };
    const std::vector<Case> cases = {
        {DefaultPrinterFailure::Unavailable,
         {},
         QStringLiteral("Connection refused"),
         68,
         QStringLiteral("Daftar printer tidak dapat dibaca: Connection refused")},
        {DefaultPrinterFailure::Unavailable, {}, {}, 68, QStringLiteral("Daftar printer tidak dapat dibaca")},
        {DefaultPrinterFailure::UnknownPrinter,
         QStringLiteral("Dapur"),
         {},
         68,
         QStringLiteral("Printer \"Dapur\" tidak dikenal")},
        {DefaultPrinterFailure::WriteFailed, QStringLiteral("Kasir"), QStringLiteral("Permission denied"), 57,
         QStringLiteral("Printer \"Kasir\" tidak dapat dijadikan printer default: Permission denied")},
    };
    for (const Case& c : cases) {
        const DefaultPrinterError error(c.kind, c.printer, c.systemText);
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.printer(), c.printer);
        EXPECT_EQ(error.number(), c.number) << c.description.toStdString();
        EXPECT_EQ(error.description(), c.description);
        EXPECT_EQ(QString::fromUtf8(error.what()), c.description);
    }
}

// Sets environment variables for one test and puts them back.
class ScopedEnv {
public:
    void set(const char* name, const QByteArray& value)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qunsetenv(name);
    }
    ~ScopedEnv()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// What reading the default printer gave: a name or the error.
struct ReadResult {
    std::optional<QString> name;
    std::optional<DefaultPrinterFailure> failure;
    QString description;
};

// Reads the default in a fresh thread: libcups takes its environment (the
// scheduler's address, the option files' folders) once per thread.
ReadResult readDefaultInFreshThread()
{
    ReadResult result;
    std::thread reader([&result] {
        try {
            result.name = CupsDefaultPrinter().defaultPrinter();
        } catch (const DefaultPrinterError& e) {
            result.failure = e.kind();
            result.description = e.description();
        }
    });
    reader.join();
    return result;
}

// No scheduler behind the socket, but option files that name a default: the
// read fails at once and says so, rather than taking the option files' word
// for a printer nobody can confirm, or answering "no default".
TEST(CupsDefaultPrinterTest, WithoutASchedulerTheReadFailsAndSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("home/.cups")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("etc")));
    for (const QString& file : {QStringLiteral("home/.cups/lpoptions"), QStringLiteral("etc/lpoptions")}) {
        QFile options(root.filePath(file));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("Default Kasir\n");
    }

    ScopedEnv env;
    env.set("CUPS_SERVER", root.filePath(QStringLiteral("no-scheduler.sock")).toUtf8());
    env.set("HOME", root.filePath(QStringLiteral("home")).toUtf8());
    env.set("CUPS_SERVERROOT", root.filePath(QStringLiteral("etc")).toUtf8());
    env.unset("LPDEST");
    env.unset("PRINTER");

    const ReadResult result = readDefaultInFreshThread();
    EXPECT_FALSE(result.name.has_value()) << result.name.value_or(QString()).toStdString();
    EXPECT_EQ(result.failure, DefaultPrinterFailure::Unavailable);
    EXPECT_TRUE(result.description.startsWith(QStringLiteral("Daftar printer tidak dapat dibaca: ")))
        << result.description.toStdString();
}

TEST(CupsDefaultPrinterTest, TheProcessHasOneSystemService)
{
    EXPECT_EQ(&systemDefaultPrinter(), &systemDefaultPrinter());
    EXPECT_NE(dynamic_cast<CupsDefaultPrinter*>(&systemDefaultPrinter()), nullptr);
}

}  // namespace
}  // namespace platform::printing
