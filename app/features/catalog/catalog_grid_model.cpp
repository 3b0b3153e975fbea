/*
 * Keeps the catalogue grid's view state and turns it into list rows, a badge and a body. Items and
 * parameters come in through setParams and typed text through setQuery; both refilter into a list
 * of indexes, from which the shown count, the placeholder row and the playlist marks are derived.
 * User picks leave through the owner's callbacks, and the changed selection or sort returns with
 * the next setParams. The two popups are coroutines that wait for an answer, which the popup
 * stores in the model before it closes. Without attach there is no debouncer, so setQuery filters
 * but does not report the text.
 */
#include "features/catalog/catalog_grid_model.h"

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "core/shell/device_tier.h"
#include "core/text/debouncer.h"
#include "core/text/title_match.h"
#include "features/catalog/catalog_category_picker.h"
#include "state/active_content.h"
#include "state/catalog/catalogue_state.h"
#include "state/live/media_groups_state.h"
#include "state/parental/adult_filter.h"
#include "state/playlist_health.h"
#include "state/preference_switches.h"
#include "state/search/search_answering.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"

#include <QMetaObject>
#include <QUrl>

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCatalogGrid, "zv.catalog.grid")

namespace zv {

const Provider<Clock *> catalogGridClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("catalogGridClockProvider");

const Provider<bool> catalogTvModeProvider = Provider<bool>([](Ref &) { return DeviceTier::tvBox(); }).named("catalogTvModeProvider");

namespace {

const QUrl kCatalogPickerSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/CatalogCategoryPickerSheet.qml"));
const QUrl kCatalogSortMenuUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/CatalogSortMenu.qml"));

QString gridText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

const QString kNoMatchesPickHint = QStringLiteral("Search scans the loaded titles — pick a category to search it fully.");
const QString kNoMatchesHint = QStringLiteral("Try a different search.");
const QString kEmptyHint = QStringLiteral("Try a different genre.");
const QString kPlainM3uBody = QStringLiteral(
    "“{playlist}” is a plain M3U playlist — it carries live channels only, with no films or shows. Use the playlist button "
    "above to pick one that has them.");

// An absent text becomes an invalid QVariant, so it stays distinct from a text that is present but
// empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// The braces fill CatalogPickerInput by position, so this order must follow the order of its
// fields.
CatalogPickerInput pickerInputOf(const CatalogGridParams &params)
{
    return {params.categories, params.selectedCategoryId, params.groups, params.offerCinema, params.hasManageGroups};
}

} // namespace

// The fixed format keeps the decimal for whole numbers: 7 reads "7.0".
std::optional<QString> catalogRatingText(std::optional<double> rating)
{
    if (!rating)
        return std::nullopt;
    return QString::number(*rating, 'f', 1);
}

// The fields are filled by position, and poster, year, rating, playlist and id are all optional
// strings: a swapped pair would still compile. The Series overload below follows the same order.
CatalogGridItem catalogGridItemOf(const Movie &movie, bool withPlaylist)
{
    return {movie.name(),
            movie.streamIcon(),
            movie.year(),
            catalogRatingText(movie.rating()),
            withPlaylist ? movie.playlistId() : std::nullopt,
            movie.streamId(),
            isAdultItemTitle(movie.name())};
}

CatalogGridItem catalogGridItemOf(const Series &series, bool withPlaylist)
{
    return {series.name(),
            series.cover(),
            series.year(),
            catalogRatingText(series.rating()),
            withPlaylist ? series.playlistId() : std::nullopt,
            series.seriesId(),
            isAdultItemTitle(series.name())};
}

// Finished counting gives none, and so does a share that rounds down to zero: 3 of 10 gives 30,
// 249 of 250 gives 99, but 1 of 250 gives 0 and therefore nothing.
std::optional<int> countingPercent(const std::optional<CatalogueStats> &stats)
{
    if (!stats || stats->categories.isEmpty())
        return std::nullopt;
    const qint64 of = stats->categories.size();
    const qint64 counted = stats->counted;
    if (counted <= 0 || counted >= of)
        return std::nullopt;
    const qint64 percent = counted * 100 / of;
    if (percent <= 0 || percent >= 100)
        return std::nullopt;
    return int(percent);
}

std::optional<qint64> displayCount(const std::optional<CatalogueStats> &stats, const std::optional<QString> &categoryId)
{
    if (!stats)
        return std::nullopt;
    const qint64 count = categoryId ? stats->forId(*categoryId) : stats->total;
    if (count <= 0)
        return std::nullopt;
    return count;
}

// The order of the tests decides. A typed search wins and may show 0; a media group has no count
// of its own; the scope total stands in only when there are no statistics and no selection. A
// selected category without statistics gets no count.
std::optional<qint64> catalogBadgeCount(const QString &searchText, int filteredCount, const CatalogGridParams &params)
{
    if (!searchText.trimmed().isEmpty())
        return filteredCount;
    if (isGroupSel(params.selectedCategoryId))
        return std::nullopt;
    if (!params.stats && !params.selectedCategoryId)
        return params.scopeTotal;
    return displayCount(params.stats, params.selectedCategoryId);
}

QList<int> filterCatalogItems(const QList<CatalogGridItem> &items, const QString &searchText)
{
    QList<int> out;
    const QString q = searchText.trimmed().toLower();
    out.reserve(items.size());
    if (q.isEmpty()) {
        for (qsizetype i = 0; i < items.size(); ++i)
            out.append(int(i));
        return out;
    }
    // The alias matcher is built once per search text and reused for the whole list.
    const std::function<bool(const QString &)> alias = brandAliasMatcher(q);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (searchNameMatches(items[i].title, q, alias))
            out.append(int(i));
    }
    return out;
}

