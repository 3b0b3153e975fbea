// The About and Advanced pages' steps, against the maker's service stand-in and a real database.

#include "features/settings/system_sections.h"

#include "state/app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "data/repositories/playlist_repository.h"
#include "state/maker_service.h"
#include "support/maker_service_standin.h"
#include "support/xtream_panel.h"

#include <QSignalSpy>

#include <stdexcept>

namespace zv::test {
namespace {

class SystemSectionsTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        AppScopeTest::SetUp();
    }
    void TearDown() override
    {
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }

    // The scope again, with a playlist clean-up that fails for `failingId`.
    void failDeletionOf(const QString &failingId)
    {
        m_container->dispose();
        AppDatabaseOptions db;
        db.directory = m_dir.path();
        db.syncSignal = &m_sync;
        PlaylistRepositoryOptions playlists;
        playlists.preferences = m_prefs.get();
        playlists.apiOptions.clock = &m_instant;
        playlists.deleteCleanups.push_back([failingId](QString id, PreferencesStore &) -> QCoro::Task<void> {
            if (id == failingId)
                throw std::runtime_error("cannot clean up");
            co_return;
        });
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseOptionsProvider.overrideWithValue(db),
            secureStorageProvider.overrideWithValue(m_secure.get()),
            playlistRepositoryOptionsProvider.overrideWithValue(playlists),
            preferencesStoreProvider.overrideWithValue(m_prefs.get()),
            healthClockProvider.overrideWithValue(static_cast<Clock *>(&m_wall)),
        });
    }

    QStringList playlistIds()
    {
        QStringList ids;
        for (const Playlist &p : runTask(db().allPlaylists()))
            ids.append(p.id);
        ids.sort();
        return ids;
    }

    MakerServiceStandIn m_service;
};

