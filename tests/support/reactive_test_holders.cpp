#include "support/reactive_test_holders.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/qml_holder_registry.h"
#include "core/http/public_service_hosts.h"
#include "data/repositories/media_groups_repository.h"
#include "features/home/short_clips.h"
#include "features/guide/standalone_guide_controller.h"
#include "state/active_content.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_lists.h"
#include "state/live/live_schedules.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/fake_youtube_player_controller.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QHash>
#include <QQmlEngine>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace zv::test {
namespace {

// Build and disposal counts, kept in the container so every engine starts from zero.
struct HolderStats
{
    QHash<QString, int> builds;
    QHash<QString, int> disposals;
};

const auto statsProvider = Provider<std::shared_ptr<HolderStats>>([](Ref &) { return std::make_shared<HolderStats>(); });

const auto testCounterProvider = SettableProvider<int>(0);
const auto testDoubledProvider = Provider<int>([](Ref &ref) { return ref.watch(testCounterProvider) * 2; });

QCoro::Task<void> pause(int ms)
{
    auto waiting = timerWait(std::chrono::milliseconds(ms));
    co_await std::move(waiting);
}

const auto testSlowProvider = AsyncProvider<QString>([](Ref ref) -> QCoro::Task<QString> {
    const int n = ref.watch(testCounterProvider);
    co_await pause(30);
    co_return QStringLiteral("slow %1").arg(n);
});

const auto testFailingProvider = AsyncProvider<int>([](Ref) -> QCoro::Task<int> {
    co_await pause(10);
    throw std::runtime_error("stand-in failure");
});

template<Lifetime L>
Family<QString, Provider<QString>> countedItems(const char *tag)
{
    Family<QString, Provider<QString>> family([tag](Ref &ref, const QString &key) {
        const auto stats = ref.read(statsProvider);
        const QString name = QString::fromLatin1(tag) + ':' + key;
        ++stats->builds[name];
        ref.onDispose([stats, name] { ++stats->disposals[name]; });
        return "item " + key;
    });
    return L == Lifetime::AutoDispose ? family.autoDispose() : family;
}

const auto testAutoItemsProvider = countedItems<Lifetime::AutoDispose>("auto");
const auto testKeptItemsProvider = countedItems<Lifetime::KeepAlive>("kept");

// The Live lists of the QML tests: every category lists the same made-up channels, and no
// playlist or database stands behind them.
const auto testLiveChannelsProvider = SettableProvider<QList<LiveChannel>>(QList<LiveChannel>{});

QList<LiveChannel> testLiveChannels(int count)
{
    QList<LiveChannel> channels;
    channels.reserve(count);
    for (int i = 0; i < count; ++i) {
        LiveChannelFields fields;
        fields.streamId = QString::number(i);
        fields.name = QStringLiteral("Channel %1").arg(i);
        channels.append(LiveChannel(std::move(fields)));
    }
    return channels;
}

// The guide of the QML tests: none until a test asks for days of it, then for every stream id
// programmes of 20 to 50 minutes (by the id) from yesterday's start over that many days.
const auto testGuideDaysProvider = SettableProvider<int>(0);

QList<EpgProgramme> testGuide(const QString &streamId, int days)
{
    QList<EpgProgramme> programmes;
    if (days <= 0)
        return programmes;
    const qint64 length = (20 + (qHash(streamId) % 4) * 10) * 60;
    const qint64 from = QDate::currentDate().addDays(-1).startOfDay().toSecsSinceEpoch();
    const qint64 to = QDate::currentDate().addDays(days).startOfDay().toSecsSinceEpoch();
    for (qint64 t = from; t < to; t += length) {
        EpgProgrammeFields fields;
        fields.title = QStringLiteral("Show %1 at %2").arg(streamId).arg(t);
        fields.start = t;
        fields.stop = t + length;
        programmes.append(EpgProgramme(fields));
    }
    return programmes;
}

// The upcoming reminders of the QML tests, set by the tests themselves.
const auto testUpcomingRemindersProvider = SettableProvider<QList<UpcomingReminder>>(QList<UpcomingReminder>{});

// The trending shorts of the QML tests: loading until a test says, then failed or that many
// clips "clip1" … whose stills are on a host that refuses every connection.
constexpr int kShortsLoading = -1;
constexpr int kShortsFailed = -2;
const auto testShortsProvider = SettableProvider<int>(kShortsLoading);

QList<ShortClip> testShorts(int count)
{
    QList<ShortClip> clips;
    for (int i = 1; i <= count; ++i)
        clips.append(ShortClip{QStringLiteral("clip%1").arg(i), QStringLiteral("Clip %1 #short").arg(i), QStringLiteral("Channel %1").arg(i)});
    return clips;
}

// What QML tests call to drive the holders and to see builds and disposals.
class ReactiveProbe : public QObject
{
    Q_OBJECT
public:
    explicit ReactiveProbe(QQmlEngine *engine) : m_engine(engine) {} // owned by the engine as its singleton

