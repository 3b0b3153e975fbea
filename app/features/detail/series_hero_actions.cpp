/*
 * Turns a series, its playlist and a resume point into the bar's actions, labels and flags, and
 * runs the action a press names. Inputs and container may arrive in either order: each is stored,
 * and rebuild is bound once both are there. rebuild reads the watched holders, derives the state
 * the getters return and emits changed. Presses start detached coroutines that read the same
 * members, so the work after a wait first checks that the page or the container is still there. A
 * finished play invalidates the episode progress.
 */
#include "features/detail/series_hero_actions.h"

#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/detail/detail_layout.h"
#include "features/detail/episode_card.h"
#include "features/detail/trailer.h"
#include "features/friends/friends_routes.h"
#include "features/player/player_routes.h"
#include "features/shell/shell_routes.h"
#include "state/catalog/other_versions.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/content_actions/item_actions.h"
#include "state/content_actions/playable_builders.h"
#include "state/parental/adult_filter.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcSeriesHero, "zv.detail.series.hero")

namespace zv {

namespace {

using namespace std::chrono_literals;

constexpr auto kHeroNoticeTime = 2s;

// An id of blanks counts as no playlist. setInputs stores such an id as none, so the code below
// only has to test whether m_playlistId is set.
bool knownPlaylist(const std::optional<QString> &id)
{
    return id && !id->trimmed().isEmpty();
}

} // namespace

std::optional<EpisodeQueue> seriesEpisodeQueue(const Series &series, const QString &episodeId)
{
    const QList<Episode> all = flatEpisodes(series);
    // The index counts through the whole flat list, not within a season. If an id occurs twice,
    // the first place wins.
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].id() == episodeId)
            return EpisodeQueue{series, all, i};
    }
    return std::nullopt;
}

QString seriesPlayLabel(const std::optional<NextEpisode> &next)
{
    if (!next)
        return seriesPageText("play");
    // A missing position counts as 0, so 0 gives Play and 1 gives Resume. rebuild uses the same 1
    // s limit to show Play from start, and play uses it to apply a resume point; change them
    // together.
    const bool resumes = next->resumeSeconds.value_or(0) >= 1;
    return seriesPageText(resumes ? "resume" : "play") + QLatin1Char(' ') + episodeCode(next->episode);
}

SeriesHeroActions::SeriesHeroActions(QObject *parent) : QObject(parent) {}

void SeriesHeroActions::attach(ProviderContainer &container)
{
    // The old ref goes before the container pointer changes, so no binding made through it remains
    // beside the new one. The new ref is bound only with a series present, because rebuild
    // dereferences m_series unchecked.
    m_ref.reset();
    m_container = &container;
    m_ref = std::make_unique<ViewRef>(container);
    if (m_series)
        m_ref->bind([this] { rebuild(); });
}

// Defined here because the header only forward-declares ViewRef, and destroying the unique_ptr
// needs the complete type.
SeriesHeroActions::~SeriesHeroActions() = default;

void SeriesHeroActions::setInputs(Series series, std::optional<QString> playlistId, std::optional<QString> resumeEpisodeId,
                                  std::optional<qint64> resumeSeconds)
{
    const bool same = m_series && *m_series == series && m_playlistId == playlistId && m_resumeEpisodeId == resumeEpisodeId
                      && m_resumeSeconds == resumeSeconds;
    // Inputs that match the stored ones cause no new binding and no changed signal.
    if (same)
        return;
    m_series = std::move(series);
    m_playlistId = knownPlaylist(playlistId) ? playlistId : std::nullopt;
    m_resumeEpisodeId = std::move(resumeEpisodeId);
    m_resumeSeconds = resumeSeconds;
    // Without a live container the inputs just stay stored; a later attach binds them.
    if (!m_ref || !m_container || m_container->isDisposed())
        return;
    m_ref->bind([this] { rebuild(); });
}

QString SeriesHeroActions::footerText() const
{
    return m_series && !m_hasEpisodes ? seriesPageText("no_episodes_from_provider") : QString();
}

