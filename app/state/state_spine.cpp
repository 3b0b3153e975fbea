/*
 * Wires the shared objects of the application into holders that build on one another through
 * ref.watch. The options lead to the database, the database to the repositories, and the
 * repositories' streams to the lists of playlists and profiles, from which the active playlist and
 * the current profile are derived. The small id functions reduce those derived values to text, so
 * that a dependent holder can follow the id alone. The PIN lock-out notifier reads its records
 * from the preferences when it is built and afterwards hands each change to both the preferences
 * and its state.
 */
#include "state/state_spine.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/ref.h"
#include "core/secure/app_secure_storage.h"
#include "core/secure/secure_store.h"
#include "core/shell/desktop_exit.h"
#include "data/device/device_repository.h"
#include "data/pending_deletions.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/current_profile_resolver.h"
#include "data/repositories/favourites_repository.h"
#include "data/repositories/history_repository.h"
#include "data/repositories/profile_repository.h"
#include "data/repositories/settings_repository.h"
#include "data/sources/epg_ingest.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/playlist_style.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace zv {

namespace {

// Passes the values and errors of a repository stream on to a holder's sink. The dispose callback
// shares ownership of the subscription, so it outlives this function and is reset when the holder
// is disposed.
template<typename T>
void forward(Ref &ref, StreamSink<T> sink, const QueryStream<T> &stream)
{
    auto subscription = std::make_shared<Subscription>(stream.subscribe([sink](const T &value) { sink.add(value); },
                                                                        [sink](std::exception_ptr error) { sink.addError(error); }));
    ref.onDispose([subscription] { subscription->reset(); });
}

} // namespace

const Provider<AppDatabaseOptions> appDatabaseOptionsProvider =
    Provider<AppDatabaseOptions>([](Ref &) { return AppDatabaseOptions{}; }).named("appDatabaseOptionsProvider");

const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider =
    Provider<std::shared_ptr<AppDatabase>>([](Ref &ref) {
        auto db = std::make_shared<AppDatabase>(ref.watch(appDatabaseOptionsProvider));
        auto removeStep = DesktopExit::setDatabase(db->quitStep());
        // The callback's copy of db keeps the database alive until disposal. The quit step is
        // withdrawn first, and the close is then started as a detached task because this callback
        // is no coroutine and cannot await it.
        ref.onDispose([db, removeStep] {
            if (removeStep)
                removeStep();
            // Joins a close the quit sequence already started.
            detail::detachTask(db->closeOnce(), "database close");
        });
        return db;
    }).named("appDatabaseProvider");

const Provider<SecureStore *> secureStorageProvider =
    Provider<SecureStore *>([](Ref &) { return &appSecureStorage(); }).named("secureStorageProvider");

const Provider<PlaylistRepositoryOptions> playlistRepositoryOptionsProvider =
    Provider<PlaylistRepositoryOptions>([](Ref &) { return PlaylistRepositoryOptions{}; }).named("playlistRepositoryOptionsProvider");

const Provider<std::shared_ptr<PlaylistRepository>> playlistRepositoryProvider =
    Provider<std::shared_ptr<PlaylistRepository>>([](Ref &ref) {
        // A copy, so the clean-ups appended below do not pile up in the options holder when this
        // one is rebuilt. The secure store set in those options is overwritten.
        PlaylistRepositoryOptions options = ref.watch(playlistRepositoryOptionsProvider);
        options.secureStore = ref.watch(secureStorageProvider);
        for (auto &cleanup : playlistDeleteCleanups())
            options.deleteCleanups.push_back(std::move(cleanup));
        return std::make_shared<PlaylistRepository>(*ref.watch(appDatabaseProvider), options);
    }).named("playlistRepositoryProvider");

// Each step gets the id of the deleted playlist and the preferences. Anything else stored per
// playlist in the preferences needs its own entry here to go with it.
std::vector<PlaylistRepositoryOptions::DeleteCleanup> playlistDeleteCleanups()
{
    return {
        [](QString id, PreferencesStore &prefs) { return clearHiddenSetsForPlaylist(std::move(id), prefs); },
        [](QString id, PreferencesStore &prefs) { return forgetPlaylistColour(std::move(id), prefs); },
    };
}

