/*
 * Works out what the player shows and requests for an item: content-type words, cleaned titles,
 * the archive address of a past programme, the next episode or channel. Functions here return a
 * value or a changed copy; only HistoryThrottle::shouldSave changes its own object. For catch-up,
 * at() bounds a new offset, timeshiftUrl() builds the address from startParam() and
 * remainingMinutes(), and streamStart() tells where that stream begins in the programme.
 */
#include "player/playable.h"

#include "core/text/stream_request_guard.h"
#include "core/text/stream_url_builder.h"
#include "core/text/title_match.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

using namespace std::chrono;

namespace zv {

namespace {

// Between an episode's label and its title, on the player's lines.
const QString kEpisodeLineSeparator = QStringLiteral(" · ");

} // namespace

QString playKindName(PlayKind kind)
{
    switch (kind) {
    case PlayKind::live:
        return QStringLiteral("live");
    case PlayKind::vod:
        return QStringLiteral("vod");
    case PlayKind::episode:
        return QStringLiteral("episode");
    }
    return QStringLiteral("live");
}

QString toString(PlayKind kind)
{
    return QStringLiteral("PlayKind.") + playKindName(kind);
}

QString contentTypeOf(PlayKind kind)
{
    // The enum's index decides, so reordering PlayKind changes these words. An index past the last
    // kind also counts as an episode, while playKindName falls back to "live".
    const int index = static_cast<int>(kind);
    if (index >= 2)
        return QStringLiteral("episode");
    if (index == 1)
        return QStringLiteral("movie");
    return QStringLiteral("channel");
}

// --- CatchupSlice -----------------------------------------------------------------------------

microseconds CatchupSlice::total() const
{
    return std::chrono::minutes(minutes);
}

int CatchupSlice::remainingMinutes() const
{
    // The cast drops a started minute, so it still counts as left: 60 minutes at offset 10:30
    // gives 50. An offset at or past the end gives 1.
    const auto whole = duration_cast<std::chrono::minutes>(offset).count();
    return int(std::max<qint64>(1, minutes - whole));
}

namespace {

// The slice's start time in UTC; invalid when `start` is too short or cannot be read.
QDateTime sliceStartTime(const QString &start)
{
    // "2024-05-01 23:50:00" has 19 characters, so a time without seconds is refused here.
    if (start.size() <= 18)
        return {};
    QString iso = start;
    const qsizetype space = iso.indexOf(u' ');
    if (space >= 0)
        iso[space] = u'T';
    // The Z makes Qt read the time as UTC; without it the text would be taken as local time.
    iso += u'Z';
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toUTC() : QDateTime();
}

} // namespace

std::optional<QString> CatchupSlice::startParam() const
{
    const QDateTime parsed = sliceStartTime(start);
    if (!parsed.isValid())
        return std::nullopt;
    const QDateTime at = parsed.addMSecs(duration_cast<milliseconds>(offset).count());
    const QDate d = at.date();
    const QTime t = at.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QString::number(d.year()) + u'-' + two(d.month()) + u'-' + two(d.day()) + u':' + two(t.hour()) + u'-'
        + two(t.minute());
}

std::optional<microseconds> CatchupSlice::streamStart() const
{
    const QDateTime parsed = sliceStartTime(start);
    if (!parsed.isValid())
        return std::nullopt;
    // The seconds (and below) of the wanted moment are what the start parameter drops.
    constexpr qint64 minuteUs = 60'000'000;
    // Start 23:50:00 with offset 90 s means 23:51:30; the 30 s are dropped, so the result is 60 s.
    // A start that has seconds of its own can make it negative: 23:50:20 at offset 0 gives -20 s.
    const qint64 wantedUs = parsed.toMSecsSinceEpoch() * 1000 + offset.count();
    return offset - microseconds(((wantedUs % minuteUs) + minuteUs) % minuteUs);
}

CatchupSlice CatchupSlice::at(microseconds newOffset) const
{
    CatchupSlice copy = *this;
    // For 60 minutes an offset of 70 becomes 59. With a length of one minute or less only the
    // lower bound applies.
    const microseconds lastStart = total() - std::chrono::minutes(1);
    if (newOffset < microseconds::zero())
        newOffset = microseconds::zero();
    else if (lastStart > microseconds::zero() && newOffset > lastStart)
        newOffset = lastStart;
    copy.offset = newOffset;
    return copy;
}

std::optional<QString> CatchupSlice::timeshiftUrl() const
{
    const std::optional<QString> param = startParam();
    if (!param)
        return std::nullopt;
    return StreamUrlBuilder::timeshift({server, username, password}, remainingMinutes(), *param, streamId);
}

// --- Playable ---------------------------------------------------------------------------------

bool Playable::isNetwork() const
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

bool Playable::isLocalRelay() const
{
    return isNetwork() && isLoopbackHost(QUrl(url).host());
}

bool Playable::tracksHistory() const
{
    return kind != PlayKind::live && contentId.has_value() && playlistId.has_value();
}

Playable Playable::copyWith(const PlayableChanges &changes) const
{
    Playable copy = *this;
    // An absent field means keep, so this cannot clear a catch-up slice. Changing catchup alone
    // leaves url as it was.
    if (changes.url)
        copy.url = *changes.url;
    if (changes.startAt)
        copy.startAt = *changes.startAt;
    if (changes.catchup)
        copy.catchup = *changes.catchup;
    return copy;
}

QString Playable::toString() const
{
    return QStringLiteral("Playable(") + playKindName(kind) + QStringLiteral(", ") + title + u')';
}

QString Playable::shownTitle() const
{
    if (kind == PlayKind::live || !isNetwork())
        return title;
    return displayTitle(title);
}

std::optional<QString> Playable::shownSubtitle() const
{
    if (!subtitle || kind != PlayKind::episode)
        return subtitle;
    // An episode's line is its label, the separator and the episode title; only the title part
    // can carry a provider tag.
    const qsizetype at = subtitle->indexOf(kEpisodeLineSeparator);
    if (at < 0)
        return displayTitle(*subtitle);
    const qsizetype titleStart = at + kEpisodeLineSeparator.size();
    // In "S1 E2 · Name" the separator is found at 5 and the title starts at 8. Only the first
    // separator splits, so a title may contain another.
    return subtitle->first(titleStart) + displayTitle(subtitle->sliced(titleStart));
}

std::optional<Playable> guardedProviderPlayable(Playable playable)
{
    if (!StreamRequestGuard::isAllowedUrl(playable.url))
        return std::nullopt;
    playable.headers = StreamRequestGuard::validHeaders(playable.headers);
    return playable;
}

// --- EpisodeQueue, LiveZapContext, HistoryThrottle --------------------------------------------

std::optional<Episode> EpisodeQueue::nextEpisode() const
{
    // advance() has no bound of its own, so an index on or past the last episode has to end here
    // with none.
    if (index < 0 || index + 1 >= episodeList.size())
        return std::nullopt;
    return episodeList.at(index + 1);
}

std::optional<QString> EpisodeQueue::nextImage() const
{
    const std::optional<Episode> next = nextEpisode();
    if (!next)
        return std::nullopt;
    return next->image();
}

std::optional<QString> seasonEpisodeLabel(const Episode &episode)
{
    if (!episode.episodeNum())
        return std::nullopt;
    return QStringLiteral("S%1 E%2").arg(episode.season()).arg(*episode.episodeNum());
}

QString EpisodeQueue::nextLabel() const
{
    const std::optional<Episode> next = nextEpisode();
    if (!next)
        return {};
    const QString label = seasonEpisodeLabel(*next).value_or(QString());
    const QString name = displayTitle(next->title()).trimmed();
    if (!label.isEmpty() && !name.isEmpty())
        return label + kEpisodeLineSeparator + name;
    if (!label.isEmpty())
        return label;
    if (!name.isEmpty())
        return name;
    // An episode does follow here, so the text must differ from the empty string that means the
    // queue has ended.
    return QStringLiteral("Next episode");
}

EpisodeQueue EpisodeQueue::advance() const
{
    EpisodeQueue next = *this;
    ++next.index;
    return next;
}

LiveZapContext LiveZapContext::at(int newIndex) const
{
    LiveZapContext copy = *this;
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs its bounds
    // in order.
    copy.index = std::clamp(newIndex, 0, std::max(0, int(entries.size()) - 1));
    return copy;
}

bool HistoryThrottle::shouldSave(qint64 seconds, Force force)
{
    if (seconds < 0)
        return false;
    // With 100 saved and a step of 10, 105 is skipped, while 110 and a jump back to 95 are
    // written. Force skips only a repeat of the same second.
    if (force == Force::yes) {
        if (seconds == lastSaved)
            return false;
    } else if (lastSaved >= 0 && seconds >= lastSaved && seconds < lastSaved + step) {
        return false;
    }
    // Noted before the caller has written anything, so ask only when a true answer leads to a
    // write.
    lastSaved = seconds;
    return true;
}

} // namespace zv
