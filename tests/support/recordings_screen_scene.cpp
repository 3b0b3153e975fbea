/*
 * Backs QML tests of the recordings screen with worlds that hold a real recording library over
 * temporary files, while bookings and record-nows live in memory. The QML singleton builds a world
 * on setUp, links its container to the engine and then forwards calls to the newest world. Those
 * calls change files, the in-memory recorder or the clock, and where a provider may have cached
 * the old answer they also set or invalidate it. All ages and offsets count from the world's fake
 * clock, so setUp has to come before anything that reads or changes a world.
 */
#include "support/recordings_screen_scene.h"

#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/recording_library.h"
#include "features/recordings/recordings_routes.h"
#include "features/recordings/schedule_service.h"
#include "state/active_content.h"
#include "state/parental/adult_filter.h"
#include "state/recording_lines.h"
#include "support/memory_recorder.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <list>
#include <memory>

namespace zv::test {
namespace {

// Takes the service by value: the coroutine frame then shares ownership, and the service stays
// alive while the answer is awaited.
QCoro::Task<std::optional<ScheduleTarget>> sceneTarget(std::shared_ptr<PcScheduleService> service)
{
    auto asking = service->target();
    co_return co_await std::move(asking);
}

// The frame keeps the latch that was current when the read began, so a later holdKept does not
// affect a read already waiting. The paths are fetched after the gate opens and so show the
// library as it is at release.
QCoro::Task<QSet<QString>> sceneKept(std::shared_ptr<ReadyLatch> gate, std::shared_ptr<RecordingService> service)
{
    auto waiting = gate->wait();
    co_await std::move(waiting);
    co_return service->keptPaths();
}

// Byte counts, times and ids arrive as double because QML numbers are doubles. An int would be too
// small: 5,000,000,000 free bytes do not fit in 32 bits, while a double holds whole numbers
// exactly up to 2^53.
class RecordingsScene : public QObject
{
    Q_OBJECT
public:
    explicit RecordingsScene(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

    // A new world with this many free bytes on the disk; the screens made after it use it.
    Q_INVOKABLE void setUp(double freeBytes)
    {
        m_scenes.emplace_back(std::make_unique<RecordingsScreenWorld>(qint64(freeBytes)));
        QmlContainerLink::attach(*m_engine, scene().container.get());
    }

    // A recording file of `bytes`, last written `ageMs` before the clock's now; its path.
    Q_INVOKABLE QString addFile(const QString &name, double ageMs, int bytes = 188)
    {
        return scene().addFile(name, qint64(ageMs), bytes);
    }
    Q_INVOKABLE void addFiles(int count) { scene().addFiles(count); }
    Q_INVOKABLE bool exists(const QString &path) const { return QFile::exists(path); }
    // The disk's free bytes from now on; the recorder reads them again once its cached answer
    // is older than its probe's lifetime.
    Q_INVOKABLE void setFreeBytes(double bytes)
    {
        // The new figure is set before the clock moves, so whatever the advance wakes already
        // finds it. The jump also moves now: a booking added afterwards with offset 0 starts 6,000
        // ms later than one added before.
        scene().rig.space.free = qint64(bytes);
        scene().clock.advanceMs(6'000);
    }
    // A running record-now started `secondsAgo` before now, writing `path` when given.
    Q_INVOKABLE void addActive(double id, const QString &title, double secondsAgo, const QString &path = {})
    {
        scene().addActive(qint64(id), title, qint64(secondsAgo), path);
    }
    // A booking starting `startOffsetMs` from now; its id. An id already used shares it.
    Q_INVOKABLE double addBooking(const QString &title, double startOffsetMs, double durationMs, double id = 0)
    {
        ScheduledRecording b;
        b.title = title;
        b.url = QStringLiteral("http://127.0.0.1:9/live.ts");
        b.startMs = scene().clock.nowMs() + qint64(startOffsetMs);
        b.durationMs = qint64(durationMs);
        qint64 given = 0;
        if (id > 0) {
            // Goes straight into the list so that the given id is kept, even when another booking
            // has it. With id 0 or below, the recorder's addBooking supplies the id instead.
            b.id = qint64(id);
            scene().bookings->booked.append(b);
            given = b.id;
        } else {
            given = scene().bookings->addBooking(b);
        }
        // The booking was added behind the container's back; without this the schedule list could
        // go on showing its earlier answer.
        scene().container->invalidate(scheduledRecordingsProvider);
        return double(given);
    }
    Q_INVOKABLE QVariantList stopped() const
    {
        QVariantList ids;
        for (qint64 id : scene().bookings->stopped)
            ids.append(double(id));
        return ids;
    }
    Q_INVOKABLE int bookingCount() const { return int(scene().bookings->booked.size()); }
    Q_INVOKABLE QStringList snacks() const { return scene().snacks; }

    // The kept set stays unread until releaseKept (setUp reads it at once).
    Q_INVOKABLE void holdKept()
    {
        // The closed latch must be in place before the invalidation, or the new read could pick up
        // the open one and finish at once.
        scene().keptGate = std::make_shared<ReadyLatch>();
        scene().container->invalidate(keptRecordingsProvider);
    }
    Q_INVOKABLE void releaseKept() { scene().keptGate->open(); }

    Q_INVOKABLE void advance(int ms) { scene().clock.advanceMs(ms); }

private:
    // Needs an earlier setUp: back() on an empty list is undefined behaviour.
    RecordingsScreenWorld &scene() const { return *m_scenes.back(); }

    QQmlEngine *m_engine;
    // Kept until the probe goes, so a screen that outlives its test never finds its clock or
    // recorder gone.
    std::list<std::unique_ptr<RecordingsScreenWorld>> m_scenes;
};

} // namespace

// Members are initialised in the order the header declares them. The rig is built from prefs,
// secure, clock and folder, so those must stay declared above it.
RecordingsScreenWorld::RecordingsScreenWorld(qint64 freeBytes, std::vector<Override> more)
    : prefs(home.filePath(QStringLiteral("preferences.json")))
    , secure(std::make_unique<MemorySecureBackend>())
    , folder(home.filePath(QStringLiteral("ZelvoView")))
    , rig(prefs, secure, clock, folder)
{
    QDir().mkpath(folder);
    rig.space.free = freeBytes;
    library = std::make_shared<RecordingService>(rig.recorder(), prefs, clock);
    bookings = std::make_shared<MemoryRecorder>([c = &clock] { return c->nowMs(); });
    keptGate = std::make_shared<ReadyLatch>();
    keptGate->open();
    // The kept and snack overrides capture this and run later, so the world must stay at one
    // address. The kept override looks up keptGate on each run, which is how a latch swapped in by
    // holdKept takes effect.
    std::vector<Override> overrides = rig.clockOverrides({
        recordingServiceProvider.overrideWithValue(std::shared_ptr<RecordingService>(library)),
        preferencesStoreProvider.overrideWithValue(&prefs),
        adultVisibilityProvider.overrideWithValue(AdultVisibility::visible),
        memoryRecorderOverride(bookings),
        scheduleTargetProvider.overrideWith([t = rig.scheduleService()](Ref) { return sceneTarget(t); }),
        keptRecordingsProvider.overrideWith([this](Ref) { return sceneKept(keptGate, library); }),
        playerSnackProvider.overrideWithValue(PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) {
            snacks.append(text);
        })),
    });
    for (Override &o : more)
        overrides.push_back(std::move(o));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
}

// Opening the gate lets a kept read that still waits on it finish. The container goes next, while
// the clock, snacks and other members its overrides point to still exist.
RecordingsScreenWorld::~RecordingsScreenWorld()
{
    keptGate->open();
    container.reset();
}

// An existing file of the same name is overwritten; a file that cannot be opened gives an empty
// path.
QString RecordingsScreenWorld::addFile(const QString &name, qint64 ageMs, int bytes)
{
    const QString path = folder + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QByteArray(bytes, '\x47'));
    // Written out first: a later flush would stamp the file again.
    f.flush();
    f.setFileTime(QDateTime::fromMSecsSinceEpoch(clock.nowMs() - ageMs), QFileDevice::FileModificationTime);
    return path;
}

