// The printer port: exact bytes through a file standing in for the printer, and
// the printers that are missing, forbidden, never read, read slowly or go away
// (FIFOs), each told apart by the kind of its error.
#include "platform/printing/RawPrinterPort.h"

#include "platform/printing/PrintingErrors.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

namespace platform::printing {
namespace {

using namespace std::chrono_literals;

// Every wait in these tests ends here at the latest.
constexpr auto kDeadline = 10s;

// Sets or removes an environment variable for one test, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name), previous_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedEnv() { set(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> previous_;
};

// The error a call raised; fails the test when it raised none.
template <typename F>
PrinterPortError errorOf(F&& call)
{
    try {
        call();
    } catch (const PrinterPortError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return PrinterPortError({PortFailure::OpenFailed, 0, {}, 0, 0, {}});
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Every byte value, the printer's control codes among them.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

class RawPrinterPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString makeFifo()
    {
        const QString path = dir.filePath(QStringLiteral("lp0"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
        return path;
    }

    // The reading end of a FIFO, opened without waiting for a writer.
    static int openReader(const QString& path)
    {
        return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }

    QTemporaryDir dir;
};

TEST_F(RawPrinterPortTest, DevicePathComesFromTheEnvironment)
{
    {
        ScopedEnv env("VURNO_LPT1", std::nullopt);
        EXPECT_EQ(RawPrinterPort::devicePath(), QStringLiteral("/dev/usb/lp0"));
    }
    {
        ScopedEnv env("VURNO_LPT1", QByteArray());
        EXPECT_EQ(RawPrinterPort::devicePath(), QStringLiteral("/dev/usb/lp0"));
    }
    {
        ScopedEnv env("VURNO_LPT1", QByteArray("/tmp/ticket-printer"));
        EXPECT_EQ(RawPrinterPort::devicePath(), QStringLiteral("/tmp/ticket-printer"));
    }
}

TEST_F(RawPrinterPortTest, WritesTheBytesExactlyAndEachJobAfterTheLast)
{
    const QString path = dir.filePath(QStringLiteral("printer.out"));
    QFile(path).open(QIODevice::WriteOnly);
    ScopedEnv env("VURNO_LPT1", QFile::encodeName(path));

    const QByteArray first = everyByte();
    const QByteArray second(
        "\x1b\x0fSECOND\r\n\x12\x1b"
        "E\r\n",
        14);
    printRaw(first);
    {
        RawPrinterPort port;
        EXPECT_EQ(port.path(), path);
        port.write(second.left(5));
        port.write(second.mid(5));
        port.close();
        EXPECT_FALSE(port.isOpen());
    }
    EXPECT_EQ(readFile(path), first + second);
}

TEST_F(RawPrinterPortTest, AMissingDeviceIsAnErrorAndNothingIsCreated)
{
    for (const QString& path :
         {dir.filePath(QStringLiteral("lp0")), dir.filePath(QStringLiteral("usb/lp0")), QString()}) {
        const PrinterPortError e = errorOf([&] { RawPrinterPort port(path); });
        EXPECT_EQ(e.number(), err::DeviceUnavailable) << path.toStdString();
        EXPECT_EQ(e.kind(), PortFailure::Missing) << path.toStdString();
        EXPECT_EQ(e.path(), path);
        // The path and the system's own words, nothing worded by the port.
        EXPECT_EQ(e.description(), path + QStringLiteral(": ") + systemText(ENOENT));
        EXPECT_EQ(e.systemText(), systemText(ENOENT));
        if (!path.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        }
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(RawPrinterPortTest, AFolderIsNoPrinter)
{
    const PrinterPortError e = errorOf([&] { RawPrinterPort port(dir.path()); });
    EXPECT_EQ(e.number(), err::DeviceUnavailable);
    EXPECT_EQ(e.kind(), PortFailure::NotAPrinter);
}

TEST_F(RawPrinterPortTest, ADeviceThisUserMayNotWriteIsToldApartFromAMissingOne)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write to any file";
    const QString path = dir.filePath(QStringLiteral("lp0"));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);

    const PrinterPortError e = errorOf([&] { RawPrinterPort port(path); });
    EXPECT_EQ(e.number(), err::DeviceUnavailable);
    EXPECT_EQ(e.kind(), PortFailure::NoPermission);
    EXPECT_EQ(e.systemError(), EACCES);
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(RawPrinterPortTest, AFifoWithoutReaderFailsAtOnce)
{
    const QString path = makeFifo();
    // A blocking open would wait for a reader for ever; run it aside so that a
    // fault fails this test instead of hanging it.
    auto opening = std::async(std::launch::async, [&] {
        try {
            RawPrinterPort port(path);
        } catch (const PrinterPortError& e) {
            return std::optional<PrinterPortError>(e);
        }
        return std::optional<PrinterPortError>();
    });
    if (opening.wait_for(kDeadline) != std::future_status::ready) {
        const int reader = openReader(path);  // lets the stuck open return
        opening.wait();
        ::close(reader);
        FAIL() << "opening a FIFO without reader waited";
    }
    const std::optional<PrinterPortError> e = opening.get();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), err::DeviceUnavailable);
    EXPECT_EQ(e->kind(), PortFailure::NotConnected);
    EXPECT_TRUE(e->description().contains(QString::fromLocal8Bit(std::strerror(ENXIO)))) << e->what();
}

TEST_F(RawPrinterPortTest, APrinterThatTakesNothingTimesOut)
{
    const QString path = makeFifo();
    const int reader = openReader(path);
    ASSERT_GE(reader, 0);
    RawPrinterPort port(path, 200ms);

    // Far more than a pipe holds, and the reader never reads.
    const QByteArray ticket = pattern(4 << 20);
    auto writing = std::async(std::launch::async, [&] { return errorOf([&] { port.write(ticket); }); });
    if (writing.wait_for(kDeadline) != std::future_status::ready) {
        ::close(reader);  // the write ends with an error once the reader is gone
        writing.wait();
        FAIL() << "the write did not give up at its time limit";
    }
    const PrinterPortError e = writing.get();
    ::close(reader);
    EXPECT_EQ(e.number(), err::DeviceTimeout);
    EXPECT_EQ(e.kind(), PortFailure::TimedOut);
    EXPECT_EQ(e.timeLimit(), 200ms);
    // What the pipe held went out; the rest did not.
    EXPECT_EQ(e.bytesTotal(), ticket.size());
    EXPECT_GT(e.bytesWritten(), 0);
    EXPECT_LT(e.bytesWritten(), ticket.size());
}

TEST_F(RawPrinterPortTest, PartialWritesContinueUntilEveryByteIsOut)
{
    const QString path = makeFifo();
    const int reader = openReader(path);
    ASSERT_GE(reader, 0);
    // A small pipe, so the port meets a full buffer many times over.
    ::fcntl(reader, F_SETPIPE_SZ, 4096);

    const QByteArray ticket = pattern(300000);
    std::atomic<bool> writerDone = false;
    auto reading = std::async(std::launch::async, [&] {
        QByteArray got;
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        char chunk[1000];
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(reader, chunk, sizeof chunk);
            if (n > 0) {
                got.append(chunk, n);
                continue;
            }
            if (n == 0 && writerDone)
                break;  // end of file: the port closed and everything was read
            pollfd entry{reader, POLLIN, 0};
            ::poll(&entry, 1, 10);
        }
        return got;
    });

    std::optional<PrinterPortError> failure;
    try {
        RawPrinterPort port(path);
        port.write(ticket);
        port.close();
    } catch (const PrinterPortError& e) {
        failure = e;
    }
    writerDone = true;
    const QByteArray got = reading.get();
    ::close(reader);
    ASSERT_FALSE(failure) << failure->what();
    EXPECT_EQ(got.size(), ticket.size());
    EXPECT_TRUE(got == ticket);
}

TEST_F(RawPrinterPortTest, APrinterThatGoesAwayIsAnErrorNotTheEndOfTheProgram)
{
    const QString path = makeFifo();
    const int reader = openReader(path);
    ASSERT_GE(reader, 0);
    RawPrinterPort port(path, 2s);
    ::close(reader);

    // Without care the write raises SIGPIPE, which ends the test program here.
    const PrinterPortError e = errorOf([&] { port.write("\x1b\x0fTIKET\r\n"); });
    EXPECT_EQ(e.number(), err::DeviceIoError);
    EXPECT_EQ(e.kind(), PortFailure::Disconnected);
    EXPECT_EQ(e.bytesWritten(), 0);
    EXPECT_TRUE(e.description().contains(QString::fromLocal8Bit(std::strerror(EPIPE)))) << e.what();

    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE was left pending";
}

TEST_F(RawPrinterPortTest, AClosedPortRefusesToWrite)
{
    const QString path = dir.filePath(QStringLiteral("printer.out"));
    QFile(path).open(QIODevice::WriteOnly);
    RawPrinterPort port(path);
    port.close();
    const PrinterPortError e = errorOf([&] { port.write("x"); });
    EXPECT_EQ(e.number(), err::DeviceIoError);
    EXPECT_EQ(e.kind(), PortFailure::NotOpen);
    EXPECT_EQ(readFile(path), QByteArray());
}

}  // namespace
}  // namespace platform::printing