const AsyncProvider<QList<Playlist>> playlistsProvider =
    StreamProvider<QList<Playlist>>([](Ref &ref, StreamSink<QList<Playlist>> sink) {
        forward(ref, sink, ref.watch(playlistRepositoryProvider)->watch());
    }).named("playlistsProvider");

const Provider<AsyncValue<std::optional<Playlist>>> activePlaylistProvider =
    Provider<AsyncValue<std::optional<Playlist>>>([](Ref &ref) {
        using Value = AsyncValue<std::optional<Playlist>>;
        const AsyncValue<QList<Playlist>> list = ref.watch(playlistsProvider);
        // Tested before hasValue, so a list that carries both an error and a value counts as
        // failed.
        if (list.hasError())
            return Value::failure(list.error(), list.stack());
        if (!list.hasValue())
            return Value::loading();
        const QList<Playlist> &playlists = *list.valueOrNull();
        if (playlists.isEmpty())
            return Value::data(std::nullopt);
        // Nothing here relies on a single flagged row: with A unflagged and B and C flagged, B is
        // chosen; with none flagged, A is.
        for (const Playlist &p : playlists)
            if (p.isActive)
                return Value::data(p);
        return Value::data(playlists.first());
    }).named("activePlaylistProvider");

// False also stands for a list that is loading or has failed, not just for one with fewer than two
// playlists.
const Provider<bool> multiPlaylistActiveProvider = Provider<bool>([](Ref &ref) {
                                                       const auto list = ref.watch(playlistsProvider);
                                                       return list.hasValue() && !list.hasError() && list.valueOrNull()->size() > 1;
                                                   }).named("multiPlaylistActiveProvider");

const Provider<bool> premiumLockedProvider = Provider<bool>([](Ref &ref) {
                                                 const auto list = ref.watch(playlistsProvider);
                                                 return list.hasError() || !list.hasValue() || list.valueOrNull()->isEmpty();
                                             }).named("premiumLockedProvider");

const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider =
    Provider<std::shared_ptr<SettingsRepository>>([](Ref &ref) {
        const auto db = ref.watch(appDatabaseProvider);
        // The repository borrows the database; the holder keeps both alive together.
        return std::shared_ptr<SettingsRepository>(new SettingsRepository(*db), [db](SettingsRepository *r) { delete r; });
    }).named("settingsRepositoryProvider");

const AsyncProvider<std::optional<AppSetting>> settingsProvider =
    StreamProvider<std::optional<AppSetting>>([](Ref &ref, StreamSink<std::optional<AppSetting>> sink) {
        forward(ref, sink, ref.watch(settingsRepositoryProvider)->watch());
    }).named("settingsProvider");

// The deleter's copy of db keeps the borrowed database alive for as long as the repository, as
// with the settings above.
const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider =
    Provider<std::shared_ptr<ProfileRepository>>([](Ref &ref) {
        const auto db = ref.watch(appDatabaseProvider);
        return std::shared_ptr<ProfileRepository>(new ProfileRepository(*db), [db](ProfileRepository *r) { delete r; });
    }).named("profileRepositoryProvider");

const AsyncProvider<QList<Profile>> profilesProvider =
    StreamProvider<QList<Profile>>([](Ref &ref, StreamSink<QList<Profile>> sink) {
        forward(ref, sink, ref.watch(profileRepositoryProvider)->watch());
    }).named("profilesProvider");

