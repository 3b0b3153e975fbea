/*
 * Builds the option rows of a live channel or category, opens the sheet that shows them and
 * carries out the row that is pressed. The state object turns its channel or category into rows,
 * which QML reads as maps. A press enters through activate, which detaches run; run claims the row
 * with takeRow, copies what it needs, then starts detached tasks or calls a replaceable follow-up.
 * Both sheets share the base's taken and closing flags, and no row can run until onAttached has
 * made m_ref. Hiding a channel goes either through the active playlist's notifier or straight into
 * another playlist's stored set.
 */
#include "features/live/live_context_sheets.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/navigation/not_available_page.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/sync_signal.h"
#include "features/friends/friends_routes.h"
#include "features/guide/guide_routes.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/recordings/recordings_routes.h"
#include "features/shell/shell_routes.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/hidden_sync.h"
#include "state/live/live_channel_variant.h"
#include "state/memory_services.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcContextSheets, "zv.live.context_sheets")

using namespace std::chrono_literals;

const QString kSheetChannelKind = QStringLiteral("channel");
const QString kSheetJoin = QStringLiteral(" · ");
const QUrl kChannelSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ChannelContextSheet.qml"));
const QUrl kCategorySheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/CategoryContextSheet.qml"));

// The language is read on each call, so rows hold translation keys and get their words only when
// rowsVariant runs.
QString sheetText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

// These strings reach QML as "action" and begin each rowKey, so renaming one changes both. The
// switch has no default, which lets the compiler warn when an action is added without a name.
QString sheetActionName(ContextSheetRow::Action action)
{
    switch (action) {
    case ContextSheetRow::Action::stopRecording:
        return QStringLiteral("stopRecording");
    case ContextSheetRow::Action::favourite:
        return QStringLiteral("favourite");
    case ContextSheetRow::Action::schedule:
        return QStringLiteral("schedule");
    case ContextSheetRow::Action::addToGroup:
        return QStringLiteral("addToGroup");
    case ContextSheetRow::Action::share:
        return QStringLiteral("share");
    case ContextSheetRow::Action::guide:
        return QStringLiteral("guide");
    case ContextSheetRow::Action::hide:
        return QStringLiteral("hide");
    case ContextSheetRow::Action::hideCategory:
        return QStringLiteral("hideCategory");
    case ContextSheetRow::Action::manageHidden:
        return QStringLiteral("manageHidden");
    }
    return {};
}

// The insert replaces any "caller" entry already in the map, so the context argument wins.
QVariantMap sheetProperties(QObject *context, QVariantMap properties)
{
    properties.insert(QStringLiteral("caller"), QVariant::fromValue<QObject *>(context));
    return withRootNavigator(std::move(properties));
}

// The url and map are taken by value because the coroutine can outlive the caller's arguments. It
// completes when the popup's task does and drops any answer.
QCoro::Task<void> showSheet(QObject *context, QUrl url, QVariantMap properties)
{
    auto asking = askPopup(context, std::move(url), sheetProperties(context, std::move(properties)));
    co_await std::move(asking);
}

// A QCoro task starts when it is called, so the work is already under way when it gets here; an
// exception it met early is kept and rethrown by the await. Only std::exception is caught. The
// text in what is not copied, so pass a literal that outlives the task.
QCoro::Task<void> sheetIgnoringFailure(QCoro::Task<void> work, const char *what)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        qCWarning(lcContextSheets) << what << "failed:" << error.what();
    }
}

} // namespace

