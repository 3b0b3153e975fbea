/*
 * Warns shortly before a booked recording starts. arm() reads the schedule and sets one timer for
 * the earliest upcoming booking not yet warned about; when it fires, showRecordingSoonPopup()
 * looks up the channel, asks the pop-up and acts on the choice. Coroutines here can resume after
 * the owner is gone or after a newer call, so they test the life check before touching members,
 * and arm() also compares its generation number. The pop-up's state object lives in the coroutine
 * that awaits it.
 */
#include "features/shell/recording_soon.h"

#include "core/async/clock.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "features/friends/friends_routes.h"
#include "features/shell/due_reminders.h"
#include "features/shell/shell_routes.h"
#include "state/live/live_lists.h"
#include "state/sharing_placeholder.h"
#include "state/state_spine.h"
#include "state/stream_url_ids.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcRecordingSoon, "zv.shell.recordingsoon")

const QUrl recordingSoonPopupUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecordingSoonPopup.qml"));

// The title and flags go over as plain values, while the state goes as a QObject pointer, so the
// page can call choose() on it and follow its closed property.
QCoro::Task<void> askRecordingSoonPopup(QObject *context, RecordingSoonPopupState *popup)
{
    QVariantMap properties = withRootNavigator({
        {QStringLiteral("title"), popup->title()},
        {QStringLiteral("hasChannel"), popup->hasChannel()},
        {QStringLiteral("showShare"), popup->offersShare()},
        {QStringLiteral("warning"), QVariant::fromValue<QObject *>(popup)},
    });
    auto asking = askPopup(context, recordingSoonPopupUrl, std::move(properties));
    co_await std::move(asking);
}

} // namespace

const Provider<RecordingSoonPopupAsker> recordingSoonPopupAskerProvider =
    Provider<RecordingSoonPopupAsker>([](Ref &) -> RecordingSoonPopupAsker { return askRecordingSoonPopup; })
        .named("recordingSoonPopupAskerProvider");

// The channel has been moved into the base by the time m_offersShare is set, so the test asks
// hasChannel() and not the emptied parameter.
RecordingSoonPopupState::RecordingSoonPopupState(QString title, std::optional<LiveChannel> channel, bool canShare, QObject *parent)
    : ShellPopupState(std::move(title), std::move(channel), parent)
    , m_offersShare(canShare && hasChannel())
{
}

// The offer is checked again here, not just in the page: "share" without a channel ends as
// dismiss, as does an unknown word.
void RecordingSoonPopupState::choose(const QString &choice)
{
    if (choice == QLatin1String("view_now") && hasChannel())
        finish(Choice::viewNow);
    else if (choice == QLatin1String("share") && m_offersShare)
        finish(Choice::share);
    else
        finish(Choice::dismiss);
}

void RecordingSoonPopupState::finish(Choice choice)
{
    // The first call wins: closeWith() skips the lambda once the state is closed, so a late
    // dismiss cannot overwrite a choice.
    closeWith([&] { m_choice = choice; });
}

RecordingSoon::RecordingSoon(ProviderContainer &container, Clock &clock, std::function<QObject *()> context,
                             const DueReminders &reminders)
    : m_container(container)
    , m_clock(clock)
    , m_context(std::move(context))
    , m_reminders(reminders)
    , m_timer(clock)
{
}

RecordingSoon::~RecordingSoon() = default;

QCoro::Task<void> RecordingSoon::armRecordingSoon()
{
    return arm(++m_generation);
}

// The new generation stops a reading still waiting for its list, and the cancel stops a timer
// already set; either alone would leave the other able to warn.
void RecordingSoon::cancelRecordingSoon()
{
    ++m_generation;
    m_timer.cancel();
}