    Q_INVOKABLE void setCounter(int value) { container().set(testCounterProvider, value); }
    Q_INVOKABLE int builds(const QString &name) { return container().read(statsProvider)->builds.value(name); }
    Q_INVOKABLE int disposals(const QString &name) { return container().read(statsProvider)->disposals.value(name); }
    Q_INVOKABLE void setLiveChannelCount(int count) { container().set(testLiveChannelsProvider, testLiveChannels(count)); }
    Q_INVOKABLE bool alive(const QString &family, const QString &key)
    {
        return container().contains(family == QLatin1String("auto") ? testAutoItemsProvider(key) : testKeptItemsProvider(key));
    }

    // A live channel as views receive it: an opaque value.
    Q_INVOKABLE QVariant liveChannel(const QString &streamId, const QString &name, const QString &playlistId) const
    {
        LiveChannelFields fields;
        fields.streamId = streamId;
        fields.name = name;
        if (!playlistId.isEmpty())
            fields.playlistId = playlistId;
        return liveChannelVariant(LiveChannel(fields));
    }
    // Every channel's guide: `days` days from yesterday on (0: none).
    Q_INVOKABLE void setGuideDays(int days) { container().set(testGuideDaysProvider, days); }
    // How many of the stream ids "0" .. count - 1 have a schedule holder now.
    Q_INVOKABLE int scheduleHolders(int count)
    {
        int alive = 0;
        for (int i = 0; i < count; ++i)
            alive += container().contains(channelFullScheduleProvider(QString::number(i))) ? 1 : 0;
        return alive;
    }
    Q_INVOKABLE void setLiveTabActive(bool on) { container().set(liveTabActiveProvider, on); }
    // The demo catalogue gives the Live tab a catalogue without any playlist.
    Q_INVOKABLE void setDemoMode(bool on) { container().set(demoModeProvider, on); }

    // A media group of the current profile in the engine's database, with members given as
    // {id, playlistId, title}; answers its id once written.
    Q_INVOKABLE QString seedMediaGroup(const QString &kind, const QString &name, const QVariantList &members)
    {
        const std::shared_ptr<MediaGroupsRepository> groups = container().read(mediaGroupsRepositoryProvider);
        const QString id = runTask(groups->createGroup(kind, name));
        for (const QVariant &entry : members) {
            const QVariantMap member = entry.toMap();
            GroupMemberItem item;
            item.groupId = id;
            item.contentId = member.value(QStringLiteral("id")).toString();
            item.playlistId = member.value(QStringLiteral("playlistId")).toString();
            item.title = member.value(QStringLiteral("title")).toString();
            runTask(groups->addMember(item));
        }
        return id;
    }
    Q_INVOKABLE void deleteMediaGroup(const QString &id)
    {
        runTask(container().read(mediaGroupsRepositoryProvider)->deleteGroup(id));
    }

    // The guide's category picker over categories "Category 1" … "Category <count>" (ids "1" …),
    // owned by the caller; its picks are kept as "<id>|<name>" ("|" for the All row).
    Q_INVOKABLE QObject *guidePicker(int count, const QString &currentId)
    {
        QList<Category> categories;
        for (int i = 1; i <= count; ++i) {
            CategoryFields fields;
            fields.categoryId = QString::number(i);
            fields.categoryName = QStringLiteral("Category %1").arg(i);
            categories.append(Category(std::move(fields)));
        }
        auto *picker = new GuideCategoryPickerModel(
            categories, currentId.isEmpty() ? std::nullopt : std::optional<QString>(currentId),
            [this](std::optional<QString> id, std::optional<QString> name) {
                m_guidePicks.append(id.value_or(QString()) + u'|' + name.value_or(QString()));
            });
        QQmlEngine::setObjectOwnership(picker, QQmlEngine::JavaScriptOwnership);
        return picker;
    }
    Q_INVOKABLE QStringList guidePicks() const { return m_guidePicks; }

    // The shorts feed: "loading", "failed" or a number of clips.
    Q_INVOKABLE void setShorts(const QVariant &state)
    {
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, QUrl(QStringLiteral("http://127.0.0.1:9")));
        const QString text = state.toString();
        container().set(testShortsProvider, text == u"loading" ? kShortsLoading : text == u"failed" ? kShortsFailed : state.toInt());
    }
    // Embedded players that record what they are asked and show nothing; off again with false.
    Q_INVOKABLE void useFakeYoutubePlayer(bool on)
    {
        m_youtubeCalls = std::make_shared<FakeYoutubeCalls>();
        if (!on) {
            youtubePlayerFactory() = {};
            return;
        }
        youtubePlayerFactory() = [calls = m_youtubeCalls](const YoutubePlayerParams &, const QString &videoId) {
            calls->calls.append(QStringLiteral("made ") + videoId);
            auto made = std::make_unique<FakeYoutubePlayerController>(calls, videoId);
            made->setViewSource(QUrl());
            return made;
        };
    }
    Q_INVOKABLE QStringList youtubeCalls() const { return m_youtubeCalls ? m_youtubeCalls->calls : QStringList(); }
    Q_INVOKABLE int youtubeCloses() const { return m_youtubeCalls ? m_youtubeCalls->closes : 0; }

