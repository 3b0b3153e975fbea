/*
 * Checks the plain value types that tell the player what to play: the catch-up address builder,
 * the item with its history, network and title rules, the guard for provider items, the episode
 * and channel queues, and the throttle for saved positions. Nearly all of it runs as tables of
 * inputs and expected results, with neither a player nor a network; the text streamed after an
 * expectation helps to find the failing row. Small builders at the top supply a catch-up slice and
 * a film, so that a test states just what it varies. One test starts Node as the reference for
 * percent-encoding and skips itself where Node is absent. The throttle's table is one sequence, so
 * its rows can't be reordered.
 */
#include "player/playable.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;

namespace {

// An absolute path, so that the test can look for this one file and skip without it. A Node
// installed elsewhere isn't searched for.
const QString kNode = QStringLiteral("/usr/bin/node");

// Encodes a value with JavaScript's own encodeURIComponent, so that the expected address comes
// from an independent implementation. On failure it returns a marker text that no address
// contains, and the comparison then fails with a readable reason.
QString nodeEncode(const QString &value)
{
    QProcess node;
    // The value travels as an argument of its own and isn't pasted into the script, so quotes and
    // spaces need no escaping. The "--" ends Node's options, so a value that begins with a dash
    // isn't read as one.
    node.start(kNode, {QStringLiteral("-e"), QStringLiteral("process.stdout.write(encodeURIComponent(process.argv[1]))"),
                       QStringLiteral("--"), value});
    // waitForFinished is false both when Node couldn't start and when it ran longer than 15 s, so
    // the exit code is looked at only after a real end.
    if (!node.waitForFinished(15000) || node.exitCode() != 0)
        return QStringLiteral("<node failed>");
    return QString::fromUtf8(node.readAllStandardOutput());
}

// A slice on a fixed server, login and channel; the tests vary the start, the length in minutes
// and the offset into the programme. The base address ends in a slash, yet the expected addresses
// have a single one there.
CatchupSlice slice(const char *start, int minutes, std::chrono::microseconds offset = 0us)
{
    return CatchupSlice{QStringLiteral("http://panel.example:8080/"), QStringLiteral("user"), QStringLiteral("pass"),
                        QStringLiteral("1234"), QString::fromUtf8(start), minutes, offset};
}

// A film with the fields that the copy tests read back. Its start position isn't zero, so a copy
// that loses it is noticed.
Playable film()
{
    Playable p;
    p.url = QStringLiteral("http://panel/movie/u/p/7.mp4");
    p.title = QStringLiteral("Dune");
    p.kind = PlayKind::vod;
    p.contentId = QStringLiteral("7");
    p.playlistId = QStringLiteral("42");
    p.startAt = 754s;
    return p;
}

} // namespace

TEST(CatchupSliceUrl, AThirtyMinuteProgrammeBuildsTheTimeshiftPathWithEncodedCredentials)
{
    if (!QFileInfo(kNode).isExecutable())
        GTEST_SKIP() << "node is not installed";
    // Left raw, these characters would change the address: the slash would add a path segment, and
    // "#" would begin the fragment and cut off the rest.
    const QString user = QStringLiteral("me@home x");
    const QString password = QStringLiteral("p/ss#1 x");
    // The scheme is in capitals and the base ends in three slashes. The expected address has the
    // scheme in lower case, the host with its capitals kept, and one slash before "timeshift".
    const CatchupSlice s{QStringLiteral("HTTP://Panel.Example:8080///"), user, password, QStringLiteral("1234"),
                         QStringLiteral("2024-03-05 20:15:00"), 30, 0us};

    EXPECT_EQ(s.timeshiftUrl(), QStringLiteral("http://Panel.Example:8080/timeshift/") + nodeEncode(user) + u'/'
                                    + nodeEncode(password) + QStringLiteral("/30/2024-03-05:20-15/1234.ts"));
    EXPECT_EQ(s.total(), 30min);
}

