/*
 * Drives the page of one series: it gathers data from several providers, settles which season is
 * selected and turns the result into texts, rows and key targets. Attaching, a new launch, a
 * language change or a picked season goes through bindView() to rebuild(), which watches the
 * providers and stores their answers in members. present() then derives everything displayed from
 * those members without watching anything, so width and order changes can call it alone. Playing
 * and marking run as detached coroutines that copy what they need before waiting and check that
 * page and container still exist afterwards.
 */
#include "features/detail/series_detail_controller.h"

#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/shell/device_tier.h"
#include "core/text/high_res_rules.h"
#include "data/repositories/history_repository.h"
#include "features/detail/detail_layout.h"
#include "features/detail/episode_card.h"
#include "features/detail/series_hero_actions.h"
#include "features/player/player_routes.h"
#include "state/catalog/catalogue_state.h"
#include "state/content_actions/playable_builders.h"
#include "state/home/continue_watching.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"
#include "widgets/dpad_focus.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>

Q_LOGGING_CATEGORY(lcSeriesDetail, "zv.detail.series")

namespace zv {

namespace {

using namespace std::chrono_literals;

constexpr auto kSeriesNoticeTime = 2s;
// Caps the series' own genres and the looked-up ones alike.
constexpr int kSeriesGenreLimit = 4;
constexpr int kSeriesCastLimit = 6;

// Only tests for blankness: text that passes is returned with its outer blanks, so callers that
// display it trim it themselves where that matters.
std::optional<QString> seriesNonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Splits on comma, slash and bar, and drops empty pieces: "Drama, Crime//Thriller" gives Drama,
// Crime and Thriller. Empty pieces do not count towards the limit.
QStringList seriesGenresOf(const std::optional<QString> &genre)
{
    static const QRegularExpression separators(QStringLiteral("[,/|]"));
    QStringList out;
    if (!genre)
        return out;
    for (const QString &part : genre->split(separators)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        out.append(trimmed);
        if (out.size() == kSeriesGenreLimit)
            break;
    }
    return out;
}

// Missing text becomes an invalid QVariant and not an empty string, so the reader of the map can
// tell the two apart.
QVariant seriesOptionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Both branches fill the same keys, so one delegate can show either kind. "id" is a stream id for
// a film and a series id for a series; "isSeries" says which one it is.
QVariantMap seriesRailItem(const VodTitle &title)
{
    if (const Movie *movie = std::get_if<Movie>(&title)) {
        return QVariantMap{
            {QStringLiteral("name"), movie->name()},
            {QStringLiteral("poster"), movie->streamIcon().value_or(QString())},
            {QStringLiteral("isSeries"), false},
            {QStringLiteral("year"), seriesOptionalText(movie->year())},
            {QStringLiteral("rating"), movie->rating() ? QVariant(*movie->rating()) : QVariant()},
            {QStringLiteral("id"), movie->streamId()},
            {QStringLiteral("playlistId"), seriesOptionalText(movie->playlistId())},
        };
    }
    // Whatever is not a Movie is taken to be a Series; std::get throws if the variant holds
    // something else.
    const Series &series = std::get<Series>(title);
    return QVariantMap{
        {QStringLiteral("name"), series.name()},
        {QStringLiteral("poster"), series.cover().value_or(QString())},
        {QStringLiteral("isSeries"), true},
        {QStringLiteral("year"), seriesOptionalText(series.year())},
        {QStringLiteral("rating"), series.rating() ? QVariant(*series.rating()) : QVariant()},
        {QStringLiteral("id"), series.seriesId()},
        {QStringLiteral("playlistId"), seriesOptionalText(series.playlistId())},
    };
}

} // namespace

// Reconciles the fetched details with the list entry the page was opened from. The fetched series
// is the base, and the entry only corrects the name, the category and missing ids. Without an
// entry the fetched series is returned unchanged.
Series guardSeries(const Series &fetched, const std::optional<Series> &entry)
{
    if (!entry)
        return fetched;
    const Series &listed = *entry;
    // Judged on the listed name and year together, so a marker in either of the two fields counts.
    const bool highRes = looksHighRes(listed.name() + QLatin1Char(' ') + listed.year().value_or(QString()));
    const QString listedName = listed.name().trimmed();
    // A blank or "unknown" listed name never replaces the fetched one. The last comparison is
    // exact, so a difference in case or outer blanks alone is enough to bring the listed name
    // over.
    const bool nameDiffers = !listedName.isEmpty() && listedName.toLower() != QLatin1String("unknown") && listed.name() != fetched.name();
    // With nothing to correct, the one thing still borrowed is the category, and only if the
    // fetched one is blank.
    if (!highRes && !nameDiffers) {
        if (!seriesNonBlank(fetched.categoryId()) && seriesNonBlank(listed.categoryId()))
            return fetched.copyWithCategory(listed.categoryId());
        return fetched;
    }
    SeriesFields fields = fetched.fields();
    if (nameDiffers)
        fields.name = listed.name();
    fields.tmdb = fetched.tmdb() ? fetched.tmdb() : listed.tmdb();
    // A high-resolution entry prefers its own category, any other the fetched one. With "12"
    // listed and "7" fetched, the result is "12" for the former and "7" for the latter; a blank
    // preferred value falls back to the other.
    const std::optional<QString> &first = highRes ? listed.categoryId() : fetched.categoryId();
    const std::optional<QString> &second = highRes ? fetched.categoryId() : listed.categoryId();
    fields.categoryId = seriesNonBlank(first) ? first : second;
    fields.playlistId = seriesNonBlank(fetched.playlistId()) ? fetched.playlistId() : listed.playlistId();
    return Series(std::move(fields));
}

// Prefers the first season above zero in the order seasons() gives: 0, 1, 2 opens season 1. If no
// season is above zero the first one is used, so a series with only season 0 still shows
// something.
std::optional<qint64> defaultSeason(const Series &series)
{
    const QList<qint64> seasons = series.seasons();
    if (seasons.isEmpty())
        return std::nullopt;
    for (qint64 season : seasons) {
        if (season > 0)
            return season;
    }
    return seasons.first();
}

// The flag in the result says whether a resume point chose the season. rebuild() keeps it in
// m_seated, and while it is false the first next-episode answer may still move the picker.
InitialSeason initialSeason(const Series &series, const std::optional<QString> &resumeEpisodeId, std::optional<qint64> resumeSeconds)
{
    const std::optional<NextEpisode> resume = resumeOverride(series, resumeEpisodeId, resumeSeconds);
    // The resume episode's season counts only if the series lists episodes for it; otherwise the
    // default season is used and stays movable.
    if (resume && series.episodes().contains(resume->episode.season()))
        return InitialSeason{resume->episode.season(), true};
    return InitialSeason{defaultSeason(series), false};
}

SeriesDetailController::SeriesDetailController(QObject *parent)
    : ContainerBoundController(parent)
    , m_hero(new SeriesHeroActions(this))
    , m_rowsModel(new EpisodeRowsModel(this))
    , m_tvMode(DeviceTier::tvBox())
{
}

// m_hero is a child object, which QObject would delete only after this class's own members, m_ref
// among them, are already destroyed.
SeriesDetailController::~SeriesDetailController()
{
    // The hero's view goes before this controller's, while the container may still be there.
    delete m_hero;
    m_hero = nullptr;
}

// Before attaching, the launch is only stored, and onAttached() does the first bind. Afterwards a
// new launch binds again at once.
void SeriesDetailController::setLaunch(DetailLaunch *launch)
{
    if (m_launch == launch)
        return;
    m_launch = launch;
    Q_EMIT launchChanged();
    if (m_ref)
        bindView();
}

// The width affects the list of facts and the order caption as well as the layout, so a page
// already showing its body is presented again. No provider is asked for that.
void SeriesDetailController::setScreenWidth(qreal width)
{
    if (qFuzzyCompare(m_screenWidth, width))
        return;
    m_screenWidth = width;
    Q_EMIT layoutChanged();
    if (m_status == Status::Body)
        present();
}

void SeriesDetailController::setTextScale(qreal scale)
{
    // A zero or negative scale is refused, as it would give the rows no usable height.
    if (scale <= 0 || qFuzzyCompare(m_textScale, scale))
        return;
    m_textScale = scale;
    Q_EMIT layoutChanged();
}

void SeriesDetailController::setTvMode(bool on)
{
    if (m_tvMode == on)
        return;
    m_tvMode = on;
    Q_EMIT layoutChanged();
}

// Depends on both the text scale and the width, so the setters of both emit layoutChanged().
int SeriesDetailController::itemExtent() const
{
    return EpisodeCardGeometry::heightOf(m_textScale, detailIsWide(m_screenWidth)) + 8;
}

// The hero is attached before the first bind, because rebuild() hands it its inputs. The unique
// connection keeps a second attach from making every language change bind twice.
void SeriesDetailController::onAttached(ProviderContainer &container)
{
    m_hero->attach(container);
    m_ref = std::make_unique<ViewRef>(container);
    // The texts made here follow the interface language.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &SeriesDetailController::bindView,
            Qt::UniqueConnection);
    bindView();
}

