/*
 * Keeps the list of slides that QML shows in step with the providers. Every rebuild runs inside
 * the ViewRef's bind, gathers the watched values into one set of inputs, has buildHeroSlides turn
 * them into plans and lets show() match those plans to items. Live slides come from LiveHeroSlides
 * and are only placed here; changes in them lead back to a rebuild when they affect the result. A
 * detached sleep brings the rebuild that is due when the rotation period ends. Before a container
 * is attached, the hub slide stands alone.
 */
#include "features/home/hero_section_controller.h"

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/detail/detail_routes.h"
#include "features/home/hero_movies.h"
#include "features/home/home_actions.h"
#include "features/home/home_frame.h"
#include "features/home/live_hero_slides.h"
#include "features/shell/shell_routes.h"
#include "state/catalog/catalogue_state.h"
#include "state/catalog/episode_progress.h"
#include "state/home/continue_watching.h"
#include "state/home/home_feeds.h"
#include "state/playlist_health.h"
#include "state/poster_fallback_state.h"
#include "state/recommendations_placeholder.h"
#include "state/state_spine.h"
#include "widgets/hero_item.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>

namespace zv {

Q_LOGGING_CATEGORY(lcHomeHero, "zv.home.hero")

namespace {

constexpr int kFreeHubTab = 5;

QString heroText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

HeroTexts heroTexts()
{
    return HeroTexts{heroText("jump_back_in"), heroText("new_badge"), heroText("movie"), heroText("series"),
                     heroText("resume"), heroText("watch"), heroText("cinema_hero_badge")};
}

// Rebuilds the hero once the 48-hour period that `nowMs` lies in has ended.
QCoro::Task<void> rebuildAfterPeriod(QPointer<HeroSectionController> hero, Clock *clock, std::int64_t nowMs,
                                     std::function<void()> rebuild)
{
    // At 50 hours on the clock, 2 hours of the 48-hour period are gone and the sleep lasts 46.
    // Exactly on a boundary it lasts a whole period.
    const std::int64_t leftMs = kHeroRotationPeriodMs - nowMs % kHeroRotationPeriodMs;
    auto sleeping = clock->sleepMs(leftMs);
    co_await std::move(sleeping);
    // The controller may be destroyed during the sleep, and the callback holds a bare `this`, so
    // the QPointer has to be tested first.
    if (hero)
        rebuild();
}

// An error settles the lookup just as a value does; otherwise a slide without art would wait for
// good.
HeroArtLookup artLookupOf(const AsyncValue<std::optional<QString>> &lookup)
{
    return HeroArtLookup{lookup.hasValue() || lookup.hasError(), lookup.valueOr(std::nullopt)};
}

} // namespace

HeroSectionController::HeroSectionController(QObject *parent) : ContainerBoundController(parent)
{
    // The hub item is made once and reused by every build. m_plans and m_slides run in parallel:
    // show() finds the item of a plan by its index, so both must be set together.
    m_hubSlide = makeItem(heroHubSlide());
    m_plans = {heroHubSlide()};
    m_slides = {m_hubSlide};
    // The translated texts are fetched in rebuild() without a watch, so a language change has to
    // ask for the rebuild itself.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, [this] {
        if (m_ref)
            m_ref->bind([this] { rebuild(); });
    });
}

HeroSectionController::~HeroSectionController() = default;

QList<QObject *> HeroSectionController::items() const
{
    return {m_slides.cbegin(), m_slides.cend()};
}

double HeroSectionController::heightFor(double windowHeight) const
{
    return homeHeroHeightFor(windowHeight);
}

void HeroSectionController::up()
{
    // The pulse is a counter: adding one makes each press a new value, where setting a flag twice
    // would change nothing.
    if (ProviderContainer *scope = container())
        scope->set(homeExitTopPulseProvider, scope->read(homeExitTopPulseProvider) + 1);
}

void HeroSectionController::onAttached(ProviderContainer &container)
{
    delete m_live;
    // The live slides' pages and dialogs open over the section's item when QML made this.
    QObject *view = qobject_cast<QQuickItem *>(parent()) ? parent() : this;
    m_live = new LiveHeroSlides(container, view, this);
    // m_live and m_ref must both stand before the bind below, as rebuild() reads the live slides
    // and watches through m_ref.
    m_ref = std::make_unique<ViewRef>(container);
    connect(m_live, &LiveHeroSlides::slidesChanged, this, &HeroSectionController::followLiveSlides);
    m_ref->bind([this] { rebuild(); });
    // Connects the slides that already exist. The build just made has recorded them, so this
    // causes a second one only if something differs by now.
    followLiveSlides();
}

QList<HeroLiveFacts> HeroSectionController::liveFacts() const
{
    // Keeps the order of m_live->slides(), because a plan's liveIndex is used on both lists.
    QList<HeroLiveFacts> facts;
    if (m_live)
        for (const HeroItem *slide : m_live->slides())
            facts.append(HeroLiveFacts{slide->description(), !slide->actionList().isEmpty()});
    return facts;
}

