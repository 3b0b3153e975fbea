/*
 * Checks how a running recording is matched to a channel, and that the provider for one channel
 * follows the list of active recordings. The match is tested alone with a table of cases. The
 * provider is then watched while the list is filled and one recording is stopped, so its answers
 * must change with the shared list.
 */
#include "core/reactive/provider_container.h"
#include "state/recording_lines_placeholder.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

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

TEST(ActiveRecordingMatches, ComparesPlaylistsOnlyWhenBothAreKnownAndTheTitleOnlyWithoutAChannelId)
{
    struct Case
    {
        const char *name;
        ActiveRecording recording;
        QString channelId;
        QString title;
        std::optional<QString> playlistId;
        bool matches;
    };
    // The first row asks with another title and still matches, because equal channel ids settle
    // it. The same name on channel 8 does not match channel 7 for the same reason.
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
    // Declared before the subscription, whose callback writes to it, so it is still there when the
    // subscription ends.
    std::vector<std::optional<qint64>> heard;
    auto listening = container.listen(news, [&](const std::optional<ActiveRecording> *, const std::optional<ActiveRecording> &next) {
        heard.push_back(next ? std::optional<qint64>(next->id) : std::nullopt);
    }, Fire::Immediately);

    // Film comes first but belongs to channel 9, so the lookup has to pass over it and find 4.
    container.set(activeRecordingsProvider, {recording(3, "9", "Film", QString("p")), recording(4, "7", "News", QString("p"))});
    EXPECT_EQ(readRecordingForChannel(container, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("p"))->id, 4);
    // The recording is built anew and is not the listed object, yet 4 leaves the list and Film
    // stays.
    test::runTask(stopRecordNow(container, recording(4, "7", "News", QString("p"))));
    EXPECT_FALSE(readRecordingForChannel(container, QStringLiteral("7"), QStringLiteral("News"), QStringLiteral("p")));
    EXPECT_EQ(container.read(activeRecordingsProvider).size(), 1);
    // The first nullopt comes from firing at once on listening, before anything records; 4 and the
    // last nullopt follow the start and the stop.
    EXPECT_EQ(heard, (std::vector<std::optional<qint64>>{std::nullopt, 4, std::nullopt}));
}
