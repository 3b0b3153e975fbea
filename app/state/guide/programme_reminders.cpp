/*
 * Writes, looks up and lists programme reminders, which are tied to a playlist through their id
 * and to a profile through their row. Guides read the held slots from a set that follows the
 * reminders table, while the add, clear and toggle functions write to that table and then
 * invalidate the upcoming list. The upcoming and due lists share one scope of playlist, profile,
 * time and hidden sets, and both drop rows whose channel or category is hidden. Ids are built and
 * matched by the same few helpers, so a change to their form has to be made in all of them
 * together.
 */
#include "state/guide/programme_reminders.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/database/app_database.h"
#include "data/database/query_stream.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_clock.h"
#include "state/live/live_lists.h"
#include "state/state_spine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcReminders, "zv.guide.reminders")

// The search index's kind of a live channel.
constexpr int kReminderLiveKind = 0;

// Writers and both list builders resolve the profile here. The slot set repeats the same "default"
// fallback, and the two must agree or a reminder written without a current profile would show no
// bell.
QString profileOf(const AppSetting &settings)
{
    return settings.currentProfileId.value_or(QStringLiteral("default"));
}

QList<Reminder> rowsInScope(const QList<Reminder> &rows, const QString &playlistId)
{
    QList<Reminder> kept;
    for (const Reminder &row : rows)
        if (reminderInPlaylistScope(row.id, playlistId))
            kept.append(row);
    return kept;
}

} // namespace

// The id's order differs from the parameters' order: playlist "p1", stream "42" and start
// 1700000000000 give "remp:p1:42:1700000000000".
QString scopedReminderId(const QString &playlistId, qint64 startMs, const QString &streamId)
{
    return QStringLiteral("remp:") + playlistId + u':' + streamId + u':' + QString::number(startMs);
}

QString legacyReminderId(qint64 startMs, const QString &streamId)
{
    return QStringLiteral("rem:") + streamId + u':' + QString::number(startMs);
}

// Built from a row's fields and not from its id, so scoped and legacy rows for the same programme
// share one key, such as "42:1700000000".
QString reminderSlotKey(const QString &channelId, qint64 startSeconds)
{
    return channelId + u':' + QString::number(startSeconds);
}

// The closing colon keeps playlist "p1" from claiming the ids of "p10". A "remp:" id cannot pass
// the "rem:" test, as its fourth character is "p" and not a colon.
bool reminderInPlaylistScope(const QString &id, const QString &playlistId)
{
    return id.startsWith(QStringLiteral("rem:")) || id.startsWith(QStringLiteral("remp:") + playlistId + u':');
}

QSet<QString> reminderSlotKeys(const QList<Reminder> &rows, const QString &playlistId, const QString &profileId)
{
    QSet<QString> keys;
    for (const Reminder &row : rows)
        if (row.profileId == profileId && reminderInPlaylistScope(row.id, playlistId))
            keys.insert(reminderSlotKey(row.channelId, row.startTime));
    return keys;
}

const AsyncProvider<QSet<QString>> reminderSlotsProvider =
    StreamProvider<QSet<QString>>([](Ref &ref, StreamSink<QSet<QString>> sink) {
        const std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        const QString playlistId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
        const AsyncValue<std::optional<AppSetting>> settings = ref.watch(settingsProvider);
        if (!settings.hasValue())
            return; // stays loading: no guide shows a bell meanwhile
        const std::optional<AppSetting> &row = *settings.valueOrNull();
        const QString profileId = row && row->currentProfileId ? *row->currentProfileId : QStringLiteral("default");
        // Emitting an empty set gives the provider a value, so a guide without an active playlist
        // sees no reminders and not a loading state.
        if (playlistId.isEmpty()) {
            sink.add({});
            return;
        }
        auto subscription = std::make_shared<Subscription>(db->watchReminders().subscribe(
            [sink, playlistId, profileId](const QList<Reminder> &rows) { sink.add(reminderSlotKeys(rows, playlistId, profileId)); },
            [sink](std::exception_ptr error) { sink.addError(error); }));
        // The dispose callback shares ownership of the subscription, which keeps it alive after
        // this function returns and ends it when the ref is disposed, before a stale playlist or
        // profile can go on feeding the sink.
        ref.onDispose([subscription] { subscription->reset(); });
    }).named("reminderSlotsProvider");

bool hasProgrammeReminder(ProviderContainer &container, const QString &streamId, const EpgProgramme &programme)
{
    if (streamId.isEmpty())
        return false;
    const AsyncValue<QSet<QString>> held = container.read(reminderSlotsProvider);
    return held.valueOr({}).contains(reminderSlotKey(streamId, programme.start()));
}

QCoro::Task<QString> reminderProfileId(ProviderContainer &container)
{
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    auto reading = db->getSettings();
    const AppSetting settings = co_await std::move(reading);
    co_return profileOf(settings);
}

