/*
 * Follows a subtitle choice from the track picked, through its storage per show, to the track
 * applied on the next playback. showKey names the show, subtitleChoiceFor turns a track into a
 * storable choice, SubtitlePrefs keeps the choices in the preferences, and subtitleToApply matches
 * a choice against the tracks of the new stream. The fixture imitates new runs of the program by
 * reopening the same file. The last test covers a separate matter, the row that has the focus when
 * the track sheet opens.
 */
#include "state/subtitle_prefs.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zv {
namespace {

// No title is set, so the matching under test can rest only on the language and the order of the
// tracks.
SubtitleTrackInfo subTrack(const QString &id, std::optional<QString> language, bool selected = false)
{
    return SubtitleTrackInfo{.id = id, .title = std::nullopt, .language = std::move(language), .selected = selected};
}

AudioTrackInfo audioTrack(const QString &id, bool selected = false)
{
    return AudioTrackInfo{.id = id, .title = std::nullopt, .language = std::nullopt, .selected = selected};
}

// The store's file in a temporary folder; each store() is a fresh PreferencesStore that reads
// the file as written so far, like a new run of the program.
class SubtitlePrefsTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

    PreferencesStore &store()
    {
        // The new store reads the file while it is constructed, so pending writes of the old one
        // must be on disk first. The assignment then destroys the old store: references from
        // earlier calls, and any SubtitlePrefs built on them, must not be used afterwards.
        if (m_store)
            m_store->flush();
        m_store = std::make_unique<PreferencesStore>(path());
        return *m_store;
    }

    // The stored choices as written to the file: show keys in their stored order.
    QStringList storedShowKeys()
    {
        // Needs an earlier store() call, as m_store is null until then. A second store reads the
        // file, so the result shows what was really written and not what is held in memory.
        m_store->flush();
        PreferencesStore reader(path());
        const std::optional<QString> text = reader.getString(SubtitlePrefs::kByShowKey);
        if (!text)
            return {QStringLiteral("<absent>")};
        // ordered_json keeps the members in the order of the text, where the plain json type would
        // sort them and hide the order under test. With exceptions turned off, broken text gives a
        // discarded value, which the object check below catches.
        const auto parsed = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
        if (!parsed.is_object())
            return {QStringLiteral("<not an object>")};
        QStringList keys;
        for (const auto &[key, value] : parsed.items())
            keys.append(QString::fromStdString(key));
        return keys;
    }

    // Declared before m_store so that it is destroyed after it: the folder still exists while the
    // store shuts down.
    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_store;
};

TEST(SubtitleShowKey, EpisodesOfASeriesShareAKeyWithinOnePlaylist)
{
    struct Case
    {
        std::optional<QString> contentId, playlistId, seriesId;
        QString key;
    };
    // The key is the playlist, a bar, and the series id, or the content id when there is no
    // series. An empty series id counts as none, so "film" is used in both cases. A missing
    // playlist keeps the bar, which gives "|101".
    const QList<Case> cases{
        {QStringLiteral("ep1"), QStringLiteral("p1"), QStringLiteral("s9"), QStringLiteral("p1|s9")},
        {QStringLiteral("ep2"), QStringLiteral("p1"), QStringLiteral("s9"), QStringLiteral("p1|s9")},
        {QStringLiteral("ep2"), QStringLiteral("p2"), QStringLiteral("s9"), QStringLiteral("p2|s9")},
        {QStringLiteral("film"), QStringLiteral("p1"), std::nullopt, QStringLiteral("p1|film")},
        {QStringLiteral("film"), QStringLiteral("p1"), QString(), QStringLiteral("p1|film")},
        {QStringLiteral("101"), std::nullopt, std::nullopt, QStringLiteral("|101")},
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("|")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SubtitlePrefs::showKey(c.contentId, c.playlistId, c.seriesId), c.key) << c.key.toStdString();
}

