/*
 * Drives the full-screen live guide, from the choice of a source through its channels to one
 * channel's programmes and their actions. On attach it loads the source list and opens a first
 * source side by side; later requests go through requestSource, so that one source loads at a time
 * and just the latest request waits. Keys and taps alter the shared cursor m_nav and then call
 * changed(), which rebinds the schedule if the channel is another one, rebuilds the programme rows
 * and notifies the page. The controller's coroutines take a life check first, because the page may
 * close while they wait.
 */
#include "features/guide/live_guide_controller.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/player/player_routes.h"
#include "state/channel_logo_state.h"
#include "state/content_actions/playable_builders.h"
#include "state/guide/guide_channel_rows.h"
#include "state/guide/guide_days.h"
#include "state/guide/guide_schedule_rows.h"
#include "state/guide/guide_source_channels.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_clock.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "widgets/programme_actions.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcLiveGuide, "zv.guide.live")

const QUrl kLiveGuidePageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/LiveGuideScreen.qml"));

// Logos are asked for the channels this far either side of the selection.
constexpr int kLiveGuideLogoReach = 50;

} // namespace

QCoro::Task<void> openLiveGuideScreen(QObject *context, LiveGuideArgs args)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcLiveGuide) << "no root navigator to show the live guide on";
        co_return;
    }
    // The launch object has no owner until the setParent call below, after which the route deletes
    // it.
    auto *launch = new LiveGuideLaunch(std::move(args));
    NavRoute *route = navigator->push(QVariant(kLiveGuidePageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                                       {QStringLiteral("launch"), QVariant::fromValue<QObject *>(launch)}},
                                      NavTransition::fade(140, 120));
    // The arguments live as long as the page's route; the callback may run as the page closes.
    launch->setParent(route);
    auto ending = route->ended();
    co_await std::move(ending);
}

LiveGuideController::LiveGuideController(QObject *parent)
    : ContainerBoundController(parent), m_channelsModel(new GuideChannelListModel(this))
{
}

LiveGuideController::~LiveGuideController() = default;

void LiveGuideController::setLaunch(QObject *launch)
{
    if (m_launch == launch)
        return;
    m_launch = launch;
    if (auto *typed = qobject_cast<LiveGuideLaunch *>(launch))
        m_args = typed->args();
    Q_EMIT launchChanged();
}

void LiveGuideController::setArgs(LiveGuideArgs args)
{
    m_args = std::move(args);
}

// The clock comes first because the timer and the status line are built on it, and m_ref must
// exist before rebindSchedule, which does nothing without it. That first bind has no channel yet,
// so recording rights, bookings and reminders are already watched while the channels load.
void LiveGuideController::onAttached(ProviderContainer &container)
{
    m_clock = container.read(liveClockProvider);
    m_categoryTimer = std::make_unique<ClockTimer>(*m_clock);
    m_status = std::make_unique<GuideStatusLine>(*m_clock, [this] { Q_EMIT statusChanged(); });
    m_ref = std::make_unique<ViewRef>(container);
    m_nowMs = m_clock->nowMs();
    rebindSchedule();
    detail::detachTask(loadSources(), "live guide sources");
    detail::detachTask(openFirstSource(), "live guide first source");
}

// ---- sources ------------------------------------------------------------------------------

QList<GuideSource> LiveGuideController::shownSources() const
{
    // m_sources stays unset until loadSources ends, so the list is empty till then. The category
    // query narrows it on each call, so an index into it holds just for the present query.
    return m_sources ? filterGuideSources(*m_sources, m_categoryQuery) : QList<GuideSource>{};
}

QStringList LiveGuideController::sourceLabels() const
{
    return guideSourceLabels(shownSources());
}

QCoro::Task<void> LiveGuideController::loadSources()
{
    const LifeCheck alive = m_life.check();
    QList<Category> categories;
    try {
        auto reading = container()->read(liveCategoriesProvider.future());
        categories = co_await std::move(reading);
    } catch (const std::exception &error) {
        // The fixed rows still work without the categories.
        qCWarning(lcLiveGuide) << "live categories failed:" << error.what();
    }
    if (!alive || !container())
        co_return;
    m_sources = guideSourcesFrom(categories);
    syncCategoryIndex();
    Q_EMIT sourcesChanged();
    changed();
}

