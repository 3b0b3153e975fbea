/*
 * Checks the live preview pane: which channel it shows, whether and from where it plays, and what
 * its heart, mute, group and subtitle actions store. The pane tests fill a LivePreviewPaneState
 * with a channel and preview id, attach it to the container, then change providers or call its
 * actions. Dialog answers and the player engine come from the fixture through overrides, so a
 * question is answered without any window.
 */
#include "state/app_scope_fixture.h"

#include "data/repositories/media_groups_repository.h"
#include "features/live/live_preview_pane.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/recording_lines.h"
#include "state/subtitle_prefs.h"
#include "support/fake_player_engine.h"

namespace zv::test {
namespace {

LiveChannel paneChannel(const QString &streamId, const QString &name, const QString &playlistId)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = name;
    // An empty id leaves the playlist unset, which is how a test gets a channel without one.
    if (!playlistId.isEmpty())
        fields.playlistId = playlistId;
    return LiveChannel(fields);
}

TEST(PreviewPaneChannel, TheShownChannelAndTheListTheFullPlayerOpensOn)
{
    const LiveChannel a = paneChannel(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("p"));
    const LiveChannel b = paneChannel(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("p"));
    const LiveChannel found = paneChannel(QStringLiteral("9"), QStringLiteral("Found"), QStringLiteral("q"));
    const QList<LiveChannel> list{a, b};
    struct Case
    {
        const char *name;
        std::optional<LiveChannel> given;
        QList<LiveChannel> list;
        QString previewId;
        std::optional<QString> shown;
        int fullscreenSize;
        int fullscreenIndex;
    };
    // A given channel wins over the preview id; without one, the previewed channel is looked up in
    // the list and the first entry is the fallback. With preview id "p|2" and no given channel, B
    // is shown at index 1. A given channel absent from the list opens the full player on a list of
    // its own, hence size 1 and index 0.
    const QList<Case> cases{
        {"previewed in the list", std::nullopt, list, QStringLiteral("p|2"), QStringLiteral("B"), 2, 1},
        {"previewed elsewhere: the first", std::nullopt, list, QStringLiteral("q|9"), QStringLiteral("A"), 2, 0},
        {"given and in the list", b, list, QStringLiteral("p|1"), QStringLiteral("B"), 2, 1},
        {"given and not in it (a search hit)", found, list, QStringLiteral("q|9"), QStringLiteral("Found"), 1, 0},
        {"given over an empty list", found, {}, QString(), QStringLiteral("Found"), 1, 0},
        {"nothing", std::nullopt, {}, QStringLiteral("p|1"), std::nullopt, 0, 0},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::optional<LiveChannel> shown = previewShownChannel(tc.given, tc.list, tc.previewId);
        // Has to stop the test on a mismatch, because the expected name is dereferenced below.
        ASSERT_EQ(shown.has_value(), tc.shown.has_value());
        // With nothing to show there is no channel to build a full player target from.
        if (!shown)
            continue;
        EXPECT_EQ(shown->name(), *tc.shown);
        const PreviewFullscreenTarget target = previewFullscreenTarget(tc.list, *shown);
        EXPECT_EQ(target.channels.size(), tc.fullscreenSize);
        EXPECT_EQ(target.index, tc.fullscreenIndex);
        // Whichever list was chosen, the index must point at the shown channel, so the full player
        // opens on what was being previewed.
        EXPECT_EQ(target.channels.at(target.index).identity(), shown->identity());
    }
}

// The pane over a channel "77" of playlist "p" (no playlist rows: one connection on its line),
// previewed on the Live tab, with the recordings in the test's hands.
class PreviewPane : public AppScopeTest
{
protected:
    // What the leave-group question was asked ("channel/group") and answers.
    struct LeaveAsk
    {
        QStringList asked;
        bool answer = false;
    };
    std::vector<Override> extraOverrides() override
    {
        std::shared_ptr<LeaveAsk> leave = m_leave;
        PreviewPaneDialogs dialogs;
        dialogs.askLeaveGroup = [leave](QObject *, QString channel, QString group) -> QCoro::Task<bool> {
            leave->asked.append(channel + u'/' + group);
            co_return leave->answer;
        };
        // The pick is read when the question is asked, so a test can change m_subtitlePick between
        // calls without a new override.
        dialogs.pickSubtitle = [this](QObject *, QList<SubtitleTrackInfo>) -> QCoro::Task<std::optional<int>> {
            co_return m_subtitlePick;
        };
        // The engine is likewise fetched on each call. It is null until a test creates one, which
        // stands for no running preview.
        return {previewPaneDialogsProvider.overrideWithValue(dialogs),
                previewPaneEngineProvider.overrideWithValue(std::function<PlayerEngine *()>([this] { return m_engine.get(); }))};
    }

