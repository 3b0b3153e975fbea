/*
 * Drives two guides for the player page: an overlay worked by keys over the picture, and a full
 * page pushed on the root navigator. A key goes through m_nav, whose returned effect picks the
 * action; update() then watches anew if the highlighted channel changed, rebuilds the programme
 * rows and emits changed(). The zap list stays in the session and is looked up on each use, so it
 * can be absent at any time. Switching source replaces that list and the channel model together.
 * Coroutines use m_life to learn whether this object survived an await. A small separate
 * controller ticks the page's clock.
 */
#include "features/player/player_guide.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/player/player_programme_hooks.h"
#include "features/player/player_screen_controller.h"
#include "player/pc_player_keys.h"
#include "player/player_services.h"
#include "state/content_actions/playable_builders.h"
#include "state/guide/guide_days.h"
#include "state/guide/guide_schedule_rows.h"
#include "state/guide/guide_source_channels.h"
#include "state/guide/programme_reminders.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "widgets/programme_actions.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPlayerGuide, "zv.player.guide")

const QUrl kPlayerGuidePageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerGuidePage.qml"));

// Zap lists mix playlists, where one stream id can name two channels.
bool guideSameChannel(const Playable &a, const Playable &b)
{
    return a.contentId == b.contentId && a.playlistId == b.playlistId;
}

} // namespace

// An unset id and a hidden one both give none, which openGuide() hands to the page as an empty
// string. With 7 hidden, 7 gives none and 9 gives 9.
std::optional<QString> guideGridCategory(const std::optional<QString> &categoryId, const QSet<QString> &hiddenLiveCategoryIds)
{
    if (!categoryId || hiddenLiveCategoryIds.contains(*categoryId))
        return std::nullopt;
    return categoryId;
}

