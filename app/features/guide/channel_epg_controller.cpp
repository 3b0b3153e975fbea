/*
 * Runs a channel's schedule page for remote keys and clicks: the chosen day, row and action, what
 * the rows show and what OK does. Provider changes come in through rebuild(), which caches the
 * schedule, bookings, reminders and recording state and then calls recompute(). The refresh timer,
 * keys and chip clicks call recompute() directly, to judge the cached data against the current
 * time. It refills the rows model and pulls the cursor and action back into range. Actions run as
 * detached coroutines, which check that the page is still shown before they put up a notice.
 */
#include "features/guide/channel_epg_controller.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/guide/guide_routes.h"
#include "features/player/player_routes.h"
#include "state/guide/guide_days.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_guide_priming.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "widgets/programme_actions.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcChannelEpg, "zv.guide.channel_epg")

using namespace std::chrono_literals;

const QUrl kChannelEpgPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ChannelEpgScreen.qml"));
// Rows go on air, end and gain progress without any provider changing, so the page is recomputed
// at this interval.
constexpr auto kChannelEpgRefresh = 30s;
// How far above the cursor row and the selected tab their reveals leave room.
constexpr int kEpgListRevealLead = 130;
constexpr int kEpgDayStripRevealLead = 160;

QTime epgLocalTime(qint64 epochSeconds)
{
    return QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime().time();
}

// Red is tied to the label text itself: renaming "Record" in chips() without changing it here
// would lose the colour.
QVariantMap epgChip(const QString &label, const QString &icon, bool highlighted)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("highlighted"), highlighted},
            {QStringLiteral("red"), highlighted && label == QLatin1String("Record")}};
}

QVariantMap epgHint(const QString &key, const QString &text)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("text"), text}};
}

// Compares the programmes alone, in order. Rows that differ just in progress, bell or booking mark
// count as the same, which is what lets setRows() update them in place.
bool epgSameProgrammes(const QList<ChannelEpgRow> &a, const QList<ChannelEpgRow> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i).programme == b.at(i).programme))
            return false;
    return true;
}

} // namespace

// From 1000 to 4600, at 1900, this gives 900 / 3600 = 0.25. A moment outside the programme is
// clamped to 0 or 1, and a stop at or before the start gives 0 instead of a division by zero.
double channelEpgProgress(const EpgProgramme &programme, qint64 nowSeconds)
{
    const qint64 length = programme.stop() - programme.start();
    if (length <= 0)
        return 0;
    const double fraction = double(nowSeconds - programme.start()) / double(length);
    return std::clamp(fraction, 0.0, 1.0);
}

QCoro::Task<void> openChannelEpgScreen(QObject *context, LiveChannel channel)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcChannelEpg) << "no root navigator to show the channel schedule on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kChannelEpgPageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                                       {QStringLiteral("channel"), liveChannelVariant(channel)}},
                                      NavTransition::fade(140, 120));
    auto ending = route->ended();
    co_await std::move(ending);
}

int ChannelEpgRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChannelEpgRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ChannelEpgRow &row = m_rows.at(index.row());
    switch (role) {
    case StartTimeRole:
        return row.startTime;
    case TitleRole:
        return row.programme.title();
    case DescriptionRole:
        return row.description;
    case TimeRangeRole:
        return row.timeRange;
    case OnAirRole:
        return row.onAir;
    case PastRole:
        return row.past;
    case ScheduledRole:
        return row.scheduled;
    case RemindedRole:
        return row.reminded;
    case ProgressRole:
        return row.progress;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelEpgRowsModel::roleNames() const
{
    return {{StartTimeRole, "startTime"}, {TitleRole, "title"},     {DescriptionRole, "description"},
            {TimeRangeRole, "timeRange"}, {OnAirRole, "onAir"},     {PastRole, "past"},
            {ScheduledRole, "scheduled"}, {RemindedRole, "reminded"}, {ProgressRole, "progress"}};
}

void ChannelEpgRowsModel::setRows(QList<ChannelEpgRow> rows)
{
    // With the same programmes in the same order the rows are swapped and reported as changed
    // data. A reset on each refresh would make the view rebuild its delegates and could lose its
    // place.
    if (epgSameProgrammes(m_rows, rows)) {
        m_rows = std::move(rows);
        // With no rows there is no first or last index to report.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

ChannelEpgController::ChannelEpgController(QObject *parent)
    : ContainerBoundController(parent)
    , m_rows(std::make_unique<ChannelEpgRowsModel>())
{
}

ChannelEpgController::~ChannelEpgController() = default;

QVariant ChannelEpgController::channelVariant() const
{
    return m_channel ? liveChannelVariant(*m_channel) : QVariant();
}

void ChannelEpgController::setChannelVariant(const QVariant &channel)
{
    // A variant without a channel in it is ignored and the current one stays.
    if (const std::optional<LiveChannel> given = liveChannelOf(channel))
        setChannel(*given);
}

void ChannelEpgController::setChannel(const LiveChannel &channel)
{
    if (m_channel && *m_channel == channel)
        return;
    m_channel = channel;
    Q_EMIT channelChanged();
    rebind();
}

QQuickItem *ChannelEpgController::view() const
{
    return m_view;
}

void ChannelEpgController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    // Stays true once a page has been set, so that stillShown() can tell a page that has gone from
    // a controller that never had one.
    m_hadView = m_hadView || view;
    Q_EMIT viewChanged();
}

void ChannelEpgController::onAttached(ProviderContainer &container)
{
    Clock &clock = *container.read(liveClockProvider);
    // The helpers exist before rebind() because rebuild() takes the recording padding from
    // m_actions and would count it as 0 without them.
    m_actions = std::make_unique<ProgrammeActions>(container);
    m_status = std::make_unique<GuideStatusLine>(clock, [this] { Q_EMIT noticeChanged(); });
    m_refresh = std::make_unique<ClockTimer>(clock);
    // The timer may start before a channel is set; recompute() returns at once until there is one.
    m_refresh->startPeriodic(kChannelEpgRefresh, [this] { recompute(); });
    rebind();
}

void ChannelEpgController::rebind()
{
    ProviderContainer *container = this->container();
    // Needs both the container and the channel, which may come in either order; onAttached() and
    // setChannel() each try.
    if (!container || !m_channel)
        return;
    m_ref = std::make_unique<ViewRef>(*container);
    m_ref->bind([this] { rebuild(); });
    // Priming is asked for once in the controller's life; later rebinds just replace the watches.
    if (m_primed)
        return;
    m_primed = true;
    // After the first frame, so the page shows before the guide is asked for.
    const LifeCheck alive = m_life.check();
    // With this as its context the timer does not fire once the controller is destroyed. The
    // checks inside cover a page that was closed, or a container that went away, before the event
    // loop came round.
    QTimer::singleShot(0, this, [this, alive] {
        if (!stillShown(alive) || !m_channel || !this->container())
            return;
        // The lambda captures nothing and takes the channel by value, so the coroutine frame owns
        // its copy. Captures would live in the temporary lambda, which is gone when the coroutine
        // resumes.
        detail::detachTask(
            [](ProviderContainer &container, LiveChannel channel) -> QCoro::Task<void> {
                auto priming = primeGuide(container, {channel});
                co_await std::move(priming);
            }(*this->container(), *m_channel),
            "channel schedule priming");
    });
}

void ChannelEpgController::rebuild()
{
    const QString streamId = m_channel->streamId();
    const AsyncValue<QList<EpgProgramme>> schedule = m_ref->watch(channelFullScheduleProvider(streamId));
    // Loading means nothing to show yet: a reload over a list already held, or a failure, does not
    // count.
    m_scheduleLoading = schedule.isLoading() && !schedule.hasValue() && !schedule.hasError();
    // A failed schedule is treated as an empty one, so the page ends up with emptyText() and not
    // in a loading state.
    m_schedule = schedule.hasError() ? QList<EpgProgramme>{} : schedule.valueOr({});
    m_bookings = m_ref->watch(scheduledRecordingsProvider).valueOr({});
    m_slots = m_ref->watch(reminderSlotsProvider).valueOr({});
    m_canRecord = m_ref->watch(canRecordProvider);
    m_recording = m_ref->watch(recordingForChannelProvider(
        RecordingChannelKey{streamId, m_channel->name(), m_channel->playlistId()}));
    // The padding is kept from the last rebuild, and isScheduled() uses that value to match
    // bookings until the next one.
    m_padBefore = m_actions ? m_actions->padBeforeMinutes() : 0;
    recompute();
}

// Whole seconds, the unit of the programme times: 1999 ms is 1. Without a container the system
// clock stands in.
qint64 ChannelEpgController::nowSeconds() const
{
    ProviderContainer *container = this->container();
    const Clock *clock = container ? container->read(liveClockProvider) : &systemClock();
    return clock->nowMs() / 1000;
}

QList<EpgProgramme> ChannelEpgController::dayList() const
{
    return guideDayWindow(m_schedule, m_day, QDateTime::fromSecsSinceEpoch(nowSeconds()));
}

bool ChannelEpgController::isScheduled(const EpgProgramme &programme) const
{
    return m_channel && ProgrammeActions::bookedIn(m_bookings, programme, m_channel->name(), m_channel->playlistId(), m_padBefore);
}

bool ChannelEpgController::isReminded(const EpgProgramme &programme) const
{
    // The slot is looked up by stream and start time, not by title.
    return m_channel && m_slots.contains(reminderSlotKey(m_channel->streamId(), programme.start()));
}

void ChannelEpgController::recompute()
{
    if (!m_channel)
        return;
    // One reading serves the state and progress of all rows, so neighbours are not judged at
    // different seconds.
    const qint64 now = nowSeconds();
    // The page's clock, date and day tabs read this stored moment and so stay in step with the
    // rows.
    m_now = QDateTime::fromSecsSinceEpoch(now);
    const QList<EpgProgramme> list = dayList();
    QList<ChannelEpgRow> rows;
    rows.reserve(list.size());
    for (const EpgProgramme &p : list) {
        ChannelEpgRow row;
        row.programme = p;
        const ProgrammeState state = programmeStateAt(p, now);
        row.onAir = state == ProgrammeState::onAir;
        row.past = state == ProgrammeState::ended;
        row.startTime = formatClockTime(epgLocalTime(p.start()));
        row.timeRange = row.startTime + QStringLiteral(" – ") + formatClockTime(epgLocalTime(p.stop()));
        row.description = p.description().value_or(QString()).trimmed();
        // The row drops its booking mark once the programme is on air; chips() still offers Cancel
        // for such a booking unless a recording is running.
        row.scheduled = !row.onAir && isScheduled(p);
        row.reminded = state == ProgrammeState::upcoming && isReminded(p);
        row.progress = row.onAir ? channelEpgProgress(p, now) : 0;
        rows.append(std::move(row));
    }
    m_rows->setRows(std::move(rows));
    bool stateMoved = false;
    // After the list shrinks to 5 rows a cursor at 7 moves to 4. An empty list leaves the cursor
    // alone, and selectedProgramme() answers none for it.
    if (!list.isEmpty() && m_cursor >= list.size()) {
        m_cursor = int(list.size()) - 1;
        stateMoved = true;
    }
    // Action 1 is the recording chip, which is not there when recording is not possible, so the
    // choice falls back to the first chip.
    if (!m_canRecord && m_action == 1) {
        m_action = 0;
        stateMoved = true;
    }
    if (stateMoved)
        Q_EMIT stateChanged();
    // Sent on each recompute, moved or not, since the clock, the progress and the chips may differ
    // even when the selection stays.
    Q_EMIT contentChanged();
}

QString ChannelEpgController::notice() const
{
    return m_status ? m_status->text() : QString();
}

QString ChannelEpgController::channelName() const
{
    return m_channel ? m_channel->name().toUpper() : QString();
}

QString ChannelEpgController::logoUrl() const
{
    if (!m_channel || !m_channel->streamIcon())
        return {};
    const QUrl url(m_channel->streamIcon()->trimmed());
    const QString scheme = url.scheme().toLower();
    // An http or https address passes, whatever the case of its scheme; any other scheme, or an
    // address that does not parse, gives an empty string.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) ? url.toString() : QString();
}

std::optional<EpgProgramme> ChannelEpgController::selectedProgramme() const
{
    const QList<ChannelEpgRow> &rows = m_rows->rows();
    if (rows.isEmpty())
        return std::nullopt;
    // The clamp keeps the lookup inside the list even if the cursor has not been pulled back yet.
    return rows.at(std::clamp(m_cursor, 0, int(rows.size()) - 1)).programme;
}

QString ChannelEpgController::selectedTitle() const
{
    const std::optional<EpgProgramme> p = selectedProgramme();
    return p ? p->title() : QString();
}

QString ChannelEpgController::selectedDescription() const
{
    const std::optional<EpgProgramme> p = selectedProgramme();
    return p ? p->description().value_or(QString()).trimmed() : QString();
}

QString ChannelEpgController::clockText() const
{
    return formatClockTime(m_now.toLocalTime().time());
}

QString ChannelEpgController::dateText() const
{
    return englishDate(m_now.toLocalTime().date(), QStringLiteral("dddd, d MMM"));
}

QVariantList ChannelEpgController::dayTabs() const
{
    return guideDayTabs(m_now.toLocalTime().date());
}

bool ChannelEpgController::loading() const
{
    // Rows already on the page win over the loading state, and emptyText() stays empty while this
    // is true, so the two do not show together.
    return m_scheduleLoading && m_rows->rowCount() == 0;
}

QString ChannelEpgController::emptyText() const
{
    if (m_rows->rowCount() > 0 || loading())
        return {};
    return m_day == 0 ? QStringLiteral("No guide data for this channel") : QStringLiteral("Nothing listed for this day");
}

// The position of a chip is its action number: 0 is Watch or the reminder, 1 is the recording
// chip. m_action, chipClicked() and actOnSelected() rely on that, so a chip put in between would
// trigger the wrong action. There are none while the day tabs have the focus, without a selection
// or for an ended programme.
QVariantList ChannelEpgController::chips() const
{
    const std::optional<EpgProgramme> p = selectedProgramme();
    if (m_pane != Pane::programmes || !p)
        return {};
    const ProgrammeState state = programmeStateAt(*p, nowSeconds());
    if (state == ProgrammeState::ended)
        return {};
    QVariantList out;
    if (state == ProgrammeState::onAir)
        out.append(epgChip(QStringLiteral("Watch"), QStringLiteral("play_arrow"), m_action == 0));
    else if (isReminded(*p))
        out.append(epgChip(QStringLiteral("Cancel reminder"), QStringLiteral("notifications_off"), m_action == 0));
    else
        out.append(epgChip(QStringLiteral("Remind"), QStringLiteral("notifications_none"), m_action == 0));
    if (!m_canRecord)
        return out;
    // A running recording is tested before a booking, so a programme that is both offers Stop and
    // not Cancel.
    if (state == ProgrammeState::onAir && m_recording)
        out.append(epgChip(QStringLiteral("Stop"), QStringLiteral("stop"), m_action == 1));
    else if (isScheduled(*p))
        out.append(epgChip(QStringLiteral("Cancel"), QStringLiteral("cancel"), m_action == 1));
    else
        out.append(epgChip(QStringLiteral("Record"), QStringLiteral("fiber_manual_record"), m_action == 1));
    return out;
}

// The highlighted chip is bracketed: with Watch chosen the result is "[Watch]", "Record".
QStringList ChannelEpgController::chipLabels() const
{
    QStringList labels;
    for (const QVariant &c : chips()) {
        const QVariantMap map = c.toMap();
        const QString label = map.value(QStringLiteral("label")).toString();
        labels << (map.value(QStringLiteral("highlighted")).toBool() ? QStringLiteral("[") + label + u']' : label);
    }
    return labels;
}

QVariantList ChannelEpgController::hints() const
{
    if (m_pane == Pane::days)
        return {epgHint(QStringLiteral("LEFT/RIGHT"), QStringLiteral("Day")), epgHint(QStringLiteral("DOWN"), QStringLiteral("Schedule")),
                epgHint(QStringLiteral("BACK"), QStringLiteral("Close"))};
    return {epgHint(QStringLiteral("UP/DOWN"), QStringLiteral("Programme")), epgHint(QStringLiteral("LEFT/RIGHT"), QStringLiteral("Choose")),
            epgHint(QStringLiteral("OK"), QStringLiteral("Select")), epgHint(QStringLiteral("CH+/CH-"), QStringLiteral("Day")),
            epgHint(QStringLiteral("BACK"), QStringLiteral("Close"))};
}

void ChannelEpgController::setPane(Pane pane)
{
    if (m_pane == pane)
        return;
    m_pane = pane;
    Q_EMIT stateChanged();
    Q_EMIT contentChanged();
}

void ChannelEpgController::setDay(int day)
{
    // A step past the first or last day is clamped back to the current one and then returns
    // without a signal.
    day = std::clamp(day, 0, guideDayCount - 1);
    if (day == m_day)
        return;
    m_day = day;
    // Cursor and action are reset before recompute(), so the new day opens at its first row and
    // not at the old position.
    m_cursor = 0;
    m_action = 0;
    Q_EMIT stateChanged();
    recompute();
    m_lastListOffset = 0;
    Q_EMIT revealList(0);
    // The stored offset stops at 0 while the signal carries the raw value: day 0 stores 0 and
    // signals -160.
    m_lastDayStripOffset = std::max(0, day * channelEpgTabStride - kEpgDayStripRevealLead);
    Q_EMIT revealDayStrip(day * channelEpgTabStride - kEpgDayStripRevealLead);
}

void ChannelEpgController::revealCursor()
{
    // Leaves room above the row, so some of the earlier rows stay in sight. As with the day strip,
    // the stored offset is cut at 0 and the signal is not: row 0 stores 0 and signals -130.
    m_lastListOffset = std::max(0, m_cursor * channelEpgRowHeight - kEpgListRevealLead);
    Q_EMIT revealList(m_cursor * channelEpgRowHeight - kEpgListRevealLead);
}

// Does not check the range; the caller has to make sure that the target row exists, as
// keyPressed() does for both directions.
void ChannelEpgController::moveCursor(int by)
{
    m_cursor += by;
    Q_EMIT stateChanged();
    Q_EMIT contentChanged();
    revealCursor();
}

// Returns true for whatever key comes in, even one it does nothing with or one pressed before a
// channel is set.
bool ChannelEpgController::keyPressed(int key)
{
    if (!m_channel)
        return true;
    // The keys read the day's list as it is now.
    recompute();
    // Counted after the recompute, which may have changed the rows and pulled the cursor back, so
    // the limits below fit the current list.
    const int count = m_rows->rowCount();
    const bool inList = m_pane == Pane::programmes;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
        setDay(m_day + 1);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
        setDay(m_day - 1);
        break;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        Q_EMIT closeRequested();
        break;
    case Qt::Key_Up:
        if (!inList)
            break;
        // Up on the first row leaves the list for the day tabs; Down or OK there leads back into
        // it.
        if (m_cursor <= 0)
            setPane(Pane::days);
        else
            moveCursor(-1);
        break;
    case Qt::Key_Down:
        if (!inList)
            setPane(Pane::programmes);
        else if (m_cursor + 1 < count)
            moveCursor(1);
        break;
    case Qt::Key_Left:
        if (!inList) {
            setDay(m_day - 1);
        } else if (m_action != 0) {
            m_action = 0;
            Q_EMIT stateChanged();
            Q_EMIT contentChanged();
        }
        break;
    case Qt::Key_Right:
        if (!inList) {
            // The same keys change the day while the tabs have the focus and choose the chip while
            // the list has it.
            setDay(m_day + 1);
        } else if (m_canRecord && m_action != 1) {
            m_action = 1;
            Q_EMIT stateChanged();
            Q_EMIT contentChanged();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
    case Qt::Key_Space:
        // OK on the day tabs just enters the list; acting on a programme takes another press.
        if (!inList)
            setPane(Pane::programmes);
        else if (count > 0)
            detail::detachTask(actOnSelected(), "channel schedule action");
        break;
    default:
        break;
    }
    return true;
}

void ChannelEpgController::rowClicked(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    // The fields are set directly and signalled once. Going through setPane() would announce the
    // new pane while the cursor still pointed at the old row.
    m_pane = Pane::programmes;
    m_cursor = row;
    m_action = 0;
    Q_EMIT stateChanged();
    Q_EMIT contentChanged();
}

void ChannelEpgController::chipClicked(int chip)
{
    // Brings the rows up to date before the click is judged, as the list may have changed since
    // the chip was drawn.
    recompute();
    if (m_cursor < 0 || m_cursor >= m_rows->rowCount() || chip < 0 || chip > 1)
        return;
    m_pane = Pane::programmes;
    m_action = chip;
    Q_EMIT stateChanged();
    Q_EMIT contentChanged();
    detail::detachTask(actOnSelected(), "channel schedule chip");
}

void ChannelEpgController::tabClicked(int day)
{
    // Focus moves first, since setDay() returns early for the day already shown and that click
    // should still reach the tabs.
    setPane(Pane::days);
    setDay(day);
}

QObject *ChannelEpgController::over()
{
    return m_view ? static_cast<QObject *>(m_view.data()) : this;
}

bool ChannelEpgController::stillShown(const LifeCheck &alive) const
{
    // This has to come first: the tests below read members, which must not be touched after the
    // controller is destroyed.
    if (!alive)
        return false;
    ProviderContainer *container = this->container();
    if (!container || container->isDisposed())
        return false;
    // Without a page ever set there is nothing to close, so the controller counts as shown;
    // otherwise the page must still exist and be in a window.
    return !m_hadView || (m_view && m_view->window());
}

// The row's bell decides, so OK does what the chip shows; the row shows the outcome with its
// notice, not only once the table's change notice has come round. An OK while the slot's write
// runs is dropped: it would act on the row as it was before.
QCoro::Task<QString> ChannelEpgController::remind(LiveChannel channel, EpgProgramme programme)
{
    // The stream and start time name the slot, so writes for different programmes may overlap
    // while a second one for the same slot is turned away. The empty text makes actOnSelected()
    // show no notice.
    const QString slot = reminderSlotKey(channel.streamId(), programme.start());
    if (channel.streamId().isEmpty() || m_reminderWrites.contains(slot))
        co_return QString();
    // Taken before the wait, because a rebuild may replace m_slots meanwhile; the update
    // afterwards must follow the change that was asked for.
    const bool held = isReminded(programme);
    const ReminderChange change = held ? ReminderChange::clear : ReminderChange::set;
    const LifeCheck alive = m_life.check();
    m_reminderWrites.insert(slot);
    QString text;
    try {
        auto changing = m_actions->changeReminder(channel.streamId(), programme, change);
        text = co_await std::move(changing);
    } catch (...) {
        // The mark is released on failure as well as on success, or later presses for this slot
        // would be dropped. If the controller is gone, so is the set.
        if (alive)
            m_reminderWrites.remove(slot);
        throw;
    }
    if (!alive)
        co_return text;
    m_reminderWrites.remove(slot);
    if (held)
        m_slots.remove(slot);
    else
        m_slots.insert(slot);
    recompute();
    co_return text;
}

QCoro::Task<void> ChannelEpgController::actOnSelected()
{
    const std::optional<EpgProgramme> selected = selectedProgramme();
    ProviderContainer *container = this->container();
    if (!selected || !m_channel || !container || !m_actions)
        co_return;
    // Copies, because the rows and the channel may be replaced while an action is waiting.
    const EpgProgramme programme = *selected;
    const LiveChannel channel = *m_channel;
    // Judged against the clock again, so a programme that ended after the page was last drawn is
    // left alone.
    const ProgrammeState state = programmeStateAt(programme, nowSeconds());
    if (state == ProgrammeState::ended)
        co_return;
    const LifeCheck alive = m_life.check();
    QString text;
    try {
        if (m_action == 1) {
            if (!m_canRecord)
                co_return;
            // One call serves Record, Cancel and Stop; what comes back is the text for the notice.
            auto recording = m_actions->recordChip(channel, std::nullopt, programme, StopNotice::plain);
            text = co_await std::move(recording);
        } else if (state == ProgrammeState::onAir) {
            // Watch plays a list of this one channel, starting at index 0, and returns without a
            // notice of its own.
            auto playing = playLiveList(over(), *container, {channel}, 0);
            co_await std::move(playing);
            co_return;
        } else {
            auto reminding = remind(channel, programme);
            text = co_await std::move(reminding);
        }
    } catch (const std::exception &error) {
        // The task is detached and nobody awaits its result, so a failure is logged here and shows
        // no notice.
        qCWarning(lcChannelEpg) << "a programme action failed:" << error.what();
        co_return;
    }
    // The page may have closed during the wait; the check comes before m_status, which goes with
    // the controller.
    if (!stillShown(alive) || text.isEmpty())
        co_return;
    m_status->say(text);
}

} // namespace zv