QCoro::Task<void> LiveGuideController::openFirstSource()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    GuideSource source = allChannelsGuideSource();
    // Without a channel to land on, the recently watched list is preferred. It is read without
    // waiting, so if it is still loading or empty the guide opens on all channels.
    if (!m_args.onChannelId) {
        const AsyncValue<QList<LiveChannel>> recents = scope->read(recentlyWatchedChannelsProvider);
        if (recents.hasValue() && !recents.valueOrNull()->isEmpty())
            source = recentsGuideSource();
    } else if (m_args.inCategoryId) {
        try {
            auto reading = scope->read(liveCategoriesProvider.future());
            const QList<Category> categories = co_await std::move(reading);
            for (const Category &category : categories)
                if (category.categoryId() == *m_args.inCategoryId) {
                    source = GuideSource{category.categoryName(), category.categoryId(), false, false};
                    break;
                }
        } catch (const std::exception &error) {
            qCWarning(lcLiveGuide) << "live categories failed:" << error.what();
        }
        if (!alive || !container())
            co_return;
    }
    if (m_busy) {
        // Something was asked for meanwhile; it stays the latest request.
        if (!m_pending)
            m_pending = source;
        co_return;
    }
    // runOpening puts the cursor on row 0, so the wanted channel is looked up once it has
    // finished; if it is absent, the cursor stays where it is.
    auto opening = runOpening(source);
    co_await std::move(opening);
    if (!alive || !m_args.onChannelId)
        co_return;
    for (qsizetype i = 0; i < m_sourceChannels.size(); ++i)
        if (m_sourceChannels.at(i).streamId() == *m_args.onChannelId) {
            m_nav.channel = int(i);
            changed();
            break;
        }
}

// While one source loads, a later request replaces the waiting one: with A loading, asking for B
// and then C opens C after A and skips B.
void LiveGuideController::requestSource(const GuideSource &source)
{
    if (m_busy) {
        m_pending = source;
        return;
    }
    detail::detachTask(runOpening(source), "live guide source");
}

// Loads a source and swaps it in as a whole: channels, zap items, label and key change together,
// and only when at least one channel came back. An empty or failed load keeps the former source on
// screen.
QCoro::Task<void> LiveGuideController::runOpening(GuideSource source)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (!scope)
        co_return;
    m_busy = true;
    Q_EMIT busyChanged();
    try {
        // The callback tells the load whether the page is still there. It may capture locals by
        // reference because they live in this coroutine's frame.
        auto loading = loadGuideSourceChannels(*scope, source, sourceChannelCap, [&] { return alive && container(); });
        std::optional<GuideSourceChannels> opened = co_await std::move(loading);
        if (!opened)
            co_return;
        if (!opened->hadChannels) {
            say(source.label + QStringLiteral(" has no channels"));
        } else if (opened->channels.isEmpty()) {
            say(source.label + QStringLiteral(" could not be opened"));
        } else {
            m_sourceChannels = std::move(opened->channels);
            m_sourceZap = std::move(opened->items);
            m_hasSourceZap = true;
            m_sourceLabel = source.label;
            m_sourceKey = guideSourceKey(source);
            // The old row numbers mean nothing in the new list, so they are reset before the
            // filter runs and listeners are told.
            m_nav.channel = 0;
            m_nav.programme = 0;
            m_nav.action = 0;
            syncCategoryIndex();
            applyChannelFilter();
            Q_EMIT sourceOpened(source.label);
        }
    } catch (const std::exception &error) {
        // The channels shown before stay.
        qCWarning(lcLiveGuide) << "opening" << source.label << "failed:" << error.what();
    }
    if (!alive)
        co_return;
    // m_busy drops before the waiting request starts, since runOpening sets it again. The exchange
    // empties m_pending first, so the same request is not opened twice.
    m_busy = false;
    Q_EMIT busyChanged();
    changed();
    if (std::optional<GuideSource> next = std::exchange(m_pending, std::nullopt))
        detail::detachTask(runOpening(std::move(*next)), "live guide source");
}

