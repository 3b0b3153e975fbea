#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/async_value.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "state/live/live_guide_priming.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QColor>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

class ClockTimer;
class ProviderContainer;
class ViewRef;

// The identity of the channel that was on screen when the full-screen player closed. The Live
// screen stores it and then pulses liveRestoreChannelFocusProvider; the channel column takes
// it (setting it back to none) and focuses that channel's row.
extern const SettableProvider<std::optional<QString>> restoreRowIdentityProvider;


// The rows whose guides were last primed, for one selection. Start and end are row indexes,
// the end excluded; -1 before the first priming.
struct LivePrimingWindow
{
    std::optional<QString> selection;
    int start = -1;
    int end = -1;
};

inline constexpr int livePrimingReach = 150;

// One showing of `rowCount` rows of `selection` with the focus last on `lastFocused`: resets
// the window for a new selection, and moves it around the focused row (150 rows each way,
// within the rows) when that row lies outside it. Answers the rows to prime, none when the
// window holds the row. Pure apart from `window`.
std::optional<std::pair<int, int>> advanceLivePrimingWindow(LivePrimingWindow &window, const QString &selection,
                                                            int lastFocused, int rowCount);

// Whether a list that is reloading belongs to another playlist than the active one, so the
// skeleton shows instead of it: only for a plain category selection outside a search, when
// both playlist ids (trimmed) are known and differ.
bool isStaleLiveList(const QString &selectionId, bool searching, const std::optional<QString> &firstPlaylistId,
                     const QString &activePlaylistId);

// A watch-history row reduced to what clearing the recents needs.
struct LiveHistoryRecord
{
    QString contentId;
    QString contentType;
    QString playlistId;
};

// The channels that clearing the recents removes: the shown recents first, then every channel
// record, one per playlist id + "|" + stream id; a record becomes a bare channel (no name).
QList<LiveChannel> liveRecentsToClear(const QList<LiveChannel> &shown, const QList<LiveHistoryRecord> &records);

// Asks before the recents are cleared; true for "Clear". The default shows the column's dialog
// over the window of `context`; tests answer here.
using LiveRecentsClearConfirmer = std::function<QCoro::Task<bool>(QObject *context)>;
extern const Provider<LiveRecentsClearConfirmer> liveRecentsClearConfirmerProvider;

// The clear-recents flow: once confirmed, deletes this profile's channel history and removes
// the listed recents and every channel of this and the other devices' history everywhere.
// Answers the number of channels the recents list showed, none when not confirmed or when
// `context` went meanwhile.
QCoro::Task<std::optional<int>> clearLiveRecents(ProviderContainer &state, QObject *context);

