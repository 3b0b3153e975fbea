/*
 * Turns what is typed or picked on the search screen into a query, and the query's answer into
 * list rows, chip labels and a view name. Input ends in setQuery, which writes
 * searchQueryProvider; the binding made in onAttached watches it, takes over the loading, failed
 * and answer state, and has rebuildRows fill the row model before answerChanged goes out. A tab
 * change rebuilds the rows from the answer already held, without a new search. Opening a row and
 * writing recent searches run as detached coroutines that may outlast the controller, so they
 * carry their own copies and guards.
 */
#include "features/search/search_screen_controller.h"

#include "core/diag/screen_trace.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "core/text/title_match.h"
#include "features/detail/detail_routes.h"
#include "features/player/player_routes.h"
#include "features/search/recent_search_repository.h"
#include "state/content_actions/playable_builders.h"
#include "widgets/adult_gate.h"
#include "widgets/snack_bar.h"

#include <algorithm>
#include <utility>
#include <QPointer>
#include <QQmlEngine>

namespace zv {

namespace {

// Stands in a chip where a count would be when that section, or the whole search, failed.
const QChar kDash(0x2014);

// The word stored in a row's kind. resultAt compares against the same words, so both change
// together; the keys of sectionTitleKey differ ("movies" there, "movie" here).
QString kindKey(SearchKind kind)
{
    switch (kind) {
    case SearchKind::live: return QStringLiteral("live");
    case SearchKind::movie: return QStringLiteral("movie");
    case SearchKind::series: break;
    }
    return QStringLiteral("series");
}

QString sectionTitleKey(SearchKind kind)
{
    switch (kind) {
    case SearchKind::live: return QStringLiteral("live");
    case SearchKind::movie: return QStringLiteral("movies");
    case SearchKind::series: break;
    }
    return QStringLiteral("series");
}

QString rowKindLabel(SearchKind kind)
{
    switch (kind) {
    case SearchKind::live: return uiText(QStringLiteral("live_channel"));
    case SearchKind::movie: return uiText(QStringLiteral("movie"));
    case SearchKind::series: break;
    }
    return uiText(QStringLiteral("series"));
}

// 50 hits give "50", or "50+" when capped; a capped count of 0 stays "0".
QString countText(qsizetype count, bool capped)
{
    return QString::number(count) + (count >= 1 && capped ? QStringLiteral("+") : QString());
}

// The rating fact of the detail headers: a star and one decimal.
QString searchRatingFact(const std::optional<QString> &rating)
{
    return rating ? QStringLiteral("\u2605 ") + *rating : QString();
}

// The order returned here is the order of the sections in the list. A tab value without a case,
// All included, gets all three kinds.
QList<SearchKind> kindsOfTab(int tab)
{
    switch (tab) {
    case SearchScreenController::Live: return {SearchKind::live};
    case SearchScreenController::Movies: return {SearchKind::movie};
    case SearchScreenController::SeriesTab: return {SearchKind::series};
    default: break;
    }
    return {SearchKind::live, SearchKind::movie, SearchKind::series};
}

// Takes its arguments by value: the coroutine's frame keeps them across each co_await, while the
// caller goes on at the first suspension and a later answer may replace the list the hit came
// from.
QCoro::Task<void> openSearchResult(QPointer<QObject> context, QPointer<ProviderContainer> container, std::shared_ptr<bool> alive,
                                   SearchResult hit)
{
    if (!container || !context)
        co_return;
    auto asking = passAdultGate(context, *container, hit.adult);
    const bool passed = co_await std::move(asking);
    // The controller, the container or the context may have gone while the gate was awaited. The
    // flag is shared, so it can still be read after the controller's destructor has set it to
    // false.
    if (!passed || !*alive || !container || !context)
        co_return;
    if (const Movie *movie = std::get_if<Movie>(&hit.item)) {
        auto opening = openMovieDetail(context, MovieDetailArgs{*movie, std::nullopt, {}});
        co_await std::move(opening);
        co_return;
    }
    if (const Series *series = std::get_if<Series>(&hit.item)) {
        auto opening = openSeriesDetail(context, SeriesDetailArgs{*series, std::nullopt, std::nullopt, {}});
        co_await std::move(opening);
        co_return;
    }
    // With Movie and Series ruled out the item has to be a channel, as std::get throws on any
    // other alternative. A channel must first be built into a playable; when none comes back, a
    // three-second message is shown instead of the player.
    auto building = buildLivePlayable(*container, std::get<LiveChannel>(hit.item));
    const std::optional<Playable> playable = co_await std::move(building);
    if (!*alive || !container || !context)
        co_return;
    if (!playable) {
        if (const PlayerSnack show = container->read(playerSnackProvider))
            show(context, uiText(QStringLiteral("unable_to_play")), std::chrono::seconds(3));
        co_return;
    }
    auto playing = openPlayer(context, *container, *playable);
    co_await std::move(playing);
}

} // namespace

SearchScreenController::SearchScreenController(QObject *parent) : ContainerBoundController(parent) {}

// Tells an openSearchResult still waiting on the gate or on a playable to stop; it holds its own
// reference to the flag.
SearchScreenController::~SearchScreenController()
{
    *m_alive = false;
}

void SearchScreenController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_debounce = std::make_unique<ClockTimer>(*container.read(searchClockProvider));
    // Coming back shows the last query and its answer.
    m_query = container.read(searchQueryProvider).trimmed();
    // m_query is filled before the binding exists, so a run that finds the same query neither
    // resets the tab nor emits queryChanged.
    setText(m_query);
    // The callback is empty because only the subscription matters here; the value is not used.
    m_ref->listen(searchWarmProvider, [](const AsyncValue<bool> *, const AsyncValue<bool> &) {});
    m_ref->bind([this] {
        const QString q = m_ref->watch(searchQueryProvider).trimmed();
        // Another query starts on the All tab again. Since the provider's text is trimmed before
        // the comparison, added outer spaces do not count as a new query.
        if (q != m_query) {
            m_query = q;
            if (m_tab != All) {
                m_tab = All;
                Q_EMIT tabChanged();
            }
            Q_EMIT queryChanged();
        }
        if (q.isEmpty()) {
            m_loading = false;
            m_failed = false;
            m_answer = SearchResults{};
        } else {
            // Watched only for a query that is not empty. While it loads, m_answer and m_failed
            // keep their former values, so the chips go on showing the former counts or dashes
            // until the new result is in.
            const AsyncValue<SearchResults> value = m_ref->watch(searchResultsProvider);
            m_loading = value.isLoading();
            if (!value.isLoading() && value.hasError()) {
                m_failed = true;
            } else if (!value.isLoading() && value.hasValue()) {
                m_failed = false;
                m_answer = *value.valueOrNull();
            }
        }
        // The rows come before answerChanged because view() reads their number. rowsRenewed
        // follows last, when the view's name can already be read for the new state.
        const bool renewed = rebuildRows();
        Q_EMIT answerChanged();
        if (renewed)
            Q_EMIT rowsRenewed();
        // The counts alone, not the query: what was searched for stays out of the log.
        if (!q.isEmpty() && !m_loading) {
            qCInfo(lcSearch).noquote() << "search tabs:" << tabLabels().join(QStringLiteral(" | "));
            traceRows();
        }

        const AsyncValue<QStringList> recent = m_ref->watch(recentSearchesProvider);
        // A list that is loading without a value, or is equal to the held one, leaves m_recent
        // alone and sends no signal.
        if (recent.hasValue() && recent.valueOrNull() && *recent.valueOrNull() != m_recent) {
            m_recent = *recent.valueOrNull();
            Q_EMIT recentSearchesChanged();
        }
    });
}

