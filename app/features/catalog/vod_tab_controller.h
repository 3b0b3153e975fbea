#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/view_ref.h"
#include "data/database/db_rows.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "features/catalog/catalog_grid_model.h"
#include "features/catalog/catalog_sort.h"
#include "state/friends_state.h"
#include "state/home/continue_watching.h"
#include "state/sharing_placeholder.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

// What the Movies and the Series tab do differently; everything else is one design.
struct VodTabKind
{
    bool series = false;
    QString nodePrefix;          // "movies" / "series"
    QString contentType;         // favourites and media groups
    QString listType;            // My List
    QString historyType;         // history removal rows
    QString removedKey;          // the removal notice
    QString emptyIcon;
    QString noTitlesYetKey;
    QString addPlaylistKey;
    QString gridTitleKey;
    QString gridEmptyKey;
    QString sharedEmptyKey;
    QString continueEmptyMessage;
    QString recentEmptyMessage;
    QString myListMessage;
    QString favouritesEmptyTitle;
    QString favouritesEmptyMessage;
    QString groupEmptyMessage;
    bool offerCinema = false;
    bool providerDownBanner = false;
    bool recentSelectable = false;        // Select pill and bar in Recently Watched
    bool recentProgress = false;          // progress bars in Recently Watched
    bool manageSharesWhenReceived = false;
    bool watchedGridUpToRecentButton = false;
    bool continueEntriesReadAtRun = false;

    static const VodTabKind &movies();
    static const VodTabKind &seriesTab();
};

// The state and rules of the Movies and Series tabs: the sections and their header, the key
// routing between header and content (the view tells which focus nodes exist through
// setAttached), the category grid's inputs, the watched lists with their bulk selection, the
// favourites with media groups and the shares. One controller serves both tabs through `kind`.
class VodTabController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    // The device's TV flag; tests and the view inject it.
    Q_PROPERTY(bool tvMode READ tvMode WRITE setTvMode NOTIFY kindChanged FINAL)
    // Where popups and pages open from.
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY kindChanged FINAL)

    Q_PROPERTY(QString nodePrefix READ nodePrefix NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool offerCinema READ offerCinema NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool recentSelectable READ recentSelectable NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool recentProgress READ recentProgress NOTIFY kindChanged FINAL)
    // The header's six pairs: {"section", "label", "icon"}.
    Q_PROPERTY(QVariantList sectionPairs READ sectionPairs CONSTANT FINAL)

    // "loading", "none" (the whole tab is the empty state) or "ready".
    Q_PROPERTY(QString repoState READ repoState NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString emptyTabTitle READ emptyTabTitle NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString emptyTabMessage READ emptyTabMessage NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool playlistUnusable READ playlistUnusable NOTIFY stateChanged FINAL)
    // The problem view replaces every section, except while a group is open.
    Q_PROPERTY(bool showsProblem READ showsProblem NOTIFY stateChanged FINAL)

    Q_PROPERTY(int section READ section NOTIFY stateChanged FINAL)
    // The pair the dropdown shows: the current section's, Categories for Recently Watched.
    Q_PROPERTY(int headerPairIndex READ headerPairIndex NOTIFY stateChanged FINAL)
    Q_PROPERTY(int unseenShares READ unseenShares NOTIFY stateChanged FINAL)

    Q_PROPERTY(QString categoryId READ categoryIdText NOTIFY stateChanged FINAL)
    Q_PROPERTY(int sort READ sortValue NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool reverse READ reverse NOTIFY stateChanged FINAL)
    Q_PROPERTY(int searchResetToken READ searchResetToken NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY listsChanged FINAL)
    Q_PROPERTY(bool itemsLoading READ itemsLoading NOTIFY listsChanged FINAL)
    // The category grid's sorted titles: {"title", "poster", "year", "rating", "id",
    // "playlistId", "adult"}.
    Q_PROPERTY(QVariantList categoryTiles READ categoryTiles NOTIFY listsChanged FINAL)
    Q_PROPERTY(bool manyPlaylists READ manyPlaylists NOTIFY listsChanged FINAL)
    // The Categories section's grid, fed with the sorted titles and the tab's parameters.
    Q_PROPERTY(zv::CatalogGridModel *grid READ grid CONSTANT FINAL)

    Q_PROPERTY(bool selecting READ selecting NOTIFY stateChanged FINAL)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool sharedByMe READ sharedByMe NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool newSharesPopupOpen READ newSharesPopupOpen NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString openGroupId READ openGroupIdText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString openGroupName READ openGroupName NOTIFY stateChanged FINAL)

    // The current section's grid: tiles ({"title", "poster", "subtitle", "rating",
    // "progress" (-1 for none), "fallbackId", "key", "selected"}), whether it still loads, and
    // its empty-state texts.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY listsChanged FINAL)
    Q_PROPERTY(bool tilesLoading READ tilesLoading NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString tilesEmptyTitle READ tilesEmptyTitle NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString tilesEmptyMessage READ tilesEmptyMessage NOTIFY listsChanged FINAL)
    // The group bar: {"id", "name"} in the holder's order.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY listsChanged FINAL)
    // The Manage shares button above the current shares view.
    Q_PROPERTY(bool showsManageShares READ showsManageShares NOTIFY stateChanged FINAL)

