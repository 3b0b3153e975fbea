#pragma once

// The recording watchdog kept alive as the root view keeps it, for the tests of its ticks.

#include "state/app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "state/maker_service.h"
#include "state/maker_service.h"
#include "state/recording_lines.h"
#include "state/recording_watchdog.h"
#include "support/maker_service_standin.h"
#include "support/memory_recorder.h"

#include <QFile>

namespace zv::test {

inline QList<qint64> recordingIdsOf(const QList<ActiveRecording> &list)
{
    QList<qint64> ids;
    for (const ActiveRecording &r : list)
        ids.append(r.id);
    return ids;
}

// The watchdog kept alive as the root view keeps it, in a scope with a database, the service
// stand-in and the in-memory recorder, all timers on one fake clock near the real time (a
// re-attached capture must look freshly written).
class RecordingWatchdogTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        m_recorder->relayUrl = QStringLiteral("http://127.0.0.1:1/rec.ts");
        AppScopeTest::SetUp();
        m_watch = std::make_unique<RecordingWatchdogWatch>();
        m_watch->attach(c());
    }
    void TearDown() override
    {
        m_watch.reset();
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }
    std::vector<Override> extraOverrides() override
    {
        return {
            memoryRecorderOverride(m_recorder),
            memoryRelayOverride(m_recorder),
            recordingClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            canRecordProvider.overrideWithValue(true),
        };
    }

    // A record-now begun here on the playlist; the recorder then lists it as capturing.
    ActiveRecording startRecordNow(const QString &title, const std::optional<QString> &playlistId)
    {
        bool done = false, ok = false;
        auto task = [](ProviderContainer &c, QString t, std::optional<QString> p, bool &d, bool &started) -> QCoro::Task<void> {
            started = co_await startRecordNowRaw(c, QStringLiteral("ch-") + t, p, t, QStringLiteral("http://panel.example/live/1.ts"));
            d = true;
        }(c(), title, playlistId, done, ok);
        // The record-now checks its file every 200 ms: the first check sees it started.
        for (int step = 0; !done && step < 5; ++step) {
            m_clock.advanceMs(200);
            waitUntil([&] { return done; }, std::chrono::milliseconds(500));
        }
        EXPECT_TRUE(ok) << title.toStdString();
        const QList<ActiveRecording> list = c().read(activeRecordingsProvider);
        const ActiveRecording started = list.isEmpty() ? ActiveRecording{} : list.last();
        m_recorder->running.append(RunningRecordNow{started.channelId, started.id, started.filePath, started.title});
        return started;
    }

    // Moves the clock to the next tick and waits until the watchdog has finished it.
    void nextTick()
    {
        const int before = c().read(recordingWatchdogTicksProvider);
        m_clock.advance(kRecordingWatchEvery);
        ASSERT_TRUE(waitUntil([&] { return c().read(recordingWatchdogTicksProvider) > before; })) << "no tick finished";
    }

    static void grow(const QString &path, qint64 bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(bytes, '\x47'));
    }

    QString playlistOn(const QString &url)
    {
        const Playlist made = runTask(c().read(playlistRepositoryProvider)->addM3u(std::nullopt, url, url.section(u'/', 2, 2)));
        return made.id;
    }
    QString lineKeyOf(const QString &playlistId)
    {
        return runTask(c().read(playlistRepositoryProvider)->lineKeyOf(playlistId)).value_or(QString());
    }

    int orderRequests() const { return m_service.callCount(QStringLiteral("recording-orders")); }
    QList<qint64> listed() { return recordingIdsOf(c().read(activeRecordingsProvider)); }

    FakeClock m_clock{QDateTime::currentMSecsSinceEpoch()};
    MakerServiceStandIn m_service;
    std::shared_ptr<MemoryRecorder> m_recorder = std::make_shared<MemoryRecorder>([this] { return m_clock.nowMs(); });
    std::unique_ptr<RecordingWatchdogWatch> m_watch;
};

} // namespace zv::test