// Moves the category cursor to the row of the open source, matched by label. The source list and
// the first source load side by side, so both paths call this and whichever ends last makes the
// match. If the category query hides the source, the cursor stays put.
void LiveGuideController::syncCategoryIndex()
{
    if (!m_sources || !m_hasSourceZap || m_sourceLabel.isEmpty())
        return;
    const QList<GuideSource> shown = shownSources();
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown.at(i).label == m_sourceLabel) {
            m_nav.category = int(i);
            return;
        }
}

// Rebuilds the two shown lists in step, so one position names the same channel in m_shownChannels
// and m_shownZap; m_sourceChannels and m_sourceZap must be parallel too. The match ignores case
// and outer spaces: " News " becomes "news" and keeps "City News", while a query of spaces shows
// the whole source.
void LiveGuideController::applyChannelFilter()
{
    const QString query = m_channelQuery.trimmed().toLower();
    if (m_hasSourceZap && !query.isEmpty()) {
        m_shownChannels.clear();
        m_shownZap.clear();
        for (qsizetype i = 0; i < m_sourceChannels.size(); ++i)
            if (m_sourceChannels.at(i).name().toLower().contains(query)) {
                m_shownChannels.append(m_sourceChannels.at(i));
                m_shownZap.append(m_sourceZap.at(i));
            }
    } else {
        m_shownChannels = m_sourceChannels;
        m_shownZap = m_sourceZap;
    }
    m_channelsModel->setChannels(m_shownZap);
    Q_EMIT channelsChanged();
}

// ---- the selected channel's schedule ------------------------------------------------------

int LiveGuideController::selectedPosition() const
{
    if (m_shownChannels.isEmpty())
        return -1;
    // The cursor may be -1 on the search row, or past the end after filtering. With 3 channels, -1
    // gives 0 and 7 gives 2, so a schedule still shows.
    return std::clamp(m_nav.channel, 0, int(m_shownChannels.size()) - 1);
}

std::optional<LiveChannel> LiveGuideController::selectedChannel() const
{
    const int at = selectedPosition();
    if (at < 0)
        return std::nullopt;
    return m_shownChannels.at(at);
}

void LiveGuideController::rebindSchedule()
{
    if (!m_ref)
        return;
    const std::optional<LiveChannel> channel = selectedChannel();
    // The key names the channel the schedule is bound to, with "-" for none. While it stays the
    // same, moves among programmes, days or actions do not bind again.
    const QString key = channel ? channel->identity() + u'|' + channel->streamId() : QStringLiteral("-");
    if (m_boundKey && *m_boundKey == key)
        return;
    m_boundKey = key;
    try {
        m_ref->bind([this] { readSchedule(); });
    } catch (const HolderDisposedError &) {
    }
}

void LiveGuideController::readSchedule()
{
    const std::optional<LiveChannel> channel = selectedChannel();
    try {
        m_canRecord = m_ref->watch(canRecordProvider);
        m_showLogos = m_ref->watch(showChannelLogosProvider);
        const AsyncValue<QList<ScheduledRecording>> bookings = m_ref->watch(scheduledRecordingsProvider);
        m_bookings = bookings.valueOr({});
        const AsyncValue<QSet<QString>> held = m_ref->watch(reminderSlotsProvider);
        m_reminderSlots = held.valueOr({});
        // Cleared first, so a channel without a stream id, or no channel at all, does not show the
        // schedule of the one before.
        m_schedule.clear();
        m_scheduleLoading = false;
        m_scheduleFailed = false;
        m_recordingNow = false;
        if (channel) {
            if (!channel->streamId().isEmpty()) {
                const AsyncValue<QList<EpgProgramme>> schedule = m_ref->watch(channelFullScheduleProvider(channel->streamId()));
                // Loading and failure count only while there is no schedule to show. A reload or
                // failed refresh that still holds a value keeps the programmes on screen.
                m_scheduleLoading = schedule.isLoading() && !schedule.hasValue();
                m_scheduleFailed = !m_scheduleLoading && schedule.hasError() && !schedule.hasValue();
                m_schedule = schedule.valueOr({});
            }
            m_recordingNow = m_ref
                                 ->watch(recordingForChannelProvider(
                                     RecordingChannelKey{channel->streamId(), channel->name(), channel->playlistId()}))
                                 .has_value();
        }
        m_padBefore = ProgrammeActions(m_ref->container()).padBeforeMinutes();
    } catch (const HolderDisposedError &) {
        return;
    }
    rebuildRows();
}