    void SetUp() override
    {
        AppScopeTest::SetUp();
        // The pane plays only while the Live tab is active, so the tests start from that state;
        // the base SetUp comes first because this writes to the container.
        c().set(liveTabActiveProvider, true);
    }
    // Builds a recording on playlist "p" under a fixed id, which suffices as no case holds more
    // than one. Leaving out the relay means the recording offers no local address to watch it
    // through.
    static ActiveRecording recordingOf(const QString &channelId, const QString &title, std::optional<QString> relay = {})
    {
        ActiveRecording r;
        r.id = 1;
        r.channelId = channelId;
        r.title = title;
        r.playlistId = QStringLiteral("p");
        r.relayUrl = std::move(relay);
        return r;
    }

    std::shared_ptr<LeaveAsk> m_leave = std::make_shared<LeaveAsk>();
    std::optional<int> m_subtitlePick;
    FakeClock m_clock;
    // Declared after m_clock, which it is constructed with, so that it is destroyed before the
    // clock.
    std::unique_ptr<FakePlayerEngine> m_engine;
};

TEST_F(PreviewPane, WhatTheFrameShowsWhileRecordingsHoldTheLine)
{
    struct Case
    {
        const char *name;
        QList<ActiveRecording> recordings;
        bool plays;
        QString streamUrl;
        bool recordingBadge;
        bool paused;
        QString pausedText;
    };
    const QString preview = QStringLiteral("http://h.example/live/u/p/77.ts");
    const QString relay = QStringLiteral("http://127.0.0.1:9000/live.ts");
    // A recording of channel 5 takes the single connection, so the pane pauses but keeps its own
    // address. When 77 itself records, the pane plays from the relay if there is one, and without
    // a relay has no address at all. That last case is not reported as paused, since the recording
    // is of the shown channel. A title marked "[X]" counts as adult and is kept out of the paused
    // text.
    const QList<Case> cases{
        {"nothing records", {}, true, preview, false, false, {}},
        {"another channel's recording fills the line", {recordingOf(QStringLiteral("5"), QStringLiteral("Film Night"))}, false,
         preview, false, true, QStringLiteral("Preview paused while recording Film Night")},
        {"an adult recording is not named", {recordingOf(QStringLiteral("5"), QStringLiteral("[X] Late"))}, false, preview,
         false, true, QStringLiteral("Preview paused while recording")},
        {"this channel records through its relay", {recordingOf(QStringLiteral("77"), QStringLiteral("Seventy"), relay)},
         true, relay, true, false, {}},
        {"this channel records without a relay", {recordingOf(QStringLiteral("77"), QStringLiteral("Seventy"))}, false,
         QString(), true, false, {}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Set before the pane attaches, so its first state already reflects the recording and the
        // checks below need no waiting.
        c().set(activeRecordingsProvider, tc.recordings);
        LivePreviewPaneState pane;
        pane.setChannel(liveChannelVariant(paneChannel(QStringLiteral("77"), QStringLiteral("Seventy"), QStringLiteral("p"))));
        pane.setPreviewId(QStringLiteral("p|77"));
        pane.setPreviewUrl(preview);
        pane.attach(c());
        EXPECT_EQ(pane.plays(), tc.plays);
        EXPECT_EQ(pane.streamUrl(), tc.streamUrl);
        EXPECT_EQ(pane.recording(), tc.recordingBadge);
        // The record control follows the badge in these cases: it is there to stop a running
        // recording and absent otherwise.
        EXPECT_EQ(pane.showRecord(), tc.recordingBadge) << "recording cannot start here, only stop";
        EXPECT_EQ(pane.pausedByRecording(), tc.paused);
        EXPECT_EQ(pane.pausedText(), tc.pausedText);
        EXPECT_FALSE(pane.heldByOtherRoom());
    }
}

TEST_F(PreviewPane, FollowsTheTabAndThePreviewedChannel)
{
    LivePreviewPaneState pane;
    pane.setChannel(liveChannelVariant(paneChannel(QStringLiteral("77"), QStringLiteral("Seventy"), QStringLiteral("p"))));
    pane.setPreviewId(QStringLiteral("p|77"));
    pane.setPreviewUrl(QStringLiteral("http://h.example/live/u/p/77.ts"));
    pane.attach(c());
    ASSERT_TRUE(pane.plays());
    c().set(liveTabActiveProvider, false);
    // A provider change reaches the pane later, so this has to wait, whereas the preview id set on
    // the pane further down is checked at once.
    EXPECT_TRUE(waitUntil([&] { return !pane.plays(); }));
    c().set(liveTabActiveProvider, true);
    EXPECT_TRUE(waitUntil([&] { return pane.plays(); }));
    pane.setPreviewId(QStringLiteral("p|78"));
    EXPECT_FALSE(pane.plays()) << "the shown channel is not the previewed one";
    // The pane was given no channel list, so the full player gets a list holding just the shown
    // channel.
    EXPECT_EQ(liveChannelListOf(pane.fullscreenList()).size(), 1);
}

TEST_F(PreviewPane, AChannelWithoutAPlaylistCannotBeFavouredNorLeaveAGroup)
{
    LivePreviewPaneState pane;
    // A group is selected from the start, so the missing playlist is the one thing that blocks
    // leaving it.
    pane.setSelectionId(QStringLiteral("__group__grp_1_0"));
    pane.setChannel(liveChannelVariant(paneChannel(QStringLiteral("77"), QStringLiteral("Seventy"), QString())));
    pane.attach(c());
    EXPECT_FALSE(pane.canFavourite());
    EXPECT_FALSE(pane.canLeaveGroup());
    // Replacing the channel on an attached pane updates both permissions at once; nothing else is
    // changed between the two halves.
    pane.setChannel(liveChannelVariant(paneChannel(QStringLiteral("77"), QStringLiteral("Seventy"), QStringLiteral("p"))));
    EXPECT_TRUE(pane.canFavourite());
    EXPECT_TRUE(pane.canLeaveGroup());
}

TEST_F(PreviewPane, TheHeartStoresTheChannelAsAFavouriteAndTakesItOffAgain)
{
    struct Case
    {
        const char *name;
        QString channelName;
        bool adult;
    };
    // The adult flag on the stored row comes from the name alone: the channel is built the same
    // way in both cases and only the "[X]" prefix differs.
    const QList<Case> cases{{"plain", QStringLiteral("Seventy"), false}, {"adult by its name", QStringLiteral("[X] Late"), true}};
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        LivePreviewPaneState pane;
        pane.setChannel(liveChannelVariant(paneChannel(QStringLiteral("77"), tc.channelName, QStringLiteral("p"))));
        pane.attach(c());
        ASSERT_FALSE(pane.favourite());
        pane.toggleFavourite();
        // The write finishes after toggleFavourite() returns. Waiting for the heart first ensures
        // the row can be read, and that the second toggle sees a favourite to remove.
        ASSERT_TRUE(waitUntil([&] { return pane.favourite(); }));
        const QList<Favourite> rows = runTask(db().favouritesFor(QStringLiteral("default"), QStringLiteral("channel")));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().contentId, QStringLiteral("77"));
        EXPECT_EQ(rows.first().playlistId, QStringLiteral("p"));
        EXPECT_EQ(rows.first().title, std::optional<QString>(tc.channelName));
        EXPECT_EQ(rows.first().isAdult, tc.adult);
        pane.toggleFavourite();
        ASSERT_TRUE(waitUntil([&] { return !pane.favourite(); }));
        // The table must be empty again, both to prove the removal and because the next case uses
        // the same channel id and expects a single row.
        EXPECT_TRUE(runTask(db().favouritesFor(QStringLiteral("default"), QStringLiteral("channel"))).isEmpty());
    }
}

