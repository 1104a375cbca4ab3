// Private-profile (INI) files on disk: what is read, and that a write changes only its own line.
#include "platform/vb/PrivateProfile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace platform::vb {
namespace {

// Writes small INI files into a temporary folder, then checks what readProfileString finds in them
// and which bytes writeProfileString changes. Reading is tested for names, duplicates, quotes,
// line endings and encodings. Writing is tested by comparing the whole file byte for byte and
// reading the value back, and then for the cases where it must return false and leave the disk as
// it was. This default is a text that no test file contains, so a result equal to it means the key
// was not found.
const QString kDefault = QStringLiteral("<default>");

class PrivateProfileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Replaces a file of the same name, so loops can reuse one name. The file is closed, and
    // thereby flushed, when f goes out of scope, before the caller uses the path. The check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
        f.write(bytes);
        return p;
    }

    // The marker keeps a file that cannot be opened apart from an empty one, which would otherwise
    // both give no bytes.
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Belongs to the fixture, so each test gets a new empty folder, removed with its contents when
    // the test ends.
    QTemporaryDir dir_;
};

// Percent-encodes what would be hard to see in a failure message: CRLF appears as %0D%0A and byte
// 0xE9 as %E9. The characters in the argument, common in INI text, stay readable.
std::string show(const QByteArray& bytes)
{
    return bytes.toPercentEncoding(" ;=[]\"'").toStdString();
}

// Holds no zero byte, so the write table can pass it as a plain C string without losing its end.
const QByteArray kLongValue(300, 'x');

// Uses bare LF endings so that the read test can derive the CRLF variant by replacing each one.
// The Database section appears twice in different case and Path three times, which lets the cases
// tell the first match from later ones.
QByteArray readFixture()
{
    return QByteArray(
               "Orphan=before any section\n"
               "; settings of the station\n"
               "[Database]\n"
               "Path = /data/db.sqlite\n"
               "path=second of the same key\n"
               "Empty=\n"
               "Quoted = \"  spaced  \"\n"
               "Single='x'\n"
               "Mixed=\"x'\n"
               "OnlyQuote=\"\n"
               "QuotedEmpty=\"\"\n"
               "Inner = a \"b\" c\n"
               "  Indented   =   value with  blanks   \n"
               "\tTabbed\t=\tv\t\n"
               "Equals=a=b\n"
               "NoEqualsSign\n"
               "  [ Spaced Section ]  \n"
               "k=spaced\n"
               "[database]\n"
               "Extra=from the second block\n"
               "Path=from the second block\n"
               "[Other]\n"
               ";Commented=yes\n"
               "Port=3\n"
               "[Long]\n"
               "Value=") +
           kLongValue + "\n";
}

struct ReadCase {
    const char* section;
    const char* key;
    QString expected;
};

TEST_F(PrivateProfileTest, ReadsValuesAsTheSettingsFileHoldsThem)
{
    const auto d = [](const char* s) { return QString::fromUtf8(s); };
    // Blanks around names and values are dropped, but those inside quotes are kept. One pair of
    // quotes is removed, and only when both ends have the same kind: 'x' gives x, while "x' and a
    // lone quote stay as they are. The search goes on through later blocks of the same section, so
    // Extra is found, but Path in that block loses to the first one. Entries before any section
    // cannot be reached, not even with an empty section name.
    const ReadCase cases[] = {
        {"Database", "Path", d("/data/db.sqlite")},
        {"DATABASE", "path", d("/data/db.sqlite")},  // case-insensitive, the first of duplicates
        {"database", "PATH", d("/data/db.sqlite")},
        {"Database", "Empty", d("")},  // present but empty: not the default
        {"Database", "Quoted", d("  spaced  ")},
        {"Database", "Single", d("x")},
        {"Database", "Mixed", d("\"x'")},
        {"Database", "OnlyQuote", d("\"")},
        {"Database", "QuotedEmpty", d("")},
        {"Database", "Inner", d("a \"b\" c")},
        {"Database", "Indented", d("value with  blanks")},
        {"Database", "  indented ", d("value with  blanks")},
        {"Database", "Tabbed", d("v")},
        {"Database", "Equals", d("a=b")},
        {"Database", "Extra", d("from the second block")},  // a later block of the same section
        {"spaced section", "K", d("spaced")},
        {"Other", "Port", d("3")},
        {"Long", "Value", QString::fromLatin1(kLongValue)},
        {"Database", "NoEqualsSign", kDefault},
        {"Other", "Commented", kDefault},
        {"Other", ";Commented", kDefault},
        {"Other", "Path", kDefault},
        {"Missing", "Port", kDefault},
        {"Database", "Missing", kDefault},
        {"", "Orphan", kDefault},
    };
    // In the CRLF pass a reader that split at LF alone would leave a carriage return at the end of
    // every value.
    for (const QByteArray& ending : {QByteArray("\n"), QByteArray("\r\n")}) {
        QByteArray bytes = readFixture();
        bytes.replace("\n", ending);
        const QString file = writeFile(QStringLiteral("read.ini"), bytes);
        for (const auto& c : cases)
            EXPECT_EQ(readProfileString(d(c.section), d(c.key), kDefault, file), c.expected)
                << "[" << c.section << "] " << c.key << (ending.size() == 2 ? " (CRLF)" : " (LF)");
    }
}