// Stops at the second distinct id: "p1", blank, "p1" is not mixed, while "p1", "p2" is. The
// indexes must be valid for `items`.
bool catalogItemsMixPlaylists(const QList<CatalogGridItem> &items, const QList<int> &shownIndexes)
{
    std::optional<QString> first;
    for (int index : shownIndexes) {
        const QString id = items[index].playlistId.value_or(QString()).trimmed();
        if (id.isEmpty())
            continue;
        if (!first)
            first = id;
        else if (*first != id)
            return true;
    }
    return false;
}

CatalogGridModel::CatalogGridModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The debounced callback captures this model, so a pending one is disposed of before the members
// go away.
CatalogGridModel::~CatalogGridModel()
{
    if (m_debounce)
        m_debounce->dispose();
}

// May be called again: the old debouncer is disposed of first, so a text still waiting on the
// previous clock is dropped.
void CatalogGridModel::attach(ProviderContainer &container)
{
    m_container = &container;
    if (m_debounce)
        m_debounce->dispose();
    m_debounce = std::make_unique<Debouncer>(*container.read(catalogGridClockProvider));
    const bool tv = container.read(catalogTvModeProvider);
    if (tv != m_tv) {
        m_tv = tv;
        Q_EMIT tvModeChanged();
    }
    m_ref = std::make_unique<ViewRef>(container);
    // All three holders are watched on each run, before any decision, so a change in one of them
    // reruns this. The results are stored because updateBody also runs from setParams and
    // setQuery, outside the binding.
    m_ref->bind([this] {
        m_unusable = m_ref->watch(playlistUnusableProvider);
        const std::optional<Playlist> down = m_ref->watch(vodProviderIsDownProvider);
        const std::optional<Playlist> plain = m_ref->watch(vodPlaylistWithoutVodProvider);
        m_downName = down ? std::optional<QString>(down->name) : std::nullopt;
        m_plainM3uName = plain ? std::optional<QString>(plain->name) : std::nullopt;
        updateBody();
    });
}

// Only the presence of the Up handler is visible to QML, so replacing one handler with another
// sends no signal.
void CatalogGridModel::setCallbacks(CatalogGridCallbacks callbacks)
{
    const bool upBefore = handlesUpFromFirstRow();
    m_callbacks = std::move(callbacks);
    if (upBefore != handlesUpFromFirstRow())
        Q_EMIT callbacksChanged();
}

