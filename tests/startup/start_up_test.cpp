#include "startup/start_up.h"

#include "core/crash/crash_log.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/app_secure_storage.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "core/shell/desktop_exit.h"
#include "data/device/device_repository.h"
#include "state/app_container.h"
#include "state/channel_logo_state.h"
#include "state/preference_switches.h"
#include "support/env_override.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonArray>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zv::test {
namespace {

TEST(StartUp, BuildNumbersThatAreNotNumbersGiveZero)
{
    // Spaces around the number are accepted, but the whole text has to be an integer: "1.2" gives
    // 0, not 1.
    for (const auto &[text, expected] : {std::pair{"42", 42}, std::pair{" 7 ", 7}, std::pair{"abc", 0}, std::pair{"", 0}, std::pair{"1.2", 0}})
        EXPECT_EQ(parseBuildNumber(QString::fromLatin1(text)), expected) << text;
}

// Once per process: ctest runs each case in a process of its own.
TEST(StartUp, ASavedSingleScopeStartsTheContainerAndTheQuitSequenceIsReady)
{
    // Saved before startApp, so that the container finds it when it is built.
    saveVodScope(QStringLiteral("p7"), PreferencesStore::instance());
    QQmlEngine engine;
    runTask(startApp(engine));
    ASSERT_NE(appContainer(), nullptr);
    EXPECT_EQ(appContainer()->read(vodScopeProvider), std::optional<QString>(QStringLiteral("p7")));
    EXPECT_TRUE(DesktopExit::sequence().isServingLifecycle());
    EXPECT_GE(DesktopExit::sequence().stepCount(), 1) << "the recorder's step";
    EXPECT_FALSE(appVersion().isEmpty());
    // The preference is stored outside the container, so it is removed here and does not stay for
    // a later run.
    saveVodScope(std::nullopt, PreferencesStore::instance());
    appContainer()->dispose();
}

TEST(StartUp, TheChannelLogoCacheIsReadWhileStarting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("channel_logos.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"bbc one": {"u": "https://l.test/a.png", "d": 1}})");
    // Closed before start-up reads it, since the bytes may still sit in the file's buffer until
    // then.
    file.close();
    resetChannelLogoStateForTests(systemClock(), path);

    QQmlEngine engine;
    runTask(startApp(engine));
    // The name is looked up in another case than the cache's key, and still has to match. The wait
    // allows the read to finish after startApp has returned.
    EXPECT_TRUE(waitUntil([] { return canonicalLogoFor(QStringLiteral("BBC One")).has_value(); }));
    appContainer()->dispose();
    // Takes the cache off the temporary file before the folder is removed at the end of the test.
    resetChannelLogoStateForTests(systemClock(), QString());
}

// The keychain start-up meets, noting the name of every key it is asked to read.
class NotingSecureBackend final : public SecureBackend
{
public:
    // The list is shared because the backend moves into the secure store, where the test can no
    // longer reach it.
    explicit NotingSecureBackend(std::shared_ptr<QStringList> reads) : m_reads(std::move(reads)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Noted before the key is moved into the real read; afterwards it could be empty.
        m_reads->append(key);
        return m_memory.read(std::move(key));
    }
    QCoro::Task<void> write(QString key, QString value) override { return m_memory.write(std::move(key), std::move(value)); }
    QCoro::Task<void> remove(QString key) override { return m_memory.remove(std::move(key)); }

private:
    std::shared_ptr<QStringList> m_reads;
    MemorySecureBackend m_memory;
};

// Start-up's crash upload. The suite has a home of its own, so the journal in the application
// folder is nobody else's.
class StartUpCrashUpload : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Set up once for the suite and before any test asks for the journal, whose path lies
        // below HOME.
        s_home = new QTemporaryDir;
        s_homeOverride = new EnvOverride("HOME", s_home->path().toUtf8());
    }
    static void TearDownTestSuite()
    {
        // The override ends before the folder that it points at is deleted.
        delete s_homeOverride;
        delete s_home;
    }
    void SetUp() override
    {
        auto store = std::make_unique<SecureStore>(std::make_unique<NotingSecureBackend>(m_reads));
        // Start-up finds a device id already stored, so the uploaded report can be compared with a
        // known value. The write has to come before the store is handed over.
        runTask(store->write(DeviceRepository::idKey, kDeviceId));
        setAppSecureStorageForTesting(std::move(store));
        setMakerServiceBase(m_service.base());
        CrashLog::init();
        // The tests delete and overwrite the journal, so a path outside the temporary home must
        // stop them before their body runs.
        ASSERT_TRUE(CrashLog::journalPath().startsWith(s_home->path()));
    }
    void TearDown() override
    {
        QFile::remove(CrashLog::journalPath());
        setMakerServiceBase(QUrl());
        setAppSecureStorageForTesting(nullptr);
    }