// The coroutine follow-ups are wrapped in detachTask, so each entry is a plain call that the
// sheets need not await.
const Provider<LiveContextSheetFollowUps> liveContextSheetFollowUpsProvider =
    Provider<LiveContextSheetFollowUps>([](Ref &) {
        LiveContextSheetFollowUps followUps;
        followUps.addToGroup = &showAddToGroupSheet;
        followUps.notAvailable = [](QObject *context, QString titleKey) {
            detail::detachTask(openNotAvailablePage(context, std::move(titleKey)), "live sheet follow-up");
        };
        followUps.channelGuide = [](QObject *context, LiveChannel channel) {
            detail::detachTask(openChannelEpgScreen(context, std::move(channel)), "channel guide");
        };
        followUps.hiddenGroupsSettings = [](QObject *context) {
            detail::detachTask(openHiddenGroupsSettings(context), "hidden groups settings");
        };
        followUps.notice = &showPlayerSnack;
        return followUps;
    }).named("liveContextSheetFollowUpsProvider");

void showChannelContextMenu(QObject *context, LiveChannel channel)
{
    detail::detachTask(showSheet(context, kChannelSheetUrl, {{QStringLiteral("channel"), liveChannelVariant(channel)}}),
                       "channel sheet");
}

// The category travels as a plain QVariant of Category, the one type setCategoryVariant accepts.
void showLiveCategoryContextMenu(QObject *context, Category category)
{
    detail::detachTask(showSheet(context, kCategorySheetUrl, {{QStringLiteral("category"), QVariant::fromValue(category)}}),
                       "category sheet");
}

// With "p1" active, a channel of "p2" gives "p2", while one of "p1", of an empty id or of none
// gives nullopt, which sends the hide to the active playlist's set.
std::optional<QString> liveHideOwnLine(const std::optional<QString> &channelPlaylistId, const QString &activePlaylistId)
{
    if (!channelPlaylistId || channelPlaylistId->isEmpty() || *channelPlaylistId == activePlaylistId)
        return std::nullopt;
    return channelPlaylistId;
}

QCoro::Task<void> hideOnOwnLine(ProviderContainer &container, QString playlistId, QString streamId)
{
    if (playlistId.isEmpty() || streamId.isEmpty())
        co_return;
    // The container may go while the stamp is written: keep the services themselves.
    PreferencesStore *prefs = container.read(preferencesStoreProvider);
    SyncSignal *sync = container.read(syncSignalProvider);
    Clock *clock = container.read(memoryClockProvider);
    const QString key = hiddenSetKey(hiddenChannelsKey, playlistId);
    // Without a list under the playlist's own key, the one under the bare key is the starting
    // point, and its ids are carried over: with "7" there, hiding "9" stores both under the
    // playlist's key. A stored empty list counts as present and blocks the fallback.
    std::optional<QStringList> stored = prefs->getStringList(key);
    if (!stored)
        stored = prefs->getStringList(hiddenChannelsKey);
    HiddenIds ids(stored.value_or(QStringList()));
    // An id found only in the fallback list also ends the call here, with nothing written under
    // the playlist's key.
    if (!ids.insert(streamId))
        co_return;
    // The stamp comes before the list. If stamping throws, the coroutine leaves here with the list
    // unwritten, the revision unchanged and sync not marked.
    auto stamping = HiddenSync::stamp(*prefs, *clock, key, QStringList{streamId});
    co_await std::move(stamping);
    // The list is stored before the revision is bumped, so a reader that reloads on the bump finds
    // the new id.
    prefs->setStringList(key, ids.ids());
    bumpHiddenRevision();
    sync->markUser();
}

// Returns before the hide is known to have worked; a std::exception from either path ends up in
// the log, not with the caller.
void hideLiveChannel(ProviderContainer &container, const LiveChannel &channel)
{
    const QString activeId = activePlaylistIdOf(container.read(activePlaylistProvider));
    if (const std::optional<QString> ownLine = liveHideOwnLine(channel.playlistId(), activeId)) {
        // The ids go in by value, since the detached task can outlive both ownLine and the channel
        // reference.
        detail::detachTask(sheetIgnoringFailure(hideOnOwnLine(container, *ownLine, channel.streamId()), "hiding on its own line"),
                           "hide channel");
        return;
    }
    auto hiding = container.read(hiddenChannelsProvider.notifier()).hide(channel.streamId());
    detail::detachTask(sheetIgnoringFailure(std::move(hiding), "hiding a channel"), "hide channel");
}

