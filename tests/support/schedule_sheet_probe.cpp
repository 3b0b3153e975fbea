/*
 * Gives QML tests a sheet controller wired to fakes, so bookings, free space, time and snack texts
 * are under the test's control. controller() tears the previous set down and builds a new one in
 * dependency order: clock, memory recorder, gated recorder, container, controller. A booking
 * travels from the sheet through the container's schedule service into the gated recorder, which
 * may hold it, and then into the memory recorder. hold(), release() and setRoom() act on the
 * current set, so controller() has to come before them.
 */
#include "support/schedule_sheet_probe.h"

#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "core/reactive/provider_container.h"
#include "features/recordings/schedule_sheet_controller.h"
#include "support/memory_recorder.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>

namespace zv::test {
namespace {

// The in-memory recorder, whose bookings wait for a gate while the test holds them.
class GatedRecorder final : public ScheduleService
{
public:
    // The probe shares the inner recorder with this wrapper, so it can read the stored bookings
    // and change the free space without going through the gate.
    explicit GatedRecorder(std::shared_ptr<MemoryRecorder> inner) : m_inner(std::move(inner)) {}

    bool available() const override { return m_inner->available(); }
    QCoro::Task<bool> schedule(ScheduleRequest request) override
    {
        // Counted before the gate, so a test sees that a held booking was asked for while nothing
        // is stored yet.
        ++asked;
        // The local copy keeps the latch alive for this waiting booking, because release() drops
        // m_gate right after opening it.
        const std::shared_ptr<ReadyLatch> gate = m_gate;
        if (gate) {
            auto waiting = gate->wait();
            co_await std::move(waiting);
        }
        auto booking = m_inner->schedule(std::move(request));
        co_return co_await std::move(booking);
    }
    QCoro::Task<void> cancel(qint64 id) override { return m_inner->cancel(id); }
    QCoro::Task<void> stopNow(std::optional<qint64> id) override { return m_inner->stopNow(id); }
    QCoro::Task<std::optional<RecordNowStart>> recordNow(QString channelId, QString playlistId, QString title,
                                                         QString url) override
    {
        return m_inner->recordNow(channelId, playlistId, title, url);
    }
    QCoro::Task<QList<ScheduledRecording>> list() override { return m_inner->list(); }
    QCoro::Task<std::optional<RunningRecordNow>> runningRecordNow() override { return m_inner->runningRecordNow(); }
    QCoro::Task<QList<RunningRecordNow>> runningRecordNows() override { return m_inner->runningRecordNows(); }
    QCoro::Task<std::optional<ScheduleTarget>> target() override { return m_inner->target(); }
    QCoro::Task<bool> canBeExact() override { return m_inner->canBeExact(); }

    void hold() { m_gate = std::make_shared<ReadyLatch>(); }
    void release()
    {
        // Without a preceding hold() there is no latch and this does nothing. After the reset
        // later bookings go straight through.
        if (m_gate)
            m_gate->open();
        m_gate.reset();
    }

    int asked = 0;

private:
    std::shared_ptr<MemoryRecorder> m_inner;
    std::shared_ptr<ReadyLatch> m_gate;
};

class ScheduleSheetProbe : public QObject
{
    Q_OBJECT
public:
    explicit ScheduleSheetProbe(QQmlEngine *engine) : m_engine(engine) {}
    ~ScheduleSheetProbe() override { drop(); }