const Provider<AsyncValue<std::optional<Profile>>> currentProfileProvider =
    Provider<AsyncValue<std::optional<Profile>>>([](Ref &ref) {
        using Value = AsyncValue<std::optional<Profile>>;
        const AsyncValue<QList<Profile>> profiles = ref.watch(profilesProvider);
        if (profiles.hasError())
            return Value::failure(profiles.error(), profiles.stack());
        if (!profiles.hasValue())
            return Value::loading();
        const QList<Profile> &list = *profiles.valueOrNull();
        // Without profiles the settings cannot matter, so the function returns before it watches
        // them.
        if (list.isEmpty())
            return Value::data(std::nullopt);
        const AsyncValue<std::optional<AppSetting>> settings = ref.watch(settingsProvider);
        std::optional<QString> wanted;
        // Two layers are checked: whether the settings have arrived at all, and whether a row
        // exists. Loading or failed settings do not hold the result back. With profiles default
        // and kid, the answer is default until a row naming kid arrives, and then kid.
        if (settings.hasValue() && *settings.valueOrNull())
            wanted = (*settings.valueOrNull())->currentProfileId;
        // An id that matches no profile, such as that of a deleted one, falls through to the
        // choices below.
        if (wanted)
            for (const Profile &p : list)
                if (p.id == *wanted)
                    return Value::data(p);
        for (const Profile &p : list)
            if (p.id == QLatin1String("default"))
                return Value::data(p);
        return Value::data(list.first());
    }).named("currentProfileProvider");

QString activePlaylistIdOf(const AsyncValue<std::optional<Playlist>> &active)
{
    // A null pointer means no value yet, and an empty optional means a known absence. Both give an
    // empty id.
    const auto *value = active.valueOrNull();
    return value && *value ? (*value)->id : QString();
}

std::optional<QString> activePlaylistIdentityOf(const AsyncValue<std::optional<Playlist>> &active)
{
    const auto *value = active.valueOrNull();
    if (!value || !*value)
        return std::nullopt;
    const Playlist &p = **value;
    // Id p1 of type t without a server gives "p1|t|": the last separator stays, so the three parts
    // keep their places.
    return p.id + QLatin1Char('|') + p.type + QLatin1Char('|') + p.serverUrl.value_or(QString());
}

QString currentProfileIdOf(const AsyncValue<std::optional<Profile>> &profile)
{
    const auto *value = profile.valueOrNull();
    return value && *value ? (*value)->id : QString();
}

const Provider<std::shared_ptr<HistoryRepository>> historyRepositoryProvider =
    Provider<std::shared_ptr<HistoryRepository>>([](Ref &ref) {
        // The result is dropped on purpose: watching the id is what brings a new repository with a
        // new resolver after a profile switch. Selecting the id alone keeps other profile changes,
        // such as a rename, from rebuilding it.
        ref.watch(currentProfileProvider.select(&currentProfileIdOf));
        const auto db = ref.watch(appDatabaseProvider);
        return std::shared_ptr<HistoryRepository>(new HistoryRepository(*db, cachingProfileResolver(*db)),
                                                  [db](HistoryRepository *r) { delete r; });
    }).named("historyRepositoryProvider");

const Provider<std::shared_ptr<FavouritesRepository>> favouritesRepositoryProvider =
    Provider<std::shared_ptr<FavouritesRepository>>([](Ref &ref) {
        ref.watch(currentProfileProvider.select(&currentProfileIdOf));
        const auto db = ref.watch(appDatabaseProvider);
        // The pending deletions come from a shared instance outside this holder, so a rebuild
        // after a profile switch hands the new repository the same one.
        return std::shared_ptr<FavouritesRepository>(
            new FavouritesRepository(*db, liveProfileResolver(*db), PendingDeletions::instance()),
            [db](FavouritesRepository *r) { delete r; });
    }).named("favouritesRepositoryProvider");

