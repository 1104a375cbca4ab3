// A settings file of any bytes: its lines read back byte for byte, every section and key it
// holds read through the file functions as the line reader found them, and a value written
// into it read back unchanged.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/vb/PrivateProfile.h"
#include "platform/vb/ProfileLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vurno::fuzz {
namespace {

namespace vb = platform::vb;
namespace profile = platform::vb::profile;

// One file for every input of the process, in memory where the machine has such a folder.
const QString& scratchFile()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vurno-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vurno-fuzz-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    return path;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file cannot be written");
    file.write(bytes);
}

}  // namespace

int fuzzPrivateProfile(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const profile::ProfileFile parsed = profile::parseProfile(bytes);
    fuzzCheck(profile::serializeProfile(parsed) == bytes, "the lines do not give back the file's bytes");

    // The first few entries under their sections, as the reader of the file finds them.
    const QString& path = scratchFile();
    writeFile(path, bytes);
    QString section;
    int asked = 0;
    for (const profile::ProfileLine& line : parsed.lines) {
        if (line.kind == profile::LineKind::Section)
            section = line.name;
        if (line.kind != profile::LineKind::Entry || section.isEmpty() || ++asked > 4)
            continue;
        const auto entry = profile::findEntry(parsed, section, line.name);
        fuzzCheck(entry.has_value(), "an entry of the file is not found");
        const QString read = vb::readProfileString(section, line.name, QStringLiteral("\x01"), path);
        fuzzCheck(read == parsed.lines[*entry].value, "the file reads another value than its line holds");

        // The first one written, then read back, whatever else the file holds.
        const QString value = QStringLiteral(" Nilai \"%1\" ").arg(asked);
        if (asked == 1 && vb::writeProfileString(section, line.name, value, path)) {
            fuzzCheck(vb::readProfileString(section, line.name, {}, path) == value,
                      "a written value reads back otherwise");
            writeFile(path, bytes);
        }
    }
    fuzzCheck(vb::readProfileString(QStringLiteral("Tidak Ada"), QStringLiteral("Kunci"), QStringLiteral("def"),
                                    path) == QStringLiteral("def") ||
                  profile::findEntry(parsed, QStringLiteral("Tidak Ada"), QStringLiteral("Kunci")).has_value(),
              "a missing key does not give the default");
    return 0;
}

}  // namespace vurno::fuzz
