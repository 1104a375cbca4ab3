// What the operator reads when a text ticket cannot reach the printer: a missing
// device, one this user may not write to, a printer that is off, one that takes
// nothing until the time limit, and a ticket cut off half-way. Every message is
// Indonesian from its first word to its last, and names the device.
#include "vurno/weighing/TicketPrinterMessage.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/printing/RawPrinterPort.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/weighing/CetakTiket.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace vurno {
namespace {

using namespace std::chrono_literals;
using platform::forms::vbCritical;
using platform::forms::vbOK;
using platform::forms::vbOKOnly;
using platform::printing::PrinterPortError;
using platform::printing::RawPrinterPort;

const QString kFirstLine = QStringLiteral("Printer tiket (Lpt1) tidak dapat dipakai. Tiket tidak dicetak.\r\n");

class TicketPrinterMessageTest : public testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        mdlGlbVar::Conn->exec(QStringLiteral(
            "INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Berat1, Berat2) "
            "VALUES ('26000042', '2026-03-05 08:05:09', '2026-03-05 10:29:45', 'L 1234 AB', 12500, "
            "4300)"));
        ASSERT_TRUE(
            WriteINI(kSettingsSection, QStringLiteral("cetakTiketDraft"), QStringLiteral("1"), mdlGlbVar::IniFile));
    }

    void TearDown() override
    {
        for (const int fd : fds)
            ::close(fd);
        CoreFixture::TearDown();
    }

    // Prints the completed weighing's text ticket to `device`; the prompt of the
    // one box it showed, or an empty text when it printed or showed no box.
    QString printTo(const QString& device, std::chrono::milliseconds limit = 200ms)
    {
        boxes->clear();
        boxes->answer(vbOK);
        const bool printed =
            printTicket(QStringLiteral("26000042"), kCompletedTicket, QString(), TicketOutput{device, limit, {}, {}});
        EXPECT_FALSE(printed);
        EXPECT_EQ(boxes->shown().size(), 1u);
        if (boxes->shown().size() != 1u)
            return {};
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, vbOKOnly | vbCritical);
        return boxes->last().prompt;
    }

    QString fifo()
    {
        const QString path = dir.filePath(QStringLiteral("lp0"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
        return path;
    }

    // A reader that never reads, and a pipe already full: the printer takes nothing.
    void stallPrinter(const QString& path)
    {
        const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        fds.push_back(reader);
        const int filler = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(filler, 0);
        fds.push_back(filler);
        const std::vector<char> block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, EAGAIN);
    }

    // A printer that takes nothing until `limit` is told so, with the device and what follows it.
    void expectStalledPrinterTold(std::chrono::milliseconds limit, const QString& afterTheDevice)
    {
        const QString device = fifo();
        ASSERT_NO_FATAL_FAILURE(stallPrinter(device));
        EXPECT_EQ(printTo(device, limit), kFirstLine + QStringLiteral("Printer \"") + device + afterTheDevice);
    }

    std::vector<int> fds;
};

TEST_F(TicketPrinterMessageTest, AMissingDeviceIsNamedAndTheOperatorToldWhatToCheck)
{
    const QString device = dir.filePath(QStringLiteral("usb/lp0"));
    EXPECT_EQ(printTo(device), kFirstLine + QStringLiteral("Perangkat printer \"") + device +
                                   QStringLiteral("\" tidak ditemukan. Periksa kabel printer dan apakah printer "
                                                  "sudah menyala."));
    EXPECT_FALSE(QFileInfo::exists(device));
}

TEST_F(TicketPrinterMessageTest, ADeviceThisUserMayNotWriteSendsTheOperatorToTheAdministrator)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write to any file";
    const QString device = dir.filePath(QStringLiteral("lp0"));
    ASSERT_TRUE(QFile(device).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(device).constData(), 0), 0);

    EXPECT_EQ(printTo(device), kFirstLine +
                                   QStringLiteral("User komputer ini tidak memiliki izin menulis ke perangkat "
                                                  "printer \"") +
                                   device + QStringLiteral("\". Hubungi Administrator anda."));
    EXPECT_EQ(QFileInfo(device).size(), 0);
}

TEST_F(TicketPrinterMessageTest, APrinterThatIsOffOrAFolderIsSaidSo)
{
    const QString off = fifo();  // no reader: nothing answers
    EXPECT_EQ(printTo(off), kFirstLine + QStringLiteral("Printer \"") + off +
                                QStringLiteral("\" tidak menjawab: printer mati atau tidak tersambung."));

    EXPECT_EQ(printTo(dir.path()), kFirstLine + QStringLiteral("\"") + dir.path() +
                                       QStringLiteral("\" adalah folder, bukan perangkat printer. Periksa alamat "
                                                      "printer (VURNO_LPT1)."));
}

TEST_F(TicketPrinterMessageTest, APrinterThatTakesNothingUntilTheTimeLimitIsOfflineOrOutOfPaper)
{
    expectStalledPrinterTold(200ms, QStringLiteral("\" tidak menerima data dalam 200 milidetik: printer offline, "
                                                   "kertas habis atau macet."));
}

TEST_F(TicketPrinterMessageTest, TheTimeLimitIsToldInWholeSeconds)
{
    expectStalledPrinterTold(
        1s, QStringLiteral("\" tidak menerima data dalam 1 detik: printer offline, kertas habis atau macet."));
}

TEST_F(TicketPrinterMessageTest, ATicketCutOffHalfWayIsToldWithHowMuchWentOut)
{
    const QString device = fifo();
    const int reader = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fds.push_back(reader);
    RawPrinterPort port(device, 200ms);
    const QByteArray job(4 << 20, 'x');  // far more than the pipe holds; nobody reads
    try {
        port.write(job);
        FAIL() << "the write did not stop at its time limit";
    } catch (const PrinterPortError& e) {
        ASSERT_GT(e.bytesWritten(), 0);
        EXPECT_EQ(ticketPrinterFailureText(e),
                  QStringLiteral("Printer \"%1\" tidak menerima data dalam 200 milidetik: printer offline, kertas "
                                 "habis atau macet.\r\nSebagian tiket sudah terkirim ke printer (%2 dari 4194304 "
                                 "byte); buang potongan tiket itu sebelum mencetak ulang.")
                      .arg(device)
                      .arg(e.bytesWritten()));
    }
}

TEST_F(TicketPrinterMessageTest, ACauseThePortCannotNameShowsTheSystemsOwnTextAfterTheIndonesianLine)
{
    // A link that points at itself: the system refuses it for a reason no printer has.
    const QString device = dir.filePath(QStringLiteral("loop"));
    ASSERT_EQ(::symlink("loop", QFile::encodeName(device).constData()), 0) << std::strerror(errno);
    EXPECT_EQ(printTo(device), kFirstLine + QStringLiteral("Perangkat printer \"") + device +
                                   QStringLiteral("\" tidak dapat dibuka.\r\nKeterangan sistem: ") +
                                   QString::fromLocal8Bit(std::strerror(ELOOP)));
}

}  // namespace
}  // namespace vurno