void SearchScreenController::traceRows()
{
    // The screen trace's lines are off unless a test or bench turns them on, so the query may
    // be named there: its frame line tells when this query's rows reached the screen.
    QQmlEngine *engine = qmlEngine(this);
    // There is no engine when the controller was not made by QML, as when C++ code constructs it
    // directly; then there is nothing to trace to.
    if (!engine)
        return;
    static const int traceType = qmlTypeId("ZelvoView", 1, 0, "ScreenTrace");
    if (auto *trace = engine->singletonInstance<ScreenTrace *>(traceType))
        trace->shown(QStringLiteral("searchRows"), m_query);
}

QStringList SearchScreenController::tabLabels() const
{
    // The first chip counts the whole answer and gets its "+" as soon as one section is capped. A
    // failed section shows a dash on its own chip only, while a failed search puts one on all
    // four.
    QString all = uiText(QStringLiteral("all")) + u' ';
    if (m_failed)
        all += kDash;
    else
        all += countText(m_answer.total(), !m_answer.capped.isEmpty());
    QStringList out{all};
    for (SearchKind kind : {SearchKind::live, SearchKind::movie, SearchKind::series}) {
        QString label = uiText(sectionTitleKey(kind)) + u' ';
        if (m_failed || m_answer.failed.contains(kind))
            label += kDash;
        else
            label += countText(m_answer.of(kind).size(), m_answer.capped.contains(kind));
        out.append(label);
    }
    return out;
}