// Hands rebuild() to the view as the function to run. A HolderDisposedError ends here, so it does
// not escape into the setter or signal that led to the call.
void SeriesDetailController::bindView()
{
    if (!m_ref)
        return;
    try {
        m_ref->bind([this] { rebuild(); });
    } catch (const HolderDisposedError &) {
    }
}

void SeriesDetailController::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

QString SeriesDetailController::sharedBy() const
{
    return m_launch && m_launch->series() ? m_launch->series()->sharedBy : QString();
}

// Prefers the merged series and falls back to the launch entry, so the page has a title while the
// details load or after they fail. backdrop() and poster() choose their source the same way.
QString SeriesDetailController::name() const
{
    if (m_merged)
        return m_merged->name();
    return m_launch && m_launch->series() ? m_launch->series()->series.name() : QString();
}

QString SeriesDetailController::activityLabel() const
{
    const QString shown = name();
    return QStringLiteral("📺 ") + (shown.isEmpty() ? QStringLiteral("Series") : shown);
}

QString SeriesDetailController::backdrop() const
{
    const Series *series = m_merged ? &*m_merged : m_launch && m_launch->series() ? &m_launch->series()->series : nullptr;
    return series ? series->backdropPath().value_or(QString()) : QString();
}

QString SeriesDetailController::poster() const
{
    const Series *series = m_merged ? &*m_merged : m_launch && m_launch->series() ? &m_launch->series()->series : nullptr;
    return series ? series->cover().value_or(QString()) : QString();
}