public:
    enum Section {
        Categories = 0,
        Discover,
        ContinueWatching,
        MyList,
        Favourites,
        RecentlyWatched,
        Groups,
        SharedWithMe,
        SharedByMe,
    };
    Q_ENUM(Section)
    static constexpr int kSectionCount = 9;

    explicit VodTabController(QObject *parent = nullptr);
    ~VodTabController() override;

    int kind() const { return m_kind->series ? 1 : 0; }
    void setKind(int kind);
    bool tvMode() const { return m_tv; }
    void setTvMode(bool tv);
    QObject *view() const { return m_view; }
    void setView(QObject *view);

    QString nodePrefix() const { return m_kind->nodePrefix; }
    bool isSeries() const { return m_kind->series; }
    QString emptyIcon() const { return m_kind->emptyIcon; }
    bool showsBanner() const { return m_kind->providerDownBanner; }
    bool offerCinema() const { return m_kind->offerCinema; }
    bool recentSelectable() const { return m_kind->recentSelectable; }
    bool recentProgress() const { return m_kind->recentProgress; }
    QVariantList sectionPairs() const;

    QString repoState() const { return m_repoState; }
    QString emptyTabTitle() const;
    QString emptyTabMessage() const;
    bool playlistUnusable() const { return m_unusable; }
    bool showsProblem() const { return m_unusable && !m_openGroupId; }

    int section() const { return m_section; }
    int headerPairIndex() const;
    int unseenShares() const { return m_unseen; }

    const std::optional<QString> &categoryId() const { return m_categoryId; }
    QString categoryIdText() const { return m_categoryId.value_or(QString()); }
    CatalogSort sort() const { return m_sort; }
    int sortValue() const { return static_cast<int>(m_sort); }
    bool reverse() const { return m_reverse; }
    int searchResetToken() const { return m_searchReset; }
    QString query() const { return m_query; }
    bool categoriesLoading() const { return m_categoriesLoading; }
    bool itemsLoading() const { return m_itemsLoading; }
    QVariantList categoryTiles() const;
    bool manyPlaylists() const { return m_manyPlaylists; }
    CatalogGridModel *grid() const { return m_grid; }
    const QList<Movie> &sortedMovies() const { return m_movies; }
    const QList<Series> &sortedSeries() const { return m_series; }

    bool selecting() const { return m_selecting; }
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    const QSet<QString> &selectedKeys() const { return m_selected; }
    bool busy() const { return m_busy; }
    bool sharedByMe() const { return m_sharedByMe; }
    bool newSharesPopupOpen() const { return m_popupOpen; }
    QString openGroupIdText() const { return m_openGroupId.value_or(QString()); }
    QString openGroupName() const { return m_openGroupName; }

    QVariantList tiles() const { return m_tiles; }
    bool tilesLoading() const { return m_tilesLoading; }
    QString tilesEmptyTitle() const { return m_emptyTitle; }
    QString tilesEmptyMessage() const { return m_emptyMessage; }
    QVariantList groups() const { return m_groups; }
    bool showsManageShares() const;

    // The selection key of an entry: the title's playlist id, "|", its id.
    QString selectionKey(const ContinueItem &entry) const;
    // The entries of the tab's kind in the watched list of a section.
    QList<ContinueItem> watchedEntries(int section) const;

    // Focus nodes, by the names the view registers them under.
    Q_INVOKABLE QString chipNode(int section) const;
    Q_INVOKABLE QString node(const QString &role) const;
    Q_INVOKABLE void setAttached(const QString &node, bool attached);
    bool isAttached(const QString &node) const { return m_attached.contains(node); }
    // Where Down goes from the focused node ("" for none): a node name, or "grid" for the
    // first poster of the current grid. Empty: the key is not handled here.
    Q_INVOKABLE QString downTarget(const QString &focused) const;
    // Where Up from the first poster row of the current grid goes.
    Q_INVOKABLE QString gridUpTarget() const;
    // The chip that Up from the top of the content goes to.
    Q_INVOKABLE QString contentUpChip() const;

    Q_INVOKABLE void selectSection(int section);
    Q_INVOKABLE void selectCategory(const QVariant &categoryId);
    Q_INVOKABLE void pickSort(int sort);
    // The grid's search text, as typed.
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void setSharedDirection(bool byMe);

    Q_INVOKABLE void toggleSelecting();
    Q_INVOKABLE void toggleKey(const QString &key);
    Q_INVOKABLE void exitSelect();
    // The selection bar's actions on the current watched section.
    Q_INVOKABLE void addSelectedToFavourites();
    Q_INVOKABLE void addSelectedToMyList();
    Q_INVOKABLE void removeSelected();

    Q_INVOKABLE void openGroup(const QString &id, const QString &name);
    Q_INVOKABLE void closeGroup();
    Q_INVOKABLE void createGroup();
    // A tile of the current grid; while selecting, a watched tile toggles its key instead.
    Q_INVOKABLE void activateTile(int index);
    Q_INVOKABLE void openCategoryTile(int index);
    Q_INVOKABLE void manageShares();

    // The bulk actions, for the view and tests to await.
    QCoro::Task<void> addAll(int section, QString contentType, QString messageKey);
    QCoro::Task<void> removeAll(int section);
    QCoro::Task<void> showNewShares();