    // How often the keychain was asked for the device id. The store serves one operation at a
    // time in call order, so every read asked for before this one has been served.
    int deviceIdReads()
    {
        // This read is noted in the list as well, under a key of its own, and so does not change
        // the count below.
        runTask(appSecureStorage().read(QStringLiteral("after start-up")));
        return int(m_reads->count(DeviceRepository::idKey));
    }

    static inline const QString kDeviceId = QStringLiteral("A1B2C3D4E5F6");
    static inline QTemporaryDir *s_home = nullptr;
    static inline EnvOverride *s_homeOverride = nullptr;
    std::shared_ptr<QStringList> m_reads = std::make_shared<QStringList>();
    MakerServiceStandIn m_service;
};

TEST_F(StartUpCrashUpload, TheDeviceIdIsReadOnlyWhenThereIsAReportToSend)
{
    struct Case
    {
        const char *name;
        // Kept apart from an empty array, which creates a file without content.
        std::optional<QByteArray> journal; // none: no journal file
        int reports;
    };
    const Case cases[] = {
        {"no journal", std::nullopt, 0},
        {"an empty journal", QByteArray(), 0},
        {"only blank lines", QByteArray("\n  \n"), 0},
        {"one report", QByteArray(R"({"ts":"2024-01-01T00:00:00.000Z","kind":"zone","error":"boom","stack":""})"
                                  "\n"),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = CrashLog::journalPath();
        // The cases share one path, so what an earlier one left must go first, above all for the
        // case that wants no file.
        QFile::remove(journal);
        if (c.journal) {
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.journal);
        }
        // Forgets the reads and calls of the set-up and of earlier cases, so the counts below
        // belong to this start alone.
        m_reads->clear();
        m_service.clearCalls();

        QQmlEngine engine;
        runTask(startApp(engine));
        if (c.reports > 0) {
            // The upload may go on after startApp returns; the journal's disappearance marks the
            // point from which the calls can be counted.
            EXPECT_TRUE(waitUntil([&] { return !QFile::exists(journal); })) << "the report was taken";
            const QList<ServiceCall> uploads = m_service.calls(QStringLiteral("crash"));
            ASSERT_EQ(uploads.size(), 1);
            EXPECT_EQ(uploads.first().json().value(QLatin1String("device_id")).toString(), kDeviceId);
            EXPECT_EQ(uploads.first().json().value(QLatin1String("reports")).toArray().size(), c.reports);
            EXPECT_EQ(deviceIdReads(), 1);
        } else {
            // Asked first because it waits until earlier keychain reads have been served. Blank
            // lines count as no report, so a file that merely exists is not enough to cause a
            // read.
            EXPECT_EQ(deviceIdReads(), 0) << "the keychain is not asked for the device id";
            EXPECT_EQ(m_service.callCount(QStringLiteral("crash")), 0);
        }
        // Ends this case's container before its engine goes out of scope and the next case starts
        // the app again.
        appContainer()->dispose();
    }
}

} // namespace
} // namespace zv::test
