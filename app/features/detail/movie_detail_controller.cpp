/*
 * Turns the film a page was launched with into the state its view shows, and runs the page's
 * buttons. Once both the launch and the container are there, rebind hands rebuild to the ViewRef.
 * rebuild watches the providers, settles film, playlist and resume position in that order, and
 * ends with publishActions and detailChanged. A pressed button goes through activate to run, which
 * picks the coroutine by action id. Those coroutines may outlive the page, so they check m_life
 * before using the controller again after an await.
 */
#include "features/detail/movie_detail_controller.h"

#include "core/async/timeout.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "core/text/duration_formatter.h"
#include "features/detail/detail_layout.h"
#include "features/detail/trailer.h"
#include "features/friends/friends_routes.h"
#include "features/player/player_routes.h"
#include "features/shell/shell_routes.h"
#include "state/catalog/catalogue_state.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/content_actions/item_actions.h"
#include "state/content_actions/playable_builders.h"
#include "state/preference_switches.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMovieDetail, "zv.detail.movie")

namespace zv {

namespace {

const QString kKindMovie = QStringLiteral("movie");
const QString kKindWatchlist = QStringLiteral("watchlist_movie");
constexpr std::chrono::seconds kMovieNoticeTime{3};

bool hasText(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// Goes by presence alone: a present 0 still beats the fallback. Text fields use firstText instead,
// which passes over blank values.
template<typename T>
std::optional<T> firstPresent(const std::optional<T> &preferred, const std::optional<T> &fallback)
{
    return preferred ? preferred : fallback;
}

// The chosen text is returned untrimmed, and the fallback is returned even when it is blank or
// absent itself.
std::optional<QString> firstText(const std::optional<QString> &preferred, const std::optional<QString> &fallback)
{
    return hasText(preferred) ? preferred : fallback;
}

// Blank names and "unknown" in any letter case do not count as names, so mergeMovieDetail can take
// the other source's name.
bool properName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed.compare(QLatin1String("unknown"), Qt::CaseInsensitive) != 0;
}

QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Films and series give the same keys, so the rail can draw both alike. Absent year, rating and
// playlist become invalid variants rather than empty text or 0. A title that is not a film must be
// a series, because std::get throws on anything else.
QVariantMap railMapOf(const VodTitle &title)
{
    if (const Movie *movie = std::get_if<Movie>(&title)) {
        return QVariantMap{
            {QStringLiteral("name"), movie->name()},
            {QStringLiteral("poster"), movie->streamIcon().value_or(QString())},
            {QStringLiteral("isSeries"), false},
            {QStringLiteral("year"), textOrNull(movie->year())},
            {QStringLiteral("rating"), movie->rating() ? QVariant(*movie->rating()) : QVariant()},
            {QStringLiteral("id"), movie->streamId()},
            {QStringLiteral("playlistId"), textOrNull(movie->playlistId())},
        };
    }
    const Series &series = std::get<Series>(title);
    return QVariantMap{
        {QStringLiteral("name"), series.name()},
        {QStringLiteral("poster"), series.cover().value_or(QString())},
        {QStringLiteral("isSeries"), true},
        {QStringLiteral("year"), textOrNull(series.year())},
        {QStringLiteral("rating"), series.rating() ? QVariant(*series.rating()) : QVariant()},
        {QStringLiteral("id"), series.seriesId()},
        {QStringLiteral("playlistId"), textOrNull(series.playlistId())},
    };
}

QVariantMap extraMap(DetailActionId id, const QString &icon, const QString &label)
{
    return QVariantMap{{QStringLiteral("id"), detailActionName(id)}, {QStringLiteral("icon"), icon}, {QStringLiteral("label"), label}};
}

} // namespace

// Joins the fetched details with the entry the page was opened with. The fetched value wins for
// most fields and the entry fills the gaps, while name and category prefer the entry. Without an
// entry the details are returned unchanged.
Movie mergeMovieDetail(const Movie &info, const std::optional<Movie> &entry)
{
    if (!entry)
        return info;
    const MovieFields &i = info.fields();
    const MovieFields &e = entry->fields();
    MovieFields m;
    m.streamId = i.streamId.isEmpty() ? e.streamId : i.streamId;
    m.name = properName(e.name) ? e.name : i.name;
    m.streamIcon = firstText(i.streamIcon, e.streamIcon);
    // A rating of 0 or less counts as unrated: details with 0 and an entry with 7.2 give 7.2. If
    // the entry has no rating either, the 0 is kept.
    if (i.rating && *i.rating > 0)
        m.rating = i.rating;
    else
        m.rating = e.rating ? e.rating : i.rating;
    m.categoryId = firstText(e.categoryId, i.categoryId);
    m.subtitles = i.subtitles.isEmpty() ? e.subtitles : i.subtitles;
    m.year = firstText(i.year, e.year);
    m.containerExtension = firstText(i.containerExtension, e.containerExtension);
    m.added = firstPresent(i.added, e.added);
    m.tmdb = firstPresent(i.tmdb, e.tmdb);
    m.plot = firstText(i.plot, e.plot);
    m.genre = firstText(i.genre, e.genre);
    m.director = firstText(i.director, e.director);
    m.cast = firstText(i.cast, e.cast);
    m.durationSecs = firstPresent(i.durationSecs, e.durationSecs);
    m.youtubeTrailer = firstText(i.youtubeTrailer, e.youtubeTrailer);
    m.backdropPath = firstText(i.backdropPath, e.backdropPath);
    m.streamUrl = firstText(i.streamUrl, e.streamUrl);
    m.playlistId = firstText(i.playlistId, e.playlistId);
    return Movie(std::move(m));
}

// Splits at commas, slashes and bars, drops empty parts and stops at four: "Drama,
// Crime//Thriller" gives Drama, Crime and Thriller.
QStringList movieGenresOf(const std::optional<QString> &genre)
{
    QStringList genres;
    if (!hasText(genre))
        return genres;
    static const QRegularExpression separators(QStringLiteral("[,/|]"));
    for (const QString &part : genre->split(separators)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        genres.append(trimmed);
        if (genres.size() == 4)
            break;
    }
    return genres;
}

namespace {

// Process-wide on purpose: the line tells what a run's providers send, once per film.
QSet<QString> &plotsNoted()
{
    static QSet<QString> noted;
    return noted;
}

} // namespace

void forgetPlotsSeenForTests()
{
    plotsNoted().clear();
}

// Gives the log line the first time a film is seen in a playlist and none after that, since
// rebuild asks again on each run with details. The film is marked as noted here, so a caller that
// drops the line will not get it again. A blank playlist or category is written as "?".
std::optional<QString> plotSeenLine(const Movie &film)
{
    QSet<QString> &noted = plotsNoted();
    const QString playlist = hasText(film.playlistId()) ? *film.playlistId() : QStringLiteral("?");
    const QString key = playlist + u'|' + film.streamId();
    if (noted.contains(key))
        return std::nullopt;
    noted.insert(key);
    const QString plot = film.plot().value_or(QString()).trimmed();
    const QString category = hasText(film.categoryId()) ? *film.categoryId() : QStringLiteral("?");
    return QStringLiteral("PLOTSEEN %1 playlist=%2 cat=%3 len=%4")
        .arg(plot.isEmpty() ? QStringLiteral("MISSING") : QStringLiteral("have"), playlist, category)
        .arg(plot.size());
}

// play uses this clock both for the wait on fresh details and for building the playable.
const Provider<Clock *> movieDetailClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("movieDetailClockProvider");

// Returns the one shared set of hooks by reference, so a replacement holds for every controller in
// the process until it is put back.
MovieTrailerHooks &MovieDetailController::trailerHooks()
{
    // A trailer shows only where an embedded player can play it; tests put their own.
    static MovieTrailerHooks hooks{
        [](const std::optional<QString> &field) { return trailerAvailable(field); },
        [](QObject *context, std::optional<QString> field) { return zv::showTrailer(context, std::move(field)); },
    };
    return hooks;
}

MovieDetailController::MovieDetailController(QObject *parent) : ContainerBoundController(parent) {}

MovieDetailController::~MovieDetailController() = default;

void MovieDetailController::setLaunch(DetailLaunch *launch)
{
    if (launch == m_launch)
        return;
    m_launch = launch;
    // The film's arguments are copied before launchChanged goes out, so a handler that reads
    // sharedBy already gets the new launch's value. A launch made for a series has no film
    // arguments and leaves m_args empty.
    m_args = launch ? launch->movie() : std::nullopt;
    Q_EMIT launchChanged();
    rebind();
}

void MovieDetailController::setView(QQuickItem *view)
{
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void MovieDetailController::setPageWidth(qreal width)
{
    // qFuzzyCompare is of no use when one side is 0, so both sides are shifted by 1.
    if (qFuzzyCompare(width + 1, m_pageWidth + 1))
        return;
    const bool wasWide = detailIsWide(m_pageWidth);
    m_pageWidth = width;
    Q_EMIT pageWidthChanged();
    // Only the split of genres between facts and genre row depends on the width, so a resize
    // within the same layout class needs no rebuild.
    if (wasWide != detailIsWide(width))
        rebind();
}

// Empty until the first rebuild has set m_film; the film getters below behave the same way.
QString MovieDetailController::name() const
{
    return m_film ? m_film->name() : QString();
}

QString MovieDetailController::backdrop() const
{
    return m_film ? m_film->backdropPath().value_or(QString()) : QString();
}

QString MovieDetailController::poster() const
{
    return m_film ? m_film->streamIcon().value_or(QString()) : QString();
}

QString MovieDetailController::plot() const
{
    return m_film ? m_film->plot().value_or(QString()) : QString();
}

QString MovieDetailController::director() const
{
    return m_film ? m_film->director().value_or(QString()) : QString();
}

QString MovieDetailController::cast() const
{
    return m_film ? m_film->cast().value_or(QString()) : QString();
}

QString MovieDetailController::activityLabel() const
{
    const QString shown = name();
    return QStringLiteral("🎬 ") + (shown.isEmpty() ? QStringLiteral("Movie") : shown);
}

QString MovieDetailController::sharedBy() const
{
    return m_args ? m_args->sharedBy : QString();
}

void MovieDetailController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    rebind();
}

// Launch and container can arrive in either order. Whichever comes second gets past this check and
// starts the first rebuild.
void MovieDetailController::rebind()
{
    if (!m_ref || !m_args)
        return;
    m_ref->bind([this] { rebuild(); });
}

void MovieDetailController::rebuild()
{
    const Movie &entry = m_args->movie;
    // Built from the entry's ids, not the merged film's. play and retry build the same key, so
    // they reach the very provider watched here.
    const TitleInfoKey infoKey{entry.streamId(), entry.playlistId()};
    const AsyncValue<Movie> info = m_ref->watch(movieInfoProvider(infoKey));
    if (const Movie *fresh = info.valueOrNull()) {
        m_film = mergeMovieDetail(*fresh, entry);
        m_status = QStringLiteral("ready");
        if (const std::optional<QString> line = plotSeenLine(*m_film))
            qCInfo(lcMovieDetail).noquote() << *line;
    } else {
        m_film = entry;
        // An error shows only once no load is running, so a retry in progress reads as loading. In
        // both states the page shows the entry it was opened with.
        m_status = info.hasError() && !info.isLoading() ? QStringLiteral("error") : QStringLiteral("loading");
    }
    const Movie &film = *m_film;

    if (hasText(film.playlistId()))
        m_playlistId = *film.playlistId();
    else
        m_playlistId = m_ref->watch(vodPlaylistIdProvider).value_or(QString());

    std::optional<WatchHistoryData> history;
    // Cleared first because the lookups below need a playlist id; without one, flags from an
    // earlier run would stay set.
    m_favourite = false;
    m_inMyList = false;
    if (!m_playlistId.isEmpty()) {
        const AsyncValue<std::optional<WatchHistoryData>> progress =
            m_ref->watch(resumeProgressProvider(ResumeKey{kKindMovie, film.streamId(), m_playlistId}));
        history = progress.valueOr(std::nullopt);
        m_favourite = m_ref->watch(isFavouriteProvider(FavouriteRef{kKindMovie, film.streamId(), m_playlistId})).valueOr(false);
        // My list is stored as a favourite of another kind, which is why toggle serves both
        // buttons.
        m_inMyList = m_ref->watch(isFavouriteProvider(FavouriteRef{kKindWatchlist, film.streamId(), m_playlistId})).valueOr(false);
    }

    // A page without a playlist shows no position, not even the caller's.
    const bool completed = history && history->completed;
    std::optional<qint64> historySeconds;
    if (history && !completed)
        historySeconds = history->positionSeconds;
    m_carried.reset();
    const std::optional<qint64> &given = m_args->resumeSeconds;
    // The caller's position counts only when it is ahead of the history and the film is not marked
    // completed. Given 600 against a history of 500, 600 is carried; against 700, nothing is
    // carried and 700 is shown.
    if (!m_playlistId.isEmpty() && given && *given > 0 && !completed && historySeconds.value_or(0) < *given)
        m_carried = given;
    m_shownSeconds = m_carried ? m_carried : historySeconds;
    if (m_playlistId.isEmpty())
        m_shownSeconds.reset();
    // From one full second on. publishActions tests the same limit, so the restart button appears
    // exactly when the play label offers to resume.
    const bool resumable = m_shownSeconds && *m_shownSeconds >= 1;
    m_playLabel = resumable ? uiText(QStringLiteral("resume")) + QStringLiteral(" · ") + DurationFormatter::clock(*m_shownSeconds)
                            : uiText(QStringLiteral("play"));

    const bool wide = detailIsWide(m_pageWidth);
    const QStringList allGenres = movieGenresOf(film.genre());
    m_facts.clear();
    if (hasText(film.year()))
        m_facts.append(film.year()->trimmed());
    if (film.durationSecs() && *film.durationSecs() > 0)
        m_facts.append(DurationFormatter::compact(film.durationSecs()));
    if (const QString rating = ratingFact(film.rating()); !rating.isEmpty())
        m_facts.append(rating);
    // A wide page shows the first two genres among the facts and leaves the genre row empty; a
    // narrow one puts up to four in the row.
    if (wide)
        m_facts.append(allGenres.mid(0, 2));
    m_genres = wide ? QStringList() : allGenres;

    m_attribution = m_ref->watch(wikipediaAttributionProvider);

    const AsyncValue<QList<VodTitle>> similar =
        m_ref->watch(moreLikeMovieProvider(MoreLikeArgs{film.streamId(), film.categoryId(), film.name(), film.playlistId(), kMoreLikeLimit}));
    m_moreLikeItems = similar.valueOr({});
    // The maps are rebuilt in the order of m_moreLikeItems, because openMoreLike takes the view's
    // index straight into that list.
    m_moreLikeMaps.clear();
    for (const VodTitle &title : std::as_const(m_moreLikeItems))
        m_moreLikeMaps.append(railMapOf(title));

    // Read before the view hears of the change: removing the button takes its focus at once.
    const bool restartLostWithFocus = !resumable && m_focused == detailActionName(DetailActionId::restart)
        && std::any_of(m_extras.cbegin(), m_extras.cend(), [](const QVariant &extra) {
               return extra.toMap().value(QStringLiteral("id")).toString() == detailActionName(DetailActionId::restart);
           });
    // Replaces m_extras, so the check above had to look at it first, while it still held the
    // previous run's buttons.
    publishActions();
    Q_EMIT detailChanged();
    if (restartLostWithFocus) {
        // Focus goes to play only after detailChanged, when the view has heard of the new buttons.
        // This happens, for example, when the film becomes completed while restart has the focus.
        m_focused = detailActionName(DetailActionId::play);
        Q_EMIT focusRequested(m_focused);
    }
}

// Builds both button lists anew from the members rebuild has just set, so it must run after them.
// Favourite, my list and group act on an item within a playlist; without a playlist id only play
// and share remain in the main row.
void MovieDetailController::publishActions()
{
    const bool withPlaylist = !m_playlistId.isEmpty();
    m_actions.clear();
    QVariantMap play = detailActionMap(DetailActionId::play, QStringLiteral("play_arrow"), m_playLabel, 0);
    play[QStringLiteral("primary")] = true;
    play[QStringLiteral("autofocus")] = true;
    m_actions.append(play);
    if (withPlaylist) {
        QVariantMap favourite = detailActionMap(DetailActionId::favourite, m_favourite ? QStringLiteral("favorite") : QStringLiteral("favorite_border"),
                                                uiText(QStringLiteral("favourite")), 1);
        favourite[QStringLiteral("active")] = m_favourite;
        m_actions.append(favourite);
        QVariantMap myList = detailActionMap(DetailActionId::myList, m_inMyList ? QStringLiteral("check") : QStringLiteral("add"),
                                             uiText(QStringLiteral("my_list")), 2);
        myList[QStringLiteral("active")] = m_inMyList;
        m_actions.append(myList);
        if (contentActionHooks().openVodAddToGroupSheet) {
            QVariantMap group = detailActionMap(DetailActionId::group, QStringLiteral("star_outline"), uiText(QStringLiteral("add_to_group")), 3);
            group[QStringLiteral("restoresFocus")] = true;
            m_actions.append(group);
        }
    }
    QVariantMap shareAction = detailActionMap(DetailActionId::share, QStringLiteral("ios_share"), uiText(QStringLiteral("share")), 4);
    shareAction[QStringLiteral("restoresFocus")] = true;
    shareAction[QStringLiteral("semanticLabel")] = uiText(QStringLiteral("share_to_friend"));
    m_actions.append(shareAction);

    m_extras.clear();
    if (m_shownSeconds && *m_shownSeconds >= 1)
        m_extras.append(extraMap(DetailActionId::restart, QStringLiteral("replay"), uiText(QStringLiteral("play_from_start"))));
    // The hook is tested before it is called, since an empty one can be installed and calling it
    // would fail.
    if (m_film && trailerHooks().available && trailerHooks().available(m_film->youtubeTrailer()))
        m_extras.append(extraMap(DetailActionId::trailer, QStringLiteral("smart_display_outlined"), uiText(QStringLiteral("trailer"))));
}

// The view when there is one, otherwise the controller itself, so callers never pass a null
// context.
QObject *MovieDetailController::context() const
{
    return m_view ? static_cast<QObject *>(m_view.data()) : const_cast<MovieDetailController *>(this);
}

void MovieDetailController::activate(const QString &id)
{
    detail::detachTask(run(id), "film page action");
}

// The id is taken by value because the coroutine can outlive the caller's string. The helpers
// below dereference the film and the container unchecked, so this test has to come first. An
// unknown id, or a playlist action without a playlist, does nothing.
QCoro::Task<void> MovieDetailController::run(QString id)
{
    if (!m_film || !container())
        co_return;
    if (id == detailActionName(DetailActionId::play)) {
        // Passes only a position carried from the caller. One that comes from the history is shown
        // in the label but not handed over here.
        auto playing = play(m_carried, false);
        co_await std::move(playing);
    } else if (id == detailActionName(DetailActionId::restart)) {
        auto playing = play(std::nullopt, true);
        co_await std::move(playing);
    } else if (id == detailActionName(DetailActionId::favourite) && !m_playlistId.isEmpty()) {
        auto toggling = toggle(kKindMovie);
        co_await std::move(toggling);
    } else if (id == detailActionName(DetailActionId::myList) && !m_playlistId.isEmpty()) {
        auto toggling = toggle(kKindWatchlist);
        co_await std::move(toggling);
    } else if (id == detailActionName(DetailActionId::group) && !m_playlistId.isEmpty()) {
        auto adding = addToGroup();
        co_await std::move(adding);
    } else if (id == detailActionName(DetailActionId::share)) {
        auto sharing = share();
        co_await std::move(sharing);
    } else if (id == detailActionName(DetailActionId::trailer)) {
        auto showing = showTrailer();
        co_await std::move(showing);
    }
}

// Refreshes the film's details for a limited time, builds the playable, sets its start position
// and opens the player. Whatever is needed later is copied before the first await, because the
// page and its members may be gone afterwards.
QCoro::Task<void> MovieDetailController::play(std::optional<qint64> carryTo, bool fromStart)
{
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> scope(container());
    Movie film = *m_film;
    const TitleInfoKey infoKey{m_args->movie.streamId(), m_args->movie.playlistId()};
    const QString playlistId = m_playlistId;
    Clock *clock = scope->read(movieDetailClockProvider);
    try {
        auto refreshing = scope->read(movieInfoProvider(infoKey).future(), kMovieInfoPlayWait, *clock);
        const Movie fresh = co_await std::move(refreshing);
        // The page's film stands in as the entry, so fresh details win where they have a value and
        // the shown name and category stay.
        film = mergeMovieDetail(fresh, film);
    } catch (...) {
        // A late or failed refresh plays what the page already has.
    }
    // Three things can end during an await: the controller, the container object, or the
    // container's use while the object still exists. Each is tested before going on, and again
    // after the next await.
    if (!alive || !scope || scope->isDisposed())
        co_return;
    auto building = buildVodPlayable(*scope, film, *clock);
    std::optional<Playable> playable = co_await std::move(building);
    if (!alive || !scope || scope->isDisposed())
        co_return;
    if (!playable) {
        if (const PlayerSnack show = scope->read(playerSnackProvider))
            show(context(), uiText(unableToPlayKey), kMovieNoticeTime);
        co_return;
    }
    // An explicit start replaces the one in the playable; with neither given, that one stays.
    // Starting over wins and sets 0, otherwise 90 carried seconds become 90,000,000 microseconds.
    // carryTo is read only where this condition guarantees a value.
    if (fromStart || carryTo) {
        PlayableChanges changes;
        changes.startAt = fromStart ? std::chrono::microseconds(0) : std::chrono::microseconds(std::chrono::seconds(*carryTo));
        playable = playable->copyWith(changes);
    }
    auto opening = openPlayer(context(), *scope, *playable);
    co_await std::move(opening);
    // The page may have gone meanwhile; the scope taken before opening still learns the new
    // position, so every view of this film's history refreshes.
    if (scope && !scope->isDisposed() && !playlistId.isEmpty())
        scope->invalidate(resumeProgressProvider(ResumeKey{kKindMovie, film.streamId(), playlistId}));
}

// The kind decides between favourites and my list. Nothing of the controller is used after the
// await, so no life check is needed, and the button's state changes only when rebuild reads the
// provider again.
QCoro::Task<void> MovieDetailController::toggle(QString kind)
{
    ProviderContainer *scope = container();
    const Movie film = *m_film;
    FavouriteToggle item;
    item.categoryId = film.categoryId().value_or(QString());
    item.contentId = film.streamId();
    item.contentType = kind;
    item.imageUrl = film.streamIcon().value_or(QString());
    item.playlistId = m_playlistId;
    item.title = film.name();
    item.year = film.year();
    item.containerExt = film.containerExtension();
    auto toggling = toggleFavourite(*scope, item);
    co_await std::move(toggling);
}

QCoro::Task<void> MovieDetailController::addToGroup()
{
    // Copied, not referenced, so the function called after the await is the one tested here.
    const auto open = contentActionHooks().openVodAddToGroupSheet;
    if (!open)
        co_return;
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> scope(container());
    const Movie film = *m_film;
    VodGroupItem item;
    item.kind = VodKind::movie;
    item.itemId = film.streamId();
    item.playlistId = m_playlistId;
    item.name = film.name();
    item.imageUrl = film.streamIcon().value_or(QString());
    item.year = film.year();
    item.containerExt = film.containerExtension();
    item.categoryId = film.categoryId();
    auto judging = isAdultCategoryForWrite(*scope, film.categoryId());
    const bool adultCategory = co_await std::move(judging);
    if (!alive)
        co_return;
    const auto &titleTest = contentActionHooks().isAdultItemTitle;
    // Either sign is enough: the category's verdict, or the title test where that hook is
    // installed.
    item.isAdult = adultCategory || (titleTest && titleTest(film.name()));
    auto showing = open(context(), item);
    co_await std::move(showing);
    // Gives the focus back to the button that opened the sheet, if the page is still there; share
    // and showTrailer end the same way.
    if (alive)
        Q_EMIT focusRequested(detailActionName(DetailActionId::group));
}

QCoro::Task<void> MovieDetailController::share()
{
    const LifeCheck alive = m_life.check();
    auto showing = showShareToFriendSheet(context(), *container(), shareableFromMovie(*m_film));
    co_await std::move(showing);
    if (alive)
        Q_EMIT focusRequested(detailActionName(DetailActionId::share));
}

QCoro::Task<void> MovieDetailController::showTrailer()
{
    const auto open = trailerHooks().open;
    if (!open)
        co_return;
    const LifeCheck alive = m_life.check();
    auto showing = open(context(), m_film->youtubeTrailer());
    co_await std::move(showing);
    if (alive)
        Q_EMIT focusRequested(detailActionName(DetailActionId::trailer));
}

// Drops the details held under the key rebuild watches. Without a container or film arguments
// there is nothing to load again.
void MovieDetailController::retry()
{
    if (!m_ref || !m_args)
        return;
    m_ref->invalidate(movieInfoProvider(TitleInfoKey{m_args->movie.streamId(), m_args->movie.playlistId()}));
}

void MovieDetailController::openMoreLike(int index)
{
    // An index outside the current list is ignored, as the rail may have changed since the view
    // took it.
    if (index < 0 || index >= m_moreLikeItems.size())
        return;
    const VodTitle &title = m_moreLikeItems.at(index);
    if (const Movie *movie = std::get_if<Movie>(&title))
        detail::detachTask(openMovieDetail(context(), MovieDetailArgs{*movie, std::nullopt, QString()}, DetailOpen::replace),
                           "film page from the more-like rail");
    else
        detail::detachTask(openSeriesDetail(context(), SeriesDetailArgs{std::get<Series>(title), std::nullopt, std::nullopt, QString()},
                                            DetailOpen::replace),
                           "series page from the more-like rail");
}

// A button clears only its own id. If share reports its gain before play reports its loss, the
// late loss leaves share noted.
void MovieDetailController::noteFocus(const QString &id, bool focused)
{
    if (focused)
        m_focused = id;
    else if (m_focused == id)
        m_focused.clear();
}

} // namespace zv
