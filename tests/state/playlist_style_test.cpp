/*
 * Checks the functions behind playlist colours and icons without any provider container. A choice
 * is written to a PreferencesStore in a temporary directory, read back as a map of overrides and
 * then turned into a palette index or an icon name; without a colour choice the index comes from a
 * hash of the playlist's host and its rank among playlists of that host. Writes also run one of
 * two global hooks, which the fixture counts, so a test can tell a local change from a remote one.
 */
#include "state/playlist_style.h"

#include "core/prefs/preferences_store.h"
#include "support/run_task.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;
using namespace zv::test;

namespace {

// The type follows from whether a server address is present at all, so a blank one still makes an
// xtream playlist.
Playlist playlist(const QString &id, std::optional<QString> serverUrl, std::optional<QString> m3uUrl = std::nullopt)
{
    Playlist p;
    p.id = id;
    p.name = id;
    p.type = serverUrl ? QStringLiteral("xtream") : QStringLiteral("m3u");
    p.serverUrl = std::move(serverUrl);
    p.m3uUrl = std::move(m3uUrl);
    return p;
}

// 31-bit FNV-1a of these texts modulo 12, worked out apart from the code under test.
constexpr int kPanelHash = 2;     // "panel.example.com"
// Hashed in lower case, though the test writes the path as /home/User/List.m3u.
constexpr int kLocalPathHash = 11; // "/home/user/list.m3u"
constexpr int kEmptyIdHash = 7;    // "p-empty"

class PlaylistStyleTest : public ::testing::Test
{
protected:
    // The hooks are global and capture this fixture, so TearDown has to clear them before the
    // fixture is destroyed.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        setPlaylistStyleChangedHook([this] { ++m_localHooks; });
        setRemotePlaylistStyleAppliedHook([this] { ++m_remoteHooks; });
    }
    void TearDown() override
    {
        setPlaylistStyleChangedHook({});
        setRemotePlaylistStyleAppliedHook({});
    }

    PreferencesStore &prefs() { return *m_prefs; }
    PlaylistStyleOverrides colours() { return runTask(allPlaylistColours(prefs())); }
    PlaylistStyleOverrides icons() { return runTask(allPlaylistIcons(prefs())); }

    // Declared ahead of the store, so it is destroyed after it and the store never outlives its
    // directory.
    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_prefs;
    int m_localHooks = 0;
    int m_remoteHooks = 0;
};

} // namespace

TEST(PlaylistStyleTables, PaletteAndIconsHaveTheirFullSize)
{
    // Twelve is also the modulus of the derived index, and it shares no factor with the step of
    // five.
    EXPECT_EQ(playlistPalette.size(), 12u);
    // The top byte is alpha, so each colour must be fully opaque.
    for (const quint32 argb : playlistPalette)
        EXPECT_EQ(argb >> 24, 0xFFu) << std::hex << argb;

    // An ASSERT, because the fixed positions read next need the full table.
    ASSERT_EQ(playlistIconChoices.size(), 127);
    EXPECT_EQ(playlistIconChoices.first(), QStringLiteral("looks_one"));
    // Stored icon choices are positions in this table, so moving an entry would change the icon of
    // playlists already set.
    EXPECT_EQ(playlistIconChoices.at(118), QStringLiteral("category"));
    const QSet<QString> distinct(playlistIconChoices.cbegin(), playlistIconChoices.cend());
    EXPECT_EQ(distinct.size(), 127);
    for (const QString &name : playlistIconChoices)
        EXPECT_FALSE(name.isEmpty());
}

