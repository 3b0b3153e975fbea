#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace zv {

// The stored form of a parental PIN: "pbkdf2$<rounds>$<salt>$<digest>" (PBKDF2-HMAC-SHA256,
// 50,000 rounds, a 16-hex salt used as text, a 64-hex digest), or the older
// "<salt>:<16-hex FNV-1a>" that is still read. Stateless and thread-safe.
namespace PinHash {

constexpr int kRounds = 50'000;

QString hash(const QString &pin);
// Never throws; a malformed stored value verifies nothing.
bool verify(const std::optional<QString> &stored, const QString &pin);
// The worker entry of PIN checks: {"stored", "pin"} -> verify.
bool verifyEntry(const QVariantMap &args);

QString pbkdf2Hex(const QString &pin, const QString &salt, int rounds);
QString legacyFnv1a(const QString &text);
QString generateSalt();
QString toHex(const QByteArray &bytes);

} // namespace PinHash
} // namespace zv
