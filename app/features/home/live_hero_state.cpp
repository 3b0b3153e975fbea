/*
 * Holds the provider values and the helper rules behind the home hero's live slides. A channel is
 * reduced to a HeroEpgKey, and heroEpgProvider turns that key into now and next by finding a
 * repository, reading its guide and, when the result is too thin, priming the pooled guide and
 * reading once more. The banner helpers share a set of claimed keys that the caller owns, so the
 * order in which channels are claimed decides which duplicate wins. The remaining functions judge
 * hidden channels and format the time and guide lines.
 */
#include "features/home/live_hero_state.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "core/text/epg_filler.h"
#include "data/repositories/content_repository.h"
#include "features/home/home_routes.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_clock.h"
#include "state/maker_service.h"
#include "state/preference_switches.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QRegularExpression>

#include <chrono>

namespace zv {

namespace {

constexpr std::chrono::seconds kHeroGuideFreshness{900};

// The full guide, else the short one; a failure of both is no programmes.
QCoro::Task<QList<EpgProgramme>> readHeroGuide(std::shared_ptr<ContentRepository> repo, QString streamId)
{
    // An empty full guide and a failed one both fall through to the short guide. co_await is not
    // allowed inside a catch handler, so the second attempt has to start after this block rather
    // than in it.
    try {
        auto reading = repo->fullEpg(streamId, kHeroGuideFreshness);
        QList<EpgProgramme> full = co_await std::move(reading);
        if (!full.isEmpty())
            co_return full;
    } catch (...) {
    }
    try {
        auto reading = repo->shortEpg(streamId);
        QList<EpgProgramme> brief = co_await std::move(reading);
        co_return brief;
    } catch (...) {
    }
    co_return QList<EpgProgramme>{};
}

// Failure is returned as a null pointer instead of an exception; heroEpgProvider checks for it and
// answers with an empty guide. The repository is watched, not just read, so a guide is worked out
// again when its repository changes.
QCoro::Task<std::shared_ptr<ContentRepository>> heroGuideRepository(Ref ref, std::optional<QString> playlistId)
{
    try {
        // An empty playlist id counts as absent, so such a channel uses the active playlist's
        // repository.
        if (playlistId && !playlistId->isEmpty()) {
            auto pending = ref.watch(contentRepoForPlaylistProvider(*playlistId).future());
            std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
            co_return repo;
        }
        auto pending = ref.watch(contentRepoForActivePlaylistProvider.future());
        std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
        co_return repo;
    } catch (...) {
        co_return std::shared_ptr<ContentRepository>();
    }
}

// The order of the tests matters: epg.now is dereferenced only after it is known to be set.
bool heroGuideWantsPooledFill(const QList<EpgProgramme> &programmes, const ChannelEpg &epg)
{
    return programmes.isEmpty() || !epg.now || isEpgFillerTitle(epg.now->title());
}

QString liveBannerNameOf(const QString &name)
{
    return name.trimmed().toLower();
}

QString liveHeroClockText(qint64 epochSeconds)
{
    return formatClockTime(QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime().time());
}

} // namespace

const SettableProvider<std::optional<QString>> heroPreviewSlotProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("heroPreviewSlotProvider");

const SettableProvider<bool> liveHeroSuspendedProvider = SettableProvider<bool>(false).named("liveHeroSuspendedProvider");

const Family<QString, SettableProvider<int>> liveHeroPickProvider =
    Family<QString, SettableProvider<int>>([](Ref &, const QString &) { return 0; }).named("liveHeroPickProvider");

const SettableProvider<std::optional<LiveHeroPreview>> liveHeroPreviewProvider =
    SettableProvider<std::optional<LiveHeroPreview>>(std::optional<LiveHeroPreview>()).named("liveHeroPreviewProvider");

HeroEpgKey HeroEpgKey::of(const LiveChannel &channel)
{
    return HeroEpgKey{channel.epgChannelId(), channel.name(), channel.playlistId(), channel.streamId()};
}

// Each optional is hashed as its text plus whether it is set, because operator== tells an absent
// id from an empty one and value_or alone would make those two collide.
size_t qHash(const HeroEpgKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.epgId.value_or(QString()), key.epgId.has_value(), key.name,
                      key.playlistId.value_or(QString()), key.playlistId.has_value(), key.streamId);
}

