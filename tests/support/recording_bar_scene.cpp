#include "support/recording_bar_scene.h"

#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/live/live_routes.h"
#include "features/player/player_launch.h"
#include "features/player/player_routes.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/recording_library.h"
#include "features/recordings/recordings_routes.h"
#include "features/recordings/schedule_service.h"
#include "state/active_content.h"
#include "features/sync/sync_routes.h"
#include "state/line_ledger.h"
#include "state/maker_service.h"
#include "state/playlist_health.h"
#include "state/recording_lines.h"
#include "support/record_now_rig.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <list>
#include <memory>

namespace zv::test {
namespace {

QCoro::Task<bool> barYes()
{
    co_return true;
}

QCoro::Task<bool> barNoCast()
{
    co_return false;
}

const TestMedia::ConstantRateTs &barStream()
{
    static const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(1'000'000, 60);
    return ts;
}

// The recorder, the relay, the stand-in channels ("/live/<id>.ts"; "/live/silent.ts" answers
// 404, so a booking of it never writes a byte) and the container over them, on one limit-1 line.
struct BarWorld
{
    explicit BarWorld(QVariant playerPage)
        : prefs(home.filePath(QStringLiteral("preferences.json")))
        , secure(std::make_unique<MemorySecureBackend>())
        // Far past anything the fake clock reaches: the stand-in's pace is the only limit.
        , rig(prefs, secure, clock, home.filePath(QStringLiteral("ZelvoView")), {.timeouts = std::chrono::hours(10)})
    {
        rig.space = PcDiskSpace{400'000'000'000LL, 500'000'000'000LL};
        for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
            zv::test::StandInChannel live;
            live.file = barStream().file;
            live.pacedBytesPerSecond = barStream().bytesPerSecond;
            serveLive(channels, QStringLiteral("/live/") + id + QStringLiteral(".ts"), live);
        }
        container = std::make_unique<ProviderContainer>(rig.overrides(prefs, {
            preferencesStoreProvider.overrideWithValue(&prefs),
            // One stream at a time on the line.
            activePlaylistAccountProvider.overrideWithValue(
                std::optional<XtreamAccount>(XtreamAccount(QJsonObject{{QStringLiteral("max_connections"), 1}}))),
            playerPageProvider.overrideWithValue(std::move(playerPage)),
            takeOverConfirmerProvider.overrideWithValue(
                TakeOverConfirmer([](QString, std::optional<PendingLineCheck>) { return barYes(); })),
            lineLimitDialogProvider.overrideWithValue(LineLimitDialog([](QObject *, QString, QString) { return barYes(); })),
            playerCastProvider.overrideWithValue(PlayerCast([](ProviderContainer &, CastMediaRequest) { return barNoCast(); })),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { snacks.append(text); })),
        }));
    }
    ~BarWorld()
    {
        rig.dispose(*container);
        container.reset();
    }

    QString channelUrl(const QString &id) const { return channels.url(QStringLiteral("/live/") + id + QStringLiteral(".ts")).toString(); }

    // The capture files that have written a real start of a stream.
    int capturesWritten() const
    {
        int found = 0;
        for (QDirIterator it(rig.folder(), {QStringLiteral("*.ts")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            if (QFileInfo(it.next()).size() >= RecordNowRig::kStartBytes)
                ++found;
        }
        return found;
    }

    QTemporaryDir home;
    FakeClock clock{QDateTime::currentMSecsSinceEpoch()};
    PreferencesStore prefs;
    SecureStore secure;
    RecordNowRig rig;
    StandInServer channels;
    QStringList snacks;
    std::unique_ptr<ProviderContainer> container;
};

class RecordingBarScene : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *clock READ clock NOTIFY worldChanged FINAL)
public:
    explicit RecordingBarScene(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}
    ~RecordingBarScene() override { resetPlayerEntryForTests(); }

    QObject *clock() { return m_worlds.empty() ? nullptr : &world().clock; }

    // A new world; the player route shows `playerPage` (a Component). False when ffmpeg could
    // not make the stand-in stream.
    Q_INVOKABLE bool setUp(QObject *playerPage)
    {
        resetPlayerEntryForTests();
        if (!barStream().ok())
            return false;
        m_worlds.emplace_back(std::make_unique<BarWorld>(QVariant::fromValue(playerPage)));
        QmlContainerLink::attach(*m_engine, world().container.get());
        Q_EMIT worldChanged();
        return true;
    }

    Q_INVOKABLE void advance(int ms) { world().clock.advanceMs(ms); }

    // A record-now of the stand-in channel `id`; true once it counts (its file grew by 200
    // packets and a 200 ms check on the clock saw them). The clock moves on only after the
    // bytes are there, so no check runs ahead of them.
    Q_INVOKABLE bool recordNow(const QString &id, const QString &title)
    {
        BarWorld &w = world();
        const int filesBefore = w.capturesWritten();
        auto done = std::make_shared<std::optional<bool>>();
        auto watched = [](ProviderContainer &c, QString id, QString title, QString url,
                          std::shared_ptr<std::optional<bool>> d) -> QCoro::Task<void> {
            *d = co_await startRecordNowRaw(c, id, std::nullopt, title, url);
        };
        QCoro::connect(watched(*w.container, id, title, w.channelUrl(id), done), this, [] {});
        if (!waitUntil([&] { return w.capturesWritten() > filesBefore; }, std::chrono::seconds(20)))
            return false;
        for (int step = 0; !done->has_value() && step < 50; ++step) {
            w.clock.advanceMs(200);
            spin(1);
        }
        waitUntil([&] { return done->has_value(); });
        return done->value_or(false);
    }

    // Books `title` on channel `id` (an id of no channel books one that sends nothing) from
    // `startOffsetMs` ahead for `durationMs`; true when the recorder took it and the schedule
    // list has it.
    Q_INVOKABLE bool book(const QString &title, const QString &id, double startOffsetMs, double durationMs)
    {
        BarWorld &w = world();
        ScheduleRequest request;
        request.title = title;
        request.url = w.channelUrl(id);
        request.channelId = id;
        request.start = QDateTime::fromMSecsSinceEpoch(w.clock.nowMs() + qint64(startOffsetMs));
        request.durationSeconds = qint64(durationMs) / 1000;
        const bool booked = runTask(w.container->read(scheduleServiceProvider)->schedule(request));
        w.container->invalidate(scheduledRecordingsProvider);
        return booked && waitUntil([&] {
                   const auto *list = w.container->read(scheduledRecordingsProvider).valueOrNull();
                   return list && !list->isEmpty();
               });
    }

    // Waits (on the wall clock, which the stand-in's pace follows) until `files` captures have
    // written a real start of a stream.
    Q_INVOKABLE bool waitForCaptures(int files) { return waitUntil([&] { return world().capturesWritten() >= files; }, std::chrono::seconds(20)); }

    Q_INVOKABLE int activeCount() const { return int(world().container->read(activeRecordingsProvider).size()); }
    Q_INVOKABLE QString activeRelay(int index) const
    {
        return world().container->read(activeRecordingsProvider).value(index).relayUrl.value_or(QString());
    }
    Q_INVOKABLE int capturing() const { return world().rig.recorder().runningCount(); }
    Q_INVOKABLE QStringList snacks() const { return world().snacks; }
    Q_INVOKABLE QString previewRequest() const
    {
        return world().container->read(livePreviewChannelRequestProvider).value_or(QStringLiteral("<none>"));
    }

    // Opens the full-screen player on stand-in channel `id` from `context`, as a screen does,
    // on the line's one stream.
    Q_INVOKABLE void showPlayer(QObject *context, const QString &id, const QString &title)
    {
        Playable p;
        p.url = world().channelUrl(id);
        p.title = title;
        p.kind = PlayKind::live;
        p.contentId = id;
        QCoro::connect(openPlayer(context, *world().container, p), this, [] {});
        // The player takes a loopback address for the recorder's relay and notes no line use:
        // the use a provider's stream of this channel notes is put there as it would be.
        world().container->set(playerLineUseProvider,
                               std::optional<LineUse>(LineUse{QString(), LineUser::playback, title, std::nullopt, std::nullopt, id}));
    }
    Q_INVOKABLE bool playerOnScreen() const { return zv::playerOnScreen(); }
    // The address the player on top of the root navigator was opened on; "" without one.
    Q_INVOKABLE QString playerUrl() const
    {
        Navigator *navigator = Navigator::rootNavigator();
        if (!navigator || navigator->routes().isEmpty() || !zv::playerOnScreen())
            return {};
        auto *launch = qobject_cast<PlayerLaunch *>(navigator->routes().last()->properties().value(QStringLiteral("launch")).value<QObject *>());
        return launch ? launch->args().playable.url : QString();
    }

    // The popup named `name` made over the window of `item`, or null.
    Q_INVOKABLE QObject *popup(QQuickItem *item, const QString &name) const
    {
        if (!item || !item->window())
            return nullptr;
        for (QObject *child : item->window()->contentItem()->children())
            if (child->inherits("QQuickPopup") && child->objectName() == name)
                return child;
        return nullptr;
    }

Q_SIGNALS:
    void worldChanged();

private:
    BarWorld &world() const { return *m_worlds.back(); }

    QQmlEngine *m_engine;
    // Kept until the scene goes, so a bar that outlives its test never finds its clock gone.
    std::list<std::unique_ptr<BarWorld>> m_worlds;
};

} // namespace

void registerRecordingBarScene()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<RecordingBarScene>("ZelvoViewTest", 1, 0, "RecordingBarScene",
                                                    [](QQmlEngine *e, QJSEngine *) -> QObject * { return new RecordingBarScene(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "recording_bar_scene.moc"
