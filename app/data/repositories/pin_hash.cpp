/*
 * Makes and checks the stored text of a PIN. New values come from hash, which draws a salt and
 * runs PBKDF2 over the trimmed PIN; verify tells the two stored formats apart by their prefix,
 * recomputes the digest with the stored salt and compares the texts. Both sides trim the PIN, so
 * outer spaces make no difference, and the salt goes in as text, not as decoded hex.
 */
#include "data/repositories/pin_hash.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <openssl/evp.h>

#include <chrono>
#include <limits>

namespace zv::PinHash {

namespace {

// Compares over the whole length, so the time taken does not tell how much matched.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    int diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a[i].unicode() ^ b[i].unicode();
    return diff == 0;
}

bool allDigits(const QString &s)
{
    // An empty text has no digits and is refused, so the rounds field cannot be blank.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QString pbkdf2Hex(const QString &pin, const QString &salt, int rounds)
{
    const QByteArray password = pin.toUtf8();
    const QByteArray saltBytes = salt.toUtf8();
    // 32 bytes is the length of a SHA-256 result, which gives 64 hex characters.
    QByteArray out(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                      reinterpret_cast<const unsigned char *>(saltBytes.constData()), int(saltBytes.size()), rounds,
                      EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char *>(out.data()));
    return toHex(out);
}

QString legacyFnv1a(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    quint64 hash = 14695981039346656037ULL;
    // FNV-1a run eight times over the same bytes, with the pass number mixed in after each. Stored
    // legacy values depend on this exact sequence, so any change would stop them from matching.
    for (quint64 pass = 0; pass < 8; ++pass) {
        for (const char b : bytes) {
            hash ^= quint64(quint8(b));
            hash *= 1099511628211ULL;
        }
        hash ^= pass;
    }
    // Padded with zeros to 16 hex characters, so the length is the same for small hash values.
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString generateSalt()
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const QString seed = QString::number(micros) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return legacyFnv1a(seed).rightJustified(16, QLatin1Char('0')).left(16);
}

QString hash(const QString &pin)
{
    const QString salt = generateSalt();
    // The second arg call fills the salt and the digest in one step, after the rounds have taken
    // the lowest marker.
    return QStringLiteral("pbkdf2$%1$%2$%3").arg(kRounds).arg(salt, pbkdf2Hex(pin.trimmed(), salt, kRounds));
}

bool verify(const std::optional<QString> &stored, const QString &pin)
{
    if (!stored || stored->isEmpty())
        return false;
    const QString trimmed = pin.trimmed();
    if (stored->startsWith(QStringLiteral("pbkdf2$"))) {
        const QStringList parts = stored->split(QLatin1Char('$'));
        // A valid value splits into "pbkdf2", rounds, salt and digest. Checking the digits first
        // keeps out signs and spaces that toLongLong would accept.
        if (parts.size() != 4 || !allDigits(parts[1]))
            return false;
        bool ok = false;
        const qint64 rounds = parts[1].toLongLong(&ok);
        // OpenSSL takes the rounds as an int, so a larger number is refused before the cast could
        // cut it.
        if (!ok || rounds <= 0 || rounds > std::numeric_limits<int>::max())
            return false;
        return sameText(pbkdf2Hex(trimmed, parts[2], int(rounds)), parts[3]);
    }
    const auto colon = stored->indexOf(QLatin1Char(':'));
    // Refuses a value with no colon (-1) and one with an empty salt (0).
    if (colon <= 0)
        return false;
    const QString salt = stored->left(colon);
    const QString expected = stored->mid(colon + 1);
    return sameText(legacyFnv1a(salt + QLatin1Char('|') + trimmed), expected);
}

bool verifyEntry(const QVariantMap &args)
{
    // A missing key reads as an empty string; verify answers false for an empty stored value.
    return verify(args.value(QStringLiteral("stored")).toString(), args.value(QStringLiteral("pin")).toString());
}

} // namespace zv::PinHash
