#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/category.h"
#include "features/catalog/catalog_sort.h"
#include "state/catalog/catalogue_stats.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class Debouncer;
class ProviderContainer;
class ViewRef;

// The clock of the grid's search debounce; tests put a FakeClock here.
extern const Provider<Clock *> catalogGridClockProvider;
// Whether the catalogue runs in TV mode (no search field in the picker, the current row focused
// when it opens, the TV search box). This desktop never is; tests set it.
extern const Provider<bool> catalogTvModeProvider;

// One tile of the grid, as the owner hands it over: the owner maps its films or series onto
// these, already sorted.
struct CatalogGridItem
{
    // Tile caption and what the search filters on.
    QString title;
    std::optional<QString> poster;
    std::optional<QString> year;
    // The rating text as the tile shows it ("7.5"), none for no rating.
    std::optional<QString> rating;
    // The item's playlist, for the playlist mark and the mixed-playlists test. Leave it none on
    // every item for a list without playlist marks.
    std::optional<QString> playlistId;
    // Stream id (film) or series id, for the fallback-poster lookup.
    std::optional<QString> id;
    bool adult = false;

    bool operator==(const CatalogGridItem &) const = default;
};

// A film's or series' tile: name, poster (cover), year, rating with one decimal (none without a
// rating), stream (series) id, adult by its title; its playlist id only when `withPlaylist`.
CatalogGridItem catalogGridItemOf(const Movie &movie, bool withPlaylist);
CatalogGridItem catalogGridItemOf(const Series &series, bool withPlaylist);
// The rating text of a tile: one decimal ("7.0"), none without a rating.
std::optional<QString> catalogRatingText(std::optional<double> rating);

// Everything the grid shows apart from its items. The owner keeps the selection, sort and
// data; the grid keeps only view state.
struct CatalogGridParams
{
    // Heading; the search hint is "Search" + " " + title ("Search" alone when empty).
    QString title;
    // The items are still loading: the skeleton shows.
    bool loading = false;
    // The items are series (fallback posters by series).
    bool isSeries = false;
    // More than one playlist: playlist marks always on.
    bool manyPlaylists = false;
    // The selector row (playlist picker and category selector).
    bool showSelectors = false;
    // What the category selector offers, in the order to show.
    QList<Category> categories;
    // While set the category selector cannot be opened.
    bool categoriesLoading = false;
    // The user's media groups of the item kind (id and name are read).
    QList<MediaGroup> groups;
    // Offer "What's On at the Movies" (films only).
    bool offerCinema = false;
    // None: all categories; "__group__<id>": a media group; "__zelvo_at_the_movies__": the
    // cinema list; else a category id.
    std::optional<QString> selectedCategoryId;
    CatalogSort sort = CatalogSort::recentlyAdded;
    // The sort is reversed (arrow up on the sort button).
    bool reverse = false;
    // Statistics of the shown kind for the scope's playlist.
    std::optional<CatalogueStats> stats;
    // Title total over all playlists, used when there are no statistics.
    std::optional<qint64> scopeTotal;
    // Counting progress over all playlists, used when the statistics give none.
    std::optional<int> scopePercent;
    // A change clears a non-empty search (the owner is not told).
    int searchResetToken = 0;
    // Icon name (ZelvoIcon) and title of the plain empty state.
    QString emptyIcon;
    QString emptyText;
    // Tiles shown at first and added per load-more step.
    int pageSize = 50;
    // The picker offers "Edit groups", which runs onManageGroups.
    bool hasManageGroups = false;
};