void SeriesHeroActions::rebuild()
{
    const Series &series = *m_series;
    m_hasEpisodes = !flatEpisodes(series).isEmpty();

    // An explicit resume point stays in force for the life of the page.
    m_next = resumeOverride(series, m_resumeEpisodeId, m_resumeSeconds);
    // The next-to-watch holder is watched only when no resume point applies. Its value is itself
    // optional: a settled answer of none leaves m_next empty, and the label is then a plain Play.
    if (!m_next) {
        const auto next = m_ref->watch(nextToWatchProvider(NextToWatchKey{series.seriesId(), series.playlistId()}));
        // The previous answer stays while a new one is computed, so the label does not flicker
        // back to a plain Play after every return from the player.
        if (next.hasValue() && !next.hasError())
            m_next = *next.valueOrNull();
    }
    m_playLabel = seriesPlayLabel(m_next);

    bool favourite = false;
    bool listed = false;
    QList<TitleVersion> versions;
    // Without a playlist none of these holders is watched: both flags stay false and the version
    // count is 0.
    if (m_playlistId) {
        favourite = m_ref->watch(isFavouriteProvider(FavouriteRef{QStringLiteral("series"), series.seriesId(), *m_playlistId})).valueOr(false);
        listed = m_ref->watch(isFavouriteProvider(FavouriteRef{QStringLiteral("watchlist_series"), series.seriesId(), *m_playlistId})).valueOr(false);
        const auto found = m_ref->watch(otherVersionsProvider(OtherVersionsKey{series.seriesId(), *m_playlistId, true, series.name(), series.year()}));
        // Stricter than the next episode above: a list still loading is not used, so the count is
        // 0 until the answer has settled.
        if (found.hasValue() && !found.isLoading() && !found.hasError())
            versions = *found.valueOrNull();
    }
    m_versionCount = int(versions.size());
    m_trailerShown = trailerAvailable(series.youtubeTrailer());

    // The first focus needs an action that is present and enabled. Play is disabled without
    // episodes, Favourite is in the bar only with a playlist, and Share is there in every case.
    m_firstActionId = detailActionName(m_hasEpisodes ? DetailActionId::play : m_playlistId ? DetailActionId::favourite : DetailActionId::share);

    QVariantList actions;
    QVariantMap play = detailActionMap(DetailActionId::play, QStringLiteral("play_arrow"), m_playLabel, 0, m_hasEpisodes);
    play[QStringLiteral("primary")] = true;
    actions.append(play);
    if (m_playlistId) {
        QVariantMap fav = detailActionMap(DetailActionId::favourite, favourite ? QStringLiteral("favorite") : QStringLiteral("favorite_border"),
                                          seriesPageText("favourite"), 1, true);
        fav[QStringLiteral("active")] = favourite;
        actions.append(fav);
        QVariantMap list = detailActionMap(DetailActionId::myList, listed ? QStringLiteral("check") : QStringLiteral("add"), seriesPageText("my_list"), 2, true);
        list[QStringLiteral("active")] = listed;
        actions.append(list);
        // Left out while no group sheet is installed.
        if (contentActionHooks().openVodAddToGroupSheet) {
            QVariantMap group = detailActionMap(DetailActionId::group, QStringLiteral("star_outline"), seriesPageText("add_to_group"), 3, true);
            group[QStringLiteral("restoresFocus")] = true;
            actions.append(group);
        }
    }
    QVariantMap shareAction = detailActionMap(DetailActionId::share, QStringLiteral("ios_share"), seriesPageText("share"), 4, true);
    shareAction[QStringLiteral("restoresFocus")] = true;
    shareAction[QStringLiteral("semanticLabel")] = seriesPageText("share_to_friend");
    actions.append(shareAction);
    for (QVariant &action : actions) {
        // toMap returns a copy, so the changed map has to be assigned back into the list.
        QVariantMap map = action.toMap();
        if (map.value(QStringLiteral("id")).toString() == m_firstActionId) {
            map[QStringLiteral("autofocus")] = true;
            action = map;
        }
    }
    m_actions = actions;

    const bool wasShown = m_playFromStartShown;
    // For example, a next episode with 90 s saved shows the button; once the next episode has no
    // position, it goes. If it held the focus at that moment, the focus is sent to the first
    // action rather than lost with the button.
    m_playFromStartShown = m_hasEpisodes && m_next && m_next->resumeSeconds.value_or(0) >= 1;
    if (wasShown && !m_playFromStartShown && m_playFromStartFocused) {
        m_playFromStartFocused = false;
        Q_EMIT focusActionRequested(m_firstActionId);
    }
    Q_EMIT changed();
}

