/*
 * Turns an account's expiry in epoch seconds into a label, a count of days and an expired flag,
 * measured against a given current time in milliseconds.
 */
#include "core/text/playlist_expiry.h"

#include <QDateTime>

#include <array>

namespace zv {

namespace {

// 9999-12-31 23:59:59 UTC: later expiries have no four-digit year to show and lie beyond any
// account's life.
constexpr qint64 kLastShownExpiry = 253'402'300'799;

QString expiryDateText(qint64 epochSeconds)
{
    static constexpr std::array<const char *, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date is in the local time zone, so the day shown can differ from the UTC day.
    const QDate date = QDateTime::fromSecsSinceEpoch(epochSeconds).date();
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(QLatin1StringView(kMonths.at(std::size_t(date.month() - 1))))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

} // namespace

PlaylistExpiry describePlaylistExpiry(std::optional<qint64> expiryEpochSeconds, std::int64_t nowMs,
                                      ExpiryTextLookup text)
{
    // The upper bound also keeps the multiplication by 1000 below within 64 bits.
    if (!expiryEpochSeconds || *expiryEpochSeconds <= 0 || *expiryEpochSeconds > kLastShownExpiry)
        return {text(QStringLiteral("no_expiry")), std::nullopt, false};
    const qint64 expiry = *expiryEpochSeconds;
    const qint64 minutes = (expiry * 1000 - nowMs) / 60'000;
    // Started days count in full: 1 minute gives 1, 1440 give 1, 1441 give 2. Past expiries round
    // towards zero, so 1439 minutes ago is 0 and 1440 is -1.
    const qint64 daysLeft = minutes > 0 ? (minutes + 1439) / 1440 : minutes / 1440;
    const QString label = text(QStringLiteral("expires")) + u' ' + expiryDateText(expiry);
    // Compared in milliseconds because daysLeft is also 0 just after the expiry.
    if (expiry * 1000 < nowMs)
        return {label, daysLeft, true};
    if (daysLeft >= 1)
        return {label + QStringLiteral(" · %1 ").arg(daysLeft) + text(QStringLiteral("days_left")), daysLeft, false};
    // Less than a minute is left, so daysLeft is 0 and the label carries no count.
    return {label, daysLeft, false};
}

} // namespace zv