TEST_F(PrivateProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(readProfileString(QStringLiteral("A"), QStringLiteral("k"), kDefault, path(QStringLiteral("none.ini"))),
              kDefault);
    // A folder given as the file counts as unreadable and yields the default as well.
    EXPECT_EQ(readProfileString(QStringLiteral("A"), QStringLiteral("k"), kDefault, dir_.path()), kDefault);
}

TEST_F(PrivateProfileTest, ReadsUtf8AndFallsBackToWindows1252PerLine)
{
    // The encoding is chosen line by line: byte E9 before the line break is not valid UTF-8, so
    // Nama is read as Windows-1252, while C3 A9 in Kota is valid and gives one é. The byte order
    // mark must be skipped, or the first line would not be recognised as a section.
    const QString file = writeFile(QStringLiteral("enc.ini"), QByteArray("\xEF\xBB\xBF[Firma]\n"
                                                                         "Nama=Caf\xE9\n"
                                                                         "Harga=\x80 100\n"
                                                                         "Kota=Bogor \xC3\xA9\n"
                                                                         "Kutip=\x93ok\x94\n"
                                                                         "Kode=\x81\x8D\x8F\x90\x9D\n"));
    const auto read = [&](const char* key) {
        return readProfileString(QStringLiteral("firma"), QString::fromLatin1(key), kDefault, file);
    };
    EXPECT_EQ(read("Nama"), QStringLiteral("Café"));
    EXPECT_EQ(read("Harga"), QStringLiteral("€ 100"));
    EXPECT_EQ(read("Kota"), QStringLiteral("Bogor é"));
    EXPECT_EQ(read("Kutip"), QStringLiteral("\u201cok\u201d"));
    EXPECT_EQ(read("Kode"), QStringLiteral("\u0081\u008d\u008f\u0090\u009d"));
}

