/*
 * Feeds the channel list with the rows of the selected category or search, and handles row focus,
 * guide priming around the focus and the clearing of recents. A change of selection, query or
 * group listing goes through rebind() to rebuild(), which gathers and filters the rows and hands
 * them to publish(); that resets the model where the rows differ and then checks the priming
 * window. The last focused row is shared state: row focus writes it, while focus restoring, resets
 * and priming read it. Nothing is built until attach() has supplied the container, and work that
 * resumes after a wait first checks that its objects still exist.
 */
#include "features/live/live_channel_column.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/view_ref.h"
#include "data/database/app_database.h"
#include "data/repositories/history_repository.h"
#include "features/live/live_context_sheets.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/live/live_recents_edit.h"
#include "features/live/live_selection.h"
#include "features/live/media_groups_ui.h"
#include "state/cross_device_history.h"
#include "state/line_ledger.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_guide_priming.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/pinned_live_categories.h"
#include "state/playlist_health.h"
#include "state/playlist_style.h"
#include "state/recording_lines.h"
#include "state/search/visible_live_search.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChannelColumn, "zv.live.column")

namespace zv {

namespace {


const QUrl kClearRecentsDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ChannelColumnClearDialog.qml"));

// Joins both ids because a stream id alone may repeat in another playlist: "p1" and "7" give
// "p1|7", distinct from "p2|7".
QString columnIdentityKey(const QString &playlistId, const QString &streamId)
{
    return playlistId + u'|' + streamId;
}

} // namespace

// A one-time request: the identity of the row to focus at the next restore. restoreChannelFocus()
// reads it and sets it back to none.
const SettableProvider<std::optional<QString>> restoreRowIdentityProvider =
    SettableProvider<std::optional<QString>>(std::nullopt).named("restoreRowIdentityProvider");

// Gives the range of rows to prime when the focus has left the current window, or none while it is
// still inside. With a reach of 10, say, focus on row 25 of 100 gives 15 to 35; moving to row 30
// then gives none, and moving to row 40 gives 30 to 50.
std::optional<std::pair<int, int>> advanceLivePrimingWindow(LivePrimingWindow &window, const QString &selection,
                                                            int lastFocused, int rowCount)
{
    // Row numbers mean nothing in another list, so a new selection drops the window. The focus is
    // never below 0, so -1 to -1 cannot contain it and the next test yields a fresh range.
    if (window.selection != selection) {
        window.selection = selection;
        window.start = -1;
        window.end = -1;
    }
    // A negative index, as before any row had the focus, counts as the first row.
    const int d = std::max(0, lastFocused);
    if (d >= window.start && d <= window.end)
        return std::nullopt;
    // Near the ends the window shrinks instead of shifting: with a reach of 10, focus on row 3
    // gives 0 to 13. The row count must not be negative, or the clamp has no valid bounds.
    window.start = std::clamp(d - livePrimingReach, 0, rowCount);
    window.end = std::clamp(d + livePrimingReach, 0, rowCount);
    return std::make_pair(window.start, window.end);
}

// Tells whether rows kept from before a reload belong to a playlist other than the active one,
// judged by the first row's playlist.
bool isStaleLiveList(const QString &selectionId, bool searching, const std::optional<QString> &firstPlaylistId,
                     const QString &activePlaylistId)
{
    // A playlist mismatch does not count for All, for ids starting with "__", for pinned
    // categories or during a search.
    if (selectionId.isEmpty() || selectionId.startsWith(u"__") || isPinnedSel(selectionId) || searching)
        return false;
    const QString first = firstPlaylistId.value_or(QString()).trimmed();
    const QString active = activePlaylistId.trimmed();
    // An unknown id on either side proves nothing: "p1" against "p2" is stale, but "" against "p2"
    // is not.
    return !first.isEmpty() && !active.isEmpty() && first != active;
}

// Merges the shown channels with the channel records of the history, each playlist and stream pair
// once. Shown channels come first and keep their full data. Shown p1|7 with records p1|7 and p1|9
// gives two channels, the second built from its record.
QList<LiveChannel> liveRecentsToClear(const QList<LiveChannel> &shown, const QList<LiveHistoryRecord> &records)
{
    QList<LiveChannel> out;
    QSet<QString> kept;
    for (const LiveChannel &channel : shown) {
        const QString key = columnIdentityKey(channel.playlistId().value_or(QString()), channel.streamId());
        if (kept.contains(key))
            continue;
        kept.insert(key);
        out.append(channel);
    }
    for (const LiveHistoryRecord &record : records) {
        // The history also holds other kinds of content, which must survive the clearing of
        // channels.
        if (record.contentType != u"channel")
            continue;
        const QString key = columnIdentityKey(record.playlistId, record.contentId);
        if (kept.contains(key))
            continue;
        kept.insert(key);
        // A record carries no channel details, so this channel has just its ids. The playlist
        // stays unset when the record has none; unset and empty produce the same key above.
        LiveChannelFields fields;
        fields.streamId = record.contentId;
        fields.name = QString();
        if (!record.playlistId.isEmpty())
            fields.playlistId = record.playlistId;
        out.append(LiveChannel(std::move(fields)));
    }
    return out;
}

// The question is reached through a provider, so clearLiveRecents() needs just a yes or no and
// does not depend on the dialog.
const Provider<LiveRecentsClearConfirmer> liveRecentsClearConfirmerProvider =
    Provider<LiveRecentsClearConfirmer>([](Ref &) -> LiveRecentsClearConfirmer {
        return [](QObject *context) -> QCoro::Task<bool> {
            auto asking = askPopup(context, kClearRecentsDialogUrl, withRootNavigator());
            co_return co_await std::move(asking);
        };
    }).named("liveRecentsClearConfirmerProvider");

// Asks, collects what to remove, then clears. Returns the number of rows that were shown, or none
// when the user declines or when the caller or the container has gone before the clearing starts.
// Database errors are logged here and do not reach the caller.
QCoro::Task<std::optional<int>> clearLiveRecents(ProviderContainer &reader, QObject *context)
{
    // Both objects can be destroyed while the coroutine is suspended, so they are held as guarded
    // pointers and tested again after a wait, before they are used.
    QPointer<ProviderContainer> state = &reader;
    QPointer<QObject> caller = context;
    const LiveRecentsClearConfirmer confirm = reader.read(liveRecentsClearConfirmerProvider);
    auto asking = confirm(context);
    const bool clear = co_await std::move(asking);
    if (!clear || !caller || !state || state->isDisposed())
        co_return std::nullopt;

    // Both lists are taken before anything is deleted, as they name what has to be removed. One
    // without a value counts as empty.
    const QList<LiveChannel> shown = state->read(recentlyWatchedChannelsProvider).valueOr({});
    const QList<RemoteHistoryRow> remote = state->read(crossDeviceHistoryProvider).valueOr({});
    // The shared pointers keep the database and the repository alive through the waits, even if
    // the container is disposed meanwhile.
    const std::shared_ptr<AppDatabase> db = state->read(appDatabaseProvider);
    const std::shared_ptr<HistoryRepository> history = state->read(historyRepositoryProvider);
    QList<WatchHistoryData> local;
    // Stays in force when the settings name no profile or cannot be read.
    QString profileId = QStringLiteral("default");
    try {
        auto reading = history->recent(2000);
        local = co_await std::move(reading);
        auto settings = db->getSettings();
        const AppSetting row = co_await std::move(settings);
        if (row.currentProfileId && !row.currentProfileId->isEmpty())
            profileId = *row.currentProfileId;
    } catch (...) {
        // Not fatal: the clearing goes on with what was gathered so far. If the history read
        // failed, the local list is empty and just the shown and remote rows count.
        qCWarning(lcChannelColumn).noquote() << "recents unreadable:" << describeError(std::current_exception());
    }
    if (!caller || !state || state->isDisposed())
        co_return std::nullopt;

    QList<LiveHistoryRecord> records;
    for (const WatchHistoryData &row : std::as_const(local))
        records.append({row.contentId, row.contentType, row.playlistId});
    for (const RemoteHistoryRow &row : remote)
        records.append({row.contentId, row.contentType, row.playlistId});
    const QList<LiveChannel> toClear = liveRecentsToClear(shown, records);
    try {
        // The two steps share one try block, so a failure here also skips the removal of the
        // recents below.
        auto clearing = db->clearHistory(profileId, true, false);
        co_await std::move(clearing);
        // The container may have been disposed during the wait, and the removal needs it.
        if (state && !state->isDisposed()) {
            auto removing = removeLiveRecents(*state, toClear);
            co_await std::move(removing);
        }
    } catch (...) {
        qCWarning(lcChannelColumn).noquote() << "clearing recents failed:" << describeError(std::current_exception());
    }
    if (!caller)
        co_return std::nullopt;
    // The count of rows the user saw, not of toClear, which can also hold channels known from the
    // history alone.
    co_return int(shown.size());
}

LiveChannelColumnModel::LiveChannelColumnModel(QObject *parent) : QAbstractListModel(parent) {}

LiveChannelColumnModel::~LiveChannelColumnModel() = default;

// The order matters: the reference and the timers must exist before rebind(), which does nothing
// without the reference. Values set on the model earlier are picked up by this first build.
void LiveChannelColumnModel::attach(ProviderContainer &container)
{
    m_container = &container;
    m_ref = std::make_unique<ViewRef>(container);
    // The timers run on the live clock from the container, so whoever supplies that clock controls
    // the debounce and the focus retries.
    Clock &clock = *container.read(liveClockProvider);
    m_debounce = std::make_unique<ClockTimer>(clock);
    m_focusRetry = std::make_unique<ClockTimer>(clock);
    m_ref->listen(liveRestoreChannelFocusProvider, [this](const int *, const int &) { restoreChannelFocus(); });
    rebind();
}

void LiveChannelColumnModel::componentComplete()
{
    // An explicit attach() made earlier wins; otherwise the container is looked up from the
    // object's place in the QML tree.
    if (m_container)
        return;
    if (ProviderContainer *found = QmlContainerLink::containerOf(this))
        attach(*found);
}

int LiveChannelColumnModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LiveChannelColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const LiveChannel &channel = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return channel.name();
    case IdentityRole:
        return channel.identity();
    case StreamIdRole:
        return channel.streamId();
    case SelectedRole:
        // An empty identity means no selection, so it must not match a channel whose identity is
        // empty too.
        return !m_selectedIdentity.isEmpty() && channel.identity() == m_selectedIdentity;
    case ContendedRole:
        return contendedWith(channel);
    case MarkColourRole:
        // The key is trimmed exactly as rebuild() trims it when filling the marks; otherwise the
        // lookup would miss.
        return m_showMarks ? m_marks.value(channel.playlistId().value_or(QString()).trimmed()).colour : QColor();
    case MarkIconRole:
        return m_showMarks ? m_marks.value(channel.playlistId().value_or(QString()).trimmed()).icon : QString();
    case AttributionRole:
        // Attributions are keyed by stream id alone, without the playlist.
        return m_attributions.value(channel.streamId()).toString();
    case ArchiveRole:
        return channel.tvArchive();
    case ChannelRole:
        return liveChannelVariant(channel);
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveChannelColumnModel::roleNames() const
{
    // These names are what the QML delegates bind to, so renaming one here breaks them without a
    // compile error.
    return {
        {NameRole, "name"},
        {IdentityRole, "identity"},
        {StreamIdRole, "streamId"},
        {SelectedRole, "selected"},
        {ContendedRole, "contended"},
        {MarkColourRole, "markColour"},
        {MarkIconRole, "markIcon"},
        {AttributionRole, "attribution"},
        {ArchiveRole, "hasArchive"},
        {ChannelRole, "channel"},
    };
}

void LiveChannelColumnModel::setSelectionId(const QString &selectionId)
{
    if (m_selectionId == selectionId)
        return;
    m_selectionId = selectionId;
    Q_EMIT selectionIdChanged();
    rebind();
}

void LiveChannelColumnModel::setSelectedIdentity(const QString &identity)
{
    if (m_selectedIdentity == identity)
        return;
    // The old row must be found before the identity is overwritten. Just the old and the new row
    // are repainted, so the list needs no reset.
    const int before = indexOfIdentity(m_selectedIdentity);
    m_selectedIdentity = identity;
    Q_EMIT selectedIdentityChanged();
    for (const int row : {before, indexOfIdentity(identity)}) {
        // -1 means that the identity is not in the current list, for example while nothing was
        // selected.
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

void LiveChannelColumnModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (!m_debounce)
        return;
    // The typed text changes at once, but the query follows after the pause, which spares a
    // rebuild per key. The query is trimmed and lower-cased, so going from "news" to " News "
    // leaves it equal and rebuilds nothing.
    m_debounce->start(searchDebounce, [this] {
        const QString query = m_searchText.trimmed().toLower();
        if (query == m_query)
            return;
        m_query = query;
        Q_EMIT queryChanged();
        rebind();
    });
}

void LiveChannelColumnModel::setListsGroups(bool lists)
{
    if (m_listsGroups == lists)
        return;
    m_listsGroups = lists;
    Q_EMIT listsGroupsChanged();
    rebind();
}

void LiveChannelColumnModel::setAttributions(const QVariantMap &attributions)
{
    if (m_attributions == attributions)
        return;
    m_attributions = attributions;
    Q_EMIT attributionsChanged();
    // Attributions affect how rows look, not which rows there are, so a repaint is enough.
    refreshRole(AttributionRole);
}

QString LiveChannelColumnModel::emptyView() const
{
    // Empty text means no placeholder: the list is loading, has failed or has rows.
    if (m_listState != ListState::Ready || !m_rows.isEmpty())
        return {};
    // Tested before the unusable playlist, so an empty favourites list keeps its own placeholder
    // even then.
    if (m_selectionId == liveFavouritesSel)
        return QStringLiteral("favourites");
    return m_unusable ? QStringLiteral("expired") : QStringLiteral("channels");
}

QVariant LiveChannelColumnModel::shownList() const
{
    return liveChannelListVariant(m_rows);
}

// Whether the channel's playlist line is taken. A channel without a playlist is never contended,
// and neither is one whose line has a recording with a blank playlist id; otherwise the line's own
// check decides. Computed on each request, so rebuild() has to repaint the role.
bool LiveChannelColumnModel::contendedWith(const LiveChannel &channel) const
{
    const QString playlistId = channel.playlistId().value_or(QString()).trimmed();
    if (playlistId.isEmpty() || !m_container || m_container->isDisposed())
        return false;
    const QList<LineUse> recordings = recordingsOnLineSync(*m_container, playlistId);
    for (const LineUse &use : recordings) {
        if (use.playlistId.trimmed().isEmpty())
            return false;
    }
    return lineBusySync(*m_container, channel.streamId(), channel.name(), playlistId);
}

QVariant LiveChannelColumnModel::channelAt(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    return liveChannelVariant(m_rows[index]);
}

// Losing the focus leaves the last focused row in place, because a later restore returns to it.
// Gaining it also moves the priming window along.
void LiveChannelColumnModel::rowFocusChanged(int index, bool focused)
{
    if (m_rowFocused != focused) {
        m_rowFocused = focused;
        Q_EMIT rowFocusedChanged();
    }
    if (!focused)
        return;
    setLastFocused(index);
    checkPrimingWindow();
}

void LiveChannelColumnModel::openContextMenu(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    showChannelContextMenu(this, m_rows[index]);
}

void LiveChannelColumnModel::requestRailFocus()
{
    // The rail is not called directly: the pulse goes through the container to whoever listens
    // there.
    if (m_container && !m_container->isDisposed())
        pulse(*m_container, liveRestoreCategoryFocusProvider);
}

void LiveChannelColumnModel::openReorder()
{
    detail::detachTask(openFavouritesReorder(this), "favourites reorder");
}

void LiveChannelColumnModel::openEditGroups()
{
    detail::detachTask(openManageMediaGroups(this, QStringLiteral("channel")), "channel groups");
}

void LiveChannelColumnModel::openRecentsEdit()
{
    detail::detachTask(openLiveRecentsManageScreen(this), "recent channels");
}

void LiveChannelColumnModel::clearRecents()
{
    detail::detachTask(confirmClearRecents(), "clear recent channels");
}

QCoro::Task<void> LiveChannelColumnModel::confirmClearRecents()
{
    // Taken before the wait, since the model itself may be destroyed by the time the coroutine
    // resumes.
    const LifeCheck alive = m_life.check();
    if (!m_container || m_container->isDisposed())
        co_return;
    auto clearing = clearLiveRecents(*m_container, this);
    const std::optional<int> shown = co_await std::move(clearing);
    // The life check has to come before m_container, because reading a member of a destroyed model
    // is invalid.
    if (!shown || !alive || !m_container || m_container->isDisposed())
        co_return;
    QString notice = AppStrings::translate(LocaleController::instance().language(), QStringLiteral("live_recents_removed_n"));
    notice.replace(QStringLiteral("{n}"), QString::number(*shown));
    if (const PlayerSnack snack = m_container->read(playerSnackProvider))
        snack(this, notice, std::chrono::seconds(2));
}

// Calls the script at once and then after each gap, until it returns true, the tries run out or
// the list changes kind. With forRows the attempts stop once the list is empty; without it they
// stop once rows exist.
void LiveChannelColumnModel::retryFocus(const QJSValue &attempt, bool forRows)
{
    if (!m_focusRetry || !attempt.isCallable())
        return;
    auto tries = std::make_shared<int>(0);
    // The step holds itself weakly, since a strong reference would form a cycle and never be
    // freed. Between tries the timer's callback holds the strong reference that keeps it alive.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, attempt, forRows, tries, weakStep = std::weak_ptr<std::function<void()>>(step)]() {
        if (forRows ? m_rows.isEmpty() : !m_rows.isEmpty())
            return;
        QJSValue call = attempt;
        if (call.call().toBool())
            return;
        // Counts calls, the first included: a limit of 3 means three calls with two gaps between
        // them.
        if (++*tries >= focusTries)
            return;
        if (const auto next = weakStep.lock())
            m_focusRetry->start(focusTryGap, [next] { (*next)(); });
    };
    (*step)();
}

// Picks the row to focus: the requested identity if it is listed, else the last focused row, else
// the first. An empty list sends the focus to the search field.
void LiveChannelColumnModel::restoreChannelFocus()
{
    std::optional<QString> identity;
    if (m_container && !m_container->isDisposed()) {
        identity = m_container->read(restoreRowIdentityProvider);
        // Consumed at once, even if the list turns out empty, so that a later restore does not
        // jump back to an old row.
        if (identity)
            m_container->set(restoreRowIdentityProvider, std::optional<QString>());
    }
    if (m_rows.isEmpty()) {
        Q_EMIT searchFocusRequested();
        return;
    }
    int target = identity ? indexOfIdentity(*identity) : -1;
    // The list may have shrunk since: last focused row 9 in a list of 5 gives row 4, and -1 gives
    // row 0.
    if (target < 0)
        target = std::min(int(m_rows.size()) - 1, std::max(0, m_lastFocused));
    // Set before the signal, so a handler that reads the property finds the new row.
    setRestoreIndex(target);
    Q_EMIT rowFocusRequested(target);
}

void LiveChannelColumnModel::rebind()
{
    if (!m_ref)
        return;
    // The providers watched inside rebuild() become its dependencies, and a change in one runs it
    // again. Binding anew replaces the sources when the selection or the query changes.
    m_ref->bind([this] { rebuild(); });
}

// Reads all sources, settles the state and the rows, then updates the marks before publishing,
// because the view asks for them as soon as the new rows appear.
void LiveChannelColumnModel::rebuild()
{
    // With All selected a query searches through the search provider. In any other selection it
    // filters that list by name further down.
    const bool searching = !m_query.isEmpty() && m_selectionId.isEmpty();
    const AsyncValue<QList<LiveChannel>> value =
        searching ? m_ref->watch(visibleLiveSearchProvider(m_query)) : watchLiveSelectionChannels(*m_ref, m_selectionId);
    const QString activeId = activePlaylistIdOf(m_ref->watch(activePlaylistProvider));
    const bool unusable = m_ref->watch(playlistUnusableProvider);
    // Rows follow recordings as they start and stop.
    m_ref->watch(activeRecordingsProvider);
    // Marks tell playlists apart, so a single playlist gets none.
    const bool showMarks = m_ref->watch(playlistsProvider).valueOr({}).size() > 1;
    QVariantList groups;
    const QList<MediaGroup> channelGroups =
        m_listsGroups ? m_ref->watch(mediaGroupsProvider(QStringLiteral("channel"))).valueOr({}) : QList<MediaGroup>{};
    for (const MediaGroup &group : channelGroups)
        groups.append(QVariantMap{{QStringLiteral("id"), groupSelId(group.id)}, {QStringLiteral("name"), group.name}});
    // Compared first, because most rebuilds leave the groups alone and the view should not redo
    // them.
    if (groups != m_groups) {
        m_groups = groups;
        Q_EMIT groupsChanged();
    }

    ListState state = ListState::Ready;
    QList<LiveChannel> rows;
    // During a reload the previous rows stay and count as ready, which avoids a flash of the
    // loading state. Rows of another playlist are dropped instead, and the loading state shows.
    if (value.isLoading()) {
        const QList<LiveChannel> *previous = value.valueOrNull();
        const bool stale = previous && !previous->isEmpty()
                           && isStaleLiveList(m_selectionId, searching, previous->first().playlistId(), activeId);
        if (previous && !stale)
            rows = *previous;
        else
            state = ListState::Loading;
    } else if (value.hasError()) {
        // The rows stay empty here, so a failure also clears what was shown before.
        state = ListState::Failed;
    } else {
        rows = value.valueOr({});
    }
    // The query is already lower case, so lowering the name makes the match ignore case: "new"
    // finds "Daily News".
    if (state == ListState::Ready && !searching && !m_query.isEmpty()) {
        QList<LiveChannel> matching;
        for (const LiveChannel &channel : std::as_const(rows))
            if (channel.name().toLower().contains(m_query))
                matching.append(channel);
        rows = std::move(matching);
    }

    QHash<QString, MarkStyle> marks;
    if (showMarks) {
        for (const LiveChannel &channel : std::as_const(rows)) {
            const QString playlistId = channel.playlistId().value_or(QString()).trimmed();
            // One lookup per playlist, however many of its channels are listed.
            if (marks.contains(playlistId))
                continue;
            const int colourIndex = m_ref->watch(playlistColourIndexProvider(playlistId));
            const auto icon = m_ref->watch(playlistIconProvider(playlistId));
            // The clamp keeps the palette index within its bounds: -1 becomes 0 and 15 becomes 11.
            marks.insert(playlistId, MarkStyle{QColor::fromRgba(playlistPalette[size_t(std::clamp(colourIndex, 0, 11))]),
                                               icon.value_or(QString())});
        }
    }
    // Worked out before the members are overwritten; the repaint waits until the rows are
    // published.
    const bool marksChanged = showMarks != m_showMarks || marks != m_marks;
    m_marks = std::move(marks);
    if (showMarks != m_showMarks) {
        m_showMarks = showMarks;
        Q_EMIT showPlaylistMarksChanged();
    }
    publish(state, std::move(rows), unusable);
    if (marksChanged) {
        refreshRole(MarkColourRole);
        refreshRole(MarkIconRole);
    }
    // Whether a line is busy is not part of the row data, so equal rows can still need a new
    // answer.
    refreshRole(ContendedRole);
}

// Installs the rows and the state, and signals just what changed. Equal rows cause no reset, so
// the view keeps its delegates.
void LiveChannelColumnModel::publish(ListState state, QList<LiveChannel> rows, bool unusable)
{
    const ListState stateBefore = m_listState;
    // Read before any member changes, since emptyView() depends on the state, the rows and the
    // unusable flag.
    const QString emptyBefore = emptyView();
    m_unusable = unusable;
    if (rows != m_rows) {
        // A reset takes every row away, the focused one too: the focus goes to the row now at
        // its place (the next one, when the focused channel was hidden).
        const bool rowHadFocus = m_rowFocused;
        // The focus flag was copied beforehand because the reset destroys delegates, which can
        // report a loss of focus and clear it.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        Q_EMIT countChanged();
        if (rowHadFocus && !m_rows.isEmpty()) {
            // When the focused last row of five goes, index 4 is cut to 3, the new last row.
            const int target = std::min(int(m_rows.size()) - 1, std::max(0, m_lastFocused));
            setRestoreIndex(target);
            Q_EMIT rowFocusRequested(target);
        }
    }
    m_listState = state;
    // The placeholder is compared too: the state can stay ready while the list becomes empty or
    // the playlist unusable.
    if (state != stateBefore || emptyView() != emptyBefore)
        Q_EMIT listStateChanged();
    checkPrimingWindow();
}

void LiveChannelColumnModel::checkPrimingWindow()
{
    // Nothing is primed for rows that are still loading or have failed.
    if (m_rows.isEmpty() || m_listState != ListState::Ready)
        return;
    const auto range = advanceLivePrimingWindow(m_window, m_selectionId, m_lastFocused, int(m_rows.size()));
    Q_EMIT primingWindowChanged();
    if (!range)
        return;
    // Channels are copied, not row numbers, because the queued call runs later, when the rows may
    // have changed.
    QList<LiveChannel> channels;
    for (const int row : livePrimingOrder(std::max(0, m_lastFocused), range->first, range->second))
        channels.append(m_rows[row]);
    if (channels.isEmpty())
        return;
    // After the frame, as the rows are laid out.
    QMetaObject::invokeMethod(
        this, [this, channels] { detail::detachTask(prime(channels), "column guide priming"); }, Qt::QueuedConnection);
}

// Fills the guide for the given channels, then repaints the rows. The life check guards the
// members after the wait.
QCoro::Task<void> LiveChannelColumnModel::prime(QList<LiveChannel> channels)
{
    const LifeCheck alive = m_life.check();
    if (!m_container || m_container->isDisposed())
        co_return;
    auto priming = primeGuide(*m_container, std::move(channels));
    const int filled = co_await std::move(priming);
    // When nothing was filled there is no new data to show, so neither the repaint nor the signal
    // is sent.
    if (!alive || filled <= 0)
        co_return;
    // The rows pick up the new guide data.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    Q_EMIT guidePrimed(filled);
}

void LiveChannelColumnModel::refreshRole(int role)
{
    // An empty list has no valid index range to report.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {role});
}

int LiveChannelColumnModel::indexOfIdentity(const QString &identity) const
{
    // Without this, an unset selection would match a channel that has no identity.
    if (identity.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].identity() == identity)
            return int(i);
    return -1;
}

void LiveChannelColumnModel::setLastFocused(int index)
{
    if (m_lastFocused == index)
        return;
    m_lastFocused = index;
    Q_EMIT lastFocusedIndexChanged();
}

void LiveChannelColumnModel::setRestoreIndex(int index)
{
    // An unchanged index sends no signal, which is why callers request the row focus separately.
    if (m_restoreIndex == index)
        return;
    m_restoreIndex = index;
    Q_EMIT restoreIndexChanged();
}

} // namespace zv