TEST_F(SubtitlePrefsTest, ChoicesAreKeptPerShowAcrossRuns)
{
    // Both episodes give "p1|s9", so a choice made on the first must turn up for the second. The
    // same series in playlist p2 has a key of its own.
    const QString episode1 = SubtitlePrefs::showKey(QStringLiteral("ep1"), QStringLiteral("p1"), QStringLiteral("s9"));
    const QString episode2 = SubtitlePrefs::showKey(QStringLiteral("ep2"), QStringLiteral("p1"), QStringLiteral("s9"));
    const QString otherPlaylist = SubtitlePrefs::showKey(QStringLiteral("ep2"), QStringLiteral("p2"), QStringLiteral("s9"));
    const QString film = SubtitlePrefs::showKey(QStringLiteral("f1"), QStringLiteral("p1"), std::nullopt);
    const QString channel = SubtitlePrefs::showKey(QStringLiteral("77"), QStringLiteral("p1"), std::nullopt);
    {
        // This SubtitlePrefs lives in a block of its own because the next store() call destroys
        // the store it was built on.
        SubtitlePrefs prefs(store());
        prefs.setFor(episode1, QStringLiteral("ENG"));
        prefs.setFor(film, SubtitlePrefs::kOff);
        prefs.setFor(channel, QStringLiteral("deu"));
    }
    SubtitlePrefs prefs(store());
    prefs.load();
    EXPECT_EQ(prefs.choiceFor(episode2), QStringLiteral("ENG")) << "stored as given, shared by the series";
    EXPECT_EQ(prefs.choiceFor(film), SubtitlePrefs::kOff);
    EXPECT_EQ(prefs.choiceFor(channel), QStringLiteral("deu"));
    EXPECT_EQ(prefs.choiceFor(otherPlaylist), std::nullopt);

    // The capitals stored from the sheet still find the engine's lower-case track.
    const QList<SubtitleTrackInfo> tracks{subTrack("1", QStringLiteral("fra")), subTrack("2", QStringLiteral("eng"))};
    // The stored "ENG" matches the track "eng" because the language is compared without regard to
    // case. The last argument says that the stream is not live.
    const SubtitleApply apply = subtitleToApply(prefs.choiceFor(episode2), tracks, false);
    EXPECT_TRUE(apply.change);
    ASSERT_TRUE(apply.track);
    EXPECT_EQ(apply.track->id, QStringLiteral("2"));
}

TEST_F(SubtitlePrefsTest, ATrackWithoutALanguageStoresOnWhichPicksTheFirstTrack)
{
    // There is no language to remember, whether it is missing or empty, so the choice is stored as
    // "on" without naming a track.
    EXPECT_EQ(subtitleChoiceFor(subTrack("3", std::nullopt)), SubtitlePrefs::kOn);
    EXPECT_EQ(subtitleChoiceFor(subTrack("3", QString())), SubtitlePrefs::kOn);
    EXPECT_EQ(subtitleChoiceFor(subTrack("3", QStringLiteral("ENG"))), QStringLiteral("ENG"));

    SubtitlePrefs prefs(store());
    prefs.setFor(QStringLiteral("p|f"), subtitleChoiceFor(subTrack("3", std::nullopt)));
    // The choice was made on track 3, but "on" means the first track listed, so track 5 is
    // expected.
    const QList<SubtitleTrackInfo> tracks{subTrack("5", QStringLiteral("eng")), subTrack("3", std::nullopt)};
    const SubtitleApply apply = subtitleToApply(prefs.choiceFor(QStringLiteral("p|f")), tracks, false);
    ASSERT_TRUE(apply.track);
    EXPECT_EQ(apply.track->id, QStringLiteral("5"));
}

TEST(SubtitleToApply, FollowsTheChoiceAndLeavesLiveStreamsWithoutTheLanguageAlone)
{
    const QList<SubtitleTrackInfo> tracks{subTrack("1", QStringLiteral("fra")), subTrack("2", std::nullopt),
                                          subTrack("3", QStringLiteral("ENG"))};
    struct Case
    {
        const char *name;
        std::optional<QString> choice;
        QList<SubtitleTrackInfo> tracks;
        bool live;
        bool change;
        QString trackId; // empty: subtitles off
    };
    // Change and track are separate answers: change without a track turns subtitles off, while no
    // change leaves the player alone. No choice means off, but an empty choice is a language and
    // matches track 2. When no track has the wanted language, on-demand content falls back to the
    // first track and a live stream is left as it is.
    const QList<Case> cases{
        {"no tracks", QStringLiteral("__on__"), {}, false, false, {}},
        {"no choice", std::nullopt, tracks, false, true, {}},
        {"off", QStringLiteral("__off__"), tracks, true, true, {}},
        {"on", QStringLiteral("__on__"), tracks, true, true, QStringLiteral("1")},
        {"language, case ignored", QStringLiteral("eng"), tracks, true, true, QStringLiteral("3")},
        {"empty language matches a track without one", QString(), tracks, false, true, QStringLiteral("2")},
        {"missing language, on demand", QStringLiteral("spa"), tracks, false, true, QStringLiteral("1")},
        {"missing language, live", QStringLiteral("spa"), tracks, true, false, {}},
    };
    for (const Case &c : cases) {
        const SubtitleApply apply = subtitleToApply(c.choice, c.tracks, c.live);
        EXPECT_EQ(apply.change, c.change) << c.name;
        // An absent track is turned into an empty id, which is how the table writes "off".
        EXPECT_EQ(apply.track ? apply.track->id : QString(), c.trackId) << c.name;
    }
}