const Provider<std::shared_ptr<EpgIngest>> epgIngestProvider =
    Provider<std::shared_ptr<EpgIngest>>([](Ref &ref) {
        const auto db = ref.watch(appDatabaseProvider);
        const auto playlists = ref.watch(playlistRepositoryProvider);
        EpgIngestOptions options;
        // Guides that carried a panel's credentials are stored without them.
        std::weak_ptr<PlaylistRepository> weak = playlists;
        SecureStore *secure = ref.watch(secureStorageProvider);
        // Chooses the address to fetch in three steps: the link kept in the secure store, then the
        // playlist repository's answer, then the address in the row. The repository is captured
        // weakly, so a fetch does not depend on its still being there.
        options.fetchUrl = [weak, secure](EpgSource source) -> QCoro::Task<QString> {
            // A link added on the guide sources page keeps its credentials beside the row.
            if (secure) {
                std::optional<QString> whole;
                // A failed read leaves whole empty and the choice moves on to the repository, so a
                // secure store error does not fail the fetch here.
                try {
                    auto reading = secure->read(guideSourceSecretKey(source.id));
                    whole = co_await std::move(reading);
                } catch (...) {
                }
                // The stored link counts only if it equals the row's address once its credentials
                // are removed. A link left over from an earlier address of the same source is thus
                // ignored.
                if (whole && PlaylistRepository::withoutCredentials(*whole) == source.url)
                    co_return *whole;
            }
            // The strong pointer stays in the coroutine's frame, so the repository cannot be
            // destroyed while its answer is awaited.
            const auto repo = weak.lock();
            if (!repo)
                co_return source.url;
            auto resolving = repo->guideFetchUrl(source.playlistId, source.url);
            co_return co_await std::move(resolving);
        };
        return std::shared_ptr<EpgIngest>(new EpgIngest(*db, options), [db](EpgIngest *e) { delete e; });
    }).named("epgIngestProvider");

const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider =
    Provider<std::shared_ptr<DeviceRepository>>([](Ref &ref) { return std::make_shared<DeviceRepository>(*ref.watch(secureStorageProvider)); })
        .named("deviceRepositoryProvider");

// Ref is taken by value here, unlike in the synchronous holders: a coroutine keeps such a
// parameter in its own frame across the wait.
const AsyncProvider<QString> rawDeviceIdProvider = AsyncProvider<QString>([](Ref ref) -> QCoro::Task<QString> {
                                                       auto reading = ref.watch(deviceRepositoryProvider)->getOrCreateRawId();
                                                       co_return co_await std::move(reading);
                                                   }).named("rawDeviceIdProvider");

const Provider<Clock *> parentalClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("parentalClockProvider");

