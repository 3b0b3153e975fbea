/*
 * Draws a channel-by-time guide: EpgGridController owns the window start, the cursor (a time plus
 * a row) and the channel list, and turns keys and clicks into cursor moves, a programme sheet or
 * playback. Each EpgGridRowModel takes one channel's schedule, cuts it to the controller's window
 * and keeps a list of pixel blocks, which EpgGridBlocks mirrors with items borrowed from an
 * EpgGridBlockPool. The controller's signals drive the rows, and the row model's signals drive the
 * items. Nothing binds until a container is attached and, for rows and block items, the QML
 * component is complete. Times are epoch seconds, and programme ranges include their start but not
 * their stop.
 */
#include "features/guide/epg_grid_controller.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/player/player_routes.h"
#include "state/channel_logo_state.h"
#include "state/content_actions/playable_builders.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_guide_priming.h"
#include "state/live/live_lists.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QQmlContext>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

namespace {

const QUrl kEpgSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ProgrammeDetailSheet.qml"));

// Converts to local time first, so the text agrees with the local half hours that epgFlooredSlot
// cuts to.
QString epgClockText(qint64 seconds)
{
    return formatClockTime(QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().time());
}

// Shows the programme sheet and completes with the chosen action, or with an empty string when it
// closed without a choice. The ask is taken by value because the coroutine is suspended while the
// sheet is open.
QCoro::Task<QString> epgAskSheet(QObject *context, EpgSheetAsk ask)
{
    auto *choice = new PopupChoice;
    // The coroutine frame owns the choice object, so it outlives the wait and can still be read
    // after the popup has finished. The sheet gets only a plain pointer to it.
    std::unique_ptr<PopupChoice> owned(choice);
    const EpgProgramme &p = ask.programme;
    QVariantMap properties{
        {QStringLiteral("channelName"), ask.channelName},
        {QStringLiteral("title"), p.title()},
        {QStringLiteral("times"), epgClockText(p.start()) + QStringLiteral(" – ") + epgClockText(p.stop())},
        {QStringLiteral("description"), p.description().value_or(QString()).trimmed()},
        {QStringLiteral("live"), ask.live},
        {QStringLiteral("offersWatch"), ask.actions.watch},
        {QStringLiteral("offersRecord"), ask.actions.record},
        {QStringLiteral("offersRemind"), ask.actions.remind},
        {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice)},
    };
    auto asking = askPopup(context, kEpgSheetUrl, withRootNavigator(std::move(properties)));
    const bool chose = co_await std::move(asking);
    co_return chose ? choice->value().toString() : QString();
}

} // namespace

// openDetails reads its asker from this provider instead of calling epgAskSheet, so the controller
// depends only on the signature.
const Provider<EpgSheetAsker> epgSheetAskerProvider =
    Provider<EpgSheetAsker>([](Ref &) { return EpgSheetAsker(&epgAskSheet); }).named("epgSheetAskerProvider");

// Rounds down to the last local half hour. At 20:47:12 the minute leaves 17 over, so 17 * 60 + 12
// = 1032 seconds come off and the result is 20:30:00. Working on local minutes keeps the slots on
// the wall clock's half hours in zones whose offset is not a multiple of 30 minutes.
qint64 epgFlooredSlot(qint64 seconds)
{
    const QTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().time();
    return seconds - qint64(local.minute() % 30) * 60 - local.second();
}

// Counts whole minutes before scaling, so seconds never shift a block: with a start of 20:00:00,
// 20:10:59 lands at ten minutes' worth of pixels.
int epgGridX(qint64 start, qint64 t)
{
    return int((t - start) / 60) * epg_grid::pxPerMinute;
}

// The first match wins, and the stop is excluded, so at 21:00 exactly a 20:00–21:00 programme no
// longer matches and one starting at 21:00 does. Returns nothing in a gap or for an empty list.
std::optional<EpgProgramme> epgProgrammeAt(const QList<EpgProgramme> &programmes, qint64 t)
{
    for (const EpgProgramme &p : programmes)
        if (p.start() <= t && t < p.stop())
            return p;
    return std::nullopt;
}

// Needs the list sorted by start, as both searches are binary. For a window from 20:00 with
// programmes 19:30–20:15 and 20:15–21:00, the search lands on the second and the walk back picks
// up the first. A programme that starts exactly at the end is left out.
QList<EpgProgramme> epgProgrammesInWindow(const QList<EpgProgramme> &sorted, qint64 start, qint64 end)
{
    const auto byStart = [](const EpgProgramme &p, qint64 t) { return p.start() < t; };
    auto first = std::lower_bound(sorted.cbegin(), sorted.cend(), start, byStart);
    // Programmes that began before the window and still run into it.
    while (first != sorted.cbegin() && std::prev(first)->stop() > start)
        --first;
    const auto last = std::lower_bound(first, sorted.cend(), end, byStart);
    QList<EpgProgramme> out;
    // The stop is tested again because an entry found by its start alone may have no length past
    // the window's start.
    for (auto it = first; it != last; ++it)
        if (it->stop() > start)
            out.append(*it);
    return out;
}