// Compares the new state with the old one first, then replaces it, and sends signals last. The
// view state is adjusted between the two: the first call shows one page, and later calls go back
// to one page only for a cleared search, a new selection or a new sort.
void CatalogGridModel::setParams(QList<CatalogGridItem> items, CatalogGridParams params)
{
    const bool first = !m_hasParams;
    const CatalogGridParams old = std::move(m_params);
    // Must be worked out before `items` is moved away. The shared-buffer test comes first because
    // it is cheap; the element by element comparison runs only for a different buffer.
    const bool sameItems = !first && (items.isSharedWith(m_items) || items == m_items);
    const int oldShown = m_shown;
    const QString oldSearch = m_searchText;

    m_items = std::move(items);
    m_params = std::move(params);
    m_hasParams = true;
    // A page of zero would make maybeLoadMore add nothing, leaving the placeholder row there for
    // good.
    if (m_params.pageSize <= 0)
        m_params.pageSize = 1;

    bool scrollTop = false;
    bool reportEmpty = false;
    if (first) {
        m_shown = m_params.pageSize;
    } else {
        if (m_params.searchResetToken != old.searchResetToken && !m_searchText.isEmpty()) {
            // A text still waiting in the debouncer would otherwise reach the owner after the
            // search was cleared.
            if (m_debounce)
                m_debounce->cancel();
            m_searchText.clear();
            m_shown = m_params.pageSize;
        }
        // If the reset token changed in the same call, the search is already empty here, so the
        // owner is not told about it.
        const bool selectionChanged = m_params.selectedCategoryId != old.selectedCategoryId;
        if (selectionChanged || m_params.sort != old.sort) {
            m_shown = m_params.pageSize;
            if (selectionChanged && !m_searchText.isEmpty()) {
                if (m_debounce)
                    m_debounce->cancel();
                m_searchText.clear();
                reportEmpty = true;
            }
            scrollTop = true;
        }
    }

    // Only a change that alters the rows resets the model. Equal items with, say, a new title or
    // new statistics keep the view's delegates and scroll position.
    const bool retile = first || !sameItems || m_shown != oldShown || m_searchText != oldSearch;
    if (retile) {
        beginResetModel();
        refilter();
        endResetModel();
        // The rows are unchanged, but manyPlaylists may have flipped. The mixed test is cached, so
        // asking again on each call costs little.
        Q_EMIT tilesChanged();
    } else if (const bool marks = m_params.manyPlaylists || mixedPlaylists(); marks != m_marks) {
        m_marks = marks;
        Q_EMIT tilesChanged();
    }
    Q_EMIT paramsChanged();
    if (m_searchText != oldSearch)
        Q_EMIT searchTextChanged();
    Q_EMIT badgeChanged();
    logBadge();
    updateBody();
    // Asked for after the reset and the body change, so the view scrolls within the new rows.
    if (scrollTop)
        Q_EMIT scrollToTopRequested();
    if (reportEmpty)
        reportEmptyQueryLater();
}

void CatalogGridModel::reportEmptyQueryLater()
{
    // After the current frame: the owner is rebuilding from the same change.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_callbacks.onQueryChanged)
                m_callbacks.onQueryChanged(QString());
        },
        Qt::QueuedConnection);
}

// The filter must come first, because the mixed-playlists test reads m_filtered.
void CatalogGridModel::refilter()
{
    m_filtered = filterCatalogItems(m_items, m_searchText);
    m_marks = m_params.manyPlaylists || mixedPlaylists();
}

// The answer covers the whole filtered list, not only the shown tiles, so loading more does not
// change the marks. Holding a copy in m_mixedFor keeps that buffer alive, so a match in
// isSharedWith means the same contents. The query is normalised as in filterCatalogItems: "Abc "
// and "abc" share one answer.
bool CatalogGridModel::mixedPlaylists()
{
    const QString q = m_searchText.trimmed().toLower();
    if (m_mixed && m_mixedFor.isSharedWith(m_items) && m_mixedQuery == q)
        return *m_mixed;
    m_mixed = catalogItemsMixPlaylists(m_items, m_filtered);
    m_mixedFor = m_items;
    m_mixedQuery = q;
    return *m_mixed;
}

