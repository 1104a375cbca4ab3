// The password scramble and unscramble.
#include "vurno/core/Passwords.h"

#include "platform/vb/Cp1252.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

namespace vurno {

namespace {

// Shifts each character of a password by a fixed amount within Windows-1252, up to scramble and
// down to unscramble. Both directions share the trimming, the length limit and the range check:
// "A" (65) becomes "Y" (89), and 89 goes back to 65.
QString shift(const QString& text, int delta)
{
    const QString trimmed = platform::vb::Trim(text);
    if (trimmed.size() > kMaxPasswordLength)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Password paling banyak %1 karakter.").arg(kMaxPasswordLength));
    bool ok = false;
    QByteArray bytes = platform::vb::encodeCp1252(trimmed, &ok);
    if (!ok)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Password berisi karakter yang tidak dapat disimpan."));
    for (char& c : bytes) {
        // Going through unsigned char matters where char is signed: code 233 would otherwise read
        // as -23 and be refused when unscrambling.
        const int code = static_cast<unsigned char>(c) + delta;
        // Refused rather than wrapped around: 231 is the highest code that scrambles (to 255), and
        // 232 would give 256.
        if (code < 0 || code > 255)
            throw platform::VbError(platform::err::InvalidProcedureCall,
                                    QStringLiteral("Password berisi karakter yang tidak dapat disimpan."));
        c = static_cast<char>(code);
    }
    return platform::vb::decodeCp1252(bytes);
}

}  // namespace

QString EncryptPassword(const QString& plain)
{
    return shift(plain, 24);
}

QString DecryptPassword(const QString& scrambled)
{
    return shift(scrambled, -24);
}

}  // namespace vurno
