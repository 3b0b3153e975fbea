#pragma once

#include "data/models/episode.h"
#include "data/models/series.h"
#include "data/models/subtitle_source.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

// The order is part of the contract: stored kinds and content-type words follow the index.
enum class PlayKind { live, vod, episode };

// "live", "vod" or "episode".
QString playKindName(PlayKind kind);
// "PlayKind." followed by the name.
QString toString(PlayKind kind);
// The content-type word of history and favourites rows: "channel", "movie" or "episode".
QString contentTypeOf(PlayKind kind);

// The window of a past programme played from the panel's archive. The login is the playlist's
// at run time and lives only as long as the item; nothing here is stored or printed.
struct CatchupSlice
{
    QString server;
    QString username;
    QString password;
    QString streamId;
    QString start;   // as the guide gives it, in UTC: "2024-05-01 23:50:00"
    int minutes = 0; // length of the whole programme
    std::chrono::microseconds offset{0}; // from the programme start to this slice's start

    std::chrono::microseconds total() const;
    // Minutes left after the offset, at least 1.
    int remainingMinutes() const;
    // The start moved on by the offset, as the archive wants it ("2024-05-02:00-05"); none when
    // `start` is 18 characters or shorter or cannot be read as a time.
    std::optional<QString> startParam() const;
    // Where in the programme the stream of this slice begins: the start parameter names whole
    // minutes, so the archive starts up to a minute before `offset`. None without a start
    // parameter.
    std::optional<std::chrono::microseconds> streamStart() const;
    // A copy at another offset: not before the start, and not past one minute before the end
    // when the programme is longer than a minute.
    CatchupSlice at(std::chrono::microseconds newOffset) const;
    // The timeshift address of this slice; none without a start parameter.
    std::optional<QString> timeshiftUrl() const;
};

struct PlayableChanges
{
    std::optional<QString> url{};
    std::optional<std::chrono::microseconds> startAt{};
    std::optional<CatchupSlice> catchup{};
};

// What the full-screen player plays. Only url, title and kind are always given. Two items are
// never compared by their fields: each build is its own item.
struct Playable
{
    QString url;
    QString title;
    PlayKind kind = PlayKind::live;
    // The line under the title: programme on air, year, episode line or channel name.
    std::optional<QString> subtitle;
    std::optional<QString> episodeLabel;
    std::optional<QString> contentId;
    std::optional<QString> playlistId;
    std::optional<QString> seriesId;
    std::chrono::microseconds startAt{0};
    std::optional<qint64> durationSeconds;
    bool isAdult = false;
    bool highRes = false;
    std::optional<QString> imageUrl;
    std::optional<QString> containerExt;
    std::optional<QString> categoryId;
    std::optional<CatchupSlice> catchup;
    QList<SubtitleSource> subtitles;
    QMap<QString, QString> headers;
    bool uaFallback = false;

    // "http://" or "https://" (case-sensitive); anything else is a local file.
    bool isNetwork() const;
    // A network address on 127.0.0.1, localhost or ::1 (the recorder's relay).
    bool isLocalRelay() const;
    // Only items with a content id and a playlist that are not live write resume positions.
    bool tracksHistory() const;
    // A copy with the given fields replaced; absent ones stay as they are.
    Playable copyWith(const PlayableChanges &changes) const;
    // "Playable(<kind name>, <title>)"
    QString toString() const;

    // The title as the player shows it: provider tags spelled out for network films and
    // episodes; a channel's and a local item's title as it stands.
    QString shownTitle() const;
    // The second line as the player shows it; an episode's title part is cleaned like a title.
    std::optional<QString> shownSubtitle() const;
};

// 127.0.0.1, localhost or ::1 (a URL's host, IPv6 without brackets).
bool isLoopbackHost(const QString &host);

// An item built from a provider's catalogue, made fit for the player: none when its address
// is not an allowed stream address (a builder then has nothing to play and the caller shows
// "unable_to_play"), else the item with every request header that cannot be sent safely dropped.
std::optional<Playable> guardedProviderPlayable(Playable playable);

// "S<season> E<number>"; none for an episode without a number.
std::optional<QString> seasonEpisodeLabel(const Episode &episode);

// The episodes that follow the one being played, in the series screen's order.
struct EpisodeQueue
{
    Series series;
    QList<Episode> episodeList;
    int index = 0;

    std::optional<Episode> nextEpisode() const;
    std::optional<QString> nextImage() const;
    // "S1 E2 · Name", the label or the name alone, "Next episode" with neither; empty when
    // there is no next episode.
    QString nextLabel() const;
    EpisodeQueue advance() const;
};

// The channels the viewer zaps through; never empty.
struct LiveZapContext
{
    QList<Playable> entries;
    int index = 0;
    std::optional<QString> sourceLabel; // the list they came from, such as a category
    // Which list that was, as the guide's sources name them: "" for all channels,
    // "__favourites__", "__recent__" or a category id (other Live tab rail ids match none);
    // none when the list does not say, and the label alone decides.
    std::optional<QString> sourceKey;

    // The same entries at another index, clamped to the list.
    LiveZapContext at(int newIndex) const;
};

// Paces watch-history writes: one every `step` seconds of forward progress; a jump back is
// always written.
struct HistoryThrottle
{
    int step = 10;
    qint64 lastSaved = -1;

    enum class Force { no, yes };
    bool shouldSave(qint64 seconds, Force force = Force::no);
    void reset() { lastSaved = -1; }
};

} // namespace zv

// A Playable travels in a QVariant from the guides and lists to the player page.
Q_DECLARE_METATYPE(zv::Playable)
