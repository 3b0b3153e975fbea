/*
 * Works out whether the active playlist can be used, through providers built on one another. One
 * account probe feeds the account, refusal and expiry answers, while a separate reachability check
 * decides whether the service is asked for its view. playlistHealthProvider ranks these answers in
 * a fixed order, and playlistUnusableProvider narrows the result to a bool. The probe also stores
 * the expiry it saw, which the expiry test falls back on when it has no account. The lookup for
 * public lines stands apart and takes any playlist by id.
 */
#include "state/playlist_health.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "data/line_id.h"
#include "data/models/parse_helpers.h"
#include "state/active_content.h"
#include "state/state_spine.h"

namespace zv {

namespace {

// Both the probe, which stores the date, and the expiry test read it through here, so they agree
// on its meaning: seconds since the epoch, or none when the field can't be parsed.
std::optional<qint64> expiryOf(const XtreamAccount &account)
{
    return parseInt(account.userInfo().value(QStringLiteral("exp_date")));
}

} // namespace

const Provider<Clock *> healthClockProvider = Provider<Clock *>([](Ref &) { return &systemClock(); }).named("healthClockProvider");

const AsyncProvider<AccountProbe> activePlaylistProbeProvider =
    AsyncProvider<AccountProbe>([](Ref ref) -> QCoro::Task<AccountProbe> {
        // Only the selected identity is watched, and the playlist itself is read below without a
        // subscription. A change to the playlist that leaves its identity alone therefore starts
        // no new probe.
        const std::optional<QString> identity = ref.watch(activePlaylistProvider.select(&activePlaylistIdentityOf));
        const auto active = ref.read(activePlaylistProvider);
        // The value has two layers: it may not be loaded yet, and once loaded it may hold no
        // playlist. Both are tested before the double dereference below.
        if (!identity || !active.valueOrNull() || !*active.valueOrNull())
            co_return AccountProbe{};
        const Playlist playlist = **active.valueOrNull();
        PreferencesStore *prefs = ref.read(preferencesStoreProvider);
        auto probing = ref.read(playlistRepositoryProvider)->fetchAccountProbe(playlist);
        AccountProbe probe = co_await std::move(probing);
        if (probe.account) {
            const std::optional<qint64> expiry = expiryOf(*probe.account);
            // A missing, zero or negative date is not written, so the last positive one for this
            // playlist stays in place for rememberedExpiryProvider.
            if (expiry && *expiry > 0)
                prefs->setInt(kLastExpiryPrefKey + playlist.id, *expiry);
        }
        co_return probe;
    }).named("activePlaylistProbeProvider");

const AsyncProvider<std::optional<XtreamAccount>> activePlaylistAccountProvider =
    AsyncProvider<std::optional<XtreamAccount>>([](Ref ref) -> QCoro::Task<std::optional<XtreamAccount>> {
        // Waits on the probe's own future instead of asking the panel itself, so the account and
        // the refusal come from the same answer.
        auto pending = ref.watch(activePlaylistProbeProvider.future());
        const AccountProbe probe = co_await std::move(pending);
        co_return probe.account;
    }).named("activePlaylistAccountProvider");

const Provider<bool> providerRefusedProvider = Provider<bool>([](Ref &ref) {
                                                   const auto probe = ref.watch(activePlaylistProbeProvider);
                                                   // A probe that is still without a value, or that
                                                   // failed, is not a refusal. The test for a value has
                                                   // to come first, because the last operand
                                                   // dereferences the pointer.
                                                   return probe.hasValue() && !probe.hasError() && probe.valueOrNull()->rejected;
                                               }).named("providerRefusedProvider");

const AsyncProvider<std::optional<qint64>> rememberedExpiryProvider =
    AsyncProvider<std::optional<qint64>>([](Ref ref) -> QCoro::Task<std::optional<qint64>> {
        // Depends on the playlist id alone, so switching playlists reads the other key. With no id
        // there is no key to read.
        const QString id = ref.watch(activePlaylistProvider.select(&activePlaylistIdOf));
        if (id.isEmpty())
            co_return std::nullopt;
        co_return ref.read(preferencesStoreProvider)->getInt(kLastExpiryPrefKey + id);
    }).named("rememberedExpiryProvider");

const Provider<bool> playlistExpiredProvider = Provider<bool>([](Ref &ref) {
                                                   if (ref.watch(premiumLockedProvider))
                                                       return false;
                                                   std::optional<qint64> expiry;
                                                   const auto account = ref.watch(activePlaylistAccountProvider);
                                                   const auto remembered = ref.watch(rememberedExpiryProvider);
                                                   // The probed account wins over the stored date. The
                                                   // stored one serves while the probe has no value,
                                                   // after it failed, or when it brought no account. An
                                                   // account whose date is missing does not fall back:
                                                   // expiry stays empty and the playlist counts as not
                                                   // expired.
                                                   if (account.hasValue() && !account.hasError() && *account.valueOrNull())
                                                       expiry = expiryOf(**account.valueOrNull());
                                                   else if (remembered.hasValue() && !remembered.hasError())
                                                       expiry = *remembered.valueOrNull();
                                                   // Zero or less means no known end, not a date in the
                                                   // past; without this test such a playlist would show
                                                   // as expired.
                                                   if (!expiry || *expiry <= 0)
                                                       return false;
                                                   // The date is in seconds and the clock in
                                                   // milliseconds: 1700000000 becomes 1700000000000.
                                                   // The comparison is strict, so the exact moment of
                                                   // expiry is still valid.
                                                   return *expiry * 1000 < ref.watch(healthClockProvider)->nowMs();
                                               }).named("playlistExpiredProvider");

const AsyncProvider<bool> providerReachableProvider =
    AsyncProvider<bool>([](Ref ref) -> QCoro::Task<bool> {
        const auto active = ref.watch(activePlaylistProvider);
        // With nothing to check the answer is true, so that a missing playlist is not reported as
        // an unreachable provider.
        if (!active.valueOrNull() || !*active.valueOrNull())
            co_return true;
        const Playlist playlist = **active.valueOrNull();
        auto checking = ref.read(playlistRepositoryProvider)->providerReachable(playlist);
        co_return co_await std::move(checking);
    }).named("providerReachableProvider");

const AsyncProvider<ServerPlaylistStatus> serverPlaylistStatusProvider =
    AsyncProvider<ServerPlaylistStatus>([](Ref ref) -> QCoro::Task<ServerPlaylistStatus> {
        const auto reachable = ref.watch(providerReachableProvider);
        // Down means a settled false. While the check is loading or after it failed, the provider
        // gets the benefit of the doubt and the service is not asked. playlistHealthProvider uses
        // the same test, and the two need to stay alike.
        const bool down = reachable.hasValue() && !reachable.isLoading() && !reachable.hasError() && !*reachable.valueOrNull();
        if (!down)
            co_return ServerPlaylistStatus{};
        const std::shared_ptr<ZelvonetRepository> service = ref.read(zelvonetRepositoryProvider);
        auto asking = service->playlistStatus(false);
        co_return co_await std::move(asking);
    }).named("serverPlaylistStatusProvider");

// The order of the tests is the precedence. A locked premium state hides every other finding, and
// a playlist both expired and refused reports expired. Reachability is looked at only after those,
// and the service's answer can only turn unreachable into expired.
const Provider<PlaylistHealth> playlistHealthProvider = Provider<PlaylistHealth>([](Ref &ref) {
                                                            if (ref.watch(premiumLockedProvider))
                                                                return PlaylistHealth::ok;
                                                            if (ref.watch(playlistExpiredProvider))
                                                                return PlaylistHealth::expired;
                                                            if (ref.watch(providerRefusedProvider))
                                                                return PlaylistHealth::refused;
                                                            const auto reachable = ref.watch(providerReachableProvider);
                                                            const bool down = reachable.hasValue() && !reachable.isLoading()
                                                                              && !reachable.hasError() && !*reachable.valueOrNull();
                                                            if (!down)
                                                                return PlaylistHealth::ok;
                                                            const auto status = ref.watch(serverPlaylistStatusProvider);
                                                            if (status.hasValue() && status.valueOrNull()->status == QLatin1String("expired"))
                                                                return PlaylistHealth::expired;
                                                            return PlaylistHealth::unreachable;
                                                        }).named("playlistHealthProvider");

const Provider<bool> playlistUnusableProvider = Provider<bool>([](Ref &ref) {
                                                    const PlaylistHealth health = ref.watch(playlistHealthProvider);
                                                    // An unreachable provider is left out: it has a
                                                    // health value of its own but does not make the
                                                    // playlist unusable.
                                                    return health == PlaylistHealth::expired || health == PlaylistHealth::refused;
                                                }).named("playlistUnusableProvider");

const Family<QString, AsyncProvider<bool>> playlistIsPublicProvider =
    Family<QString, AsyncProvider<bool>>([](Ref ref, QString id) -> QCoro::Task<bool> {
        try {
            const auto repo = ref.watch(playlistRepositoryProvider);
            auto finding = repo->byId(id);
            const std::optional<Playlist> playlist = co_await std::move(finding);
            if (!playlist)
                co_return false;
            auto resolving = repo->resolveXtreamConfig(*playlist);
            const std::optional<XtreamConfig> config = co_await std::move(resolving);
            std::optional<LineId> line;
            // A resolved Xtream config identifies the line by base and user name. Otherwise the
            // address alone does: the stored M3U URL, or the playlist's server address when that
            // is blank.
            if (config) {
                line = lineIdFor(config->base, config->username);
            } else {
                auto reading = repo->getCreds(id);
                const std::optional<XtreamCreds> creds = co_await std::move(reading);
                QString host = creds && creds->m3uUrl ? creds->m3uUrl->trimmed() : QString();
                if (host.isEmpty())
                    host = playlist->serverUrl.value_or(QString());
                line = lineIdFor(host);
            }
            // No line id, like an unknown playlist or an exception, gives false, so a playlist is
            // called public only on a positive match.
            co_return line && line->scope == LineId::urlScope;
        } catch (...) {
            co_return false;
        }
    }).named("playlistIsPublicProvider");

} // namespace zv