// The inner max keeps the clamp's bounds in order when count is 0. The order comes from
// livePrimingOrder, so cutting the tail keeps the rows it put first.
QList<int> epgPrimingRows(int initialRow, int count, int limit)
{
    QList<int> rows = livePrimingOrder(std::clamp(initialRow, 0, std::max(0, count - 1)), 0, count);
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

// Keeps the cursor at least 80 px from the left edge and 140 px from the right. With offset 0, a
// 1000 px viewport and x at 900, the limit of 860 is passed and the target is 900 - 1000 + 140 =
// 40. Empty means no scroll is needed.
std::optional<double> epgCursorScrollTarget(double x, double offset, double viewportWidth, double contentWidth)
{
    double target;
    if (x < offset + 80)
        target = x - 80;
    else if (x > offset + viewportWidth - 140)
        target = x - viewportWidth + 140;
    else
        return std::nullopt;
    // Near the ends the clamp can cancel the move: x 20 at offset 0 asks for -60, becomes 0 and
    // equals the current offset, so nothing is returned. The inner max covers content narrower
    // than the viewport.
    target = std::clamp(target, 0.0, std::max(0.0, contentWidth - viewportWidth));
    if (target == offset)
        return std::nullopt;
    return target;
}

// Scrolls only when the row is not fully visible, and then leaves one more row showing beyond it.
// In units of rows, with a viewport of 5 at offset 0, row 5 gives 5 + 2 - 5 = 2, so rows 2 to 6
// show.
std::optional<double> epgRowScrollTarget(int row, double offset, double viewportHeight, double contentHeight)
{
    const double y = double(row) * epg_grid::rowHeight;
    double target;
    if (y < offset)
        target = y - epg_grid::rowHeight;
    else if (y + epg_grid::rowHeight > offset + viewportHeight)
        target = y + 2 * epg_grid::rowHeight - viewportHeight;
    else
        return std::nullopt;
    target = std::clamp(target, 0.0, std::max(0.0, contentHeight - viewportHeight));
    if (target == offset)
        return std::nullopt;
    return target;
}

// Watching is offered only on air and a reminder only before the start; recording fits both but
// depends on canRecord. An ended programme falls out of the switch to the empty set, so its sheet
// offers no action.
EpgSheetActions epgSheetActionsFor(ProgrammeState state, bool canRecord)
{
    switch (state) {
    case ProgrammeState::onAir:
        return {.watch = true, .record = canRecord, .remind = false};
    case ProgrammeState::upcoming:
        return {.watch = false, .record = canRecord, .remind = true};
    case ProgrammeState::ended:
        break;
    }
    return {};
}

// --- channels -----------------------------------------------------------------------------

int EpgGridChannelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant EpgGridChannelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const LiveChannel &channel = m_channels.at(index.row());
    switch (role) {
    case NameRole:
        return channel.name();
    case StreamIdRole:
        return channel.streamId();
    case LogoUrlRole:
    case LogoPlateRole: {
        const std::optional<ChannelLogo> logo = canonicalLogoFor(channel.name());
        const QUrl url = logo ? QUrl(logo->u) : QUrl();
        // Provider pictures only over the web's own schemes.
        const bool usable = url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http");
        if (role == LogoUrlRole)
            return usable ? url.toString() : QString();
        // A usable address implies that a logo was found, since the empty QUrl is invalid. The
        // order of the test therefore also guards the access to the optional.
        return usable && logo->d;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> EpgGridChannelModel::roleNames() const
{
    return {{NameRole, "name"}, {StreamIdRole, "streamId"}, {LogoUrlRole, "logoUrl"}, {LogoPlateRole, "logoPlate"}};
}

// An equal list is dropped before the reset, because a reset makes views discard their delegates
// even if nothing differs.
void EpgGridChannelModel::setChannels(QList<LiveChannel> channels)
{
    if (channels == m_channels)
        return;
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
}

// Announces only the two logo roles for the rows, which leaves names and delegates alone. The
// guard matters because an empty model has no valid first or last index to send.
void EpgGridChannelModel::refreshLogos()
{
    if (!m_channels.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_channels.size()) - 1), {LogoUrlRole, LogoPlateRole});
}

// --- grid ---------------------------------------------------------------------------------

EpgGridController::EpgGridController(QObject *parent) : ContainerBoundController(parent) {}

EpgGridController::~EpgGridController() = default;

// A new category changes which list rebuild watches, so it has to bind again. It has no effect on
// the rows while a list handed to setChannels is in use.
void EpgGridController::setCategoryId(const QString &id)
{
    if (m_categoryId == id)
        return;
    m_categoryId = id;
    Q_EMIT inputsChanged();
    rebind();
}

// Has no equality check, so each write signals and rebinds; rebuild then compares the lists and
// leaves the model alone if they match.
void EpgGridController::setChannels(const QVariant &channels)
{
    m_channelsInput = channels;
    Q_EMIT inputsChanged();
    rebind();
}

// Does not rebind: firstShowing reads the id once, when the first non-empty list arrives, so a
// later change does not move the cursor.
void EpgGridController::setInitialStreamId(const QString &id)
{
    if (m_initialStreamId == id)
        return;
    m_initialStreamId = id;
    Q_EMIT inputsChanged();
}

void EpgGridController::setAutofocus(bool on)
{
    if (m_autofocus == on)
        return;
    m_autofocus = on;
    Q_EMIT inputsChanged();
}

void EpgGridController::setHandsPlayBack(bool on)
{
    if (m_handsPlayBack == on)
        return;
    m_handsPlayBack = on;
    Q_EMIT inputsChanged();
}

void EpgGridController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT inputsChanged();
}

// Falls back to the system clock with no container, a disposed one or no clock in it, so time can
// be read before the controller is attached.
Clock &EpgGridController::clock() const
{
    ProviderContainer *c = container();
    if (c && !c->isDisposed())
        if (Clock *clock = c->read(liveClockProvider))
            return *clock;
    return systemClock();
}

qint64 EpgGridController::nowSeconds() const
{
    return clock().nowMs() / 1000;
}

// The window start and cursor are set before rebind, because the rebuild it starts computes the
// focus box from both. The cursor begins at the real time rather than the slot, so it falls inside
// what is on air now.
void EpgGridController::onAttached(ProviderContainer &container)
{
    const qint64 now = nowSeconds();
    m_start = epgFlooredSlot(now);
    m_cursor = now;
    m_tick = std::make_unique<ClockTimer>(clock());
    m_tick->startPeriodic(epg_grid::tickPeriod, [this] { onTick(); });
    m_ref = std::make_unique<ViewRef>(container);
    m_cursorRef = std::make_unique<ViewRef>(container);
    Q_EMIT windowChanged();
    Q_EMIT cursorChanged();
    Q_EMIT nowChanged();
    rebind();
}