// Loading hides everything else, then an unusable playlist, and only then does an empty list get a
// reason. A provider that is down or a plain M3U playlist outranks the search text, so a search
// without matches on a dead provider shows "cloud_off", not "search_off".
void CatalogGridModel::updateBody()
{
    Body body = Body::Tiles;
    QString icon;
    QString title;
    QString message;
    if (!m_hasParams || m_params.loading) {
        body = Body::Skeleton;
    } else if (m_unusable) {
        body = Body::Expired;
    } else if (m_filtered.isEmpty()) {
        body = Body::Empty;
        const QString trimmed = m_searchText.trimmed();
        if (m_downName) {
            icon = QStringLiteral("cloud_off");
            title = gridText("provider_down_title");
            message = fillPlaceholder(gridText("provider_down_body"), QStringLiteral("{playlist}"), *m_downName,
                                      Occurrences::First);
        } else if (m_plainM3uName) {
            icon = m_params.emptyIcon;
            title = m_params.emptyText;
            message = fillPlaceholder(kPlainM3uBody, QStringLiteral("{playlist}"), *m_plainM3uName, Occurrences::First);
        } else if (!trimmed.isEmpty()) {
            icon = QStringLiteral("search_off");
            title = QStringLiteral("No matches for \"") + trimmed + QLatin1Char('"');
            message = m_params.selectedCategoryId ? kNoMatchesHint : kNoMatchesPickHint;
        } else {
            icon = m_params.emptyIcon;
            title = m_params.emptyText;
            message = kEmptyHint;
        }
    }
    // All four values are compared, since the body can stay Empty while its text changes, as when
    // a search without matches goes from "abc" to "abcd".
    if (body == m_body && icon == m_emptyIcon && title == m_emptyTitle && message == m_emptyMessage)
        return;
    m_body = body;
    m_emptyIcon = icon;
    m_emptyTitle = title;
    m_emptyMessage = message;
    Q_EMIT bodyChanged();
}

// With m_shown at 50 and 12 matches this is 12. m_shown itself stays at 50, so a later, longer
// list fills a whole page again.
int CatalogGridModel::shownCount() const
{
    return std::clamp(m_shown, 0, filteredCount());
}

// With 120 matches, 50 shown and 6 columns there are 56 tiles; once all 120 are shown the extra
// row is gone.
int CatalogGridModel::tileCount() const
{
    return shownCount() + (moreRemain() ? m_columns : 0);
}

int CatalogGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : tileCount();
}

