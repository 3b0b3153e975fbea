#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// What a channel broadcasts, for every screen that shows it: the repository's guide of one
// channel cleaned (recent past only, sorted, exact duplicates collapsed), topped up once per
// run from the maker's pooled guide when it is short, the archived programmes for catch-up,
// and the programme on now with the next one.

// The programme on air and the following one of one channel.
struct ChannelEpg
{
    std::optional<EpgProgramme> now;
    std::optional<EpgProgramme> next;

    // Walks the list in its order: the last programme that covers `nowMs` is on now, the first
    // that starts later is next; ended ones are ignored.
    static ChannelEpg fromProgrammes(const QList<EpgProgramme> &programmes, qint64 nowMs);

    // How far the programme on now has run, 0.0 to 1.0, in whole seconds; none without one or
    // for a programme of no length.
    std::optional<double> progress(qint64 nowMs) const;
    // Whole seconds until the programme on now ends, at least 0; none without one.
    std::optional<qint64> secondsLeft(qint64 nowMs) const;
};

// Over a list sorted by start: one programme per start and trimmed, lower-cased title; an
// archived repeat takes the place of an unarchived first.
QList<EpgProgramme> collapseExactDuplicateProgrammes(const QList<EpgProgramme> &sorted);

// The lists a stream id is looked up in: the recently watched channels (newest first) and the
// All list of the active playlist, none while it is not known. Read once, never watched.
struct ScheduleChannelLists
{
    QList<LiveChannel> recents;
    std::optional<QList<LiveChannel>> all;
    bool operator==(const ScheduleChannelLists &) const = default;
};
extern const Provider<ScheduleChannelLists> scheduleChannelListsProvider;

// The playlist that owns a stream id: the first channel of the recents, then of All, with that
// stream id and a non-blank playlist id (trimmed). None when neither has one.
std::optional<QString> playlistOfScheduledChannel(const ScheduleChannelLists &lists, const QString &streamId);

// The stream ids whose schedule was topped up in this run (at most once each, whatever came of
// it). Kept for the life of the container.
extern const Provider<std::shared_ptr<QSet<QString>>> scheduleTopUpAskedProvider;

// The schedule of a stream id, by start; empty on any failure. Disposed with its last watcher.
extern const Family<QString, AsyncProvider<QList<EpgProgramme>>> channelFullScheduleProvider;
// The archived programmes of a stream id that have ended and can be replayed, newest first;
// always from the active playlist's repository, reloaded on every catalogue refresh tick.
// Disposed with its last watcher.
extern const Family<QString, StreamProvider<QList<EpgProgramme>>> catchupScheduleProvider;

} // namespace zv