const Family<HeroEpgKey, AsyncProvider<ChannelEpg>> heroEpgProvider =
    Family<HeroEpgKey, AsyncProvider<ChannelEpg>>([](Ref ref, HeroEpgKey key) -> QCoro::Task<ChannelEpg> {
        ref.watch(liveClockProvider);
        auto finding = heroGuideRepository(ref, key.playlistId);
        const std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
        if (!repo)
            co_return ChannelEpg{};

        auto reading = readHeroGuide(repo, key.streamId);
        QList<EpgProgramme> programmes = co_await std::move(reading);
        // The guide's reads outlive a disposed container (the repository is shared), and its
        // clock with it.
        if (!ref.isCurrent())
            co_return ChannelEpg{};
        // "Now" is taken after the guide has arrived, so a slow read can't select a programme by
        // the time at which the request began.
        ChannelEpg epg = ChannelEpg::fromProgrammes(programmes, ref.read(liveClockProvider)->nowMs());
        if (!heroGuideWantsPooledFill(programmes, epg))
            co_return epg;

        // A failure anywhere here keeps what was read before.
        try {
            auto linking = ref.read(linkInfoProvider.future());
            const LinkInfo link = co_await std::move(linking);
            const PooledEpgFetch fetch = ref.read(pooledEpgFetchProvider);
            auto priming = repo->primePooledEpg(fetch, link.deviceId, link.deviceKey,
                                                {PooledChannelRequest{key.epgId, key.name, key.streamId}});
            // The outcome of priming isn't inspected; the second reading of the guide decides
            // whether anything was gained.
            co_await std::move(priming);
            auto again = readHeroGuide(repo, key.streamId);
            QList<EpgProgramme> filled = co_await std::move(again);
            if (!ref.isCurrent())
                co_return epg;
            // An empty second reading leaves the first result in place, so a fill can't turn a
            // known guide into none.
            if (!filled.isEmpty())
                epg = ChannelEpg::fromProgrammes(filled, ref.read(liveClockProvider)->nowMs());
        } catch (...) {
        }
        co_return epg;
    })
        .autoDispose()
        .named("heroEpgProvider");

QString liveHeroPreviewKey(const QString &slot, const LiveChannel &channel)
{
    return QStringLiteral("liveHero:") + slot + u':' + channel.playlistId().value_or(QString()) + u':' + channel.streamId();
}

// For playlist "p1", stream "42" and name " News  HD " the keys are "p1|42", "42|news  hd" and
// "name#news hd". Only the last one folds inner white space.
QStringList liveBannerKeys(const LiveChannel &channel)
{
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QString name = liveBannerNameOf(channel.name());
    QStringList keys{channel.playlistId().value_or(QString()) + u'|' + channel.streamId(), channel.streamId() + u'|' + name};
    QString collapsed = name;
    collapsed.replace(kSpaces, QStringLiteral(" "));
    if (!collapsed.isEmpty())
        keys.append(QStringLiteral("name#") + collapsed);
    return keys;
}

bool claimLiveBanner(QSet<QString> &claimed, const LiveChannel &channel)
{
    // The loop doesn't stop at the first match: a refused channel still claims its other keys. If
    // B is refused for sharing A's name, a later C that shares only B's playlist and stream id is
    // refused as well.
    bool fresh = true;
    for (const QString &key : liveBannerKeys(channel)) {
        if (claimed.contains(key))
            fresh = false;
        claimed.insert(key);
    }
    return fresh;
}

bool liveHiddenOnOwnLineOrActive(const LiveChannel &channel, const QString &activePlaylistId,
                                 const HiddenByPlaylist &hiddenCategories, const HiddenByPlaylist &hiddenChannels)
{
    const QString own = channel.playlistId().value_or(QString());
    // The same stream id may occur on several playlists, so both lookups are made under one
    // playlist: the channel's own, or the active one when it has none. A channel without a
    // category can be hidden only by its stream id.
    const QString line = own.isEmpty() ? activePlaylistId : own;
    if (hiddenChannels.hides(line, channel.streamId()))
        return true;
    const std::optional<QString> &category = channel.categoryId();
    return category && hiddenCategories.hides(line, *category);
}

void nextLiveHeroChannel(ProviderContainer &container, const QString &slot, int candidates)
{
    if (candidates <= 1)
        return;
    container.set(liveHeroPickProvider(slot), container.read(liveHeroPickProvider(slot)) + 1);
}

// 7500 seconds are 125 whole minutes, giving "2h 5m left"; 3600 gives "1h 0m left" and 59 gives
// "0m left".
QString liveHeroTimeLeft(qint64 secondsLeft)
{
    const qint64 minutes = secondsLeft / 60;
    if (secondsLeft < 3600)
        return QString::number(minutes) + QStringLiteral("m left");
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QStringLiteral("m left");
}

QStringList liveHeroGuideLines(const ChannelEpg &epg, qint64 nowMs, const std::optional<QString> &realNextTitle,
                               const QString &upNext)
{
    QStringList lines;
    if (epg.now) {
        QString times = liveHeroClockText(epg.now->start()) + QStringLiteral(" – ") + liveHeroClockText(epg.now->stop());
        // A missing or used-up remainder drops only the time left; the start and stop times are
        // still shown.
        const qint64 left = epg.secondsLeft(nowMs).value_or(0);
        if (left > 0)
            times += QStringLiteral("  •  ") + liveHeroTimeLeft(left);
        lines.append(times);
    }
    if (realNextTitle && !realNextTitle->isEmpty())
        lines.append(upNext + QStringLiteral(": ") + *realNextTitle);
    return lines;
}

} // namespace zv
