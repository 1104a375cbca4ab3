// Percent-encoding a path for SQLite's URI file names.
#include "platform/db/FileUri.h"

#include <QFile>
#include <QFileInfo>

namespace platform::db {

QString fileUri(const QString& path, const char* mode)
{
    // Every byte but the unreserved ones and '/' is percent-encoded, so that
    // a '?', '#', '%' or blank in a folder name stays part of the path
    // instead of starting the query or being decoded.
    const QByteArray bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    uri.reserve(uri.size() + bytes.size() * 3 + 16);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    uri += "?mode=";
    uri += mode;
    return QString::fromLatin1(uri);
}

}  // namespace platform::db