// The owner's answers. Set once; an empty function is an absent callback.
struct CatalogGridCallbacks
{
    // A tile was activated: its index into the items handed over (not into the filtered list).
    std::function<void(int index)> onOpen;
    // The user picked a selection (none = all categories).
    std::function<void(const std::optional<QString> &selection)> onSelectCategory;
    // "Edit groups" in the picker.
    std::function<void()> onManageGroups;
    // A sort was picked in the sort menu, the current one included.
    std::function<void(CatalogSort sort)> onSortChanged;
    // The search text, 300 ms after the last change; at once when it becomes blank.
    std::function<void(const QString &query)> onQueryChanged;
    // Up on a tile of the first row; without it Up there is ordinary focus movement.
    std::function<void()> onUpFromFirstRow;
};

// The badge's percent of counting progress: counted × 100 / categories, rounded down, only
// strictly between 0 and 100; none without statistics or categories.
std::optional<int> countingPercent(const std::optional<CatalogueStats> &stats);
// The statistics' count for a selection (none = the total); none without statistics or for a
// count of 0 or less.
std::optional<qint64> displayCount(const std::optional<CatalogueStats> &stats, const std::optional<QString> &categoryId);
// The badge's count: the matches while a search is typed, nothing for a media group, else the
// scope total or the statistics' count.
std::optional<qint64> catalogBadgeCount(const QString &searchText, int filteredCount, const CatalogGridParams &params);
// The items a search text keeps, as indexes into `items` in their order: the title contains the
// trimmed, lower-cased text, or the brand alias matcher accepts the title. Blank keeps all.
QList<int> filterCatalogItems(const QList<CatalogGridItem> &items, const QString &searchText);
// Whether the items come from more than one playlist (blank ids skipped).
bool catalogItemsMixPlaylists(const QList<CatalogGridItem> &items, const QList<int> &shownIndexes);

// The state and rules of the catalogue grid (CatalogGrid.qml): the search and its debounce, the
// filtered list, the shown count and load-more, the placeholder row, the playlist marks, the
// count badge, the body (skeleton, expired playlist, empty state or tiles) and the picks of the
// selector row. As a list model it holds the tiles: the shown items, then one row of
// placeholders while more remain.
//
// The owner (a tab or page controller) makes it as its child, attaches it to its container,
// sets the callbacks once and calls setParams whenever its state changes; QML only lays it out:
//     CatalogGrid { model: owner.grid }
// UI thread only.
class CatalogGridModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the controller of the screen that shows the grid")

    // Heading and search hint.
    Q_PROPERTY(QString title READ title NOTIFY paramsChanged FINAL)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY paramsChanged FINAL)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY paramsChanged FINAL)
    Q_PROPERTY(bool showSelectors READ showSelectors NOTIFY paramsChanged FINAL)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY paramsChanged FINAL)
    // The category selector's text.
    Q_PROPERTY(QString selectorLabel READ selectorLabel NOTIFY paramsChanged FINAL)
    // The current sort's index in menu order, its label, and the arrow.
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY paramsChanged FINAL)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY paramsChanged FINAL)
    Q_PROPERTY(bool reverse READ reverse NOTIFY paramsChanged FINAL)
    // The four menu labels in menu order.
    Q_PROPERTY(QStringList sortLabels READ sortLabels NOTIFY paramsChanged FINAL)

    // The search text as typed; setQuery changes it.
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged FINAL)

    // The badge: shown when either text is set. countText is grouped ("1,000"), percentText
    // the bare number ("30").
    Q_PROPERTY(QString countText READ countText NOTIFY badgeChanged FINAL)
    Q_PROPERTY(QString percentText READ percentText NOTIFY badgeChanged FINAL)

    Q_PROPERTY(Body body READ body NOTIFY bodyChanged FINAL)
    // The empty state's icon name, title and message (Body::Empty).
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY bodyChanged FINAL)

    // Poster columns; the view sets it from its width.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged FINAL)
    // Items that pass the search, tiles shown of them, and all tiles (placeholders included).
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY tilesChanged FINAL)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY tilesChanged FINAL)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY tilesChanged FINAL)
    Q_PROPERTY(bool showPlaylistMarks READ showPlaylistMarks NOTIFY tilesChanged FINAL)
    // Whether Up on the first row belongs to the owner.
    Q_PROPERTY(bool handlesUpFromFirstRow READ handlesUpFromFirstRow NOTIFY callbacksChanged FINAL)
    Q_PROPERTY(bool tvMode READ tvMode NOTIFY tvModeChanged FINAL)
    Q_PROPERTY(bool pickerOpen READ pickerOpen NOTIFY popupsChanged FINAL)
    Q_PROPERTY(bool sortMenuOpen READ sortMenuOpen NOTIFY popupsChanged FINAL)

