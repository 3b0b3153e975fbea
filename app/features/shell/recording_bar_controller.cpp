/*
 * Keeps the list of running recordings for the bar and carries out what the viewer picks for one
 * of them. Provider changes and a one-second ticker both end in rebuild(), which merges
 * record-nows with running bookings, updates the chip model, arms or stops the ticker and starts
 * re-attaching when recordings seem to be missing. Re-attaching may lead on to closing the player
 * and a dialog that explains it. The popups and player calls are coroutines: after a wait they
 * test a life check and the container before touching the controller again.
 */
#include "features/shell/recording_bar_controller.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/shell/decoder_barrier.h"
#include "features/live/live_routes.h"
#include "features/player/player_routes.h"
#include "features/recordings/recordings_routes.h"
#include "state/line_ledger.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QSet>
#include <QUrl>

namespace zv {
namespace {

Q_LOGGING_CATEGORY(lcRecordingBar, "zv.shell.recordingbar")

constexpr std::chrono::milliseconds kNoticeFor{4'000};

const QUrl sheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecordingBarSheet.qml"));
const QUrl tookLineUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecordingBarTookLineDialog.qml"));

// Pads to at least two digits and never cuts: 5 gives "05", 123 stays "123".
QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// The relay of a recording, played as a live item.
Playable relayPlayable(const QString &relayUrl, const QString &title, const QString &channelId)
{
    Playable p;
    p.url = relayUrl;
    p.title = title;
    p.kind = PlayKind::live;
    // A booking's chip has no channel id; an empty one leaves contentId unset.
    if (!channelId.isEmpty())
        p.contentId = channelId;
    p.isAdult = false;
    return p;
}

// Shows the prompt's popup and waits for it to close; the choice is the prompt's.
QCoro::Task<void> ask(QObject *context, QUrl url, RecordingBarPrompt *prompt)
{
    // The popup gets a plain pointer to the prompt, so the caller must keep the prompt alive until
    // this task completes. The callers here hold it in their own coroutine frame and await the
    // task.
    QVariantMap properties = withRootNavigator();
    properties.insert(QStringLiteral("prompt"), QVariant::fromValue<QObject *>(prompt));
    auto asking = askPopup(context, std::move(url), std::move(properties));
    co_await std::move(asking);
}

} // namespace

int RecordingChipModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant RecordingChipModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_chips.size())
        return {};
    const RecordingChip &chip = m_chips.at(index.row());
    switch (role) {
    case TitleRole:
        return chip.title;
    case ElapsedRole:
        // value() gives an empty text when there is no clock text for the row.
        return m_elapsed.value(index.row());
    case HasRelayRole:
        return chip.relayUrl.has_value() && !chip.relayUrl->isEmpty();
    case RecordNowRole:
        return chip.recordNow;
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordingChipModel::roleNames() const
{
    return {{TitleRole, "title"}, {ElapsedRole, "elapsed"}, {HasRelayRole, "hasRelay"}, {RecordNowRole, "recordNow"}};
}

// The texts in elapsed belong to the chips by position, so both lists must be in the same order.
void RecordingChipModel::show(QList<RecordingChip> chips, const QStringList &elapsed)
{
    const bool sameRows = chips.size() == m_chips.size()
        && std::equal(chips.cbegin(), chips.cend(), m_chips.cbegin(),
                      [](const RecordingChip &a, const RecordingChip &b) { return a.sameRow(b); });
    if (!sameRows) {
        // Taken before the swap, so that countChanged is sent only when the number of rows really
        // differs, and after the reset has ended.
        const int before = count();
        beginResetModel();
        m_chips = std::move(chips);
        m_elapsed = elapsed;
        endResetModel();
        if (before != count())
            Q_EMIT countChanged();
        return;
    }
    // The chips are replaced even when the rows look the same, because sameRow() leaves out the
    // recording member, and stopping a record-now needs the current one.
    m_chips = std::move(chips);
    for (int row = 0; row < m_elapsed.size() && row < elapsed.size(); ++row) {
        if (m_elapsed.at(row) == elapsed.at(row))
            continue;
        m_elapsed[row] = elapsed.at(row);
        Q_EMIT dataChanged(index(row), index(row), {ElapsedRole});
    }
}

RecordingBarController::RecordingBarController(QObject *parent)
    : ContainerBoundController(parent)
    , m_chips(this)
{
}

RecordingBarController::~RecordingBarController() = default;

void RecordingBarController::attach(ProviderContainer &container, Clock &clock)
{
    // Set before the base class attaches, so that the first rebuild already uses this clock. It is
    // not owned.
    m_clock = &clock;
    ContainerBoundController::attach(container);
}

Clock &RecordingBarController::clock() const
{
    return m_clock ? *m_clock : systemClock();
}

// An object that is not a Clock makes the cast give null, and clock() then falls back to the
// system clock.
void RecordingBarController::setClockObject(QObject *clock)
{
    if (m_clockObject == clock)
        return;
    m_clockObject = clock;
    m_clock = dynamic_cast<Clock *>(clock);
    if (m_ticker) {
        // The running ticker belongs to the old clock.
        m_ticker.reset();
        Q_EMIT tickerRunningChanged();
        // With the old ticker gone, the rebuild arms a new one on the new clock if one is still
        // needed.
        rebuild();
    }
    Q_EMIT clockChanged();
}

void RecordingBarController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

// Without a view, the controller itself serves as the context object. The cast is needed because
// this method is const.
QObject *RecordingBarController::context() const
{
    return m_view ? static_cast<QObject *>(m_view.data()) : const_cast<RecordingBarController *>(this);
}

// For example, 3,665,000 ms is 3665 s: 1 hour, 61 % 60 = 1 minute and 5 seconds, so "1:01:05".
// Part seconds are dropped, so 59,999 ms gives "00:59". Hours are neither padded nor capped.
QString RecordingBarController::elapsed(qint64 startMs, qint64 nowMs)
{
    const qint64 seconds = std::max<qint64>(0, nowMs - startMs) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return hours > 0 ? QString::number(hours) + u':' + minutesSeconds : minutesSeconds;
}

void RecordingBarController::onAttached(ProviderContainer &container)
{
    m_life.reset();
    m_ref = std::make_unique<ViewRef>(container);
    // The values are copied into members so that the ticker can rebuild from them between provider
    // changes.
    m_ref->bind([this] {
        m_active = m_ref->watch(activeRecordingsProvider);
        // Loading or failed: no bookings, the record-nows still show.
        const AsyncValue<QList<ScheduledRecording>> scheduled = m_ref->watch(scheduledRecordingsProvider);
        const QList<ScheduledRecording> *loaded = scheduled.valueOrNull();
        m_scheduled = loaded ? *loaded : QList<ScheduledRecording>{};
        rebuild();
    });
}

void RecordingBarController::rebuild()
{
    if (!container())
        return;
    const qint64 now = clock().nowMs();
    const QList<ScheduledRecording> running = runningScheduledAllIn(m_scheduled, now);
    // A recording found in both lists gets one chip, the record-now's, which can carry a relay and
    // a channel. The record-nows must therefore be gone through first.
    QSet<qint64> recordNowIds;
    QList<RecordingChip> chips;
    QStringList texts;
    for (const ActiveRecording &r : m_active) {
        recordNowIds.insert(r.id);
        chips.append(RecordingChip{r.id, true, r.channelId, r.title, r.relayUrl, r.startedAtMs, r});
        // Without a known start the chip still shows, with an empty clock text.
        texts.append(r.startedAtMs ? elapsed(*r.startedAtMs, now) : QString());
    }
    for (const ScheduledRecording &b : running) {
        if (recordNowIds.contains(b.id))
            continue;
        chips.append(RecordingChip{b.id, false, QString(), b.title, std::nullopt, b.startMs, std::nullopt});
        texts.append(elapsed(b.startMs, now));
    }
    // Must be read before the chips are moved into the model.
    const bool shown = !chips.isEmpty();
    m_chips.show(std::move(chips), texts);
    if (m_shown != shown) {
        m_shown = shown;
        Q_EMIT shownChanged();
    }
    // The ticker also runs while bookings exist but none is recording: a booking starts or ends by
    // the clock alone, with no provider change to cause a rebuild.
    armTicker(shown || !m_scheduled.isEmpty());
    adoptIfNeeded(int(running.size()));
}

void RecordingBarController::armTicker(bool on)
{
    // rebuild() calls this on each tick, so an unchanged state must leave the running ticker
    // alone.
    if (on == tickerRunning())
        return;
    if (on) {
        m_ticker = std::make_unique<ClockTimer>(clock());
        m_ticker->startPeriodic(kTick, [this] { rebuild(); });
    } else {
        m_ticker.reset();
    }
    Q_EMIT tickerRunningChanged();
}

// Compares numbers, not ids: with two bookings running and one active recording it re-attaches,
// with one of each it does not.
void RecordingBarController::adoptIfNeeded(int runningScheduled)
{
    if (runningScheduled == 0 || m_adopting)
        return;
    if (m_active.size() >= runningScheduled)
        return;
    // Set before the task starts, because the coroutine runs at once up to its first wait and a
    // rebuild during the wait must not start a second one.
    m_adopting = true;
    detail::detachTask(adopt(), "re-attaching recordings");
}

QCoro::Task<void> RecordingBarController::adopt()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    try {
        auto restoring = restoreActiveRecording(*c);
        co_await std::move(restoring);
    } catch (...) {
        // A failure is only logged; the line check below still runs.
        qCWarning(lcRecordingBar) << "re-attaching the running recordings failed";
    }
    // alive is tested first, as container() may not be called on a controller that is gone.
    if (!alive || !container())
        co_return;
    // Cleared before the line is released, so an open dialog does not hold up later re-attaching.
    m_adopting = false;
    auto releasing = releaseLineForRecording();
    co_await std::move(releasing);
}

// Goes on only when the player is on screen, a recording is active, the player's line use is known
// and lineBusySync() reports that line as busy. In the other cases it ends without a word.
QCoro::Task<void> RecordingBarController::releaseLineForRecording()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *c = container();
    if (!c || !playerOnScreen())
        co_return;
    const std::optional<ActiveRecording> current = c->read(activeRecordingProvider);
    if (!current)
        co_return;
    const std::optional<LineUse> use = c->read(playerLineUseProvider);
    if (!use)
        co_return;
    if (!lineBusySync(*c, use->channelKey.value_or(QString()), use->label.value_or(QString()), use->playlistId))
        co_return;
    // No wait lies between the checks above and this pop, so they still hold. The dialog comes
    // after the decoder's release has been awaited, since it may open a player again.
    if (Navigator *navigator = Navigator::rootNavigator())
        navigator->pop();
    auto settling = DecoderBarrier::awaitDecoderRelease(clock());
    co_await std::move(settling);
    if (!alive || !container())
        co_return;
    auto showing = showRecordingTookLineDialog(*current);
    co_await std::move(showing);
}

