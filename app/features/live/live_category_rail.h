#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/category.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/pinned_live_categories.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The Live tab's category rail: every source of channels the user can pick, as rows of a list
// model, with the counts, the search filter and the focus rules the view follows. The view
// owns no selection; it is told the current one and reports choices. UI thread only.

// Whether a favourite or recent row is hidden on the playlist it belongs to, by its content id
// or by its category, whichever playlist is active.
bool liveRowHiddenOnOwnLine(const HiddenByPlaylist &hiddenChannels, const HiddenByPlaylist &hiddenCategories,
                            const std::optional<QString> &categoryId, const QString &contentId, const QString &playlistId);

// The pins the rail shows, in stored order: of a known playlist, not named like adult content
// while that is hidden (an empty name skips the test), and not hidden on their own playlist.
QList<PinnedCategory> pinnedRailRows(const QList<PinnedCategory> &pins, const QSet<QString> &playlistIds,
                                     AdultVisibility visibility, const HiddenByPlaylist &hiddenCategories);
// The above over the live holders; empty while the playlists or the hidden categories load.
extern const Provider<QList<PinnedCategory>> pinnedRailRowsProvider;

// A key's text in the interface language, for the rail's and the chip strip's rows.
QString liveRailText(const char *key);

// The search text as the rail filters by it.
QString liveRailQuery(const QString &text);

// The catalogue statistics of the active playlist's channels, where they exist.
struct LiveRailStats
{
    int total = 0;
    QHash<QString, int> perCategory;
};

// "All": the total less the channels of the hidden categories, never below 0; none without stats.
std::optional<int> liveRailAllCount(const std::optional<LiveRailStats> &stats, const QSet<QString> &hiddenCategoryIds);
// Favourites: the rows not hidden on their own playlist; none while the rows load.
std::optional<int> liveRailFavouritesCount(const std::optional<QList<Favourite>> &rows, const HiddenByPlaylist &hiddenChannels,
                                           const HiddenByPlaylist &hiddenCategories);

// One row of the rail.
struct LiveRailEntry
{
    enum class Kind { entry, divider };
    // What activating the row does.
    enum class Action { none, select, guide, showHide };
    // What its more gesture does.
    enum class More { none, unpin, categoryMenu };

    Kind kind = Kind::entry;
    // Stable across rebuilds: "rail:guide", "rail:c:" + category id, "rail:divider:pins" …
    QString key;
    // Passed with a select; empty for All.
    QString selectionId;
    // The id of the row's focus node: its selection id ("__guide__" for the guide), "" for
    // All, none for the show/hide row and the dividers.
    std::optional<QString> nodeId;
    QString label;
    bool selected = false;
    bool indented = false;
    std::optional<int> count;
    QString icon;
    // "" for the row's text colour, else a colour name.
    QString iconColor;
    Action action = Action::none;
    More more = More::none;
    // For the more gesture: the pin's playlist, the pin's or the row's category.
    QString playlistId;
    QString categoryId;

    bool operator==(const LiveRailEntry &) const = default;
};

// What the rail is built from.
struct LiveRailSource
{
    QString query;
    std::optional<QString> selection;
    bool guideActive = false;
    QList<MediaGroup> groups;
    // Member counts of the groups that have one.
    QHash<QString, int> groupCounts;
    QList<Category> categories;
    QList<PinnedCategory> pins;
    std::optional<int> favouritesCount;
    std::optional<int> allCount;
    std::optional<LiveRailStats> stats;
};

QList<LiveRailEntry> buildLiveRailEntries(const LiveRailSource &source);

// The row whose node takes the focus when the rail is asked to restore it: the selection's
// row, else All, else -1 for the search field.
int liveRailRestoreRow(const QList<LiveRailEntry> &entries, const std::optional<QString> &selection);

// The rows behind the rail's list view. A rebuild that keeps the rows' relative order inserts,
// removes and updates rows in place, so the view keeps the delegates (and the focus) of the
// rows that stay.
class CategoryRailEntries : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        // The focus node's debug name: "liveAllCategory", "liveRail:" + node id, or "".
        NodeNameRole,
        LabelRole,
        SelectedRole,
        IndentedRole,
        CountRole,
        IconRole,
        IconColorRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LiveRailEntry> &entries() const { return m_entries; }
    void replace(QList<LiveRailEntry> next);

private:
    QList<LiveRailEntry> m_entries;
};

// The state behind CategoryRail.
class CategoryRailState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // "" for All.
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY selectedIdChanged FINAL)
    Q_PROPERTY(bool guideSelected READ guideSelected WRITE setGuideSelected NOTIFY guideSelectedChanged FINAL)
    // The search field's text as typed.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)
    // The screen that pages and sheets open over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(QAbstractItemModel *entries READ entries CONSTANT FINAL)

public:
    // What a key does at the rail. ToColumn: the arrow that points at the channel column, which
    // lies after the rail in the layout's direction.
    enum class KeyAction { Pass, UpFromSearch, FocusSearch, ToColumn };
    Q_ENUM(KeyAction)

    explicit CategoryRailState(QObject *parent = nullptr);
    ~CategoryRailState() override;

    QString selectedId() const { return m_selection.value_or(QString()); }
    void setSelectedId(const QString &id);
    bool guideSelected() const { return m_guideSelected; }
    void setGuideSelected(bool selected);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QAbstractItemModel *entries() const { return m_entries.get(); }
    const QList<LiveRailEntry> &entryList() const { return m_entries->entries(); }

    // Up and the arrow towards the column, presses and repeats, as the rail's key handler sees
    // them in its layout direction.
    Q_INVOKABLE zv::CategoryRailState::KeyAction keyAction(int key, bool autoRepeat, bool searchFocused, bool atRailTop,
                                                           Qt::LayoutDirection direction) const;
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void more(int row);
    Q_INVOKABLE int restoreRow() const;

Q_SIGNALS:
    void selectedIdChanged();
    void guideSelectedChanged();
    void searchTextChanged();
    void viewChanged();
    void entrySelected(const QString &id, const QString &label);
    void guideRequested();
    // The row whose node should take the focus (-1: the search field).
    void focusRestoreRequested(int row);
    // After the frame, the list goes back to its top.
    void scrollToTopRequested();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    QObject *context();

    std::optional<QString> m_selection;
    bool m_guideSelected = false;
    QString m_searchText;
    // What the log last named, so it speaks only of changes.
    QStringList m_loggedIds;
    QPointer<QQuickItem> m_view;
    std::unique_ptr<CategoryRailEntries> m_entries;
    std::unique_ptr<ViewRef> m_ref;
};

} // namespace zv