public:
    // What the grid's body shows.
    enum class Body { Skeleton, Expired, Empty, Tiles };
    Q_ENUM(Body)

    enum Role {
        TitleRole = Qt::UserRole + 1,
        PosterRole,
        YearRole,
        RatingRole,
        PlaylistIdRole,
        ItemIdRole,
        AdultRole,
        // A placeholder of the row below the shown tiles.
        PlaceholderRole,
    };

    // Load more once the view is this close to its end.
    static constexpr double loadMoreReach = 600;
    // Farther than this from the top, jump to the top instead of animating.
    static constexpr double jumpAtOnceBeyond = 6000;

    explicit CatalogGridModel(QObject *parent = nullptr);
    ~CatalogGridModel() override;

    // Reads the clock, the TV flag, the scope and the empty-state holders of this container.
    // Before it the model shows its items without an empty-state reason.
    void attach(ProviderContainer &container);
    void setCallbacks(CatalogGridCallbacks callbacks);
    // New items and parameters. Handing the same (shared) QList again reuses the
    // mixed-playlists answer. A new sort or selection resets the shown count and scrolls to the
    // top, a new selection also clears a search; reverse alone keeps both.
    void setParams(QList<CatalogGridItem> items, CatalogGridParams params);

    const QList<CatalogGridItem> &items() const { return m_items; }
    const CatalogGridParams &params() const { return m_params; }
    // Indexes into items() of the filtered list.
    const QList<int> &filtered() const { return m_filtered; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString title() const { return m_params.title; }
    QString searchHint() const;
    bool isSeries() const { return m_params.isSeries; }
    bool showSelectors() const { return m_params.showSelectors; }
    bool categoriesLoading() const { return m_params.categoriesLoading; }
    QString selectorLabel() const;
    int sortIndex() const { return int(m_params.sort); }
    QString sortLabel() const;
    bool reverse() const { return m_params.reverse; }
    QStringList sortLabels() const;
    QString searchText() const { return m_searchText; }
    QString countText() const;
    QString percentText() const;
    std::optional<qint64> badgeCount() const;
    std::optional<int> badgePercent() const;
    Body body() const { return m_body; }
    QString emptyIcon() const { return m_emptyIcon; }
    QString emptyTitle() const { return m_emptyTitle; }
    QString emptyMessage() const { return m_emptyMessage; }
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int filteredCount() const { return int(m_filtered.size()); }
    int shownCount() const;
    int tileCount() const;
    bool moreRemain() const { return shownCount() < filteredCount(); }
    bool showPlaylistMarks() const { return m_marks; }
    bool handlesUpFromFirstRow() const { return bool(m_callbacks.onUpFromFirstRow); }
    bool tvMode() const { return m_tv; }

    // The search box changed: store the text, back to one page and the top; a non-blank text
    // reaches onQueryChanged 300 ms after the last change, a blank one at once (dropping the
    // pending one).
    Q_INVOKABLE void setQuery(const QString &text);
    // The view scrolled: within loadMoreReach of the end the next page shows.
    Q_INVOKABLE void maybeLoadMore(double offset, double maxOffset);
    // Whether the header's double-click animates back to the top (else it jumps).
    Q_INVOKABLE bool animatesToTop(double offset) const { return offset <= jumpAtOnceBeyond; }
    // Tile `index` as a map of the role names (placeholder true for the row of placeholders).
    Q_INVOKABLE QVariantMap tile(int index) const;
    // A shown tile was activated (tile index).
    Q_INVOKABLE void open(int tileIndex);
    Q_INVOKABLE void upFromFirstRow();
    // The sort menu's choice, by menu index.
    Q_INVOKABLE void pickSort(int index);
    // A selection picked in the category picker: null or "" is All categories. Under the
    // all-playlists scope any other pick first narrows the scope to the active playlist
    // (not stored).
    Q_INVOKABLE void pickCategory(const QVariant &selection);
    Q_INVOKABLE void manageGroups();
    // The playlist picker has set the scope holder: store the scope (all playlists is not
    // stored) and go back to all categories.
    Q_INVOKABLE void playlistPicked();
    // The picker sheet's rows for a search text: maps of label, selected, kind ("all",
    // "cinema", "group", "manageGroups", "category", "noMatch") and id (null for none).
    Q_INVOKABLE QVariantList pickerRows(const QString &query) const;
    // The row that takes the focus when the sheet opens (TV mode only), else -1.
    Q_INVOKABLE int pickerFocusRow(const QString &query) const;
    // Picks what a row of pickerRows picks.
    Q_INVOKABLE void pickRow(const QVariantMap &row);

    // Opens the category picker sheet over `view`'s window (not while the categories load) and
    // applies what it answers; Back and a press outside change nothing.
    Q_INVOKABLE void openPicker(QQuickItem *view);
    // Opens the sort menu anchored on `button`; a chosen entry reaches onSortChanged.
    Q_INVOKABLE void openSortMenu(QQuickItem *button);
    // What the open sheet or menu answers before it closes.
    Q_INVOKABLE void choosePickerRow(const QVariantMap &row) { m_pickerChoice = row; }
    Q_INVOKABLE void chooseSort(int index) { m_sortChoice = index; }
    bool pickerOpen() const { return m_pickerOpen; }
    bool sortMenuOpen() const { return m_sortMenuOpen; }

Q_SIGNALS:
    void paramsChanged();
    void searchTextChanged();
    void badgeChanged();
    void bodyChanged();
    void columnsChanged();
    void tilesChanged();
    void callbacksChanged();
    void tvModeChanged();
    void popupsChanged();
    // The view goes back to the top at once (a new search, sort or selection).
    void scrollToTopRequested();

private:
    void logBadge();
    void refilter();
    void updateBody();
    void updateTiles(int oldTiles, int oldShown);
    void reportEmptyQueryLater();
    bool mixedPlaylists();
    QCoro::Task<void> askPicker(QPointer<QQuickItem> view);
    QCoro::Task<void> askSortMenu(QPointer<QQuickItem> button);

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<Debouncer> m_debounce;
    CatalogGridCallbacks m_callbacks;

    QList<CatalogGridItem> m_items;
    CatalogGridParams m_params;
    bool m_hasParams = false;
    QString m_searchText;
    QString m_loggedBadge;
    QList<int> m_filtered;
    // The shown count before clamping to the filtered list.
    int m_shown = 0;
    int m_columns = 2;
    bool m_marks = false;
    bool m_tv = false;
    // The mixed-playlists answer and the item list and filter it was computed for.
    QList<CatalogGridItem> m_mixedFor;
    QString m_mixedQuery;
    std::optional<bool> m_mixed;

    // What the empty-state holders say, kept by the ViewRef's rebuild.
    bool m_unusable = false;
    std::optional<QString> m_downName;
    std::optional<QString> m_plainM3uName;

    Body m_body = Body::Skeleton;
    QString m_emptyIcon;
    QString m_emptyTitle;
    QString m_emptyMessage;

    bool m_pickerOpen = false;
    bool m_sortMenuOpen = false;
    std::optional<QVariantMap> m_pickerChoice;
    std::optional<int> m_sortChoice;
    LifeGuard m_life;
};

} // namespace zv