QString SeriesDetailController::director() const
{
    return m_merged ? m_merged->director().value_or(QString()).trimmed() : QString();
}

// The values are season numbers, the same ones pickSeason() expects back.
QVariantList SeriesDetailController::seasonItems() const
{
    QVariantList items;
    for (qint64 season : m_seasons)
        items.append(QVariantMap{{QStringLiteral("value"), int(season)}, {QStringLiteral("label"), seasonPickerLabel(season)}});
    return items;
}

// With no season chosen this reports the first one, and 0 if there are none. A 0 can therefore
// also be a real season 0.
int SeriesDetailController::selectedSeason() const
{
    if (m_season)
        return int(*m_season);
    return m_seasons.isEmpty() ? 0 : int(m_seasons.first());
}

// The values false and true are what pickOrder() takes. The span comes from m_shown, which keeps
// the stored order, so both labels stay the same whichever order is active.
QVariantList SeriesDetailController::orderItems() const
{
    const EpisodeSpan span = episodeSpanOf(m_shown);
    return QVariantList{
        QVariantMap{{QStringLiteral("value"), false}, {QStringLiteral("label"), episodeRangeText(span, false)}},
        QVariantMap{{QStringLiteral("value"), true}, {QStringLiteral("label"), episodeRangeText(span, true)}},
    };
}