namespace {

// Icon and key are read as Latin-1. The row starts enabled, with no detail, subtitle or recording;
// callers fill those in afterwards.
ContextSheetRow sheetRow(ContextSheetRow::Action action, const char *icon, const char *textKey, QString iconColor = {})
{
    ContextSheetRow row;
    row.action = action;
    row.icon = QString::fromLatin1(icon);
    row.iconColor = std::move(iconColor);
    row.textKey = QString::fromLatin1(textKey);
    return row;
}

} // namespace

// The row count varies. One running recording, a playlist and an available recorder give seven
// rows: stop, favourite, schedule, add to group, share, guide, hide. With no recording, playlist
// or recorder there are four, the favourite row being disabled. Code must therefore find a row by
// action or key, not by a fixed index.
QList<ContextSheetRow> channelSheetRows(const LiveChannel &channel, const QList<ActiveRecording> &recordings, bool favourite,
                                        bool canRecord)
{
    using Action = ContextSheetRow::Action;
    const bool hasPlaylist = !channel.playlistId().value_or(QString()).isEmpty();
    QList<ContextSheetRow> rows;
    for (const ActiveRecording &recording : recordings) {
        ContextSheetRow stop = sheetRow(Action::stopRecording, "stop_circle", "stop_recording", QStringLiteral("danger"));
        stop.detail = recording.title;
        // The whole recording is kept: its id makes the row's key unique and run passes it on to
        // be stopped.
        stop.recording = recording;
        rows.append(stop);
    }
    ContextSheetRow favouriteRow = favourite
                                       ? sheetRow(Action::favourite, "favorite", "remove_from_favourites", QStringLiteral("accent"))
                                       : sheetRow(Action::favourite, "favorite_border", "add_to_favourites");
    // A favourite is identified by its playlist as well as its channel, so without a playlist the
    // row stays visible but cannot be pressed.
    favouriteRow.enabled = hasPlaylist;
    rows.append(favouriteRow);
    if (canRecord)
        rows.append(sheetRow(Action::schedule, "schedule", "schedule_recording"));
    if (hasPlaylist)
        rows.append(sheetRow(Action::addToGroup, "star_border", "add_to_group"));
    rows.append(sheetRow(Action::share, "share", "share_to_friend"));
    rows.append(sheetRow(Action::guide, "calendar_today", "view_channel_epg"));
    ContextSheetRow hide = sheetRow(Action::hide, "visibility_off", "hide_channel");
    hide.subtitleKey = QStringLiteral("hide_channel_subtitle");
    rows.append(hide);
    return rows;
}

QList<ContextSheetRow> categorySheetRows()
{
    using Action = ContextSheetRow::Action;
    return {sheetRow(Action::hideCategory, "visibility_off", "hide_this_group"),
            sheetRow(Action::manageHidden, "tune", "manage_hidden_groups")};
}

// Playlist, icon and category stay optional here, whereas channelFavouriteToggle turns missing
// ones into empty strings.
GroupItemRef channelGroupItem(ProviderContainer &container, const LiveChannel &channel)
{
    GroupItemRef item;
    item.kind = kSheetChannelKind;
    item.id = channel.streamId();
    item.playlistId = channel.playlistId();
    item.name = channel.name();
    item.image = channel.streamIcon();
    item.categoryId = channel.categoryId();
    item.isAdult = channel.isAdult() || isAdultCategory(container, channel.categoryId()) || isAdultItemTitle(channel.name());
    return item;
}