// Returns at once, as the work runs in detached tasks. An unknown id does nothing, and play is
// checked again here because its entry stays in the bar, disabled, when there are no episodes.
void SeriesHeroActions::activate(const QString &id)
{
    if (!m_series)
        return;
    if (id == detailActionName(DetailActionId::play)) {
        if (m_hasEpisodes)
            detail::detachTask(play(false), "series play");
    } else if (id == detailActionName(DetailActionId::favourite)) {
        detail::detachTask(toggle(QStringLiteral("series")), "series favourite");
    } else if (id == detailActionName(DetailActionId::myList)) {
        detail::detachTask(toggle(QStringLiteral("watchlist_series")), "series my list");
    } else if (id == detailActionName(DetailActionId::group)) {
        detail::detachTask(addToGroup(), "series add to group");
    } else if (id == detailActionName(DetailActionId::share)) {
        detail::detachTask(share(), "series share");
    }
}

void SeriesHeroActions::playFromStart()
{
    if (m_series && m_playFromStartShown)
        detail::detachTask(play(true), "series play from start");
}

void SeriesHeroActions::openTrailer()
{
    if (m_series && m_trailerShown)
        detail::detachTask(showSeriesTrailer(), "series trailer");
}

QCoro::Task<void> SeriesHeroActions::showSeriesTrailer()
{
    // Taken before the wait: this may be destroyed while the trailer shows, and the signal may
    // only be emitted if it was not.
    const LifeCheck alive = m_life.check();
    auto showing = showTrailer(this, m_series->youtubeTrailer());
    co_await std::move(showing);
    if (alive)
        Q_EMIT focusActionRequested(detailActionName(DetailActionId::trailer));
}

void SeriesHeroActions::notice(const QString &text)
{
    if (m_container && !m_container->isDisposed())
        m_container->read(playerSnackProvider)(this, text, kHeroNoticeTime);
}

QCoro::Task<void> SeriesHeroActions::play(bool fromStart)
{
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> container = m_container;
    if (!m_series || !container || container->isDisposed())
        co_return;
    // A copy, since setInputs may replace m_series during the waits below. The resume point is
    // likewise worked out now, from the inputs as they were at the press.
    const Series series = *m_series;
    const std::optional<NextEpisode> override = resumeOverride(series, m_resumeEpisodeId, m_resumeSeconds);

    std::optional<NextEpisode> chosen = m_next;
    if (!chosen)
        chosen = override;
    if (!chosen) {
        // Still being worked out: wait for it, then play.
        try {
            auto waiting = container->read(nextToWatchProvider(NextToWatchKey{series.seriesId(), series.playlistId()}).future());
            chosen = co_await std::move(waiting);
        } catch (const std::exception &error) {
            // A failed lookup is not the end: chosen stays empty and the first episode of the
            // series is taken below. Only a series without episodes leads to the notice.
            qCInfo(lcSeriesHero) << "no next episode:" << error.what();
        }
        if (!alive || !container || container->isDisposed())
            co_return;
    }
    std::optional<Episode> target;
    if (chosen)
        target = chosen->episode;
    else if (const QList<Episode> all = flatEpisodes(series); !all.isEmpty())
        target = all.first();
    if (!target) {
        notice(seriesPageText("unable_to_play"));
        co_return;
    }

    auto building = buildEpisodePlayable(*container, *target, series);
    std::optional<Playable> playable = co_await std::move(building);
    if (!alive || !container || container->isDisposed())
        co_return;
    if (!playable) {
        notice(seriesPageText("unable_to_play"));
        co_return;
    }
    // Play from start overrides any position. Otherwise the page's resume point applies only to
    // its own episode: one at 90 s starts there, while one at 0 s, or one for another episode,
    // leaves the start that buildEpisodePlayable set.
    if (fromStart)
        playable->startAt = std::chrono::microseconds(0);
    else if (override && override->episode.id() == target->id() && override->resumeSeconds.value_or(0) >= 1)
        playable->startAt = std::chrono::seconds(*override->resumeSeconds);

    OpenPlayerOptions options;
    options.episodes = seriesEpisodeQueue(series, target->id());
    auto opening = openPlayer(this, *container, *playable, std::move(options));
    // From here on only locals are used, as this may be gone when the player closes. The QPointer
    // turns null if the container is destroyed, hence the test on it.
    co_await std::move(opening);
    // What was watched changes the label, the bars and the home row, whether or not this page
    // is still there.
    if (container && !container->isDisposed())
        invalidateEpisodeProgress(*container, series.seriesId(), series.playlistId());
}