QString SeriesDetailController::orderCaption() const
{
    return episodeOrderCaption(episodeSpanOf(m_shown), m_descending, m_screenWidth);
}

QString SeriesDetailController::countText() const
{
    return episodeCountText(int(m_shown.size()));
}

// The order matters: resume point, series details, season, then the lookups that depend on the
// season, and the hero and the display last. While loading or after an error it returns early,
// leaving the remaining members as they were, with m_merged empty so that present() does nothing.
void SeriesDetailController::rebuild()
{
    if (!m_launch || !m_launch->series())
        return;
    const SeriesDetailArgs &args = *m_launch->series();
    const Series &entry = args.series;
    const std::optional<QString> ownPlaylist = seriesNonBlank(entry.playlistId());
    // retry() has to build the same key, blank playlist id turned into none included, or it would
    // invalidate a different entry.
    const AsyncValue<Series> info = m_ref->watch(seriesInfoProvider(TitleInfoKey{entry.seriesId(), ownPlaylist}));

    // The resume point handed on: the caller's, else progress adopted from another device when
    // the home row is already known (this page never starts loading it).
    std::optional<QString> resumeId = args.resumeEpisodeId;
    std::optional<qint64> resumeSeconds = args.resumeSeconds;
    if (!resumeId && m_ref->container().contains(continueWatchingProvider)) {
        std::optional<QString> playlistId = ownPlaylist;
        if (!playlistId)
            playlistId = m_ref->watch(vodPlaylistIdProvider);
        const QString seriesId = entry.seriesId();
        // The selector captures copies of the ids, so it does not depend on this call's locals
        // when it runs again later.
        const std::optional<HouseholdResume> household = m_ref->watch(continueWatchingProvider.select(
            [playlistId, seriesId](const AsyncValue<QList<ContinueItem>> &items) -> std::optional<HouseholdResume> {
                if (!items.hasValue())
                    return std::nullopt;
                return householdResumeFor(*items.valueOrNull(), playlistId, seriesId);
            }));
        if (household) {
            resumeId = household->episodeId;
            resumeSeconds = household->seconds;
        }
    }
    // Kept for present(), which compares them with each episode to fill the progress on its card.
    m_resumeEpisodeId = resumeId;
    m_resumeSeconds = resumeSeconds;

    if (info.isLoading()) {
        // A Retry keeps the error on screen until the answer.
        if (!(m_retrying && m_status == Status::Error)) {
            m_merged.reset();
            setStatus(Status::Loading);
            Q_EMIT bodyChanged();
        }
        return;
    }
    // Cleared on any answer, good or bad, so the next ordinary load shows the loading state again.
    m_retrying = false;
    if (info.hasError() || !info.hasValue()) {
        m_merged.reset();
        setStatus(Status::Error);
        Q_EMIT bodyChanged();
        return;
    }

    const Series merged = guardSeries(*info.valueOrNull(), entry);
    m_merged = merged;
    m_seasons = merged.seasons();

    // Season choice.
    const bool newSeries = m_shownSeriesId != merged.seriesId();
    // The season is chosen anew in three cases: another series, no season yet although some exist
    // now, or a chosen season that has disappeared. In all other cases a refresh keeps the
    // viewer's choice.
    if (newSeries || (!m_season && !m_seasons.isEmpty()) || (m_season && !m_seasons.contains(*m_season))) {
        const InitialSeason chosen = initialSeason(merged, resumeId, resumeSeconds);
        m_season = chosen.season;
        // Another series starts afresh, while for the same series the flag never falls back to
        // false. Otherwise a refresh could let a late answer move the picker again.
        m_seated = newSeries ? chosen.seated : (m_seated || chosen.seated);
        if (newSeries)
            m_descending = false;
    }
    m_shownSeriesId = merged.seriesId();
    // The first next-episode answer moves the picker once; later ones never do.
    const auto next = m_ref->watch(nextToWatchProvider(NextToWatchKey{merged.seriesId(), merged.playlistId()}));
    // With seasons 1 to 3 and no resume point the page opens on 1; a first answer in season 3
    // moves it there. If the viewer then picks 2, later answers leave it alone. An answer without
    // an episode does not use up this one move.
    if (!m_seated && next.hasValue() && !next.hasError() && *next.valueOrNull()) {
        m_seated = true;
        const qint64 season = (*next.valueOrNull())->episode.season();
        if (season != m_season && m_seasons.contains(season))
            m_season = season;
    }

    // The series' own playlist comes first. The general one is watched only if that is blank, and
    // the result may still be none, in which case no progress is loaded and marking as watched
    // does nothing.
    m_playlistId = seriesNonBlank(merged.playlistId());
    if (!m_playlistId)
        m_playlistId = seriesNonBlank(m_ref->watch(vodPlaylistIdProvider));

    // value() gives an empty list for a season without an entry.
    m_shown = m_season ? merged.episodes().value(*m_season) : QList<Episode>();

    // The show lookup only for a series with episodes; the empty show otherwise.
    m_show = TvmazeShow();
    // Seasons can be listed with no episodes in them, so the lists themselves are checked and not
    // just the number of seasons.
    const bool anyEpisodes = std::any_of(merged.episodes().cbegin(), merged.episodes().cend(),
                                         [](const QList<Episode> &season) { return !season.isEmpty(); });
    if (anyEpisodes) {
        const auto show = m_ref->watch(tvmazeShowProvider(TvmazeArgs{merged.name(), merged.year()}));
        if (show.hasValue() && !show.isLoading() && !show.hasError())
            m_show = *show.valueOrNull();
    }

    // Kept watched while this season shows, so its progress is not dropped and recomputed.
    m_progress.clear();
    // The ids are taken from m_shown in stored order, so reversing the list on screen leaves the
    // key unchanged.
    if (m_playlistId && !m_shown.isEmpty()) {
        SeasonProgressKey key{*m_playlistId, {}};
        for (const Episode &episode : m_shown)
            key.episodeIds.append(episode.id());
        const auto progress = m_ref->watch(seasonProgressProvider(key));
        if (progress.hasValue() && !progress.hasError())
            m_progress = *progress.valueOrNull();
    }

    m_wikipedia = m_ref->watch(wikipediaAttributionProvider);

    m_moreLikeTitles.clear();
    const auto moreLike = m_ref->watch(
        moreLikeSeriesProvider(MoreLikeArgs{merged.seriesId(), merged.categoryId(), merged.name(), seriesNonBlank(merged.playlistId()), 12}));
    if (moreLike.hasValue() && !moreLike.isLoading() && !moreLike.hasError())
        m_moreLikeTitles = *moreLike.valueOrNull();

    m_hero->setInputs(merged, m_playlistId, resumeId, resumeSeconds);
    // The display data is filled before the status turns to Body, so whoever reacts to the status
    // change finds it ready.
    present();
    setStatus(Status::Body);
}