QVariant CatalogGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= tileCount())
        return {};
    const bool placeholder = index.row() >= shownCount();
    // Answered before any item is looked up, because a placeholder row has no entry of its own to
    // show.
    if (role == PlaceholderRole)
        return placeholder;
    if (placeholder)
        return {};
    // Two steps: the row picks an entry of m_filtered, and that entry is the position in m_items.
    const CatalogGridItem &item = m_items[m_filtered[index.row()]];
    switch (role) {
    case TitleRole:
        return item.title;
    case PosterRole:
        return optionalText(item.poster);
    case YearRole:
        return optionalText(item.year);
    case RatingRole:
        return optionalText(item.rating);
    case PlaylistIdRole:
        return optionalText(item.playlistId);
    case ItemIdRole:
        return optionalText(item.id);
    case AdultRole:
        return item.adult;
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogGridModel::roleNames() const
{
    return {
        {TitleRole, "title"},         {PosterRole, "poster"},     {YearRole, "year"},   {RatingRole, "rating"},
        {PlaylistIdRole, "playlistId"}, {ItemIdRole, "itemId"}, {AdultRole, "adult"}, {PlaceholderRole, "placeholder"},
    };
}

// An index outside the tiles gives a map with all role names but invalid values; a placeholder has
// only "placeholder" set.
QVariantMap CatalogGridModel::tile(int index) const
{
    QVariantMap out;
    const QModelIndex at = this->index(index);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return out;
}

QString CatalogGridModel::searchHint() const
{
    const QString search = gridText("search");
    return m_params.title.isEmpty() ? search : search + QLatin1Char(' ') + m_params.title;
}

QString CatalogGridModel::selectorLabel() const
{
    return catalogSelectorLabel(pickerInputOf(m_params));
}

QString CatalogGridModel::sortLabel() const
{
    return AppStrings::translate(LocaleController::instance().language(), catalogSortLabelKey(m_params.sort));
}

// Follows the order of kCatalogSorts, which is also the array pickSort indexes, so a label's
// position is the index to send back.
QStringList CatalogGridModel::sortLabels() const
{
    QStringList labels;
    for (CatalogSort sort : kCatalogSorts)
        labels.append(AppStrings::translate(LocaleController::instance().language(), catalogSortLabelKey(sort)));
    return labels;
}

void CatalogGridModel::logBadge()
{
    // Once per change, as the user reads it: the whole-program tests check the counts by it.
    const QString badge = (countText() + u' ' + percentText()).trimmed();
    if (badge == m_loggedBadge)
        return;
    // Starts empty, so a badge that is empty from the start logs nothing; "none" appears only when
    // a badge that had text loses it.
    m_loggedBadge = badge;
    qCInfo(lcCatalogGrid).noquote() << "catalog badge:" << title() << "·" << (badge.isEmpty() ? QStringLiteral("none") : badge);
}

std::optional<qint64> CatalogGridModel::badgeCount() const
{
    return catalogBadgeCount(m_searchText, filteredCount(), m_params);
}

// Progress of the scope's own playlist wins; the figure over all playlists is used when that gives
// none, which includes a finished count.
std::optional<int> CatalogGridModel::badgePercent() const
{
    const std::optional<int> percent = countingPercent(m_params.stats);
    return percent ? percent : m_params.scopePercent;
}

QString CatalogGridModel::countText() const
{
    const std::optional<qint64> count = badgeCount();
    return count ? formatCatalogCount(*count) : QString();
}

QString CatalogGridModel::percentText() const
{
    const std::optional<int> percent = badgePercent();
    return percent ? QString::number(*percent) : QString();
}

// At least one column is kept. The number of placeholders depends on the columns, so the row count
// changes too: with 50 of 120 shown, going from 4 to 6 columns takes the tiles from 54 to 56.
void CatalogGridModel::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
    Q_EMIT columnsChanged();
    Q_EMIT tilesChanged();
}

// The same text again still counts as a change when more than one page is showing, and brings the
// list back to one page. Scrolling to the top and reporting to the owner happen in either case.
void CatalogGridModel::setQuery(const QString &text)
{
    if (text != m_searchText || m_shown != m_params.pageSize) {
        // Text, shown count and filter all feed tileCount, so they change together inside the
        // reset and the view reads them only once they agree.
        beginResetModel();
        m_searchText = text;
        m_shown = m_params.pageSize;
        refilter();
        endResetModel();
        Q_EMIT searchTextChanged();
        Q_EMIT tilesChanged();
        Q_EMIT badgeChanged();
        logBadge();
        updateBody();
    }
    Q_EMIT scrollToTopRequested();
    if (!m_debounce)
        return;
    if (!text.trimmed().isEmpty()) {
        // The text is captured by value, while the callback is read when the timer fires, so a
        // replaced callback receives it.
        m_debounce->run([this, text] {
            if (m_callbacks.onQueryChanged)
                m_callbacks.onQueryChanged(text);
        });
    } else {
        // Cancelled before the blank text is reported; otherwise the older text would arrive after
        // it and bring the search back for the owner.
        m_debounce->cancel();
        if (m_callbacks.onQueryChanged)
            m_callbacks.onQueryChanged(text);
    }
}