QList<EpgProgramme> LiveGuideController::dayWindow() const
{
    // The window is cut anew on each call from the full schedule, the chosen day and m_nowMs, so a
    // programme index is good only while these three give the same window.
    return guideDayWindow(m_schedule, m_nav.day, QDateTime::fromMSecsSinceEpoch(m_nowMs));
}

void LiveGuideController::rebuildRows()
{
    const std::optional<LiveChannel> channel = selectedChannel();
    GuideScheduleInputs in;
    in.window = dayWindow();
    in.nowSeconds = m_nowMs / 1000;
    // The programme cursor keeps its value in other panes, but is passed on only while the
    // Programmes pane has the focus; -1 marks none.
    in.selected = m_nav.pane == GuidePanes::Programmes ? m_nav.programme : -1;
    in.actionIndex = m_nav.action;
    in.recordingNow = m_recordingNow;
    in.canRecord = m_canRecord;
    in.reminderToggle = true;
    if (channel) {
        for (const EpgProgramme &p : std::as_const(in.window)) {
            if (ProgrammeActions::bookedIn(m_bookings, p, channel->name(), channel->playlistId(), m_padBefore))
                in.bookedStarts.insert(p.start());
            if (!channel->streamId().isEmpty() && m_reminderSlots.contains(reminderSlotKey(channel->streamId(), p.start())))
                in.reminderStarts.insert(p.start());
        }
    }
    m_programmeRows = guideProgrammeRowsVariant(guideProgrammeRows(in));
    Q_EMIT scheduleChanged();
}

QString LiveGuideController::scheduleTitle() const
{
    const int at = selectedPosition();
    return at < 0 ? QString() : m_shownZap.at(at).title;
}

QString LiveGuideController::scheduleHeading() const
{
    return guideDayHeading(QDateTime::fromMSecsSinceEpoch(m_nowMs).date(), m_nav.day);
}

QString LiveGuideController::scheduleEmptyText() const
{
    return m_nav.day == 0 ? QStringLiteral("Your playlist provider has no guide for this channel")
                      : QStringLiteral("No guide data for this day");
}

QString LiveGuideController::clockText() const
{
    return formatClockTime(QDateTime::fromMSecsSinceEpoch(m_nowMs).time());
}

QVariantList LiveGuideController::dayTabs() const
{
    return guideDayTabs(QDateTime::fromMSecsSinceEpoch(m_nowMs).date());
}

QString LiveGuideController::status() const
{
    return m_status ? m_status->text() : QString();
}

// Call this after moving the cursor or replacing a list. The time is taken first because the day
// window depends on it. The rows are rebuilt even when rebindSchedule returns early, as a move
// within the same channel can alter the selected row.
void LiveGuideController::changed()
{
    if (m_clock)
        m_nowMs = m_clock->nowMs();
    rebindSchedule();
    rebuildRows();
    primeLogos();
    Q_EMIT navigationChanged();
}

void LiveGuideController::primeLogos()
{
    ProviderContainer *scope = container();
    if (!scope || m_shownZap.isEmpty())
        return;
    const int centre = std::max(selectedPosition(), 0);
    // The end is exclusive and both limits are held inside the list: row 120 of 500 asks for rows
    // 70 to 169, and row 10 of 30 for rows 0 to 29. As the list is not empty, first and end - 1
    // are valid rows.
    const int first = std::clamp(centre - kLiveGuideLogoReach, 0, int(m_shownZap.size()));
    const int end = std::clamp(centre + kLiveGuideLogoReach, 0, int(m_shownZap.size()));
    // Asking again for the same rows would only be skipped name by name.
    const QString range = QString::number(first) + u'-' + QString::number(end) + u'@' + m_shownZap.at(first).title + u'|'
                          + m_shownZap.at(end - 1).title;
    if (range == m_primedRange)
        return;
    m_primedRange = range;
    QList<LogoChannel> asked;
    asked.reserve(end - first);
    for (int i = first; i < end; ++i)
        asked.append(LogoChannel{std::nullopt, m_shownZap.at(i).title});
    detail::detachTask(primeChannelLogos(this, *scope, std::move(asked)), "live guide logos");
}