// Works only from members set by rebuild(), and starts each list afresh, so it can be called
// repeatedly. Where the series lacks a text, the looked-up show fills the gap.
void SeriesDetailController::present()
{
    if (!m_merged)
        return;
    const Series &series = *m_merged;
    const bool wide = detailIsWide(m_screenWidth);

    // Reverses a copy; m_shown keeps the stored order for the span, the count and the progress
    // key.
    m_displayed = m_shown;
    if (m_descending)
        std::reverse(m_displayed.begin(), m_displayed.end());

    // The two sources are never mixed: one genre of the series' own is enough to ignore all
    // looked-up ones.
    const QStringList ownGenres = seriesGenresOf(series.genre());
    const QStringList lookedUpGenres = m_show.genres.mid(0, kSeriesGenreLimit);
    m_genres = ownGenres.isEmpty() ? lookedUpGenres : ownGenres;

    // The order is year, season count, rating, network and, on a wide page, up to two genres.
    // Facts without a value are left out, so a position in the list has no fixed meaning.
    m_facts.clear();
    if (const std::optional<QString> year = seriesNonBlank(series.year()))
        m_facts.append(*year);
    else if (!m_show.premieredYear().isEmpty())
        m_facts.append(m_show.premieredYear());
    if (!m_seasons.isEmpty())
        m_facts.append(QString::number(m_seasons.size()) + QLatin1Char(' ')
                       + seriesPageText(m_seasons.size() == 1 ? "season_singular" : "season_plural"));
    QString rating = ratingFact(series.rating());
    if (rating.isEmpty())
        rating = ratingFact(m_show.rating);
    if (!rating.isEmpty())
        m_facts.append(rating);
    if (!m_show.network.isEmpty())
        m_facts.append(m_show.network);
    if (wide)
        m_facts += (ownGenres.isEmpty() ? m_show.genres : ownGenres).mid(0, 2);

    if (const std::optional<QString> plot = seriesNonBlank(series.plot()))
        m_plot = *plot;
    else
        m_plot = m_show.plot.trimmed();

    m_rows.clear();
    for (const Episode &episode : m_displayed) {
        // The resume point handed to the page takes precedence over the stored progress. An
        // episode with neither keeps an empty value, which is different from a progress of 0.
        std::optional<double> progress = householdCardProgress(episode, m_resumeEpisodeId, m_resumeSeconds);
        if (!progress && m_progress.contains(episode.id()))
            progress = m_progress.value(episode.id());
        m_rows.append(episodeRowView(series, episode, m_show.episodeFor(episode.season(), episode.episodeNum()), progress).toMap());
    }

    // The series' own cast is one free text and is shown whole; only the looked-up list is cut to
    // the limit.
    if (const std::optional<QString> cast = seriesNonBlank(series.cast()))
        m_castText = cast->trimmed();
    else
        m_castText = m_show.cast.mid(0, kSeriesCastLimit).join(QStringLiteral(", "));

    m_moreLike.clear();
    for (const VodTitle &title : m_moreLikeTitles)
        m_moreLike.append(seriesRailItem(title));
    // The row model is updated before bodyChanged(), so handlers of that signal see rows that
    // match the other texts.
    m_rowsModel->setRows(m_rows);
    Q_EMIT bodyChanged();
    // Fires once in the life of this controller, not again for another season, order or launch.
    if (!m_firstEpisodesShown && !m_rows.isEmpty()) {
        m_firstEpisodesShown = true;
        Q_EMIT firstEpisodesShown();
    }
}