// With maxOffset 5000 and a reach of 600, loading starts at offset 4400. A list shorter than the
// reach loads on any call.
void CatalogGridModel::maybeLoadMore(double offset, double maxOffset)
{
    if (!moreRemain())
        return;
    if (offset < maxOffset - loadMoreReach)
        return;
    // Both old counts are derived from m_shown and must be taken before it grows.
    const int oldShown = shownCount();
    const int oldTiles = tileCount();
    // With pages of 50 and 120 matches the shown count goes 50, 100, 120.
    m_shown = std::min(m_shown + m_params.pageSize, filteredCount());
    updateTiles(oldTiles, oldShown);
}

// With 120 matches and 6 columns, going from 50 to 100 shown takes the tiles from 56 to 106: rows
// 50 to 55 change in place and rows 56 to 105 are inserted. With only 52 matches the tiles go from
// 56 to 52, so rows 50 and 51 change and rows 52 to 55 are removed. No reset is used, so the view
// keeps its place while scrolling.
void CatalogGridModel::updateTiles(int oldTiles, int oldShown)
{
    // The shown tiles stay; placeholders turn into tiles and the row of placeholders moves on.
    const int newTiles = tileCount();
    const int keep = std::min(oldTiles, newTiles);
    if (keep > oldShown)
        Q_EMIT dataChanged(index(oldShown), index(keep - 1));
    if (newTiles > oldTiles) {
        beginInsertRows({}, oldTiles, newTiles - 1);
        endInsertRows();
    } else if (newTiles < oldTiles) {
        beginRemoveRows({}, newTiles, oldTiles - 1);
        endRemoveRows();
    }
    Q_EMIT tilesChanged();
}

// Bounded by the shown count, not the tile count, so pressing a placeholder does nothing. The
// owner receives the position in the items it handed over, so tile 0 of a filtered list may be
// item 37.
void CatalogGridModel::open(int tileIndex)
{
    if (tileIndex < 0 || tileIndex >= shownCount() || !m_callbacks.onOpen)
        return;
    m_callbacks.onOpen(m_filtered[tileIndex]);
}

void CatalogGridModel::upFromFirstRow()
{
    if (m_callbacks.onUpFromFirstRow)
        m_callbacks.onUpFromFirstRow();
}

void CatalogGridModel::pickSort(int index)
{
    if (index < 0 || index >= int(kCatalogSorts.size()) || !m_callbacks.onSortChanged)
        return;
    m_callbacks.onSortChanged(kCatalogSorts[index]);
}

// The selection is not stored here: the grid shows the new one when the owner hands it back
// through setParams.
void CatalogGridModel::pickCategory(const QVariant &selection)
{
    const QString id = selection.isNull() ? QString() : selection.toString();
    const std::optional<QString> pick = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (pick && m_container && m_container->read(vodScopeProvider) == allPlaylistsScope) {
        // Category ids belong to one playlist: narrow the scope for this pick, without storing it.
        const AsyncValue<std::optional<Playlist>> active = m_container->read(activePlaylistProvider);
        const std::optional<Playlist> playlist = active.valueOr(std::nullopt);
        // Set before the callback, so the owner already sees the narrowed scope when it handles
        // the pick. While the active playlist is unknown the scope becomes none.
        m_container->set(vodScopeProvider, playlist ? std::optional<QString>(playlist->id) : std::nullopt);
    }
    if (m_callbacks.onSelectCategory)
        m_callbacks.onSelectCategory(pick);
}

void CatalogGridModel::manageGroups()
{
    if (m_params.hasManageGroups && m_callbacks.onManageGroups)
        m_callbacks.onManageGroups();
}

// A missing preferences store only skips the saving; the selection is still cleared, since a
// category id of the previous playlist need not exist in the new one.
void CatalogGridModel::playlistPicked()
{
    if (m_container) {
        if (PreferencesStore *prefs = m_container->read(preferencesStoreProvider))
            saveVodScope(m_container->read(vodScopeProvider), *prefs);
    }
    if (m_callbacks.onSelectCategory)
        m_callbacks.onSelectCategory(std::nullopt);
}

QVariantList CatalogGridModel::pickerRows(const QString &query) const
{
    QVariantList rows;
    for (const CatalogPickerRow &row : catalogPickerRows(pickerInputOf(m_params), query))
        rows.append(catalogPickerRowMap(row));
    return rows;
}