// Input setters can run before a container is attached; they return here, and onAttached binds
// once with whatever values they left.
void EpgGridController::rebind()
{
    if (!m_ref)
        return;
    m_ref->bind([this] { rebuild(); });
}

// Picks the channel list and its state, pushes them to the model, then brings the cursor, its
// schedule and the logos into line. The order matters: the later steps look channels up in the
// model.
void EpgGridController::rebuild()
{
    const int revision = m_ref->watch(channelLogoRevisionProvider);
    QList<LiveChannel> list;
    ListState state = ListState::Ready;
    // A list handed in directly wins, and the category's provider is then not watched at all.
    // Otherwise a value is preferred over an error, so an AsyncValue holding both still shows its
    // channels.
    if (m_channelsInput.metaType() == QMetaType::fromType<QList<LiveChannel>>()) {
        list = liveChannelListOf(m_channelsInput);
    } else {
        const AsyncValue<QList<LiveChannel>> value = m_ref->watch(liveChannelsProvider(m_categoryId));
        if (value.hasValue())
            list = *value.valueOrNull();
        else if (value.hasError())
            state = ListState::Failed;
        else
            state = ListState::Loading;
    }
    // The cap comes before the comparison below, so a change beyond the last allowed row does not
    // count as a move.
    if (list.size() > epg_grid::maxRows)
        list.resize(epg_grid::maxRows);
    // Only a ready list can become Empty; a loading or failed one also has no rows but keeps its
    // own state.
    if (state == ListState::Ready && list.isEmpty())
        state = ListState::Empty;

    // Must be worked out before setChannels, after which the model already holds the new list and
    // the two would compare equal.
    const bool listMoved = list != m_channelModel.channels();
    m_channelModel.setChannels(list);
    if (revision != m_logoRevision) {
        m_logoRevision = revision;
        m_channelModel.refreshLogos();
    }
    if (state != m_listState || listMoved) {
        m_listState = state;
        Q_EMIT listChanged();
    }
    // The cursor's schedule is still bound here so that the programmes and focus box of a vanished
    // channel are cleared.
    if (list.isEmpty()) {
        bindCursorSchedule();
        return;
    }
    if (!m_shownOnce)
        firstShowing();
    // A shorter list can leave the cursor below the last row: row 12 with 10 channels becomes row
    // 9. The cursor's time is kept.
    const int clamped = std::clamp(m_row, 0, int(list.size()) - 1);
    if (clamped != m_row)
        setCursor(m_cursor, clamped);
    // Forgets where logos were last primed, as the same row numbers may now mean other channels.
    if (listMoved)
        m_logoRow = -1;
    // Needed even if the row did not change, since another channel may now sit on it. An unchanged
    // stream id makes this a cheap no-op.
    bindCursorSchedule();
    primeLogos();
}

std::optional<LiveChannel> EpgGridController::channelAt(int row) const
{
    const QList<LiveChannel> &list = m_channelModel.channels();
    if (row < 0 || row >= list.size())
        return std::nullopt;
    return list.at(row);
}

// Runs once, for the first non-empty list. It puts the cursor on the channel with the initial
// stream id, or on row 0 if the id is empty or not found.
void EpgGridController::firstShowing()
{
    m_shownOnce = true;
    const QList<LiveChannel> &list = m_channelModel.channels();
    m_initialRow = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).streamId() == m_initialStreamId && !m_initialStreamId.isEmpty()) {
            m_initialRow = int(i);
            break;
        }
    }
    // Set directly and not through setCursor, because rebuild binds the schedule and primes the
    // logos right after this returns.
    m_row = m_initialRow;
    Q_EMIT cursorChanged();
    // The channels are copied out now, so the delayed call works on this list even if the model
    // has changed by then.
    QList<LiveChannel> priming;
    for (const int row : epgPrimingRows(m_initialRow, int(list.size()), epg_grid::primeCount))
        priming.append(list.at(row));
    const LifeCheck alive = m_life.check();
    // After the frame, as the rows are laid out.
    QTimer::singleShot(0, this, [this, alive, priming] {
        if (!alive)
            return;
        Q_EMIT initialScrollRequested(initialOffset());
        detail::detachTask(prime(priming), "grid guide priming");
        if (m_autofocus)
            detail::detachTask(focusAttempts(), "grid focus");
    });
}

// Fills schedules for the given channels and invalidates the schedule provider only if at least
// one was filled. The life check comes first after the wait, since reading container() needs a
// living controller.
QCoro::Task<void> EpgGridController::prime(QList<LiveChannel> channels)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    if (!c || c->isDisposed())
        co_return;
    auto priming = primeGuide(*c, std::move(channels));
    const int filled = co_await std::move(priming);
    if (!alive || filled <= 0 || !container())
        co_return;
    // The rows on screen read their schedules again.
    container()->invalidate(channelFullScheduleProvider);
}

// The gaps add up: focus is requested about 0, 90, 340, 840 and 1640 ms after the start. A
// controller destroyed during a wait ends the loop before the next signal.
QCoro::Task<void> EpgGridController::focusAttempts()
{
    const LifeCheck alive = m_life.check();
    Clock &waits = clock();
    for (const int gap : {0, 90, 250, 500, 800}) {
        auto sleeping = waits.sleep(std::chrono::milliseconds(gap));
        co_await std::move(sleeping);
        if (!alive)
            co_return;
        Q_EMIT focusRequested();
    }
}

// Primes a band of rows around the cursor and skips the work until the cursor has moved half the
// reach. If the reach were 20, priming at row 40 would cover rows 20 to 59, and the next would
// come at row 30 or 50. A negative m_logoRow forces it.
void EpgGridController::primeLogos()
{
    ProviderContainer *c = container();
    const QList<LiveChannel> &list = m_channelModel.channels();
    if (!c || list.isEmpty() || (m_logoRow >= 0 && std::abs(m_logoRow - m_row) < epg_grid::logoReach / 2))
        return;
    m_logoRow = m_row;
    const int first = std::max(0, m_row - epg_grid::logoReach);
    const int end = std::min(int(list.size()), m_row + epg_grid::logoReach);
    QList<LogoChannel> names;
    for (int i = first; i < end; ++i)
        names.append(LogoChannel{list.at(i).epgChannelId(), list.at(i).name()});
    detail::detachTask(primeChannelLogos(m_view ? static_cast<QObject *>(m_view) : this, *c, std::move(names)),
                       "grid logo priming");
}