// The flag is set before the invalidation, because rebuild() reads it when it meets the loading
// state, to keep the error visible.
void SeriesDetailController::retry()
{
    if (!m_ref || !m_launch || !m_launch->series())
        return;
    const Series &entry = m_launch->series()->series;
    m_retrying = true;
    m_ref->invalidate(seriesInfoProvider(TitleInfoKey{entry.seriesId(), seriesNonBlank(entry.playlistId())}));
}

// Ignores a season the series does not have and the one already chosen. The view is bound again
// because the progress being watched depends on the season's episodes.
void SeriesDetailController::pickSeason(int season)
{
    if (!m_seasons.contains(season) || m_season == season)
        return;
    m_season = season;
    bindView();
}

// The order changes no watched data, so presenting again is enough.
void SeriesDetailController::pickOrder(bool descending)
{
    if (m_descending == descending)
        return;
    m_descending = descending;
    present();
}

// `index` counts in m_moreLikeTitles, which has the same order as the rail items. The new page
// replaces this one and gets no resume point.
void SeriesDetailController::openMoreLike(int index)
{
    if (index < 0 || index >= m_moreLikeTitles.size())
        return;
    const VodTitle title = m_moreLikeTitles[index];
    if (const Movie *movie = std::get_if<Movie>(&title))
        detail::detachTask(openMovieDetail(this, MovieDetailArgs{*movie, std::nullopt, QString()}, DetailOpen::replace), "more like film");
    else
        detail::detachTask(openSeriesDetail(this, SeriesDetailArgs{std::get<Series>(title), std::nullopt, std::nullopt, QString()},
                                            DetailOpen::replace),
                           "more like series");
}

