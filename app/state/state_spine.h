#pragma once

#include "core/async/clock.h"
#include "core/reactive/async_value.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"
#include "data/database/app_database.h"
#include "data/database/db_rows.h"
#include "data/repositories/playlist_repository.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DeviceRepository;
class EpgIngest;
class FavouritesRepository;
class HistoryRepository;
class PreferencesStore;
class ProfileRepository;
class SecureStore;
class SettingsRepository;

// The process-wide holders through which every screen and service reaches the database, the
// secure store, the repositories, the playlists and the active playlist, the settings row and
// the current profile. Nothing else constructs these objects; consumers borrow them.

// Where the database lives; tests and the start-up point it elsewhere by override.
extern const Provider<AppDatabaseOptions> appDatabaseOptionsProvider;
// The one database. Its close runs once: as the quit sequence's database step or when the
// holder is disposed, whichever comes first.
extern const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;
extern const Provider<SecureStore *> secureStorageProvider;
// Client options of the playlist repository (its secure store comes from secureStorageProvider,
// and playlistDeleteCleanups() are added to its delete clean-ups).
extern const Provider<PlaylistRepositoryOptions> playlistRepositoryOptionsProvider;
extern const Provider<std::shared_ptr<PlaylistRepository>> playlistRepositoryProvider;
// What the state layer keeps per playlist and drops with it: the hidden sets, then the colour
// and the icon.
std::vector<PlaylistRepositoryOptions::DeleteCleanup> playlistDeleteCleanups();
extern const AsyncProvider<QList<Playlist>> playlistsProvider;
// Loading and errors of the list pass through; otherwise the first flagged playlist, else the
// first of the list, else none.
extern const Provider<AsyncValue<std::optional<Playlist>>> activePlaylistProvider;
extern const Provider<bool> multiPlaylistActiveProvider;
// True while the playlist list is unknown or empty: the tabs that need a playlist stay shut.
extern const Provider<bool> premiumLockedProvider;

extern const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider;
extern const AsyncProvider<std::optional<AppSetting>> settingsProvider;
extern const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider;
extern const AsyncProvider<QList<Profile>> profilesProvider;
// The settings row's current profile, else "default", else the first; none for no profiles.
extern const Provider<AsyncValue<std::optional<Profile>>> currentProfileProvider;
// Rebuilt when the current profile's id changes.
extern const Provider<std::shared_ptr<HistoryRepository>> historyRepositoryProvider;
extern const Provider<std::shared_ptr<FavouritesRepository>> favouritesRepositoryProvider;
extern const Provider<std::shared_ptr<EpgIngest>> epgIngestProvider;
extern const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider;
extern const AsyncProvider<QString> rawDeviceIdProvider;

// The time source of the PIN lock-outs and of the adult unlock.
extern const Provider<Clock *> parentalClockProvider;

// Failed PIN entries of one profile since its last success.
struct PinLockoutState
{
    int failures = 0;
    // Epoch milliseconds; 0 when never locked.
    qint64 lockedUntilMs = 0;
    // Locks since the last success; each makes the next one longer.
    int locks = 0;
    bool operator==(const PinLockoutState &) const = default;

    bool isLocked(qint64 nowMs) const { return lockedUntilMs > nowMs; }
    // Whole seconds left before the lock ends, the running one not counted: a fresh 30-s lock
    // reads 29, and the last second reads 0.
    int secondsRemaining(qint64 nowMs) const { return isLocked(nowMs) ? static_cast<int>((lockedUntilMs - nowMs - 1) / 1000) : 0; }
};

// The lock-out records by profile id. They are kept in the preferences, so a restart does not
// give a guesser three fresh attempts. UI thread only.
class PinLockoutNotifier : public Notifier<QHash<QString, PinLockoutState>>
{
public:
    static constexpr int kAttempts = 3;
    static inline const QString kPrefix = QStringLiteral("pin_lockout_v1::");

    // Without preferences the records last for the run only.
    explicit PinLockoutNotifier(PreferencesStore *prefs = nullptr, Clock *clock = nullptr);

    PinLockoutState stateFor(const QString &key) const;
    // True when this failure started a lock: 30 s the first time, then 60 s, 5 min, 15 min
    // and 1 h until a success.
    bool recordFailure(const QString &key);
    void recordSuccess(const QString &key);

    Clock &clock() const { return *m_clock; }

private:
    void store(const QString &key, std::optional<PinLockoutState> record);

    PreferencesStore *m_prefs;
    Clock *m_clock;
};
extern const NotifierProvider<PinLockoutNotifier> pinLockoutProvider;

// Set on every key event and pointer press; starts at the time of its first read.
extern const SettableProvider<QDateTime> lastInteractionAtProvider;
extern const SettableProvider<bool> moviesTabActiveProvider;
extern const SettableProvider<bool> seriesTabActiveProvider;
// Counters whose changes are the message; writers add one.
extern const SettableProvider<int> homeExitTopPulseProvider;
extern const SettableProvider<int> navDownToContentPulseProvider;
extern const SettableProvider<int> yieldedLineToOtherDevicePulseProvider;

// The active playlist's id; empty while unknown or when there is none.
QString activePlaylistIdOf(const AsyncValue<std::optional<Playlist>> &active);
// Id, type and server of the active playlist, what its repository and account depend on: a
// rename alone changes nothing. None while unknown or when there is none.
std::optional<QString> activePlaylistIdentityOf(const AsyncValue<std::optional<Playlist>> &active);

// The id of the current profile, for selective watches; empty while unknown.
QString currentProfileIdOf(const AsyncValue<std::optional<Profile>> &profile);

} // namespace zv