// There is no container to ask about categories, so the adult flag comes from the channel's own
// flag and its name alone.
FavouriteToggle channelFavouriteToggle(const LiveChannel &channel)
{
    FavouriteToggle item;
    item.contentType = kSheetChannelKind;
    item.contentId = channel.streamId();
    item.playlistId = channel.playlistId().value_or(QString());
    item.title = channel.name();
    item.imageUrl = channel.streamIcon().value_or(QString());
    item.categoryId = channel.categoryId().value_or(QString());
    item.isAdult = channel.isAdult() || isAdultItemTitle(channel.name());
    return item;
}

QString liveCategoryHiddenNotice(const QString &categoryName)
{
    return sheetText(QStringLiteral("group_hidden")) + kSheetJoin + categoryName;
}

ContextSheetStateBase::ContextSheetStateBase(QObject *parent) : ContainerBoundController(parent) {}

ContextSheetStateBase::~ContextSheetStateBase() = default;

// The context is held by a QPointer, so context() turns null once that object is destroyed,
// without a contextChanged.
void ContextSheetStateBase::setContext(QObject *context)
{
    if (m_context == context)
        return;
    m_context = context;
    Q_EMIT contextChanged();
}

// The maps keep the order of m_rows, so a position in this list is the index activate expects. A
// stop row with detail "News" reads as the translated text followed by " · News".
QVariantList ContextSheetStateBase::rowsVariant() const
{
    QVariantList rows;
    rows.reserve(m_rows.size());
    for (const ContextSheetRow &row : m_rows) {
        QString text = sheetText(row.textKey);
        if (!row.detail.isEmpty())
            text += kSheetJoin + row.detail;
        rows.append(QVariantMap{{QStringLiteral("action"), sheetActionName(row.action)},
                                {QStringLiteral("key"), rowKey(row)},
                                {QStringLiteral("icon"), row.icon},
                                {QStringLiteral("iconColor"), row.iconColor},
                                {QStringLiteral("text"), text},
                                {QStringLiteral("subtitle"), row.subtitleKey.isEmpty() ? QString() : sheetText(row.subtitleKey)},
                                {QStringLiteral("enabled"), row.enabled}});
    }
    return rows;
}

// Several recordings can run at once, so a stop row adds its id, as in "stopRecording:7". Other
// actions occur at most once per sheet and need only their name.
QString ContextSheetStateBase::rowKey(const ContextSheetRow &row)
{
    const QString action = sheetActionName(row.action);
    return row.recording ? action + u':' + QString::number(row.recording->id) : action;
}

// Indexes shift when rows come and go: the favourite row at 0 moves to 1 once a recording starts.
// A key kept from before the rebuild finds it again.
int ContextSheetStateBase::indexOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (rowKey(m_rows.at(i)) == key)
            return int(i);
    return -1;
}

// Equal rows emit nothing, so a rebuild that changes nothing does not make QML reload the list.
void ContextSheetStateBase::setRows(QList<ContextSheetRow> rows)
{
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    Q_EMIT rowsChanged();
}

void ContextSheetStateBase::activate(int row)
{
    detail::detachTask(run(row), "context sheet row");
}

// The base has no actions of its own; each sheet overrides this.
QCoro::Task<void> ContextSheetStateBase::run(int)
{
    co_return;
}

// The gate each action must pass. A refused press, such as one on a disabled row or before m_ref
// exists, does not use up the single action, but an accepted one does for the life of this object.
bool ContextSheetStateBase::takeRow(int row, bool close)
{
    if (m_taken || m_closing || !m_ref || row < 0 || row >= m_rows.size() || !m_rows.at(row).enabled)
        return false;
    // One action per opening: a second press while the favourite is stored does nothing.
    m_taken = true;
    if (close)
        requestClose();
    return true;
}

// The flag is set before the signal, so a handler that calls back in cannot cause a second
// emission.
void ContextSheetStateBase::requestClose()
{
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT closeRequested();
}

