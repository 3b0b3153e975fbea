#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

class Clock;
class ProviderContainer;

// The account's playlist library as the settings pages ask for it, answered neutrally until
// the cloud playlists are built: nothing is protected, nothing is on the account, nothing can
// be switched per device.

// A playlist of the account library.
struct ZelvonetLibraryEntry
{
    QString id; // the server id
    QString name;
    QString type;
    bool enabled = false; // used on this device
    bool operator==(const ZelvonetLibraryEntry &) const = default;
};

// The service's answer on an account playlist PIN.
enum class PlaylistPinAnswer { ok, wrongPin, failed };

// Playlists that came from the account carry this prefix before their server id.
inline const QString kAccountPlaylistPrefix = QStringLiteral("zelvonet-");
// The server id of a playlist that came from the account; none for one of this device only.
std::optional<QString> serverIdFor(const QString &playlistId);

QCoro::Task<PlaylistPinAnswer> checkPlaylistPin(QString playlistId, std::optional<QString> pin);
QCoro::Task<QList<ZelvonetLibraryEntry>> accountLibrary();
// True when the service switched it; false while nothing is on the account.
QCoro::Task<bool> setPlaylistEnabledHere(QString serverId, bool enabled);
QCoro::Task<void> forgetPlaylist(QString playlistId, std::optional<QString> pin);
QCoro::Task<void> syncNow();

// Pulls the other devices' history afresh and waits for it at most `limit`; a time-out or a
// failure is not reported.
QCoro::Task<void> refreshCrossDeviceHistoryNow(ProviderContainer &ref, Clock &clock,
                                               std::chrono::milliseconds limit = std::chrono::seconds(2));

} // namespace zv
