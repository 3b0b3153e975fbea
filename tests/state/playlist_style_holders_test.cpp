#include "state/playlist_style.h"

#include "data/repositories/m3u_content_repository.h"
#include "state/content_actions/content_actions_fixture.h"

#include <QProcess>

using namespace zv;
using namespace zv::test;

namespace {

// The palette index of a host's hash, worked out by a separate implementation of 31-bit FNV-1a.
int referenceHostIndex(const QString &host)
{
    // The host goes in as a plain argument with no shell between, and is hashed as given, so
    // callers pass it in lower case. A Python that is missing or takes over ten seconds gives -1,
    // which the callers test for.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,functools;print(functools.reduce(lambda h,c:((h^ord(c))*16777619)%2**32&0x7FFFFFFF,"
                                 "sys.argv[1],0x811C9DC5)%12)"),
                  host});
    if (!python.waitForFinished(10'000))
        return -1;
    return QString::fromLatin1(python.readAllStandardOutput()).trimmed().toInt();
}

class PlaylistStyleHoldersTest : public ContentActionsTest
{
protected:
    int colourOf(const QString &id) { return c().read(playlistColourIndexProvider(id)); }
    void reloadOverrides()
    {
        c().invalidate(playlistColourOverridesProvider);
        c().invalidate(playlistIconOverridesProvider);
        // Both must settle before a colour or icon is read, or the read could still miss the new
        // choices. A failed ASSERT leaves only this helper, not the test.
        ASSERT_TRUE(settledValue(playlistColourOverridesProvider));
        ASSERT_TRUE(settledValue(playlistIconOverridesProvider));
    }
    std::shared_ptr<ContentRepository> repoOf(const QString &id)
    {
        // Two kinds of nothing are kept apart: no value means the provider never settled and fails
        // the test, while a settled null pointer, as for an unknown id, is passed on.
        const auto repo = settledValue(contentRepoForPlaylistProvider(id));
        EXPECT_TRUE(repo) << id.toStdString();
        return repo.value_or(nullptr);
    }
};

} // namespace

TEST_F(PlaylistStyleHoldersTest, PlaylistsOfOneHostStepByFiveInTheOrderOfTheirIds)
{
    const int h = referenceHostIndex(QStringLiteral("shared.example"));
    ASSERT_GE(h, 0) << "python3 did not answer";
    addRow(QStringLiteral("b"), true, 0, QStringLiteral("http://SHARED.example:8080/panel"));
    addRow(QStringLiteral("c"), false, 1, QStringLiteral("shared.example"));
    waitForPlaylists(2);
    reloadOverrides();
    // Both addresses name shared.example, so b has rank 0 and c rank 1. With h = 9 they would get
    // 9 and (9 + 5) % 12 = 2.
    EXPECT_EQ(colourOf(QStringLiteral("b")), h);
    EXPECT_EQ(colourOf(QStringLiteral("c")), (h + 5) % 12);

    // An id that sorts first takes rank 0 and moves both others on by one rank.
    addRow(QStringLiteral("a"), false, 2, QStringLiteral("https://shared.example"));
    waitForPlaylists(3);
    EXPECT_EQ(colourOf(QStringLiteral("a")), h);
    EXPECT_EQ(colourOf(QStringLiteral("b")), (h + 5) % 12);
    EXPECT_EQ(colourOf(QStringLiteral("c")), (h + 10) % 12);
}

TEST_F(PlaylistStyleHoldersTest, StoredChoicesWinWithinThePaletteAndTheIconTable)
{
    const int h = referenceHostIndex(QStringLiteral("one.example"));
    ASSERT_GE(h, 0) << "python3 did not answer";
    addRow(QStringLiteral("x"), true, 0, QStringLiteral("http://one.example"));
    addRow(QStringLiteral("y"), false, 1, QStringLiteral("http://two.example"));
    waitForPlaylists(2);
    // 14 wraps to 14 % 12 = 2, while icon 127 is one past the last index, 126, and shows none.
    m_prefs->setInt(playlistColourKey(QStringLiteral("y")), 14);
    m_prefs->setInt(playlistColourKey(QStringLiteral("x")), -3);
    m_prefs->setInt(playlistIconKey(QStringLiteral("x")), 127);
    m_prefs->setInt(playlistIconKey(QStringLiteral("y")), 16);
    reloadOverrides();

    EXPECT_EQ(colourOf(QStringLiteral("y")), 2);
    EXPECT_EQ(colourOf(QStringLiteral("x")), h) << "a negative choice is ignored";
    EXPECT_EQ(colourOf(QStringLiteral("nobody")), 0);
    EXPECT_EQ(c().read(playlistIconProvider(QStringLiteral("x"))), std::nullopt);
    EXPECT_EQ(c().read(playlistIconProvider(QStringLiteral("y"))), std::optional<QString>(QStringLiteral("live_tv")));
}

TEST_F(PlaylistStyleHoldersTest, APlaylistThatIsNotActiveReadsItsOwnCatalogue)
{
    XtreamPanel other;
    addPanel(QStringLiteral("p"), true, 0);
    addPanel(QStringLiteral("q"), false, 1, &other);
    addM3u(QStringLiteral("m"), false, 2);
    waitForPlaylists(3);

    const auto repo = repoOf(QStringLiteral("q"));
    ASSERT_TRUE(repo);
    EXPECT_EQ(repo->scope(), QStringLiteral("q"));
    EXPECT_FALSE(runTask(repo->liveCategories()).isEmpty());
    EXPECT_GT(other.requestCount(QStringLiteral("get_live_categories")), 0);
    EXPECT_EQ(m_panel.requestCount(), 0) << "the active panel is not asked";

    const auto m3u = std::dynamic_pointer_cast<M3uContentRepository>(repoOf(QStringLiteral("m")));
    ASSERT_TRUE(m3u);
    EXPECT_EQ(m3u->m3uUrl(), QStringLiteral("http://lists.example/all.m3u"));
    EXPECT_EQ(m3u->scope(), QStringLiteral("m3u:m"));
    EXPECT_FALSE(repoOf(QStringLiteral("unknown")));
}

TEST_F(PlaylistStyleHoldersTest, ABuildOvertakenWhileItsClientIsMadeYieldsNothing)
{
    XtreamPanel other;
    // The one queued fault holds the first sign-in for 400 ms, leaving time to overtake that
    // build.
    other.queueFaults(XtreamPanel::authAction, {PanelFault::stall(400)});
    addPanel(QStringLiteral("p"), true, 0);
    addPanel(QStringLiteral("q"), false, 1, &other);
    waitForPlaylists(2);

    auto subscription = c().listen(contentRepoForPlaylistProvider(QStringLiteral("q")), [](const auto *, const auto &) {});
    // Invalidating before the sign-in has arrived would not catch the build at its waiting point.
    ASSERT_TRUE(waitUntil([&] { return !other.requests(XtreamPanel::authAction).isEmpty(); }));
    c().invalidate(contentRepoForPlaylistProvider(QStringLiteral("q")));
    const auto repo = repoOf(QStringLiteral("q"));
    ASSERT_TRUE(repo);
    spin(600); // the first build's client is made meanwhile, and goes
    // The same pointer as before shows that the late first build did not replace the second one's
    // result.
    EXPECT_EQ(*c().read(contentRepoForPlaylistProvider(QStringLiteral("q"))).valueOrNull(), repo);
    EXPECT_FALSE(runTask(repo->liveCategories()).isEmpty());
}