// The recording is taken by value because it must last in the coroutine frame while the dialog is
// open.
QCoro::Task<void> RecordingBarController::showRecordingTookLineDialog(ActiveRecording recording)
{
    const LifeCheck alive = m_life.check();
    const bool hasRelay = recording.relayUrl && !recording.relayUrl->isEmpty();
    RecordingBarPrompt prompt(uiText(QStringLiteral("recording_took_line_title")),
                              fillPlaceholder(uiText(QStringLiteral("recording_took_line_body")), QStringLiteral("%s"),
                                              recording.title, Occurrences::First),
                              hasRelay);
    auto asking = ask(context(), tookLineUrl, &prompt);
    co_await std::move(asking);
    // Closing the dialog without a choice leaves choice() empty and ends here. The hasRelay test
    // also guards the dereference of relayUrl below.
    if (!alive || !container() || prompt.choice() != QLatin1String("watch") || !hasRelay)
        co_return;
    OpenPlayerOptions options;
    options.replaceExisting = true;
    auto opening = openPlayer(context(), *container(), relayPlayable(*recording.relayUrl, recording.title, recording.channelId),
                              std::move(options));
    co_await std::move(opening);
}

void RecordingBarController::openChip(int index)
{
    if (index < 0 || index >= m_chips.count())
        return;
    // The sheet's task gets its own copy of the chip, so a model reset while the sheet is open
    // does not change what the choice acts on. The task is detached, so this call does not wait
    // for it.
    detail::detachTask(recordingActions(m_chips.chips().at(index)), "recording sheet");
}