TEST(PlaylistStyleHost, IgnoresSchemePortPathAndCase)
{
    struct Case
    {
        const char *label;
        std::optional<QString> server;
        std::optional<QString> m3u;
        QString host;
    };
    // A blank server address counts as absent and the M3U address is tried next. Text in which no
    // host is found is returned whole, trimmed and in lower case, so a local file still gives a
    // stable colour.
    const QList<Case> cases = {
        {"xtream address in capitals", QStringLiteral("  HTTP://Panel.Example.COM:8080/c/  "), std::nullopt,
         QStringLiteral("panel.example.com")},
        {"no scheme", QStringLiteral("panel.example.com:25461"), std::nullopt, QStringLiteral("panel.example.com")},
        {"blank server, m3u url", QStringLiteral("   "), QStringLiteral("https://panel.example.com/get.php?type=m3u"),
         QStringLiteral("panel.example.com")},
        {"server wins over m3u", QStringLiteral("http://other.tv"), QStringLiteral("https://panel.example.com/list"),
         QStringLiteral("other.tv")},
        {"m3u that is no url", std::nullopt, QStringLiteral(" /home/User/List.m3u "), QStringLiteral("/home/user/list.m3u")},
        {"neither", std::nullopt, std::nullopt, QString()},
        {"both blank", QStringLiteral(" "), QStringLiteral(" "), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(playlistProviderHost(playlist(QStringLiteral("p"), c.server, c.m3u)), c.host) << c.label;
}

TEST_F(PlaylistStyleTest, AChosenColourWrapsIntoThePalette)
{
    const QList<Playlist> list = {playlist(QStringLiteral("pl-1"), QStringLiteral("http://panel.example.com"))};
    struct Case
    {
        int stored;
        int index;
    };
    // Wrapping is the remainder by 12: 14 gives 2, 25 gives 1, and 11 stays.
    for (const Case c : {Case{14, 2}, Case{0, 0}, Case{11, 11}, Case{25, 1}}) {
        runTask(setPlaylistColour(QStringLiteral("pl-1"), c.stored, prefs()));
        EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-1"), colours(), list), c.index) << c.stored;
    }
    // The map is handed in directly here, and the colour itself fixes which entry stands at index
    // 2.
    EXPECT_EQ(playlistPalette[size_t(playlistColourIndex(QStringLiteral("pl-1"), {{QStringLiteral("pl-1"), 14}}, list))],
              0xFF43A047u);

    // A negative choice is kept in the store but read as none: the derived colour shows.
    runTask(setPlaylistColour(QStringLiteral("pl-1"), -4, prefs()));
    EXPECT_EQ(prefs().getInt(QStringLiteral("playlist_colour_pl-1")), -4);
    // The negative value is dropped when the map is read, not when it is written; icons differ and
    // remove the key at once.
    EXPECT_FALSE(colours().contains(QStringLiteral("pl-1")));
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-1"), colours(), list), kPanelHash);
}

TEST(PlaylistStyleColour, PlaylistsOfOneHostStepByFivePerRank)
{
    const Playlist xtreamB = playlist(QStringLiteral("pl-b"), QStringLiteral("http://PANEL.example.com:8080"));
    const Playlist m3uC = playlist(QStringLiteral("pl-c"), std::nullopt, QStringLiteral("https://panel.example.com/get.php"));
    const Playlist elsewhere = playlist(QStringLiteral("pl-0"), QStringLiteral("http://other.tv"));

    // The Xtream address in capitals and the M3U URL name one host; the other host takes no rank.
    const QList<Playlist> two = {m3uC, elsewhere, xtreamB};
    // pl-c comes first in the list, yet pl-b takes rank 0, since ranks follow the ids. The hash is
    // 2, so the indexes are 2 and 7.
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-b"), {}, two), kPanelHash);
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-c"), {}, two), (kPanelHash + 5) % 12);

    // A third playlist whose id sorts first moves both others one rank on.
    const QList<Playlist> three = two + QList<Playlist>{playlist(QStringLiteral("pl-a"), QStringLiteral("panel.example.com"))};
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-a"), {}, three), kPanelHash);
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-b"), {}, three), (kPanelHash + 5) % 12);
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-c"), {}, three), (kPanelHash + 10) % 12);

    // Twelve playlists of one provider wear twelve colours.
    QList<Playlist> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(playlist(QStringLiteral("id-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("panel.example.com")));
    QSet<int> indexes;
    for (const Playlist &p : twelve)
        indexes.insert(playlistColourIndex(p.id, {}, twelve));
    // Steps of five reach every index before one repeats: 2, 7, 0, 5, 10, 3, 8, 1, 6, 11, 4, 9. A
    // thirteenth playlist would share the first one's colour.
    EXPECT_EQ(indexes.size(), 12);
}

TEST(PlaylistStyleColour, DerivedWithoutAUsableHost)
{
    const QList<Playlist> list = {
        playlist(QStringLiteral("pl-path"), QStringLiteral(""), QStringLiteral("/home/User/List.m3u")),
        playlist(QStringLiteral("p-empty"), std::nullopt, std::nullopt),
    };
    // The whole trimmed text stands in for the host.
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-path"), {}, list), kLocalPathHash);
    // No address at all: the id itself is hashed.
    EXPECT_EQ(playlistColourIndex(QStringLiteral("p-empty"), {}, list), kEmptyIdHash);
    // Not in the list.
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-gone"), {}, list), 0);
    EXPECT_EQ(playlistColourIndex(QStringLiteral("pl-gone"), {}, {}), 0);
}

TEST_F(PlaylistStyleTest, IconsOutsideTheTableShowNone)
{
    struct Case
    {
        // None here asks for removal of the choice; keyKept says whether the preference is still
        // there afterwards.
        std::optional<int> stored;
        std::optional<QString> icon;
        bool keyKept;
    };
    // The cases share one store and run in order, so each overwrites or removes what the last one
    // left. 126 is the last valid position; 127 is stored all the same but shows no icon.
    const QList<Case> cases = {
        {0, QStringLiteral("looks_one"), true},
        {12, QStringLiteral("star"), true},
        {126, playlistIconChoices.last(), true},
        {127, std::nullopt, true},
        // A negative icon or none removes the key rather than storing it.
        {-1, std::nullopt, false},
        {5, QStringLiteral("looks_6"), true},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        runTask(setPlaylistIcon(QStringLiteral(" pl-1 "), c.stored, prefs()));
        EXPECT_EQ(playlistIcon(QStringLiteral("pl-1"), icons()), c.icon) << c.stored.value_or(-999);
        EXPECT_EQ(prefs().contains(QStringLiteral("playlist_icon_pl-1")), c.keyKept) << c.stored.value_or(-999);
    }
    // A negative value can't come from icons(), but a map built elsewhere may hold one.
    EXPECT_EQ(playlistIcon(QStringLiteral("pl-1"), {{QStringLiteral("pl-1"), -3}}), std::nullopt);
}

TEST_F(PlaylistStyleTest, ChoicesAreStoredUnderTheTrimmedIdAndRunTheLocalHook)
{
    runTask(setPlaylistColour(QStringLiteral("  pl-1 "), 3, prefs()));
    runTask(setPlaylistIcon(QStringLiteral("pl-1"), 40, prefs()));
    EXPECT_EQ(prefs().getInt(QStringLiteral("playlist_colour_pl-1")), 3);
    EXPECT_EQ(prefs().getInt(QStringLiteral("playlist_icon_pl-1")), 40);
    EXPECT_EQ(m_localHooks, 2);
    EXPECT_EQ(m_remoteHooks, 0);

    // A blank id changes nothing and runs no hook.
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        runTask(setPlaylistColour(blank, 5, prefs()));
        runTask(setPlaylistIcon(blank, 5, prefs()));
        runTask(forgetPlaylistColour(blank, prefs()));
        runTask(applyRemotePlaylistStyle(blank, 5, 5, prefs()));
    }
    // No key ending in an empty id has appeared beside the two from before.
    EXPECT_EQ(prefs().keys(), QStringList({"playlist_colour_pl-1", "playlist_icon_pl-1"}));
    EXPECT_EQ(m_localHooks, 2);
    EXPECT_EQ(m_remoteHooks, 0);

    // None removes a colour choice.
    runTask(setPlaylistColour(QStringLiteral("pl-1"), std::nullopt, prefs()));
    EXPECT_FALSE(prefs().contains(QStringLiteral("playlist_colour_pl-1")));
    // Removing a choice is a change too and runs the hook.
    EXPECT_EQ(m_localHooks, 3);
}

TEST_F(PlaylistStyleTest, ForgettingRemovesBothChoicesWithOneHookPerChoice)
{
    runTask(setPlaylistColour(QStringLiteral("pl-1"), 3, prefs()));
    runTask(setPlaylistIcon(QStringLiteral("pl-1"), 7, prefs()));
    runTask(setPlaylistColour(QStringLiteral("pl-2"), 9, prefs()));
    // Drops the three runs caused by the setup above.
    m_localHooks = 0;

    runTask(forgetPlaylistColour(QStringLiteral(" pl-1"), prefs()));
    EXPECT_EQ(prefs().keys(), QStringList({"playlist_colour_pl-2"}));
    // One run for the colour and one for the icon; pl-2 is left alone.
    EXPECT_EQ(m_localHooks, 2);
    EXPECT_EQ(m_remoteHooks, 0);
}

TEST_F(PlaylistStyleTest, ARemoteStyleRunsOnlyTheRemoteHook)
{
    runTask(applyRemotePlaylistStyle(QStringLiteral("pl-1"), 4, 9, prefs()));
    EXPECT_EQ(colours(), (PlaylistStyleOverrides{{QStringLiteral("pl-1"), 4}}));
    EXPECT_EQ(icons(), (PlaylistStyleOverrides{{QStringLiteral("pl-1"), 9}}));

    // None or a negative value removes the choice, for either half.
    runTask(applyRemotePlaylistStyle(QStringLiteral("pl-1"), -1, std::nullopt, prefs()));
    EXPECT_TRUE(colours().isEmpty());
    EXPECT_TRUE(icons().isEmpty());
    runTask(applyRemotePlaylistStyle(QStringLiteral(" pl-1 "), std::nullopt, 2, prefs()));
    EXPECT_TRUE(colours().isEmpty());
    EXPECT_EQ(icons(), (PlaylistStyleOverrides{{QStringLiteral("pl-1"), 2}}));

    // One run per call, however many halves it sets or removes.
    EXPECT_EQ(m_remoteHooks, 3);
    EXPECT_EQ(m_localHooks, 0);
}

TEST_F(PlaylistStyleTest, OverrideMapsReadOnlyNonNegativeIntegers)
{
    // Only an integer of 0 or more under the exact prefix gets into the map. The text 5, the real
    // 5.0 and the negative number are passed over, as are keys where the prefix is altered or not
    // at the start.
    prefs().setInt(QStringLiteral("playlist_colour_pl-1"), 14);
    prefs().setInt(QStringLiteral("playlist_colour_pl-neg"), -2);
    prefs().setString(QStringLiteral("playlist_colour_pl-text"), QStringLiteral("5"));
    prefs().setDouble(QStringLiteral("playlist_colour_pl-real"), 5.0);
    prefs().setInt(QStringLiteral("playlist_icon_pl-1"), 200);
    prefs().setInt(QStringLiteral("playlist_colours_pl-x"), 1);
    prefs().setInt(QStringLiteral("my_playlist_colour_pl-y"), 1);

    EXPECT_EQ(colours(), (PlaylistStyleOverrides{{QStringLiteral("pl-1"), 14}}));
    // 200 is beyond the icon table but stays in the map; playlistIcon is what turns it away.
    EXPECT_EQ(icons(), (PlaylistStyleOverrides{{QStringLiteral("pl-1"), 200}}));
}

TEST_F(PlaylistStyleTest, ALaterHookReplacesTheEarlierOne)
{
    int first = 0;
    int second = 0;
    // Both hooks refer to locals of this test, which is one more reason they must not outlast it.
    setPlaylistStyleChangedHook([&] { ++first; });
    setPlaylistStyleChangedHook([&] { ++second; });
    runTask(setPlaylistColour(QStringLiteral("pl-1"), 1, prefs()));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // Without a hook a change still lands.
    setPlaylistStyleChangedHook({});
    setRemotePlaylistStyleAppliedHook({});
    runTask(setPlaylistColour(QStringLiteral("pl-1"), 2, prefs()));
    runTask(applyRemotePlaylistStyle(QStringLiteral("pl-1"), 6, std::nullopt, prefs()));
    EXPECT_EQ(prefs().getInt(QStringLiteral("playlist_colour_pl-1")), 6);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(m_remoteHooks, 0);
}