void HeroSectionController::followLiveSlides()
{
    // A live slide updates in place as its guide comes: its description decides whether it shows.
    for (HeroItem *slide : m_live->slides()) {
        // This runs again on every slidesChanged, and the unique connection keeps a slide that
        // stayed from being connected twice.
        for (auto signal : {&HeroItem::changed, &HeroItem::actionsChanged})
            connect(slide, signal, this, &HeroSectionController::liveSlideChanged, Qt::UniqueConnection);
    }
    liveSlideChanged();
}

void HeroSectionController::liveSlideChanged()
{
    // Compares the objects as well as their facts. A change that leaves description and presence
    // of actions alone needs no rebuild, while a new object with equal facts does, since m_slides
    // would still hold the old one.
    const QList<HeroItem *> live = m_live ? m_live->slides() : QList<HeroItem *>();
    if (!m_ref || (live == m_liveUsed && liveFacts() == m_liveFactsUsed))
        return;
    m_ref->bind([this] { rebuild(); });
}

void HeroSectionController::rebuild()
{
    const ViewRef &ref = *m_ref;
    HeroBuildInputs inputs;
    const AsyncValue<QList<Playlist>> playlists = ref.watch(playlistsProvider);
    // Playlists that are still loading count as none, so no titles are offered until they are
    // there.
    const bool anyPlaylist = playlists.hasValue() && !playlists.valueOrNull()->isEmpty();
    inputs.titlesAllowed = anyPlaylist && !ref.watch(playlistUnusableProvider);
    inputs.playlistIds = ref.watch(heldPlaylistIdsProvider);
    inputs.activePlaylistId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    // Without a usable playlist none of these feeds is asked for. One that is still loading gives
    // an empty value, and its arrival rebuilds the hero.
    if (inputs.titlesAllowed) {
        inputs.heroFilms = ref.watch(heroMoviesProvider).valueOr({});
        inputs.jumpBackInSeries = ref.watch(jumpBackInSeriesProvider).valueOr({});
        inputs.recentSeries = ref.watch(recentSeriesProvider).valueOr({});
        inputs.resumeProgress = ref.watch(homeResumeProgressProvider).valueOr({});
        inputs.resumeLeft = ref.watch(resumeLeftProvider).valueOr({});
    }
    inputs.cinema = ref.watch(cinemaHeroesProvider).valueOr({});
    inputs.live = liveFacts();
    // Recorded with the inputs, so that liveSlideChanged() compares against what this build really
    // used.
    m_liveFactsUsed = inputs.live;
    m_liveUsed = m_live ? m_live->slides() : QList<HeroItem *>();
    Clock *clock = ref.watch(heroClockProvider);
    inputs.nowMs = clock->nowMs();
    const std::int64_t period = inputs.nowMs / kHeroRotationPeriodMs;
    // One sleep is started per period and clock, however many rebuilds fall within it. The period
    // starts at -1, so the first build starts one.
    if (period != m_wakePeriod || clock != m_wakeClock) {
        m_wakePeriod = period;
        m_wakeClock = clock;
        detail::detachTask(rebuildAfterPeriod(this, clock, inputs.nowMs,
                                              [this, period] {
                                                  // A sleep left over from another period finds
                                                  // m_wakePeriod moved on and does nothing.
                                                  if (m_ref && m_wakePeriod == period)
                                                      m_ref->bind([this] { rebuild(); });
                                              }),
                           "hero rotation");
    }
    inputs.seed = _heroSessionSeed();
    inputs.memory = ref.watch(homeMemoryTierProvider);
    inputs.texts = heroTexts();

    // buildHeroSlides() calls these lookups while it runs and only for the titles it picked, so
    // details are not requested for the whole feeds. Details that are loading or failed give
    // nullopt, and the slide uses the listed data.
    inputs.filmDetails = [&ref](const Movie &film) -> std::optional<Movie> {
        const auto details = ref.watch(movieInfoProvider(TitleInfoKey{film.streamId(), film.playlistId()}));
        return details.hasValue() ? std::optional<Movie>(*details.valueOrNull()) : std::nullopt;
    };
    inputs.seriesDetails = [&ref](const Series &series) -> std::optional<Series> {
        const auto details = ref.watch(seriesInfoProvider(TitleInfoKey{series.seriesId(), series.playlistId()}));
        return details.hasValue() ? std::optional<Series>(*details.valueOrNull()) : std::nullopt;
    };
    inputs.filmFallbackArt = [&ref](const QString &streamId) { return artLookupOf(ref.watch(moviePosterFallbackProvider(streamId))); };
    inputs.seriesFallbackArt = [&ref](const QString &seriesId) { return artLookupOf(ref.watch(seriesPosterFallbackProvider(seriesId))); };
    inputs.nextEpisode = [&ref](const Series &series) {
        return ref.watch(nextToWatchProvider(NextToWatchKey{series.seriesId(), series.playlistId()})).valueOr(std::nullopt);
    };
    inputs.householdResume = [&ref](const Series &series) {
        // Only a change of this series' resume point rebuilds the hero.
        return ref.watch(continueWatchingProvider.select(
            [playlistId = series.playlistId(), seriesId = series.seriesId()](const AsyncValue<QList<ContinueItem>> &entries) {
                return householdResumeFor(entries.valueOr({}), playlistId, seriesId);
            }));
    };
    show(buildHeroSlides(inputs));
}

