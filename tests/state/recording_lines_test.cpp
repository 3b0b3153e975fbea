/*
 * Checks the rules by which recordings and bookings are tied to a channel, the warning about short
 * recording space and the stored title prefixes of adult recordings. Pure rules run through tables
 * of cases, where the name or input of a case is printed when it fails. The stateful tests each
 * build their own ProviderContainer, change a provider, the recorder or the preferences, and read
 * the result back through the container. Tasks are run to their end with runTask before anything
 * is checked, so each expectation sees the settled state.
 */
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"
#include "state/recording_lines.h"
#include "support/memory_recorder.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// An empty playlistId and std::nullopt are different inputs here, though a recording with an empty
// one is matched as if its playlist were unknown. Fields not named here keep their defaults.
ActiveRecording recording(qint64 id, QString channelId, QString title, std::optional<QString> playlistId)
{
    ActiveRecording r;
    r.id = id;
    r.channelId = std::move(channelId);
    r.title = std::move(title);
    r.playlistId = std::move(playlistId);
    return r;
}

} // namespace

// A channel id on the recording settles the channel by itself, so the title counts only when that
// id is empty. The playlist is a second condition, which is dropped when either side doesn't know
// its own.
TEST(ActiveRecordingMatches, ComparesPlaylistsOnlyWhenBothAreKnownAndTheTitleOnlyWithoutAChannelId)
{
    struct Case
    {
        const char *name;
        ActiveRecording recording;
        // This and the next two fields are the asker's side of the comparison; the recording's
        // side is in the field above.
        QString channelId;
        QString title;
        std::optional<QString> playlistId;
        bool matches;
    };
    // The first row matches on id 7 although the titles "News" and "Other" differ, and the fifth
    // fails on 7 against 8 although both titles are "News". With an empty id on the recording, the
    // asker's 8 is ignored and "News" decides. Playlist "p" against "q" fails, but an asker's
    // nullopt or a recording's empty id leaves the channel alone to decide.
    const Case cases[] = {
        {"same channel and playlist", recording(1, "7", "News", QString("p")), "7", "Other", QString("p"), true},
        {"another playlist", recording(1, "7", "News", QString("p")), "7", "News", QString("q"), false},
        {"the asker's playlist unknown", recording(1, "7", "News", QString("p")), "7", "News", std::nullopt, true},
        {"the recording's playlist empty", recording(1, "7", "News", QString()), "7", "News", QString("q"), true},
        {"another channel of the same name", recording(1, "7", "News", QString("p")), "8", "News", QString("p"), false},
        {"no channel id: by title", recording(1, "", "News", QString("p")), "8", "News", QString("p"), true},
        {"no channel id, another title", recording(1, "", "News", QString("p")), "7", "Sport", QString("p"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.recording.matches(c.channelId, c.title, c.playlistId), c.matches) << c.name;
}

TEST(RecordingForChannel, FollowsRecordingsAsTheyStartAndStop)
{
    ProviderContainer container;
    const auto news = recordingForChannelProvider({QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("p")});
    // Holds the id of each value the listener is given, with nullopt for no recording on the
    // channel.
    std::vector<std::optional<qint64>> heard;
    // Firing at once records the state before any recording exists, which is the leading nullopt
    // in the expected list.
    auto listening = container.listen(news, [&](const std::optional<ActiveRecording> *, const std::optional<ActiveRecording> &next) {
        heard.push_back(next ? std::optional<qint64>(next->id) : std::nullopt);
    }, Fire::Immediately);

    // The film on channel 9 comes first, so id 4 can be found only by matching, not by taking the
    // head of the list.
    container.set(activeRecordingsProvider, {recording(3, "9", "Film", QString("p")), recording(4, "7", "News", QString("p"))});
    EXPECT_EQ(readRecordingForChannel(container, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("p"))->id, 4);
    // The recording passed in is built anew, so the entry is found by its values and not by being
    // the same object.
    test::runTask(stopRecordNow(container, recording(4, "7", "News", QString("p"))));
    EXPECT_FALSE(readRecordingForChannel(container, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("p")));
    EXPECT_EQ(container.read(activeRecordingsProvider).size(), 1);
    // One entry for the initial state, one for the start and one for the stop: the other recording
    // in the list causes no extra call.
    EXPECT_EQ(heard, (std::vector<std::optional<qint64>>{std::nullopt, 4, std::nullopt}));
}

namespace {

// The start is in milliseconds, unlike the programme start handed to isBookingFor, which is in
// seconds.
ScheduledRecording booking(QString title, qint64 startMs, QString playlistId)
{
    ScheduledRecording b;
    b.title = std::move(title);
    b.startMs = startMs;
    b.playlistId = std::move(playlistId);
    return b;
}

} // namespace

// A programme at 20:00 (t seconds) of "News" on playlist "p".
TEST(IsBookingFor, MatchesTheChannelsTitleAndPlaylistWithinThePaddedWindow)
{
    // The same moment is kept in both units: t goes to isBookingFor and ms is the base for the
    // bookings' starts.
    const qint64 t = 1'700'000'000;
    const qint64 ms = t * 1000;
    struct Case
    {
        const char *name;
        ScheduledRecording booking;
        QString playlistId;
        // Minutes, not seconds: 5 moves the early edge of the window by 300 s.
        int padBefore;
        bool matches;
    };
    // Both edges are exclusive and lie a full minute beyond the padded start and the programme
    // start. With padding 5 the early edge is 300 + 60 = 360 s, so 359 s early matches and 360 s
    // doesn't; late, 59 s matches and 60 s doesn't. Padding is held between 0 and 60 minutes: 90
    // counts as 60, so 3,659 s early still matches while 3,660 s fails, and -5 behaves like 0. A
    // longer title must continue with a spaced em dash after the channel name.
    const Case cases[] = {
        {"the channel name alone", booking("News", ms, "p"), "p", 0, true},
        {"name, dash, programme", booking("News — Late show", ms, "p"), "p", 0, true},
        {"another channel starting with the name", booking("Newsroom — Late show", ms, "p"), "p", 0, false},
        {"name with a plain hyphen", booking("News - Late show", ms, "p"), "p", 0, false},
        {"another playlist", booking("News", ms, "q"), "p", 0, false},
        {"ids compared trimmed", booking("News", ms, " p "), "p", 0, true},
        {"the booking's playlist unknown", booking("News", ms, ""), "p", 0, true},
        {"the asker's playlist unknown", booking("News", ms, "q"), "", 0, true},
        {"59 s late", booking("News", ms + 59'000, "p"), "p", 0, true},
        {"60 s late", booking("News", ms + 60'000, "p"), "p", 0, false},
        {"59 s early, no padding", booking("News", ms - 59'000, "p"), "p", 0, true},
        {"60 s early, no padding", booking("News", ms - 60'000, "p"), "p", 0, false},
        {"padded by 5", booking("News", ms - 5 * 60'000, "p"), "p", 5, true},
        {"5 min 59 s early, padding 5", booking("News", ms - 359'000, "p"), "p", 5, true},
        {"6 min early, padding 5", booking("News", ms - 360'000, "p"), "p", 5, false},
        {"padding above 60 counts as 60", booking("News", ms - 61 * 60'000 + 1000, "p"), "p", 90, true},
        {"beyond the clamped padding", booking("News", ms - 61 * 60'000, "p"), "p", 90, false},
        {"negative padding counts as none", booking("News", ms - 60'000, "p"), "p", -5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isBookingFor(c.booking, t, QStringLiteral("News"), c.playlistId, c.padBefore), c.matches) << c.name;
}

TEST(RecordingSpace, WarnsWithoutATargetOrWhenTheRoomIsShort)
{
    const struct
    {
        qint64 seconds;
        const char *text;
    } spans[] = {{45 * 60, "45m"}, {2 * 3600, "2h"}, {3900, "1h 5m"}, {59, "0m"}, {-10, "0m"}};
    // Minutes are cut off, not rounded, so 59 s gives "0m", and a negative span is held at zero.
    // 3900 s is one hour and 300 s, hence "1h 5m", while a zero minutes part is left out after
    // full hours.
    for (const auto &span : spans)
        EXPECT_EQ(recordingSpanText(span.seconds), QString::fromUtf8(span.text)) << span.seconds;

    // The test keeps its own share of the recorder, so changing freeSpace later changes what the
    // container's next check sees.
    auto recorder = std::make_shared<test::MemoryRecorder>();
    ProviderContainer container({test::memoryRecorderOverride(recorder)});
    recorder->freeSpace = RecordingSpace{45 * 60};
    EXPECT_EQ(recordingSpaceWarning(container, 3900),
              QStringLiteral("This needs about 1h 5m but there is only about 45m of space left. Plug in a USB drive or external hard drive."));
    // The comparison is strict: 2,700 s needed against 2,700 s free gives no warning.
    EXPECT_EQ(recordingSpaceWarning(container, 45 * 60), std::nullopt) << "just enough";
    // No value means there is no place to record to, which is a different case from zero seconds
    // of room and has its own text.
    recorder->freeSpace = std::nullopt;
    EXPECT_EQ(recordingSpaceWarning(container, 60), uiText(QStringLiteral("recording_no_volume")));
}

TEST(MarkRecordingAdult, StoresTheTitlesPrefixOnceAndOnlyForAdultRecordings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared before the container, which is handed a bare pointer to it, so the store outlives
    // its user.
    PreferencesStore prefs(dir.filePath(QStringLiteral("prefs.json")));
    ProviderContainer container({preferencesStoreProvider.overrideWithValue(&prefs)});
    const QString title = QStringLiteral("Late: Film — Part 2!");
    test::runTask(markRecordingAdult(container, QStringLiteral("Kids — Cartoons"), false));
    test::runTask(markRecordingAdult(container, title, true));
    // Marking the same title again must leave one entry. The list read from the store shows that;
    // the set below could not, since a set hides duplicates.
    test::runTask(markRecordingAdult(container, title, true));
    EXPECT_EQ(prefs.getStringList(QStringLiteral("adult_recording_prefixes")), QStringList{recordingNamePrefix(title)});
    // The prefix loses the colon, the dash and the exclamation mark, and the gap around the dash
    // shrinks to one space. The provider shows the new prefix without the container being rebuilt.
    EXPECT_EQ(container.read(adultRecordingPrefixesProvider), QSet<QString>{QStringLiteral("Late Film Part 2")});
}
