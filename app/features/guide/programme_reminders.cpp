/*
 * Stores programme reminders in the database and tells the guide which programme slots hold one.
 * Writing goes through row ids, which carry the playlist, the stream and the start in
 * milliseconds; looking up goes through slot keys, which carry just the channel and the start in
 * seconds. reminderSlotsProvider turns the database's reminder stream into a set of slot keys for
 * the active playlist and profile, and hasProgrammeReminder and the toggle read that set instead
 * of querying the database.
 */
#include "features/guide/programme_reminders.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/database/app_database.h"
#include "data/database/query_stream.h"
#include "state/state_spine.h"

#include <memory>

namespace zv {

// The start is in milliseconds here but in seconds in reminderSlotKey: playlist p1, stream 42 and
// second 1700000000 give "remp:p1:42:1700000000000", while the slot key is "42:1700000000".
QString scopedReminderId(const QString &playlistId, qint64 startMs, const QString &streamId)
{
    return QStringLiteral("remp:") + playlistId + u':' + streamId + u':' + QString::number(startMs);
}

QString legacyReminderId(qint64 startMs, const QString &streamId)
{
    return QStringLiteral("rem:") + streamId + u':' + QString::number(startMs);
}

QString reminderSlotKey(const QString &channelId, qint64 startSeconds)
{
    return channelId + u':' + QString::number(startSeconds);
}

// A "rem:" id names no playlist, so it counts in every one. The colon after the playlist id
// matters: without it, playlist p1 would also claim the ids of p10. "remp:" ids do not pass the
// first test, as their fourth character differs.
bool reminderInPlaylistScope(const QString &id, const QString &playlistId)
{
    return id.startsWith(QStringLiteral("rem:")) || id.startsWith(QStringLiteral("remp:") + playlistId + u':');
}

// A slot held by both a "rem:" and a "remp:" row yields one key, since the key is built from the
// row's channel and start and not from its id.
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
        // The fallback has to equal the one in reminderProfileId, or reminders saved without a
        // current profile would be filtered out here.
        const QString profileId = row && row->currentProfileId ? *row->currentProfileId : QStringLiteral("default");
        if (playlistId.isEmpty()) {
            sink.add({});
            return;
        }
        // The callbacks capture by value because they run after this function has returned. The
        // dispose hook shares ownership of the subscription and resets it, so a rerun for another
        // playlist or profile does not leave the earlier stream feeding the sink.
        auto subscription = std::make_shared<Subscription>(db->watchReminders().subscribe(
            [sink, playlistId, profileId](const QList<Reminder> &rows) { sink.add(reminderSlotKeys(rows, playlistId, profileId)); },
            [sink](std::exception_ptr error) { sink.addError(error); }));
        ref.onDispose([subscription] { subscription->reset(); });
    }).named("reminderSlotsProvider");

// Reads the set as it stands, without waiting: until the provider has a value the answer is false.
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
    co_return settings.currentProfileId.value_or(QStringLiteral("default"));
}

// The stream id and programme are taken by value because the coroutine suspends and the caller's
// objects may be gone by then. The container is a reference and must outlive the task.
QCoro::Task<void> addProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme)
{
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    auto profiling = reminderProfileId(container);
    const QString profileId = co_await std::move(profiling);
    const QString playlistId = activePlaylistIdOf(container.read(activePlaylistProvider));
    const qint64 startMs = programme.start() * 1000;
    RemindersCompanion row;
    row.id = playlistId.isEmpty() ? legacyReminderId(startMs, streamId) : scopedReminderId(playlistId, startMs, streamId);
    row.profileId = profileId;
    row.channelId = streamId;
    row.startTime = programme.start();
    row.title = programme.title();
    auto adding = db->addReminder(row);
    co_await std::move(adding);
    remindersWritten(container);
}

// Deletes both id forms, because the slot key that showed the reminder does not tell which kind of
// row it came from. Without a playlist there is just the "rem:" form to delete.
QCoro::Task<void> clearProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme)
{
    const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    const QString playlistId = activePlaylistIdOf(container.read(activePlaylistProvider));
    const qint64 startMs = programme.start() * 1000;
    if (!playlistId.isEmpty()) {
        auto removing = db->removeReminder(scopedReminderId(playlistId, startMs, streamId));
        co_await std::move(removing);
    }
    auto removingLegacy = db->removeReminder(legacyReminderId(startMs, streamId));
    co_await std::move(removingLegacy);
    remindersWritten(container);
}

// The result is the new state: true when a reminder was added, false when it was cleared.
QCoro::Task<bool> toggleProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme)
{
    if (hasProgrammeReminder(container, streamId, programme)) {
        auto clearing = clearProgrammeReminder(container, streamId, programme);
        co_await std::move(clearing);
        co_return false;
    }
    auto adding = addProgrammeReminder(container, streamId, programme);
    co_await std::move(adding);
    co_return true;
}

void remindersWritten(ProviderContainer &container)
{
    Q_UNUSED(container)
}

} // namespace zv