// Dereferences m_ref without a check, so call it only after takeRow has returned true.
LiveContextSheetFollowUps ContextSheetStateBase::followUps() const
{
    return m_ref->read(liveContextSheetFollowUpsProvider);
}

ChannelContextSheetState::ChannelContextSheetState(QObject *parent) : ContextSheetStateBase(parent) {}

ChannelContextSheetState::~ChannelContextSheetState() = default;

QVariant ChannelContextSheetState::channelVariant() const
{
    return m_channel ? liveChannelVariant(*m_channel) : QVariant();
}

// A value that holds no channel is ignored and the current channel stays; this setter cannot clear
// it.
void ChannelContextSheetState::setChannelVariant(const QVariant &value)
{
    if (const std::optional<LiveChannel> channel = liveChannelOf(value))
        setChannel(*channel);
}

// Channel and container may arrive in either order. Before attachment only the channel is stored,
// and onAttached does the first rebuild; afterwards the rebuild is bound again for the new
// channel.
void ChannelContextSheetState::setChannel(const LiveChannel &channel)
{
    if (m_channel && *m_channel == channel)
        return;
    m_channel = channel;
    Q_EMIT channelChanged();
    // The title is notified through rowsChanged, and two channels can have equal rows, in which
    // case setRows would stay silent and the old title would remain.
    Q_EMIT rowsChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

QString ChannelContextSheetState::title() const
{
    return m_channel ? m_channel->name() : QString();
}

// For the rows stop, favourite, schedule this gives 1, or 2 when the favourite is disabled. Rows
// above the favourite are never chosen by the search, and an empty list gives 0.
int ChannelContextSheetState::focusRow() const
{
    // A disabled favourite row cannot hold the focus: the next row that can takes it.
    const QList<ContextSheetRow> &all = rows();
    qsizetype at = 0;
    while (at < all.size() && all.at(at).action != ContextSheetRow::Action::favourite)
        ++at;
    for (qsizetype i = at; i < all.size(); ++i)
        if (all.at(i).enabled)
            return int(i);
    return 0;
}

void ChannelContextSheetState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

// Values read with watch are what make this run again while the sheet is open, so an input read
// another way would not refresh the rows.
void ChannelContextSheetState::rebuild()
{
    if (!m_channel) {
        setRows({});
        return;
    }
    const LiveChannel &channel = *m_channel;
    const QString playlistId = channel.playlistId().value_or(QString());
    bool favourite = false;
    // Without a playlist there is no favourite to look up. Until the watched state has a value,
    // the channel counts as not a favourite.
    if (!playlistId.isEmpty())
        favourite = m_ref->watch(isFavouriteProvider(FavouriteRef{kSheetChannelKind, channel.streamId(), playlistId})).valueOr(false);
    setRows(channelSheetRows(channel, m_ref->watch(activeRecordingsProvider), favourite, m_ref->watch(canRecordProvider)));
}

QCoro::Task<void> ChannelContextSheetState::run(int index)
{
    using Action = ContextSheetRow::Action;
    // takeRow checks the range too, but the row is read before that call to decide when to close,
    // so the index must be checked here first.
    if (!m_channel || index < 0 || index >= rows().size())
        co_return;
    const ContextSheetRow row = rows().at(index);
    // The favourite row closes once the change is stored, the hide row once the hide is issued.
    const bool closesFirst = row.action != Action::favourite && row.action != Action::hide;
    // When closesFirst is true, closeRequested is emitted inside this call, yet m_ref, m_channel
    // and context() are read below. A handler must therefore not delete this object directly.
    if (!takeRow(index, closesFirst))
        co_return;
    ProviderContainer &container = m_ref->container();
    // A copy, so a setChannel that comes in while the favourite is being stored cannot change the
    // channel being acted on.
    const LiveChannel channel = *m_channel;
    QObject *over = context();
    switch (row.action) {
    case Action::stopRecording:
        detail::detachTask(sheetIgnoringFailure(stopRecordNow(container, row.recording), "stopping a recording"), "stop recording");
        break;
    case Action::favourite: {
        // Taken before the await, because the sheet and this object may be gone when it resumes;
        // after that, members may be touched only if the check still holds.
        const LifeCheck alive = m_life.check();
        try {
            auto toggling = toggleFavourite(container, channelFavouriteToggle(channel));
            co_await std::move(toggling);
        } catch (const std::exception &error) {
            qCWarning(lcContextSheets) << "favourite toggle failed:" << error.what();
        }
        // A failed toggle has been logged by now and closes the sheet just as a stored one does.
        if (alive)
            requestClose();
        break;
    }
    case Action::schedule:
        detail::detachTask(sheetIgnoringFailure(showScheduleSheet(over, container, channel), "the schedule sheet"), "schedule sheet");
        break;
    case Action::addToGroup:
        followUps().addToGroup(over, channelGroupItem(container, channel));
        break;
    case Action::share:
        detail::detachTask(showShareToFriendSheet(over, container, shareableFromChannel(channel)), "share a channel");
        break;
    case Action::guide:
        followUps().channelGuide(over, channel);
        break;
    case Action::hide:
        // The hide starts before the close request, while the container reference is still known
        // to be good; it may finish after the sheet has gone.
        hideLiveChannel(container, channel);
        requestClose();
        break;
    // channelSheetRows never makes these two; they are listed so that the switch covers the whole
    // enum.
    case Action::hideCategory:
    case Action::manageHidden:
        break;
    }
}

// The rows do not depend on the category, so they are set once here and never rebuilt.
CategoryContextSheetState::CategoryContextSheetState(QObject *parent) : ContextSheetStateBase(parent)
{
    setRows(categorySheetRows());
}

CategoryContextSheetState::~CategoryContextSheetState() = default;

QVariant CategoryContextSheetState::categoryVariant() const
{
    return m_category ? QVariant::fromValue(*m_category) : QVariant();
}

// Only an exact Category is taken; a value of another type leaves the current category in place,
// even if it could be converted.
void CategoryContextSheetState::setCategoryVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Category>())
        setCategory(value.value<Category>());
}