TEST(CatchupSliceUrl, SeekingMovesTheStartAndShortensTheWindow)
{
    // The stream of a slice begins where its start parameter says: the seconds it drops lie
    // between that and the offset.
    const struct
    {
        CatchupSlice slice;
        // Start plus offset, cut down to the whole minute: 23:50:00 and 15 min 59 s give 00-05 on
        // the next day. It is nullopt when the start can't be read as a time.
        std::optional<QString> startParam;
        // The length less the whole minutes of the offset, but at least 1: 60 min at 90.5 s leaves
        // 59, and 10 min at 30 min leaves 1.
        int remaining;
        // Where the stream begins, counted from the programme's start. With a start at 23:50:30,
        // an offset of 45 s reaches 23:51:15, is cut to 23:51 and gives 30 s; an offset of 10 s is
        // cut to 23:50, which lies 30 s before the programme.
        std::optional<std::chrono::microseconds> streamStart;
    } cases[] = {
        {slice("2024-05-01 23:50:00", 60, 15min), QStringLiteral("2024-05-02:00-05"), 45, 15min},
        {slice("2024-05-01 23:50:00", 60, 15min + 59s), QStringLiteral("2024-05-02:00-05"), 45, 15min},
        {slice("2024-05-01 23:50:00", 60, 43s), QStringLiteral("2024-05-01:23-50"), 60, 0us},
        {slice("2024-05-01 23:50:00", 60, 90'500ms), QStringLiteral("2024-05-01:23-51"), 59, 1min},
        {slice("2024-05-01 23:50:30", 60, 10s), QStringLiteral("2024-05-01:23-50"), 60, -30s},
        {slice("2024-05-01 23:50:30", 60, 45s), QStringLiteral("2024-05-01:23-51"), 60, 30s},
        {slice("2024-12-31 23:59:00", 5, 2min), QStringLiteral("2025-01-01:00-01"), 3, 2min},
        {slice("0999-01-02 03:04:05", 5), QStringLiteral("999-01-02:03-04"), 5, -5s},
        {slice("2024-05-01 23:50:00", 10, 30min), QStringLiteral("2024-05-02:00-20"), 1, 30min},
        {slice("2024-05-01T23:50:00", 10), QStringLiteral("2024-05-01:23-50"), 10, 0us},
        {slice("2024-05-01 23:50:0", 10), std::nullopt, 10, std::nullopt},
        {slice("2024-13-01 23:50:00", 10), std::nullopt, 10, std::nullopt},
        {slice("not a time at all!!", 10), std::nullopt, 10, std::nullopt},
        {slice("2024-05-01 23:50:00 +0100", 10), std::nullopt, 10, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.slice.startParam(), c.startParam) << c.slice.start.toStdString();
        EXPECT_EQ(c.slice.remainingMinutes(), c.remaining) << c.slice.start.toStdString();
        EXPECT_EQ(c.slice.streamStart(), c.streamStart) << c.slice.start.toStdString() << " + " << c.slice.offset.count();
        // A start that can't be read gives no address at all, rather than one with a wrong time.
        // The minutes left don't depend on the start and are still counted.
        if (c.startParam) {
            // The path carries the minutes that are left, not the full length, so the requested
            // window shrinks as the start moves on.
            EXPECT_EQ(c.slice.timeshiftUrl(), QStringLiteral("http://panel.example:8080/timeshift/user/pass/%1/%2/1234.ts")
                                                  .arg(c.remaining)
                                                  .arg(*c.startParam));
        } else {
            EXPECT_EQ(c.slice.timeshiftUrl(), std::nullopt);
        }
    }
}

// at() limits the offset to the range from zero to one minute before the end: for 30 min, a
// request for 45 becomes 29. The rows with a length of 1 and 0 show that no upper limit applies to
// such short programmes, where 5 min and 3 min stay as asked.
TEST(CatchupSliceUrl, AtKeepsTheOffsetInsideTheProgramme)
{
    const struct
    {
        int minutes;
        std::chrono::microseconds asked;
        std::chrono::microseconds kept;
    } cases[] = {
        {30, -5s, 0us},
        {30, 10min, 10min},
        {30, 29min, 29min},
        {30, 45min, 29min},
        {1, -1s, 0us},
        {1, 5min, 5min},
        {0, 3min, 3min},
    };
    for (const auto &c : cases) {
        const CatchupSlice moved = slice("2024-05-01 23:50:00", c.minutes).at(c.asked);
        EXPECT_EQ(moved.offset, c.kept) << c.minutes << " min, asked " << c.asked.count();
        // This length goes into the address, so it has to stay at least 1 even when the offset
        // lies beyond the end or the programme has no length.
        EXPECT_GE(moved.remainingMinutes(), 1);
    }
}

TEST(PlayableFields, HistoryNetworkAndCopies)
{
    const struct
    {
        PlayKind kind;
        bool contentId;
        bool playlistId;
        // History needs both ids and a kind other than live: a channel with both ids is still not
        // tracked, nor is a film that lacks either one.
        bool tracks;
    } cases[] = {
        {PlayKind::vod, true, true, true},     {PlayKind::episode, true, true, true},
        {PlayKind::live, true, true, false},   {PlayKind::vod, false, true, false},
        {PlayKind::vod, true, false, false},   {PlayKind::episode, false, false, false},
    };
    for (const auto &c : cases) {
        Playable p;
        p.kind = c.kind;
        if (c.contentId)
            p.contentId = QStringLiteral("7");
        if (c.playlistId)
            p.playlistId = QStringLiteral("42");
        EXPECT_EQ(p.tracksHistory(), c.tracks) << p.toString().toStdString();
    }

    const struct
    {
        const char *url;
        bool network;
        bool relay;
    } urls[] = {
        {"http://panel/x.ts", true, false},        {"https://panel/x.m3u8", true, false},
        {"http://127.0.0.1:9000/rec-1.ts", true, true}, {"http://localhost/rec-1.ts", true, true},
        {"http://[::1]:9000/rec-1.ts", true, true}, {"HTTP://panel/x.ts", false, false},
        {"/home/me/Movies/film.mkv", false, false},
    };
    for (const auto &u : urls) {
        Playable p;
        p.url = QString::fromUtf8(u.url);
        EXPECT_EQ(p.isNetwork(), u.network) << u.url;
        EXPECT_EQ(p.isLocalRelay(), u.relay) << u.url;
    }

    const Playable original = film();
    // A field named in the braces replaces the old value even when it is zero, so 0 s must count
    // as given and not as left out. Fields that aren't named keep their values.
    const Playable fromStart = original.copyWith({.startAt = 0s});
    EXPECT_EQ(fromStart.startAt, 0s);
    EXPECT_EQ(fromStart.url, original.url);
    const Playable same = original.copyWith({});
    EXPECT_EQ(same.startAt, 754s);
    EXPECT_EQ(same.contentId, original.contentId);
    const Playable moved = original.copyWith({.url = QStringLiteral("http://other/x.ts"), .catchup = slice("2024-05-01 23:50:00", 5)});
    EXPECT_EQ(moved.url, QStringLiteral("http://other/x.ts"));
    ASSERT_TRUE(moved.catchup.has_value());
    // A new address doesn't reset the position. A caller that wants to begin at the start has to
    // pass startAt as well.
    EXPECT_EQ(moved.startAt, 754s);

    // The item's text shows the bare kind, "vod", while the kind's own text below has a prefix.
    EXPECT_EQ(original.toString(), QStringLiteral("Playable(vod, Dune)"));
    EXPECT_EQ(toString(PlayKind::episode), QStringLiteral("PlayKind.episode"));
    // The content types use other words than the kinds for two of the three: live becomes
    // "channel" and vod becomes "movie".
    EXPECT_EQ(contentTypeOf(PlayKind::live), QStringLiteral("channel"));
    EXPECT_EQ(contentTypeOf(PlayKind::vod), QStringLiteral("movie"));
    EXPECT_EQ(contentTypeOf(PlayKind::episode), QStringLiteral("episode"));
}

// Title and subtitle follow different rules. The title is cleaned for films and episodes with a
// network address; the subtitle is cleaned for episodes wherever they come from, so the last row
// keeps its title but has its subtitle spelled out.
TEST(PlayableFields, ShownTitlesSpellOutProviderTagsOfNetworkFilmsAndEpisodeTitles)
{
    const struct
    {
        PlayKind kind;
        const char *url;
        const char *title;
        std::optional<const char *> subtitle;
        const char *shownTitle;
        std::optional<const char *> shownSubtitle;
    } cases[] = {
        // A channel shows its name and programme as the provider gives them.
        {PlayKind::live, "http://panel/live/u/p/1.ts", "NF - Dark", "NF - News at ten", "NF - Dark", "NF - News at ten"},
        {PlayKind::vod, "http://panel/movie/u/p/7.mp4", "NF - Dune", "2021", "Netflix - Dune", "2021"},
        {PlayKind::vod, "https://panel/movie/u/p/7.mkv", "4K-NF | Dark", std::nullopt, "Netflix 4K - Dark", std::nullopt},
        // Only a film's title: a catch-up programme's channel line stays.
        {PlayKind::vod, "http://panel/timeshift/u/p/30/x/1.ts", "NF - Dark", "NF - Channel", "Netflix - Dark", "NF - Channel"},
        // Local files and recordings keep their names; "HTTP://" is not a network address.
        {PlayKind::vod, "/home/me/Movies/NF - Dune.mkv", "NF - Dune", std::nullopt, "NF - Dune", std::nullopt},
        {PlayKind::vod, "HTTP://panel/movie/u/p/7.mp4", "NF - Dune", std::nullopt, "NF - Dune", std::nullopt},
        // An episode's line keeps its label and separator; only the title after the first
        // separator is cleaned.
        {PlayKind::episode, "http://panel/series/u/p/9.mp4", "NF - Dark", "S1 E2 · NF - Secrets", "Netflix - Dark",
         "S1 E2 · Netflix - Secrets"},
        {PlayKind::episode, "http://panel/series/u/p/9.mp4", "Dark", "Episode · NF: Lies · Part 2", "Dark",
         "Episode · Netflix - Lies · Part 2"},
        {PlayKind::episode, "http://panel/series/u/p/9.mp4", "Dark", "NF - Secrets", "Dark", "Netflix - Secrets"},
        {PlayKind::episode, "http://panel/series/u/p/9.mp4", "Dark", "S1 E2", "Dark", "S1 E2"},
        {PlayKind::episode, "http://panel/series/u/p/9.mp4", "Dark", "S1 E2 ·   ", "Dark", "S1 E2 · "},
        {PlayKind::episode, "http://panel/series/u/p/9.mp4", "Dark", std::nullopt, "Dark", std::nullopt},
        {PlayKind::episode, "/home/me/Dark/e2.mkv", "NF - Dark", "S1 E2 · NF - Secrets", "NF - Dark",
         "S1 E2 · Netflix - Secrets"},
    };
    // Keeps a missing subtitle apart from an empty one, since shownSubtitle() must return nullopt
    // for the first.
    const auto text = [](std::optional<const char *> s) {
        return s ? std::optional<QString>(QString::fromUtf8(*s)) : std::nullopt;
    };
    for (const auto &c : cases) {
        Playable p;
        p.kind = c.kind;
        p.url = QString::fromUtf8(c.url);
        p.title = QString::fromUtf8(c.title);
        p.subtitle = text(c.subtitle);
        EXPECT_EQ(p.shownTitle(), QString::fromUtf8(c.shownTitle)) << c.url << " " << c.title;
        EXPECT_EQ(p.shownSubtitle(), text(c.shownSubtitle)) << c.url << " " << c.subtitle.value_or("(none)");
    }
}

// The scheme decides: network stream addresses pass, while local paths, file addresses and an
// empty address are refused. So are edl and lavfi, which mpv would open as sources of its own.
TEST(PlayableGuard, ProviderItemsPlayOnlyFromStreamAddressesWithSafeHeaders)
{
    const struct
    {
        const char *url;
        bool playable;
    } cases[] = {
        {"http://cdn/live.m3u8", true}, {"https://cdn/live.m3u8", true}, {"rtmp://cdn/app/s", true},
        {"rtsp://cam/s", true},          {"udp://@239.1.1.1:1234", true}, {"file:///etc/shadow", false},
        {"edl://file.mkv,0,10", false},  {"lavfi://testsrc", false},      {"/etc/passwd", false},
        {"", false},
    };
    for (const auto &c : cases) {
        Playable p;
        p.url = QString::fromUtf8(c.url);
        EXPECT_EQ(guardedProviderPlayable(p).has_value(), c.playable) << c.url;
    }

    Playable p;
    p.url = QStringLiteral("http://cdn/live.m3u8");
    // A bad header is dropped without refusing the item. The line break in the second value would
    // begin another header line, and a header name can't contain a space, so the Referer alone
    // remains.
    p.headers = {{QStringLiteral("Referer"), QStringLiteral("https://site/")},
                 {QStringLiteral("X-Evil"), QStringLiteral("1\r\nAuthorization: x")},
                 {QStringLiteral("Bad Name"), QStringLiteral("v")}};
    const auto guarded = guardedProviderPlayable(p);
    ASSERT_TRUE(guarded.has_value());
    EXPECT_EQ(guarded->headers, (QMap<QString, QString>{{QStringLiteral("Referer"), QStringLiteral("https://site/")}}));
}

TEST(PlayQueues, EpisodesFollowAndZappingStaysInTheList)
{
    EpisodeFields first;
    first.id = QStringLiteral("e1");
    EpisodeFields second;
    second.id = QStringLiteral("e2");
    second.image = QStringLiteral("http://img/e2.jpg");
    const EpisodeQueue queue{Series(), {Episode(first), Episode(second)}, 0};

    ASSERT_TRUE(queue.nextEpisode().has_value());
    EXPECT_EQ(queue.nextEpisode()->id(), QStringLiteral("e2"));
    EXPECT_EQ(queue.nextImage(), QStringLiteral("http://img/e2.jpg"));
    // advance() returns a new queue one step further on and leaves this one as it was.
    const EpisodeQueue last = queue.advance();
    EXPECT_EQ(last.index, 1);
    EXPECT_FALSE(last.nextEpisode().has_value());
    EXPECT_FALSE(last.nextImage().has_value());
    // Minus one plus one would be 0, a valid position, so a negative index has to be caught before
    // the next episode is looked up.
    EXPECT_FALSE((EpisodeQueue{Series(), queue.episodeList, -1}.nextEpisode().has_value()));

    LiveZapContext zap{{film(), film(), film()}, 1, QStringLiteral("News"), std::nullopt};
    // at() limits the index to the list and doesn't wrap round: with three channels, -3 gives 0
    // and 8 gives 2.
    EXPECT_EQ(zap.at(-3).index, 0);
    EXPECT_EQ(zap.at(2).index, 2);
    EXPECT_EQ(zap.at(3 + 5).index, 2);
    EXPECT_EQ(zap.at(8).sourceLabel, QStringLiteral("News"));
}

TEST(PlayQueues, NextLabelNamesTheFollowingEpisodeByNumberAndCleanedTitle)
{
    const struct
    {
        qint64 season;
        // Zero is a number like others and is printed as "E0"; a missing number drops the season
        // as well and leaves the title alone. Without number and title the label falls back to
        // "Next episode".
        std::optional<qint64> number;
        std::optional<const char *> title;
        const char *label;
    } cases[] = {
        {1, 2, "Secrets", "S1 E2 · Secrets"},
        {2, 3, "  NF: Finale  ", "S2 E3 · Netflix - Finale"},
        {0, 0, "Pilot", "S0 E0 · Pilot"},
        // A title left as given is still trimmed.
        {1, 2, "NF - X  ", "S1 E2 · NF - X"},
        {1, 2, "", "S1 E2"},
        {1, 2, "   ", "S1 E2"},
        {1, 2, std::nullopt, "S1 E2"},
        {1, std::nullopt, "NF - Pilot", "Netflix - Pilot"},
        {1, std::nullopt, "", "Next episode"},
        {1, std::nullopt, std::nullopt, "Next episode"},
    };
    for (const auto &c : cases) {
        EpisodeFields playing;
        playing.id = QStringLiteral("e1");
        EpisodeFields next;
        next.id = QStringLiteral("e2");
        next.season = c.season;
        next.episodeNum = c.number;
        if (c.title)
            next.title = QString::fromUtf8(*c.title);
        const EpisodeQueue queue{Series(), {Episode(playing), Episode(next)}, 0};
        EXPECT_EQ(queue.nextLabel(), QString::fromUtf8(c.label)) << c.label;
        // One step makes the second of the two episodes the playing one. The label is then empty,
        // as "Next episode" stands for an episode that exists but has neither number nor title.
        EXPECT_EQ(queue.advance().nextLabel(), QString()) << "the last episode has nothing next";
    }
}

// Each saved row sets the value that the next rows are compared with. After the jump back to 3,
// the forced save at 4 moves the step, so 13 is 9 s on and refused, and 14 is saved.
TEST(PlayQueues, HistoryThrottleSavesOnceATenSecondStepAndEveryJumpBack)
{
    HistoryThrottle throttle;
    const struct
    {
        qint64 seconds;
        // Force waives the ten-second step but not the need for a change: a second 3 is refused
        // even with force, while 4 is saved. A negative position is refused too.
        HistoryThrottle::Force force;
        bool saved;
    } steps[] = {
        {0, HistoryThrottle::Force::no, true},   {5, HistoryThrottle::Force::no, false},
        {10, HistoryThrottle::Force::no, true},  {3, HistoryThrottle::Force::no, true},
        {3, HistoryThrottle::Force::no, false},  {3, HistoryThrottle::Force::yes, false},
        {4, HistoryThrottle::Force::yes, true},  {13, HistoryThrottle::Force::no, false},
        {14, HistoryThrottle::Force::no, true},  {-1, HistoryThrottle::Force::yes, false},
    };
    for (const auto &s : steps)
        EXPECT_EQ(throttle.shouldSave(s.seconds, s.force), s.saved) << s.seconds;
    // The refused -1 must not have replaced the last saved value.
    EXPECT_EQ(throttle.lastSaved, 14);
    throttle.reset();
    // The same 14 s is saved again, since reset() forgot the value that would have refused it.
    EXPECT_TRUE(throttle.shouldSave(14));
}
