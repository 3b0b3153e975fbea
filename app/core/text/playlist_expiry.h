#pragma once

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"

#include <QString>

#include <concepts>
#include <optional>

namespace zv {

// When a provider account expires, as the playlist screens show it.
struct PlaylistExpiry
{
    QString label;                // "Expires 5 Mar 2026 · 12 days left", "No expiry"
    std::optional<qint64> daysLeft; // whole days to the expiry, rounded up; none without one
    bool expired = false;

    bool operator==(const PlaylistExpiry &) const = default;
};

// The texts are looked up through `text` (the interface language by default).
using ExpiryTextLookup = QString (*)(const QString &key);

// From an account's "exp_date" as read leniently. A missing value, one not above 0, or one past
// the year 9999 (no date to show) has no expiry.
PlaylistExpiry describePlaylistExpiry(std::optional<qint64> expiryEpochSeconds, std::int64_t nowMs,
                                      ExpiryTextLookup text = uiText);

// None without an account. `Account` is the panel's account (XtreamAccount), which reads its
// "exp_date" leniently.
template<typename Account>
    requires requires(const Account &account) {
        { account.expiryEpoch() } -> std::convertible_to<std::optional<qint64>>;
    }
std::optional<PlaylistExpiry> playlistExpiry(const Account *account, const Clock &clock = systemClock(),
                                             ExpiryTextLookup text = uiText)
{
    if (!account)
        return std::nullopt;
    return describePlaylistExpiry(account->expiryEpoch(), clock.nowMs(), text);
}

} // namespace zv