// ---- keys ---------------------------------------------------------------------------------

void LiveGuideController::say(const QString &text)
{
    // What the viewer was told, for the whole-program checks and bug reports.
    qCInfo(lcLiveGuide).noquote() << "guide status:" << text;
    if (m_status)
        m_status->say(text);
}

void LiveGuideController::close()
{
    // Stops a waiting preview from opening a category after the page was asked to close.
    m_categoryTimer->cancel();
    Q_EMIT closeRequested();
}

// Lets m_nav work out the cursor move, then carries out the effect it returns. The result is true
// in all cases, even before attach, so the guide claims each key it is given.
bool LiveGuideController::handleKey(int key, int modifiers, bool isRepeat)
{
    Q_UNUSED(modifiers)
    Q_UNUSED(isRepeat)
    if (!m_clock)
        return true;
    m_nowMs = m_clock->nowMs();
    const QList<GuideSource> shown = shownSources();
    const GuideNavigationCounts counts{int(shown.size()), int(m_shownChannels.size()), int(dayWindow().size()), m_canRecord};
    switch (m_nav.handleKey(key, counts)) {
    case GuideKeyEffect::none:
        break;
    case GuideKeyEffect::close:
        close();
        return true;
    case GuideKeyEffect::dayAnnounced:
        say(guideDayStatus(QDateTime::fromMSecsSinceEpoch(m_nowMs).date(), m_nav.day));
        break;
    case GuideKeyEffect::categoryMoved:
        restartCategoryPreview();
        break;
    case GuideKeyEffect::openSource:
        m_categoryTimer->cancel();
        if (m_nav.category < shown.size())
            requestSource(shown.at(m_nav.category));
        break;
    case GuideKeyEffect::chooseChannel:
        // Row -1 is the search row above the first channel.
        if (m_nav.channel < 0)
            editQuery(true);
        else
            play(m_nav.channel);
        break;
    case GuideKeyEffect::editCategoryQuery:
        editQuery(false);
        break;
    case GuideKeyEffect::programmeAction:
        runChip(m_nav.action);
        break;
    }
    changed();
    return true;
}

void LiveGuideController::restartCategoryPreview()
{
    // Each move starts the wait anew, so running through ten categories loads the one where the
    // cursor rests, not all ten.
    m_categoryTimer->start(std::chrono::milliseconds(categoryPreviewMs), [this] {
        if (m_nav.pane != GuidePanes::Categories)
            return;
        // The list and the row are read when the timer fires, as the query or cursor may have
        // changed since it was set. Row -1, the search row, opens nothing.
        const QList<GuideSource> shown = shownSources();
        if (m_nav.category >= 0 && m_nav.category < shown.size())
            requestSource(shown.at(m_nav.category));
    });
}

void LiveGuideController::editQuery(bool channels)
{
    if (channels)
        Q_EMIT editQueryRequested(true, m_channelQuery, QStringLiteral("Search channels"), QStringLiteral("Channels"));
    else
        Q_EMIT editQueryRequested(false, m_categoryQuery, QStringLiteral("Search categories"), QStringLiteral("Categories"));
}

void LiveGuideController::setCategoryQuery(const QString &text)
{
    m_categoryQuery = text;
    m_nav.category = -1;
    Q_EMIT sourcesChanged();
    changed();
}

void LiveGuideController::setChannelQuery(const QString &text)
{
    m_channelQuery = text;
    // Row -1 keeps the cursor on search, while selectedPosition turns it into 0, so the first
    // match's schedule is shown.
    m_nav.channel = -1;
    applyChannelFilter();
    changed();
}

// ---- taps ---------------------------------------------------------------------------------

void LiveGuideController::onDay(int day)
{
    if (day == m_nav.day)
        return;
    m_nav.setDay(day);
    changed();
}