// Keeps m_cursorProgrammes tied to the channel under the cursor. The same stream id keeps the
// existing binding, so moving in time along a row costs nothing here.
void EpgGridController::bindCursorSchedule()
{
    if (!m_cursorRef)
        return;
    const std::optional<LiveChannel> channel = channelAt(m_row);
    const QString streamId = channel ? channel->streamId() : QString();
    if (streamId == m_cursorStreamId && !m_cursorStreamId.isEmpty())
        return;
    m_cursorStreamId = streamId;
    if (streamId.isEmpty()) {
        // A fresh ViewRef replaces the old one, which drops the previous channel's binding;
        // otherwise its callback could fill the programmes again.
        m_cursorRef = std::make_unique<ViewRef>(*container());
        m_cursorProgrammes.clear();
        Q_EMIT cursorScheduleChanged();
        updateFocusBox();
        return;
    }
    m_cursorRef->bind([this, streamId] {
        const AsyncValue<QList<EpgProgramme>> value = m_cursorRef->watch(channelFullScheduleProvider(streamId));
        // While a schedule loads or after it fails the list is empty, so the cursor acts as in a
        // gap until a value arrives.
        m_cursorProgrammes = value.hasValue() ? *value.valueOrNull() : QList<EpgProgramme>{};
        Q_EMIT cursorScheduleChanged();
        updateFocusBox();
    });
}

// Clips the programme under the cursor to the window. With a window from 20:00 and a programme of
// 19:30–20:45, x is 0 and the width is 45 minutes' worth. In a gap both are 0.
void EpgGridController::updateFocusBox()
{
    int x = 0;
    int width = 0;
    if (const std::optional<EpgProgramme> p = epgProgrammeAt(m_cursorProgrammes, m_cursor)) {
        const qint64 from = std::max(p->start(), m_start);
        const qint64 to = std::min(p->stop(), windowEnd());
        if (to > from) {
            x = epgGridX(m_start, from);
            width = std::max(2, int((to - from) / 60) * epg_grid::pxPerMinute);
        }
    }
    // The row is compared too, because two rows can hold programmes with the same x and width.
    if (x == m_focusX && width == m_focusWidth && m_row == m_focusRow)
        return;
    m_focusX = x;
    m_focusWidth = width;
    m_focusRow = m_row;
    Q_EMIT focusBoxChanged();
}

// Moves the window when the clock enters another half hour. At 20:30 a 20:00 window starts at
// 20:30, and a cursor left at 20:10 is pulled up to 20:30. Other ticks only announce the new time.
void EpgGridController::onTick()
{
    const qint64 floored = epgFlooredSlot(nowSeconds());
    if (floored != m_start) {
        m_start = floored;
        Q_EMIT windowChanged();
        if (m_cursor < m_start)
            setCursor(m_start, m_row);
        // Needed even when the cursor stayed put, as x is measured from the window start that has
        // just moved.
        updateFocusBox();
        Q_EMIT scrollToCursorRequested();
    }
    Q_EMIT nowChanged();
}

QVariantList EpgGridController::timeLabels() const
{
    QVariantList labels;
    for (qint64 t = m_start; t < windowEnd(); t += epg_grid::slotSeconds)
        labels.append(QVariantMap{{QStringLiteral("x"), epgGridX(m_start, t)}, {QStringLiteral("text"), epgClockText(t)}});
    return labels;
}

// Returns -1 when the current time lies outside the grid, which includes a clock set back before
// the window start until the next tick moves the window.
int EpgGridController::nowX() const
{
    const qint64 now = nowSeconds();
    if (now < m_start)
        return -1;
    const int x = epgGridX(m_start, now);
    return x <= gridWidth() ? x : -1;
}

// Does not check its values; callers clamp them first. Fields are written before any signal,
// because the row models read the cursor back while handling cursorRowsTouched. That signal
// carries both rows so the old one drops its highlight and the new one gains it.
void EpgGridController::setCursor(qint64 time, int row)
{
    if (time == m_cursor && row == m_row)
        return;
    const int previous = m_row;
    m_cursor = time;
    m_row = row;
    Q_EMIT cursorChanged();
    Q_EMIT cursorRowsTouched(previous, row);
    if (previous != row) {
        bindCursorSchedule();
        primeLogos();
    }
    updateFocusBox();
}

// Returns false for keys the host should handle: Up on the first row, Down on the last, Left at
// the window's start and unknown keys. Right is consumed even at the end of the window.
bool EpgGridController::handleKey(int key)
{
    // Without rows there is nothing to move; every key is the host's.
    if (count() == 0)
        return false;
    switch (key) {
    case Qt::Key_Down:
        return moveRow(1);
    case Qt::Key_Up:
        return moveRow(-1);
    case Qt::Key_Right:
        moveTime(1);
        return true;
    case Qt::Key_Left:
        // The exact comparison works because moveTime clamps to m_start, so repeated Left presses
        // end on that very value.
        if (m_cursor == m_start)
            return false;
        moveTime(-1);
        return true;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
        select();
        return true;
    default:
        return false;
    }
}

// Steps by programme, or by one slot in a gap. Inside 20:00–21:00, Right goes to 21:00:01 and Left
// to 19:59:00, just inside a neighbour that follows on directly.
void EpgGridController::moveTime(int direction)
{
    const std::optional<EpgProgramme> p = epgProgrammeAt(m_cursorProgrammes, m_cursor);
    qint64 target;
    if (!p)
        target = m_cursor + direction * epg_grid::slotSeconds;
    else if (direction > 0)
        target = p->stop() + 1;
    else
        target = p->start() - 60;
    // The last minute of the window is the furthest stop, so the cursor stays on visible time. A
    // move clamped back to where it was sends no scroll request.
    target = std::clamp(target, m_start, windowEnd() - 60);
    if (target == m_cursor)
        return;
    setCursor(target, m_row);
    Q_EMIT scrollToCursorRequested();
}