QCoro::Task<void> addProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme)
{
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    auto profiling = reminderProfileId(container);
    const QString profileId = co_await std::move(profiling);
    // Read after the wait for the profile, so the id names the playlist that is active at this
    // point, not the one at the time of the call.
    const QString playlistId = activePlaylistIdOf(container.read(activePlaylistProvider));
    // The id takes milliseconds and the row takes seconds: a start of 1700000000 is written as
    // 1700000000000 in the id and unchanged in startTime.
    const qint64 startMs = programme.start() * 1000;
    RemindersCompanion row;
    row.id = playlistId.isEmpty() ? legacyReminderId(startMs, streamId) : scopedReminderId(playlistId, startMs, streamId);
    row.profileId = profileId;
    row.channelId = streamId;
    row.startTime = programme.start();
    row.title = programme.title();
    auto adding = db->addReminder(row);
    co_await std::move(adding);
    // Told after the write has finished, so a rebuild of the upcoming list can find the new row.
    remindersWritten(container);
}

QCoro::Task<void> clearProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme)
{
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    const QString playlistId = activePlaylistIdOf(container.read(activePlaylistProvider));
    const qint64 startMs = programme.start() * 1000;
    if (!playlistId.isEmpty()) {
        auto removing = db->removeReminder(scopedReminderId(playlistId, startMs, streamId));
        co_await std::move(removing);
    }
    // The legacy id is removed even when a playlist is active, since a leftover legacy row would
    // keep the same slot held. As that form counts for every playlist, the reminder goes from the
    // others as well.
    auto removingLegacy = db->removeReminder(legacyReminderId(startMs, streamId));
    co_await std::move(removingLegacy);
    remindersWritten(container);
}

QCoro::Task<bool> toggleProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme)
{
    // The choice rests on the loaded slot set, not on the table. While the set is still loading
    // the slot counts as free, so the toggle adds.
    if (hasProgrammeReminder(container, streamId, programme)) {
        auto clearing = clearProgrammeReminder(container, streamId, programme);
        co_await std::move(clearing);
        co_return false;
    }
    auto adding = addProgrammeReminder(container, streamId, programme);
    co_await std::move(adding);
    co_return true;
}

QCoro::Task<bool> setProgrammeReminderOnce(ProviderContainer &container, QString streamId, EpgProgramme programme)
{
    if (streamId.isEmpty())
        co_return false;
    // The table, not the slot set: the set catches up only after the table's change notice.
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    const QString playlistId = activePlaylistIdOf(container.read(activePlaylistProvider));
    const qint64 startMs = programme.start() * 1000;
    bool held = false;
    if (!playlistId.isEmpty()) {
        auto asking = db->hasReminder(scopedReminderId(playlistId, startMs, streamId));
        held = co_await std::move(asking);
    }
    // The legacy id is looked up only when the scoped one was not found or no playlist is active;
    // either form is enough to refuse a second row.
    if (!held) {
        auto askingLegacy = db->hasReminder(legacyReminderId(startMs, streamId));
        held = co_await std::move(askingLegacy);
    }
    if (held)
        co_return false;
    auto adding = addProgrammeReminder(container, std::move(streamId), std::move(programme));
    co_await std::move(adding);
    co_return true;
}

void remindersWritten(ProviderContainer &container)
{
    // Only the upcoming list is invalidated here: the slot set hears of the change from the table
    // itself, and the due ids are left as they are.
    container.invalidate(upcomingRemindersProvider);
}

// The channel's own hidden mark is tested first because it needs no database read. The category is
// then taken from the first place that has one, and a channel whose category stays unknown counts
// as visible.
QCoro::Task<bool> reminderChannelHidden(std::shared_ptr<AppDatabase> db, QString playlistId, QString channelId,
                                        HiddenByPlaylist hiddenChannels, HiddenByPlaylist hiddenCategories,
                                        std::optional<LiveChannel> known)
{
    if (!channelId.isEmpty() && hiddenChannels.hides(playlistId, channelId))
        co_return true;
    std::optional<QString> categoryId;
    if (known)
        categoryId = known->categoryId();
    // A known channel without a category still gets the index lookup. With no hidden category in
    // the playlist the answer could not change, so the read is skipped.
    if (!categoryId && !hiddenCategories.forPlaylist(playlistId).isEmpty() && db) {
        try {
            auto reading = db->searchIndexSummary(playlistId, kReminderLiveKind, channelId);
            const std::optional<QString> summary = co_await std::move(reading);
            if (summary && !summary->isEmpty()) {
                const QJsonDocument doc = QJsonDocument::fromJson(summary->toUtf8());
                // A summary that is not a JSON object leaves the category unset, which ends as not
                // hidden.
                if (doc.isObject())
                    categoryId = LiveChannel::fromJson(doc.object()).categoryId();
            }
        } catch (const std::exception &error) {
            qCDebug(lcReminders) << "search summary of a reminder's channel failed:" << error.what();
        }
    }
    co_return categoryId && !categoryId->isEmpty() && hiddenCategories.hides(playlistId, *categoryId);
}