TEST_F(SystemSectionsTest, NothingLocalGoesWhenTheServiceDidNotConfirm)
{
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    runTask(db().putCache(QStringLiteral("live_streams_a"), QStringLiteral("[]")));
    const struct
    {
        const char *how;
        std::function<void()> arrange;
    } faults[] = {
        {"refused", [this] { m_service.setFault(QStringLiteral("delete-device"), ServiceFault{503}); }},
        // No device key yet and the registration cannot reach the service.
        {"unregistered", [this] { m_service.setFault(QStringLiteral("register"), ServiceFault{500}); }},
    };
    for (const auto &f : faults) {
        f.arrange();
        EXPECT_EQ(runTask(deleteMyData(c())), DataDeletion::Failed) << f.how;
        EXPECT_EQ(playlistIds(), (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << f.how;
        EXPECT_TRUE(runTask(db().getCache(QStringLiteral("live_streams_a"), std::chrono::hours(1)))) << f.how;
    }
}

TEST_F(SystemSectionsTest, ConfirmedDeletionEmptiesThisComputerAndRegistersAfresh)
{
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    runTask(db().putCache(QStringLiteral("live_streams_a"), QStringLiteral("[]")));
    runTask(db().putCache(QStringLiteral("recent_search_default"), QStringLiteral("[\"news\"]")));
    const QString firstKey = runTask(c().read(linkInfoProvider.future())).deviceKey;

    EXPECT_EQ(runTask(deleteMyData(c())), DataDeletion::Deleted);
    EXPECT_TRUE(playlistIds().isEmpty());
    EXPECT_FALSE(runTask(db().getCache(QStringLiteral("live_streams_a"), std::chrono::hours(1))));
    EXPECT_EQ(m_service.callCount(QStringLiteral("delete-device")), 1);
    // The registration is built again: a new key.
    const QString nextKey = runTask(c().read(linkInfoProvider.future())).deviceKey;
    EXPECT_FALSE(nextKey.isEmpty());
    EXPECT_NE(nextKey, firstKey);
}

TEST_F(SystemSectionsTest, OneFailingPlaylistLeavesTheOthersGoingAndSaysSo)
{
    failDeletionOf(QStringLiteral("b"));
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    addRow(QStringLiteral("c"), false, 2);
    runTask(db().putCache(QStringLiteral("live_streams_c"), QStringLiteral("[]")));
    EXPECT_EQ(runTask(deleteMyData(c())), DataDeletion::DeletedPartly);
    EXPECT_TRUE(playlistIds().isEmpty());
    EXPECT_FALSE(runTask(db().getCache(QStringLiteral("live_streams_c"), std::chrono::hours(1))));
}

TEST_F(SystemSectionsTest, UpdateCheckAlwaysEndsOnTheLatestVersion)
{
    AboutSectionState about;
    about.attach(c());
    QStringList notices;
    QObject::connect(&about, &AboutSectionState::notice, [&](const QString &text) { notices.append(text); });
    runTask(about.checkForUpdatesTask());
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Checking for updates…"), QStringLiteral("You're on the latest version")}));
    // The device id shows once it is known, grouped.
    EXPECT_TRUE(waitUntil([&] { return about.deviceIdText().contains(u'-'); }));
    EXPECT_EQ(about.deviceIdText(), about.deviceIdText().toUpper());
}

TEST_F(SystemSectionsTest, ClearingAndResyncingKeepRecentSearches)
{
    addRow(QStringLiteral("a"), true, 0);
    AdvancedSectionState advanced;
    advanced.attach(c());
    QStringList notices;
    QObject::connect(&advanced, &AdvancedSectionState::notice, [&](const QString &text) { notices.append(text); });
    const auto step = [&](const char *name) {
        runTask(db().putCache(QStringLiteral("live_streams_a"), QStringLiteral("[]")));
        runTask(db().putCache(QStringLiteral("recent_search_default"), QStringLiteral("[\"news\"]")));
        if (QByteArray(name) == "clear")
            runTask(advanced.clearCacheTask());
        else
            runTask(advanced.forceResyncTask());
        EXPECT_FALSE(runTask(db().getCache(QStringLiteral("live_streams_a"), std::chrono::hours(1)))) << name;
        EXPECT_EQ(runTask(db().getCache(QStringLiteral("recent_search_default"), std::chrono::hours(1))),
                  QStringLiteral("[\"news\"]"))
            << name;
    };
    step("clear");
    step("resync");
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Cache cleared"), QStringLiteral("Resyncing…")}));
}

TEST_F(SystemSectionsTest, RefreshChoiceIsStoredOnlyWhenItChanges)
{
    AdvancedSectionState advanced;
    advanced.attach(c());
    EXPECT_EQ(advanced.catalogRefresh(), 1);
    EXPECT_EQ(advanced.refreshSubtitle(), QStringLiteral("How often to refresh the channel & content lists · Once a day"));
    advanced.setCatalogRefresh(1);
    EXPECT_FALSE(m_prefs->getInt(CatalogRefreshNotifier::key).has_value());
    advanced.setCatalogRefresh(3);
    EXPECT_EQ(advanced.catalogRefresh(), 3);
    EXPECT_EQ(m_prefs->getInt(CatalogRefreshNotifier::key), 3);
    EXPECT_TRUE(advanced.refreshSubtitle().endsWith(QStringLiteral("Once a week")));
}

TEST(SystemSections, LicencesNameEveryLinkedLibraryWithItsLicence)
{
    const QVariantList libraries = linkedLibraries();
    QStringList names;
    for (const QVariant &entry : libraries) {
        const QVariantMap m = entry.toMap();
        names.append(m.value(QStringLiteral("name")).toString());
        EXPECT_FALSE(m.value(QStringLiteral("licence")).toString().isEmpty());
    }
    for (const char *name : {"Qt", "QCoro", "QtKeychain", "libmpv", "SQLite", "OpenSSL", "zlib"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
}

} // namespace
} // namespace zv::test
