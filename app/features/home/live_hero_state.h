#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "state/live/live_schedules.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zv {

class ProviderContainer;
struct HiddenByPlaylist;

// The small state of the home hero's live slides, kept for the whole process, and the rules
// that pick their channels. The preview slot itself (heroPreviewSlotProvider) is in
// home_routes.h because the shell clears it; the mute flag (homeHeroMutedProvider) is on the
// state floor because the preview player reads it. UI thread only.

// The slots, filled in this order; each name is also its slide's identity key.
inline const QStringList liveHeroSlots{QStringLiteral("live-1"), QStringLiteral("live-2"), QStringLiteral("live-3")};

// True while Watch hands the previewed channel to the full-screen player: the preview leaves
// the screen so that it releases the stream.
extern const SettableProvider<bool> liveHeroSuspendedProvider;

// How far Next has moved a slot's choice on; only grows, applied modulo the candidates.
extern const Family<QString, SettableProvider<int>> liveHeroPickProvider;

// The channel record the hero guide is asked for.
struct HeroEpgKey
{
    std::optional<QString> epgId;
    QString name;
    std::optional<QString> playlistId;
    QString streamId;

    static HeroEpgKey of(const LiveChannel &channel);
    bool operator==(const HeroEpgKey &) const = default;
};
size_t qHash(const HeroEpgKey &key, size_t seed = 0) noexcept;

// Now and next of a hero channel: the full guide (at most 900 s old), else the short one;
// when that has nothing on now or only a filler title, the maker's pooled guide is asked to
// fill this one channel and the guide is read again. Never fails: no repository or a failed
// read gives an empty guide. Gone when no slide watches it.
extern const Family<HeroEpgKey, AsyncProvider<ChannelEpg>> heroEpgProvider;

// What the slide that owns the preview hands its background view: the channel, and what a tap
// on the playing picture does (the slide's Watch). `key` names the slot and channel, so a
// background made for another slot or channel sees it is not meant.
struct LiveHeroPreview
{
    QString key;
    LiveChannel channel;
    std::function<void()> watch;
};
extern const SettableProvider<std::optional<LiveHeroPreview>> liveHeroPreviewProvider;

// "liveHero:" slot ":" playlist id (empty when absent) ":" stream id.
QString liveHeroPreviewKey(const QString &slot, const LiveChannel &channel);

// The keys under which two channels count as one: "<playlist id>|<stream id>",
// "<stream id>|<name trimmed, lower-cased>" and, for a non-empty name, "name#" and the name
// trimmed, lower-cased and with each run of white space made one blank.
QStringList liveBannerKeys(const LiveChannel &channel);
// Adds all of the channel's keys; true only when none of them was claimed before.
bool claimLiveBanner(QSet<QString> &claimed, const LiveChannel &channel);

// Hidden as a channel or by its category, judged for the channel's own playlist, else the
// active one.
bool liveHiddenOnOwnLineOrActive(const LiveChannel &channel, const QString &activePlaylistId,
                                 const HiddenByPlaylist &hiddenCategories, const HiddenByPlaylist &hiddenChannels);

// Next on a slot: moves its pick on by one when there is more than one candidate.
void nextLiveHeroChannel(ProviderContainer &container, const QString &slot, int candidates);

// "59m left" under an hour, else "2h 5m left"; whole minutes, rounded down.
QString liveHeroTimeLeft(qint64 secondsLeft);

// The guide lines of a slide: the now programme's times in local time with the time left,
// then "Up next: <title>" when the next title is real. `upNext` is the translated "Up next".
QStringList liveHeroGuideLines(const ChannelEpg &epg, qint64 nowMs, const std::optional<QString> &realNextTitle,
                               const QString &upNext);

} // namespace zv