void HeroSectionController::show(HeroBuild build)
{
    // A note is logged only if the previous build did not have it, which keeps frequent rebuilds
    // from repeating the same lines.
    for (const QString &note : std::as_const(build.notes))
        if (!m_lastNotes.contains(note))
            qCInfo(lcHomeHero).noquote() << note;
    m_lastNotes = build.notes;

    QList<HeroItem *> slides;
    QList<HeroItem *> kept;
    for (const HeroSlidePlan &plan : std::as_const(build.slides)) {
        if (plan.kind == HeroSlideKind::hub) {
            slides.append(m_hubSlide);
        } else if (plan.kind == HeroSlideKind::live) {
            // The index was taken from the same list earlier in this rebuild, with no wait in
            // between, so it still fits.
            slides.append(m_live->slides().at(plan.liveIndex));
        } else {
            // An item is reused only when its whole plan is equal; a moved progress value alone
            // makes a new item. The check against `kept` stops two equal plans from sharing one
            // item.
            const qsizetype at = m_plans.indexOf(plan);
            HeroItem *item = at >= 0 && !kept.contains(m_slides[at]) ? m_slides[at] : makeItem(plan);
            kept.append(item);
            slides.append(item);
        }
    }
    // Replaced even when the items stay the same, because a live slide's plan can change while its
    // object does not.
    m_plans = std::move(build.slides);
    // The live slides may be new objects behind unchanged values, so the items decide.
    if (slides == m_slides)
        return;
    const QList<HeroItem *> old = m_slides;
    // The new list is in place and announced before old items are released, and deleteLater() lets
    // a signal handler of such an item finish first. The hub slide and items with another parent
    // are left alone.
    m_slides = slides;
    Q_EMIT itemsChanged();
    for (HeroItem *item : old)
        if (item != m_hubSlide && item->parent() == this && !kept.contains(item))
            item->deleteLater();
}

HeroItem *HeroSectionController::makeItem(const HeroSlidePlan &plan)
{
    // The values are set once. A changed plan gets a new item, so nothing here has to follow later
    // changes.
    auto *item = new HeroItem(this);
    item->setKey(plan.key);
    item->setTitle(plan.title);
    item->setTag(plan.tag);
    item->setSecondTag(plan.secondTag);
    item->setMeta(plan.meta);
    item->setDescription(plan.description);
    item->setFacts(plan.facts);
    item->setRating(plan.rating);
    item->setBackdropUrl(plan.backdrop);
    item->setPosterUrl(plan.poster);
    item->setAssetImage(plan.assetImage);
    item->setWatchLabel(plan.watchLabel);
    item->setProgress(plan.progress);
    item->setProgressLabel(plan.progressLabel);

    switch (plan.kind) {
    case HeroSlideKind::hub:
        // No details action: the carousel then answers a click on the slide with this one too.
        connect(item, &HeroItem::watch, this, &HeroSectionController::openHub);
        break;
    case HeroSlideKind::film:
        // The film is captured by value because the plan is replaced by later builds while the
        // item may live on. The container is asked for at the click, when it may be gone.
        connect(item, &HeroItem::watch, this, [this, film = *plan.movie] {
            if (ProviderContainer *scope = container())
                detail::detachTask(_playMovie(this, *scope, film), "hero film play");
        });
        connect(item, &HeroItem::moreInfo, this, [this, film = *plan.movie] {
            detail::detachTask(_openMovie(this, film), "hero film page");
        });
        break;
    case HeroSlideKind::cinema:
        // Both signals open the film's page; a cinema slide does not start playback from here.
        for (auto signal : {&HeroItem::watch, &HeroItem::moreInfo})
            connect(item, signal, this, [this, film = *plan.movie] { detail::detachTask(_openMovie(this, film), "hero cinema page"); });
        break;
    case HeroSlideKind::series:
        for (auto signal : {&HeroItem::watch, &HeroItem::moreInfo})
            connect(item, signal, this, [this, series = *plan.series] {
                detail::detachTask(openSeriesDetail(this, SeriesDetailArgs{series, {}, {}, {}}), "hero series page");
            });
        break;
    // Live items come from m_live and do not pass through here.
    case HeroSlideKind::live:
        break;
    }
    // An empty playlist id means that the list action is left unconnected. Otherwise the entry
    // carries either the film or the series, never both.
    if (!plan.myListPlaylistId.isEmpty()) {
        HomeMyListEntry entry;
        entry.playlistId = plan.myListPlaylistId;
        if (plan.movie)
            entry.movie = plan.movie;
        else
            entry.series = plan.series;
        connect(item, &HeroItem::myList, this, [this, entry] {
            if (ProviderContainer *scope = container())
                detail::detachTask(toggleHomeMyList(this, *scope, entry), "hero my list");
        });
    }
    return item;
}

void HeroSectionController::openHub()
{
    if (ProviderContainer *scope = container())
        scope->set(requestShellTabProvider, std::optional<int>(kFreeHubTab));
}

} // namespace zv