QCoro::Task<void> RecordingBarController::recordingActions(RecordingChip chip)
{
    const LifeCheck alive = m_life.check();
    const bool hasWatch = chip.relayUrl && !chip.relayUrl->isEmpty();
    RecordingBarPrompt prompt(uiText(QStringLiteral("recording_now")) + QStringLiteral(" · ") + chip.title, QString(), hasWatch);
    auto asking = ask(context(), sheetUrl, &prompt);
    co_await std::move(asking);
    if (!alive || !container())
        co_return;
    if (prompt.choice() == QLatin1String("watch") && hasWatch) {
        auto watching = watch(std::move(chip));
        co_await std::move(watching);
    } else if (prompt.choice() == QLatin1String("stop")) {
        // Only one branch runs, so the chip is moved at most once. Any other choice, or none, does
        // nothing.
        auto stopping = stop(std::move(chip));
        co_await std::move(stopping);
    }
}

// The chip must have a relay URL, as it is dereferenced unchecked; recordingActions() makes sure
// of that.
QCoro::Task<void> RecordingBarController::watch(RecordingChip chip)
{
    const LifeCheck alive = m_life.check();
    OpenPlayerOptions options;
    options.replaceExisting = true;
    auto opening = openPlayer(context(), *container(), relayPlayable(*chip.relayUrl, chip.title, chip.channelId), std::move(options));
    co_await std::move(opening);
    if (!alive || !container())
        co_return;
    // The channel request is set before the signal, so it is already in place when the Live tab is
    // asked for.
    container()->set(livePreviewChannelRequestProvider, std::optional<QString>(chip.channelId));
    Q_EMIT liveTabRequested();
}

// A record-now is stopped through its own ActiveRecording, a booking by its id through the
// schedule service.
QCoro::Task<void> RecordingBarController::stop(RecordingChip chip)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer &c = *container();
    try {
        if (chip.recordNow) {
            auto stopping = stopRecordNow(c, chip.recording);
            co_await std::move(stopping);
        } else {
            const std::shared_ptr<ScheduleService> service = c.read(scheduleServiceProvider);
            if (service) {
                auto stopping = service->stopNow(chip.id);
                co_await std::move(stopping);
            }
            // The controller may have gone during the wait, so the container is fetched again
            // instead of using the reference. Both lists are invalidated so that they load anew
            // after the stop.
            if (alive && container()) {
                container()->invalidate(recordingsProvider);
                container()->invalidate(scheduledRecordingsProvider);
            }
        }
    } catch (...) {
        qCWarning(lcRecordingBar) << "stopping a recording failed";
    }
    if (!alive || !container())
        co_return;
    const PlayerSnack show = container()->read(playerSnackProvider);
    // playerSnackProvider may hold no function, and then no notice appears.
    if (show)
        show(context(), uiText(QStringLiteral("recording_stopped")) + QStringLiteral(" · ") + chip.title, kNoticeFor);
}

} // namespace zv