    // The upcoming reminders, each given as {title, minutesAhead} plus, for one whose channel is
    // listed, {streamId, name, categoryId}. Each starts half a minute after its whole minutes, so
    // its countdown reads those minutes while the test runs.
    Q_INVOKABLE void setUpcomingReminders(const QVariantList &entries)
    {
        QList<UpcomingReminder> upcoming;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const QVariant &value : entries) {
            const QVariantMap entry = value.toMap();
            UpcomingReminder reminder;
            const QString streamId = entry.value(QStringLiteral("streamId"), QStringLiteral("0")).toString();
            reminder.reminder.startTime = now + entry.value(QStringLiteral("minutesAhead")).toLongLong() * 60 + 30;
            reminder.reminder.id = QStringLiteral("rem:") + streamId + u':' + QString::number(reminder.reminder.startTime * 1000);
            reminder.reminder.channelId = streamId;
            reminder.reminder.title = entry.value(QStringLiteral("title")).toString();
            if (entry.contains(QStringLiteral("name"))) {
                LiveChannelFields fields;
                fields.streamId = streamId;
                fields.name = entry.value(QStringLiteral("name")).toString();
                fields.categoryId = entry.value(QStringLiteral("categoryId")).toString();
                reminder.channel = LiveChannel(std::move(fields));
            }
            upcoming.append(reminder);
        }
        container().set(testUpcomingRemindersProvider, upcoming);
    }

private:
    ProviderContainer &container() { return *QmlContainerLink::of(*m_engine).container(); }

    QStringList m_guidePicks;
    std::shared_ptr<FakeYoutubeCalls> m_youtubeCalls;

    QQmlEngine *m_engine;
};

} // namespace

void installReactiveTestHolders(QQmlEngine &engine)
{
    static const bool registered = [] {
        auto &registry = QmlHolderRegistry::instance();
        registry.add(QStringLiteral("testCounterProvider"), testCounterProvider);
        registry.add(QStringLiteral("testDoubledProvider"), testDoubledProvider);
        registry.add(QStringLiteral("testSlowProvider"), testSlowProvider);
        registry.add(QStringLiteral("testFailingProvider"), testFailingProvider);
        registry.add(QStringLiteral("testAutoItemsProvider"), testAutoItemsProvider);
        registry.add(QStringLiteral("testKeptItemsProvider"), testKeptItemsProvider);
        qmlRegisterSingletonType<ReactiveProbe>("ZelvoViewTest", 1, 0, "ReactiveProbe",
                                                [](QQmlEngine *e, QJSEngine *) -> QObject * { return new ReactiveProbe(e); });
        return true;
    }();
    Q_UNUSED(registered);
    std::vector<Override> overrides{
        liveChannelsProvider.overrideWith([](Ref ref, QString) -> QCoro::Task<QList<LiveChannel>> {
            co_return ref.watch(testLiveChannelsProvider);
        }),
        channelFullScheduleProvider.overrideWith([](Ref ref, QString streamId) -> QCoro::Task<QList<EpgProgramme>> {
            co_return testGuide(streamId, ref.watch(testGuideDaysProvider));
        }),
        // The finished part of the same guide, newest first.
        catchupScheduleProvider.overrideWith([](Ref &ref, const QString &streamId, StreamSink<QList<EpgProgramme>> sink) {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            QList<EpgProgramme> finished;
            for (const EpgProgramme &p : testGuide(streamId, ref.watch(testGuideDaysProvider)))
                if (p.stop() <= now)
                    finished.prepend(p);
            sink.add(finished);
        }),
        upcomingRemindersProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<UpcomingReminder>> {
            co_return ref.watch(testUpcomingRemindersProvider);
        }),
        trendingShortsProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<ShortClip>> {
            const int state = ref.watch(testShortsProvider);
            if (state == kShortsLoading)
                co_await pause(3'600'000);
            if (state == kShortsFailed)
                throw std::runtime_error("stand-in failure");
            co_return testShorts(state);
        }),
        activePlaylistProvider.overrideWithValue(AsyncValue<std::optional<Playlist>>::data(std::nullopt)),
        playlistsProvider.overrideWith([](Ref) -> QCoro::Task<QList<Playlist>> { co_return QList<Playlist>{}; }),
        playlistUnusableProvider.overrideWithValue(false),
    };
    QmlContainerLink::attach(engine, new ProviderContainer(std::move(overrides), &engine));
}

} // namespace zv::test

#include "reactive_test_holders.moc"