QString SearchScreenController::view() const
{
    // The order of the checks matters. Loading comes before failed because m_failed keeps its
    // value while the next answer loads, so a retyped query shows "loading" rather than the old
    // failure.
    if (m_query.isEmpty())
        return QStringLiteral("idle");
    if (m_loading)
        return QStringLiteral("loading");
    if (m_failed)
        return QStringLiteral("failed");
    // Without hits, "noResults" is claimed only when the answer is complete; otherwise a section
    // that could not be searched might have held some.
    if (m_answer.isEmpty())
        return m_answer.incomplete() ? QStringLiteral("failed") : QStringLiteral("noResults");
    // The answer has hits, but none in the selected tab. That is a failure if the tab's own
    // section failed, and an empty tab if not.
    if (m_rows->size() == 0) {
        for (SearchKind kind : kindsOfTab(m_tab)) {
            if (m_answer.failed.contains(kind))
                return QStringLiteral("failed");
        }
        return QStringLiteral("nothingInTab");
    }
    return QStringLiteral("list");
}

QString SearchScreenController::noResultsTitle() const
{
    return uiText(QStringLiteral("no_results")) + QStringLiteral(" · \"") + m_query + u'"';
}

QStringList SearchScreenController::moodWords() const
{
    // Not translated: they are search words.
    return {QStringLiteral("Action"), QStringLiteral("Comedy"), QStringLiteral("Drama"), QStringLiteral("Documentary"),
            QStringLiteral("Kids"), QStringLiteral("Sports"), QStringLiteral("News"), QStringLiteral("Thriller")};
}

// Builds the selected tab's lines from m_answer and returns whether the list should start again
// from its top. An empty query or a failed search gives no lines.
bool SearchScreenController::rebuildRows()
{
    // While the next answer loads the list is hidden and keeps its lines, so that answer
    // changes them in place rather than making every delegate again.
    if (!m_query.isEmpty() && m_loading && !m_failed) {
        m_rowsHeld = true;
        return false;
    }
    QList<SearchRow> rows;
    if (!m_query.isEmpty() && !m_failed) {
        bool first = true;
        for (SearchKind kind : kindsOfTab(m_tab)) {
            const QList<SearchResult> &hits = m_answer.of(kind);
            // A section without hits gets no header either, so a header is always followed by at
            // least one hit.
            if (hits.isEmpty())
                continue;
            SearchRow header;
            header.header = true;
            header.title = uiText(sectionTitleKey(kind));
            header.count = countText(hits.size(), m_answer.capped.contains(kind));
            rows.append(std::move(header));
            const QString kindLabel = rowKindLabel(kind);
            const QString kindName = kindKey(kind);
            for (qsizetype i = 0; i < hits.size(); ++i) {
                const SearchResult &hit = hits.at(i);
                QStringList second{kindLabel};
                if (hit.year && !hit.year->isEmpty())
                    second.append(*hit.year);
                if (const QString rating = searchRatingFact(hit.rating); !rating.isEmpty())
                    second.append(rating);
                SearchRow row;
                row.kind = kindName;
                // The index counts within the section, not the list. With 2 channels and 3 films,
                // the rows are header, 2 hits, header, 3 hits: the second film is row 5 but has
                // hitIndex 1, which is what resultAt expects.
                row.hitIndex = static_cast<int>(i);
                row.title = kind == SearchKind::live ? hit.title : shownTitle(hit.title);
                row.subtitle = second.join(QStringLiteral(" · "));
                row.image = hit.image.value_or(QString());
                // True for one row of the whole list, not for the first of each section.
                row.first = first;
                rows.append(std::move(row));
                first = false;
            }
        }
    }
    // After a hold the result is true even if the new lines equal the old ones: "dun" and "dune"
    // may find the same titles, yet it is another answer. apply stands left of the || so that it
    // runs in both cases.
    const bool held = std::exchange(m_rowsHeld, false);
    return m_rows->apply(std::move(rows)) || held;
}

QString SearchScreenController::shownTitle(const QString &title)
{
    // The next key's answer mostly holds the same titles, and their display form costs a
    // pattern match each.
    if (const auto it = m_shownTitles.constFind(title); it != m_shownTitles.cend())
        return *it;
    // Bounds the cache at 4096 titles by dropping it whole; titles still in use are simply worked
    // out again.
    if (m_shownTitles.size() >= 4096)
        m_shownTitles.clear();
    const QString shown = displayTitle(title);
    m_shownTitles.insert(title, shown);
    return shown;
}

void SearchScreenController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void SearchScreenController::setQuery(const QString &trimmed)
{
    // Before onAttached there is no provider to write to, and the query is dropped. Afterwards the
    // binding reacts to the write, so no caller updates m_query itself.
    if (m_ref)
        m_ref->set(searchQueryProvider, trimmed);
}

void SearchScreenController::edit(const QString &text)
{
    // Stored without textChanged, since the text came from the box. It must be stored all the
    // same: otherwise setText in clearBox could find m_text already empty and send no signal,
    // leaving the typed text standing.
    m_text = text;
    if (!m_debounce)
        return;
    const QString trimmed = text.trimmed();
    m_debounce->start(debounce, [this, trimmed] { setQuery(trimmed); });
}