// Keeps the cursor's time, so it lands on whatever the other channel shows at that moment. False
// at either edge lets handleKey pass the key to the host.
bool EpgGridController::moveRow(int delta)
{
    const int n = count();
    if (n == 0)
        return false;
    const int current = std::clamp(m_row, 0, n - 1);
    const int next = std::clamp(current + delta, 0, n - 1);
    if (next == current)
        return false;
    setCursor(m_cursor, next);
    Q_EMIT scrollToRowRequested(next);
    Q_EMIT scrollToCursorRequested();
    return true;
}

// Opens the sheet for the programme under the cursor. In a gap, or before the schedule has loaded,
// it plays the channel at once without a programme title.
void EpgGridController::select()
{
    const std::optional<LiveChannel> channel = channelAt(std::clamp(m_row, 0, std::max(0, count() - 1)));
    if (!channel)
        return;
    if (const std::optional<EpgProgramme> p = epgProgrammeAt(m_cursorProgrammes, m_cursor))
        detail::detachTask(openDetails(*channel, *p), "grid programme sheet");
    else
        detail::detachTask(watch(*channel, std::nullopt), "grid watch");
}

// Serves clicks, which arrive with the block's row and start time, and leaves the cursor alone.
// The programme is looked up again by its exact start; if the schedule has no value or no such
// start, nothing opens.
void EpgGridController::openDetailsAt(int row, qint64 start)
{
    const std::optional<LiveChannel> channel = channelAt(row);
    ProviderContainer *c = container();
    if (!channel || !c)
        return;
    // The row's own schedule holder is alive while its block is on screen.
    const AsyncValue<QList<EpgProgramme>> value = c->read(channelFullScheduleProvider(channel->streamId()));
    if (!value.hasValue())
        return;
    for (const EpgProgramme &p : *value.valueOrNull()) {
        if (p.start() == start) {
            detail::detachTask(openDetails(*channel, p), "grid programme sheet");
            return;
        }
    }
}

// NaN stands for no scroll, as the optional is not passed on to the caller. It must be tested with
// isNaN, because NaN compares unequal even to itself.
double EpgGridController::cursorScrollTarget(double offset, double viewportWidth) const
{
    const auto target = epgCursorScrollTarget(cursorX(), offset, viewportWidth, gridWidth());
    return target ? *target : std::numeric_limits<double>::quiet_NaN();
}

double EpgGridController::rowScrollTarget(int row, double offset, double viewportHeight) const
{
    const auto target = epgRowScrollTarget(row, offset, viewportHeight, double(count()) * epg_grid::rowHeight);
    return target ? *target : std::numeric_limits<double>::quiet_NaN();
}

QObject *EpgGridController::context()
{
    return m_view ? static_cast<QObject *>(m_view) : static_cast<QObject *>(this);
}

// Channel and programme are taken by value because they are needed again after the sheet closes,
// when the caller's references may be gone.
QCoro::Task<void> EpgGridController::openDetails(LiveChannel channel, EpgProgramme programme)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    if (!c)
        co_return;
    const bool live = programmeStateAt(programme, nowSeconds()) == ProgrammeState::onAir;
    EpgSheetAsk ask{channel.name(), programme, live,
                    epgSheetActionsFor(programmeStateAt(programme, nowSeconds()), c->read(canRecordProvider))};
    const EpgSheetAsker asker = c->read(epgSheetAskerProvider);
    auto asking = asker(context(), std::move(ask));
    const QString action = co_await std::move(asking);
    if (!alive)
        co_return;
    // Sent before the action runs, and also when the sheet was dismissed, so a listener can react
    // without waiting for a recording or the player.
    Q_EMIT sheetClosed();
    if (!action.isEmpty()) {
        auto running = runAction(channel, programme, action);
        co_await std::move(running);
    }
}

QCoro::Task<void> EpgGridController::runAction(LiveChannel channel, EpgProgramme programme, QString action)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    if (!c)
        co_return;
    if (action == u"watch") {
        auto watching = watch(channel, programme);
        co_await std::move(watching);
        co_return;
    }
    // The view can be destroyed during the waits below; the QPointer then turns null and the
    // notices are dropped.
    QPointer<QObject> where = context();
    QList<ProgrammeNotice> notices;
    // Lives in the coroutine frame, so it lasts until the awaited record or reminder call has
    // finished.
    ProgrammeActions actions(*c);
    if (action == u"record") {
        auto recording = actions.recordFromSheet(where, channel, programme, [alive] { return alive.alive(); });
        notices = co_await std::move(recording);
    } else if (action == u"remind") {
        auto reminding = actions.setReminder(channel.streamId(), programme);
        const QString text = co_await std::move(reminding);
        if (!text.isEmpty())
            notices.append(ProgrammeNotice{text});
    }
    if (!alive || !where || !container())
        co_return;
    const PlayerSnack snack = container()->read(playerSnackProvider);
    for (const ProgrammeNotice &notice : notices)
        snack(where, notice.text, notice.shownFor);
}

// Builds the playable, then either hands it to the host through playRequested or opens the player
// itself, depending on m_handsPlayBack. If no playable could be built it ends silently.
QCoro::Task<void> EpgGridController::watch(LiveChannel channel, std::optional<EpgProgramme> programme)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    if (!c)
        co_return;
    std::optional<QString> nowPlaying;
    if (programme)
        nowPlaying = programme->title();
    auto building = buildLivePlayable(*c, channel, {}, nowPlaying);
    const std::optional<Playable> playable = co_await std::move(building);
    if (!playable || !alive || !container())
        co_return;
    if (m_handsPlayBack) {
        Q_EMIT playRequested(QVariant::fromValue(*playable));
        co_return;
    }
    // The container is read again after the wait instead of reusing the pointer from before it.
    const LivePlayerOpener opener = container()->read(livePlayerOpenerProvider);
    auto opening = opener(context(), *container(), *playable, OpenPlayerOptions{});
    co_await std::move(opening);
}

