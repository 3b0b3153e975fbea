#include "state/playlist_health.h"

#include "app_scope_fixture.h"

#include "data/playlist_secret_key.h"
#include "support/silent_listener.h"
#include "support/xtream_panel.h"

namespace zv::test {
namespace {

class PlaylistHealthTest : public AppScopeTest
{
protected:
    // Adds active playlist p and stores its login under the same id. A password given here
    // replaces the panel's own, which makes the panel refuse the login.
    void addPanel(const XtreamPanel &panel, const QString &password = {})
    {
        const auto account = panel.account();
        addRow(QStringLiteral("p"), true, 0, panel.baseUrl());
        runTask(m_secure->write(playlistSecretKey(QStringLiteral("p")),
                                XtreamCreds{account.username, password.isEmpty() ? account.password : password, {}, {}}.toJson()));
    }
    // An error also counts as settled, since only the loading state is tested.
    template<typename T>
    bool settled(const AsyncProvider<T> &p)
    {
        return waitUntil([&] {
            const auto v = c().read(p);
            return !v.isLoading();
        });
    }
    PlaylistHealth health() { return c().read(playlistHealthProvider); }
    // Polls because health can read ok until the checks have answered.
    bool becomes(PlaylistHealth wanted)
    {
        return waitUntil([&] { return health() == wanted; });
    }
    qint64 nowSeconds() { return m_wall.nowMs() / 1000; }
};

TEST_F(PlaylistHealthTest, NoPlaylistsIsHealthyWithoutAsking)
{
    ASSERT_TRUE(settled(providerReachableProvider));
    EXPECT_TRUE(*c().read(providerReachableProvider).valueOrNull());
    EXPECT_EQ(health(), PlaylistHealth::ok);
    EXPECT_FALSE(c().read(playlistExpiredProvider));
    EXPECT_FALSE(c().read(providerRefusedProvider));
}

TEST_F(PlaylistHealthTest, AnExpiredAccountIsExpiredAndItsExpiryIsRemembered)
{
    XtreamPanel panel;
    auto account = panel.account();
    // Set before the row is added, so the first answer already carries an expiry one second in the
    // past.
    account.expiry = nowSeconds() - 1;
    panel.setAccount(account);
    addPanel(panel);
    EXPECT_TRUE(becomes(PlaylistHealth::expired));
    EXPECT_TRUE(c().read(playlistUnusableProvider));
    EXPECT_EQ(m_prefs->getInt(kLastExpiryPrefKey + QStringLiteral("p")), std::optional<qint64>(account.expiry));
}

TEST_F(PlaylistHealthTest, ARefusedLineIsRefusedUnlessARememberedExpiryHasPassed)
{
    XtreamPanel panel;
    addPanel(panel, QStringLiteral("wrong"));
    EXPECT_TRUE(becomes(PlaylistHealth::refused));

    m_prefs->setInt(kLastExpiryPrefKey + QStringLiteral("p"), nowSeconds() - 60);
    // The preference was written behind the provider's back, so it has to be read again.
    c().invalidate(rememberedExpiryProvider);
    EXPECT_TRUE(becomes(PlaylistHealth::expired)) << "expiry is tested before refusal";
}

TEST_F(PlaylistHealthTest, AServerThatDoesNotAnswerIsUnreachableButOkWhileTheCheckRuns)
{
    SilentListener silent;
    addRow(QStringLiteral("s"), true, 0, QStringLiteral("http://127.0.0.1:%1").arg(silent.port()));
    EXPECT_TRUE(waitUntil([&] { return c().read(providerReachableProvider).isLoading(); }));
    // 100 ms without an answer shows that ok is no momentary reading taken before the check began.
    spin(100);
    EXPECT_EQ(health(), PlaylistHealth::ok) << "the reachability check is still running";
}

TEST_F(PlaylistHealthTest, ARefusedConnectionIsUnreachable)
{
    addRow(QStringLiteral("d"), true, 0, XtreamPanel::refusedBaseUrl());
    EXPECT_TRUE(becomes(PlaylistHealth::unreachable));
    // Being unreachable does not make a playlist unusable, as being expired does.
    EXPECT_FALSE(c().read(playlistUnusableProvider));
}

TEST_F(PlaylistHealthTest, PublicLinesAreUrlLines)
{
    addRow(QStringLiteral("x"), true, 0, QStringLiteral("http://panel.example:8080"));
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("x")), XtreamCreds{QStringLiteral("u"), QStringLiteral("p"), {}, {}}.toJson()));
    addRow(QStringLiteral("m"), false, 1, QStringLiteral("lists.example"), QStringLiteral("m3u"));
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("m")),
                            XtreamCreds{{}, {}, QStringLiteral("http://lists.example/free/all.m3u8"), {}}.toJson()));
    // x is stored with a username and password, m with only a list address; an id with no row
    // reads as not public.
    const auto isPublic = [&](const char *id) {
        auto reading = c().read(playlistIsPublicProvider(QString::fromLatin1(id)).future());
        return runTask(std::move(reading));
    };
    EXPECT_TRUE(isPublic("m"));
    EXPECT_FALSE(isPublic("x"));
    EXPECT_FALSE(isPublic("unknown"));
}

} // namespace
} // namespace zv::test