// The model behind ChannelColumn: the rows of one selection, filtered by the debounced search
// text (or searched across the playlist when nothing is selected), each with its highlight,
// contention by recordings and playlist mark; the list's state (skeleton, error, rows, empty
// view); the last focused row, the restore row and the guide priming window around it.
// Focus itself is the view's: the model says which row to focus and retries the view's
// attempts on the Live clock. UI thread only.
class LiveChannelColumnModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // "" lists all channels.
    Q_PROPERTY(QString selectionId READ selectionId WRITE setSelectionId NOTIFY selectionIdChanged FINAL)
    Q_PROPERTY(QString selectedIdentity READ selectedIdentity WRITE setSelectedIdentity NOTIFY selectedIdentityChanged FINAL)
    // The search field's text as typed; it takes effect 300 ms after the last change.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)
    // Stream id to a note shown at the right of the row.
    Q_PROPERTY(QVariantMap attributions READ attributions WRITE setAttributions NOTIFY attributionsChanged FINAL)
    // Trimmed and lower-cased.
    Q_PROPERTY(QString query READ query NOTIFY queryChanged FINAL)
    Q_PROPERTY(ListState listState READ listState NOTIFY listStateChanged FINAL)
    // With no rows: "favourites", "expired" (the playlist is unusable) or "channels"; else "".
    Q_PROPERTY(QString emptyView READ emptyView NOTIFY listStateChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(bool showPlaylistMarks READ showPlaylistMarks NOTIFY showPlaylistMarksChanged FINAL)
    Q_PROPERTY(int lastFocusedIndex READ lastFocusedIndex NOTIFY lastFocusedIndexChanged FINAL)
    Q_PROPERTY(int restoreIndex READ restoreIndex NOTIFY restoreIndexChanged FINAL)
    Q_PROPERTY(bool rowFocused READ rowFocused NOTIFY rowFocusedChanged FINAL)
    Q_PROPERTY(int windowStart READ windowStart NOTIFY primingWindowChanged FINAL)
    Q_PROPERTY(int windowEnd READ windowEnd NOTIFY primingWindowChanged FINAL)
    // The rows as one opaque list, handed back to C++ with a tapped row.
    Q_PROPERTY(QVariant shownList READ shownList NOTIFY countChanged FINAL)
    // Whether groups below are followed (the favourites bar offers them).
    Q_PROPERTY(bool listsGroups READ listsGroups WRITE setListsGroups NOTIFY listsGroupsChanged FINAL)
    // The user's channel groups in their order, as maps of id ("__group__" + group id) and name.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged FINAL)

public:
    enum class ListState { Loading, Failed, Ready };
    Q_ENUM(ListState)

    enum Role {
        NameRole = Qt::UserRole + 1,
        IdentityRole,
        StreamIdRole,
        SelectedRole,
        ContendedRole,
        MarkColourRole,
        MarkIconRole,
        AttributionRole,
        ArchiveRole,
        ChannelRole,
    };

    static constexpr int rowHeight = 48;
    static constexpr int focusTries = 6;
    static constexpr std::chrono::milliseconds focusTryGap{90};
    static constexpr std::chrono::milliseconds searchDebounce{300};

    explicit LiveChannelColumnModel(QObject *parent = nullptr);
    ~LiveChannelColumnModel() override;

    // Tests attach the model themselves; made in QML it finds its engine's container.
    void attach(ProviderContainer &container);
    void classBegin() override {}
    void componentComplete() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString selectionId() const { return m_selectionId; }
    void setSelectionId(const QString &selectionId);
    QString selectedIdentity() const { return m_selectedIdentity; }
    void setSelectedIdentity(const QString &identity);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QVariantMap attributions() const { return m_attributions; }
    void setAttributions(const QVariantMap &attributions);

    QString query() const { return m_query; }
    ListState listState() const { return m_listState; }
    QString emptyView() const;
    int count() const { return int(m_rows.size()); }
    bool showPlaylistMarks() const { return m_showMarks; }
    int lastFocusedIndex() const { return m_lastFocused; }
    int restoreIndex() const { return m_restoreIndex; }
    bool rowFocused() const { return m_rowFocused; }
    int windowStart() const { return m_window.start; }
    int windowEnd() const { return m_window.end; }
    QVariant shownList() const;
    QVariantList groups() const { return m_groups; }
    bool listsGroups() const { return m_listsGroups; }
    void setListsGroups(bool lists);
    const QList<LiveChannel> &rows() const { return m_rows; }

    // Whether the channel's playlist line is filled by recordings, none of which records this
    // channel through a relay. A channel without a playlist, or a line with a recording of no
    // known playlist, is never contended.
    bool contendedWith(const LiveChannel &channel) const;

    Q_INVOKABLE QVariant channelAt(int index) const;
    // A row gained or lost the focus.
    Q_INVOKABLE void rowFocusChanged(int index, bool focused);
    // Opens the channel's long-press sheet.
    Q_INVOKABLE void openContextMenu(int index);
    // Asks the category rail to take the focus.
    Q_INVOKABLE void requestRailFocus();
    // The pages behind the pills: the favourites' order, the channel groups, the recents.
    Q_INVOKABLE void openReorder();
    Q_INVOKABLE void openEditGroups();
    Q_INVOKABLE void openRecentsEdit();
    // Asks whether to clear the recently watched channels; on "Clear" empties this profile's
    // channel history, removes every listed or other-device channel from the history
    // everywhere and shows how many the list showed.
    Q_INVOKABLE void clearRecents();
    // Runs `attempt` now and then every 90 ms on the Live clock, at most 6 times, until it
    // answers true; stops early once the column has rows (forRows false) or has none
    // (forRows true), and when the model goes.
    Q_INVOKABLE void retryFocus(const QJSValue &attempt, bool forRows);
    // What liveRestoreChannelFocusProvider asks; public for tests.
    void restoreChannelFocus();

Q_SIGNALS:
    void selectionIdChanged();
    void selectedIdentityChanged();
    void searchTextChanged();
    void attributionsChanged();
    void queryChanged();
    void listStateChanged();
    void countChanged();
    void showPlaylistMarksChanged();
    void lastFocusedIndexChanged();
    void restoreIndexChanged();
    void rowFocusedChanged();
    void primingWindowChanged();
    void groupsChanged();
    void listsGroupsChanged();
    // The view focuses the search field (no rows) or the row at `index` (after scrolling it
    // into view when it lies outside).
    void searchFocusRequested();
    void rowFocusRequested(int index);
    // A priming filled guides; the rows were refreshed.
    void guidePrimed(int filled);

private:
    struct MarkStyle
    {
        QColor colour;
        QString icon;
        bool operator==(const MarkStyle &) const = default;
    };

    void rebind();
    void rebuild();
    void publish(ListState state, QList<LiveChannel> rows, bool unusable);
    void checkPrimingWindow();
    QCoro::Task<void> prime(QList<LiveChannel> channels);
    QCoro::Task<void> confirmClearRecents();
    void refreshRole(int role);
    int indexOfIdentity(const QString &identity) const;
    void setLastFocused(int index);
    void setRestoreIndex(int index);

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<ClockTimer> m_debounce;
    std::unique_ptr<ClockTimer> m_focusRetry;

    QString m_selectionId;
    QString m_selectedIdentity;
    QString m_searchText;
    QVariantMap m_attributions;
    QVariantList m_groups;
    bool m_listsGroups = false;
    QString m_query;

    QList<LiveChannel> m_rows;
    ListState m_listState = ListState::Loading;
    bool m_unusable = false;
    bool m_showMarks = false;
    QHash<QString, MarkStyle> m_marks;
    int m_lastFocused = -1;
    int m_restoreIndex = -1;
    bool m_rowFocused = false;
    LivePrimingWindow m_window;
    LifeGuard m_life;
};

} // namespace zv