// --- rows ---------------------------------------------------------------------------------

EpgGridRowModel::EpgGridRowModel(QObject *parent) : QAbstractListModel(parent) {}

EpgGridRowModel::~EpgGridRowModel()
{
    for (const auto &connection : m_connections)
        disconnect(connection);
}

// Swaps the signal connections to the new grid, then rebinds, since the same row number may be
// another channel there. The lambda reads m_row when the signal arrives, so setRow needs no new
// connections.
void EpgGridRowModel::setGrid(EpgGridController *grid)
{
    if (m_grid == grid)
        return;
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_grid = grid;
    if (grid) {
        m_connections.append(connect(grid, &EpgGridController::windowChanged, this, &EpgGridRowModel::redraw));
        m_connections.append(connect(grid, &EpgGridController::nowChanged, this, &EpgGridRowModel::onNow));
        m_connections.append(connect(grid, &EpgGridController::listChanged, this, &EpgGridRowModel::rebind));
        m_connections.append(connect(grid, &EpgGridController::cursorRowsTouched, this, [this](int previous, int row) {
            if (m_row == previous || m_row == row)
                redraw();
        }));
    }
    Q_EMIT inputsChanged();
    rebind();
}

void EpgGridRowModel::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    Q_EMIT inputsChanged();
    rebind();
}

// An inactive row resolves to an empty stream id in rebind, which drops its schedule binding and
// its blocks.
void EpgGridRowModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT inputsChanged();
    rebind();
}

// Until this point the setters return early from rebind, so the row binds once with its grid, row
// and active flag all in place.
void EpgGridRowModel::componentComplete()
{
    m_complete = true;
    rebind();
}

// Resolves grid, row and active flag to a stream id and binds that channel's schedule. Without a
// grid, channel or container the id is empty and the row goes blank.
void EpgGridRowModel::rebind()
{
    if (!m_complete)
        return;
    const std::optional<LiveChannel> channel = m_grid ? m_grid->channelAt(m_row) : std::nullopt;
    ProviderContainer *c = m_grid ? m_grid->stateContainer() : nullptr;
    const QString streamId = channel && m_active && c ? channel->streamId() : QString();
    // When the list changes but this row keeps its channel, the binding and programmes stay and
    // only the drawing is refreshed.
    if (streamId == m_streamId && (m_ref || streamId.isEmpty())) {
        redraw();
        return;
    }
    m_streamId = streamId;
    m_ref.reset();
    m_programmes.clear();
    if (streamId.isEmpty()) {
        redraw();
        return;
    }
    m_ref = std::make_unique<ViewRef>(*c);
    m_ref->bind([this, streamId] {
        const AsyncValue<QList<EpgProgramme>> value = m_ref->watch(channelFullScheduleProvider(streamId));
        m_programmes = value.hasValue() ? *value.valueOrNull() : QList<EpgProgramme>{};
        redraw();
    });
}

// Turns programmes into blocks clipped to the window. A programme of 20:00:30–20:10:15 in a window
// from 20:00 gets x 0 and a width of nine minutes, as 585 seconds are cut to whole minutes. Very
// short ones still get 2 px.
QList<EpgGridRowModel::Block> EpgGridRowModel::blocksFor(const QList<EpgProgramme> &windowed, qint64 start, qint64 end,
                                                         qint64 now, std::optional<qint64> cursor)
{
    std::optional<EpgProgramme> focused;
    if (cursor)
        focused = epgProgrammeAt(windowed, *cursor);
    QList<Block> blocks;
    blocks.reserve(windowed.size());
    for (const EpgProgramme &p : windowed) {
        const qint64 from = std::max(p.start(), start);
        const qint64 to = std::min(p.stop(), end);
        if (to <= from)
            continue;
        Block block;
        block.x = epgGridX(start, from);
        block.width = std::max(2, int((to - from) / 60) * epg_grid::pxPerMinute);
        block.title = p.title();
        switch (programmeStateAt(p, now)) {
        case ProgrammeState::onAir:
            block.kind = QStringLiteral("live");
            break;
        case ProgrammeState::ended:
            block.kind = QStringLiteral("ended");
            break;
        case ProgrammeState::upcoming:
            block.kind = QStringLiteral("upcoming");
            break;
        }
        block.focused = focused && *focused == p;
        // Keeps the programme's real start, not the clipped one, because openDetailsAt finds the
        // programme by this value.
        block.start = p.start();
        blocks.append(block);
    }
    return blocks;
}