// Looks in the displayed order: with ten episodes in descending order, row 0 is the last one. The
// copy it returns stays valid if the list is rebuilt during a later wait.
std::optional<Episode> SeriesDetailController::displayedAt(int index) const
{
    if (index < 0 || index >= m_displayed.size())
        return std::nullopt;
    return m_displayed[index];
}

void SeriesDetailController::playEpisode(int index)
{
    detail::detachTask(playEpisodeAt(index), "series episode play");
}

void SeriesDetailController::markWatched(int index)
{
    detail::detachTask(markWatchedAt(index), "series mark watched");
}

// Does nothing once the container is gone or disposed, so callers need not test for that first.
void SeriesDetailController::notice(const QString &text)
{
    if (ProviderContainer *c = container(); c && !c->isDisposed())
        c->read(playerSnackProvider)(this, text, kSeriesNoticeTime);
}

// The episode and the series are copied before the first wait, because a rebuild in the meantime
// can replace m_displayed and m_merged.
QCoro::Task<void> SeriesDetailController::playEpisodeAt(int index)
{
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> c = container();
    const std::optional<Episode> episode = displayedAt(index);
    if (!episode || !m_merged || !c || c->isDisposed())
        co_return;
    const Series series = *m_merged;
    // The episode's own saved position, never the hero's resume point.
    auto building = buildEpisodePlayable(*c, *episode, series);
    const std::optional<Playable> playable = co_await std::move(building);
    // The page is checked first: past this point notice() and openPlayer() use `this`, which may
    // have been destroyed during the wait.
    if (!alive || !c || c->isDisposed())
        co_return;
    if (!playable) {
        notice(seriesPageText("unable_to_play"));
        co_return;
    }
    OpenPlayerOptions options;
    options.episodes = seriesEpisodeQueue(series, episode->id());
    auto opening = openPlayer(this, *c, *playable, std::move(options));
    co_await std::move(opening);
    // Uses only the coroutine's own copies and the guarded container pointer, so the progress is
    // refreshed even if the page has gone in the meantime.
    if (c && !c->isDisposed())
        invalidateEpisodeProgress(*c, series.seriesId(), series.playlistId());
}

// Needs a playlist id as well as an episode, since the progress is recorded under it.
QCoro::Task<void> SeriesDetailController::markWatchedAt(int index)
{
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> c = container();
    const std::optional<Episode> episode = displayedAt(index);
    if (!episode || !m_merged || !m_playlistId || !c || c->isDisposed())
        co_return;
    const Series series = *m_merged;
    const QString playlistId = *m_playlistId;
    // The full duration is recorded as the position too, which puts the episode at its end. An
    // unknown duration gives 0 for both, and the completed flag alone then marks it as watched.
    const qint64 duration = episode->durationSecs().value_or(0);
    const std::shared_ptr<HistoryRepository> history = c->read(historyRepositoryProvider);
    if (!history)
        co_return;
    ProgressDetails details;
    details.durationSeconds = duration;
    details.completed = true;
    details.seriesId = series.seriesId();
    auto recording = history->recordProgress(episode->id(), contentTypeOf(PlayKind::episode), playlistId, duration, details);
    co_await std::move(recording);
    // The record is already written at this point; if the page is gone, only the refresh and the
    // notice are skipped.
    if (!alive || !c || c->isDisposed())
        co_return;
    invalidateEpisodeProgress(*c, series.seriesId(), series.playlistId());
    notice(episodeCode(*episode) + QLatin1Char(' ') + seriesPageText("marked_as_watched"));
}

