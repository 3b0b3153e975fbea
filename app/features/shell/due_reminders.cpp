/*
 * Turns due reminder rows into pop-ups and carries out what the user picks. check() starts
 * runPass(), which wraps pass(): that reads the due rows, narrows them to the active playlist,
 * triages them, deletes the consumed ones and shows the rest one at a time through showPopup(). A
 * choice of watch or record is detached as a task of its own. Coroutines that need members after a
 * wait take a LifeCheck before it and test it afterwards, because the owner may be destroyed while
 * they are suspended.
 */
#include "features/shell/due_reminders.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/database/app_database.h"
#include "features/player/player_routes.h"
#include "state/content_actions/playable_builders.h"
#include "state/guide/programme_reminders.h"
#include "state/line_ledger.h"
#include "state/live/live_lists.h"
#include "state/live/live_signals.h"
#include "state/parental/adult_filter.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcDueReminders, "zv.shell.reminders")

// The search index's kind of a live channel.
constexpr int kDueReminderLiveKind = 0;
constexpr std::chrono::seconds kReminderNoticeFor{4};

const QUrl reminderPopupUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ReminderPopup.qml"));
const QUrl reminderConfirmDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ConfirmRecordDialog.qml"));

// The state object itself travels as the "reminder" property, so the choice lands on it and the
// task needs no result of its own.
QCoro::Task<void> askReminderPopup(QObject *context, ReminderPopupState *popup)
{
    QVariantMap properties = withRootNavigator({
        {QStringLiteral("title"), popup->title()},
        {QStringLiteral("channelName"), popup->channelName()},
        {QStringLiteral("showRecord"), popup->offersRecord()},
        {QStringLiteral("reminder"), QVariant::fromValue<QObject *>(popup)},
    });
    auto asking = askPopup(context, reminderPopupUrl, std::move(properties));
    co_await std::move(asking);
}

QCoro::Task<bool> askReminderRecord(QObject *context, QString title, QString body)
{
    QVariantMap properties = withRootNavigator({
        {QStringLiteral("heading"), title},
        {QStringLiteral("body"), body},
        {QStringLiteral("confirmLabel"), uiText(QStringLiteral("record"))},
        {QStringLiteral("cancelFirst"), true},
    });
    auto asking = askPopup(context, reminderConfirmDialogUrl, std::move(properties));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

// The first "%s" of the title takes the channel name.
QString reminderRecordTitle(const QString &channelName)
{
    QString title = uiText(QStringLiteral("record_confirm_title"));
    // With the title "Record %s?" and the channel "News", the placeholder is found at 7 and its
    // two characters are replaced, giving "Record News?". A translation without a placeholder
    // comes back unchanged.
    const qsizetype at = title.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        title.replace(at, 2, channelName);
    return title;
}

// A line that carries more than one stream (or a public one, which has no limit) keeps live TV
// playing while the recording runs.
QString reminderRecordBody(ProviderContainer &container)
{
    const QString playlistId = activePlaylistIdOf(container.read(activePlaylistProvider));
    const bool roomy = lineLimitSync(container, playlistId) > 1;
    return uiText(roomy ? QStringLiteral("record_confirm_body") : QStringLiteral("record_confirm_body_max1"));
}

} // namespace

const Provider<ReminderPopupAsker> reminderPopupAskerProvider =
    Provider<ReminderPopupAsker>([](Ref &) -> ReminderPopupAsker { return askReminderPopup; }).named("reminderPopupAskerProvider");

const Provider<ReminderRecordConfirmer> reminderRecordConfirmerProvider =
    Provider<ReminderRecordConfirmer>([](Ref &) -> ReminderRecordConfirmer { return askReminderRecord; })
        .named("reminderRecordConfirmerProvider");

QCoro::Task<ReminderTriage> triageDueReminders(std::shared_ptr<AppDatabase> db, QList<Reminder> due,
                                               HiddenByPlaylist hiddenCategories, HiddenByPlaylist hiddenChannels,
                                               qint64 nowSeconds, QString playlistId)
{
    ReminderTriage triage;
    for (const Reminder &row : due) {
        // With now at 10000, a row that started at 8200 is exactly 1800 seconds late and goes on
        // to the hidden check; one from 8199 is consumed silently, hidden or not.
        if (nowSeconds - row.startTime > reminderLateLimitSeconds) {
            triage.consume.append(row);
            continue;
        }
        auto asking = reminderChannelHidden(db, playlistId, row.channelId, hiddenChannels, hiddenCategories);
        const bool hidden = co_await std::move(asking);
        // Left out of both lists, the row stays in the database. A later pass can still announce
        // it if the channel has been unhidden by then and the late limit has not passed.
        if (hidden)
            continue;
        triage.consume.append(row);
        triage.fire.append(row);
    }
    co_return triage;
}