TEST_F(PreviewPane, MutingWithoutARunningPreviewOnlyFlipsTheState)
{
    LivePreviewPaneState pane;
    pane.attach(c());
    pane.toggleMute();
    // The shared provider has flipped by the time toggleMute() returns, while the pane's own value
    // follows later and is awaited. No engine exists in this test, so the state must change
    // without one.
    EXPECT_TRUE(c().read(livePreviewMutedProvider));
    EXPECT_TRUE(waitUntil([&] { return pane.muted(); }));
    pane.toggleMute();
    EXPECT_TRUE(waitUntil([&] { return !pane.muted(); }));
}

// The leave-group question names the group while it is listed; only Remove takes the channel out,
// and a group gone from the list is still the one asked for.
TEST_F(PreviewPane, LeavingAGroupAsksFirst)
{
    const auto groups = c().read(mediaGroupsRepositoryProvider);
    const QString news = runTask(groups->createGroup(QStringLiteral("channel"), QStringLiteral("News")));
    struct Case
    {
        const char *name;
        QString groupId;
        bool answer;
        QString askedGroup;
        bool stays;
    };
    // Cancelling keeps the member and confirming removes it. The third id belongs to no listed
    // group, so the question carries an empty group name, yet its membership is still removed.
    const QList<Case> cases{
        {"cancelled", news, false, QStringLiteral("News"), true},
        {"removed", news, true, QStringLiteral("News"), false},
        {"a group no longer listed", QStringLiteral("grp_gone"), true, QString(), false},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        runTask(groups->addMember(GroupMemberItem{.groupId = tc.groupId, .contentId = QStringLiteral("77"),
                                                  .playlistId = QStringLiteral("p"), .title = QStringLiteral("Seventy")}));
        // The group name in the question depends on this list. Asking before "News" has loaded
        // would give an empty name and fail the first two cases.
        ASSERT_TRUE(waitUntil([&] { return c().read(mediaGroupsProvider(QStringLiteral("channel"))).valueOr({}).size() == 1; }));
        m_leave->asked.clear();
        m_leave->answer = tc.answer;
        runTask(confirmLeaveGroupFromPreview(c(), nullptr,
                                             paneChannel(QStringLiteral("77"), QStringLiteral("Seventy"), QStringLiteral("p")),
                                             tc.groupId, QStringLiteral("p")));
        // Comparing the whole list also proves the question was asked exactly once, for instance
        // "Seventy/News", or "Seventy/" for the unlisted group.
        EXPECT_EQ(m_leave->asked, QStringList{QStringLiteral("Seventy/") + tc.askedGroup});
        EXPECT_EQ(runTask(db().groupMembersFor(tc.groupId)).size(), tc.stays ? 1 : 0);
        // Clears the member kept by the cancelled case, so the next one that uses "News" starts
        // from an empty group.
        runTask(groups->removeMember(tc.groupId, QStringLiteral("77"), QStringLiteral("p")));
    }
}