// Recomputes the blocks and marker, then changes the model by position instead of resetting it, so
// existing items are reused when the window moves or a colour changes.
void EpgGridRowModel::redraw()
{
    QList<Block> blocks;
    int markerX = -1;
    if (m_grid && !m_programmes.isEmpty()) {
        const qint64 start = m_grid->windowStart();
        const qint64 end = m_grid->windowEnd();
        const qint64 now = m_grid->nowSeconds();
        m_windowed = epgProgrammesInWindow(m_programmes, start, end);
        // Only the row holding the cursor passes its time on; the others get neither a focused
        // block nor a marker.
        std::optional<qint64> cursor;
        if (m_grid->cursorRow() == m_row)
            cursor = m_grid->cursorTime();
        blocks = blocksFor(m_windowed, start, end, now, cursor);
        if (cursor && !epgProgrammeAt(m_windowed, *cursor))
            markerX = int((*cursor - start) / 60 / 30 * 30) * epg_grid::pxPerMinute;
        // The next instant a block changes colour: a start, a stop (upcoming) or just after.
        m_nextChange = std::numeric_limits<qint64>::max();
        for (const EpgProgramme &p : m_windowed)
            for (const qint64 t : {p.start(), p.stop(), p.stop() + 1})
                if (t > now)
                    m_nextChange = std::min(m_nextChange, t);
    } else {
        // Without programmes there is no colour change to wait for, so the next change is set out
        // of reach and ticks cause no redraw. The cursor's row still shows its marker, on the half
        // hour at or before the cursor: 47 minutes in gives 47 / 30 * 30 = 30.
        m_windowed.clear();
        m_nextChange = std::numeric_limits<qint64>::max();
        if (m_grid && m_grid->cursorRow() == m_row)
            markerX = int((m_grid->cursorTime() - m_grid->windowStart()) / 60 / 30 * 30) * epg_grid::pxPerMinute;
    }

    const qsizetype common = std::min(blocks.size(), m_blocks.size());
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    // The comparison has to run before m_blocks is touched. It yields one span from the first to
    // the last difference, which may include unchanged rows; EpgGridBlocks::update filters those
    // by property.
    for (qsizetype i = 0; i < common; ++i) {
        if (!(blocks[i] == m_blocks[i])) {
            if (firstChanged < 0)
                firstChanged = i;
            lastChanged = i;
        }
    }
    // Surplus rows go from the end: shrinking from 5 blocks to 4 removes row 4, whichever
    // programme has left. The rows before it then take over the new contents.
    if (blocks.size() < m_blocks.size()) {
        beginRemoveRows({}, int(blocks.size()), int(m_blocks.size()) - 1);
        m_blocks.resize(blocks.size());
        endRemoveRows();
    }
    for (qsizetype i = 0; i < common; ++i)
        m_blocks[i] = blocks[i];
    // Sent after the new blocks are stored, as listeners read them back from the model while
    // handling it.
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(int(firstChanged)), index(int(lastChanged)));
    if (blocks.size() > m_blocks.size()) {
        beginInsertRows({}, int(m_blocks.size()), int(blocks.size()) - 1);
        for (qsizetype i = m_blocks.size(); i < blocks.size(); ++i)
            m_blocks.append(blocks[i]);
        endInsertRows();
    }
    // Empty means the channel has no programmes loaded at all, not that none fall in the window.
    // The signal below covers only this flag and the marker; block changes go out through the
    // model's own signals.
    const bool empty = m_programmes.isEmpty();
    if (markerX != m_markerX || empty != m_empty) {
        m_markerX = markerX;
        m_empty = empty;
        Q_EMIT blocksChanged();
    }
}

// Skips ticks that change no colour. At 20:10, with programmes 20:00–20:30 and 20:30–21:00, the
// next change is 20:30, and earlier ticks do nothing.
void EpgGridRowModel::onNow()
{
    if (m_grid && m_grid->nowSeconds() >= m_nextChange)
        redraw();
}

void EpgGridRowModel::openDetails(int index)
{
    if (m_grid && index >= 0 && index < m_blocks.size())
        m_grid->openDetailsAt(m_row, m_blocks.at(index).start);
}

// Leaves out the gaps around blocks: 2 px at the top and bottom of the row and the last 2 px of
// each width. A block at x 100 with width 60 is hit from 100 up to, but not including, 158.
// Returns -1 for no hit.
int EpgGridRowModel::blockAt(double x, double y) const
{
    if (y < 2 || y > epg_grid::rowHeight - 2)
        return -1;
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        const Block &block = m_blocks.at(i);
        if (x >= block.x && x < block.x + std::max(0, block.width - 2))
            return int(i);
    }
    return -1;
}

int EpgGridRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant EpgGridRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_blocks.size())
        return {};
    const Block &block = m_blocks.at(index.row());
    switch (role) {
    case XRole:
        return block.x;
    case WidthRole:
        return block.width;
    case TitleRole:
        return block.title;
    case KindRole:
        return block.kind;
    case FocusedRole:
        return block.focused;
    case StartRole:
        // Passed as a double because that is how QML holds numbers; whole epoch seconds fit
        // without loss.
        return double(block.start);
    default:
        return {};
    }
}

QHash<int, QByteArray> EpgGridRowModel::roleNames() const
{
    return {{XRole, "blockX"}, {WidthRole, "blockWidth"}, {TitleRole, "title"},
            {KindRole, "kind"}, {FocusedRole, "focused"}, {StartRole, "start"}};
}

// --- block items --------------------------------------------------------------------------

EpgGridBlockPool::~EpgGridBlockPool()
{
    // A spare may already have been destroyed elsewhere; its QPointer is then null and the delete
    // does nothing.
    for (const QPointer<QQuickItem> &block : std::as_const(m_spares))
        delete block.data();
}

void EpgGridBlockPool::setDelegate(QQmlComponent *delegate)
{
    if (m_delegate == delegate)
        return;
    m_delegate = delegate;
    // Spares of another delegate are not what a row asks for.
    for (const QPointer<QQuickItem> &block : std::as_const(m_spares))
        delete block.data();
    m_spares.clear();
    Q_EMIT delegateChanged();
    Q_EMIT sparesChanged();
}

// Reuses the latest spare, skipping any that were destroyed, and creates an item only when none is
// left. The result has no visual parent yet, which the caller must set. Returns null without a
// delegate or if the delegate's root is not an item.
QQuickItem *EpgGridBlockPool::take(const QVariantMap &properties)
{
    while (!m_spares.isEmpty()) {
        QPointer<QQuickItem> block = m_spares.takeLast();
        if (!block)
            continue;
        Q_EMIT sparesChanged();
        // Still hidden, so the fill does not fade from the last programme's; in key order, so
        // the title comes last and is laid out once at its new width.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            block->setProperty(it.key().toUtf8().constData(), it.value());
        block->setVisible(true);
        return block;
    }
    if (!m_delegate)
        return nullptr;
    QQmlContext *context = m_delegate->creationContext();
    if (!context)
        context = qmlContext(this);
    // Values are given at creation so that required properties are filled before the component
    // completes.
    QObject *made = m_delegate->createWithInitialProperties(properties, context);
    auto *block = qobject_cast<QQuickItem *>(made);
    if (!block) {
        delete made;
        return nullptr;
    }
    // Ours to delete, not the engine's collector's.
    QQmlEngine::setObjectOwnership(block, QQmlEngine::CppOwnership);
    // The QObject parent is the pool, even while a row shows the item. Destroying the pool
    // therefore destroys the items on display too, which is why rows hold them through QPointer.
    block->setParent(this);
    return block;
}