namespace {

struct ReminderScope
{
    std::shared_ptr<AppDatabase> db;
    QString playlistId;
    QString profileId;
    qint64 nowSeconds = 0;
    HiddenByPlaylist hiddenChannels;
    HiddenByPlaylist hiddenCategories;
};

// What both reminder holders watch, read in one place so they follow the same inputs.
QCoro::Task<ReminderScope> watchReminderScope(Ref ref)
{
    ReminderScope scope;
    scope.db = ref.watch(appDatabaseProvider);
    scope.playlistId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    Clock *clock = ref.watch(liveClockProvider);
    // Both hidden sets are requested before the settings are awaited and collected afterwards, so
    // their loading need not wait for the settings read.
    auto channelsPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
    auto categoriesPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
    auto reading = scope.db->getSettings();
    const AppSetting settings = co_await std::move(reading);
    scope.profileId = profileOf(settings);
    // One reading of the clock serves the whole build, so all rows are compared with the same
    // second; the division drops the fraction, making 1700000000999 ms into 1700000000.
    scope.nowSeconds = clock->nowMs() / 1000;
    scope.hiddenChannels = co_await std::move(channelsPending);
    scope.hiddenCategories = co_await std::move(categoriesPending);
    co_return scope;
}

QCoro::Task<QList<UpcomingReminder>> buildUpcomingReminders(Ref ref)
{
    auto scoping = watchReminderScope(ref);
    const ReminderScope scope = co_await std::move(scoping);
    if (scope.playlistId.isEmpty())
        co_return QList<UpcomingReminder>{};
    // The channel list is requested before the reminders are read, but it is awaited only when
    // some row is in scope; a profile without reminders does not wait for it.
    auto channelsPending = ref.watch(liveChannelsProvider(QString()).future());
    auto reading = scope.db->upcomingReminders(scope.profileId, scope.nowSeconds);
    const QList<Reminder> all = co_await std::move(reading);
    const QList<Reminder> rows = rowsInScope(all, scope.playlistId);
    if (rows.isEmpty())
        co_return QList<UpcomingReminder>{};
    QHash<QString, LiveChannel> byStreamId;
    try {
        const QList<LiveChannel> channels = co_await std::move(channelsPending);
        byStreamId = indexLiveByStreamId(channels);
    } catch (const HolderDisposedError &) {
        // A disposed holder has to end the build, so this error goes on to the caller. Other
        // failures of the channel list cost the entries their channel but not the reminders
        // themselves.
        throw;
    } catch (...) {
        // Entries then come without their channel.
    }
    QList<UpcomingReminder> entries;
    for (const Reminder &row : rows) {
        std::optional<LiveChannel> channel;
        // A row whose channel is missing from the list keeps an empty channel. The hidden check
        // then has no known category and turns to the search index.
        if (auto found = byStreamId.constFind(row.channelId); found != byStreamId.cend())
            channel = *found;
        auto asking = reminderChannelHidden(scope.db, scope.playlistId, row.channelId, scope.hiddenChannels,
                                            scope.hiddenCategories, channel);
        const bool hidden = co_await std::move(asking);
        // The check above received a copy of the channel, so the original can still be moved into
        // the entry here.
        if (!hidden)
            entries.append(UpcomingReminder{std::move(channel), row});
    }
    co_return entries;
}

// Follows the same steps as the upcoming list but does not load the channels, as the result holds
// ids alone. Each hidden check therefore gets its category from the search index.
QCoro::Task<QStringList> buildDueReminderIds(Ref ref)
{
    auto scoping = watchReminderScope(ref);
    const ReminderScope scope = co_await std::move(scoping);
    if (scope.playlistId.isEmpty())
        co_return QStringList{};
    auto reading = scope.db->dueReminders(scope.profileId, scope.nowSeconds);
    const QList<Reminder> all = co_await std::move(reading);
    const QList<Reminder> rows = rowsInScope(all, scope.playlistId);
    QStringList ids;
    // Rows are checked one at a time, so the ids keep the order in which the database returned
    // them.
    for (const Reminder &row : rows) {
        auto asking = reminderChannelHidden(scope.db, scope.playlistId, row.channelId, scope.hiddenChannels,
                                            scope.hiddenCategories);
        const bool hidden = co_await std::move(asking);
        if (!hidden)
            ids.append(row.id);
    }
    co_return ids;
}

} // namespace

const AsyncProvider<QList<UpcomingReminder>> upcomingRemindersProvider =
    AsyncProvider<QList<UpcomingReminder>>([](Ref ref) { return buildUpcomingReminders(std::move(ref)); })
        .named("upcomingRemindersProvider");

const AsyncProvider<QStringList> dueReminderIdsProvider =
    AsyncProvider<QStringList>([](Ref ref) { return buildDueReminderIds(std::move(ref)); }).named("dueReminderIdsProvider");

} // namespace zv
