#pragma once

#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

class AppDatabase;
class ProviderContainer;
struct HiddenByPlaylist;

// What identifies a programme reminder and how every guide writes one. A reminder's id carries
// the start in epoch milliseconds; its row and its slot key carry it in epoch seconds.

// "remp:<playlistId>:<streamId>:<startMs>": the form written while a playlist is active.
QString scopedReminderId(const QString &playlistId, qint64 startMs, const QString &streamId);
// "rem:<streamId>:<startMs>": the older form, written without an active playlist; it counts
// for every playlist.
QString legacyReminderId(qint64 startMs, const QString &streamId);
// "<channelId>:<start in epoch seconds>": one programme slot of one channel, whatever the id form.
QString reminderSlotKey(const QString &channelId, qint64 startSeconds);
// The id belongs to the playlist: "remp:<playlistId>:" or any "rem:" id.
bool reminderInPlaylistScope(const QString &id, const QString &playlistId);
// The slot keys of the rows of `profileId` in the playlist's scope.
QSet<QString> reminderSlotKeys(const QList<Reminder> &rows, const QString &playlistId, const QString &profileId);

// The slot keys of the current profile's reminders in the active playlist's scope, following
// the table; empty without an active playlist.
extern const AsyncProvider<QSet<QString>> reminderSlotsProvider;

// Whether the programme's slot is held, by the current value of reminderSlotsProvider (false
// while it is not loaded).
bool hasProgrammeReminder(ProviderContainer &container, const QString &streamId, const EpgProgramme &programme);

// The profile id reminders are written under: the settings' current profile, else "default".
QCoro::Task<QString> reminderProfileId(ProviderContainer &container);

// Writes the programme's reminder: the scoped id while a playlist is active, else the legacy
// one; a row of the same id is replaced. Then the upcoming list is told.
QCoro::Task<void> addProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme);
// Removes both candidate ids of the programme's slot (a missing id is no error), then tells the
// upcoming list.
QCoro::Task<void> clearProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme);
// Clears a held slot, else adds; true when a reminder is set afterwards.
QCoro::Task<bool> toggleProgrammeReminder(ProviderContainer &container, QString streamId, EpgProgramme programme);
// Adds the programme's reminder unless its slot is already held under either id form; true when a
// row was written.
QCoro::Task<bool> setProgrammeReminderOnce(ProviderContainer &container, QString streamId, EpgProgramme programme);

// Every writer calls this after a change: the upcoming list does not follow the table itself.
void remindersWritten(ProviderContainer &container);

// Whether the channel, or its category, is hidden in the playlist. The category comes from
// `known` when given, else from the search index's summary of the channel, which is asked only
// when the playlist hides some category. Every failure on the way counts as not hidden.
QCoro::Task<bool> reminderChannelHidden(std::shared_ptr<AppDatabase> db, QString playlistId, QString channelId,
                                        HiddenByPlaylist hiddenChannels, HiddenByPlaylist hiddenCategories,
                                        std::optional<LiveChannel> known = std::nullopt);

// One upcoming reminder: its row and its channel in the active playlist's list, when found.
struct UpcomingReminder
{
    std::optional<LiveChannel> channel;
    Reminder reminder;
    bool operator==(const UpcomingReminder &) const = default;
};

// The current profile's reminders in the active playlist's scope that start after now, oldest
// first, without hidden channels. It does not follow the table or the clock: writers invalidate it.
extern const AsyncProvider<QList<UpcomingReminder>> upcomingRemindersProvider;
// The ids of the current profile's reminders in scope that start now or earlier, without hidden
// channels; recomputed only when what it watches changes.
extern const AsyncProvider<QStringList> dueReminderIdsProvider;

} // namespace zv