    // A controller for "News 24" opened at `openedAt` (local "yyyy-MM-dd HH:mm:ss") with
    // `roomSeconds` of recording room (negative: no target); owned by the probe until the next.
    Q_INVOKABLE QObject *controller(const QString &openedAt, double roomSeconds)
    {
        // Goes first, because the old controller and container still point at the objects replaced
        // below.
        drop();
        const QDateTime at = QDateTime::fromString(openedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_clock = std::make_unique<FakeClock>(at.toMSecsSinceEpoch());
        FakeClock *clock = m_clock.get();
        // The recorder reads the time through a raw pointer to the fake clock, so m_clock has to
        // outlive its use.
        m_memory = std::make_shared<MemoryRecorder>([clock] { return clock->nowMs(); });
        // A negative room leaves the recorder without a target. Otherwise the room comes on top of
        // the reserve: 60 seconds give kRecordingReserveBytes + 67'500'000 bytes. The cast drops
        // fractions, so 1.9 counts as 1 second.
        if (roomSeconds < 0)
            m_memory->freeSpace = std::nullopt;
        else
            m_memory->freeSpace = ScheduleTarget{kRecordingReserveBytes + qint64(roomSeconds) * 1'125'000, false};
        m_gated = std::make_shared<GatedRecorder>(m_memory);
        m_snacks.clear();
        // The overrides put the gated recorder, the fake clock and a snack sink in place of the
        // real providers. The sink captures this probe, which outlives the container it owns.
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            scheduleServiceProvider.overrideWithValue(std::shared_ptr<ScheduleService>(m_gated)),
            recordingClockProvider.overrideWithValue(static_cast<Clock *>(clock)),
            playerSnackProvider.overrideWithValue(PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) {
                m_snacks.append(text);
            })),
        });
        auto *made = new ScheduleSheetController;
        made->configure({QStringLiteral("News 24"), QStringLiteral("http://panel.test/live/u/p/24.ts"), QStringLiteral("24"),
                         QStringLiteral("pl-1"), false},
                        nullptr);
        made->attach(*m_container);
        // An object without a parent that an invokable returns would otherwise belong to the QML
        // engine, whose garbage collector could delete it while m_controller still uses it.
        QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
        m_controller = made;
        return made;
    }
    // The room changes and the sheet reads it again.
    Q_INVOKABLE void setRoom(double roomSeconds)
    {
        m_memory->freeSpace = ScheduleTarget{kRecordingReserveBytes + qint64(roomSeconds) * 1'125'000, false};
        // Changing the recorder's field does not by itself tell the container, so the provider is
        // invalidated to have the target read again.
        m_container->invalidate(scheduleTargetProvider);
    }
    // Bookings wait until release().
    Q_INVOKABLE void hold() { m_gated->hold(); }
    Q_INVOKABLE void release() { m_gated->release(); }
    // Bookings the recorder was asked for, and those it stored.
    Q_INVOKABLE int asked() const { return m_gated ? m_gated->asked : 0; }
    Q_INVOKABLE int booked() const { return m_memory ? int(m_memory->booked.size()) : 0; }
    Q_INVOKABLE QStringList snacks() const { return m_snacks; }

private:
    void drop()
    {
        // Opens the gate first, so a booking still held is not left waiting on a latch that nobody
        // will open.
        if (m_gated)
            m_gated->release();
        // The controller goes before the container it is attached to, and the clock goes last
        // because the recorder and the container hold raw pointers to it.
        delete m_controller.data();
        m_container.reset();
        m_gated.reset();
        m_memory.reset();
        m_clock.reset();
    }

    QQmlEngine *m_engine;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<MemoryRecorder> m_memory;
    std::shared_ptr<GatedRecorder> m_gated;
    std::unique_ptr<ProviderContainer> m_container;
    // Becomes null by itself if the controller is deleted elsewhere, so drop() cannot delete it
    // twice.
    QPointer<ScheduleSheetController> m_controller;
    QStringList m_snacks;
};

} // namespace

void registerScheduleSheetProbe()
{
    // The static initialiser runs once per process, so repeated calls do not register the type
    // again. The engine owns the probe that the callback creates.
    static const bool registered = [] {
        qmlRegisterSingletonType<ScheduleSheetProbe>("ZelvoViewTest", 1, 0, "ScheduleSheetProbe",
                                                     [](QQmlEngine *e, QJSEngine *) -> QObject * { return new ScheduleSheetProbe(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "schedule_sheet_probe.moc"