PlayerGuideController::PlayerGuideController(ProviderContainer &container, PlayerScreenController &screen, Clock &clock,
                                             QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_screen(screen)
    , m_clock(clock)
    , m_nav(GuideNavigationOptions{.searchRows = false, .datesOkOpensProgrammes = true, .isOkKey = isOkKey})
    , m_channelsModel(new GuideChannelListModel(this))
    , m_categoryTimer(std::make_unique<ClockTimer>(clock))
    , m_message(std::make_unique<GuideStatusLine>(clock, [this] { Q_EMIT changed(); }))
    , m_ref(std::make_unique<ViewRef>(container))
{
}

PlayerGuideController::~PlayerGuideController()
{
    // All three were given callbacks or references that lead back here, so they are released
    // first, while the remaining members still exist.
    m_categoryTimer.reset();
    m_message.reset();
    m_ref.reset();
}

// ---- what the overlay shows ----

const LiveZapContext *PlayerGuideController::zap() const
{
    PlayerSession *session = m_screen.session();
    // The pointer leads into the session's own context. Use it at once: it must not be kept across
    // an await or a replaceZapContext() call.
    return session && session->zapContext() ? &*session->zapContext() : nullptr;
}

bool PlayerGuideController::mounted() const
{
    PlayerSession *session = m_screen.session();
    return session && session->mounted();
}

bool PlayerGuideController::shown() const
{
    return m_open && zap();
}

QStringList PlayerGuideController::sourceLabels() const
{
    return m_sources ? guideSourceLabels(*m_sources) : QStringList{};
}

int PlayerGuideController::channelCount() const
{
    const LiveZapContext *list = zap();
    return list ? int(list->entries.size()) : 0;
}

QString PlayerGuideController::sourceLabel() const
{
    const LiveZapContext *list = zap();
    return list ? list->sourceLabel.value_or(QString()) : QString();
}

QString PlayerGuideController::playingStreamId() const
{
    PlayerSession *session = m_screen.session();
    return session ? session->playable().contentId.value_or(QString()) : QString();
}

qint64 PlayerGuideController::nowMs() const
{
    return m_clock.nowMs();
}

QString PlayerGuideController::clockText() const
{
    return formatClockTime(m_clock.now().time());
}

QVariantList PlayerGuideController::dayTabs() const
{
    return guideDayTabs(m_clock.now().date());
}

QString PlayerGuideController::scheduleTitle() const
{
    const auto entry = highlighted();
    return entry ? entry->second.title : QString();
}

QString PlayerGuideController::scheduleHeading() const
{
    return guideDayHeading(m_clock.now().date(), m_nav.day);
}

QString PlayerGuideController::scheduleEmptyText() const
{
    return m_nav.day == 0 ? QStringLiteral("Your playlist provider has no guide for this channel")
                          : QStringLiteral("No guide data for this day");
}

QString PlayerGuideController::message() const
{
    // The null check covers the time after the destructor has reset m_message.
    return m_message ? m_message->text() : QString();
}

std::optional<std::pair<int, Playable>> PlayerGuideController::highlighted() const
{
    const LiveZapContext *list = zap();
    if (!list || list->entries.isEmpty())
        return std::nullopt;
    // The list can shrink under the highlight, so the index is clamped: channel 7 in a list of 3
    // gives entry 2. The empty list had to leave earlier, since std::clamp needs an upper bound no
    // lower than the lower one.
    const int at = std::clamp(m_nav.channel, 0, int(list->entries.size()) - 1);
    return std::pair{at, list->entries.at(at)};
}

bool PlayerGuideController::onScreen(const Playable &entry) const
{
    PlayerSession *session = m_screen.session();
    return session && guideSameChannel(entry, session->playable());
}

QList<EpgProgramme> PlayerGuideController::programmes() const
{
    const auto entry = highlighted();
    if (!entry || !entry->second.contentId)
        return {};
    // m_schedule holds all the days, and the wanted one is cut out on each call, so changing the
    // day needs no new watch.
    return guideDayWindow(m_schedule, m_nav.day, m_clock.now());
}

// The highlighted channel's schedule, bookings and reminders are watched while it stays
// highlighted, so the rows follow what arrives.
void PlayerGuideController::rebind()
{
    const auto entry = highlighted();
    // Content id, playlist id and title are the three values readWatched() looks a channel up by,
    // so a change in one of them must bind again. Id 101 of playlist 2 titled News gives
    // "101|2|News"; no highlighted entry gives "-".
    const QString key = entry ? entry->second.contentId.value_or(QString()) + u'|' + entry->second.playlistId.value_or(QString())
                                    + u'|' + entry->second.title
                              : QStringLiteral("-");
    // update() comes through here after nearly every key, and moving within one channel's
    // programmes must not drop and renew its watches.
    if (m_boundKey && *m_boundKey == key)
        return;
    m_boundKey = key;
    try {
        m_ref->bind([this] { readWatched(); });
    } catch (const HolderDisposedError &) {
    }
}

// Runs inside the ViewRef binding, so what is read with watch() here is what the overlay follows.
// It must not call rebind(); it refreshes the rows itself at the end.
void PlayerGuideController::readWatched()
{
    const auto entry = highlighted();
    try {
        m_canRecord = m_ref->watch(canRecordProvider);
        m_recordOffered = m_ref->watch(playerProgrammeHooksProvider).recordOffered;
        m_showLogos = m_ref->watch(showChannelLogosProvider);
        m_bookings = m_ref->watch(scheduledRecordingsProvider).valueOr({});
        m_reminderSlots = m_ref->watch(reminderSlotsProvider).valueOr({});
        // Cleared before the channel is looked at, so an entry without a content id shows an empty
        // schedule rather than the one of the channel highlighted before it.
        m_schedule.clear();
        m_scheduleLoading = false;
        m_scheduleFailed = false;
        m_recordingNow = false;
        if (entry && entry->second.contentId && !entry->second.contentId->isEmpty()) {
            const Playable &channel = entry->second;
            const AsyncValue<QList<EpgProgramme>> schedule = m_ref->watch(channelFullScheduleProvider(*channel.contentId));
            // Loading and failed count only while there is no value to show. A schedule that is
            // being refreshed, or whose refresh failed, keeps its earlier rows and sets neither
            // flag.
            m_scheduleLoading = schedule.isLoading() && !schedule.hasValue();
            m_scheduleFailed = !m_scheduleLoading && schedule.hasError() && !schedule.hasValue();
            m_schedule = schedule.valueOr({});
            m_recordingNow = m_ref->watch(recordingForChannelProvider(RecordingChannelKey{*channel.contentId, channel.title, channel.playlistId}))
                                 .has_value();
        }
        m_padBefore = ProgrammeActions(m_ref->container()).padBeforeMinutes();
    } catch (const HolderDisposedError &) {
        // The container is shutting down; the rows stay as they are and no signal goes out.
        return;
    }
    rebuildRows();
    Q_EMIT changed();
}

void PlayerGuideController::rebuildRows()
{
    const auto entry = highlighted();
    GuideScheduleInputs in;
    in.window = programmes();
    // Programme times are compared in whole seconds, so the clock's milliseconds are cut down:
    // 90500 ms becomes 90.
    in.nowSeconds = m_clock.nowMs() / 1000;
    // Outside the programmes pane no row is selected, which -1 stands for, though m_nav.programme
    // keeps its value.
    in.selected = m_nav.pane == GuidePanes::Programmes ? m_nav.programme : -1;
    in.actionIndex = m_nav.action;
    in.recordingNow = m_recordingNow;
    in.canRecord = recordChipShown();
    // The player offers no chip that clears a reminder.
    in.reminderToggle = false;
    if (entry) {
        const Playable &channel = entry->second;
        const QString streamId = channel.contentId.value_or(QString());
        // as_const keeps the range loop from detaching the shared list, which would copy it.
        for (const EpgProgramme &p : std::as_const(in.window)) {
            // Bookings are matched by title, playlist and the padding before the start, reminders
            // by content id and start. Both are passed on as sets of start times, so the rows can
            // look them up by programme.
            if (ProgrammeActions::bookedIn(m_bookings, p, channel.title, channel.playlistId, m_padBefore))
                in.bookedStarts.insert(p.start());
            if (!streamId.isEmpty() && m_reminderSlots.contains(reminderSlotKey(streamId, p.start())))
                in.reminderStarts.insert(p.start());
        }
    }
    m_programmeRows = guideProgrammeRowsVariant(guideProgrammeRows(in));
}

// The step after each change of state here. The rows are rebuilt even when the channel is the
// same, because pane, day, programme and action index all shape them.
void PlayerGuideController::update()
{
    rebind();
    rebuildRows();
    Q_EMIT changed();
}

// ---- opening and closing ----

void PlayerGuideController::openLiveGuide()
{
    PlayerSession *session = m_screen.session();
    if (!session || !session->mounted())
        return;
    // Detached, so the overlay opens without waiting for the categories; loadSources() calls
    // update() itself when they arrive.
    detail::detachTask(loadSources(), "player guide sources");
    const LiveZapContext *list = zap();
    m_open = true;
    // The highlight starts on the zap list's current entry, or on 0 without a list.
    m_nav.reset(list ? list->index : 0);
    m_channelsModel->setChannels(list ? list->entries : QList<Playable>{});
    syncCategoryIndex();
    // Hiding also stops the hide timer and leaves the keys on the surface, which hands them here.
    m_screen.hideControls();
    update();
}

void PlayerGuideController::closeGuide()
{
    if (!m_open)
        return;
    m_open = false;
    m_nav.pane = GuidePanes::Channels;
    // A source change still waiting on the debounce belongs to the overlay being closed and is
    // dropped with it.
    m_categoryTimer->cancel();
    update();
}

QCoro::Task<void> PlayerGuideController::loadSources()
{
    // The sources are loaded once and then kept; a second opening during the load does not start
    // another.
    if (m_sources || m_sourcesLoading)
        co_return;
    m_sourcesLoading = true;
    const LifeCheck alive = m_life.check();
    QList<Category> categories;
    try {
        auto reading = m_container.read(liveCategoriesProvider.future());
        categories = co_await std::move(reading);
    } catch (const std::exception &error) {
        // The next opening asks again.
        qCWarning(lcPlayerGuide) << "live categories failed:" << error.what();
        // This object may have gone while the read was failing, so even the flag is written only
        // when it is alive. m_sources stays unset, which is what lets a later opening try again.
        if (alive)
            m_sourcesLoading = false;
        co_return;
    }
    if (!alive)
        co_return;
    m_sourcesLoading = false;
    if (!mounted())
        co_return;
    m_sources = guideSourcesFrom(categories);
    syncCategoryIndex();
    update();
}

// Puts the category highlight on the source the zap list came from. It is called both on opening
// and after loading, since it needs the list and the sources and either may come first. Without a
// match the highlight stays put.
void PlayerGuideController::syncCategoryIndex()
{
    const LiveZapContext *list = zap();
    if (!m_sources || !list)
        return;
    if (const std::optional<int> at = guideSourceIndexFor(*m_sources, list->sourceKey, list->sourceLabel))
        m_nav.category = *at;
}

// ---- messages ----

void PlayerGuideController::say(const QString &text)
{
    qCInfo(lcPlayerGuide).noquote() << "guide status:" << text;
    if (m_message)
        m_message->say(text);
}

// ---- keys ----

void PlayerGuideController::handleKey(int key)
{
    if (!m_open)
        return;
    // The counts are taken afresh for each key, as the list, the day's programmes and the record
    // chip can change between two presses. Sources that are not loaded count as 0.
    const GuideNavigationCounts counts{m_sources ? int(m_sources->size()) : 0, channelCount(), int(programmes().size()),
                                       recordChipShown()};
    switch (m_nav.handleKey(key, counts)) {
    case GuideKeyEffect::none:
    case GuideKeyEffect::editCategoryQuery:
        break;
    case GuideKeyEffect::close:
        closeGuide();
        // The cases that return have already called update() on their own path; those that break
        // share the one at the end.
        return;
    case GuideKeyEffect::dayAnnounced:
        say(guideDayStatus(m_clock.now().date(), m_nav.day));
        break;
    case GuideKeyEffect::categoryMoved:
        restartCategoryDebounce();
        break;
    case GuideKeyEffect::openSource:
        // Opening the source by hand replaces the pending debounce, which would otherwise switch
        // to the same source a second time.
        m_categoryTimer->cancel();
        if (m_sources && m_nav.category >= 0 && m_nav.category < m_sources->size())
            detail::detachTask(switchSource(m_sources->at(m_nav.category)), "player guide source");
        break;
    case GuideKeyEffect::chooseChannel:
        chooseChannel();
        return;
    case GuideKeyEffect::programmeAction:
        programmeAction();
        return;
    }
    update();
}

void PlayerGuideController::restartCategoryDebounce()
{
    m_categoryTimer->start(categoryDebounce, [this] {
        // The source is picked when the timer fires, not when the key was pressed, so everything
        // is checked again: by then the overlay may be closed, another pane active or the session
        // gone.
        if (!mounted() || !m_open || m_nav.pane != GuidePanes::Categories || !m_sources)
            return;
        if (m_nav.category >= 0 && m_nav.category < m_sources->size())
            detail::detachTask(switchSource(m_sources->at(m_nav.category)), "player guide source");
    });
}

void PlayerGuideController::chooseChannel()
{
    // Copied out before closing, because closeGuide() runs update() and the entry is needed
    // afterwards. If the chosen channel is already on screen, closing the guide is all that
    // happens.
    const auto entry = highlighted();
    closeGuide();
    PlayerSession *session = m_screen.session();
    if (!entry || !session || !entry->second.contentId || onScreen(entry->second))
        return;
    detail::detachTask(session->zapTo(entry->first, false), "player guide zap");
}

void PlayerGuideController::programmeAction()
{
    const QList<EpgProgramme> day = programmes();
    const auto entry = highlighted();
    // The schedule can change between drawing a row and pressing OK, so the index is checked
    // against the current day before at() is used.
    if (!entry || m_nav.programme < 0 || m_nav.programme >= day.size()) {
        update();
        return;
    }
    const EpgProgramme programme = day.at(m_nav.programme);
    const auto &[index, channel] = *entry;
    const bool running = programmeOnAir(programme, m_clock.nowMs() / 1000);
    // Action 1 is the record chip. Any other action depends on the time: a programme on air
    // switches to its channel, one that is not on air gets a reminder request.
    if (m_nav.action == 1) {
        if (recordChipShown())
            recordAction(programme, channel, index, running);
        update();
        return;
    }
    if (running) {
        closeGuide();
        PlayerSession *session = m_screen.session();
        if (session && channel.contentId && !onScreen(channel))
            detail::detachTask(session->zapTo(index, false), "player guide zap");
        return;
    }
    detail::detachTask(m_screen.setEpgReminder(programme, channel), "player guide reminder");
    update();
}

// The order of the cases matters. An existing booking is cancelled first, whether or not the
// programme has begun. Without one, a running programme on the playing channel toggles recording,
// one not on air is booked, and one running on another channel needs the hook that switches and
// records. A hook that is not set makes its case do nothing.
void PlayerGuideController::recordAction(const EpgProgramme &programme, const Playable &on, int index, bool running)
{
    const PlayerProgrammeHooks hooks = m_container.read(playerProgrammeHooksProvider);
    std::optional<ScheduledRecording> booking;
    // The hook's answer wins when it is set, even when it finds nothing; the direct lookup is used
    // only without the hook.
    if (hooks.scheduledFor)
        booking = hooks.scheduledFor(programme, on);
    else
        booking = ProgrammeActions(m_container).bookingFor(programme, on.title, on.playlistId);
    if (booking) {
        if (hooks.cancelScheduled)
            detail::detachTask(hooks.cancelScheduled(*booking), "player guide cancel booking");
    } else if (running && onScreen(on)) {
        closeGuide();
        if (hooks.toggleRecording)
            detail::detachTask(hooks.toggleRecording(), "player guide record");
    } else if (!running) {
        if (hooks.scheduleEpgRecording)
            detail::detachTask(hooks.scheduleEpgRecording(programme, on), "player guide booking");
    } else if (hooks.switchAndRecord) {
        detail::detachTask(hooks.switchAndRecord(index, on), "player guide switch and record");
    }
}

// ---- sources ----

QCoro::Task<void> PlayerGuideController::switchSource(GuideSource source)
{
    // Only one request waits, and a newer one overwrites it. If B and then C are asked for while A
    // loads, A finishes, C runs and B is skipped. The waiting call returns at once; the loop of
    // the running call picks up its source.
    if (m_sourceLoading) {
        m_pendingSource = std::move(source);
        co_return;
    }
    const LifeCheck alive = m_life.check();
    std::optional<GuideSource> next = std::move(source);
    std::exception_ptr failure;
    while (next && alive && !failure) {
        const GuideSource current = std::move(*next);
        next.reset();
        m_sourceLoading = true;
        update();
        try {
            auto switching = runSwitch(current);
            co_await std::move(switching);
        } catch (...) {
            failure = std::current_exception();
        }
        // Members may be touched again only after this check. It comes before the loading flag is
        // cleared, as m_sourceLoading is gone along with the object.
        if (!alive)
            co_return;
        m_sourceLoading = false;
        next = std::exchange(m_pendingSource, std::nullopt);
        update();
    }
    // Thrown only after the flag is cleared and the view updated, so a failed switch does not
    // leave the overlay loading.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> PlayerGuideController::runSwitch(GuideSource source)
{
    const LifeCheck alive = m_life.check();
    // The lambda holds alive by reference. That works because alive lives in this coroutine's
    // frame, which lasts through the await below. The load asks it whether the result is still
    // wanted.
    auto loading = loadGuideSourceChannels(m_container, source, sourceChannelCap, [&] { return alive && mounted(); });
    const std::optional<GuideSourceChannels> opened = co_await std::move(loading);
    if (!opened)
        co_return;
    // A source that was empty to begin with and one whose channels gave nothing playable are told
    // apart in the message. In both cases the old zap list stays.
    if (!opened->hadChannels) {
        say(source.label + QStringLiteral(" has no channels"));
        co_return;
    }
    const QList<Playable> &items = opened->items;
    if (items.isEmpty()) {
        say(source.label + QStringLiteral(" could not be opened"));
        co_return;
    }
    // Session, model and highlight change together, without an await between them, so the overlay
    // does not see a mix of two lists. The new list starts at index 0 whatever is playing;
    // switchSource() then calls update().
    m_screen.session()->replaceZapContext(LiveZapContext{items, 0, source.label, guideSourceKey(source)});
    m_channelsModel->setChannels(items);
    m_nav.channel = 0;
    say(source.label);
}

// ---- the full guide page ----

QCoro::Task<void> PlayerGuideController::openGuide()
{
    PlayerSession *session = m_screen.session();
    // One page at a time, and only for live items. The flag is set before anything else so that a
    // second call stops here.
    if (m_routeOpen || !session || session->playable().kind != PlayKind::live)
        co_return;
    m_routeOpen = true;
    m_picked = false;
    Q_EMIT changed();
    // With the page counted as a modal, keeping the controls leaves the hide timer stopped.
    m_screen.keepControls();
    Navigator *navigator = Navigator::rootNavigator();
    if (!mounted() || !navigator) {
        // Nothing was pushed, so the flag must be taken back, or the page could not be opened
        // again.
        m_routeOpen = false;
        Q_EMIT changed();
        co_return;
    }
    const LifeCheck alive = m_life.check();
    const Playable &item = session->playable();
    const QSet<QString> hidden = m_container.read(hiddenLiveCategoriesProvider).toSet();
    const std::optional<QString> category = guideGridCategory(item.categoryId, hidden);
    NavRoute *route = navigator->push(QVariant(kPlayerGuidePageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                                       {QStringLiteral("guide"), QVariant::fromValue<QObject *>(this)},
                                       {QStringLiteral("categoryId"), category.value_or(QString())},
                                       {QStringLiteral("initialStreamId"), item.contentId.value_or(QString())}});
    m_guideRoute = route;
    auto ending = route->ended();
    // Suspends for as long as the page is open; what follows is the clean-up after it, whichever
    // way it was closed.
    co_await std::move(ending);
    if (!alive)
        co_return;
    m_routeOpen = false;
    m_guideRoute = nullptr;
    Q_EMIT changed();
    if (mounted())
        m_screen.showControls();
}

void PlayerGuideController::pickFromGrid(const QVariant &playable)
{
    PlayerSession *session = m_screen.session();
    // m_picked lets one pick through per opening, so a double press on the grid does not switch
    // twice. openGuide() resets it.
    if (!m_guideRoute || m_picked || !session || !playable.canConvert<Playable>())
        return;
    m_picked = true;
    // pop() takes the top route, so it is called only when that is the guide page; otherwise it
    // would close whatever lies above.
    if (m_guideRoute->isCurrent())
        m_guideRoute->navigator()->pop();
    detail::detachTask(session->switchToPlayable(playable.value<Playable>()), "player guide page pick");
}

// ---- the page's clock ----

GuideClockController::GuideClockController(QObject *parent) : ContainerBoundController(parent) {}

// Defined here because the header only forward-declares ClockTimer, and destroying the unique_ptr
// needs the full type.
GuideClockController::~GuideClockController() = default;

void GuideClockController::onAttached(ProviderContainer &container)
{
    m_clock = container.read(playerClockProvider);
    m_timer = std::make_unique<ClockTimer>(*m_clock);
    m_timer->startPeriodic(refresh, [this] { Q_EMIT ticked(); });
    // The first tick is sent right away, so the texts move to the player's clock without waiting
    // 20 s for the timer.
    Q_EMIT ticked();
}

QString GuideClockController::timeText() const
{
    // QML may read the text before a container is attached; until then the system time stands in.
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    return formatClockTime(now.time());
}

QString GuideClockController::dateText() const
{
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    return englishDate(now.date(), QStringLiteral("ddd, d MMM"));
}

} // namespace zv