Q_SIGNALS:
    void kindChanged();
    void stateChanged();
    void listsChanged();
    // A short notice for the snack bar.
    void notice(const QString &text);
    // Chip 0 wants the focus (TV mode), after the frame.
    void focusFirstChipRequested();
    // A named focus node wants the focus (Up from the category grid's first row).
    void focusNodeRequested(const QString &node);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void rebuildCategories();
    void feedGrid();
    void rebuildWatched();
    void rebuildShares();
    void rebuildTitleList(const QList<Movie> &movies, const QList<Series> &series);
    void onGroupsChanged(const QList<MediaGroup> &groups);
    void onTabActiveChanged(bool was, bool now);
    void changed();
    void toast(const QString &text);
    QString firstAttached(const QStringList &nodes) const;
    int watchedSection() const;
    QVariantMap continueTile(const ContinueItem &entry, bool progress) const;
    void openTitle(const std::optional<Movie> &movie, const std::optional<Series> &series,
                   const ContinueItem *resume = nullptr);

    const VodTabKind *m_kind = &VodTabKind::movies();
    bool m_tv = false;
    QPointer<QObject> m_view;
    std::unique_ptr<ViewRef> m_ref;
    CatalogGridModel *m_grid = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QSet<QString> m_attached;

    QString m_repoState = QStringLiteral("loading");
    bool m_unusable = false;
    int m_section = Categories;
    int m_unseen = 0;

    std::optional<QString> m_categoryId;
    CatalogSort m_sort = CatalogSort::recentlyAdded;
    bool m_reverse = false;
    int m_searchReset = 0;
    QString m_query;
    bool m_categoriesLoading = false;
    bool m_itemsLoading = false;
    bool m_manyPlaylists = false;
    QList<Movie> m_movies;
    QList<Series> m_series;

    bool m_selecting = false;
    QSet<QString> m_selected;
    bool m_busy = false;
    bool m_sharedByMe = false;
    bool m_popupOpen = false;
    std::optional<QString> m_openGroupId;
    QString m_openGroupName;

    QList<ContinueItem> m_continue;
    QList<ContinueItem> m_recent;
    QList<SharedItem> m_received;
    QList<SentShare> m_sent;
    // The titles of My List, the favourites or the open group, as tiled.
    QList<Movie> m_listMovies;
    QList<Series> m_listSeries;
    QVariantList m_tiles;
    bool m_tilesLoading = false;
    QString m_emptyTitle;
    QString m_emptyMessage;
    QVariantList m_groups;
};

} // namespace zv