// The preview's subtitle choice is remembered for the channel: languages lower-cased, a track
// without one as "on", and Off as "off".
TEST_F(PreviewPane, ASubtitleChoiceIsRememberedForTheChannel)
{
    // The only test here with an engine, as it needs tracks to choose from.
    m_engine = std::make_unique<FakePlayerEngine>(m_clock, MpvPlayerEngine::Config{});
    m_engine->subtitles = {SubtitleTrackInfo{QStringLiteral("1"), std::nullopt, QStringLiteral("ENG"), true},
                           SubtitleTrackInfo{QStringLiteral("2"), QStringLiteral("Signs"), std::nullopt, false}};
    // Built from channel and playlist together, and used both to store the choice and to read it
    // back.
    const QString key = SubtitlePrefs::showKey(QStringLiteral("77"), QStringLiteral("p"), std::nullopt);
    const auto prefs = c().read(subtitlePrefsProvider);
    // The pick is an index into the tracks: 0 has the language "ENG" and is stored as "eng", 1 has
    // no language and is stored as "__on__" whatever else describes it, and -1 means Off.
    for (const auto &[pick, stored] : std::vector<std::pair<int, QString>>{
             {0, QStringLiteral("eng")}, {1, QStringLiteral("__on__")}, {-1, QStringLiteral("__off__")}}) {
        m_subtitlePick = pick;
        runTask(showPreviewSubtitles(c(), nullptr, key));
        // Each choice replaces the one before under the same key.
        EXPECT_EQ(prefs->choiceFor(key), stored);
    }
    // Storing the preference is not enough: each of the three picks must also reach the engine,
    // with Off arriving last as an empty choice.
    EXPECT_EQ(m_engine->subtitleChoices().size(), 3);
    EXPECT_FALSE(m_engine->subtitleChoices().last().has_value());
}

} // namespace
} // namespace zv::test