TEST_F(SubtitlePrefsTest, TheOldestFirstChoiceGoesAtThe301stShowEvenWhenChosenAgain)
{
    auto show = [](int i) { return QStringLiteral("p|show%1").arg(i); };
    SubtitlePrefs prefs(store());
    // Fills shows 0 to 299, exactly the 300 that are kept, so nothing has been dropped yet.
    for (int i = 0; i < SubtitlePrefs::kMaxShows; ++i)
        prefs.setFor(show(i), QStringLiteral("eng"));
    // A new choice for the oldest show does not make it newer.
    prefs.setFor(show(0), QStringLiteral("fra"));
    EXPECT_EQ(prefs.choiceFor(show(0)), QStringLiteral("fra"));
    // Choosing again for show 0 replaced its value and added no second entry.
    ASSERT_EQ(prefs.order().size(), SubtitlePrefs::kMaxShows);

    // The 301st show pushes out show 0. Had the second choice renewed its place, show 1 would have
    // gone instead.
    prefs.setFor(show(300), QStringLiteral("deu"));
    EXPECT_EQ(prefs.choiceFor(show(0)), std::nullopt);
    EXPECT_EQ(prefs.choiceFor(show(1)), QStringLiteral("eng"));
    EXPECT_EQ(prefs.choiceFor(show(300)), QStringLiteral("deu"));

    // The file must agree with the memory: the same 300 shows, from show 1 to show 300.
    const QStringList stored = storedShowKeys();
    ASSERT_EQ(stored.size(), SubtitlePrefs::kMaxShows);
    EXPECT_EQ(stored.first(), show(1));
    EXPECT_EQ(stored.last(), show(300));
}

TEST_F(SubtitlePrefsTest, TheStoredOrderIsTheOrderOfFirstChoiceNotTheAlphabet)
{
    {
        SubtitlePrefs prefs(store());
        // The names are picked so that the order of choice differs from the alphabet, and the last
        // call chooses zulu again, which must not move it to the end.
        prefs.setFor(QStringLiteral("p|zulu"), QStringLiteral("eng"));
        prefs.setFor(QStringLiteral("p|alpha"), QStringLiteral("eng"));
        prefs.setFor(QStringLiteral("p|mike"), QStringLiteral("eng"));
        prefs.setFor(QStringLiteral("p|zulu"), QStringLiteral("fra"));
    }
    const QStringList firstRun{QStringLiteral("p|zulu"), QStringLiteral("p|alpha"), QStringLiteral("p|mike")};
    EXPECT_EQ(storedShowKeys(), firstRun);

    // A new run appends after what it read, without a load of its own first.
    SubtitlePrefs prefs(store());
    // setFor has to take in the stored choices by itself before it writes. Otherwise this first
    // write of the run would replace the three older shows with bravo alone.
    prefs.setFor(QStringLiteral("p|bravo"), QStringLiteral("__off__"));
    EXPECT_EQ(storedShowKeys(), firstRun + QStringList{QStringLiteral("p|bravo")});
    EXPECT_EQ(prefs.choiceFor(QStringLiteral("p|zulu")), QStringLiteral("fra"));
}

TEST_F(SubtitlePrefsTest, AStoredTextThatIsNotAnObjectIsIgnoredWhole)
{
    // An array, a bare string, an object cut off in the middle and an empty text.
    for (const QString &text : {QStringLiteral("[\"p|a\", \"eng\"]"), QStringLiteral("\"p|a\""), QStringLiteral("{\"p|a\": "),
                                QString()}) {
        // The first store() call writes the text; the second flushes it and reopens the file, so
        // load() sees it as a new run would.
        store().setString(SubtitlePrefs::kByShowKey, text);
        SubtitlePrefs prefs(store());
        prefs.load();
        EXPECT_TRUE(prefs.order().isEmpty()) << text.toStdString();
        EXPECT_EQ(prefs.choiceFor(QStringLiteral("p|a")), std::nullopt) << text.toStdString();
        // The unusable text does not block later writes: the next choice replaces it with an
        // object holding just that show.
        prefs.setFor(QStringLiteral("p|b"), QStringLiteral("eng"));
        EXPECT_EQ(storedShowKeys(), QStringList{QStringLiteral("p|b")}) << text.toStdString();
    }

    // Members that are not texts are kept as their JSON text.
    store().setString(SubtitlePrefs::kByShowKey, QStringLiteral("{\"p|n\": 7, \"p|s\": \"eng\"}"));
    SubtitlePrefs prefs(store());
    prefs.load();
    EXPECT_EQ(prefs.choiceFor(QStringLiteral("p|n")), QStringLiteral("7"));
    EXPECT_EQ(prefs.choiceFor(QStringLiteral("p|s")), QStringLiteral("eng"));
}