// contentType is taken by value so that it lives in the coroutine's frame. It must be the same
// string that rebuild watches, "series" or "watchlist_series", for the button to follow the
// change. Nothing of this is touched after the wait, so no life check is needed.
QCoro::Task<void> SeriesHeroActions::toggle(QString contentType)
{
    const QPointer<ProviderContainer> container = m_container;
    if (!m_series || !m_playlistId || !container || container->isDisposed())
        co_return;
    const Series &series = *m_series;
    FavouriteToggle item;
    item.categoryId = series.categoryId().value_or(QString());
    item.contentId = series.seriesId();
    item.contentType = contentType;
    item.imageUrl = series.cover().value_or(QString());
    item.playlistId = *m_playlistId;
    item.title = series.name();
    item.isAdult = isAdultItemTitle(series.name());
    item.year = series.year();
    auto toggling = toggleFavourite(*container, item);
    co_await std::move(toggling);
}

QCoro::Task<void> SeriesHeroActions::addToGroup()
{
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> container = m_container;
    // The hook is copied, so the sheet tested here is the one opened after the wait below.
    const auto open = contentActionHooks().openVodAddToGroupSheet;
    if (!open || !m_series || !m_playlistId || !container || container->isDisposed())
        co_return;
    const Series &series = *m_series;
    VodGroupItem item;
    item.kind = VodKind::series;
    item.itemId = series.seriesId();
    item.playlistId = *m_playlistId;
    item.name = series.name();
    item.imageUrl = series.cover().value_or(QString());
    item.year = series.year();
    item.categoryId = series.categoryId();
    auto asking = isAdultCategoryForWrite(*container, series.categoryId());
    const bool adultCategory = co_await std::move(asking);
    // Must come before the next line: series refers into m_series, which dies with this.
    if (!alive || !container || container->isDisposed())
        co_return;
    // Either sign is enough: an adult category marks the item even when its title does not, and
    // the reverse.
    item.isAdult = adultCategory || isAdultItemTitle(series.name());
    auto opening = open(this, item);
    co_await std::move(opening);
    if (alive)
        Q_EMIT focusActionRequested(detailActionName(DetailActionId::group));
}

QCoro::Task<void> SeriesHeroActions::share()
{
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> container = m_container;
    if (!m_series || !container || container->isDisposed())
        co_return;
    // The shareable is built from m_series before the wait; afterwards only the focus goes back to
    // the Share button, if this still exists.
    auto opening = showShareToFriendSheet(this, *container, shareableFromSeries(*m_series));
    co_await std::move(opening);
    if (alive)
        Q_EMIT focusActionRequested(detailActionName(DetailActionId::share));
}

} // namespace zv