// The base is initialised first and has already taken the channel, so hasChannel() is asked here;
// the moved-from parameter would say nothing reliable.
ReminderPopupState::ReminderPopupState(QString title, std::optional<LiveChannel> channel, bool canRecord, QObject *parent)
    : ShellPopupState(std::move(title), std::move(channel), parent)
    , m_offersRecord(canRecord && hasChannel())
{
}

// A choice that is not on offer falls through to dismiss. That is why showPopup() may dereference
// channel() after a watch or record chosen here without testing it.
void ReminderPopupState::choose(const QString &choice)
{
    if (choice == QLatin1String("watch") && hasChannel())
        finish(Choice::watch);
    else if (choice == QLatin1String("record") && m_offersRecord)
        finish(Choice::record);
    else
        finish(Choice::dismiss);
}

void ReminderPopupState::finish(Choice choice)
{
    // showPopup() calls finish() once more after the pop-up has closed, so keeping the user's
    // choice depends on closeWith() not running the callback for a state that is already closed.
    closeWith([&] { m_choice = choice; });
}

// The container and the clock are kept by reference and must outlive this object. The context is a
// function, asked anew each time something is shown.
DueReminders::DueReminders(ProviderContainer &container, Clock &clock, std::function<QObject *()> context)
    : m_container(container)
    , m_clock(clock)
    , m_context(std::move(context))
{
}

DueReminders::~DueReminders() = default;

void DueReminders::check()
{
    // A call that arrives during a pass is dropped, not queued; rows that come due meanwhile wait
    // for the next call.
    if (m_popupOpen || m_passRuns)
        return;
    detail::detachTask(runPass(), "due reminders");
}

QCoro::Task<void> DueReminders::runPass()
{
    const LifeCheck alive = m_life.check();
    // A QCoro task runs at once up to its first wait, so the flag is up before check() returns and
    // a second call in the same turn is turned away.
    m_passRuns = true;
    // A failure ends this pass and is only logged. Catching it here lets the flag below be
    // cleared; left set, it would make check() refuse later passes.
    try {
        auto passing = pass();
        co_await std::move(passing);
    } catch (const std::exception &error) {
        qCDebug(lcDueReminders) << "reminder pass ended:" << error.what();
    } catch (...) {
        qCDebug(lcDueReminders) << "reminder pass ended";
    }
    if (alive)
        m_passRuns = false;
}