void SearchScreenController::runQuery(const QString &text)
{
    // Without this, typing "ac" and picking "Action" within 300 ms would let the waiting edit put
    // "ac" back as the query.
    if (m_debounce)
        m_debounce->cancel();
    setText(text);
    const QString trimmed = text.trimmed();
    setQuery(trimmed);
    if (!trimmed.isEmpty())
        recordRecent(trimmed);
    Q_EMIT releaseFocus();
}

void SearchScreenController::submit(const QString &text)
{
    runQuery(text);
}

void SearchScreenController::pickQuery(const QString &text)
{
    runQuery(text);
}

void SearchScreenController::clearBox()
{
    // A waiting edit would otherwise bring the cleared query back.
    if (m_debounce)
        m_debounce->cancel();
    setText(QString());
    setQuery(QString());
}

void SearchScreenController::selectTab(int tab)
{
    // Values from QML are plain ints, so those outside the enum are ignored, as is the tab already
    // selected.
    if (tab < All || tab > SeriesTab || tab == m_tab)
        return;
    m_tab = tab;
    // Rebuilt before the signals, so that handlers reading view() see the new tab's rows. While an
    // answer loads the lines stay held, and the new tab takes effect when it arrives.
    const bool renewed = rebuildRows();
    Q_EMIT tabChanged();
    Q_EMIT answerChanged();
    if (renewed)
        Q_EMIT rowsRenewed();
}

void SearchScreenController::recordRecent(const QString &trimmed)
{
    ProviderContainer *c = container();
    if (!c)
        return;
    const std::shared_ptr<RecentSearchRepository> repo = c->read(recentSearchRepositoryProvider);
    QPointer<ProviderContainer> guard(c);
    // The search does not wait for the list; a failed write only loses the entry.
    detail::detachTask(
        [](std::shared_ptr<RecentSearchRepository> r, QString text, QPointer<ProviderContainer> g) -> QCoro::Task<void> {
            // The lambda takes parameters instead of captures: the closure is a temporary that
            // dies with this statement, whereas parameters live in the coroutine's frame. The
            // revision is raised only after the write has finished, and not at all if it throws.
            auto adding = r->add(text);
            co_await std::move(adding);
            if (g)
                g->update(recentSearchRevisionProvider, [](int v) { return v + 1; });
        }(repo, trimmed, guard),
        "recording a recent search");
}

void SearchScreenController::clearRecent()
{
    ProviderContainer *c = container();
    if (!c)
        return;
    const std::shared_ptr<RecentSearchRepository> repo = c->read(recentSearchRepositoryProvider);
    QPointer<ProviderContainer> guard(c);
    detail::detachTask(
        [](std::shared_ptr<RecentSearchRepository> r, QPointer<ProviderContainer> g) -> QCoro::Task<void> {
            // Same pattern as in recordRecent: parameters rather than captures, and the revision
            // goes up only once the clearing has succeeded.
            auto clearing = r->clear();
            co_await std::move(clearing);
            if (g)
                g->update(recentSearchRevisionProvider, [](int v) { return v + 1; });
        }(repo, guard),
        "clearing the recent searches");
}

const SearchResult *SearchScreenController::resultAt(const QString &kind, int index) const
{
    // A word other than "live" or "movie" means series. The pointer returned leads into m_answer
    // and holds only until the next answer, which is why openRow passes a copy on.
    const SearchKind k = kind == QLatin1StringView("live")    ? SearchKind::live
                         : kind == QLatin1StringView("movie") ? SearchKind::movie
                                                              : SearchKind::series;
    const QList<SearchResult> &hits = m_answer.of(k);
    if (index < 0 || index >= hits.size())
        return nullptr;
    return &hits.at(index);
}

void SearchScreenController::openRow(const QString &kind, int index, QObject *context)
{
    ProviderContainer *c = container();
    const SearchResult *hit = resultAt(kind, index);
    if (!c || !hit)
        return;
    // A null context falls back to the controller itself, as openSearchResult gives up without
    // one.
    detail::detachTask(openSearchResult(QPointer<QObject>(context ? context : this), QPointer<ProviderContainer>(c), m_alive, *hit),
                       "opening a search result");
}

int SearchScreenController::nextResultRow(int from, int step) const
{
    // Held lines belong to the former answer, so no key move may land on them.
    if (m_rowsHeld)
        return -1;
    // With rows header, hit, hit, header, hit, a step of 1 from row 2 passes header 3 and gives 4;
    // a step of -1 from row 1 meets only header 0 and gives -1.
    for (int i = from + step; i >= 0 && i < m_rows->size(); i += step)
        if (!m_rows->at(i).header)
            return i;
    return -1;
}

int SearchScreenController::firstResultRow() const
{
    // Starting at -1 makes row 0 the first one looked at.
    return std::max(nextResultRow(-1, 1), 0);
}

} // namespace zv