void LiveGuideController::onCategory(int index)
{
    const QList<GuideSource> shown = shownSources();
    if (index < 0 || index >= shown.size())
        return;
    // A tap opens its category at once, so a preview still waiting must not ask for another one
    // after it.
    m_categoryTimer->cancel();
    requestSource(shown.at(index));
    m_nav.category = index;
    m_nav.pane = GuidePanes::Channels;
    changed();
}

void LiveGuideController::onChannel(int index)
{
    if (index < 0 || index >= m_shownChannels.size())
        return;
    // The first tap selects a channel and a tap on the selected one plays it. If the focus is in
    // another pane, that tap just brings the focus back.
    if (m_nav.pane == GuidePanes::Channels && index == m_nav.channel) {
        play(index);
        return;
    }
    m_nav.channel = index;
    m_nav.pane = GuidePanes::Channels;
    m_nav.programme = 0;
    m_nav.action = 0;
    changed();
}

void LiveGuideController::onProgramme(int index)
{
    m_nav.pane = GuidePanes::Programmes;
    m_nav.programme = index;
    m_nav.action = 0;
    changed();
}

void LiveGuideController::onAction(int index)
{
    m_nav.action = index;
    // changed() runs first because it refreshes m_nowMs, which runChip uses to tell whether the
    // programme is on air.
    changed();
    runChip(index);
}

void LiveGuideController::onBack()
{
    close();
}

// ---- actions ------------------------------------------------------------------------------

void LiveGuideController::play(int position)
{
    if (position < 0 || position >= m_shownChannels.size())
        return;
    detail::detachTask(playTask(position), "live guide watch");
}

QCoro::Task<void> LiveGuideController::playTask(int position)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (!scope)
        co_return;
    // Without a callback the channel is played from here, with the filtered list and a position in
    // it, not the whole source.
    if (!m_args.onPlayChannel) {
        PlayLiveListOptions options;
        options.sourceLabel = m_sourceLabel;
        options.sourceKey = m_sourceKey;
        auto playing = playLiveList(this, *scope, m_shownChannels, position, std::move(options));
        co_await std::move(playing);
        co_return;
    }
    // The playable is built while the guide is still open, so if there is none the guide stays up
    // and the callback is not run.
    auto building = buildLivePlayable(*scope, m_shownChannels.at(position));
    const std::optional<Playable> playable = co_await std::move(building);
    if (!alive || !playable)
        co_return;
    // The page may go as it closes; the callback is the caller's and outlives it.
    const std::function<void(Playable)> handBack = m_args.onPlayChannel;
    close();
    handBack(*playable);
}

// Chip 1 records, and is refused when recording is unavailable. Chip 0 depends on the time: it
// plays the channel if the programme is on air and otherwise toggles a reminder.
void LiveGuideController::runChip(int chip)
{
    const QList<EpgProgramme> window = dayWindow();
    if (m_nav.programme < 0 || m_nav.programme >= window.size() || m_shownChannels.isEmpty())
        return;
    if (chip == 1 && !m_canRecord)
        return;
    if (chip == 0 && programmeOnAir(window.at(m_nav.programme), m_nowMs / 1000)) {
        play(selectedPosition());
        return;
    }
    detail::detachTask(chipTask(chip), "live guide programme action");
}

QCoro::Task<void> LiveGuideController::chipTask(int chip)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (!scope)
        co_return;
    // The channel, its playable and the programme are copied before the first wait. A QCoro task
    // runs at once up to that point, so the positions tested in runChip still hold, and later
    // cursor moves do not change what is acted on.
    const int position = selectedPosition();
    const LiveChannel channel = m_shownChannels.at(position);
    const Playable playable = m_shownZap.at(position);
    const EpgProgramme programme = dayWindow().at(m_nav.programme);
    ProgrammeActions actions(*scope);
    QString text;
    if (chip == 1) {
        auto running = actions.recordChip(channel, playable, programme, StopNotice::withTitle);
        text = co_await std::move(running);
    } else {
        if (channel.streamId().isEmpty())
            co_return;
        auto running = actions.toggleReminder(channel.streamId(), programme);
        text = co_await std::move(running);
    }
    if (alive && !text.isEmpty())
        say(text);
}

} // namespace zv