// The former timer stays set while the list is being read and is replaced only once the answer is
// in. A booking it warns about meanwhile is in m_warned by then and is not picked again.
QCoro::Task<void> RecordingSoon::arm(quint64 generation)
{
    const LifeCheck alive = m_life.check();
    QList<ScheduledRecording> schedule;
    try {
        const std::shared_ptr<ScheduleService> service = m_container.read(scheduleServiceProvider);
        auto listing = service->list();
        schedule = co_await std::move(listing);
    } catch (...) {
        qCDebug(lcRecordingSoon) << "schedule list failed";
        // A failed reading leaves no timer, unless a newer arm or cancel has taken over. `alive`
        // is tested first because m_generation is itself a member.
        if (alive && generation == m_generation)
            m_timer.cancel();
        co_return;
    }
    if (!alive || generation != m_generation)
        co_return;

    // Taken after the wait, so the time the list took does not delay the warning.
    const qint64 nowMs = m_clock.nowMs();
    std::optional<ScheduledRecording> next;
    QSet<qint64> listed;
    for (const ScheduledRecording &recording : schedule) {
        listed.insert(recording.id);
        if (m_warned.contains(recording.id) || recording.startMs <= nowMs)
            continue;
        // Strictly earlier only: of equal starts the first listed stays.
        if (!next || recording.startMs < next->startMs)
            next = recording;
    }
    // Ids gone from the schedule are forgotten, which keeps the set no larger than the list.
    m_warned.intersect(listed);
    m_timer.cancel();
    if (!next)
        co_return;

    const qint64 leadMs = std::chrono::milliseconds(leadTime).count();
    // A start 100 s away gives a delay of 55 s; one 30 s away would give -15 s and is raised to 0,
    // so the warning comes at once.
    const auto delay = std::chrono::milliseconds(std::max<qint64>(0, next->startMs - leadMs - nowMs));
    m_timer.start(delay, [this, recording = *next] {
        m_warned.insert(recording.id);
        detail::detachTask(showRecordingSoonPopup(recording), "recording-soon pop-up");
    });
}

QCoro::Task<void> RecordingSoon::showRecordingSoonPopup(ScheduledRecording recording)
{
    const LifeCheck alive = m_life.check();
    if (m_popupOpen || m_reminders.popupOpen())
        co_return;
    // Set before the first wait, so a second warning that fires during the channel lookup returns
    // above.
    m_popupOpen = true;
    auto resolving = resolveChannel(recording);
    std::optional<LiveChannel> channel = co_await std::move(resolving);
    if (!alive)
        co_return;
    // A reminder that came up during the lookup keeps the screen.
    if (m_reminders.popupOpen()) {
        m_popupOpen = false;
        co_return;
    }

    RecordingSoonPopupState popup(recording.title, std::move(channel), shareToFriendAvailable());
    ClockTimer closer(m_clock);
    // When time is up this closes the state like a dismiss, and a choice already made stays.
    closer.start(popupShownFor, [&popup] { popup.finish(RecordingSoonPopupState::Choice::dismiss); });
    const RecordingSoonPopupAsker ask = m_container.read(recordingSoonPopupAskerProvider);
    auto asking = ask(m_context(), &popup);
    co_await std::move(asking);
    closer.cancel();
    // Covers an asker that completed without any choice; it does nothing when the state is already
    // closed.
    popup.finish(RecordingSoonPopupState::Choice::dismiss);
    if (!alive)
        co_return;
    m_popupOpen = false;
    // choose() lets view_now and share through only with a channel, which the dereferences below
    // rely on.
    switch (popup.choice()) {
    case RecordingSoonPopupState::Choice::viewNow:
        detail::detachTask(openLiveInPlace(m_container, m_clock, m_context, alive, *popup.channel()), "recording-soon view now");
        break;
    case RecordingSoonPopupState::Choice::share:
        detail::detachTask(showShareToFriendSheet(m_context(), m_container, shareableFromChannel(*popup.channel())),
                           "recording-soon share");
        break;
    case RecordingSoonPopupState::Choice::dismiss:
        break;
    }
}

QCoro::Task<std::optional<LiveChannel>> RecordingSoon::resolveChannel(ScheduledRecording recording)
{
    // The recorder keeps a booking's address to itself (it holds the line's login), so its list
    // answers without one; the stream id booked with it names the channel then.
    std::optional<QString> streamId = channelIdFromStreamUrl(recording.url);
    if (!streamId && !recording.channelId.isEmpty())
        streamId = recording.channelId;
    if (!streamId)
        co_return std::nullopt;
    // Stream ids repeat across providers: another playlist's booking is not this list's channel.
    const QString playlistId = recording.playlistId.trimmed();
    // A booking without a playlist id skips this test and is matched by stream id alone.
    if (!playlistId.isEmpty() && playlistId != activePlaylistIdOf(m_container.read(activePlaylistProvider)))
        co_return std::nullopt;
    try {
        auto listing = m_container.read(liveChannelsProvider(QString()).future());
        const QList<LiveChannel> channels = co_await std::move(listing);
        for (const LiveChannel &channel : channels)
            if (channel.streamId() == *streamId)
                co_return std::optional<LiveChannel>(channel);
    } catch (...) {
        qCDebug(lcRecordingSoon) << "channel list for a recording-soon warning failed";
    }
    // No match and a failed listing end alike: the pop-up still appears, without a channel and so
    // without the share offer.
    co_return std::nullopt;
}

} // namespace zv