// Takes an item back hidden and detached from its row, ready for take. Once the spare list is full
// the item is deleted instead, through the event loop, so the pointer stays valid for the rest of
// the current call.
void EpgGridBlockPool::giveBack(QQuickItem *block)
{
    if (!block)
        return;
    if (m_spares.size() >= spareLimit) {
        block->setParentItem(nullptr);
        block->deleteLater();
        return;
    }
    block->setVisible(false);
    block->setParentItem(nullptr);
    m_spares.append(block);
    Q_EMIT sparesChanged();
}

EpgGridBlocks::EpgGridBlocks(QQuickItem *parent) : QQuickItem(parent) {}

// Disconnects first so no model signal arrives during the release, then returns the items to the
// pool for other rows to use.
EpgGridBlocks::~EpgGridBlocks()
{
    for (const auto &connection : m_connections)
        disconnect(connection);
    releaseAll();
}

// Follows the model's signals so that m_blocks keeps one entry per model row. A destroyed model
// releases the items, and the closing rebuild swaps the old model's items for the new one's.
void EpgGridBlocks::setModel(EpgGridRowModel *model)
{
    if (m_model == model)
        return;
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        m_connections.append(connect(model, &QAbstractItemModel::rowsInserted, this,
                                     [this](const QModelIndex &, int first, int last) { insert(first, last); }));
        m_connections.append(connect(model, &QAbstractItemModel::rowsRemoved, this,
                                     [this](const QModelIndex &, int first, int last) { remove(first, last); }));
        m_connections.append(connect(model, &QAbstractItemModel::dataChanged, this,
                                     [this](const QModelIndex &from, const QModelIndex &to) { update(from.row(), to.row()); }));
        m_connections.append(connect(model, &QAbstractItemModel::modelReset, this, &EpgGridBlocks::rebuild));
        m_connections.append(connect(model, &QObject::destroyed, this, [this] { releaseAll(); }));
    }
    Q_EMIT inputsChanged();
    rebuild();
}

// Items are released before the pointer changes, so each goes back to the pool it came from.
void EpgGridBlocks::setPool(EpgGridBlockPool *pool)
{
    if (m_pool == pool)
        return;
    releaseAll();
    m_pool = pool;
    Q_EMIT inputsChanged();
    rebuild();
}

void EpgGridBlocks::componentComplete()
{
    QQuickItem::componentComplete();
    rebuild();
}

void EpgGridBlocks::rebuild()
{
    if (!isComponentComplete())
        return;
    releaseAll();
    if (m_model && m_model->rowCount() > 0)
        insert(0, m_model->rowCount() - 1);
}

// The keys have to match the delegate's property names. The focused flag and start time are not
// passed on to the items. The caller must have a model and a valid row.
QVariantMap EpgGridBlocks::propertiesOf(int row) const
{
    const EpgGridRowModel::Block &block = m_model->blocks().at(row);
    return {{QStringLiteral("index"), row},
            {QStringLiteral("blockX"), block.x},
            {QStringLiteral("blockWidth"), block.width},
            {QStringLiteral("title"), block.title},
            {QStringLiteral("kind"), block.kind}};
}

// Adds an item for each new model row, as a sibling of this object under the same parent. A null
// entry is stored if no item could be had, which keeps list positions equal to model rows.
void EpgGridBlocks::insert(int first, int last)
{
    if (!isComponentComplete() || !m_model)
        return;
    // Without a pool or a row the lines still get their places, so later changes line up.
    for (int row = first; row <= last; ++row) {
        QQuickItem *block = m_pool && parentItem() ? m_pool->take(propertiesOf(row)) : nullptr;
        if (block) {
            // The parent must be set first, since stackBefore works only between items that share
            // one.
            block->setParentItem(parentItem());
            block->stackBefore(this);
        }
        m_blocks.insert(row, block);
    }
    // Entries after the inserted ones have shifted, so their index property must follow.
    renumber(last + 1);
}

// Works from the last row to the first, so taking one entry does not shift those still to go. The
// range is cut to what exists, as rows inserted before completion have no entry here.
void EpgGridBlocks::remove(int first, int last)
{
    if (first < 0 || first >= m_blocks.size())
        return;
    last = std::min(last, int(m_blocks.size()) - 1);
    for (int row = last; row >= first; --row) {
        QPointer<QQuickItem> block = m_blocks.takeAt(row);
        if (m_pool)
            m_pool->giveBack(block);
        else
            delete block.data();
    }
    renumber(first);
}

// Writes changed values into the existing items. Null entries are skipped and rows without an
// entry are cut off.
void EpgGridBlocks::update(int first, int last)
{
    if (!m_model)
        return;
    last = std::min(last, int(m_blocks.size()) - 1);
    for (int row = std::max(0, first); row <= last; ++row) {
        QQuickItem *block = m_blocks.at(row);
        if (!block)
            continue;
        const QVariantMap properties = propertiesOf(row);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const QByteArray name = it.key().toUtf8();
            // Only what moved: a write of the same title would lay the text out again.
            if (block->property(name.constData()) != it.value())
                block->setProperty(name.constData(), it.value());
        }
    }
}

void EpgGridBlocks::renumber(int from)
{
    for (int row = std::max(0, from); row < m_blocks.size(); ++row)
        if (QQuickItem *block = m_blocks.at(row))
            block->setProperty("index", row);
}

void EpgGridBlocks::releaseAll()
{
    // The list is emptied before any item is handed over, so a call that comes back here during
    // the release finds nothing to release twice.
    const QList<QPointer<QQuickItem>> blocks = std::exchange(m_blocks, {});
    for (const QPointer<QQuickItem> &block : blocks) {
        if (m_pool)
            m_pool->giveBack(block);
        else
            delete block.data();
    }
}

} // namespace zv