// Builds the rows from the same input and text as pickerRows, so the index fits the list the sheet
// shows.
int CatalogGridModel::pickerFocusRow(const QString &query) const
{
    return catalogPickerFocusRow(catalogPickerRows(pickerInputOf(m_params), query), m_tv);
}

void CatalogGridModel::pickRow(const QVariantMap &row)
{
    const QString kind = row.value(QStringLiteral("kind")).toString();
    // This row has no id, and without the early return pickCategory would take that for All
    // categories. The same holds for the manage-groups row below.
    if (kind == QLatin1String("noMatch"))
        return;
    if (kind == QLatin1String("manageGroups")) {
        manageGroups();
        return;
    }
    pickCategory(row.value(QStringLiteral("id")));
}

// A QCoro task runs at once up to its first wait, so m_pickerOpen is already set when this returns
// and a second press is turned away.
void CatalogGridModel::openPicker(QQuickItem *view)
{
    if (m_pickerOpen || m_params.categoriesLoading)
        return;
    detail::detachTask(askPicker(view), "catalogue category picker");
}

// The view is held by a QPointer in the coroutine, since it may be destroyed while the sheet is
// open.
QCoro::Task<void> CatalogGridModel::askPicker(QPointer<QQuickItem> view)
{
    const LifeCheck alive = m_life.check();
    // Drops any answer left from earlier, so this round can only apply its own.
    m_pickerChoice.reset();
    m_pickerOpen = true;
    Q_EMIT popupsChanged();
    QObject *context = view ? static_cast<QObject *>(view.data()) : this;
    auto asking = askPopup(context, kCatalogPickerSheetUrl,
                           withRootNavigator({{QStringLiteral("grid"), QVariant::fromValue<QObject *>(this)}}));
    const bool chose = co_await std::move(asking);
    // The model may be gone after the wait; no member may be touched before this check.
    if (!alive)
        co_return;
    m_pickerOpen = false;
    Q_EMIT popupsChanged();
    // The answer counts only if the popup reports a choice, so one stored by a sheet that was then
    // dismissed is ignored. It is copied and cleared, with the open flag already down, before
    // pickRow runs owner code that might open the picker again.
    const std::optional<QVariantMap> choice = chose ? m_pickerChoice : std::nullopt;
    m_pickerChoice.reset();
    if (choice)
        pickRow(*choice);
}

void CatalogGridModel::openSortMenu(QQuickItem *button)
{
    if (m_sortMenuOpen)
        return;
    detail::detachTask(askSortMenu(button), "catalogue sort menu");
}

// Same pattern as askPicker: clear the old answer, raise the flag, wait, check that the model
// still lives, then apply the choice.
QCoro::Task<void> CatalogGridModel::askSortMenu(QPointer<QQuickItem> button)
{
    const LifeCheck alive = m_life.check();
    m_sortChoice.reset();
    m_sortMenuOpen = true;
    Q_EMIT popupsChanged();
    QVariantMap properties{{QStringLiteral("grid"), QVariant::fromValue<QObject *>(this)}};
    if (button) {
        // The button's lower left corner in scene coordinates, so the menu can be placed under it.
        // Without a button no anchor is passed, and the model itself serves as the popup's
        // context.
        const QPointF at = button->mapToScene(QPointF(0, button->height()));
        properties.insert(QStringLiteral("anchorX"), at.x());
        properties.insert(QStringLiteral("anchorY"), at.y());
        properties.insert(QStringLiteral("anchorWidth"), button->width());
    }
    QObject *context = button ? static_cast<QObject *>(button.data()) : this;
    auto asking = askPopup(context, kCatalogSortMenuUrl, withRootNavigator(std::move(properties)));
    const bool chose = co_await std::move(asking);
    if (!alive)
        co_return;
    m_sortMenuOpen = false;
    Q_EMIT popupsChanged();
    const std::optional<int> choice = chose ? m_sortChoice : std::nullopt;
    m_sortChoice.reset();
    if (choice)
        pickSort(*choice);
}

} // namespace zv