void RecordingsScreenWorld::addFiles(int count)
{
    // Three files get ages of 0, 60,000 and 120,000 ms. The names share one date, so only the
    // modification time orders them. Widening i first keeps the product from overflowing an int.
    for (int i = 0; i < count; ++i)
        addFile(QStringLiteral("Show %1_2026-03-01_2100.ts").arg(i), qint64(i) * 60'000, 1024);
}

// The recording is entered twice, in the recorder's running list and in the provider the screen
// reads, and both must carry the same id. The channel id is the id as text, 7 becoming "7". No
// file is created at the path.
void RecordingsScreenWorld::addActive(qint64 id, const QString &title, qint64 secondsAgo, const QString &path)
{
    ActiveRecording a;
    a.id = id;
    a.title = title;
    a.channelId = QString::number(id);
    a.filePath = path;
    a.startedAtMs = clock.nowMs() - secondsAgo * 1000;
    a.startedHere = true;
    bookings->running.append({a.channelId, a.id, a.filePath, a.title});
    QList<ActiveRecording> list = container->read(activeRecordingsProvider);
    list.append(a);
    container->set(activeRecordingsProvider, list);
}

void registerRecordingsScreenScene()
{
    static const bool registered = [] {
        // The static initialiser runs once per process, so repeated calls register the type once.
        // Each engine that uses the singleton gets its own instance, with its own worlds.
        qmlRegisterSingletonType<RecordingsScene>("ZelvoViewTest", 1, 0, "RecordingsScene",
                                                  [](QQmlEngine *e, QJSEngine *) -> QObject * { return new RecordingsScene(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "recordings_screen_scene.moc"