struct WriteCase {
    const char* what;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

// Each case compares the whole file, so an untouched line that changed its blanks, ending or
// encoding fails too. A replaced line keeps the key as the file spells it and the blanks around
// the equals sign; everything after that sign is the value, including what looks like a comment.
TEST_F(PrivateProfileTest, WriteChangesOnlyWhatItMust)
{
    // A new key goes into the first block of its section, after the last line that is not blank.
    // It takes the ending most common in the file: with three CRLF and one LF it gets CRLF,
    // although the line above ends in LF. A new section gets one blank line before it unless one
    // is there. Since reading strips one pair of quotes, a value with outer blanks or quotes is
    // stored in an extra pair: "q" becomes ""q"".
    const WriteCase cases[] = {
        {"replace in place", "; top\n[A]\nKey = old ; still the value\nOther=1\n\n[B]\nkey=b\n", "a", "KEY", "new",
         "; top\n[A]\nKey = new\nOther=1\n\n[B]\nkey=b\n"},
        {"replace in a CRLF file", "; top\r\n[A]\r\nKey=old\r\nOther=1\r\n\r\n[B]\r\nkey=b\r\n", "A", "key", "new",
         "; top\r\n[A]\r\nKey=new\r\nOther=1\r\n\r\n[B]\r\nkey=b\r\n"},
        {"key spelling and blanks kept", "[A]\n\tMyKey\t=\told\n", "a", "mykey", "new", "[A]\n\tMyKey\t=\tnew\n"},
        {"first of duplicate keys", "[A]\nk=1\nk=2\n", "A", "K", "9", "[A]\nk=9\nk=2\n"},
        {"key only in a later block", "[A]\nx=1\n[B]\n[a]\nk=1\n", "A", "k", "2", "[A]\nx=1\n[B]\n[a]\nk=2\n"},
        {"new key after the last line of its section", "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3",
         "[A]\r\nx=1\r\n; note\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"new key in the first block", "[A]\nx=1\n[a]\ny=1\n", "A", "z", "1", "[A]\nx=1\nz=1\n[a]\ny=1\n"},
        {"new key in an empty section", "[A]\n[B]\nx=1\n", "A", "k", "v", "[A]\nk=v\n[B]\nx=1\n"},
        {"new key in the last line", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        {"new key, dominant ending", "[A]\r\nx=1\r\ny=2\n[B]\r\n", "A", "z", "3", "[A]\r\nx=1\r\ny=2\nz=3\r\n[B]\r\n"},
        {"entries before any section", "k=top\n[A]\n", "A", "k", "v", "k=top\n[A]\nk=v\n"},
        {"new section after a blank line", "[A]\nx=1\n", "New", "k", "v", "[A]\nx=1\n\n[New]\nk=v\n"},
        {"new section, blank line there", "[A]\nx=1\n\n", "New", "k", "v", "[A]\nx=1\n\n[New]\nk=v\n"},
        {"new section, CRLF", "[A]\r\nx=1\r\n", "New", "k", "v", "[A]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n"},
        {"new section, no last line break", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"empty file", "", "S", "k", "v", "[S]\nk=v\n"},
        {"empty value", "[A]\nk=old\n", "A", "k", "", "[A]\nk=\n"},
        {"blanks kept by quoting", "[A]\nk=old\n", "A", "k", "  pad ", "[A]\nk=\"  pad \"\n"},
        {"quotes kept by quoting", "[A]\nk=old\n", "A", "k", "\"q\"", "[A]\nk=\"\"q\"\"\n"},
        {"1252 lines left alone", "[A]\nnama=Caf\xE9\nk=old\n", "A", "k", "n\xC3\xA9",
         "[A]\nnama=Caf\xE9\nk=n\xC3\xA9\n"},
        {"1252 line rewritten as UTF-8", "[A]\nnama=Caf\xE9\n", "A", "NAMA", "Caf\xC3\xA9 \xE2\x82\xAC",
         "[A]\nnama=Caf\xC3\xA9 \xE2\x82\xAC\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2", "\xEF\xBB\xBF[A]\nk=2\n"},
        {"long value", "[A]\nk=1\n", "A", "k", kLongValue.constData(), "[A]\nk=" + kLongValue + "\n"},
    };
    for (const auto& c : cases) {
        const QString file = writeFile(QStringLiteral("write.ini"), c.before);
        const QString section = QString::fromUtf8(c.section), key = QString::fromUtf8(c.key);
        const QString value = QString::fromUtf8(c.value);
        EXPECT_TRUE(writeProfileString(section, key, value, file)) << c.what;
        EXPECT_EQ(show(contents(file)), show(c.after)) << c.what;
        // Shows that the quoting and the encoding chosen by the write are undone by the read.
        EXPECT_EQ(readProfileString(section, key, kDefault, file), value) << c.what << ": read back";
    }
}

TEST_F(PrivateProfileTest, WriteCreatesAMissingFileAndLeavesNoTemporaryFiles)
{
    const QString file = path(QStringLiteral("new.ini"));
    ASSERT_TRUE(writeProfileString(QStringLiteral("Serial"), QStringLiteral("Port"), QStringLiteral("1"), file));
    ASSERT_TRUE(writeProfileString(QStringLiteral("Serial"), QStringLiteral("Baud"), QStringLiteral("9600"), file));
    // Other letter case, same entry: this must replace Port=1 and not add a second section or key.
    ASSERT_TRUE(writeProfileString(QStringLiteral("serial"), QStringLiteral("port"), QStringLiteral("2"), file));
    EXPECT_EQ(show(contents(file)), show("[Serial]\nPort=2\nBaud=9600\n"));
    // Hidden files are listed too, so a temporary file left behind by the write would be found.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("new.ini")});
}

TEST_F(PrivateProfileTest, WriteKeepsTheFilePermissions)
{
    const QString file = writeFile(QStringLiteral("perm.ini"), "[A]\nk=1\n");
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, perms));
    ASSERT_TRUE(writeProfileString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"), file));
    // Owner, group and other bits only: the "user" bits describe whoever runs the test.
    constexpr int modeBits = 0xF0FF;
    // The mask clears the 0x0F00 digit, where Qt keeps the "user" bits, and compares the rest. A
    // write that put a new file in place of the old one would have to carry these permissions
    // over.
    EXPECT_EQ(QFile::permissions(file).toInt() & modeBits, QFile::Permissions(perms).toInt() & modeBits);
}

TEST_F(PrivateProfileTest, WriteIntoAMissingFolderFailsAndCreatesNothing)
{
    const QString folder = path(QStringLiteral("missing"));
    EXPECT_FALSE(writeProfileString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"),
                                    folder + QStringLiteral("/x.ini")));
    // The write must not create the folder on its own.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(PrivateProfileTest, WriteBelowARegularFileFails)
{
    // A regular file stands where the path needs a folder, so the target cannot be opened or
    // created.
    const QString notAFolder = writeFile(QStringLiteral("plain.txt"), "data\n");
    EXPECT_FALSE(writeProfileString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"),
                                    notAFolder + QStringLiteral("/x.ini")));
    EXPECT_EQ(contents(notAFolder), QByteArray("data\n"));
}

TEST_F(PrivateProfileTest, WriteOverAFolderFails)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(
        writeProfileString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"), path(QStringLiteral("sub"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("sub"))).isDir());
}

TEST_F(PrivateProfileTest, WhatCannotBeOneLineIsRefusedAndTheFileKept)
{
    const QByteArray before("[A]\nk=1\n");
    const QString file = writeFile(QStringLiteral("keep.ini"), before);
    // Each of these would read back as something else. A line break would end the entry early, the
    // key a=b would come back as key a with value b=v, and a leading ; or [ would turn the entry
    // into a comment or a section line. A ] would close the section name too soon, and names that
    // are empty or blank could not be found again.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "k", "two\nlines"}, {"A", "k", "cr\r"}, {"A", "a=b", "v"},  {"A", "", "v"},
        {"", "k", "v"},           {"A]", "k", "v"},   {"A\nB", "k", "v"}, {"A", "k\n", "v"},
        {"A", ";k", "v"},         {"A", "[k", "v"},   {"  ", "k", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(writeProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                        QString::fromUtf8(c.value), file))
            << "[" << c.section << "] " << c.key;
        EXPECT_EQ(contents(file), before);
    }
}

TEST_F(PrivateProfileTest, WriteToAReadOnlyFileFailsAndChangesNothing)
{
    // Permission bits do not stop root, so the write would succeed and the test would fail for no
    // good reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write to a read-only file anyway";
    const QByteArray before("[A]\nk=1\n");
    const QString file = writeFile(QStringLiteral("ro.ini"), before);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Replacing a file by renaming another over it needs write access only to the folder, which is
    // writable here. The refusal therefore has to come from the file's own permissions.
    EXPECT_FALSE(writeProfileString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"), file));
    EXPECT_EQ(contents(file), before);
}

TEST_F(PrivateProfileTest, WriteInAReadOnlyFolderFailsAndCreatesNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write in a read-only folder anyway";
    const QString folder = path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("ro")));
    // Execute permission stays so that paths inside the folder can still be looked up; only
    // creating entries is barred.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(writeProfileString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"),
                                    folder + QStringLiteral("/x.ini")));
    EXPECT_TRUE(QDir(folder).isEmpty());
    // Deleting entries of a folder needs write access to it, so that is given back before dir_
    // cleans up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
}  // namespace platform::vb