TEST_F(SubtitlePrefsTest, TheGlobalOffChoiceIsOnlyReadAndAlwaysOnOverridesEverything)
{
    store().setString(SubtitlePrefs::kPreferredKey, QStringLiteral("__off__"));
    SubtitlePrefs prefs(store());
    // A show's own choice comes before the global one, which applies only to shows without an
    // entry.
    prefs.setFor(QStringLiteral("p|a"), QStringLiteral("fra"));
    EXPECT_EQ(prefs.choiceFor(QStringLiteral("p|a")), QStringLiteral("fra"));
    EXPECT_EQ(prefs.choiceFor(QStringLiteral("p|unknown")), SubtitlePrefs::kOff);

    // From here choiceFor answers "on" for each key, whether the show has its own choice or falls
    // under the global off.
    prefs.setAlwaysOn(true);
    const QList<SubtitleTrackInfo> tracks{subTrack("4", QStringLiteral("eng")), subTrack("6", QStringLiteral("fra"))};
    for (const QString &key : {QStringLiteral("p|a"), QStringLiteral("p|unknown")}) {
        EXPECT_EQ(prefs.choiceFor(key), SubtitlePrefs::kOn);
        const SubtitleApply apply = subtitleToApply(prefs.choiceFor(key), tracks, true);
        ASSERT_TRUE(apply.track);
        // Track 4 is simply the first one. The French choice stored for "p|a" would have led to
        // track 6.
        EXPECT_EQ(apply.track->id, QStringLiteral("4"));
    }

    m_store->flush();
    PreferencesStore reader(path());
    EXPECT_EQ(reader.getString(SubtitlePrefs::kPreferredKey), QStringLiteral("__off__"));
    // Only the two known keys are in the file, so setAlwaysOn has written nothing, and the global
    // choice still holds its old text.
    EXPECT_EQ(reader.keys(), (QStringList{SubtitlePrefs::kPreferredKey, SubtitlePrefs::kByShowKey}));
}

TEST_F(SubtitlePrefsTest, TheProcessHasOneStoreOverTheStateLayersPreferences)
{
    // The container only borrows the store, which belongs to the fixture. As a local it is gone
    // before the fixture destroys the store.
    ProviderContainer container({preferencesStoreProvider.overrideWithValue(&store())});
    const std::shared_ptr<SubtitlePrefs> first = container.read(subtitlePrefsProvider);
    first->setFor(QStringLiteral("p|a"), QStringLiteral("eng"));
    // A second read gives the same object. Two objects over one preference would each hold their
    // own list and overwrite each other's choices.
    EXPECT_EQ(container.read(subtitlePrefsProvider), first);
    EXPECT_EQ(storedShowKeys(), QStringList{QStringLiteral("p|a")});
}

TEST(TrackSheetInitialFocus, StartsOnTheSelectedAudioTrackElseTheSubtitles)
{
    using F = TrackSheetFocus;
    struct Case
    {
        const char *name;
        QList<AudioTrackInfo> audio;
        QList<SubtitleTrackInfo> subtitles;
        F focus;
    };
    const QList<SubtitleTrackInfo> subsSelected{subTrack("1", {}), subTrack("2", {}, true)};
    const QList<SubtitleTrackInfo> subsNone{subTrack("1", {}), subTrack("2", {})};
    // Audio comes first whenever there is an audio track, even with a subtitle selected. Its
    // selected track gets the focus, or index 0 if none is. Without audio the selected subtitle
    // gets it, else the off row. Indexes count from 0 within their own list, and -1 goes with the
    // rows that stand for no track.
    const QList<Case> cases{
        {"nothing", {}, {}, {F::none, -1}},
        {"audio selected wins over subtitles", {audioTrack("1"), audioTrack("2", true)}, subsSelected, {F::audio, 1}},
        {"audio, none selected", {audioTrack("1"), audioTrack("2")}, subsSelected, {F::audio, 0}},
        {"subtitle selected", {}, subsSelected, {F::subtitle, 1}},
        {"no subtitle selected: the off row", {}, subsNone, {F::subtitleOff, -1}},
    };
    for (const Case &c : cases) {
        const F got = trackSheetFocus(c.audio, c.subtitles);
        EXPECT_EQ(got.row, c.focus.row) << c.name;
        EXPECT_EQ(got.index, c.focus.index) << c.name;
    }
}

} // namespace
} // namespace zv