void CategoryContextSheetState::setCategory(const Category &category)
{
    if (m_category && *m_category == category)
        return;
    m_category = category;
    Q_EMIT categoryChanged();
    // The rows are the same; this signal is what tells QML to read the title again.
    Q_EMIT rowsChanged();
}

QString CategoryContextSheetState::title() const
{
    return m_category ? m_category->categoryName() : QString();
}

// Nothing is bound, since no row follows a watched value; the ref serves only to reach the
// container and the follow-ups.
void CategoryContextSheetState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
}

// Nothing here awaits, so the body runs through within the call. A missing category is tested
// before takeRow, so such a press does not use up the one action. takeRow gets false because each
// case asks for the close itself.
QCoro::Task<void> CategoryContextSheetState::run(int index)
{
    using Action = ContextSheetRow::Action;
    if (!m_category || !takeRow(index, false))
        co_return;
    ProviderContainer &container = m_ref->container();
    const Category category = *m_category;
    QObject *over = context();
    // takeRow has checked the index, and the rows cannot have changed since.
    switch (rows().at(index).action) {
    case Action::hideCategory: {
        auto hiding = container.read(hiddenLiveCategoriesProvider.notifier()).hide(category.categoryId());
        detail::detachTask(sheetIgnoringFailure(std::move(hiding), "hiding a category"), "hide category");
        requestClose();
        // The notice goes over the caller's context because the sheet is closing, and it does not
        // wait for the hide to be stored.
        followUps().notice(over, liveCategoryHiddenNotice(category.categoryName()), 2s);
        break;
    }
    case Action::manageHidden:
        requestClose();
        followUps().hiddenGroupsSettings(over);
        break;
    default:
        break;
    }
    co_return;
}

} // namespace zv