// Translates the key rules into names. Only row 0 gives one: with the picker shown it is "season",
// else "sort" if that is shown, else "first". For other rows the string is empty.
QString SeriesDetailController::upFromRow(int index, bool pickerShown, bool sortShown) const
{
    PageShape shape;
    shape.picker = pickerShown;
    shape.sort = sortShown;
    // Just enough rows for `index` to exist; the rule for Up from a row does not look at the
    // count.
    shape.rows = index + 1;
    switch (keyTargetFor(PageNode::Row, index, Qt::Key_Up, Qt::LeftToRight, shape)) {
    case KeyTarget::ToSeason:
        return QStringLiteral("season");
    case KeyTarget::ToSort:
        return QStringLiteral("sort");
    case KeyTarget::ToFirstAction:
        return QStringLiteral("first");
    default:
        return QString();
    }
}

// Decides from its arguments alone where a key moves the focus. Pass means this table has no
// target for the key, while Stay means the focus is to remain where it is.
SeriesDetailController::KeyTarget SeriesDetailController::keyTargetFor(PageNode from, int row, int key, Qt::LayoutDirection direction,
                                                                       const PageShape &shape)
{
    // Down goes to the first of what lies below that the page shows.
    const auto below = [&shape](PageNode node) {
        // From the actions the order is extras, season picker, order switch, first row, skipping
        // what is not shown. The picker and the switch share one line, so Down from either goes
        // straight to the rows, or gives Pass if there are none.
        if (node == PageNode::Actions && shape.extras)
            return KeyTarget::ToExtras;
        if ((node == PageNode::Actions || node == PageNode::Extras) && shape.picker)
            return KeyTarget::ToSeason;
        if ((node == PageNode::Actions || node == PageNode::Extras) && shape.sort)
            return KeyTarget::ToSort;
        return shape.rows > 0 ? KeyTarget::ToFirstRow : KeyTarget::Pass;
    };
    const int step = logicalStep(key, direction);
    switch (from) {
    case PageNode::Actions:
    case PageNode::Extras:
        return key == Qt::Key_Down ? below(from) : KeyTarget::Pass;
    case PageNode::Season:
        if (key == Qt::Key_Down)
            return below(from);
        // The order switch lies at the row's other end, past the count.
        return step > 0 && shape.sort ? KeyTarget::ToSort : KeyTarget::Pass;
    case PageNode::Sort:
        if (key == Qt::Key_Down)
            return below(from);
        return step < 0 && shape.picker ? KeyTarget::ToSeason : KeyTarget::Pass;
    case PageNode::Row:
        // A row spans the page: the focus never leaves it sideways, in either direction.
        if (step != 0)
            return KeyTarget::Stay;
        // Only Up from the first row leaves the list; between rows the result is Pass.
        if (key != Qt::Key_Up || row != 0)
            return KeyTarget::Pass;
        if (shape.picker)
            return KeyTarget::ToSeason;
        if (shape.sort)
            return KeyTarget::ToSort;
        return KeyTarget::ToFirstAction;
    }
    return KeyTarget::Pass;
}

// Fills in the row count from the episodes now displayed, so the caller only says which controls
// are visible.
SeriesDetailController::KeyTarget SeriesDetailController::keyTarget(PageNode from, int row, int key, Qt::LayoutDirection direction,
                                                                    bool extrasShown, bool pickerShown, bool sortShown) const
{
    PageShape shape;
    shape.extras = extrasShown;
    shape.picker = pickerShown;
    shape.sort = sortShown;
    shape.rows = int(m_displayed.size());
    return keyTargetFor(from, row, key, direction, shape);
}

// Moves by 40 percent of the screen height within the scroll range. At offset 100 with height 1000
// and maximum 300, Down aims at 500 and gives 300; Down again from there gives -1, meaning there
// is nothing left to scroll.
qreal SeriesDetailController::pageScrollTarget(qreal offset, qreal maxOffset, qreal screenHeight, bool down) const
{
    const qreal step = 0.4 * screenHeight;
    // std::clamp needs an upper bound that is not below the lower one, so a negative maximum is
    // raised to 0.
    const qreal target = std::clamp(offset + (down ? step : -step), 0.0, std::max(0.0, maxOffset));
    return std::abs(target - offset) >= 1 ? target : -1;
}

} // namespace zv