QCoro::Task<void> DueReminders::pass()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer &c = m_container;
    const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
    auto settingsReading = db->getSettings();
    const AppSetting settings = co_await std::move(settingsReading);
    if (!alive)
        co_return;
    // Without a current profile, the reminders of the profile "default" are read.
    const QString profileId = settings.currentProfileId.value_or(QStringLiteral("default"));
    // Whole seconds, the unit triage compares with startTime: 1999 ms counts as 1.
    const qint64 nowSeconds = m_clock.nowMs() / 1000;
    auto dueReading = db->dueReminders(profileId, nowSeconds);
    const QList<Reminder> due = co_await std::move(dueReading);
    // The usual quiet pass ends here, before it loads playlists or hidden sets.
    if (!alive || due.isEmpty())
        co_return;

    // Waiting for the playlists gives the active one time to resolve. It is read afresh below, not
    // taken from this first look.
    if (c.read(activePlaylistProvider).isLoading()) {
        auto loading = c.read(playlistsProvider.future());
        co_await std::move(loading);
        if (!alive)
            co_return;
    }
    const QString playlistId = activePlaylistIdOf(c.read(activePlaylistProvider));
    // Nothing has been deleted yet, so without an active playlist the rows simply wait for another
    // pass.
    if (playlistId.isEmpty())
        co_return;
    QList<Reminder> inScope;
    // Rows outside the active playlist's scope are not triaged at all: even a very late one stays
    // in the database until a pass finds it in scope.
    for (const Reminder &row : due)
        if (reminderInPlaylistScope(row.id, playlistId))
            inScope.append(row);
    if (inScope.isEmpty())
        co_return;

    // Both readings are started before either is awaited, so they load side by side.
    auto channelsReading = hiddenByPlaylistOrNone(c.read(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
    auto categoriesReading = hiddenByPlaylistOrNone(c.read(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
    const HiddenByPlaylist hiddenChannels = co_await std::move(channelsReading);
    const HiddenByPlaylist hiddenCategories = co_await std::move(categoriesReading);
    if (!alive)
        co_return;

    auto triaging = triageDueReminders(db, inScope, hiddenCategories, hiddenChannels, nowSeconds, playlistId);
    const ReminderTriage triage = co_await std::move(triaging);
    // No LifeCheck is needed inside this loop: it uses only locals, and the shared pointer keeps
    // the database alive. The deletions go on even if the shell goes midway.
    for (const Reminder &row : triage.consume) {
        auto removing = db->removeReminder(row.id);
        co_await std::move(removing);
    }
    if (!alive)
        co_return;
    if (!triage.consume.isEmpty())
        c.invalidate(upcomingRemindersProvider);

    // These rows are already deleted, so one that is skipped or cut off from here on is not
    // announced again. Each pop-up is awaited before the next row is resolved.
    for (const Reminder &row : triage.fire) {
        auto resolving = resolveChannel(playlistId, row.channelId);
        const std::optional<LiveChannel> channel = co_await std::move(resolving);
        if (!alive)
            co_return;
        // A row whose channel was not found still gets its pop-up, with the title alone; the adult
        // gate has nothing to judge then.
        if (channel) {
            auto gating = passesAdultGate(*channel);
            const bool shown = co_await std::move(gating);
            if (!alive)
                co_return;
            if (!shown)
                continue;
        }
        auto showing = showPopup(row.title, channel);
        co_await std::move(showing);
        if (!alive)
            co_return;
    }
}

// Tries the channel's stored search summary first and searches the whole channel list after that.
// A failure on either way is logged and counts as not found.
QCoro::Task<std::optional<LiveChannel>> DueReminders::resolveChannel(QString playlistId, QString channelId)
{
    ProviderContainer &c = m_container;
    const LifeCheck alive = m_life.check();
    try {
        const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
        auto reading = db->searchIndexSummary(playlistId, kDueReminderLiveKind, channelId);
        const std::optional<QString> summary = co_await std::move(reading);
        // A missing or empty summary, unreadable JSON, a non-object or a bare {} all fall through
        // to the list, so no blank channel is built from them.
        if (summary && !summary->isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(summary->toUtf8());
            if (doc.isObject() && !doc.object().isEmpty())
                co_return std::optional<LiveChannel>(LiveChannel::fromJson(doc.object()));
        }
    } catch (const std::exception &error) {
        qCDebug(lcDueReminders) << "search summary of a reminder's channel failed:" << error.what();
    }
    if (!alive)
        co_return std::nullopt;
    try {
        auto listing = c.read(liveChannelsProvider(QString()).future());
        const QList<LiveChannel> channels = co_await std::move(listing);
        for (const LiveChannel &channel : channels)
            if (channel.streamId() == channelId)
                co_return std::optional<LiveChannel>(channel);
    } catch (const std::exception &error) {
        qCDebug(lcDueReminders) << "channel list for a reminder failed:" << error.what();
    }
    co_return std::nullopt;
}

// Passes the channel as a list of one through the list filter; it may be announced if it survives.
QCoro::Task<bool> DueReminders::passesAdultGate(LiveChannel channel)
{
    ProviderContainer &c = m_container;
    if (c.read(adultVisibilityProvider) == AdultVisibility::visible)
        co_return true;
    const bool strict = c.read(adultStrictProvider);
    QSet<QString> adultIds;
    // If the category ids cannot be read, the set stays empty and the filter goes by the channel
    // and the strict setting.
    try {
        auto reading = c.read(adultCategoryIdsProvider.future());
        adultIds = co_await std::move(reading);
    } catch (const std::exception &error) {
        qCDebug(lcDueReminders) << "adult categories for a reminder failed:" << error.what();
    }
    co_return !filterAdultChannels({channel}, AdultVisibility::hidden, adultIds, strict).isEmpty();
}

QCoro::Task<void> DueReminders::showPopup(QString title, std::optional<LiveChannel> channel)
{
    const LifeCheck alive = m_life.check();
    const bool canRecord = m_container.read(canRecordProvider);
    // The state lives in this coroutine's frame for as long as the asker waits. The timer's
    // callback refers to it, so the timer is cancelled as soon as the wait is over.
    ReminderPopupState popup(std::move(title), std::move(channel), canRecord);
    m_popupOpen = true;
    ClockTimer closer(m_clock);
    closer.start(popupShownFor, [&popup] { popup.finish(ReminderPopupState::Choice::dismiss); });
    const ReminderPopupAsker ask = m_container.read(reminderPopupAskerProvider);
    auto asking = ask(m_context(), &popup);
    co_await std::move(asking);
    closer.cancel();
    // Covers an asker that returned without any choice being made.
    popup.finish(ReminderPopupState::Choice::dismiss);
    if (!alive)
        co_return;
    m_popupOpen = false;
    // The actions run on their own: the next reminder does not wait for a player to close.
    switch (popup.choice()) {
    case ReminderPopupState::Choice::watch:
        // The channel is passed by value, so the detached task keeps its own copy once the pop-up
        // state is gone.
        detail::detachTask(watch(*popup.channel()), "reminder watch");
        break;
    case ReminderPopupState::Choice::record:
        detail::detachTask(record(*popup.channel()), "reminder record");
        break;
    case ReminderPopupState::Choice::dismiss:
        break;
    }
}

QCoro::Task<void> DueReminders::watch(LiveChannel channel)
{
    auto opening = openLiveInPlace(m_container, m_clock, m_context, m_life.check(), std::move(channel));
    co_await std::move(opening);
}

// Confirms, stops the preview, starts recording and then opens a player on the relay if there is
// one. Without a relay address the user gets only a notice.
QCoro::Task<void> DueReminders::record(LiveChannel channel)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer &c = m_container;
    const ReminderRecordConfirmer confirm = c.read(reminderRecordConfirmerProvider);
    auto asking = confirm(m_context(), reminderRecordTitle(channel.name()), reminderRecordBody(c));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !alive)
        co_return;

    // The order matters: the preview is told to stop, 600 ms pass, and only then does recording
    // ask for the line. Started at once, it could find the preview still holding it.
    pulse(c, stopLivePreviewPulseProvider);
    auto waiting = m_clock.sleep(recordAfterPreviewStop);
    co_await std::move(waiting);
    if (!alive)
        co_return;
    auto starting = startRecordNow(c, channel);
    const bool started = co_await std::move(starting);
    if (!alive)
        co_return;
    // The preview was stopped above for this recording, so a failed start brings it back.
    if (!started) {
        pulse(c, restoreLivePreviewPulseProvider);
        notice(QStringLiteral("recording_failed"));
        co_return;
    }
    const QList<ActiveRecording> running = c.read(activeRecordingsProvider);
    // The last running entry is taken to be the recording just started.
    const std::optional<QString> relayUrl = running.isEmpty() ? std::nullopt : running.last().relayUrl;
    if (!relayUrl || relayUrl->isEmpty()) {
        notice(QStringLiteral("recording_started"));
        co_return;
    }
    // The recording is watched while it is written, through the relay; the live address goes
    // along for when the player leaves the relay.
    auto building = buildLivePlayable(c, channel, {}, std::nullopt, m_clock);
    const std::optional<Playable> live = co_await std::move(building);
    if (!alive)
        co_return;
    Playable relayed;
    relayed.url = *relayUrl;
    relayed.title = channel.name();
    relayed.kind = PlayKind::live;
    relayed.contentId = channel.streamId();
    relayed.categoryId = channel.categoryId();
    OpenPlayerOptions options;
    // Without a live address the player still opens, on the relay alone.
    if (live)
        options.recordingLiveUrl = live->url;
    const LivePlayerOpener open = c.read(livePlayerOpenerProvider);
    auto opening = open(m_context(), c, std::move(relayed), std::move(options));
    co_await std::move(opening);
}

void DueReminders::notice(const QString &key)
{
    const PlayerSnack show = m_container.read(playerSnackProvider);
    // The provider may hold an empty function, in which case no notice is shown.
    if (show)
        show(m_context(), uiText(key), kReminderNoticeFor);
}

} // namespace zv