namespace {

// Indexed by the number of locks since the last success, so the order matters and the last entry
// serves all later locks.
constexpr std::array<qint64, 5> kLockSeconds{30, 60, 300, 900, 3600};

// A first lock started at 1000000 is written as
// {"failures":3,"lockedUntilMs":"1030000","locks":1}. The end time is a string, and lockoutFrom
// reads it as one: a bare number there would come back as 0.
QString lockoutText(const PinLockoutState &record)
{
    const QJsonObject object{{QStringLiteral("failures"), record.failures},
                             {QStringLiteral("lockedUntilMs"), QString::number(record.lockedUntilMs)},
                             {QStringLiteral("locks"), record.locks}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object, or is an empty one, gives no record. Missing fields and fields
// of the wrong type become 0, and negative numbers are raised to 0, which keeps locks usable as an
// index.
std::optional<PinLockoutState> lockoutFrom(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    if (object.isEmpty())
        return std::nullopt;
    PinLockoutState record;
    record.failures = std::max(0, object.value(QStringLiteral("failures")).toInt());
    record.lockedUntilMs = std::max<qint64>(0, object.value(QStringLiteral("lockedUntilMs")).toString().toLongLong());
    record.locks = std::max(0, object.value(QStringLiteral("locks")).toInt());
    return record;
}

QHash<QString, PinLockoutState> storedLockouts(PreferencesStore *prefs)
{
    QHash<QString, PinLockoutState> records;
    if (!prefs)
        return records;
    // Unreadable entries are skipped. The prefix is cut off by length, so "pin_lockout_v1::kid" is
    // filed under kid, the form in which stateFor looks it up.
    for (const QString &key : prefs->keys(PinLockoutNotifier::kPrefix))
        if (const auto record = lockoutFrom(prefs->getString(key).value_or(QString())))
            records.insert(key.mid(PinLockoutNotifier::kPrefix.size()), *record);
    return records;
}

} // namespace

// The base is built before the members, so the records are read through the parameter and not
// through m_prefs. A null clock becomes the system clock, so m_clock is never null and clock() can
// dereference it.
PinLockoutNotifier::PinLockoutNotifier(PreferencesStore *prefs, Clock *clock)
    : Notifier(storedLockouts(prefs)), m_prefs(prefs), m_clock(clock ? clock : &systemClock())
{
}

PinLockoutState PinLockoutNotifier::stateFor(const QString &key) const
{
    // An unknown key gives a default record with no failures and no lock, so callers need no
    // separate check.
    return state().value(key);
}

bool PinLockoutNotifier::recordFailure(const QString &key)
{
    const qint64 now = m_clock->nowMs();
    PinLockoutState record = stateFor(key);
    // A lock that has run out restores the full number of attempts but keeps the count of locks.
    // After a 30 s lock the next failure counts as 1, and the third one locks for 60 s. Without
    // the reset that first failure would be the fourth and lock at once.
    if (record.lockedUntilMs != 0 && !record.isLocked(now)) {
        record.failures = 0;
        record.lockedUntilMs = 0;
    }
    ++record.failures;
    const bool locks = record.failures >= kAttempts;
    if (locks) {
        // The step is taken before locks goes up: 0 earlier locks give 30 s, 1 gives 60 s, 4 give
        // an hour, and 7 are capped to index 4 and give an hour too.
        const auto step = static_cast<std::size_t>(std::min<int>(record.locks, kLockSeconds.size() - 1));
        record.lockedUntilMs = now + kLockSeconds[step] * 1000;
        ++record.locks;
    }
    // Failures that start no lock are stored as well, so one or two wrong entries still count
    // after a restart.
    store(key, record);
    return locks;
}

void PinLockoutNotifier::recordSuccess(const QString &key)
{
    // Removing the record also clears its count of locks, so the next lock is 30 s again. A key
    // without a record causes no write and no state change.
    if (state().contains(key))
        store(key, std::nullopt);
}

void PinLockoutNotifier::store(const QString &key, std::optional<PinLockoutState> record)
{
    // The change is made on a copy and published last, after the preferences have been handed the
    // same change. No record means the key is removed from both.
    QHash<QString, PinLockoutState> next = state();
    if (record)
        next.insert(key, *record);
    else
        next.remove(key);
    if (m_prefs) {
        if (record)
            m_prefs->setString(kPrefix + key, lockoutText(*record));
        else
            m_prefs->remove(kPrefix + key);
    }
    setState(std::move(next));
}

const NotifierProvider<PinLockoutNotifier> pinLockoutProvider =
    NotifierProvider<PinLockoutNotifier>([](Ref &ref) {
        // Both are watched, so a new store or clock builds a new notifier, which starts from the
        // records in the preferences.
        return std::make_unique<PinLockoutNotifier>(ref.watch(preferencesStoreProvider), ref.watch(parentalClockProvider));
    }).named("pinLockoutProvider");

// The start value comes from a function; a plain value like those below would be fixed while the
// globals are initialised.
const SettableProvider<QDateTime> lastInteractionAtProvider =
    SettableProvider<QDateTime>([](Ref &) { return QDateTime::currentDateTime(); }).named("lastInteractionAtProvider");
const SettableProvider<bool> moviesTabActiveProvider = SettableProvider<bool>(false).named("moviesTabActiveProvider");
const SettableProvider<bool> seriesTabActiveProvider = SettableProvider<bool>(false).named("seriesTabActiveProvider");
const SettableProvider<int> homeExitTopPulseProvider = SettableProvider<int>(0).named("homeExitTopPulseProvider");
const SettableProvider<int> navDownToContentPulseProvider = SettableProvider<int>(0).named("navDownToContentPulseProvider");
const SettableProvider<int> yieldedLineToOtherDevicePulseProvider =
    SettableProvider<int>(0).named("yieldedLineToOtherDevicePulseProvider");

} // namespace zv
